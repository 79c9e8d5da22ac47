// Saves a picture of the window after a preview, for the README. Run under an X server with the
// fonts of fonts.conf (scripts/screenshot.sh sets both up): pelmora-screenshot OUTPUT.png
//
// Every run draws the same picture. The custom code holds the banner's address as a user types
// it, and the browser engine reaches no network: its proxy is this program, which answers the
// banner's address with a drawn banner and refuses everything else.
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>

#include "docs/screenshot/samplebanner.h"
#include "tests/support/standinnetwork.h"
#include "tests/support/standins.h"
#include "ui/Unitpelmora.h"
#include "ui/preview/deferredbrowser.h"
#include "ui/services/programsetup.h"

namespace {

constexpr char kBannerAddress[] = "http://img.example.com/pelmora/banner.svg";

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelmora-screenshot OUTPUT.png\n");
        return 2;
    }
    pelmora::quietInformationalLogging();
    pelmora::useChineseQtTexts(application);
    // The browser engine of the window below reads its proxy when it starts.
    pelmora::testing::StandInNetwork network;
    network.answer(kBannerAddress, "image/svg+xml", kSampleBanner);
    if (!network.start()) {
        std::fprintf(stderr, "pelmora-screenshot: cannot listen on 127.0.0.1\n");
        return 1;
    }
    // A steady text cursor: a blinking one would be caught in either phase.
    QApplication::setCursorFlashTime(0);

    const QString output = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());

    pelmora::testing::RecordingMessageSink messages;
    Tfrmpelmora window(pelmora::WindowServices{.messages = &messages});
    window.findChild<QPlainTextEdit*>(QStringLiteral("mmozidingyi"))
        ->setPlainText(QStringLiteral("<img \r\nsrc=\"%1\" alt=\" 01.jpg\" />").arg(QLatin1String(kBannerAddress)));
    window.show();

    // The browser comes once the engine has started, after the window's first paint.
    auto* browserArea = window.findChild<pelmora::DeferredBrowser*>(QStringLiteral("pnlliulanqi"));
    int status = 1;
    QObject::connect(browserArea, &pelmora::DeferredBrowser::browserSet, &window, [&](QWebEngineView* browser) {
        QObject::connect(browser, &QWebEngineView::loadFinished, &window, [&, browser](bool ok) {
            if (!ok || !browser->url().toString().contains(QStringLiteral("files.html"))) return;
            // Give the page a moment to paint after it has loaded.
            QTimer::singleShot(1500, &window, [&] {
                const QPixmap shot = window.screen()->grabWindow(window.winId());
                status = shot.save(output) ? 0 : 1;
                application.quit();
            });
        });
    });
    QTimer::singleShot(0, &window, [&] { window.btntiaoshiClick(); });
    QTimer::singleShot(60000, &application, &QApplication::quit);
    application.exec();
    if (status != 0) std::fprintf(stderr, "pelmora-screenshot: no picture saved\n");
    return status;
}
