#include "ui/services/programsetup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>
#include <memory>

namespace pelmora {

void useChineseQtTexts(QCoreApplication& application) {
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    QLocale::setDefault(chinese);
    // Without the translations installed Qt's texts stay English; the program works on.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        auto translator = std::make_unique<QTranslator>(&application);
        if (!translator->load(chinese, catalogue, QStringLiteral("_"), folder)) continue;
        application.installTranslator(translator.release());
    }
}

// Rules set here come before QT_LOGGING_RULES, which therefore still decides.
void quietInformationalLogging() { QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false")); }

}  // namespace pelmora
