#include "ui/Unitpelmora.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "codegen/codereader.h"
#include "codegen/concat.h"
#include "codegen/settingsfile.h"
#include "ui/panel/codebuffer.h"
#include "ui/panel/codereaddialog.h"
#include "ui/panel/colorfields.h"
#include "ui/services/colorpicker.h"
#include "ui/panel/crlftext.h"
#include "ui/preview/deferredbrowser.h"
#include "ui/services/enginestart.h"
#include "ui/panel/filebytes.h"
#include "ui/services/messagesink.h"
#include "codegen/noticetexts.h"
#include "ui/preview/previewserver.h"
#include "ui/preview/requestrules.h"
#include "ui/services/runhandler.h"
#include "ui/panel/settingsfiledrop.h"
#include "ui/services/settingsfilechooser.h"
#include "ui/panel/settingsform.h"
#include "ui/services/urlopener.h"
#include "codegen/weblinks.h"
#include "ui/preview/windowopeningpage.h"
#include "ui_Unitpelmora.h"

using namespace pelmora;

namespace {

constexpr QSize kClientSize(1084, 792);
// The browser area's height below which the panel scrolls instead: a banner 150 pixels high and
// the search box over it stay in sight.
constexpr int kBrowserAreaMinimumHeight = 200;
// How long typing pauses before a live preview.
constexpr int kLivePreviewPauseMs = 150;
const QString kNoticeCaption = QString::fromUtf8(notices::kCaption);
const QString kPickColorDescription = QString::fromUtf8(notices::kPickColorDescription);

void copyToClipboard(QPlainTextEdit& buffer) {
    buffer.selectAll();
    buffer.copy();
}

// A colour field opens the colour dialog on a left-button double-click, and on Enter or F4 for the
// keyboard. Other buttons keep their own meaning: the middle one pastes the selection.
bool opensColorDialog(const QEvent& event) {
    if (event.type() == QEvent::MouseButtonDblClick)
        return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
    if (event.type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_F4;
}

// The code buffers live from FormCreate to FormClose; a handler run after that fails with an
// error box instead of reaching a buffer that is gone.
QPlainTextEdit& bufferOrThrow(QPlainTextEdit* buffer) {
    if (buffer == nullptr) throw std::logic_error("The code buffers are gone: the window has closed");
    return *buffer;
}

// A group's caption without its number and hint: "② 热词：用 | 隔开，不启用则留空" gives "热词".
QString groupName(const QGroupBox& group) { return group.title().section(u'：', 0, 0).section(u' ', 1); }

// Screen readers name a field after its label; the fields without one are named after their group.
void nameUnlabelledFields(Ui::Tfrmpelmora& ui) {
    const QString hotWords = groupName(*ui.grpreci);
    ui.edtreci->setAccessibleName(hotWords);
    ui.edtrecise->setAccessibleName(hotWords + QStringLiteral("颜色"));
    ui.mmozidingyi->setAccessibleName(groupName(*ui.grp4));
}

// The colour a colour field starts on, the system's from the window's palette.
QColor startColourOf(const SettingField& setting, const QWidget& window, const QLineEdit& field) {
    switch (setting.startColour.from) {
        case StartColour::From::ButtonFace: return window.palette().color(QPalette::Button);
        case StartColour::From::FieldBackground: return field.palette().color(QPalette::Base);
        case StartColour::From::Given: break;
    }
    return QColor(QString::fromLatin1(setting.startColour.hex.data(), qsizetype(setting.startColour.hex.size())));
}

}  // namespace

QFont pelmora::windowFont() {
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    return tahoma;
}

Tfrmpelmora::Tfrmpelmora(QWidget* parent) : Tfrmpelmora(WindowServices{}, parent) {}

Tfrmpelmora::Tfrmpelmora(const WindowServices& services, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::Tfrmpelmora>()),
      services_(programServices_.fillMissing(services, *this)),
      previewServer_(new PreviewServer(this)) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(windowFont());
    liftLengthLimits(*this);
    fillFieldsWithSettings(*this, defaultSettings());
    setUpColorFields();
    connectHandlers();
    nameUnlabelledFields(*ui_);
    addWarningLine();
    takeSettingsFileDrops();
    placeAtScreenCentre();
    FormCreate();
    watchEditsForLivePreview();
    services_.engineStart->schedule(*this,
                                    [this] { runHandler(this, *services_.messages, [this] { setUpBrowser(); }); });
}

// The browser's page uses the profile, so it must be destroyed before the profile: the browser
// area goes first, its browser and page with it.
Tfrmpelmora::~Tfrmpelmora() { delete ui_->pnlliulanqi; }

// A page here may run scripts from anywhere (custom code is often copied from other shops), so
// no page of this browser reaches the user's files: every file: request is refused, and a page
// shown from a file: address all the same could read no other file.
// The profile starts the browser engine; until then the browser area waits for its browser wb1.
void Tfrmpelmora::setUpBrowser() {
    profile_ = new QWebEngineProfile(this);
    profile_->setUrlRequestInterceptor(new RequestRules(previewServer_, profile_));
    profile_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    profile_->settings()->setDefaultTextEncoding(QStringLiteral("UTF-8"));
    auto wb1 = std::make_unique<QWebEngineView>();
    wb1->setObjectName(QStringLiteral("wb1"));
    wb1->setFocusPolicy(Qt::StrongFocus);
    wb1->setPage(new WindowOpeningPage(profile_, previewServer_, scriptsOfAddressShown_, wb1.get()));
    ui_->pnlliulanqi->setBrowser(std::move(wb1));
}

// The publisher's pages run their scripts; a preview runs none, as the shop page runs none of
// the custom code. A window an earlier page opened that never showed goes with it.
void Tfrmpelmora::showInBrowser(const QUrl& address, PageScripts scripts) {
    scriptsOfAddressShown_ = scripts;
    if (QWebEngineView* wb1 = ui_->pnlliulanqi->browser()) {
        closeHiddenWindows(*wb1);
        usePageThatRuns(*wb1, scripts);
    }
    ui_->pnlliulanqi->load(address);
}

// The client area at its size, with the window's parts around it (the menu bar) as they ask.
void Tfrmpelmora::placeAtScreenCentre() {
    ui_->pnlliulanqi->setMinimumHeight(kBrowserAreaMinimumHeight);
    const int aroundClient = sizeHint().height() - centralWidget()->sizeHint().height();
    resize(kClientSize + QSize(0, aroundClient));
    fitFrameOnScreen();
}

// The frame on the screen's available area (without panels and task bars), in its centre. Where
// the frame does not fit, the window is made smaller: in height the browser area gives way,
// down to its minimum, and the panel scrolls below that; in width the panel scrolls. On a screen
// too small even for the window's minimum, the title bar stays on it, so that the window can be
// dragged. Until the window manager has framed the window, its frame is the window itself.
void Tfrmpelmora::fitFrameOnScreen() {
    const QRect available = screen()->availableGeometry();
    const QSize frameMargins = frameGeometry().size() - size();
    resize(size().boundedTo(available.size() - frameMargins));
    QRect frame(QPoint(), size() + frameMargins);
    frame.moveCenter(available.center());
    move(std::max(frame.left(), available.left()), std::max(frame.top(), available.top()));
}

// A window manager frames the window only once it is shown, and puts the frame where the window
// was placed; the frame is fitted as soon as it is known. Later moves and sizes are the user's.
void Tfrmpelmora::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (frameFitted_ || frameGeometry().size() == size()) return;
    frameFitted_ = true;
    fitFrameOnScreen();
}

void Tfrmpelmora::connectHandlers() {
    connect(ui_->btntiaoshi, &QPushButton::clicked, this, &Tfrmpelmora::btntiaoshiClick);
    connect(ui_->btnpelmora, &QPushButton::clicked, this, &Tfrmpelmora::btnpelmoraClick);
    connect(ui_->btntiqu, &QPushButton::clicked, this, &Tfrmpelmora::btntiquClick);
    connect(ui_->N1, &QAction::triggered, this, &Tfrmpelmora::N1Click);
    connect(ui_->N2, &QAction::triggered, this, &Tfrmpelmora::N2Click);
    connect(ui_->N3, &QAction::triggered, this, &Tfrmpelmora::N3Click);
    connect(ui_->Ndakai, &QAction::triggered, this, &Tfrmpelmora::NdakaiClick);
    connect(ui_->Nbaocun, &QAction::triggered, this, &Tfrmpelmora::NbaocunClick);
    connect(ui_->Nlingcun, &QAction::triggered, this, &Tfrmpelmora::NlingcunClick);
    connect(ui_->Ndaima, &QAction::triggered, this, &Tfrmpelmora::NdaimaClick);
    connect(ui_->Nhuifu, &QAction::triggered, this, &Tfrmpelmora::NhuifuClick);
    connect(ui_->Nshishiyulan, &QAction::triggered, this, &Tfrmpelmora::NshishiyulanClick);
}

// A line edit has no double-click signal; the window's event filter serves all colour fields,
// the settings of the kind Colour. Their descriptions, which screen readers read after the name,
// follow the hint where there is one.
void Tfrmpelmora::setUpColorFields() {
    for (const SettingField& setting : settingFields()) {
        if (setting.kind != SettingKind::Colour) continue;
        auto* field = findChild<QLineEdit*>(QString::fromLatin1(setting.name.data(), qsizetype(setting.name.size())));
        if (field == nullptr) throw std::logic_error("the form has no colour field " + std::string(setting.name));
        paintColorField(*field, startColourOf(setting, *this, *field));
        field->installEventFilter(this);
        colorFields_.append(field);
        const QString hint = field->toolTip();
        field->setAccessibleDescription(hint.isEmpty() ? kPickColorDescription : hint + u'。' + kPickColorDescription);
    }
}

bool Tfrmpelmora::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!opensColorDialog(*event) || !colorFields_.contains(field)) return QMainWindow::eventFilter(watched, event);
    pickColorFor(*field);
    return true;
}

// Queued, so that the drop has ended before a message box can open.
// Under the browser area, as tall as its text and hidden while there is nothing to say: the line
// takes its height from the browser area, never from the panel.
void Tfrmpelmora::addWarningLine() {
    warningLine_ = new QLabel(ui_->client);
    warningLine_->setObjectName(QStringLiteral("lblwarnings"));
    warningLine_->setAccessibleName(QStringLiteral("排版提示"));
    warningLine_->setWordWrap(true);
    warningLine_->setTextFormat(Qt::PlainText);
    warningLine_->setContentsMargins(6, 3, 6, 3);
    warningLine_->setStyleSheet(QStringLiteral("QLabel { color: #a40000; background: #fff4ce; }"));
    warningLine_->hide();
    ui_->clientLayout->insertWidget(ui_->clientLayout->indexOf(ui_->pnlliulanqi) + 1, warningLine_);
    // The browser area takes the height to spare, so the line is no taller than its lines.
    ui_->clientLayout->setStretchFactor(ui_->pnlliulanqi, 1);
}

void Tfrmpelmora::showWarnings(const QStringList& texts) {
    warningLine_->setText(texts.isEmpty() ? QString() : QStringLiteral("注意：") + texts.join(u'；'));
    warningLine_->setVisible(!texts.isEmpty());
}

// With live preview on, each edit previews once typing pauses, a check box at once; the first
// replaces the start page.
void Tfrmpelmora::watchEditsForLivePreview() {
    livePreviewTimer_ = new QTimer(this);
    livePreviewTimer_->setObjectName(QStringLiteral("livePreviewTimer"));
    livePreviewTimer_->setSingleShot(true);
    connect(livePreviewTimer_, &QTimer::timeout, this, &Tfrmpelmora::showLivePreview);
    watchFieldChanges(*this, *this, [this](FieldChange change) {
        scheduleLivePreview(change == FieldChange::Typed ? kLivePreviewPauseMs : 0);
    });
}

// None once FormClose has freed the code buffers, which a live preview fills.
void Tfrmpelmora::scheduleLivePreview(int delayMs) {
    if (mmoboxcode_ == nullptr) return livePreviewTimer_->stop();
    if (ui_->Nshishiyulan->isChecked()) livePreviewTimer_->start(delayMs);
}

// Nothing pops up while typing: a number that is no whole number keeps the preview shown and
// says so on the warnings line; the shop address is rewritten for the preview only, and no
// preview file is written.
void Tfrmpelmora::showLivePreview() {
    runHandler(this, *services_.messages, [this] {
        QStringList notes = std::exchange(readNotes_, {});
        const Settings typed = settingsFromFields(*this);
        if (livePreviewed_ == typed) return;
        livePreviewed_ = typed;
        session_.livePreview(typed);
        if (const std::optional<LayoutWarning>& problem = session_.liveProblem()) {
            showWarnings(notes << QString::fromStdString(problem->chinese));
            return;
        }
        setPlainText(bufferOrThrow(mmoboxcode_), session_.searchBoxCode());
        for (const LayoutWarning& warning : session_.warnings()) notes << QString::fromStdString(warning.chinese);
        showWarnings(notes);
        showInBrowser(previewServer_->serve(previewFile_.fileName(), QByteArray::fromStdString(session_.previewPage())),
                      PageScripts::Off);
    });
}

void Tfrmpelmora::NshishiyulanClick() {
    runHandler(this, *services_.messages, [this] {
        if (!ui_->Nshishiyulan->isChecked()) return livePreviewTimer_->stop();
        livePreviewed_.reset();
        scheduleLivePreview(0);
    });
}

// What the code of this preview will not show as the fields say, each naming its field.
void Tfrmpelmora::showLayoutWarnings() {
    QStringList texts;
    for (const LayoutWarning& warning : session_.warnings()) texts << QString::fromStdString(warning.chinese);
    showWarnings(texts);
}

void Tfrmpelmora::takeSettingsFileDrops() {
    connect(new SettingsFileDrop(*this), &SettingsFileDrop::dropped, this, &Tfrmpelmora::FormDragDrop,
            Qt::QueuedConnection);
}

void Tfrmpelmora::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) return event->ignore();
    closeOpenedWindows(*ui_->pnlliulanqi);
    FormClose();
    event->accept();
}

QPlainTextEdit* Tfrmpelmora::createCodeBuffer(const QString& name) {
    auto* buffer = new CodeBuffer(this);
    buffer->setObjectName(name);
    buffer->hide();
    return buffer;
}

void Tfrmpelmora::FormCreate() {
    runHandler(this, *services_.messages, [this] {
        showInBrowser(QUrl(QString::fromLatin1(weblinks::kStartPage)), PageScripts::Run);
        mmoboxcode_ = createCodeBuffer(QStringLiteral("mmoboxcode"));
        mmoallcode_ = createCodeBuffer(QStringLiteral("mmoallcode"));
    });
}

bool Tfrmpelmora::FormCloseQuery() {
    bool canClose = false;
    runHandler(this, *services_.messages, [this, &canClose] {
        if (!settingsFile_ || settingsFromFields(*this) == settingsFile_->fields) {
            canClose = true;
            return;
        }
        const MessageSink::Answer answer =
            services_.messages->askToSave(this, kNoticeCaption, QString::fromUtf8(notices::kSaveChanges));
        if (answer == MessageSink::Answer::Save) saveSettingsFile(settingsFile_->path);
        canClose = answer != MessageSink::Answer::Cancel;
    });
    return canClose;
}

void Tfrmpelmora::FormClose() {
    runHandler(this, *services_.messages, [this] {
        delete mmoboxcode_;
        mmoboxcode_ = nullptr;
        delete mmoallcode_;
        mmoallcode_ = nullptr;
        livePreviewTimer_->stop();
        previewFile_.removeWritten();
    });
}

void Tfrmpelmora::btntiaoshiClick() {
    runHandler(this, *services_.messages, [this] {
        const Settings typed = settingsFromFields(*this);
        session_.preview(typed);
        const std::string& address = session_.lastPreview().settings.edtdizhi;
        if (address != typed.edtdizhi) ui_->edtdizhi->setText(QString::fromStdString(address));
        // The address written back is no edit to preview again.
        livePreviewed_ = settingsFromFields(*this);
        livePreviewTimer_->stop();
        setPlainText(bufferOrThrow(mmoboxcode_), session_.searchBoxCode());
        showLayoutWarnings();
        const std::string& page = session_.previewPage();
        if (previewFile_.wouldReplaceAnotherFile() &&
            !services_.messages->askToReplace(this, kNoticeCaption,
                                              QStringLiteral("当前文件夹里已有“files.html”，不是本窗口写的。"
                                                             "预览要写入这个文件（关闭窗口时删除），是否覆盖？")))
            return;
        previewFile_.write(page);
        showInBrowser(previewServer_->serve(previewFile_.fileName(), QByteArray::fromStdString(page)),
                      PageScripts::Off);
    });
}

void Tfrmpelmora::btnpelmoraClick() {
    runHandler(this, *services_.messages, [this] {
        QPlainTextEdit& boxCode = bufferOrThrow(mmoboxcode_);
        if (!session_.searchBoxCodeToExport(settingsFromFields(*this))) return reportMissingPreview();
        copyToClipboard(boxCode);
        showNotice(QString::fromUtf8(notices::kBoxCopied));
    });
}

void Tfrmpelmora::btntiquClick() {
    runHandler(this, *services_.messages, [this] {
        QPlainTextEdit& combined = bufferOrThrow(mmoallcode_);
        const std::optional<std::string_view> code = session_.combinedCodeToExport(settingsFromFields(*this));
        if (!code) return reportMissingPreview();
        setPlainText(combined, *code);
        copyToClipboard(combined);
        showNotice(QString::fromUtf8(notices::kCombinedCopied));
    });
}

// Exporting before any preview would leave whatever the clipboard held in place of the code;
// after the layout was switched, it would copy the other layout's code.
void Tfrmpelmora::reportMissingPreview() {
    services_.messages->show(this, kNoticeCaption, QString::fromUtf8(notices::kPreviewFirst),
                             MessageSink::Icon::Information);
}

void Tfrmpelmora::showNotice(const QString& text) {
    services_.messages->show(this, kNoticeCaption, text, MessageSink::Icon::None);
}

void Tfrmpelmora::N3Click() {
    runHandler(this, *services_.messages,
               [this] { showInBrowser(QUrl(QString::fromLatin1(weblinks::kAnnouncementPage)), PageScripts::Run); });
}

void Tfrmpelmora::NdakaiClick() {
    runHandler(this, *services_.messages, [this] {
        if (const std::optional<QString> path = services_.files->openName(this, settingsFolder()))
            openSettingsFile(*path);
    });
}

void Tfrmpelmora::NbaocunClick() {
    runHandler(this, *services_.messages, [this] {
        if (settingsFile_) return saveSettingsFile(settingsFile_->path);
        saveSettingsFileAs();
    });
}

void Tfrmpelmora::NlingcunClick() {
    runHandler(this, *services_.messages, [this] { saveSettingsFileAs(); });
}

// Window-modal: the dialog is answered while the window waits, and goes when it closes.
void Tfrmpelmora::NdaimaClick() {
    runHandler(this, *services_.messages, [this] {
        auto* dialog = new CodeReadDialog(this, *services_.messages, *services_.files, settingsFolder(),
                                          [this](std::string_view code) { readSettingsFromCode(code); });
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}

void Tfrmpelmora::NhuifuClick() {
    runHandler(this, *services_.messages, [this] {
        fillFieldsWithSettings(*this, pelmora::defaultSettings());
        scheduleLivePreview(0);
    });
}

void Tfrmpelmora::FormDragDrop(const QString& path) {
    runHandler(this, *services_.messages, [this, &path] { openSettingsFile(path); });
}

// The dialogs start where the settings file in use lies; without one, in the current directory.
QString Tfrmpelmora::settingsFolder() const {
    return settingsFile_ ? QFileInfo(settingsFile_->path).absolutePath() : QString();
}

// The whole file is read and checked before the first field changes; of a file too large to be a
// settings file, no more is read than it takes to tell.
void Tfrmpelmora::openSettingsFile(const QString& path) {
    const std::string origin = pelmora::concat("\"", path.toStdString(), "\"");
    const std::string bytes = readFileBytes(path, pelmora::kMostSettingsFileBytes + 1);
    fillFieldsWithSettings(*this, pelmora::parseSettingsFile(bytes, origin));
    useSettingsFile(path);
    scheduleLivePreview(0);
}

// The code is read whole, starting from the fields, before the first field changes: a search box
// code alone keeps the banner's fields. The settings file in use stays in use, so that closing
// asks before losing what the code changed.
void Tfrmpelmora::readSettingsFromCode(std::string_view code) {
    const ReadCode read = readCode(code, settingsFromFields(*this));
    fillFieldsWithSettings(*this, read.settings);
    QStringList texts;
    for (const ReadWarning& warning : read.warnings) texts << QString::fromStdString(warning.chinese);
    showWarnings(texts);
    if (!ui_->Nshishiyulan->isChecked()) return;
    readNotes_ = texts;
    scheduleLivePreview(0);
}

void Tfrmpelmora::saveSettingsFileAs() {
    if (const std::optional<QString> path = services_.files->saveName(this, settingsFolder())) saveSettingsFile(*path);
}

void Tfrmpelmora::saveSettingsFile(const QString& path) {
    saveFileBytes(path, pelmora::formatSettingsFile(settingsFromFields(*this)));
    useSettingsFile(path);
}

// Later saves go to this file, and closing asks before losing what changes from now on. The
// fields are read back because a field may hold a text in its own way (line breaks as CR LF).
void Tfrmpelmora::useSettingsFile(QString path) {
    ui_->Nbaocun->setToolTip(QDir::toNativeSeparators(path));
    settingsFile_ = SettingsFileInUse{.path = std::move(path), .fields = settingsFromFields(*this)};
}

void Tfrmpelmora::N1Click() { openDownloadPage(); }
void Tfrmpelmora::N2Click() { openDownloadPage(); }

// New versions and the video tutorials share one download page.
void Tfrmpelmora::openDownloadPage() {
    runHandler(this, *services_.messages,
               [this] { services_.urls->open(this, QUrl(QString::fromLatin1(weblinks::kDownloadPage))); });
}

// A cancelled dialog leaves the field as it was.
void Tfrmpelmora::pickColorFor(QLineEdit& field) {
    runHandler(this, *services_.messages, [this, &field] {
        const std::optional<QColor> picked = services_.colors->pick(this, lastPickedColor_);
        if (!picked) return;
        lastPickedColor_ = *picked;
        field.setText(ColorToHex(*picked));
        paintColorField(field, *picked);
        scheduleLivePreview(0);
    });
}

void Tfrmpelmora::edtguanjianziseDblClick() { pickColorFor(*ui_->edtguanjianzise); }
void Tfrmpelmora::edtsexiDblClick() { pickColorFor(*ui_->edtsexi); }
void Tfrmpelmora::edtreciseDblClick() { pickColorFor(*ui_->edtrecise); }
void Tfrmpelmora::edtwenbenseDblClick() { pickColorFor(*ui_->edtwenbense); }
void Tfrmpelmora::edtwenziseDblClick() { pickColorFor(*ui_->edtwenzise); }
