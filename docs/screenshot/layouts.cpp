// Saves a picture of both layouts for the README: the combined code of each, as "提取代码" copies
// it, pasted into one shop page that starts with a DOCTYPE. Run under an X server with the fonts
// of fonts.conf (scripts/screenshot.sh layouts sets both up): pelmora-layouts-picture OUTPUT.png
//
// Every run draws the same picture: the page and its banner image are files of a fresh folder,
// and the page asks for nothing else.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>
#include <string>

#include "codegen/generation.h"
#include "codegen/settings.h"
#include "docs/screenshot/samplebanner.h"

namespace {

// The window's defaults with the banner image above and the search box a little inside it.
std::string combinedCodeIn(pelmora::Layout layout) {
    pelmora::Settings settings = pelmora::defaultSettings();
    settings.chkxiandai = layout == pelmora::Layout::Modern ? "1" : "0";
    settings.mmozidingyi = "<img \r\nsrc=\"banner.svg\" alt=\" 01.jpg\" />";
    settings.edtdingbianju = "20";
    settings.edtyoubianju = "20";
    const pelmora::Preview preview = pelmora::generatePreview(settings);
    return pelmora::combinedCode(preview.settings, preview.searchBoxCode);
}

// A shop page of today: a DOCTYPE, so the engine lays it out in standards mode.
std::string shopPage() {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>"
           "body { margin: 12px 16px; background: #fff; font-family: sans-serif; }"
           "h2 { margin: 10px 0 8px; font-size: 15px; color: #333; }</style></head><body>\n"
           "<h2>经典排版 · classic layout (chkxiandai 0)</h2>\n" +
           combinedCodeIn(pelmora::Layout::Classic) +
           "\n<h2>现代排版 · modern layout (chkxiandai 1)</h2>\n" + combinedCodeIn(pelmora::Layout::Modern) +
           "\n</body></html>\n";
}

bool writeFile(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pelmora-layouts-picture OUTPUT.png\n");
        return 2;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false"));
    const QString output = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir folder;
    const QString page = QDir(folder.path()).filePath(QStringLiteral("shop.html"));
    if (!folder.isValid() || !writeFile(page, shopPage()) ||
        !writeFile(QDir(folder.path()).filePath(QStringLiteral("banner.svg")), kSampleBanner)) {
        std::fprintf(stderr, "pelmora-layouts-picture: cannot write the page\n");
        return 1;
    }

    QWebEngineView view;
    view.resize(982, 392);
    view.show();
    int status = 1;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view, [&](bool ok) {
        if (!ok) return application.quit();
        // Give the page a moment to paint after it has loaded.
        QTimer::singleShot(1500, &view, [&] {
            const QPixmap shot = view.screen()->grabWindow(view.winId());
            status = shot.save(output) ? 0 : 1;
            application.quit();
        });
    });
    view.load(QUrl::fromLocalFile(page));
    QTimer::singleShot(60000, &application, &QApplication::quit);
    application.exec();
    if (status != 0) std::fprintf(stderr, "pelmora-layouts-picture: no picture saved\n");
    return status;
}
