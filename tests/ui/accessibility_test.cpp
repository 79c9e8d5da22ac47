#include <QAccessible>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <algorithm>
#include <vector>

#include "modaldialog.h"
#include "ui/Unitpelmora.h"
#include "codegen/weblinks.h"
#include "tests/support/windowfixture.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

const QString kPickColorDescription = QStringLiteral("双击或按 Enter、F4 键选择颜色");

QAccessibleInterface& accessible(QWidget& widget) {
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&widget);
    if (interface == nullptr) throw std::logic_error("no accessible interface for " + widget.objectName().toStdString());
    return *interface;
}

bool labelledBy(QWidget& field, QWidget& label) {
    for (const auto& [other, relation] : accessible(field).relations(QAccessible::Label))
        if (other->object() == &label) return true;
    return false;
}

}  // namespace

// The window as a screen reader and the keyboard meet it: what each field is called, what the
// colour fields say, and the keys that open the colour dialog and the menu's items.
class AccessibilityTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_{WindowFixture::Services::RealColorDialogAndBrowser};
    std::vector<QUrl> openedOutside_;

public slots:
    // The system browser, as QDesktopServices::openUrl reaches it.
    void openOutside(const QUrl& address) { openedOutside_.push_back(address); }

private slots:
    void initTestCase() {
        QDesktopServices::setUrlHandler(QUrl(weblinks::kDownloadPage).scheme(), this, "openOutside");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QUrl(weblinks::kDownloadPage).scheme()); }

    void init() {
        QVERIFY(fixture_.open());
        openedOutside_.clear();
        fixture_.window().show();
        fixture_.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&fixture_.window()));
    }
    void cleanup() { fixture_.tearDown(); }

    void labelsNameTheirFields_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("nominal: ① shop address") << "lbl1" << "edtdizhi" << "*  店铺地址：";
        QTest::newRow("nominal: ① height") << "lbl2" << "edtgaodu" << "搜索框高度：";
        QTest::newRow("nominal: ① keyword") << "lbl3" << "edtguanjianzi" << "默认关键字：";
        QTest::newRow("nominal: ① keyword colour") << "lbl4" << "edtguanjianzise" << "关键字颜色：";
        QTest::newRow("nominal: ① colour scheme") << "lbl5" << "edtsexi" << "搜索框色系：";
        QTest::newRow("nominal: ③ text box width") << "lbl7" << "edtwenbenkuan" << "宽度：";
        QTest::newRow("nominal: ③ text box colour") << "lbl8" << "edtwenbense" << "底色：";
        QTest::newRow("nominal: ③ text box image") << "lbl10" << "edtwenbenbeijing" << "背景图：";
        // On Linux a combo box is named by its text; screen readers take its label from the relation.
        QTest::newRow("nominal: ③ border width") << "lbl9" << "cbbxiankuan" << "";
        QTest::newRow("nominal: ③ image width") << "lbl16" << "edtwenbentukuan" << "图宽度：";
        QTest::newRow("nominal: ④ button width") << "lbl6" << "edtanniukuan" << "宽度：";
        QTest::newRow("nominal: ④ button text colour") << "lbl12" << "edtwenzise" << "文字色：";
        QTest::newRow("nominal: ④ button image") << "lbl13" << "edtanniubeijing" << "背景图：";
        QTest::newRow("nominal: ④ button caption") << "lbl11" << "edtanniuwenzi" << "文字：";
        QTest::newRow("nominal: ⑤ banner width") << "lbl17" << "edtzidingyikuan" << "宽度：";
        QTest::newRow("nominal: ⑤ banner height") << "lbl18" << "edtzidingyigao" << "高度：";
        QTest::newRow("nominal: ⑥ right margin") << "lbl14" << "edtyoubianju" << "右边距：";
        QTest::newRow("nominal: ⑥ top margin") << "lbl15" << "edtdingbianju" << "顶边距：";
    }
    void labelsNameTheirFields() {
        QFETCH(QString, label);
        QFETCH(QString, field);
        QFETCH(QString, name);
        auto& shown = fixture_.control<QLabel>(label.toStdString());
        QWidget& control = fixture_.field(field.toStdString());
        QCOMPARE(shown.buddy(), &control);
        QVERIFY2(labelledBy(control, shown), "the field has no label relation to its label");
        if (!name.isEmpty()) QCOMPARE(accessible(control).text(QAccessible::Name), name);
    }

    // Whatever a setting holds, its field has a name a screen reader says: its own or its label's.
    void everySettingsFieldIsNamed() {
        const QList<QLabel*> labels = fixture_.window().findChildren<QLabel*>();
        for (const SettingField& setting : settingFields()) {
            QWidget& control = fixture_.field(setting.name);
            const bool labelled = std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
                return label->buddy() == &control && labelledBy(control, *label) && !label->text().isEmpty();
            });
            const bool named = !accessible(control).text(QAccessible::Name).isEmpty();
            QVERIFY2(labelled || named, setting.name.data());
        }
    }

    void unlabelledFieldsAreNamedAfterTheirGroups_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("nominal: ② hot words") << "edtreci" << "热词";
        QTest::newRow("nominal: ② hot-word colour") << "edtrecise" << "热词颜色";
        QTest::newRow("nominal: ⑤ custom code") << "mmozidingyi" << "自定义代码";
    }
    void unlabelledFieldsAreNamedAfterTheirGroups() {
        QFETCH(QString, field);
        QFETCH(QString, name);
        QCOMPARE(accessible(fixture_.field(field.toStdString())).text(QAccessible::Name), name);
    }

    // The layout check box is named by its caption, says what it does, and Space switches it.
    void layoutCheckBoxIsNamedAndSwitchedFromTheKeyboard() {
        auto& box = fixture_.control<QCheckBox>("chkxiandai");
        QAccessibleInterface& shown = accessible(box);
        QCOMPARE(shown.role(), QAccessible::CheckBox);
        QCOMPARE(shown.text(QAccessible::Name), QStringLiteral("现代排版"));
        QCOMPARE(shown.text(QAccessible::Description),
                 QStringLiteral("生成在现代浏览器和带 DOCTYPE 的店铺页面中排版准确的代码"));
        QVERIFY(!shown.state().checked);
        fixture_.field("btnpelmora").setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &box);
        QTest::keyClick(&box, Qt::Key_Space);
        QVERIFY(box.isChecked());
        QVERIFY(shown.state().checked);
        QCOMPARE(fixture_.fieldText("chkxiandai"), QStringLiteral("1"));
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(fixture_.fieldText("chkxiandai"), QStringLiteral("0"));
        QVERIFY(fixture_.messages().shown.empty());
    }

    // The captions the warnings name settings by are those of the panel: a field's label (in its
    // group: "宽度" under 文本框 is 文本框宽度), or the name screen readers say for it.
    void captionsAreThoseOfThePanel() {
        for (const SettingField& setting : settingFields()) {
            const QString caption = QString::fromUtf8(setting.caption.data(), qsizetype(setting.caption.size()));
            QWidget& field = fixture_.field(setting.name);
            QString shown = field.accessibleName();
            for (const QLabel* label : fixture_.window().findChildren<QLabel*>())
                if (label->buddy() == &field) shown = label->text();
            if (auto* box = qobject_cast<QCheckBox*>(&field)) shown = box->text();
            shown.remove(u'*').remove(u'：');
            shown = shown.trimmed();
            QVERIFY2(!shown.isEmpty() && caption.endsWith(shown),
                     qPrintable(QStringLiteral("%1: caption %2, the panel says %3")
                                    .arg(QString::fromLatin1(setting.name.data(), qsizetype(setting.name.size())),
                                         caption, shown)));
        }
    }

    // Every colour setting's field is one the colour dialog opens from, and says so.
    void everyColourSettingSaysHowToPickAColour() {
        for (const SettingField& setting : settingFields()) {
            if (setting.kind != SettingKind::Colour) continue;
            const QString description = accessible(fixture_.field(setting.name)).text(QAccessible::Description);
            QVERIFY2(description.endsWith(kPickColorDescription), setting.name.data());
        }
    }

    void colorFieldsSayHowToPickAColor_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("description");
        QTest::newRow("nominal: keyword colour") << "edtguanjianzise" << kPickColorDescription;
        QTest::newRow("nominal: colour scheme, after its hint")
            << "edtsexi" << QStringLiteral("搜索按钮及线框的颜色。") + kPickColorDescription;
        QTest::newRow("nominal: hot-word colour") << "edtrecise" << kPickColorDescription;
        QTest::newRow("nominal: text box colour") << "edtwenbense" << kPickColorDescription;
        QTest::newRow("nominal: button text colour") << "edtwenzise" << kPickColorDescription;
    }
    void colorFieldsSayHowToPickAColor() {
        QFETCH(QString, field);
        QFETCH(QString, description);
        QCOMPARE(accessible(fixture_.field(field.toStdString())).text(QAccessible::Description), description);
    }

    void keysOpenTheColorDialog_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("opened");
        QTest::addColumn<QString>("text");
        QTest::newRow("nominal: Enter") << "edtsexi" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1 << "#00FF00";
        QTest::newRow("nominal: Enter on the keypad")
            << "edtrecise" << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1 << "#00FF00";
        QTest::newRow("nominal: F4") << "edtwenzise" << int(Qt::Key_F4) << Qt::KeyboardModifiers() << 1 << "#00FF00";
        QTest::newRow("edge: Ctrl+F4 is not F4")
            << "edtwenbense" << int(Qt::Key_F4) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << "#fff";
        QTest::newRow("edge: Enter in a field that is not a colour field")
            << "edtguanjianzi" << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 0 << "Zorvik";
    }
    void keysOpenTheColorDialog() {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, opened);
        QFETCH(QString, text);
        auto& edit = fixture_.control<QLineEdit>(field.toStdString());
        edit.setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), &edit);
        const int dialogs = answerDialogs<QColorDialog>(
            [&] { QTest::keyClick(&edit, Qt::Key(key), modifiers); },
            [](QColorDialog& dialog) {
                dialog.setCurrentColor(QColor(0, 255, 0));
                dialog.accept();
            });
        QCOMPARE(dialogs, opened);
        QCOMPARE(edit.text(), text);
    }

    void menuAccessKeysTriggerTheirItems_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QUrl>("inBrowser");
        QTest::addColumn<QUrl>("outside");
        const QUrl none;
        QTest::newRow("nominal: Alt+H, the announcement")
            << int(Qt::Key_H) << QUrl(weblinks::kAnnouncementPage) << none;
        QTest::newRow("nominal: Alt+N, new versions") << int(Qt::Key_N) << QUrl(weblinks::kStartPage) << QUrl(weblinks::kDownloadPage);
        QTest::newRow("nominal: Alt+V, video tutorials") << int(Qt::Key_V) << QUrl(weblinks::kStartPage) << QUrl(weblinks::kDownloadPage);
    }
    void menuAccessKeysTriggerTheirItems() {
        QFETCH(int, key);
        QFETCH(QUrl, inBrowser);
        QFETCH(QUrl, outside);
        fixture_.field("edtgaodu").setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(fixture_.browser().page()->requestedUrl(), inBrowser);
        QCOMPARE(openedOutside_, outside.isEmpty() ? std::vector<QUrl>{} : std::vector<QUrl>{outside});
        QCOMPARE(fixture_.fieldText("edtgaodu"), QStringLiteral("35"));
        QVERIFY(fixture_.messages().shown.empty());
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
