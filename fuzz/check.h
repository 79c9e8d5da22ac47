#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codegen/wholenumber.h"

namespace pelmora::fuzz {

// A broken property is a crash for libFuzzer, which then keeps the input as an artifact.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}

// Empty, or lines each ending in CR LF, with no other CR or LF.
inline bool isWholeCrLfLines(std::string_view text) {
    for (std::size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1)) {
        if (cr + 1 == text.size() || text[cr + 1] != '\n') return false;
    }
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', lf + 1)) {
        if (lf == 0 || text[lf - 1] != '\r') return false;
    }
    return text.empty() || text.ends_with("\r\n");
}

// what() is a C string and ends at a NUL in the quoted text; message() holds it whole.
inline bool hasInvalidNumberMessage(const InvalidWholeNumber& error, std::string_view text) {
    const std::string message = "'" + std::string(text) + "' is not a valid integer value";
    return error.message() == message && std::string_view(error.what()) == std::string_view(message.c_str());
}

inline std::string_view asText(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace pelmora::fuzz
