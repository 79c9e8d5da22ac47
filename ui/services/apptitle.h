#pragma once

#include <QString>

namespace pelmora {

// The caption of error boxes: the program file's name without its directory, cut at its first
// ".", with every character after the first in lower case.
QString applicationTitle(const QString& programFilePath);

// The title of this running program.
QString applicationTitle();

}  // namespace pelmora
