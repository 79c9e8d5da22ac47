#include <QGuiApplication>
#include <QtTest>

#include "codegen/generation.h"
#include "codegen/settings.h"
#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/panel/settingsform.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// The program file of this test is "HostileMebibyte.Test": its error boxes carry this title.
const QString kErrorCaption = QStringLiteral("Hostilemebibyte");

// At least 1 MiB as UTF-8, without the blanks and "|" that would split it into hot words.
QString mebibyteOfText() {
    const QString unit = QStringLiteral("https://shop.example/Zorvik/热搜?");
    const qsizetype unitBytes = unit.toUtf8().size();
    return unit.repeated((1 << 20) / unitBytes + 1);
}

// Every text field holds the text; every number field keeps its number behind 1 MiB of blanks.
// The layout check box stays as it is.
std::vector<QString> mebibyteInEveryField(std::vector<QString> texts, const QString& big) {
    const QString blanks(1 << 20, u' ');
    for (const pelmora::SettingField& setting : pelmora::settingFields()) {
        QString& text = textOf(texts, setting.name);
        if (isNumberField(setting.name)) text = blanks + text;
        if (isTextField(setting.name)) text = big;
    }
    return texts;
}

}  // namespace

// One window with 1 MiB in every field at once. Qt lays out every long text it is given, in the
// fields and in the hidden code buffers, so this one pass takes about a minute.
class HostileMebibyteTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() { QVERIFY(fixture_.open()); }
    void cleanup() { fixture_.tearDown(); }

    void everyFieldHoldsAMebibyte() {
        const QString big = mebibyteOfText();
        const std::vector<QString> texts = mebibyteInEveryField(fixture_.fieldTexts(), big);
        fixture_.setFields(texts);
        QVERIFY2(fixture_.fieldTexts() == texts, "a field did not take all of its text");
        const pelmora::Preview expected = pelmora::generatePreview(settingsOf(texts));
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(fixture_.messages().shown.empty());
        compareSettings(settingsFromFields(fixture_.window()), expected.settings);
        QVERIFY(fixture_.fieldText("edtdizhi") == QString(big).replace("https", "http"));
        QVERIFY2(fileBytes(fixture_.previewPath()) == previewFileOf(expected),
                 "the preview file is not the page");
        fixture_.expectExportsOf(expected.settings, expected.searchBoxCode);

        fixture_.setField("edtwenbenkuan", big);
        const WindowState before = fixture_.state();
        fixture_.window().btntiaoshiClick();
        fixture_.expectOneMessage(MessageSink::Icon::Error, kErrorCaption, invalidNumberMessage(big));
        compareStates(before, fixture_.state());

        fixture_.expectDefaultsPreviewAgain();
    }
};

QTEST_MAIN(HostileMebibyteTest)
#include "hostile_mebibyte_test.moc"
