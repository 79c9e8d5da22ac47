#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/support/windowfixture.h"
#include "ui/panel/filebytes.h"

using namespace pelmora;
using namespace pelmora::testing;

namespace {

constexpr rlim_t kNoLimit = RLIM_INFINITY;

// Every call that can put a finished file in its place (a link of the unnamed file, a rename of a
// named one) fails with this error, as on a disk that fills up or turns read-only between the
// writing and the commit. For this process only, and for good.
bool failCallsThatPlaceAFile(int error) {
    std::vector<sock_filter> filter = {BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : {long(SYS_linkat), long(SYS_renameat2),
#ifdef SYS_renameat
                            long(SYS_renameat),
#endif
#ifdef SYS_rename
                            long(SYS_rename),
#endif
                            long(SYS_link)}) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<__u32>(error)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// What a save reports, run in a child process so that its file-size limit and failing calls stay
// there: the message it threw, "<saved>", or what kept the fault from being put in.
QString saveInChild(const QString& path, const QByteArray& bytes, rlim_t sizeLimit, int placeError) {
    int report[2];
    if (pipe(report) != 0) return QStringLiteral("<no pipe>");
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        std::string message;
        const rlimit limit{sizeLimit, kNoLimit};
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            message = "<no file-size limit>";
        } else if (placeError != 0 && !failCallsThatPlaceAFile(placeError)) {
            message = "<no system call filter: " + std::string(std::strerror(errno)) + ">";
        } else {
            try {
                saveFileBytes(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
                message = "<saved>";
            } catch (const std::runtime_error& error) {
                message = error.what();
            }
        }
        const bool sent = write(report[1], message.data(), message.size()) == ssize_t(message.size());
        _exit(sent ? 0 : 1);
    }
    close(report[1]);
    QByteArray message;
    char chunk[4096];
    for (ssize_t got; (got = read(report[0], chunk, sizeof chunk)) > 0;) message.append(chunk, got);
    close(report[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return QStringLiteral("<the child failed: %1>").arg(status);
    }
    return QString::fromUtf8(message);
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

class FileBytesTest : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> folder_;
    QString pathIn(const QString& name) const { return folder_->filePath(name); }

    bool writeOldFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    void init() {
        folder_.emplace();
        QVERIFY(folder_->isValid());
    }

    void savedBytesReadBack_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nominal: UTF-8 with CR LF") << QByteArray("{\r\n  \"edtreci\": \"热销\"\r\n}\n");
        QTest::newRow("edge: empty") << QByteArray();
        QTest::newRow("edge: NUL and DEL bytes") << QByteArray("a\0b\x7F", 4);
        QTest::newRow("edge: more than Qt's write buffer") << QByteArray(3 * 16 * 1024 + 1, 'x');
    }
    void savedBytesReadBack() {
        QFETCH(QByteArray, bytes);
        const QString path = pathIn("shop.json");
        QVERIFY(writeOldFile(path, QByteArray(64 * 1024, 'o')));
        saveFileBytes(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
        QCOMPARE(QByteArray::fromStdString(readFileBytes(path)), bytes);
        QCOMPARE(filesIn(folder_->path()), QStringList{"shop.json"});
    }

    // The disk fills up, or the finished file cannot be put in place: the old file stays as it
    // was, nothing else is left in its folder, and the error names the file and the system's reason.
    void failedSaveKeepsTheOldFile_data() {
        QTest::addColumn<int>("size");           // bytes saved
        QTest::addColumn<qulonglong>("limit");   // the largest file the disk takes
        QTest::addColumn<int>("placeError");     // what putting the finished file in place fails with
        QTest::addColumn<int>("reason");         // the error number the message names
        QTest::newRow("robustness: a full disk, the file inside Qt's 16 KiB write buffer")
            << 8000 << qulonglong(4096) << 0 << EFBIG;
        QTest::newRow("robustness: a full disk, the file past Qt's write buffer")
            << 64 * 1024 << qulonglong(4096) << 0 << EFBIG;
        QTest::newRow("robustness: a full disk before the first byte") << 100 << qulonglong(0) << 0 << EFBIG;
        QTest::newRow("robustness: the disk full when the file is put in place")
            << 8000 << qulonglong(kNoLimit) << ENOSPC << ENOSPC;
        QTest::newRow("robustness: the disk read-only when the file is put in place")
            << 8000 << qulonglong(kNoLimit) << EROFS << EROFS;
    }
    void failedSaveKeepsTheOldFile() {
        QFETCH(int, size);
        QFETCH(qulonglong, limit);
        QFETCH(int, placeError);
        QFETCH(int, reason);
        const QString path = pathIn("shop.json");
        const QByteArray old = "{\n  \"edtreci\": \"旧的\"\n}\n";
        QVERIFY(writeOldFile(path, old));
        QCOMPARE(saveInChild(path, QByteArray(size, 'n'), rlim_t(limit), placeError),
                 QString("Cannot save file \"%1\". %2").arg(path, QString::fromLocal8Bit(std::strerror(reason))));
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(filesIn(folder_->path()), QStringList{"shop.json"});
    }

    // The same child with no fault saves: the failures above come from the faults alone.
    void saveInTheChildSavesWithoutAFault() {
        const QString path = pathIn("shop.json");
        QVERIFY(writeOldFile(path, "old"));
        QCOMPARE(saveInChild(path, QByteArray(8000, 'n'), kNoLimit, 0), QStringLiteral("<saved>"));
        QCOMPARE(fileBytes(path), QByteArray(8000, 'n'));
    }

    // No more is read than asked for: of a file, its start, of an endless device, as much.
    void readingStopsAtTheBytesAskedFor_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("most");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("nominal: a longer file gives its start") << QByteArray("{\"edtreci\": \"热\"}") << 10
                                                                << QByteArray("{\"edtreci\"");
        QTest::newRow("edge: a file of that size, whole") << QByteArray("{}") << 2 << QByteArray("{}");
        QTest::newRow("edge: a shorter file, whole") << QByteArray("{}") << 3 << QByteArray("{}");
        QTest::newRow("edge: past Qt's read buffer") << QByteArray(70000, 'x') << 65537 << QByteArray(65537, 'x');
    }
    void readingStopsAtTheBytesAskedFor() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, most);
        QFETCH(QByteArray, read);
        const QString path = pathIn("shop.json");
        QVERIFY(writeOldFile(path, bytes));
        QCOMPARE(QByteArray::fromStdString(readFileBytes(path, std::size_t(most))), read);
    }
    void readingAnEndlessDeviceStops() {
        QCOMPARE(QByteArray::fromStdString(readFileBytes(QStringLiteral("/dev/zero"), 100001)), QByteArray(100001, '\0'));
    }

    void readingAMissingFileNamesIt() {
        const QString path = pathIn("missing.json");
        try {
            readFileBytes(path);
            QFAIL("a missing file was read");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QString("Cannot open file \"%1\". No such file or directory").arg(path));
        }
    }
};

QTEST_APPLESS_MAIN(FileBytesTest)
#include "filebytes_test.moc"
