#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <memory>

#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/settingsform.h"

#include "browser.h"
#include "localfiles.h"

using namespace pelmora;
using namespace pelmora::e2e;
using namespace pelmora::testing;

namespace {

// The layers of the window's browser that keep a page from the user's files, besides the
// preview being no local page.
const QString kRequestBlocker = QStringLiteral("file request blocker");
const QString kNoFileAccess = QStringLiteral("no file access from file pages");
const QString kNavigationRule = QStringLiteral("navigation rule");

// The attempts, each kept out by more than one layer in the program.
const QString kFilePage = QStringLiteral("a page at a file: address");
const QString kFilePageReads = QStringLiteral("a file page reads another file");
const QString kImageInPreview = QStringLiteral("a local image in the preview");
const QString kFrameInPreview = QStringLiteral("a frame of the preview at a file: address");

const QSize kSecretImageSize(3, 5);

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
const QString kSecretImageSizeShown =
    QStringLiteral("(image => image.naturalWidth + 'x' + image.naturalHeight)(document.getElementById('secret'))");
// The address of the page's first frame, while it is of the page's own origin.
const QString kFrameAddress = QStringLiteral(R"((() => {
  try {
    return frames[0].location.href;
  } catch (error) {
    return 'a page of another origin';
  }
})())");

QString fileAddress(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

}  // namespace

// The layers overlap on purpose, so the suite of every attempt passes with any one of them gone.
// Here each layer stands alone: the window's browser as the program sets it up, with every
// other layer switched off (the request blocker taken off the profile, file pages given access
// to files, a plain page instead of the window's), tries an attempt that only this layer stops.
// Beside each, the same attempt with that layer off too reaches the file, which shows that
// nothing else stopped it. This suite's own build leaves out the first layer for all of them:
// the preview scheme is registered as a local scheme, so the preview may load files.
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
    // The page an attempt is made in: the window's own (it takes a new one for every address it
    // shows), or a plain page of the window's profile, which has no navigation rule.
    QWebEnginePage& page(bool windowsOwn) const { return windowsOwn ? *fixture_.browser().page() : *plainPage_; }
    // What of the file the attempt got into the page: empty when nothing.
    QString attempt(const QString& what, bool windowsOwnPage);
    QString showPreviewWith(const QString& customCode, bool windowsOwnPage);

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

// Shows the preview of this custom code in the window's own page, and then in the plain page
// when the attempt is made there.
QString IsolationLayersTest::showPreviewWith(const QString& customCode, bool windowsOwnPage) {
    Settings settings = defaultSettings();
    settings.mmozidingyi = customCode.toStdString();
    fillFieldsWithSettings(fixture_.window(), settings);
    if (!fixture_.previewAndWait()) return QStringLiteral("<no preview>");
    if (!windowsOwnPage && !loadAndWait(*plainPage_, fixture_.browser().url()))
        return QStringLiteral("<the preview did not load>");
    return {};
}

QString IsolationLayersTest::attempt(const QString& what, bool windowsOwnPage) {
    const QString text = QStringLiteral("document.documentElement.innerText");
    if (what == kFilePage) {
        QWebEnginePage& page = this->page(windowsOwnPage);
        loadAndWait(page, QUrl::fromLocalFile(files_.filePath("secret.html")));
        return evaluate(page, text).toString().contains(secret_) ? secret_ : QString();
    }
    if (what == kFilePageReads) {
        QWebEnginePage& page = this->page(windowsOwnPage);
        loadAndWait(page, QUrl::fromLocalFile(files_.filePath("reader.html")));
        const QString read =
            evaluate(page, kReadBySynchronousXhr.arg(fileAddress(files_.filePath("secret.txt")))).toString();
        return read.contains(secret_) ? secret_ : QString();
    }
    if (what == kImageInPreview) {
        const QString image = QStringLiteral("<img id=\"secret\" src=\"%1\">");
        const QString failed = showPreviewWith(image.arg(fileAddress(files_.filePath("secret.png"))), windowsOwnPage);
        if (!failed.isEmpty()) return failed;
        const QString size = evaluate(page(windowsOwnPage), kSecretImageSizeShown).toString();
        const QString secretSize = QStringLiteral("%1x%2").arg(kSecretImageSize.width()).arg(kSecretImageSize.height());
        return size == secretSize ? size : QString();
    }
    if (what == kFrameInPreview) {
        // The preview's load ends once its frame has loaded or been refused; a frame at the
        // file is of another origin, whose address the preview cannot read.
        const QString frame = QStringLiteral("<iframe src=\"%1\"></iframe>");
        const QString failed = showPreviewWith(frame.arg(fileAddress(files_.filePath("secret.html"))), windowsOwnPage);
        if (!failed.isEmpty()) return failed;
        const QString shown = evaluate(page(windowsOwnPage), kFrameAddress).toString();
        return shown == QStringLiteral("about:blank") ? QString() : shown;
    }
    return QStringLiteral("<no such attempt>");
}

void IsolationLayersTest::eachLayerAloneKeepsTheFileOut_data() {
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("what");
    const std::pair<QString, QString> rows[] = {
        {kRequestBlocker, kFilePage},
        {kRequestBlocker, kImageInPreview},
        {kNoFileAccess, kFilePageReads},
        {kNavigationRule, kFilePage},
        {kNavigationRule, kFrameInPreview},
    };
    for (const auto& [layer, what] : rows)
        QTest::addRow("%s: %s", qPrintable(layer), qPrintable(what)) << layer << what;
}

void IsolationLayersTest::eachLayerAloneKeepsTheFileOut() {
    QFETCH(QString, layer);
    QFETCH(QString, what);
    for (const bool layerStands : {true, false}) {
        // Every layer but this one off; in the second round this one too.
        if (layer != kRequestBlocker || !layerStands) profile().setUrlRequestInterceptor(nullptr);
        if (layer != kNoFileAccess || !layerStands)
            profile().settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        const QString got = attempt(what, layer == kNavigationRule && layerStands);
        if (layerStands) {
            QVERIFY2(got.isEmpty(), qPrintable("the " + layer + " alone let the page have " + got));
        } else {
            QVERIFY2(!got.isEmpty() && !got.startsWith('<'),
                     qPrintable("with the " + layer + " off too, the attempt still failed: " + got));
        }
    }
}

QTEST_MAIN(IsolationLayersTest)

#include "isolation_layers_browser_test.moc"
