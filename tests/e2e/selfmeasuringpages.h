#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>

#include "runningbrowser.h"

namespace pelmora::e2e {

// What one engine run measured: the figures every page posted, by page name.
struct EngineFigures {
    QString version;                    // as the engine reports it
    QHash<QString, QJsonObject> pages;  // a page whose measuring threw holds {"error": message}
    QString failure;                    // empty when the engine ran and every page reported
};

// Pages that measure themselves in a browser engine, with no driver: each page ends with
// reportingScript(), which posts its figures as JSON to the local server that served it. One
// engine run shows all pages, a few at a time, each in a frame of its own on one index page, so
// each keeps its own DOCTYPE and rendering mode.
class SelfMeasuringPages {
public:
    // frame: the size of each page's frame, its viewport.
    explicit SelfMeasuringPages(QSize frame) : frame_(frame) {}

    // A script element for the end of a page's body: after the page's load event (images
    // included) it calls measureFunction, a JavaScript function expression returning an object
    // or a promise of one, and posts that object.
    static QString reportingScript(const QString& measureFunction);

    // A page holding reportingScript(), and a file its pages refer to by this relative name.
    void addPage(const QString& name, const QByteArray& html);
    void addFile(const QString& name, const QByteArray& contentType, const QByteArray& bytes);

    qsizetype pageCount() const { return pages_.size(); }

    // Serves the pages from a fresh local server, starts the engine once on the index page at
    // the scaling, waits until every page has posted (or the engine ends, or timeoutMs passes),
    // then stops the engine and removes its profile.
    EngineFigures measureIn(BrowserEngine engine, int timeoutMs, const Scaling& scaling = {}) const;

private:
    struct Page {
        QString name;
        QByteArray html;
    };
    struct File {
        QString name;
        QByteArray contentType;
        QByteArray bytes;
    };

    QByteArray indexPage() const;

    QSize frame_;
    QList<Page> pages_;
    QList<File> files_;
};

}  // namespace pelmora::e2e
