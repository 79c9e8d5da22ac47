#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pelmora::e2e {

// The local files the isolation suites try to reach: written whole, or false.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray pngBytes(const QImage& image);

}  // namespace pelmora::e2e
