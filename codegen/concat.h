#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace pelmora {

namespace concat_detail {

inline std::string_view pieceView(std::string_view piece) { return piece; }

// A char array is a string literal: its length is known without strlen, and copying it
// compiles to a few stores instead of a library call.
template <std::size_t N>
constexpr std::string_view pieceView(const char (&literal)[N]) {
    return std::string_view(literal, N - 1);
}

inline char* copyPiece(char* out, std::string_view piece) {
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
    return out + piece.size();
}

}  // namespace concat_detail

// Joins pieces into one string, allocating once; char arrays must be string literals.
template <typename... Pieces>
std::string concat(const Pieces&... pieces) {
    using concat_detail::pieceView;
    const std::size_t size = (pieceView(pieces).size() + ... + 0);
    std::string result(size, '\0');
    char* out = result.data();
    ((out = concat_detail::copyPiece(out, pieceView(pieces))), ...);
    return result;
}

}  // namespace pelmora
