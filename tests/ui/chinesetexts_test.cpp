#include <QAbstractButton>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWebEngineScript>
#include <QtTest>

#include "modaldialog.h"
#include "ui/Unitpelmora.h"
#include "ui/services/programsetup.h"
#include "tests/support/windowfixture.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// Unreachable at once: the browser engine refuses this port and shows its error page.
const QUrl kRefusedAddress(QStringLiteral("http://127.0.0.1:9/"));

// The items of the open context menu, without their shortcuts; the menu is closed after.
QStringList openMenuItems() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return {QStringLiteral("<no menu>")};
    QStringList items;
    for (const QAction* action : menu->actions()) items << action->text().section(u'\t', 0, 0);
    menu->close();
    return items;
}

}  // namespace

// Qt's own texts in the window are Chinese like the window's own, though the tests run in the C
// locale (see the test environment).
class ChineseTextsTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_{WindowFixture::Services::RealColorDialogAndBrowser};

    QString pageText() const {
        QString text;
        bool answered = false;
        fixture_.browser().page()->runJavaScript(QStringLiteral("document.body.innerText"), QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
            text = value.toString();
            answered = true;
        });
        return QTest::qWaitFor([&] { return answered; }, kLoadTimeoutMs) ? text : QStringLiteral("<no answer>");
    }

private slots:
    void initTestCase() { useChineseQtTexts(*qApp); }

    void init() {
        QVERIFY(fixture_.open());
        fixture_.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture_.window()));
    }
    void cleanup() { fixture_.tearDown(); }

    void fieldContextMenuIsChinese() {
        auto& field = fixture_.control<QLineEdit>("edtdizhi");
        const QPoint at(10, 10);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, field.mapToGlobal(at));
        QApplication::sendEvent(&field, &request);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        const QStringList expected = {"撤消(&U)", "重做(&R)", "", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "", "全选"};
        QCOMPARE(openMenuItems(), expected);
    }

    void colorDialogIsChinese() {
        QString title;
        QStringList buttons;
        QStringList labels;
        const int opened = answerDialogs<QColorDialog>(
            [this] { QTest::mouseDClick(&fixture_.control<QLineEdit>("edtsexi"), Qt::LeftButton); },
            [&](QColorDialog& dialog) {
                title = dialog.windowTitle();
                for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) buttons << button->text();
                for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
            });
        QCOMPARE(opened, 1);
        QCOMPARE(title, QStringLiteral("选择颜色"));
        for (const QString& button : QStringList{"拾取屏幕颜色(&P)", "添加到自定义颜色(&A)", "确定", "取消"})
            QVERIFY2(buttons.contains(button), qPrintable(buttons.join(u'|')));
        for (const QString& label : QStringList{"基本颜色(&B)", "自定义颜色(&C)", "红(&R)：", "绿(&G)：", "蓝(&U)："})
            QVERIFY2(labels.contains(label), qPrintable(labels.join(u'|')));
    }

    // The engine's own pages speak the engine's language, which it takes when it starts.
    void browserErrorPageAndContextMenuAreChinese() {
        QVERIFY(!fixture_.loadsAfter(kRefusedAddress, [this] { fixture_.browser().load(kRefusedAddress); }));
        const QString text = pageText();
        QVERIFY2(text.startsWith(QStringLiteral("无法访问此网站")), qPrintable(text.left(100)));
        QTest::mouseClick(fixture_.browser().focusProxy(), Qt::RightButton, {}, QPoint(40, 40));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != nullptr, kLoadTimeoutMs);
        const QStringList expected = {"后退", "前进", "重新加载", "", "保存页面", "", "查看页面源代码"};
        QCOMPARE(openMenuItems(), expected);
    }
};

QTEST_MAIN(ChineseTextsTest)
#include "chinesetexts_test.moc"
