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

// The message quotes the text whole, or a start of it followed by "…" when it is longer than a
// message quotes. what() is a C string and ends at a NUL in the quoted text; message() holds it
// whole.
inline bool hasInvalidNumberMessage(const InvalidWholeNumber& error, std::string_view text) {
    constexpr std::string_view kEnd = "' is not a valid integer value";
    constexpr std::string_view kCut = "…";
    const std::string& message = error.message();
    if (!message.starts_with('\'') || !message.ends_with(kEnd)) return false;
    const std::string_view quoted = std::string_view(message).substr(1, message.size() - 1 - kEnd.size());
    const bool whole = quoted == text;
    const bool cut = quoted.ends_with(kCut) && quoted.size() - kCut.size() < text.size() &&
                     text.starts_with(quoted.substr(0, quoted.size() - kCut.size()));
    return (whole || cut) && std::string_view(error.what()) == std::string_view(message.c_str());
}

inline std::string_view asText(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace pelmora::fuzz
