#pragma once

#include <QString>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace pelmora {

// The whole file, or its first `most` bytes. Throws std::runtime_error "Cannot open file "PATH".
// REASON".
std::string readFileBytes(const QString& path, std::size_t most = std::numeric_limits<std::size_t>::max());

// Replaces the file with the bytes in one step (QSaveFile): a failure leaves the file as it was
// and throws std::runtime_error "Cannot save file "PATH". REASON", with the system's reason.
void saveFileBytes(const QString& path, std::string_view bytes);

}  // namespace pelmora
