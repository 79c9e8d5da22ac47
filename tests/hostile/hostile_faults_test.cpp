/*
 * Drives the main window through a WindowFixture while its surroundings fail: the preview path is
 * blocked by a directory or by a symbolic link to /dev/full, the working directory is deleted, or
 * another clipboard owner replaces exported text at once. Each slot gets a fresh window from init
 * and loses it in cleanup. The checks demand one error box carrying the system's reason, no new
 * page load, the address rewrite and regenerated box code kept, working exports and a silent
 * close. After each obstacle case, /dev/full is checked so that a stray write cannot have replaced
 * the device.
 */
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QWebEngineView>
#include <QtTest>

#include "codegen/generation.h"
#include "tests/support/windowfixture.h"
#include "ui/Unitpelmora.h"
#include "ui/panel/settingsform.h"
#include "codegen/weblinks.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

// The program file of this test is "HostileFaults.Test": its error boxes carry this title.
const QString kErrorCaption = QStringLiteral("Hostilefaults");
using Icon = MessageSink::Icon;

// Two ways to make the preview path unwritable: an empty directory in its place, or a symbolic
// link to /dev/full.
enum class Obstacle { Directory, FullDisk };

bool placeObstacle(Obstacle obstacle, const QString& path) {
    // Both calls return false when something already exists at path, so a caller that has already
    // previewed must remove the old preview file first.
    return obstacle == Obstacle::Directory ? QDir().mkdir(path) : QFile::link(QStringLiteral("/dev/full"), path);
}

bool removeObstacle(Obstacle obstacle, const QString& path) {
    // rmdir succeeds only on an empty directory; QFile::remove deletes the link itself and leaves
    // its target alone.
    return obstacle == Obstacle::Directory ? QDir().rmdir(path) : QFile::remove(path);
}

bool fullDiskDeviceIntact() {
    const QFileInfo device(QStringLiteral("/dev/full"));
    // The device must still exist and be none of a symbolic link, a regular file or a directory,
    // which is how a character device looks to QFileInfo.
    return device.exists() && !device.isSymLink() && !device.isFile() && !device.isDir();
}

// Another program takes the clipboard the moment this one has put its text there.
class ClipboardThief : public QObject {
public:
    ClipboardThief() {
        // The connection lives as long as the thief, so destroying it ends the takeovers.
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardThief::takeOver);
    }
    static QString loot() { return QStringLiteral("taken by another program"); }
    int takeovers = 0;

private:
    void takeOver() {
        // The thief's own setText raises dataChanged again; returning here stops that recursion,
        // so one export counts as exactly one takeover.
        if (QGuiApplication::clipboard()->text() == loot()) return;
        ++takeovers;
        QGuiApplication::clipboard()->setText(loot());
    }
};

}  // namespace

// Lets Obstacle travel through QTest data columns and QFETCH.
Q_DECLARE_METATYPE(Obstacle)

class HostileFaultsTest : public QObject {
    Q_OBJECT

    WindowFixture fixture_;

    QString boxCodeShown() const { return QString::fromStdString(fixture_.boxCodeShown()); }

    // The changes a preview keeps when it fails at the file: the rewritten address, the new code.
    void changeAddressAndCaption() const {
        // The https address has to come back as http, and the new caption has to reach the
        // regenerated box code, even though the file write fails.
        fixture_.setField("edtdizhi", QStringLiteral("https://shop.taobao.com"));
        fixture_.setField("edtanniuwenzi", QStringLiteral("Go"));
    }
    void expectKeptBeforeTheFile() const {
        QCOMPARE(fixture_.fieldText("edtdizhi"), QStringLiteral("http://shop.taobao.com"));
        // The expected box code is generated from the fields as they are now, so it matches only
        // if the caption change was applied.
        QCOMPARE(boxCodeShown(), multiLine(pelmora::generatePreview(settingsFromFields(fixture_.window())).searchBoxCode));
    }

    void expectBoxExportWorks() {
        fixture_.window().btnpelmoraClick();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, kBoxCopied);
        QCOMPARE(QGuiApplication::clipboard()->text(), boxCodeShown());
    }

    void expectClosesQuietly() {
        QVERIFY(fixture_.window().close());
        QVERIFY(fixture_.findControl<QPlainTextEdit>("mmoboxcode") == nullptr);
        QVERIFY(fixture_.messages().shown.empty());
    }

private slots:
    // A fixed default locale keeps locale-dependent text comparable with the literal strings
    // below.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() { QVERIFY(fixture_.open()); }
    void cleanup() { fixture_.tearDown(); }

    void startPageWithoutNetworkFailsQuietly() {
        const QUrl startPage(QString::fromLatin1(weblinks::kStartPage));
        // The start page is required not to load here, and that failure must not raise any box.
        QVERIFY2(!fixture_.loadsAfter(startPage), "the start page loaded");
        QCOMPARE(fixture_.browser().url(), startPage);
        QVERIFY(fixture_.messages().shown.empty());
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(fixture_.messages().shown.empty());
        // A later preview still works and takes the browser to the preview address.
        QCOMPARE(fixture_.browser().url(), fixture_.previewAddress());
    }

    void previewFileObstacleKeepsTheLastPage_data() {
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("robustness: a directory named files.html") << Obstacle::Directory << "Is a directory";
        // For the link, the expected reason is the symbolic-link loop error, not a full-disk
        // error, so this row demands that the link is not followed.
        QTest::newRow("robustness: a link to a full disk, not written through") << Obstacle::FullDisk
                                                                                << "Too many levels of symbolic links";
    }
    void previewFileObstacleKeepsTheLastPage() {
        QFETCH(Obstacle, obstacle);
        QFETCH(QString, reason);
        QVERIFY(fixture_.previewAndWait());
        const QUrl shown = fixture_.browser().url();
        // The earlier preview left a file at this path, and placeObstacle cannot replace an
        // existing entry.
        QVERIFY(QFile::remove(fixture_.previewPath()));
        QVERIFY(placeObstacle(obstacle, fixture_.previewPath()));
        changeAddressAndCaption();
        // The spy starts before the click so that any load the failed preview begins is counted.
        QSignalSpy started(&fixture_.browser(), &QWebEngineView::loadStarted);
        fixture_.window().btntiaoshiClick();
        fixture_.expectOneMessage(Icon::Error, kErrorCaption,
                                  QStringLiteral("Cannot create file \"%1\". %2.").arg(fixture_.previewPath(), reason));
        expectKeptBeforeTheFile();
        // The browser must stay on the page it showed before and must not even start a load.
        QCOMPARE(fixture_.browser().url(), shown);
        QCOMPARE(started.count(), 0);
        expectBoxExportWorks();
        expectClosesQuietly();
        QVERIFY(fullDiskDeviceIntact());
    }

    void previewRecoversOnceTheObstacleIsGone_data() {
        QTest::addColumn<Obstacle>("obstacle");
        QTest::newRow("robustness: a directory named files.html") << Obstacle::Directory;
        QTest::newRow("robustness: a link to a full disk") << Obstacle::FullDisk;
    }
    void previewRecoversOnceTheObstacleIsGone() {
        QFETCH(Obstacle, obstacle);
        // No preview has run yet in this slot, so the path is free for the obstacle.
        QVERIFY(placeObstacle(obstacle, fixture_.previewPath()));
        fixture_.window().btntiaoshiClick();
        QCOMPARE(fixture_.messages().shown.size(), 1u);
        // Clearing the one failure box means the later emptiness check sees only messages from the
        // retry.
        fixture_.messages().shown.clear();
        QVERIFY(removeObstacle(obstacle, fixture_.previewPath()));
        // Settings are read before the retry so the written file can be compared with a page
        // generated independently.
        const pelmora::Settings settings = settingsFromFields(fixture_.window());
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(fixture_.messages().shown.empty());
        QCOMPARE(fileBytes(fixture_.previewPath()), previewFileOf(pelmora::generatePreview(settings)));
        expectClosesQuietly();
        // Closing the window must delete the preview file as well.
        QVERIFY(!QFileInfo::exists(fixture_.previewPath()));
        QVERIFY(fullDiskDeviceIntact());
    }

    void currentDirectoryRemovedWhileOpen() {
        const QString strayFile = QDir::rootPath() + QStringLiteral("files.html");
        // A files.html at the root is the sign that the preview was written outside the deleted
        // directory; one already present would make that check meaningless.
        if (QFileInfo::exists(strayFile)) QSKIP("a files.html in the file system root would hide the fault");
        QVERIFY(fixture_.previewAndWait());
        const QUrl shown = fixture_.browser().url();
        QVERIFY(QDir(fixture_.directory()).removeRecursively());
        changeAddressAndCaption();
        QSignalSpy started(&fixture_.browser(), &QWebEngineView::loadStarted);
        fixture_.window().btntiaoshiClick();
        // The stray file is removed before asserting, because a failing QVERIFY returns at once
        // and would leave it behind.
        const bool strayWritten = QFileInfo::exists(strayFile);
        if (strayWritten) QFile::remove(strayFile);
        QVERIFY2(!strayWritten, "the preview went to the file system root");
        fixture_.expectOneMessage(Icon::Error, kErrorCaption,
                                  QStringLiteral("Cannot create file \"files.html\". No such file or directory."));
        expectKeptBeforeTheFile();
        QCOMPARE(fixture_.browser().url(), shown);
        QCOMPARE(started.count(), 0);
        expectBoxExportWorks();
        // The combined export must still work after the directory is gone.
        fixture_.window().btntiquClick();
        fixture_.expectOneMessage(Icon::None, kNoticeCaption, kCombinedCopied);
        expectClosesQuietly();
    }

    void clipboardTakenAtOnceStillConfirms_data() {
        QTest::addColumn<bool>("combined");
        QTest::newRow("robustness: search box export") << false;
        QTest::newRow("robustness: combined code export") << true;
    }
    void clipboardTakenAtOnceStillConfirms() {
        QFETCH(bool, combined);
        QVERIFY(fixture_.previewAndWait());
        const pelmora::Settings settings = settingsFromFields(fixture_.window());
        {
            // The braces limit the thief's life, so the exports in expectBoxExportWorks keep their
            // text.
            ClipboardThief thief;
            combined ? fixture_.window().btntiquClick() : fixture_.window().btnpelmoraClick();
            // Exactly one takeover per export; the thief's own write is not counted.
            QCOMPARE(thief.takeovers, 1);
            QCOMPARE(QGuiApplication::clipboard()->text(), ClipboardThief::loot());
            // The confirmation is still shown although the clipboard no longer holds the code.
            fixture_.expectOneMessage(Icon::None, kNoticeCaption, combined ? kCombinedCopied : kBoxCopied);
        }
        if (combined) {
            const std::string expected =
                pelmora::combinedCode(settings, fixture_.boxCodeShown());
            QCOMPARE(fixture_.allCodeShown(), expected);
        }
        expectBoxExportWorks();
        // A later preview must still succeed without any box.
        QVERIFY(fixture_.previewAndWait());
        QVERIFY(fixture_.messages().shown.empty());
    }
};

QTEST_MAIN(HostileFaultsTest)
#include "hostile_faults_test.moc"
