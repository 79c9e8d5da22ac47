#pragma once

#include <string>
#include <string_view>

namespace pelmora {

// Joins pieces into one string, allocating once.
template <typename... Pieces>
std::string concat(const Pieces&... pieces) {
    const std::string_view views[] = {std::string_view(pieces)...};
    std::size_t size = 0;
    for (std::string_view view : views) size += view.size();
    std::string result;
    result.reserve(size);
    for (std::string_view view : views) result.append(view);
    return result;
}

}  // namespace pelmora
