#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace pelmora {

// The whole file. Throws std::runtime_error "Cannot open file "PATH". REASON".
std::string readFileBytes(const QString& path);

// Replaces the file with the bytes in one step (QSaveFile): a failure leaves the file as it was
// and throws std::runtime_error "Cannot save file "PATH". REASON", with the system's reason.
void saveFileBytes(const QString& path, std::string_view bytes);

}  // namespace pelmora
