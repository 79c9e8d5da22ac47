#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace pelmora {

// The browser shows the preview file through this scheme, whose replies declare the file's
// encoding, UTF-8. Under a file: address the engine guesses the encoding from the file's first
// bytes and takes a long ASCII start (a long custom code) for windows-1252.
inline constexpr char kPreviewScheme[] = "pelmora-preview";

// Must run before the first web engine object is created; later calls do nothing.
void registerPreviewScheme();

// The address under which the browser shows the file at this absolute path: the scheme and the
// file's name, so that a page learns nothing of the folders above it (the user's name).
QUrl previewUrl(const QString& filePath);

// Answers requests for the one file it was told to serve with that file's current bytes.
class PreviewSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void serve(const QString& filePath) { servedPath_ = filePath; }
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString servedPath_;
};

}  // namespace pelmora
