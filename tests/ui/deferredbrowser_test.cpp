/*
 * Checks DeferredBrowser, an area that accepts load() before it has a browser view and hands the
 * view its address once one is given. Of the addresses asked for early, only the last is kept.
 * setBrowser reparents the view into the area, emits browserSet while the page has requested
 * nothing, then loads the kept address. Loads after that go straight to the view. The area also
 * stretches the view over itself and keeps its own size hint.
 */
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

#include "ui/preview/deferredbrowser.h"

using namespace pelmora;

class DeferredBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void browserLoadsTheLastAddressAskedFor_data() {
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QUrl>("loaded");
        QTest::newRow("edge: nothing asked for") << QStringList() << QUrl();
        QTest::newRow("nominal: one address") << QStringList{"data:text/html,one"} << QUrl("data:text/html,one");
        QTest::newRow("nominal: the later of two") << QStringList{"data:text/html,one", "data:text/html,two"}
                                                   << QUrl("data:text/html,two");
    }
    void browserLoadsTheLastAddressAskedFor() {
        QFETCH(QStringList, asked);
        QFETCH(QUrl, loaded);
        DeferredBrowser area;
        for (const QString& address : asked) area.load(QUrl(address));
        QVERIFY(area.browser() == nullptr);

        auto browser = std::make_unique<QWebEngineView>();
        QWebEngineView* view = browser.get();
        // Starts with an address that no row expects, so the check after setBrowser fails if
        // browserSet never fires.
        QUrl requestedWhenSet(QStringLiteral("data:text/html,unset"));
        connect(&area, &DeferredBrowser::browserSet, this, [&](QWebEngineView* set) {
            QCOMPARE(set, view);
            requestedWhenSet = set->page()->requestedUrl();
        });
        area.setBrowser(std::move(browser));
        QCOMPARE(area.browser(), view);
        QCOMPARE(view->parentWidget(), &area);
        // browserSet comes before the kept address is loaded, so when the signal fired the page
        // had requested nothing yet.
        QCOMPARE(requestedWhenSet, QUrl());
        QCOMPARE(view->page()->requestedUrl(), loaded);

        const QUrl later(QStringLiteral("data:text/html,later"));
        area.load(later);
        QCOMPARE(view->page()->requestedUrl(), later);
    }

    void browserFillsTheShownArea() {
        DeferredBrowser area;
        area.resize(300, 200);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto browser = std::make_unique<QWebEngineView>();
        QWebEngineView* view = browser.get();
        area.setBrowser(std::move(browser));
        // The view is laid out through queued events, so QTRY_ polls until the view is shown and
        // covers the area's whole rect.
        QTRY_VERIFY(view->isVisible());
        QTRY_COMPARE(view->geometry(), area.rect());
    }

    // Laid out beside others, the area asks for its minimum only, with its browser as without.
    void areaAsksForItsMinimumOnly() {
        DeferredBrowser area;
        area.setMinimumHeight(200);
        QCOMPARE(area.sizeHint(), QSize(0, 200));
        area.setBrowser(std::make_unique<QWebEngineView>());
        QCOMPARE(area.sizeHint(), QSize(0, 200));
    }
};

QTEST_MAIN(DeferredBrowserTest)
#include "deferredbrowser_test.moc"
