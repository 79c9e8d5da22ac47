#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>
#include <stdexcept>
#include <string>

#include "codegen/settings.h"
#include "ui/panel/settingsform.h"

using namespace pelmora;

namespace {

// A window with the settings fields, as the main window names them.
class SettingsForm : public QWidget {
public:
    SettingsForm() {
        for (const pelmora::SettingField& setting : pelmora::settingFields()) {
            const QString name = QString::fromUtf8(setting.name.data(), static_cast<qsizetype>(setting.name.size()));
            QWidget* field = name == u"mmozidingyi"  ? static_cast<QWidget*>(new QPlainTextEdit(this))
                             : name == u"chkxiandai" ? static_cast<QWidget*>(new QCheckBox(this))
                                                     : static_cast<QWidget*>(new QLineEdit(this));
            field->setObjectName(name);
        }
    }
};

}  // namespace

class SettingsFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void settingsRoundTripThroughFields() {
        SettingsForm form;
        pelmora::Settings settings;
        int serial = 0;
        for (const pelmora::SettingField& setting : pelmora::settingFields())
            settings.*setting.text = "text " + std::to_string(++serial) + " 中";
        settings.mmozidingyi = "<img \r\nsrc=\"a\" />\r\n";
        settings.chkxiandai = "1";
        fillFieldsWithSettings(form, settings);
        QVERIFY(settingsFromFields(form) == settings);
        QCOMPARE(form.findChild<QLineEdit*>("edtgaodu")->text(), QString::fromUtf8("text 2 中"));
    }

    // The layout check box: unchecked "0", the classic layout; checked "1", the modern one.
    void layoutCheckBoxHoldsZeroOrOne() {
        SettingsForm form;
        auto* box = form.findChild<QCheckBox*>("chkxiandai");
        pelmora::Settings settings = pelmora::defaultSettings();
        fillFieldsWithSettings(form, settings);
        QVERIFY(!box->isChecked());
        box->setChecked(true);
        QCOMPARE(settingsFromFields(form).chkxiandai, "1");
        fillFieldsWithSettings(form, settings);
        QVERIFY(!box->isChecked());
        QCOMPARE(settingsFromFields(form).chkxiandai, "0");
        settings.chkxiandai = "1";
        fillFieldsWithSettings(form, settings);
        QVERIFY(box->isChecked());
        settings.chkxiandai = "2";
        QVERIFY_THROWS_EXCEPTION(std::logic_error, fillFieldsWithSettings(form, settings));
    }

    void missingFieldIsAnError() {
        QWidget form;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, settingsFromFields(form));
    }
};

QTEST_MAIN(SettingsFormTest)
#include "settingsform_test.moc"
