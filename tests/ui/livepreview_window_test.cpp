#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>
#include <optional>
#include <utility>
#include <vector>

#include "codegen/generation.h"
#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

constexpr int kProgramTimeoutMs = 60000;
using Texts = std::vector<std::pair<QString, QString>>;

// What pelmora-gen prints for the defaults with these settings: "box" or "combined".
QString generated(const Texts& settings, const QString& what) {
    QStringList args;
    for (const auto& [name, text] : settings) args << QStringLiteral("--set") << name + u'=' + text;
    QProcess program;
    program.start(QStringLiteral(PELMORA_GEN_PATH), args << QStringLiteral("--print") << what);
    if (!program.waitForFinished(kProgramTimeoutMs) || program.exitCode() != 0) return {};
    return QString::fromUtf8(program.readAllStandardOutput());
}

}  // namespace

// Live preview: each edit previews without a click, once typing pauses.
class LivePreviewWindowTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;

    Tfrmpelmora& window() const { return fixture_.window(); }
    QLabel& warningLine() const { return fixture_.control<QLabel>("lblwarnings"); }
    QAction& livePreview() const { return fixture_.control<QAction>("Nshishiyulan"); }

    void type(std::string_view name, const QString& text) const {
        auto& field = fixture_.control<QLineEdit>(name);
        field.setFocus();
        field.selectAll();
        QTest::keyClicks(&field, text);
    }

    // The keyword the browser's page shows, asked in a world of the program's own (the page
    // runs no scripts); empty while it shows no search box.
    QString keywordShown() const {
        std::optional<QString> value;
        fixture_.browser().page()->runJavaScript(
            QStringLiteral("(document.querySelector('input.keyword') || {}).value || ''"),
            QWebEngineScript::ApplicationWorld, [&value](const QVariant& result) { value = result.toString(); });
        QTest::qWaitFor([&value] { return value.has_value(); }, kLoadTimeoutMs);
        return value.value_or(QString());
    }

    // Every live preview comes from the pause the window's timer counts: none pending, none comes.
    bool livePreviewPending() const { return fixture_.control<QTimer>("livePreviewTimer").isActive(); }

    bool showsPreview() const {
        return !fixture_.previewAddress().isEmpty() && fixture_.browser().url() == fixture_.previewAddress();
    }

private slots:
    void init() {
        QVERIFY(fixture_.open());
        // On at start: the fixture turned it off through the item, for the suites written before.
        QVERIFY(livePreview().isCheckable());
        QVERIFY(!livePreview().isChecked());
        livePreview().trigger();
        QVERIFY(livePreview().isChecked());
        window().show();
    }
    void cleanup() { fixture_.tearDown(); }

    // The first edit replaces the start page; the shop address is rewritten for the preview
    // but not in its field, and no preview file is written.
    void typingPreviewsWithoutAClick() {
        QVERIFY(!showsPreview());
        fixture_.setField("edtdizhi", QStringLiteral("shop.taobao.com"));
        type("edtguanjianzi", QStringLiteral("Brindova"));
        QTRY_VERIFY_WITH_TIMEOUT(showsPreview(), kLoadTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(keywordShown(), QStringLiteral("Brindova"), kLoadTimeoutMs);
        QCOMPARE(fixture_.fieldText("edtdizhi"), QStringLiteral("shop.taobao.com"));
        QCOMPARE(fileBytes(fixture_.previewPath()), std::nullopt);
        QVERIFY(fixture_.messages().shown.empty());
        const QString box = generated({{"edtdizhi", "shop.taobao.com"}, {"edtguanjianzi", "Brindova"}}, "box");
        QCOMPARE(QString::fromStdString(fixture_.boxCodeShown()), box);
    }

    // No box pops up: the warnings line names the field, the preview stays, and the next
    // valid key previews again.
    void aNumberThatIsNoWholeNumberKeepsThePreview() {
        type("edtwenbenkuan", QStringLiteral("210"));
        const QString first = generated({{"edtwenbenkuan", "210"}}, "box");
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(fixture_.boxCodeShown()), first, kLoadTimeoutMs);

        type("edtwenbenkuan", QStringLiteral("21O"));
        QTRY_COMPARE_WITH_TIMEOUT(warningLine().text(), QStringLiteral("注意：文本框宽度不是整数：预览保持上一次的样子"),
                                  kLoadTimeoutMs);
        QVERIFY(warningLine().isVisible());
        QVERIFY(fixture_.messages().shown.empty());
        QCOMPARE(QString::fromStdString(fixture_.boxCodeShown()), first);

        type("edtwenbenkuan", QStringLiteral("230"));
        const QString again = generated({{"edtwenbenkuan", "230"}}, "box");
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(fixture_.boxCodeShown()), again, kLoadTimeoutMs);
        QVERIFY(!warningLine().text().contains(QStringLiteral("不是整数")));
    }

    // The check box previews at once; the exports are the code of the preview shown, byte for
    // byte pelmora-gen's for the same settings.
    void theExportsAreThoseOfThePreviewShown() {
        type("edtzidingyigao", QStringLiteral("180"));
        fixture_.control<QCheckBox>("chkxiandai").click();
        const Texts settings{{"edtzidingyigao", "180"}, {"chkxiandai", "1"}};
        const QString box = generated(settings, "box");
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(fixture_.boxCodeShown()), box, kLoadTimeoutMs);
        window().btnpelmoraClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), box);
        window().btntiquClick();
        QCOMPARE(QGuiApplication::clipboard()->text(), generated(settings, "combined"));
    }

    // Once FormClose has freed the code buffers, neither an edit under way nor a later one
    // previews (nothing is left to fill, and no error box comes up).
    void noLivePreviewAfterTheWindowClosed() {
        type("edtguanjianzi", QStringLiteral("Brindova"));
        QVERIFY(livePreviewPending());
        window().FormClose();
        QVERIFY(!livePreviewPending());
        type("edtguanjianzi", QStringLiteral("Zorvik"));
        QVERIFY(!livePreviewPending());
        QVERIFY(fixture_.messages().shown.empty());
        QVERIFY(!showsPreview());
    }

    // Turned off, the window previews only on "调试效果", as before.
    void turnedOffTheEditsWaitForTheButton() {
        livePreview().trigger();
        QVERIFY(!livePreview().isChecked());
        type("edtguanjianzi", QStringLiteral("Brindova"));
        QVERIFY(!livePreviewPending());
        QVERIFY(!showsPreview());
        QVERIFY(fixture_.previewAndWait());
        QCOMPARE(keywordShown(), QStringLiteral("Brindova"));
    }
};

QTEST_MAIN(LivePreviewWindowTest)

#include "livepreview_window_test.moc"
