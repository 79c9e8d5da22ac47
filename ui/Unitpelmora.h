#pragma once

#include <QColor>
#include <QFont>
#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "codegen/editingsession.h"
#include "ui/preview/previewfile.h"
#include "ui/preview/windowopeningpage.h"
#include "ui/services/windowservices.h"

namespace Ui {
class Tfrmpelmora;
}

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QUrl;
class QWebEngineProfile;

namespace pelmora {

class PreviewServer;

// The window's font, which its panel's texts are drawn in: Tahoma, 11 pixels high.
QFont windowFont();

}  // namespace pelmora

// The program's one window: the browser above, the settings panel with the actions below.
class Tfrmpelmora : public QMainWindow {
    Q_OBJECT

public:
    explicit Tfrmpelmora(QWidget* parent = nullptr);
    explicit Tfrmpelmora(const pelmora::WindowServices& services, QWidget* parent = nullptr);
    ~Tfrmpelmora() override;

public slots:
    void FormCreate();
    // Whether the window may close: with a settings file in use whose fields have changed since,
    // asks whether to save them first.
    bool FormCloseQuery();
    void FormClose();
    void FormDragDrop(const QString& path);  // a settings file dropped on the window
    void btntiaoshiClick();
    void btnpelmoraClick();
    void btntiquClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void NdakaiClick();
    void NbaocunClick();
    void NlingcunClick();
    void NdaimaClick();  // opens the dialog that reads the settings from a code
    void NhuifuClick();
    void edtguanjianziseDblClick();
    void edtsexiDblClick();
    void edtreciseDblClick();
    void edtwenbenseDblClick();
    void edtwenziseDblClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpBrowser();
    void showInBrowser(const QUrl& address, pelmora::PageScripts scripts);
    void placeAtScreenCentre();
    void fitFrameOnScreen();
    void connectHandlers();
    void setUpColorFields();
    void pickColorFor(QLineEdit& field);
    void openDownloadPage();
    QPlainTextEdit* createCodeBuffer(const QString& name);
    void reportMissingPreview();
    void showNotice(const QString& text);  // in a box without an icon
    void addWarningLine();
    void showWarnings(const QStringList& texts);
    void showLayoutWarnings();
    void readSettingsFromCode(std::string_view code);
    void takeSettingsFileDrops();
    QString settingsFolder() const;
    void openSettingsFile(const QString& path);
    void saveSettingsFileAs();
    void saveSettingsFile(const QString& path);
    void useSettingsFile(QString path);

    std::unique_ptr<Ui::Tfrmpelmora> ui_;
    pelmora::ProgramServices programServices_;  // those the window was not given
    const pelmora::WindowServices services_;    // none null
    QColor lastPickedColor_{Qt::black};
    QList<QLineEdit*> colorFields_;  // the fields of the settings of the kind Colour
    bool frameFitted_ = false;
    // The hidden code buffers, children of the window: the search box code of the last
    // preview and the last combined code. FormCreate makes them, FormClose frees them; null
    // outside that span.
    QPlainTextEdit* mmoboxcode_ = nullptr;
    QPlainTextEdit* mmoallcode_ = nullptr;
    // lblwarnings: what the last preview's code will not show as the fields say, or what the
    // last code read could not give back exactly
    QLabel* warningLine_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    pelmora::PreviewServer* previewServer_ = nullptr;
    // Whether the page of the address last shown runs scripts; the browser, once the engine has
    // started, starts with such a page.
    pelmora::PageScripts scriptsOfAddressShown_ = pelmora::PageScripts::Run;
    pelmora::PreviewFile previewFile_{QStringLiteral("files.html")};
    // What the last preview made and what the exports give; the code buffers show its texts.
    pelmora::EditingSession session_;

    // The settings file last opened or saved, and the fields as they were then.
    struct SettingsFileInUse {
        QString path;
        pelmora::Settings fields;
    };
    std::optional<SettingsFileInUse> settingsFile_;
};
