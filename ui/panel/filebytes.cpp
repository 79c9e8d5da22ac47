#include "ui/panel/filebytes.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <stdexcept>

#include "codegen/concat.h"

namespace pelmora {

namespace {

std::runtime_error fileError(std::string_view what, const QString& path, const QString& reason) {
    return std::runtime_error(
        pelmora::concat(what, " \"", path.toStdString(), "\". ", reason.toStdString()));
}

std::runtime_error cannotSave(const QString& path, const QString& reason) {
    return fileError("Cannot save file", path, reason);
}

}  // namespace

// In pieces, so that no more is read than asked for, whatever the file's size says.
std::string readFileBytes(const QString& path, std::size_t most) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw fileError("Cannot open file", path, file.errorString());
    std::string bytes;
    while (bytes.size() < most) {
        const QByteArray piece = file.read(static_cast<qint64>(std::min<std::size_t>(1 << 16, most - bytes.size())));
        if (piece.isEmpty()) break;
        bytes.append(piece.constData(), static_cast<std::size_t>(piece.size()));
    }
    if (file.error() != QFileDevice::NoError) throw fileError("Cannot open file", path, file.errorString());
    return bytes;
}

// Unbuffered, and written until every byte is taken: QSaveFile commits a file cut short by a full
// disk when only the flush of its buffer fails, and a short write sets no error. The write after
// a short one fails with the system's reason. An uncommitted QSaveFile removes what it wrote.
void saveFileBytes(const QString& path, std::string_view bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) throw cannotSave(path, file.errorString());
    while (!bytes.empty()) {
        const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (written <= 0) throw cannotSave(path, file.errorString());
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (!file.commit()) throw cannotSave(path, file.errorString());
}

}  // namespace pelmora
