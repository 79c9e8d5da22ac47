#include <QApplication>

#include "ui/Unitpelmora.h"
#include "ui/services/programsetup.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(PELMORA_VERSION));
    pelmora::quietInformationalLogging();
    pelmora::useChineseQtTexts(application);
    Tfrmpelmora frmpelmora;
    frmpelmora.show();
    return application.exec();
}
