#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "ui/services/settingsfilechooser.h"

// The real dialogs, configured as the window shows them, accepted without showing them.
using namespace pelmora;

class SettingsFileChooserTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void dialogsShowSettingsFilesInTheFolder_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("nominal: open") << int(QFileDialog::AcceptOpen) << "打开设置";
        QTest::newRow("nominal: save") << int(QFileDialog::AcceptSave) << "保存设置";
    }
    void dialogsShowSettingsFilesInTheFolder() {
        QFETCH(int, mode);
        QFETCH(QString, title);
        const auto dialog = settingsFileDialog(nullptr, QFileDialog::AcceptMode(mode), dir_.path());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptMode(mode));
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->directory().absolutePath(), dir_.path());
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("设置文件 (*.json)")});
        QCOMPARE(dialog->fileMode(),
                 mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }

    void codeDialogShowsWebPagesAndTextFilesFirst() {
        const auto dialog = codeFileDialog(nullptr, dir_.path());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("打开代码"));
        QCOMPARE(dialog->directory().absolutePath(), dir_.path());
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{QStringLiteral("网页或文本 (*.html *.htm *.txt)"), QStringLiteral("所有文件 (*)")}));
        QCOMPARE(dialog->selectedNameFilter(), dialog->nameFilters().constFirst());
    }

    void saveDialogAddsTheSuffixToANameWithoutOne_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("nominal: a bare name") << "shop" << "shop.json";
        QTest::newRow("nominal: a name with the suffix") << "shop.json" << "shop.json";
        QTest::newRow("edge: the suffix in capitals") << "Shop.JSON" << "Shop.JSON";
        QTest::newRow("edge: a name with a suffix of its own") << "shop.2024" << "shop.2024";
    }
    void saveDialogAddsTheSuffixToANameWithoutOne() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        const auto dialog = settingsFileDialog(nullptr, QFileDialog::AcceptSave, dir_.path());
        dialog->selectFile(typed);
        static_cast<QDialog&>(*dialog).accept();  // public there, and the dialog's own checks run
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->selectedFiles(), QStringList{QDir(dir_.path()).filePath(chosen)});
    }

    void openDialogTakesAnExistingNameAsGiven() {
        QFile file(QDir(dir_.path()).filePath("shop"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const auto dialog = settingsFileDialog(nullptr, QFileDialog::AcceptOpen, dir_.path());
        dialog->selectFile("shop");
        static_cast<QDialog&>(*dialog).accept();  // public there, and the dialog's own checks run
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(dialog->selectedFiles(), QStringList{file.fileName()});
    }
};

QTEST_MAIN(SettingsFileChooserTest)
#include "settingsfilechooser_test.moc"
