// Qt WebEngine in a process of its own, for what Qt reads only when a program starts: the
// device scale, QT_SCALE_FACTOR. Usage: pelmora_e2e_webengine_view ADDRESS WIDTH HEIGHT ZOOM
// shows the address at the page zoom ZOOM (1 for 100 %) in a window of WIDTH × HEIGHT
// device-independent pixels, with a profile that keeps nothing on disk, until it is ended.
#include <QApplication>
#include <QTextStream>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QUrl address(arguments.value(1));
    bool widthRead = false;
    bool heightRead = false;
    bool zoomRead = false;
    const int width = arguments.value(2).toInt(&widthRead);
    const int height = arguments.value(3).toInt(&heightRead);
    const double zoom = arguments.value(4).toDouble(&zoomRead);
    if (arguments.size() != 5 || !address.isValid() || !widthRead || !heightRead || !zoomRead) {
        QTextStream(stderr) << "usage: " << arguments.value(0) << " ADDRESS WIDTH HEIGHT ZOOM\n";
        return 2;
    }
    QWebEngineProfile profile;  // no storage name: off the record
    QWebEngineView view;        // and its page go before the profile
    view.setPage(new QWebEnginePage(&profile, &view));
    view.setZoomFactor(zoom);
    view.resize(width, height);
    view.show();
    view.load(address);
    return app.exec();
}
