#include "ui/Unitpelmora.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <stdexcept>

#include "codegen/derived.h"
#include "codegen/hotwords.h"
#include "codegen/linelist.h"
#include "codegen/searchbox.h"
#include "ui/codebuffer.h"
#include "ui/handlerguard.h"
#include "ui/messagesink.h"
#include "ui/previewscheme.h"
#include "ui/settingsform.h"
#include "ui_Unitpelmora.h"

namespace {

constexpr QSize kClientSize(1084, 792);
const QString kNoticeCaption = QStringLiteral("提示信息");

void copyToClipboard(QPlainTextEdit& buffer) {
    buffer.selectAll();
    buffer.copy();
}

}  // namespace

Tfrmpelmora::Tfrmpelmora(QWidget* parent) : Tfrmpelmora(WindowServices{}, parent) {}

Tfrmpelmora::Tfrmpelmora(const WindowServices& services, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::Tfrmpelmora>()),
      ownMessages_(services.messages ? nullptr : std::make_unique<MessageBoxSink>()),
      messages_(services.messages ? services.messages : ownMessages_.get()) {
    registerPreviewScheme();
    ui_->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    writeSettings(*this, pelmora::defaultSettings());
    setUpBrowser();
    connectHandlers();
    placeAtScreenCentre();
    FormCreate();
}

// The page belongs to the profile and must go first.
Tfrmpelmora::~Tfrmpelmora() { delete ui_->wb1; }

void Tfrmpelmora::setUpBrowser() {
    profile_ = new QWebEngineProfile(this);
    previewScheme_ = new PreviewSchemeHandler(profile_);
    profile_->installUrlSchemeHandler(kPreviewScheme, previewScheme_);
    ui_->wb1->setPage(new QWebEnginePage(profile_, ui_->wb1));
    QWebEngineSettings* settings = ui_->wb1->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setDefaultTextEncoding(QStringLiteral("UTF-8"));
}

void Tfrmpelmora::placeAtScreenCentre() {
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(kClientSize + QSize(0, menuHeight));
    move(screen()->availableGeometry().center() - rect().center());
}

void Tfrmpelmora::connectHandlers() {
    connect(ui_->btntiaoshi, &QPushButton::clicked, this, &Tfrmpelmora::btntiaoshiClick);
    connect(ui_->btnpelmora, &QPushButton::clicked, this, &Tfrmpelmora::btnpelmoraClick);
    connect(ui_->btntiqu, &QPushButton::clicked, this, &Tfrmpelmora::btntiquClick);
}

void Tfrmpelmora::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

QPlainTextEdit* Tfrmpelmora::createCodeBuffer(const QString& name) {
    auto* buffer = new CodeBuffer(this);
    buffer->setObjectName(name);
    buffer->hide();
    return buffer;
}

QPlainTextEdit& Tfrmpelmora::codeBuffer(QPlainTextEdit* buffer) const {
    if (buffer == nullptr) throw std::logic_error("The code buffers are gone: the window has closed");
    return *buffer;
}

void Tfrmpelmora::FormCreate() {
    runHandler(this, *messages_, [this] {
        mmoboxcode_ = createCodeBuffer(QStringLiteral("mmoboxcode"));
        mmoallcode_ = createCodeBuffer(QStringLiteral("mmoallcode"));
    });
}

void Tfrmpelmora::FormClose() {
    runHandler(this, *messages_, [this] {
        delete mmoboxcode_;
        mmoboxcode_ = nullptr;
        delete mmoallcode_;
        mmoallcode_ = nullptr;
        previewFile_.removeWritten();
    });
}

void Tfrmpelmora::btntiaoshiClick() {
    runHandler(this, *messages_, [this] {
        pelmora::Settings settings = readSettings(*this);
        const pelmora::DerivedNumbers numbers = pelmora::computeDerivedNumbers(settings);
        std::string address = pelmora::rewriteShopAddress(settings.edtdizhi);
        if (address != settings.edtdizhi) {
            settings.edtdizhi = std::move(address);
            ui_->edtdizhi->setText(QString::fromStdString(settings.edtdizhi));
        }
        const std::string hotWords = pelmora::hotWordsBlock(settings);
        const std::string wrappedHotWords = pelmora::wrappedHotWordsBlock(hotWords);
        setPlainText(codeBuffer(mmoboxcode_), pelmora::searchBoxCode(settings, numbers, hotWords));
        const std::string page =
            pelmora::normalizeLines(pelmora::previewPage(settings, numbers, wrappedHotWords));
        const QString path = previewFile_.write(page);
        previewScheme_->serve(path);
        ui_->wb1->load(previewUrl(path));
    });
}

void Tfrmpelmora::btnpelmoraClick() {
    runHandler(this, *messages_, [this] {
        if (reportMissingPreview()) return;
        copyToClipboard(codeBuffer(mmoboxcode_));
        confirm(QStringLiteral("搜索框生成并提取成功！"));
    });
}

void Tfrmpelmora::btntiquClick() {
    runHandler(this, *messages_, [this] {
        if (reportMissingPreview()) return;
        const pelmora::Settings settings = readSettings(*this);
        const pelmora::DerivedNumbers numbers = pelmora::computeDerivedNumbers(settings);
        QPlainTextEdit& combined = codeBuffer(mmoallcode_);
        setPlainText(combined, pelmora::combinedCode(settings, numbers, plainText(codeBuffer(mmoboxcode_))));
        copyToClipboard(combined);
        confirm(QStringLiteral("搜索框与自定义代码结合生成并提取完毕！"));
    });
}

// Exporting before any preview would leave whatever the clipboard held in place of the code.
bool Tfrmpelmora::reportMissingPreview() {
    if (!codeBuffer(mmoboxcode_).document()->isEmpty()) return false;
    messages_->show(this, kNoticeCaption, QStringLiteral("请先点击“调试效果”生成搜索框，再提取代码。"),
                    MessageSink::Icon::Information);
    return true;
}

void Tfrmpelmora::confirm(const QString& text) {
    messages_->show(this, kNoticeCaption, text, MessageSink::Icon::None);
}
