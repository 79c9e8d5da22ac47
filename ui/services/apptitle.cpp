#include "ui/services/apptitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pelmora {

QString applicationTitle(const QString& programFilePath) {
    const QString name = QFileInfo(programFilePath).fileName().section(u'.', 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle() { return applicationTitle(QCoreApplication::applicationFilePath()); }

}  // namespace pelmora
