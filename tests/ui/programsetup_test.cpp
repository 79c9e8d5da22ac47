#include <QLoggingCategory>
#include <QtTest>
#include <vector>

#include "ui/services/programsetup.h"

using namespace pelmora;

namespace {

std::vector<QtMsgType> delivered;

void keepType(QtMsgType type, const QMessageLogContext&, const QString&) { delivered.push_back(type); }

}  // namespace

// The program's set-up of Qt before its window (the Chinese texts are checked in the window).
class ProgramSetupTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { quietInformationalLogging(); }

    void onlyWarningsAndErrorsReachTheConsole_data() {
        QTest::addColumn<QString>("category");
        QTest::newRow("nominal: the browser engine's start-up report") << "qt.webenginecontext";
        QTest::newRow("nominal: the program's own messages") << "default";
        QTest::newRow("nominal: pages' console messages") << "js";
    }
    void onlyWarningsAndErrorsReachTheConsole() {
        QFETCH(QString, category);
        const QByteArray name = category.toLatin1();
        const QLoggingCategory logging(name.constData());
        delivered.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepType);
        qCDebug(logging, "debug");
        qCInfo(logging, "info");
        qCWarning(logging, "warning");
        qCCritical(logging, "critical");
        qInstallMessageHandler(previous);
        const std::vector<QtMsgType> expected = {QtWarningMsg, QtCriticalMsg};
        QCOMPARE(delivered, expected);
    }
};

QTEST_GUILESS_MAIN(ProgramSetupTest)
#include "programsetup_test.moc"
