#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

namespace pelmora {

// The file a window writes its preview into, in the current directory. The window removes at
// close only what it wrote itself, so a file of that name owned by someone else survives.
class PreviewFile {
public:
    explicit PreviewFile(QString fileName) : fileName_(std::move(fileName)) {}

    QString fileName() const { return fileName_; }

    // The file's full path in the current directory; only its name when the current directory
    // has been removed.
    QString currentPath() const;

    // Whether a file (not a link, not a folder) is in the current directory under that name that
    // this object did not write: a file of the user's that a write would replace.
    bool wouldReplaceAnotherFile() const;

    // Creates or truncates the file in the current directory and writes the bytes; a symbolic
    // link of that name is not followed but refused, and so is anything that is not a regular
    // file (a FIFO, a device, a folder), without waiting on it. A failure to open, write or close throws
    // std::runtime_error "Cannot create file "PATH". REASON". Returns the path written.
    QString write(std::string_view bytes);

    // Deletes every file this object opened for writing; failures pass silently.
    void removeWritten();

private:
    QString fileName_;
    QStringList written_;
};

}  // namespace pelmora
