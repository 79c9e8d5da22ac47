#include <QLocale>
#include <QTest>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engineruns.h"
#include "hostpage.h"
#include "moderncontract.h"
#include "pastedcode.h"
#include "pastedlayout.h"
#include "pixelcompare.h"
#include "selfmeasuringpages.h"

using namespace pelmora;
using namespace pelmora::e2e;

Q_DECLARE_METATYPE(pelmora::e2e::BrowserEngine)
Q_DECLARE_METATYPE(pelmora::e2e::Scaling)

namespace {

// A rule a shop's style sheet may hold: each of these moves some part of the modern layout
// unless the layout sets the property itself, on the element it would move. Those that change
// sizes, borders or lines are measured at the other scalings too, set on every element.
struct HostileDeclarations {
    const char* property;
    const char* declarations;
    bool scaled = false;
};

constexpr bool kScaled = true;

const HostileDeclarations kHostileDeclarations[] = {
    {"display", "display:block"},
    {"display", "display:inline"},
    {"display", "display:flex"},
    {"position", "position:relative;top:7px;left:11px"},
    {"position", "position:absolute;top:3px;left:4px"},
    {"position", "position:static"},
    {"float", "float:left"},
    {"float", "float:right"},
    {"overflow", "overflow:hidden"},
    {"overflow", "overflow:scroll"},
    {"margin", "margin:6px 9px 3px 4px"},
    {"padding", "padding:7px 4px 2px 5px", kScaled},
    {"border", "border:3px dashed #123456", kScaled},
    {"box-sizing", "box-sizing:content-box", kScaled},
    {"box-sizing", "box-sizing:border-box"},
    {"size", "width:300px;height:40px", kScaled},
    {"size", "min-width:400px;min-height:40px"},
    {"size", "max-width:100px;max-height:10px"},
    {"flex", "flex-grow:9;flex-shrink:9;flex-basis:0px"},
    {"flex", "flex-basis:400px"},
    {"text-indent", "text-indent:2em"},
    {"text-align", "text-align:right"},
    {"text-align", "text-align:center"},
    {"white-space", "white-space:nowrap"},
    {"white-space", "white-space:pre"},
    {"white-space", "white-space:pre-line"},
    {"spacing", "letter-spacing:3px"},
    {"spacing", "word-spacing:9px"},
    {"direction", "direction:rtl"},
    {"writing-mode", "writing-mode:vertical-rl"},
    {"font", "font-size:23px;line-height:43px", kScaled},
    {"font", "font:italic 700 19px/3 serif", kScaled},
    {"vertical-align", "vertical-align:-7px", kScaled},
    {"vertical-align", "vertical-align:super"},
    {"background", "background:#fff"},
    {"background", "background:#fc0 url(stripe.svg)"},
};

// Where the rule applies: every element, or one type, the others inheriting from the body.
const char* const kSelectors[] = {"*", "body", "div", "form", "input", "a"};
const char* const kEveryElement = kSelectors[0];

// The device scales and page zooms the pages are measured at besides device scale 1 at 100 %:
// common fractional and whole screen densities, and a zoom up and one down. At each, the shop
// pages as measured and the per-property rules marked to be measured there.
const Scaling kScalings[] = {
    {.deviceScale = 1.25}, {.deviceScale = 1.5}, {.deviceScale = 2}, {.pageZoom = 1.5}, {.pageZoom = 0.8}};

// Shop pages the modern layout was seen to break in, as they were measured, and common parents
// and resets it held in; all measured at every scaling.
struct MeasuredShopPage {
    const char* name;
    const char* styleSheet;
    const char* before = "";
    const char* after = "";
};

const MeasuredShopPage kMeasuredShopPages[] = {
    {"no style sheet", ""},
    {"div{overflow:hidden}", "div{overflow:hidden}"},
    {"body{text-indent:2em}", "body{text-indent:2em}"},
    {"body{white-space:nowrap}", "body{white-space:nowrap}"},
    {"body{white-space:pre-line}", "body{white-space:pre-line}"},
    {"body{letter-spacing:2px}", "body{letter-spacing:2px}"},
    {"body{word-spacing:8px}", "body{word-spacing:8px}"},
    {"html{direction:rtl}", "html{direction:rtl}"},
    {"the banner in a flex row wider than the page", "", "<div style=\"display:flex;width:1000px\"><div style=\"width:250px\">Side</div>", "</div>"},
    {"div{max-width:100%} in an 800 px column", "div{max-width:100%}", "<div style=\"width:800px\">", "</div>"},
    {"the banner in a grid track narrower than it", "",
     "<div style=\"display:grid;grid-template-columns:100px 900px\"><div>Side</div>", "</div>"},
    {"the banner centred", "", "<div style=\"text-align:center\"><div style=\"margin:0 auto;width:960px\">",
     "</div></div>"},
    {"the banner in a table cell", "", "<table><tr><td>Side</td><td>", "</td></tr></table>"},
    {"*{margin:0;padding:0} img{display:block}", "*{margin:0;padding:0}img{display:block}"},
    {"a normalize-style sheet",
     "html{line-height:1.15;-webkit-text-size-adjust:100%}body{margin:0}img{border-style:none}"
     "button,input{font-family:inherit;font-size:100%;line-height:1.15;margin:0;overflow:visible}"
     "a{background-color:transparent}[type=submit]{-webkit-appearance:button;appearance:button}"},
    {"form{float:left}", "form{float:left}"},
    {"input{min-height:40px}", "input{min-height:40px}"},
    {"input{position:relative;top:2px}", "input{position:relative;top:2px}"},
    {"a{display:block}", "a{display:block}"},
    {"a{float:left}", "a{float:left}"},
    {"div{display:flex}", "div{display:flex}"},
    {"input{text-align:left;text-indent:8px}", "input{text-align:left;text-indent:8px}"},
    {"div{background:#fff}", "div{background:#fff}"},
    {"input{height:28px!important;box-sizing:content-box!important;padding:5px!important}",
     "input{height:28px!important;box-sizing:content-box!important;padding:5px!important}"},
    {"div{position:static!important}", "div{position:static!important}"},
    {"*{margin:0!important;padding:0!important}", "*{margin:0!important;padding:0!important}"},
};

// Settings where each figure of the contract differs from the others and from zero, and hot
// words enough for two lines, so that a rule that keeps them on one or puts each on its own shows.
const std::vector<FieldText> kMatrixFields{
    {"cbbxiankuan", "2"}, {"edtwenbentukuan", "24"}, {"edtdingbianju", "10"}, {"edtyoubianju", "20"}};
const QStringList kMatrixHotWords{"Alpha", "Bravo", "Delta", "Gamma", "Kappa", "Lemon",
                                  "Mango", "Nylon", "Opera", "Pluto", "Quark", "Radar"};

// Texts typed into the fields, each with what the page must show for them.
struct TypedTexts {
    const char* name;
    std::vector<FieldText> fields;
    std::string hotWordsField;
    QStringList shownWords;  // the hot words as the page shows them, in order
};

const TypedTexts kTypedTexts[] = {
    {"markup in hot words", {}, "a<b>bold</b>|</div>after|<img src=x>|x</a><a href=y>z",
     {"a<b>bold</b>", "</div>after", "<img src=x>", "x</a><a href=y>z"}},
    {"address characters in hot words", {}, "R&D|x#y|50%|a+b|c=d?e&f=g|k;l",
     {"R&D", "x#y", "50%", "a+b", "c=d?e&f=g", "k;l"}},
    {"blanks, quotes and empty words", {}, " 连衣裙 女 |say \"hi\"|it's|| |T恤 夏季新款",
     {"连衣裙 女", "say \"hi\"", "it's", "T恤 夏季新款"}},
    {"entities in hot words", {}, "&amp;|&lt;b&gt;|&#35;1|&nbsp;x", {"&amp;", "&lt;b&gt;", "&#35;1", "&nbsp;x"}},
    {"markup in the keyword and the caption",
     {{"edtguanjianzi", "\"><b>kw</b><input value=\""}, {"edtanniuwenzi", "Go & <Find> \"now\""}},
     "Alpha|Bravo",
     {"Alpha", "Bravo"}},
    {"markup in colours and image addresses",
     {{"edtsexi", "#f30\" onclick=\"x"},
      {"edtwenbenbeijing", "a.png) #000; color:red\" data-x=\"1"},
      {"edtanniubeijing", "b.png\"><i>"}},
     "Alpha|Bravo",
     {"Alpha", "Bravo"}},
};

constexpr QSize kFrame(1100, 260);
constexpr int kEngineTimeoutMs = 240000;

QByteArray svg(int width, int height, const char* fill) {
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                          "<rect width=\"100%\" height=\"100%\" fill=\"%3\"/></svg>\n")
        .arg(width)
        .arg(height)
        .arg(QLatin1String(fill))
        .toUtf8();
}

// The custom code: the banner image, as tall as the banner.
std::string bannerImage(const Settings& s) {
    return "<img src=\"banner.svg\" width=\"" + s.edtzidingyikuan + "\" height=\"" + s.edtzidingyigao +
           "\" alt=\"\">";
}

// Every declaration made important.
QByteArray important(const char* declarations) {
    QList<QByteArray> made;
    for (const QByteArray& declaration : QByteArray(declarations).split(';')) made << declaration + " !important";
    return made.join(';');
}

// The element tree the modern combined code makes of a page holding it alone: the banner block
// with its image and the positioning block, which holds the form with its two controls and the
// hot-words line with one link a word; then the page's script.
QString modernTree(qsizetype links) {
    QStringList anchors;
    for (qsizetype i = 0; i < links; ++i) anchors << QStringLiteral("a[href,style,target]");
    const QString input = QStringLiteral("input[class,name,style,type,value]");
    return QStringLiteral("body(div[style](img[alt,height,src,width],div[style](form[action,method,style,target](%1,%1),"
                          "div[style](%2))),script)")
        .arg(input, anchors.join(QLatin1Char(',')));
}

// What one page shows.
struct PageCase {
    PastedCode code;
    bool doctype;
    QStringList hotWords;
    bool typedTexts;
};

// Pages, each engine's figures of them, and their names in the order they were added.
struct PageSet {
    SelfMeasuringPages pages{kFrame};
    EngineRuns runs{pages, kEngineTimeoutMs};
    QStringList names;

    void add(const QString& name, const QByteArray& html) {
        pages.addPage(name, html);
        names << name;
    }
};

}  // namespace

// The modern code pasted into hostile shop pages, in every browser engine: shop style sheets
// from a table of rules on each element type, with and without !important, the pages it was
// seen to break in, and texts typed to break the page; both modes, each engine run once; then
// some of those pages at other device scales and page zooms, each engine run once a scaling.
class HostileShopPagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void engineRuns_data();
    void engineRuns();

    void hostStyleSheets_data() { rows(false); }
    void hostStyleSheets();

    void typedTexts_data() { rows(true); }
    void typedTexts();

private:
    void addPage(const QString& name, const ShopPage& shop, PastedCode code, const QStringList& hotWords,
                 bool typedTexts, bool scaled);
    void rows(bool typedTexts);
    PageSet& pagesAt(const Scaling& scaling) { return scaling == Scaling{} ? pages_ : scaledPages_; }

    PageSet pages_;
    PageSet scaledPages_;  // those measured at every scaling
    std::map<QString, PageCase> cases_;  // by page name
};

void HostileShopPagesTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    for (PageSet* set : {&pages_, &scaledPages_}) {
        set->pages.addFile("banner.svg", "image/svg+xml", svg(1, 1, "#2a6"));
        set->pages.addFile("stripe.svg", "image/svg+xml", svg(4, 4, "#a26"));
    }
    for (const bool doctype : {false, true}) {
        const QString mode = QLatin1String(doctype ? "standards" : "quirks");
        const auto matrixCode = [] {
            Settings s = settingsWith(kMatrixFields, kMatrixHotWords);
            s.mmozidingyi = bannerImage(s);
            return pastedCode(Layout::Modern, std::move(s));
        };
        for (const HostileDeclarations& rule : kHostileDeclarations) {
            for (const char* selector : kSelectors) {
                for (const bool isImportant : {false, true}) {
                    const QByteArray sheet = QByteArray(selector) + "{" +
                                             (isImportant ? important(rule.declarations) : QByteArray(rule.declarations)) + "}";
                    addPage(QStringLiteral("%1: %2: %3").arg(mode, QLatin1String(rule.property), sheet),
                            ShopPage{doctype, sheet, {}, {}}, matrixCode(), kMatrixHotWords, false,
                            rule.scaled && selector == kEveryElement && !isImportant);
                }
            }
        }
        for (const MeasuredShopPage& shop : kMeasuredShopPages)
            addPage(QStringLiteral("%1: as measured: %2").arg(mode, QLatin1String(shop.name)),
                    ShopPage{doctype, shop.styleSheet, shop.before, shop.after}, matrixCode(),
                    kMatrixHotWords, false, true);
        for (const TypedTexts& typed : kTypedTexts) {
            Settings s = settingsWith(typed.fields, {});
            s.edtreci = typed.hotWordsField;
            s.mmozidingyi = bannerImage(s);
            addPage(QStringLiteral("%1: typed: %2").arg(mode, QLatin1String(typed.name)), ShopPage{doctype, {}, {}, {}},
                    pastedCode(Layout::Modern, std::move(s)), typed.shownWords, true, false);
        }
    }
}

void HostileShopPagesTest::addPage(const QString& name, const ShopPage& shop, PastedCode code,
                                   const QStringList& hotWords, bool typedTexts, bool scaled) {
    const QByteArray html =
        shopPage(shop, code.combined, SelfMeasuringPages::reportingScript(PastedLayout::measureFunction()));
    pages_.add(name, html);
    if (scaled) scaledPages_.add(name, html);
    cases_.emplace(name, PageCase{std::move(code), shop.doctype, hotWords, typedTexts});
}

// Every engine at device scale 1 at 100 % with every page of the kind, then at each scaling the
// engine can show with the pages measured there.
void HostileShopPagesTest::rows(bool typedTexts) {
    QTest::addColumn<BrowserEngine>("engine");
    QTest::addColumn<Scaling>("scaling");
    QTest::addColumn<QString>("page");
    for (BrowserEngine engine : kBrowserEngines)
        for (const QString& page : std::as_const(pages_.names))
            if (cases_.at(page).typedTexts == typedTexts)
                QTest::addRow("%s: %s", browserEngineName(engine), qPrintable(page)) << engine << Scaling{} << page;
    for (const Scaling& scaling : kScalings)
        for (BrowserEngine engine : kBrowserEngines)
            if (scalingUnavailable(engine, scaling).isEmpty())
                for (const QString& page : std::as_const(scaledPages_.names))
                    if (cases_.at(page).typedTexts == typedTexts)
                        QTest::addRow("%s: %s: %s", browserEngineName(engine), qPrintable(scaling.name()),
                                      qPrintable(page))
                            << engine << scaling << page;
}

void HostileShopPagesTest::engineRuns_data() {
    QTest::addColumn<BrowserEngine>("engine");
    QTest::addColumn<Scaling>("scaling");
    for (BrowserEngine engine : kBrowserEngines) QTest::addRow("%s", browserEngineName(engine)) << engine << Scaling{};
    for (const Scaling& scaling : kScalings)
        for (BrowserEngine engine : kBrowserEngines)
            QTest::addRow("%s: %s", browserEngineName(engine), qPrintable(scaling.name())) << engine << scaling;
}

// Each engine starts at the scaling, shows every page, and stops with everything it started; an
// engine that cannot show a scaling says why.
void HostileShopPagesTest::engineRuns() {
    QFETCH(BrowserEngine, engine);
    QFETCH(Scaling, scaling);
    const QString unavailable = scalingUnavailable(engine, scaling);
    if (!unavailable.isEmpty()) QSKIP(qPrintable(QStringLiteral("not measured: ") + unavailable));
    PageSet& set = pagesAt(scaling);
    PastedLayout first;
    QVERIFY(set.runs.measured(engine, set.names.first(), first, scaling));
    set.runs.verifyRun(engine, scaling);
}

// The whole contract, and beyond it what the shop's rules would move.
void HostileShopPagesTest::hostStyleSheets() {
    QFETCH(BrowserEngine, engine);
    QFETCH(Scaling, scaling);
    QFETCH(QString, page);
    const PageCase& c = cases_.at(page);
    PastedLayout m;
    QVERIFY(pagesAt(scaling).runs.measured(engine, page, m, scaling));
    // The page was shown at the scaling; the engines keep the ratio in single precision.
    COMPARE_PX_WITHIN(m.devicePixelRatio, scaling.devicePixelRatio(), 1e-6);
    verifyModernInShopPage(m, c.code.settings, c.hotWords, c.doctype, scaling.devicePixelRatio());
}

// What was typed is what the page shows and what the shop is asked for, in the element tree
// the layout writes: no text ends an attribute, a URL or an element early.
void HostileShopPagesTest::typedTexts() {
    QFETCH(BrowserEngine, engine);
    QFETCH(Scaling, scaling);
    QFETCH(QString, page);
    const PageCase& c = cases_.at(page);
    PastedLayout m;
    QVERIFY(pagesAt(scaling).runs.measured(engine, page, m, scaling));
    const Settings& s = c.code.settings;
    QCOMPARE(m.bodyTree, modernTree(c.hotWords.size()));
    QCOMPARE(m.hotWordsOwnText.simplified().remove(QChar(0xa0)), QStringLiteral("热搜："));
    QCOMPARE(m.inputValue, QString::fromStdString(s.edtguanjianzi));
    verifyModernHotWordsLine(m, s, c.hotWords, false);
    if (QTest::currentTestFailed()) return;
    verifyModernForm(m, s);
}

QTEST_MAIN(HostileShopPagesTest)

#include "hostile_pages_engines_test.moc"
