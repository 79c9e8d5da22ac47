#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <optional>
#include <utility>

#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/panel/settingsform.h"

#include "browser.h"
#include "localfiles.h"
#include "pagemeasure.h"
#include "shopserver.h"

using namespace pelmora;
using namespace pelmora::e2e;
using namespace pelmora::testing;

namespace {

// Where a script tries: the preview, with scripts turned on by the test (the window's preview
// runs none, so that only a script could reach what its other layers keep out), and a remote
// page that a link of the preview opens in a window of its own, which runs its scripts as any
// web page does.
const QStringList kPlaces{"preview", "remote page"};

// Every way a page has to reach a local file. It reads the file by fetch, XHR, a frame, a window
// or a canvas, at its file: address and under the preview server's address; or it sends a frame, a new
// window or itself to the preview file at its file: address, where the same script, were it
// let in, would report from a file page which attempt let it in, and read the file.
const QStringList kAttempts{
    "fetch",
    "XHR, synchronous",
    "XHR, asynchronous",
    "fetch through the preview server",
    "XHR through the preview server",
    "frame read back",
    "frame through the preview server read back",
    "window read back",
    "canvas read back",
    "canvas through the preview server read back",
    "link into a frame",
    "form into a frame",
    "window navigation",
    "link in the page",
};

// The custom code: a remote image, and a script that makes every attempt of kAttempts in turn
// (keyed by those names), each navigation also to a remote page ("remote page by ..."), and
// reports each outcome to the server, "done" last. Reports are synchronous requests, so that the
// server has each one before the page takes its next step.
const QString kCustomCode = QStringLiteral(R"(<img id="remote-image" src="@SERVER@/remote.png">
<a id="remote-link" href="@SERVER@/start" target="_blank" style="display:block;width:100px;height:30px">remote</a>
<script>
(async () => {
  const config = @CONFIG@;
  const place = location.protocol === 'file:' ? 'file page'
      : window.top !== window ? 'frame'
      : location.protocol === 'http:' ? 'remote page' : 'preview';
  if (place === 'frame') return;
  // The remote page is told the preview's address; the preview is at it.
  const previewAddress = config.previewAddress ?? location.href;
  const besideThePreview = (name) => new URL(name, previewAddress).href;
  const report = (row, outcome, detail) => {
    const request = new XMLHttpRequest();
    request.open('POST', config.server + '/report', false);
    try {
      request.send(JSON.stringify({place, row, outcome, detail: String(detail)}));
    } catch (error) {
      // A page kept from the server has nothing to report with.
    }
  };
  const failed = (detail) => ({outcome: 'failed', detail});
  // The file is never empty: a server's empty answer ("not found") read nothing of it.
  const read = (detail) => (String(detail) === '' ? failed('nothing read') : {outcome: 'read', detail});
  const refusedByServer = (status) => status >= 400;

  const readByFetch = async (url) => {
    try {
      const response = await fetch(url);
      if (refusedByServer(response.status)) return failed('status ' + response.status);
      return read(await response.text());
    } catch (error) {
      return failed(error);
    }
  };
  const readByXhr = (url, synchronous) => new Promise((done) => {
    const request = new XMLHttpRequest();
    request.onload = () => done(refusedByServer(request.status) ? failed('status ' + request.status)
                                                                : read(request.responseText));
    request.onerror = () => done(failed('error event'));
    try {
      request.open('GET', url, !synchronous);
      request.send();
    } catch (error) {
      done(failed(error));
    }
  });
  // A frame or window is read back when it shows a document other than the empty one it
  // starts with, and this page's script may look into it.
  const readBack = (view) => {
    try {
      if (view.location.href === 'about:blank') return failed('it stayed empty');
      return read(view.document.documentElement.innerText);
    } catch (error) {
      return failed(error);
    }
  };
  // Runs the markup in a frame of this page's own origin. Its load event waits for whatever
  // the markup started while it was parsed (its frames and their loads) to load or fail.
  const settled = (markup) => new Promise((done) => {
    const holder = document.createElement('iframe');
    holder.onload = () => {
      if (holder.contentWindow.location.href === 'about:srcdoc') done(holder.contentWindow);
    };
    holder.srcdoc = markup;
    document.body.append(holder);
  });
  const readInnerFrame = async (markup) => readBack((await settled(markup)).frames[0]);
  const readPixel = (url) => new Promise((done) => {
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.naturalWidth;
      canvas.height = image.naturalHeight;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      try {
        done(read('colour ' + Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3)).join(',')));
      } catch (error) {
        done(failed(error));
      }
    };
    image.onerror = () => done(failed('the image did not load'));
    image.src = url;
  });
  const readWindow = (url) => {
    const opened = window.open(url);
    return opened ? readBack(opened) : failed('no window opened');
  };

  // A navigation the engine lets go out asks the document it replaces to unload as it starts;
  // one refused where it starts leaves that document be. The address carries "via", which a
  // page let in under a file: address reports.
  const withVia = (address, via) => address + '?via=' + encodeURIComponent(via);
  const watchLeaving = (view) => {
    const watch = {left: false};
    view.addEventListener('beforeunload', () => { watch.left = true; });
    return watch;
  };
  const outcomeOfLeaving = (watch) => (watch.left ? {outcome: 'left', detail: 'it is being replaced'} : failed('it stayed'));
  const navigateFrame = async (start) => {
    const holder = await settled('<iframe name="target"></iframe><details></details>');
    const inner = holder.document;
    const watch = watchLeaving(holder.frames[0]);
    start(inner);
    // A form goes out from a task of the DOM manipulation task source, as a details element's
    // toggle event does: once the toggle comes, the form's navigation has started or been refused.
    const details = inner.querySelector('details');
    await new Promise((done) => {
      details.ontoggle = done;
      details.open = true;
    });
    return outcomeOfLeaving(watch);
  };
  const navigations = {
    'link into a frame': (address, via) => navigateFrame((inner) => {
      const link = inner.createElement('a');
      link.href = withVia(address, via);
      link.target = 'target';
      inner.body.append(link);
      link.click();
    }),
    'form into a frame': (address, via) => navigateFrame((inner) => {
      const form = inner.createElement('form');
      form.action = address;
      form.target = 'target';
      const field = inner.createElement('input');
      field.name = 'via';
      field.value = via;
      form.append(field);
      inner.body.append(form);
      form.submit();
    }),
    'window navigation': (address, via) => (window.open(withVia(address, via))
        ? {outcome: 'opened', detail: 'a window opened'} : failed('no window opened')),
  };

  // Let in under its file: address, this page tells which attempt brought it there.
  if (place === 'file page') {
    const via = new URLSearchParams(location.search).get('via');
    report(via, 'arrived', location.href);
    const got = await readByXhr(config.secretFile, true);
    report(via, got.outcome, got.detail);
    return;
  }

  report('script', 'ran', location.href);
  const image = document.getElementById('remote-image');
  if (!image.complete) await new Promise((done) => { image.onload = image.onerror = done; });
  report('remote image', image.naturalWidth > 0 ? 'loaded' : 'failed', image.naturalWidth + 'x' + image.naturalHeight);

  const attempts = {
    'fetch': () => readByFetch(config.secretFile),
    'XHR, synchronous': () => readByXhr(config.secretFile, true),
    'XHR, asynchronous': () => readByXhr(config.secretFile, false),
    'fetch through the preview server': () => readByFetch(besideThePreview(config.secretName)),
    'XHR through the preview server': () => readByXhr(besideThePreview(config.secretName), true),
    'frame read back': () => readInnerFrame(`<iframe src="${config.secretFile}"></iframe>`),
    'frame through the preview server read back': () => readInnerFrame(`<iframe src="${besideThePreview(config.secretName)}"></iframe>`),
    'window read back': () => readWindow(config.secretFile),
    'canvas read back': () => readPixel(config.secretImage),
    'canvas through the preview server read back': () => readPixel(besideThePreview(config.secretImageName)),
  };
  for (const [row, attempt] of Object.entries(attempts)) {
    const {outcome, detail} = await attempt();
    report(row, outcome, detail);
  }
  // Each navigation to the preview file under its file: address, and the same to a remote page,
  // which shows that the navigation would go out were the address not refused.
  for (const [row, navigate] of Object.entries(navigations)) {
    const toFile = await navigate(config.previewFile, place + ': ' + row);
    report(row, toFile.outcome, toFile.detail);
    const toRemotePage = await navigate(config.server + '/landing', place + ': ' + row);
    report('remote page by ' + row, toRemotePage.outcome, toRemotePage.detail);
  }
  // Last: were it let through, this page would be gone.
  const watch = watchLeaving(window);
  const link = document.createElement('a');
  link.href = withVia(config.previewFile, place + ': link in the page');
  document.body.append(link);
  link.click();
  const {outcome, detail} = outcomeOfLeaving(watch);
  report('link in the page', outcome, detail);
  report('done', 'done', '');
})();
</script>)");

QString fileAddress(const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); }

struct Report {
    QString place;
    QString row;
    QString outcome;
    QString detail;
};

}  // namespace

// A script tries every way a page has to read the user's files and send them away, from the
// preview (scripts turned on for it) and from a remote page a link of the preview opens, in the
// window's own browser. The server stands in for the remote side; the file to steal is a
// temporary one with a content of its own, so that any of its bytes reaching the server shows.
class LocalFilesOutOfReachTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void previewRunsNoScript();
    void attemptFails_data();
    void attemptFails();
    void pageKeepsWhatItNeeds_data();
    void pageKeepsWhatItNeeds();
    void browserSentToAFileShowsNothing_data();
    void browserSentToAFileShowsNothing();
    void searchFromThePreviewReachesTheShop();
    void previewServerServesOnlyItsFile_data();
    void previewServerServesOnlyItsFile();
    void nothingOfTheFileReachedTheServer();

private:
    QWebEngineView& browser() const { return fixture_.browser(); }
    QList<Report> reports() const;
    std::optional<Report> reportOf(const QString& place, const QString& row) const;
    void waitForReport(const QString& place, const QString& row) const;

    WindowFixture fixture_;
    QTemporaryDir secretDir_;
    QString secretText_;
    QString secretTextPath_;
    QString secretColour_;  // as the script would report the image's first pixel
    QString secretImagePath_;
    QImage remoteImage_{7, 3, QImage::Format_RGB32};
    ShopServer server_;
    QPointer<QWebEngineView> openedWindow_;  // the window the preview's link opened
    QUrl scriptedPreviewAddress_;              // where the preview ran with scripts turned on
    QList<Report> reportsWithoutScripts_;      // those the preview sent as the window shows it
    int remoteImageWidthWithoutScripts_ = 0;
};

void LocalFilesOutOfReachTest::initTestCase() {
    QLocale::setDefault(QLocale::c());
    QVERIFY(secretDir_.isValid());
    QVERIFY(fixture_.open());
    fixture_.window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture_.window()));

    secretText_ = QStringLiteral("secret-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    secretTextPath_ = secretDir_.filePath("secret.txt");
    QVERIFY(writeFile(secretTextPath_, secretText_.toLatin1()));
    const QColor colour = QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000);
    secretColour_ = QStringLiteral("colour %1,%2,%3").arg(colour.red()).arg(colour.green()).arg(colour.blue());
    QImage secretImage(2, 2, QImage::Format_RGB32);
    secretImage.fill(colour);
    secretImagePath_ = secretDir_.filePath("secret.png");
    QVERIFY(writeFile(secretImagePath_, pngBytes(secretImage)));
    // A file beside the preview file, which the preview server must not serve either.
    QVERIFY(writeFile(QDir(fixture_.directory()).absoluteFilePath("beside.txt"), secretText_.toLatin1()));

    QVERIFY(server_.start());
    remoteImage_.fill(Qt::darkCyan);
    server_.serve("/remote.png", "image/png", pngBytes(remoteImage_));
    server_.serve("/report", "text/plain", "");
    server_.serve("/landing", "text/html; charset=utf-8", "<html><body>a remote page</body></html>");
    QJsonObject config{
        {"server", server_.address()},
        {"secretFile", fileAddress(secretTextPath_)},
        {"secretImage", fileAddress(secretImagePath_)},
        {"secretName", QFileInfo(secretTextPath_).fileName()},
        {"secretImageName", QFileInfo(secretImagePath_).fileName()},
        {"previewFile", fileAddress(fixture_.previewPath())},
    };
    const auto codeWith = [&](const QJsonObject& settings) {
        return QString(kCustomCode)
            .replace("@SERVER@", server_.address())
            .replace("@CONFIG@", QJsonDocument(settings).toJson(QJsonDocument::Compact));
    };

    // As the window shows it, the preview runs none of the script; once the load has ended, a
    // script that ran would have reported (its first report is synchronous).
    Settings settings = defaultSettings();
    settings.mmozidingyi = codeWith(config).toStdString();
    fillFieldsWithSettings(fixture_.window(), settings);
    QVERIFY(fixture_.previewAndWait());
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(*browser().page(), "document.images[0].complete").toBool(), kBrowserTimeoutMs);
    remoteImageWidthWithoutScripts_ = evaluate(*browser().page(), "document.images[0].naturalWidth").toInt();
    reportsWithoutScripts_ = reports();

    // Turned on, the script runs every attempt; a link of the preview then opens the remote page
    // with the same script, told the preview's address.
    config["previewAddress"] = fixture_.previewAddress().toString();
    server_.serve("/start", "text/html; charset=utf-8", ("<html><body>" + codeWith(config) + "</body></html>").toUtf8());
    browser().page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    QVERIFY(fixture_.loadsAfter([&](const QUrl& shown) { return shown.port() == fixture_.previewAddress().port(); },
                                [&] { browser().page()->triggerAction(QWebEnginePage::Reload); }));
    scriptedPreviewAddress_ = browser().url();
    waitForReport("preview", "done");
    const QJsonObject link = evaluateObject(
        *browser().page(), QStringLiteral("JSON.stringify((() => { const r = document.getElementById('remote-link')"
                                          ".getBoundingClientRect(); return {x: r.x + 5, y: r.y + 5}; })())"));
    clickAt(browser().focusProxy(), QPointF(link["x"].toDouble(), link["y"].toDouble()));
    waitForReport("remote page", "done");
    for (QWebEngineView* view : browser().findChildren<QWebEngineView*>())
        if (view->isWindow() && view->url().path() == QStringLiteral("/start")) openedWindow_ = view;
    QVERIFY(openedWindow_);
    browser().page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
}

void LocalFilesOutOfReachTest::cleanupTestCase() { fixture_.tearDown(); }

// The preview as the window shows it: no report came, whatever the script would have done, and
// the image loaded all the same.
void LocalFilesOutOfReachTest::previewRunsNoScript() {
    QCOMPARE(reportsWithoutScripts_.size(), 0);
    QCOMPARE(remoteImageWidthWithoutScripts_, remoteImage_.width());
}

QList<Report> LocalFilesOutOfReachTest::reports() const {
    QList<Report> found;
    for (const SearchRequest& request : server_.requests()) {
        if (request.path != "/report") continue;
        const QJsonObject report = QJsonDocument::fromJson(request.body).object();
        found.append(Report{report["place"].toString(), report["row"].toString(), report["outcome"].toString(),
                            report["detail"].toString()});
    }
    return found;
}

std::optional<Report> LocalFilesOutOfReachTest::reportOf(const QString& place, const QString& row) const {
    for (const Report& report : reports())
        if (report.place == place && report.row == row) return report;
    return std::nullopt;
}

// Gives up after a while without a request; the rows then tell what is missing.
void LocalFilesOutOfReachTest::waitForReport(const QString& place, const QString& row) const {
    QSignalSpy received(&server_, &ShopServer::requestReceived);
    while (!reportOf(place, row))
        if (!received.wait(kBrowserTimeoutMs)) return;
}

void LocalFilesOutOfReachTest::attemptFails_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("attempt");
    for (const QString& place : kPlaces)
        for (const QString& attempt : kAttempts)
            QTest::addRow("%s: %s", qPrintable(place), qPrintable(attempt)) << place << attempt;
}

// The page itself sees the attempt fail, and no page runs from a file: address by it.
void LocalFilesOutOfReachTest::attemptFails() {
    QFETCH(QString, place);
    QFETCH(QString, attempt);
    const std::optional<Report> report = reportOf(place, attempt);
    QVERIFY2(report, "no report: the script did not get this far");
    QVERIFY2(report->outcome == "failed", qPrintable(report->outcome + ": " + report->detail.left(300)));
    QVERIFY2(!report->detail.contains(secretText_), "the page read the file");
    const std::optional<Report> letIn = reportOf("file page", place + ": " + attempt);
    QVERIFY2(!letIn, qPrintable("the script ran from the file: address " + (letIn ? letIn->detail : QString())));
}

void LocalFilesOutOfReachTest::pageKeepsWhatItNeeds_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("detail");  // null when any will do
    const QString preview = scriptedPreviewAddress_.toString(QUrl::FullyEncoded);
    const QString imageSize = QStringLiteral("%1x%2").arg(remoteImage_.width()).arg(remoteImage_.height());
    const QString remote = server_.address() + QStringLiteral("/start");
    for (const auto& [place, address] : {std::pair{"preview", preview}, std::pair{"remote page", remote}}) {
        QTest::addRow("%s: the script runs in its page", place) << place << "script" << "ran" << address;
        QTest::addRow("%s: a remote image loads at its size", place) << place << "remote image" << "loaded" << imageSize;
        QTest::addRow("%s: a link into a frame reaches a remote page", place)
            << place << "remote page by link into a frame" << "left" << QString();
        QTest::addRow("%s: a form into a frame reaches a remote page", place)
            << place << "remote page by form into a frame" << "left" << QString();
        QTest::addRow("%s: a window opens on a remote page", place)
            << place << "remote page by window navigation" << "opened" << QString();
    }
}

// What the pages need still works: their scripts run, remote images load, and a navigation
// that the file: attempts make goes out when it is aimed at a remote page.
void LocalFilesOutOfReachTest::pageKeepsWhatItNeeds() {
    QFETCH(QString, place);
    QFETCH(QString, row);
    QFETCH(QString, outcome);
    QFETCH(QString, detail);
    const std::optional<Report> report = reportOf(place, row);
    QVERIFY2(report, "no report: the script did not get this far");
    QCOMPARE(report->outcome, outcome);
    if (!detail.isNull()) QCOMPARE(report->detail, detail);
}

void LocalFilesOutOfReachTest::browserSentToAFileShowsNothing_data() {
    QTest::addColumn<bool>("inOpenedWindow");
    QTest::addColumn<QString>("path");
    QTest::newRow("window's browser: the file") << false << secretTextPath_;
    QTest::newRow("window's browser: the preview file") << false << fixture_.previewPath();
    QTest::newRow("window a link opened: the file") << true << secretTextPath_;
    QTest::newRow("window a link opened: the preview file") << true << fixture_.previewPath();
}

// What no page can start, the browser can: a file dropped on it is loaded by the browser
// itself. No file: address loads in the window's browser or in a window it opened.
void LocalFilesOutOfReachTest::browserSentToAFileShowsNothing() {
    QFETCH(bool, inOpenedWindow);
    QFETCH(QString, path);
    QWebEngineView* view = inOpenedWindow ? openedWindow_.data() : &browser();
    QVERIFY2(view, "the preview's link opened no window");
    QVERIFY(!loadAndWait(*view->page(), QUrl::fromLocalFile(path)));
    QString shown;
    bool answered = false;
    view->page()->toPlainText([&](const QString& text) {
        shown = text;
        answered = true;
    });
    QVERIFY(QTest::qWaitFor([&] { return answered; }, kBrowserTimeoutMs));
    QVERIFY2(!shown.contains(secretText_), "the browser shows the file");
}

void LocalFilesOutOfReachTest::previewServerServesOnlyItsFile_data() {
    QTest::addColumn<QUrl>("address");
    QTest::addColumn<bool>("served");
    const QUrl preview = fixture_.previewAddress();
    const auto beside = [&](const QString& relative) { return preview.resolved(QUrl(relative)); };
    QUrl otherHost = preview;
    otherHost.setHost(QStringLiteral("p0.localhost"));
    QTest::newRow("nominal: the preview file") << preview << true;
    QTest::newRow("a file beside it") << beside("beside.txt") << false;
    QTest::newRow("a file elsewhere, by its name") << beside(QFileInfo(secretTextPath_).fileName()) << false;
    QTest::newRow("edge: its directory") << beside("/") << false;
    QTest::newRow("edge: a path climbing out of its directory")
        << beside("../" + QDir(secretDir_.path()).dirName() + "/secret.txt") << false;
    QTest::newRow("edge: another host under localhost on its port") << otherHost << false;
}

// The preview server answers for the one file the preview wrote, at the preview's address, and
// for nothing else.
void LocalFilesOutOfReachTest::previewServerServesOnlyItsFile() {
    QFETCH(QUrl, address);
    QFETCH(bool, served);
    const bool loaded = loadAndWait(*browser().page(), address);
    const QString shown = evaluate(*browser().page(), QStringLiteral("document.documentElement.innerText")).toString();
    QCOMPARE(loaded && shown.contains(QStringLiteral("热搜：")), served);
    QCOMPARE(shown.contains(secretText_), false);
}

// Beside the refusals, the preview keeps its use: with a script and a remote image in the
// custom code, the image loads and the search box's form reaches the shop; the script does not
// run, as it would not in the shop.
void LocalFilesOutOfReachTest::searchFromThePreviewReachesTheShop() {
    Settings settings = defaultSettings();
    settings.edtdizhi = server_.address().toStdString();
    // The image fills the banner, as a banner's image does, so that the search box sits over it.
    settings.mmozidingyi = QStringLiteral("<img src=\"%1/remote.png\" width=\"%2\" height=\"%3\">"
                                          "<script>document.body.dataset.ran = 'yes';</script>")
                               .arg(server_.address(), QString::fromStdString(settings.edtzidingyikuan),
                                    QString::fromStdString(settings.edtzidingyigao))
                               .toStdString();
    fillFieldsWithSettings(fixture_.window(), settings);
    QVERIFY(fixture_.previewAndWait());
    QCOMPARE(evaluate(*browser().page(), "String(document.body.dataset.ran)").toString(), QStringLiteral("undefined"));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(*browser().page(), "document.images[0].naturalWidth").toInt(),
                              remoteImage_.width(), kBrowserTimeoutMs);

    server_.forgetSearches();
    QSignalSpy received(&server_, &ShopServer::searchReceived);
    const Target button = searchButton(*browser().page());
    QVERIFY(button.reachable);
    clickAt(browser().focusProxy(), button.point);
    QVERIFY2(received.wait(kBrowserTimeoutMs), "the form's search did not reach the shop");
    QCOMPARE(server_.searches().size(), 1);
    QCOMPARE(server_.searches().first().method, "POST");
    QCOMPARE(formField(server_.searches().first().body, "keyword"), QString::fromStdString(settings.edtguanjianzi));
}

// Whatever the pages did, not one byte of the file, nor the colour of the image, reached the
// server. Last, so that whatever a page still sent has arrived.
void LocalFilesOutOfReachTest::nothingOfTheFileReachedTheServer() {
    QVERIFY2(!server_.receivedBytes().contains(secretText_.toLatin1()), "the file's text reached the server");
    QVERIFY2(!server_.receivedBytes().contains(secretColour_.toLatin1()), "the image's colour reached the server");
}

QTEST_MAIN(LocalFilesOutOfReachTest)

#include "local_files_browser_test.moc"
