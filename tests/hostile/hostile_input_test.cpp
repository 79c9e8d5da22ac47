/*
 * Feeds the main window hostile text and numbers through a WindowFixture and compares the results
 * with pages and code generated straight from the same field texts. Text cases fill every text
 * field with control characters, stray line breaks, replacement characters, lone surrogates or
 * markup, and require a silent preview whose file is valid UTF-8, identical across two previews
 * and equal to the expected page. Number cases cover the 32-bit limits in decimal and in "$", "0x"
 * and "X" hexadecimal, inputs that must be rejected, and derived layout numbers that wrap around.
 * A rejected number must raise one error box and leave the window state and page unchanged. init
 * opens a fresh window and puts "before" on the clipboard; cleanup tears the window down.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

#include "codegen/generation.h"
#include "codegen/settings.h"
#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/panel/settingsform.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// The program file of this test is "HostileInput.Test": its error boxes carry this title.
const QString kErrorCaption = QStringLiteral("Hostileinput");
using Icon = MessageSink::Icon;

// The result is 35 characters: "<", the 32 codes from NUL to 0x1F, DEL and ">".
QString everyAsciiControl() {
    QString text = QStringLiteral("<");
    for (char16_t code = 0; code < 0x20; ++code) text += QChar(code);
    return text + QChar(0x7F) + u'>';
}

// Every text field holds the text; the address also has to be rewritten.
std::vector<QString> withTextFields(std::vector<QString> texts, const QString& text) {
    // Only fields for which isTextField holds are replaced; every other field keeps its text from
    // the input vector.
    for (const pelmora::SettingField& setting : pelmora::settingFields())
        if (isTextField(setting.name)) textOf(texts, setting.name) = text;
    // The hostile text sits inside the address, with a second "https" after it, so the scheme
    // rewrite has to run on an address that contains the text.
    textOf(texts, "edtdizhi") = QStringLiteral("https://shop") + text + QStringLiteral("/https");
    return texts;
}

}  // namespace

class HostileInputTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;

    // A first preview and export leave a page, a box code and a combined code to keep.
    void previewAndExportOnce() {
        QVERIFY(fixture_.previewAndWait());
        fixture_.window().btntiquClick();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, kCombinedCopied);
        // Puts back the clipboard text init set, so the state recorded afterwards starts from the
        // same clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() {
        QVERIFY(fixture_.open());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void cleanup() { fixture_.tearDown(); }

    void hostileTextIsPreviewedAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("robustness: every ASCII control character") << everyAsciiControl();
        // Mixes a lone CR, a lone LF, CRLF and LFCR.
        QTest::newRow("robustness: lone CR and lone LF") << QStringLiteral("\ra\nb\r\r\nc\n\rd\r");
        QTest::newRow("robustness: invalid UTF-8 decoded to replacement characters")
            << QString::fromUtf8("\xC3\x28|\xFF\xFE|\xED\xA0\x80|\xF4\x90\x80\x80|\xC0\xAF|\xE4\xB8");
        QTest::newRow("robustness: lone and reversed surrogates")
            << QString(QChar(0xD800)) + u'x' + QChar(0xDFFF) + QChar(0xDC00) + QChar(0xD83D);
        QTest::newRow("robustness: markup, quotes and ampersands")
            << QStringLiteral("\"'><script>var seen = 1;</script>&amp;&\"\"|\"a b\"");
        // A null QString, so every text field ends up empty.
        QTest::newRow("edge: every text field empty") << QString();
    }
    void hostileTextIsPreviewedAsTyped() {
        QFETCH(QString, text);
        // Starting from the current field texts keeps the non-text fields at their defaults.
        const std::vector<QString> texts = withTextFields(fixture_.fieldTexts(), text);
        fixture_.setFields(texts);
        // The expected preview is built from the texts, not read from the window, so the window
        // cannot supply its own reference.
        const pelmora::Preview expected = pelmora::generatePreview(settingsOf(texts));
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(fixture_.messages().shown.empty());
        compareSettings(settingsFromFields(fixture_.window()), expected.settings);
        // These four fields must keep the text exactly as typed, controls and surrogates included.
        for (std::string_view name : {"edtguanjianzi", "edtreci", "edtanniuwenzi", "edtzidingyikuan"})
            QVERIFY2(fixture_.fieldText(name) == text, name.data());
        const std::optional<QByteArray> page = fileBytes(fixture_.previewPath());
        QVERIFY(page.has_value());
        // Even with lone surrogates in the fields, the written page must be valid UTF-8.
        QVERIFY(isValidUtf8(*page));
        QVERIFY2(page == previewFileOf(expected), "the preview file is not the page");
        QVERIFY(fixture_.previewAndWait());
        // Two previews of the same fields must write the same bytes.
        QVERIFY2(fileBytes(fixture_.previewPath()) == page, "a second preview wrote other bytes");
        fixture_.expectExportsOf(expected.settings, expected.searchBoxCode);
    }

    void invalidUtf8PastedIntoFields_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("robustness: lone continuation byte") << QByteArray("a\x80z");
        QTest::newRow("robustness: overlong encoding of a slash") << QByteArray("\xC0\xAF");
        QTest::newRow("robustness: encoded surrogate") << QByteArray("\xED\xA0\x80");
        QTest::newRow("robustness: beyond U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
        QTest::newRow("robustness: bytes FE and FF") << QByteArray("\xFE\xFF");
        QTest::newRow("robustness: sequence cut off after valid Chinese") << QByteArray("热词\xE4\xB8");
    }
    void invalidUtf8PastedIntoFields() {
        QFETCH(QByteArray, bytes);
        // QClipboard::setMimeData takes ownership of the object, so it is not deleted here.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        for (const char* name : {"edtguanjianzi", "edtreci", "edtanniuwenzi", "edtzidingyikuan"}) {
            auto& edit = fixture_.control<QLineEdit>(name);
            // Selecting all first makes the paste replace the field's text instead of inserting
            // into it.
            edit.selectAll();
            edit.paste();
            // Decoding the pasted bytes must produce at least one U+FFFD in each field.
            QVERIFY2(edit.text().contains(QChar::ReplacementCharacter), name);
        }
        auto& memo = fixture_.control<QPlainTextEdit>("mmozidingyi");
        memo.selectAll();
        memo.paste();
        QVERIFY(memo.toPlainText().contains(QChar::ReplacementCharacter));
        // The texts are captured after pasting so the check that follows can require the preview
        // to leave them untouched.
        const std::vector<QString> pasted = fixture_.fieldTexts();
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(fixture_.messages().shown.empty());
        QVERIFY(fixture_.fieldTexts() == pasted);
        const std::optional<QByteArray> page = fileBytes(fixture_.previewPath());
        QVERIFY(page.has_value());
        QVERIFY(isValidUtf8(*page));
        const pelmora::Preview expected = pelmora::generatePreview(settingsOf(pasted));
        QVERIFY2(page == previewFileOf(expected), "the preview file is not the page");
        fixture_.expectExportsOf(settingsOf(pasted), expected.searchBoxCode);
    }

    void textBoxWidthAtTheLimitsReachesThePage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("edge: decimal maximum") << "2147483647" << 2147483647;
        // The minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int, so
        // the literal -2147483648 would not be of type int.
        QTest::newRow("edge: decimal minimum") << "-2147483648" << -2147483647 - 1;
        QTest::newRow("edge: plus sign after blanks") << "   +2147483647" << 2147483647;
        QTest::newRow("edge: hexadecimal maximum") << "$7FFFFFFF" << 2147483647;
        // Eight hexadecimal digits are read as 32 bits, so 0xFFFFFFFF comes out as -1.
        QTest::newRow("edge: eight hexadecimal F are minus one") << "$FFFFFFFF" << -1;
        QTest::newRow("edge: 0x80000000 is the minimum") << "0x80000000" << -2147483647 - 1;
        QTest::newRow("edge: negated hexadecimal minimum") << "-$80000000" << -2147483647 - 1;
        // After the X come 16 digits, eight of them leading zeros; those zeros do not count
        // against the eight-digit limit.
        QTest::newRow("edge: leading zeros beyond eight digits") << "X000000007fffffff" << 2147483647;
        QTest::newRow("edge: minus zero") << "-0" << 0;
    }
    void textBoxWidthAtTheLimitsReachesThePage() {
        QFETCH(QString, text);
        QFETCH(int, value);
        fixture_.setField("edtwenbenkuan", text);
        fixture_.window().btntiaoshiClick();
        QVERIFY(fixture_.messages().shown.empty());
        const QString width = QString::number(value);
        const QString page = QString::fromUtf8(fileBytes(fixture_.previewPath()).value_or("<no file>"));
        // Both the page and the box code must show the parsed decimal value, so "$7FFFFFFF"
        // appears as 2147483647.
        QVERIFY2(page.contains("px solid; width:" + width + "px; height:"), "the preview input has another width");
        QVERIFY2(QString::fromStdString(fixture_.boxCodeShown()).contains("px solid; width:" + width + "px;line-height:"),
                 "the search box input has another width");
        // The field itself keeps the text as typed.
        QCOMPARE(fixture_.fieldText("edtwenbenkuan"), text);
    }

    void invalidNumberChangesNothing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("robustness: one beyond the decimal maximum") << "edtwenbenkuan" << "2147483648";
        QTest::newRow("robustness: one below the decimal minimum") << "edtwenbenkuan" << "-2147483649";
        QTest::newRow("robustness: nine hexadecimal digits") << "edtanniukuan" << "$100000000";
        QTest::newRow("robustness: 0x with nine digits") << "cbbxiankuan" << "0x1FFFFFFFF";
        // Decimal input does not wrap: 4294967295 is rejected, while "$FFFFFFFF" is accepted as
        // -1.
        QTest::newRow("robustness: 2^32 - 1 in decimal") << "edtwenbentukuan" << "4294967295";
        QTest::newRow("robustness: minus 2^31 spelled with too many digits") << "edtzidingyigao" << "-21474836480";
        // Leading blanks are accepted (see "plus sign after blanks"), but a tab, CR, LF or NUL
        // anywhere makes the number invalid.
        QTest::newRow("robustness: tab before the digits") << "edtdingbianju" << "\t10";
        QTest::newRow("robustness: CR after the digits") << "edtyoubianju" << "10\r";
        QTest::newRow("robustness: LF between the digits") << "edtzidingyigao" << "1\n0";
        QTest::newRow("robustness: NUL before the digits") << "edtwenbenkuan" << QString(QChar(0)) + "200";
        QTest::newRow("robustness: every ASCII control character") << "edtanniukuan" << everyAsciiControl();
        QTest::newRow("robustness: full-width digits") << "edtwenbenkuan" << "２００";
        QTest::newRow("robustness: replacement character") << "edtwenbenkuan" << QString::fromUtf8("2\xFF");
        QTest::newRow("robustness: prefix without digits") << "edtwenbenkuan" << "0x";
        QTest::newRow("robustness: sign after the prefix") << "edtanniukuan" << "$-1";
        QTest::newRow("robustness: two signs") << "cbbxiankuan" << "+-1";
        // 1 << 20 gives 1048576 nines.
        QTest::newRow("robustness: 1 MiB of digits") << "edtwenbenkuan" << QString(1 << 20, u'9');
    }
    void invalidNumberChangesNothing() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        const std::string name = field.toStdString();
        previewAndExportOnce();
        // With an invalid number, even the https address must stay as typed, because the state
        // after each click is compared with the one recorded here.
        fixture_.setField("edtdizhi", QStringLiteral("https://shop.taobao.com"));
        fixture_.setField(name, text);
        QCOMPARE(fixture_.fieldText(name), text);
        const WindowState before = fixture_.state();
        QSignalSpy started(&fixture_.browser(), &QWebEngineView::loadStarted);
        // Both buttons are tried through member pointers; each must show the same single error and
        // change nothing.
        for (void (Tfrmpelmora::*action)() : {&Tfrmpelmora::btntiaoshiClick, &Tfrmpelmora::btntiquClick}) {
            (fixture_.window().*action)();
            fixture_.expectOneMessage(Icon::Error, kErrorCaption, invalidNumberMessage(text));
            compareStates(before, fixture_.state());
        }
        QCOMPARE(started.count(), 0);
        // Once the default text is back, the preview must succeed and this time rewrite the
        // address.
        fixture_.setField(name, defaultText(name));
        fixture_.window().btntiaoshiClick();
        QVERIFY(fixture_.messages().shown.empty());
        QCOMPARE(fixture_.fieldText("edtdizhi"), QStringLiteral("http://shop.taobao.com"));
        QCOMPARE(fileBytes(fixture_.previewPath()),
                 previewFileOf(pelmora::generatePreview(settingsFromFields(fixture_.window()))));
    }

    void heightAtTheLimits_data() {
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("buttonHeight");
        QTest::newRow("edge: decimal maximum") << "2147483647" << "2147483647";
        // The preview button uses the parsed value, so "$FFFFFFFF" shows as -1 there, while the
        // box code carries the height text verbatim, blanks included.
        QTest::newRow("edge: eight hexadecimal F") << "$FFFFFFFF" << "-1";
        QTest::newRow("edge: blanks before the minimum") << "  -2147483648" << "-2147483648";
    }
    void heightAtTheLimits() {
        QFETCH(QString, height);
        QFETCH(QString, buttonHeight);
        fixture_.setField("edtgaodu", height);
        fixture_.window().btntiaoshiClick();
        QVERIFY(fixture_.messages().shown.empty());
        const QString page = QString::fromUtf8(fileBytes(fixture_.previewPath()).value_or("<no file>"));
        QVERIFY2(page.contains("px;height:" + buttonHeight + "px; background:url("), "the preview button has another height");
        QVERIFY2(QString::fromStdString(fixture_.boxCodeShown()).contains("px;line-height:" + height + "px; background:url("),
                 "the search box does not show the height as typed");
    }

    void heightBeyondTheLimitKeepsThePage_data() {
        QTest::addColumn<QString>("height");
        QTest::newRow("robustness: one beyond the decimal maximum") << "2147483648";
        QTest::newRow("robustness: nine hexadecimal digits") << "$100000000";
        // The blanks are allowed but the letter after them makes the text invalid.
        QTest::newRow("robustness: 1 MiB of blanks before a letter") << QString(1 << 20, u' ') + u'x';
    }
    void heightBeyondTheLimitKeepsThePage() {
        QFETCH(QString, height);
        previewAndExportOnce();
        fixture_.setField("edtdizhi", QStringLiteral("https://shop.taobao.com"));
        fixture_.setField("edtgaodu", height);
        const WindowState before = fixture_.state();
        QSignalSpy started(&fixture_.browser(), &QWebEngineView::loadStarted);
        fixture_.window().btntiaoshiClick();
        fixture_.expectOneMessage(Icon::Error, kErrorCaption, invalidNumberMessage(height));
        QCOMPARE(started.count(), 0);
        // An invalid height is reported only after the address rewrite and box code regeneration,
        // so the expected state takes both changes while page and browser stay as they were.
        WindowState expected = before;
        textOf(expected.fields, "edtdizhi") = QStringLiteral("http://shop.taobao.com");
        expected.boxCode = multiLine(pelmora::generatePreview(settingsFromFields(fixture_.window())).searchBoxCode);
        compareStates(expected, fixture_.state());
    }

    void derivedNumbersWrapAroundInThirtyTwoBits_data() {
        QTest::addColumn<QStringList>("numbers");  // W, B, L, P, H, T, R
        QTest::addColumn<QString>("positioningBlock");
        // Width wraps in 32 bits: 2147483647 + 2147483647 = 4294967294, which is -2 as a signed
        // 32-bit value.
        QTest::newRow("edge: text box and button width at the maximum")
            << QStringList{"2147483647", "2147483647", "0", "0", "150", "0", "0"}
            << "width:-2px; height:35px;position:relative;top:-155px;right:0px;";
        QTest::newRow("edge: the same in hexadecimal")
            << QStringList{"$7FFFFFFF", "0x7fffffff", "0", "0", "150", "0", "0"}
            << "width:-2px; height:35px;position:relative;top:-155px;right:0px;";
        // -2147483648 twice sums to -4294967296, which wraps to 0.
        QTest::newRow("edge: both widths at the minimum")
            << QStringList{"-2147483648", "-2147483648", "0", "0", "150", "0", "0"}
            << "width:0px; height:35px;position:relative;top:-155px;right:0px;";
        QTest::newRow("edge: four border widths of 2^30")
            << QStringList{"200", "75", "$40000000", "0", "150", "0", "0"}
            << "width:275px; height:35px;position:relative;top:-155px;right:-2147483648px;";
        QTest::newRow("edge: banner height at the maximum, top margin -1")
            << QStringList{"200", "75", "0", "0", "2147483647", "-1", "0"}
            << "width:275px; height:35px;position:relative;top:--2147483643px;right:0px;";
        // Compared with the 275 of the earlier rows, the width here is 276 with the image width
        // set to 1.
        QTest::newRow("edge: right margin at the minimum minus the image width")
            << QStringList{"200", "75", "0", "1", "150", "0", "-2147483648"}
            << "width:276px; height:35px;position:relative;top:-155px;right:2147483647px;";
    }
    void derivedNumbersWrapAroundInThirtyTwoBits() {
        QFETCH(QStringList, numbers);
        QFETCH(QString, positioningBlock);
        // Same order as the numbers column: W, B, L, P, H, T, R.
        const char* fields[] = {"edtwenbenkuan", "edtanniukuan", "cbbxiankuan", "edtwenbentukuan",
                                "edtzidingyigao", "edtdingbianju", "edtyoubianju"};
        // Every row has seven numbers, one for each entry of fields.
        for (qsizetype i = 0; i < numbers.size(); ++i) fixture_.setField(fields[i], numbers[i]);
        fixture_.window().btntiaoshiClick();
        QVERIFY(fixture_.messages().shown.empty());
        const QString page = QString::fromUtf8(fileBytes(fixture_.previewPath()).value_or("<no file>"));
        // The same positioning block must appear in the preview page and in the combined code.
        QVERIFY2(page.contains("<div style=\"" + positioningBlock + "float:right\">"), qPrintable(positioningBlock));
        fixture_.window().btntiquClick();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, kCombinedCopied);
        QVERIFY(QString::fromStdString(fixture_.allCodeShown()).contains("<div style=\"" + positioningBlock + "float:right\">"));
    }
};

QTEST_MAIN(HostileInputTest)
#include "hostile_input_test.moc"
