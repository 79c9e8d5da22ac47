#include "ui/previewfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <cerrno>
#include <cstring>
#endif

#include "codegen/concat.h"

namespace pelmora {

namespace {

// The reason is the system's own description of the error.
[[noreturn]] void throwCannotCreate(const QString& path, const QString& reason) {
    throw std::runtime_error(
        pelmora::concat("Cannot create file \"", path.toStdString(), "\". ", reason.toStdString()));
}

// A symbolic link in the folder (one can come with an unpacked template archive) would have the
// preview written wherever it points, a dangling one included: the file is opened only where it
// is, never through a link.
void openWithoutFollowingLinks(QFile& file, const QString& path) {
    constexpr QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered;
#ifdef Q_OS_UNIX
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) throwCannotCreate(path, QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) throwCannotCreate(path, file.errorString());
#else
    if (QFileInfo(path).isSymLink()) throwCannotCreate(path, QStringLiteral("It is a symbolic link."));
    if (!file.open(mode)) throwCannotCreate(path, file.errorString());
#endif
}

}  // namespace

// A removed current directory has no path: the bare name then fails to open, where the root
// directory Qt would put in front of it might well be writable.
QString PreviewFile::currentPath() const {
    const QString directory = QDir::currentPath();
    return directory.isEmpty() ? fileName_ : QDir(directory).absoluteFilePath(fileName_);
}

bool PreviewFile::wouldReplaceAnotherFile() const {
    const QString path = currentPath();
    const QFileInfo entry(path);
    return !written_.contains(path) && entry.isFile() && !entry.isSymLink();
}

// Unbuffered, so that a write fails where the system refuses the bytes (a full disk), and the
// file is closed here, so that a failure to close is reported too.
QString PreviewFile::write(std::string_view bytes) {
    const QString path = currentPath();
    QFile file;
    openWithoutFollowingLinks(file, path);
    if (!written_.contains(path)) written_.append(path);
    const auto size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) throwCannotCreate(path, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError) throwCannotCreate(path, file.errorString());
    return path;
}

void PreviewFile::removeWritten() {
    for (const QString& path : written_) QFile::remove(path);
    written_.clear();
}

}  // namespace pelmora
