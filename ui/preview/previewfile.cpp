#include "ui/preview/previewfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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
// is, never through a link. Nor is it written when it is no regular file: a FIFO would block the
// window until some other program read it, a device would take the bytes. It is opened without
// waiting and looked at before anything is truncated or written.
void openRegularFileWithoutFollowingLinks(QFile& file, const QString& path) {
    constexpr QIODevice::OpenMode mode = QIODevice::ReadWrite | QIODevice::Unbuffered;
#ifdef Q_OS_UNIX
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (descriptor < 0) throwCannotCreate(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        throwCannotCreate(path, QStringLiteral("It is not a regular file."));
    }
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throwCannotCreate(path, file.errorString());
    }
#else
    const QFileInfo entry(path);
    if (entry.isSymLink()) throwCannotCreate(path, QStringLiteral("It is a symbolic link."));
    if (entry.exists() && !entry.isFile()) throwCannotCreate(path, QStringLiteral("It is not a regular file."));
    if (!file.open(mode)) throwCannotCreate(path, file.errorString());
#endif
    if (!file.resize(0)) throwCannotCreate(path, file.errorString());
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
    openRegularFileWithoutFollowingLinks(file, path);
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
