#include "ui/previewfile.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "codegen/concat.h"

namespace {

[[noreturn]] void throwCannotCreate(const QString& path, int error) {
    throw std::runtime_error(pelmora::concat("Cannot create file \"", path.toStdString(), "\". ",
                                             std::system_category().message(error)));
}

// Returns 0, or the error that stopped the writing.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        if (count == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

}  // namespace

// A removed current directory has no path: the bare name then fails to open, where the root
// directory Qt would put in front of it might well be writable.
QString PreviewFile::currentPath() const {
    const QString directory = QDir::currentPath();
    return directory.isEmpty() ? fileName_ : QDir(directory).absoluteFilePath(fileName_);
}

QString PreviewFile::write(std::string_view bytes) {
    const QString path = currentPath();
    const QByteArray nativePath = QFile::encodeName(path);
    const int fd = ::open(nativePath.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throwCannotCreate(path, errno);
    if (!written_.contains(path)) written_.append(path);
    if (const int error = writeAll(fd, bytes); error != 0) {
        ::close(fd);
        throwCannotCreate(path, error);
    }
    if (::close(fd) != 0) throwCannotCreate(path, errno);
    return path;
}

void PreviewFile::removeWritten() {
    for (const QString& path : written_) QFile::remove(path);
    written_.clear();
}
