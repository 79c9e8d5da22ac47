#include "tests/support/windowfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>
#include <algorithm>
#include <stdexcept>

#include "ui/Unitpelmora.h"
#include "ui/panel/crlftext.h"
#include "ui/preview/previewserver.h"

namespace pelmora::testing {

namespace {

SettingKind kindOf(std::string_view name) {
    const SettingField* setting = findSettingField(name);
    if (setting == nullptr) throw std::logic_error("no setting " + std::string(name));
    return setting->kind;
}

std::string asField(const SettingField& setting, const QString& text) {
    return (setting.kind == SettingKind::MultiLineText ? withCrLfBreaks(text) : text).toStdString();
}

}  // namespace

// The message quotes no more than the text's first 80 characters, then "…".
QString invalidNumberMessage(const QString& text) {
    qsizetype end = 0;
    for (int characters = 0; characters < 80 && end < text.size(); ++characters) {
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    }
    const QString quoted = end < text.size() ? text.left(end) + QChar(0x2026) : text;
    return QStringLiteral("'%1' is not a valid integer value.").arg(quoted);
}

bool isNumberField(std::string_view name) { return kindOf(name) == SettingKind::WholeNumber; }

bool isTextField(std::string_view name) {
    const SettingKind kind = kindOf(name);
    return kind != SettingKind::WholeNumber && kind != SettingKind::Choice;
}

QString withCrLfBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

QString multiLine(const std::string& text) { return withCrLfBreaks(QString::fromStdString(text)); }

QString& textOf(std::vector<QString>& texts, std::string_view name) {
    const auto fields = settingFields();
    const auto found = std::ranges::find(fields, name, &SettingField::name);
    if (found == fields.end()) throw std::logic_error("no setting " + std::string(name));
    return texts.at(static_cast<std::size_t>(found - fields.begin()));
}

void compareSettings(const Settings& actual, const Settings& expected) {
    for (const SettingField& setting : settingFields()) {
        const bool same = actual.*setting.text == expected.*setting.text;
        QVERIFY2(same, qPrintable(QStringLiteral("setting %1 differs").arg(setting.name.data())));
    }
}

Settings settingsOf(const std::vector<QString>& texts) {
    Settings settings;
    std::size_t index = 0;
    for (const SettingField& setting : settingFields())
        settings.*setting.text = asField(setting, texts.at(index++));
    return settings;
}

QString defaultText(std::string_view name) {
    const std::string_view text = findSettingField(name)->defaultText;
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::vector<QString> defaultTexts() {
    std::vector<QString> texts;
    for (const SettingField& setting : settingFields()) texts.push_back(defaultText(setting.name));
    return texts;
}

std::optional<QByteArray> previewFileOf(const Preview& preview) {
    return QByteArray::fromStdString(previewPage(preview));
}

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    static_cast<void>(QString(decoder.decode(bytes)));
    return !decoder.hasError();
}

std::optional<QByteArray> fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

void compareStates(const WindowState& before, const WindowState& after) {
    QCOMPARE(after.fields.size(), before.fields.size());
    std::size_t index = 0;
    for (const SettingField& setting : settingFields()) {
        const bool same = after.fields[index] == before.fields[index];
        QVERIFY2(same, qPrintable(QStringLiteral("field %1 changed").arg(setting.name.data())));
        ++index;
    }
    QVERIFY2(after.boxCode == before.boxCode, "mmoboxcode changed");
    QVERIFY2(after.allCode == before.allCode, "mmoallcode changed");
    QCOMPARE(after.previewFile.has_value(), before.previewFile.has_value());
    QVERIFY2(after.previewFile == before.previewFile, "the preview file changed");
    QCOMPARE(after.browserUrl, before.browserUrl);
    QVERIFY2(after.clipboard == before.clipboard, "the clipboard changed");
}

TemporaryCurrentDirectory::TemporaryCurrentDirectory()
    : dir_(std::make_unique<QTemporaryDir>()), previous_(QDir::currentPath()) {
    valid_ = dir_->isValid() && QDir::setCurrent(dir_->path());
}

TemporaryCurrentDirectory::~TemporaryCurrentDirectory() { QDir::setCurrent(previous_); }

QString TemporaryCurrentDirectory::path() const { return dir_->path(); }
QString TemporaryCurrentDirectory::filePath(const QString& name) const {
    return QDir(dir_->path()).absoluteFilePath(name);
}

WindowFixture::WindowFixture(Services services) : services_(services) {}
WindowFixture::~WindowFixture() { tearDown(); }

bool WindowFixture::open(Engine engine) { return open(WindowServices{}, engine); }

bool WindowFixture::open(WindowServices services, Engine engine) {
    directory_ = std::make_unique<TemporaryCurrentDirectory>();
    if (!directory_->isValid()) return false;
    messages_ = RecordingMessageSink();
    colors_ = ScriptedColorPicker();
    urls_ = RecordingUrlOpener();
    files_ = ScriptedSettingsFileChooser();
    engineStart_ = HeldEngineStart();
    if (services.messages == nullptr) services.messages = &messages_;
    if (services.files == nullptr) services.files = &files_;
    if (services.engineStart == nullptr) services.engineStart = &engineStart_;
    if (services_ == Services::StandIns) {
        if (services.colors == nullptr) services.colors = &colors_;
        if (services.urls == nullptr) services.urls = &urls_;
    }
    window_ = std::make_unique<Tfrmpelmora>(services);
    // The suites drive the window one action at a time, live preview turned off through its
    // menu item; those of live preview turn it on again.
    control<QAction>("Nshishiyulan").trigger();
    return engine == Engine::HeldBack || engineStart_.release();
}

// A start still held back belongs to the window that goes.
void WindowFixture::tearDown() {
    window_.reset();
    engineStart_ = HeldEngineStart();
    directory_.reset();
}

QWidget& WindowFixture::root() const { return *window_; }

QWebEngineView& WindowFixture::browser() const { return control<QWebEngineView>("wb1"); }

QString WindowFixture::directory() const { return directory_->path(); }
QString WindowFixture::previewPath() const { return directory_->filePath(QStringLiteral("files.html")); }
QUrl WindowFixture::previewAddress() const {
    const auto* server = window_->findChild<PreviewServer*>();
    return server ? server->address() : QUrl();
}

QUrl WindowFixture::requestedUrl() const { return browser().page()->requestedUrl(); }

QString WindowFixture::fieldText(std::string_view name) const {
    QWidget& widget = field(name);
    if (auto* box = qobject_cast<QCheckBox*>(&widget)) return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) return combo->currentText();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) return withCrLfLineBreaks(memo->document()->toRawText());
    return control<QLineEdit>(name).text();
}

void WindowFixture::setField(std::string_view name, const QString& text) const {
    QWidget& widget = field(name);
    if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
        if (text != u"0" && text != u"1") throw std::logic_error("a check box holds 0 or 1, not " + text.toStdString());
        return box->setChecked(text == u"1");
    }
    if (auto* combo = qobject_cast<QComboBox*>(&widget)) return combo->setCurrentText(text);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&widget)) return memo->setPlainText(text);
    control<QLineEdit>(name).setText(text);
}

void WindowFixture::setFields(const std::vector<QString>& texts) const {
    std::size_t index = 0;
    for (const SettingField& setting : settingFields()) setField(setting.name, texts.at(index++));
}

QLineEdit& WindowFixture::doubleClick(std::string_view name) const {
    auto& field = control<QLineEdit>(name);
    QTest::mouseDClick(&field, Qt::LeftButton);
    return field;
}

std::vector<QString> WindowFixture::fieldTexts() const {
    std::vector<QString> texts;
    for (const SettingField& setting : settingFields()) texts.push_back(fieldText(setting.name));
    return texts;
}

std::string WindowFixture::boxCodeShown() const { return plainText(control<QPlainTextEdit>("mmoboxcode")); }
std::string WindowFixture::allCodeShown() const { return plainText(control<QPlainTextEdit>("mmoallcode")); }

WindowState WindowFixture::state() const {
    return WindowState{
        .fields = fieldTexts(),
        .boxCode = QString::fromStdString(boxCodeShown()),
        .allCode = QString::fromStdString(allCodeShown()),
        .previewFile = fileBytes(previewPath()),
        .browserUrl = browser().url(),
        .clipboard = QGuiApplication::clipboard()->text(),
    };
}

bool WindowFixture::previewAndWait() const {
    return loadsAfter([this](const QUrl& shown) { return shown == previewAddress(); },
                      [this] { window_->btntiaoshiClick(); });
}

bool WindowFixture::loadsAfter(const QUrl& url, const std::function<void()>& action) const {
    return loadsAfter([&url](const QUrl& shown) { return shown == url; }, action);
}

bool WindowFixture::loadsAfter(const std::function<bool(const QUrl&)>& isAddress,
                               const std::function<void()>& action) const {
    std::optional<bool> loaded;
    // The view's signal, not the page's: the window shows each address in a new page.
    const QMetaObject::Connection watch = QObject::connect(&browser(), &QWebEngineView::loadFinished, [&](bool ok) {
        if (isAddress(browser().url())) loaded = ok;
    });
    action();
    const bool finished = QTest::qWaitFor([&] { return loaded.has_value(); }, kLoadTimeoutMs);
    QObject::disconnect(watch);
    return finished && *loaded;
}

void WindowFixture::expectOneMessage(MessageSink::Icon icon, const QString& caption, const QString& text) {
    QCOMPARE(messages_.shown.size(), 1u);
    const RecordingMessageSink::Message shown = messages_.shown.front();
    messages_.shown.clear();
    QCOMPARE(shown.owner.data(), static_cast<QWidget*>(window_.get()));
    QCOMPARE(shown.caption, caption);
    QVERIFY2(shown.text == text, qPrintable(QStringLiteral("shown: ") + shown.text.left(200)));
    QVERIFY(shown.icon == icon);
}

void WindowFixture::expectExportsOf(const Settings& settings, const std::string& boxCode) {
    const QString box = multiLine(boxCode);
    QVERIFY2(QString::fromStdString(boxCodeShown()) == box, "mmoboxcode is not the search box code");
    window_->btnpelmoraClick();
    expectOneMessage(MessageSink::Icon::None, kNoticeCaption, kBoxCopied);
    QVERIFY2(QGuiApplication::clipboard()->text() == box, "the clipboard does not hold the search box code");
    window_->btntiquClick();
    expectOneMessage(MessageSink::Icon::None, kNoticeCaption, kCombinedCopied);
    const QString combined = multiLine(combinedCode(settings, box.toStdString()));
    QVERIFY2(QString::fromStdString(allCodeShown()) == combined, "mmoallcode is not the combined code");
    QVERIFY2(QGuiApplication::clipboard()->text() == combined, "the clipboard does not hold the combined code");
}

void WindowFixture::expectDefaultsPreviewAgain() {
    setFields(defaultTexts());
    QVERIFY(previewAndWait());
    QCOMPARE(fileBytes(previewPath()), previewFileOf(generatePreview(defaultSettings())));
    QVERIFY(messages_.shown.empty());
}

}  // namespace pelmora::testing
