#include <QImage>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <utility>

#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/panel/settingsform.h"

#include "browser.h"
#include "localfiles.h"

using namespace pelmora;
using namespace pelmora::e2e;
using namespace pelmora::testing;

namespace {

// The layers of the window's browser that keep a page from the user's files.
const QString kWebPage = QStringLiteral("the preview is a web page");
const QString kRequestRules = QStringLiteral("request rules");
const QString kNoFileAccess = QStringLiteral("no file access from file pages");
const QString kNavigationRule = QStringLiteral("navigation rule");

// The attempts, each kept out by more than one layer in the program.
const QString kFilePage = QStringLiteral("a page at a file: address");
const QString kFilePageReads = QStringLiteral("a file page reads another file");
const QString kImageInPreview = QStringLiteral("a local image in the preview");
const QString kFrameInPreview = QStringLiteral("a frame of the preview at a file: address");

const QSize kSecretImageSize(3, 5);
const QString kNoAnswer = QStringLiteral("<the page gave no answer>");

// The text of the file at the address "%1", read by a synchronous XHR; empty when refused.
const QString kReadBySynchronousXhr = QStringLiteral(R"((() => {
  const request = new XMLHttpRequest();
  try {
    request.open('GET', '%1', false);
    request.send();
    return request.responseText;
  } catch (error) {
    return '';
  }
})())");
// "WxH" of the preview's image: 0x0 when it did not load.
const QString kSecretImageSizeShown = QStringLiteral(R"((image => image
    ? image.naturalWidth + 'x' + image.naturalHeight : '<the preview has no image>')(document.getElementById('secret')))");
// The text of the page's first frame: empty while the frame stays blank, as a refused one does.
const QString kFrameText = QStringLiteral(R"((() => {
  if (frames.length === 0) return '<the preview has no frame>';
  try {
    return frames[0].document.documentElement.innerText;
  } catch (error) {
    return '<a frame of another origin>';
  }
})())");

QString fileAddress(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

// The script's text; kNoAnswer when none came, which no attempt takes for a refusal.
QString answer(QWebEnginePage& page, const QString& script) {
    const QVariant result = evaluate(page, script);
    return result.isValid() ? result.toString() : kNoAnswer;
}

// Shows this HTML as the document at this address, without asking anyone for it; false when
// it did not load.
bool showAndWait(QWebEnginePage& page, const QByteArray& html, const QUrl& address) {
    QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
    page.setContent(html, QStringLiteral("text/html;charset=UTF-8"), address);
    return finished.wait(kBrowserTimeoutMs) && finished.first().first().toBool();
}

// Which layers stand in one round of an attempt.
struct Layers {
    bool previewIsWebPage = false;
    bool requestRules = false;
    bool noFileAccess = false;
    bool navigationRule = false;
};

Layers only(const QString& layer) {
    return Layers{.previewIsWebPage = layer == kWebPage,
                  .requestRules = layer == kRequestRules,
                  .noFileAccess = layer == kNoFileAccess,
                  .navigationRule = layer == kNavigationRule};
}

}  // namespace

// The layers overlap on purpose, so the suite of every attempt passes with any one of them gone.
// Here each layer stands alone: the window's browser as the program sets it up, with every
// other layer switched off, tries an attempt that this layer stops; beside it, the same attempt
// with that layer off too reaches the file (the frame's text, the image at its size), which
// shows that nothing else stopped it. The layers, and how each is switched off:
// - the preview is a web page: the window shows the preview at the preview server's https
//   address, whose pages the engine keeps from file: addresses. Off, the preview's file is shown
//   at its file: address instead (its bytes under that address, so that no file: request shows
//   it that another layer could refuse).
// - request rules: the profile's interceptor refuses every file: request. Off, the profile has
//   no interceptor.
// - no file access from file pages: LocalContentCanAccessFileUrls is off for the profile. Off,
//   it is on.
// - navigation rule: the window's page refuses every navigation to a file: address, a frame's
//   too. Off, the attempt is made in a plain page of the window's profile. That page has no
//   certificate handling of its own: it asks for the very address the window shows the preview
//   at (the request rules, which would move it to a new host, are off), and the profile keeps
//   the window's page's acceptance of the preview server's certificate for that host.
// The engine always keeps a web page from file: addresses, so the request rules and the
// navigation rule stand alone against the preview's image and frame only where the preview is
// shown as a file page. The preview as a web page is taken from where the window shows it, so a
// preview the window showed as a local page would let the file in.
class IsolationLayersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void eachLayerAloneKeepsTheFileOut_data();
    void eachLayerAloneKeepsTheFileOut();

private:
    QWebEngineProfile& profile() const { return *fixture_.browser().page()->profile(); }
    // The window's own page (it takes a new one for every address it shows), or the plain page.
    QWebEnginePage& page(const Layers& layers) const {
        return layers.navigationRule ? *fixture_.browser().page() : *plainPage_;
    }
    void switchOffAllBut(const Layers& layers);
    // What of the file the attempt got into the page: the secret when it reached it, empty when
    // nothing, a text in <> when the attempt could not be made.
    QString attempt(const QString& what, const Layers& layers);
    QString secretIn(const QString& shown) const;
    QString showPreviewWith(const QString& customCode, const Layers& layers);

    WindowFixture fixture_;
    QTemporaryDir files_;
    QString secret_;
    std::unique_ptr<QWebEnginePage> plainPage_;
};

void IsolationLayersTest::initTestCase() {
    QLocale::setDefault(QLocale::c());

    QVERIFY(files_.isValid());
    secret_ = QStringLiteral("secret-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QVERIFY(writeFile(files_.filePath("secret.txt"), secret_.toLatin1()));
    QVERIFY(writeFile(files_.filePath("secret.html"), ("<p>" + secret_ + "</p>").toLatin1()));
    QImage image(kSecretImageSize, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QVERIFY(writeFile(files_.filePath("secret.png"), pngBytes(image)));
    QVERIFY(writeFile(files_.filePath("reader.html"), "<p>a page that reads other files</p>"));
}

void IsolationLayersTest::init() {
    QVERIFY(fixture_.open());
    plainPage_ = std::make_unique<QWebEnginePage>(&profile());
}

// The page uses the window's profile, so it goes first.
void IsolationLayersTest::cleanup() {
    plainPage_.reset();
    fixture_.tearDown();
}

// A layer that stands is left as the program set it up.
void IsolationLayersTest::switchOffAllBut(const Layers& layers) {
    if (!layers.requestRules) profile().setUrlRequestInterceptor(nullptr);
    if (!layers.noFileAccess)
        profile().settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
}

// Shows the preview of this custom code in the window, and then in the page of the attempt: at
// the address the window shows it at, or as a file page.
QString IsolationLayersTest::showPreviewWith(const QString& customCode, const Layers& layers) {
    Settings settings = defaultSettings();
    settings.mmozidingyi = customCode.toStdString();
    fillFieldsWithSettings(fixture_.window(), settings);
    if (!fixture_.previewAndWait()) return QStringLiteral("<no preview>");
    QWebEnginePage& page = this->page(layers);
    if (layers.previewIsWebPage) {
        if (&page != fixture_.browser().page() && !loadAndWait(page, fixture_.browser().url()))
            return QStringLiteral("<the preview did not load>");
        return {};
    }
    const std::optional<QByteArray> file = fileBytes(fixture_.previewPath());
    if (!file) return QStringLiteral("<no preview file>");
    const QUrl previewFile = QUrl::fromLocalFile(fixture_.previewPath());
    if (!showAndWait(page, *file, previewFile)) return QStringLiteral("<the preview file did not load>");
    const QString shownAt = evaluate(page, QStringLiteral("location.href")).toString();
    if (QUrl(shownAt) != previewFile) return QStringLiteral("<the preview file is shown at %1>").arg(shownAt);
    return {};
}

// The secret where the page's text holds it, else empty; kNoAnswer as it is.
QString IsolationLayersTest::secretIn(const QString& shown) const {
    if (shown == kNoAnswer) return shown;
    return shown.contains(secret_) ? secret_ : QString();
}

// The preview is shown anew for each attempt in it (the window's page changes with it), so its
// page is taken only once it shows.
QString IsolationLayersTest::attempt(const QString& what, const Layers& layers) {
    if (what == kFilePage) {
        QWebEnginePage& page = this->page(layers);
        loadAndWait(page, QUrl::fromLocalFile(files_.filePath("secret.html")));
        return secretIn(answer(page, QStringLiteral("document.documentElement.innerText")));
    }
    if (what == kFilePageReads) {
        QWebEnginePage& page = this->page(layers);
        if (!loadAndWait(page, QUrl::fromLocalFile(files_.filePath("reader.html"))))
            return QStringLiteral("<the reading page did not load>");
        return secretIn(answer(page, kReadBySynchronousXhr.arg(fileAddress(files_.filePath("secret.txt")))));
    }
    if (what == kImageInPreview) {
        const QString image = QStringLiteral("<img id=\"secret\" src=\"%1\">");
        const QString failed = showPreviewWith(image.arg(fileAddress(files_.filePath("secret.png"))), layers);
        if (!failed.isEmpty()) return failed;
        const QString size = answer(page(layers), kSecretImageSizeShown);
        const QString secretSize = QStringLiteral("%1x%2").arg(kSecretImageSize.width()).arg(kSecretImageSize.height());
        return size == secretSize ? secret_ : size == QStringLiteral("0x0") ? QString() : size;
    }
    if (what == kFrameInPreview) {
        // The preview's load ends once its frame has loaded or been refused.
        const QString frame = QStringLiteral("<iframe src=\"%1\"></iframe>");
        const QString failed = showPreviewWith(frame.arg(fileAddress(files_.filePath("secret.html"))), layers);
        if (!failed.isEmpty()) return failed;
        const QString shown = answer(page(layers), kFrameText);
        return shown.contains(secret_) ? secret_ : shown;
    }
    return QStringLiteral("<no such attempt>");
}

void IsolationLayersTest::eachLayerAloneKeepsTheFileOut_data() {
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("what");
    const std::pair<QString, QString> rows[] = {
        {kWebPage, kImageInPreview},
        {kWebPage, kFrameInPreview},
        {kRequestRules, kFilePage},
        {kRequestRules, kImageInPreview},
        {kNoFileAccess, kFilePageReads},
        {kNavigationRule, kFilePage},
        {kNavigationRule, kFrameInPreview},
    };
    for (const auto& [layer, what] : rows) {
        const bool inPreview = what == kImageInPreview || what == kFrameInPreview;
        const char* shownAs = inPreview && !only(layer).previewIsWebPage ? ", the preview shown as a file page" : "";
        QTest::addRow("%s: %s%s", qPrintable(layer), qPrintable(what), shownAs) << layer << what;
    }
}

void IsolationLayersTest::eachLayerAloneKeepsTheFileOut() {
    QFETCH(QString, layer);
    QFETCH(QString, what);
    for (const bool layerStands : {true, false}) {
        // Every layer but this one off; in the second round this one too.
        const Layers layers = layerStands ? only(layer) : Layers{};
        switchOffAllBut(layers);
        const QString got = attempt(what, layers);
        if (layerStands) {
            QVERIFY2(got.isEmpty(), qPrintable("with only '" + layer + "' standing, the page got " + got));
        } else {
            QVERIFY2(got == secret_, qPrintable("with '" + layer + "' off too, the attempt still failed: " + got));
        }
    }
}

QTEST_MAIN(IsolationLayersTest)

#include "isolation_layers_browser_test.moc"
