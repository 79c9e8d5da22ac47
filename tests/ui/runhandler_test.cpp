#include <QtTest>
#include <stdexcept>
#include <string_view>

#include "codegen/codereader.h"
#include "tests/support/standins.h"
#include "ui/services/apptitle.h"
#include "ui/services/runhandler.h"

using namespace pelmora;
using namespace pelmora::testing;

class RunHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void errorBoxTextEndsInDot_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nominal: a letter gets a dot") << QByteArray("'x' is not a valid integer value")
                                                      << "'x' is not a valid integer value.";
        QTest::newRow("nominal: a final dot stays single") << QByteArray("Done.") << "Done.";
        QTest::newRow("edge: '/' sorts after '.'") << QByteArray("path/") << "path/.";
        QTest::newRow("edge: '-' sorts before '.'") << QByteArray("a-") << "a-";
        QTest::newRow("edge: '!' sorts before '.'") << QByteArray("Stop!") << "Stop!";
        QTest::newRow("edge: a quote sorts before '.'") << QByteArray("'") << "'";
        QTest::newRow("edge: UTF-8 text ends in a high byte") << QByteArray("出错") << QString::fromUtf8("出错.");
        QTest::newRow("edge: empty text") << QByteArray() << "";
    }
    void errorBoxTextEndsInDot() {
        QFETCH(QByteArray, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(std::string_view(message.constData(), static_cast<std::size_t>(message.size()))), shown);
    }

    void handlerFailureBecomesErrorBox() {
        RecordingMessageSink sink;
        QWidget owner;
        int stepsDone = 0;
        runHandler(&owner, sink, [&] {
            ++stepsDone;
            throw std::runtime_error("Broken");
        });
        QCOMPARE(stepsDone, 1);
        QCOMPARE(sink.shown.size(), 1u);
        QCOMPARE(sink.shown[0].owner.data(), &owner);
        QCOMPARE(sink.shown[0].caption, applicationTitle());
        QCOMPARE(sink.shown[0].text, QStringLiteral("Broken."));
        QVERIFY(sink.shown[0].icon == MessageSink::Icon::Error);
    }

    void codeNotReadIsToldInChinese() {
        RecordingMessageSink sink;
        QWidget owner;
        runHandler(&owner, sink, [] {
            throw CodeReadError(CodeReadError::Reason::NoSearchBox, "holds no search box", "代码中没有搜索框");
        });
        QCOMPARE(sink.shown.size(), 1u);
        QCOMPARE(sink.shown[0].owner.data(), &owner);
        QCOMPARE(sink.shown[0].caption, applicationTitle());
        QCOMPARE(sink.shown[0].text, QStringLiteral("代码中没有搜索框."));
        QVERIFY(sink.shown[0].icon == MessageSink::Icon::Error);
    }

    void handlerSuccessShowsNothing() {
        RecordingMessageSink sink;
        bool ran = false;
        runHandler(nullptr, sink, [&] { ran = true; });
        QVERIFY(ran);
        QVERIFY(sink.shown.empty());
    }

    void handlerFailureOfUnknownKindIsShown() {
        RecordingMessageSink sink;
        runHandler(nullptr, sink, [] { throw 42; });
        QCOMPARE(sink.shown.size(), 1u);
        QCOMPARE(sink.shown[0].text, QStringLiteral("Unexpected error."));
    }
};

QTEST_MAIN(RunHandlerTest)
#include "runhandler_test.moc"
