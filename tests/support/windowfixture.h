#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/generation.h"
#include "codegen/settings.h"
#include "tests/support/standins.h"
#include "ui/services/messagesink.h"

class QLineEdit;
class QTemporaryDir;
class QWebEngineView;
class Tfrmpelmora;
namespace pelmora {
struct WindowServices;
}

namespace pelmora::testing {

inline constexpr int kLoadTimeoutMs = 60000;
inline const QString kNoticeCaption = QStringLiteral("提示信息");
inline const QString kBoxCopied = QStringLiteral("搜索框生成并提取成功！");
inline const QString kCombinedCopied = QStringLiteral("搜索框与自定义代码结合生成并提取完毕！");
inline const QString kNoPreviewText = QStringLiteral("请先点击“调试效果”生成搜索框，再提取代码。");

// The error box text for a field that does not hold a whole number, quoting an excerpt of it.
QString invalidNumberMessage(const QString& text);

// The fields whose text every layout's preview reads as a whole number.
bool isNumberField(std::string_view name);
// The fields that take any text: neither those nor a choice, such as the layout check box.
bool isTextField(std::string_view name);

// A multi-line edit's text for this text: every CR LF, lone CR and lone LF becomes CR LF.
QString withCrLfBreaks(QString text);

// A generated text as a multi-line edit holds it.
QString multiLine(const std::string& text);

// The text in a list of field texts (in window order) that belongs to the named field.
QString& textOf(std::vector<QString>& texts, std::string_view name);

// Checks every setting, naming the first that differs.
void compareSettings(const Settings& actual, const Settings& expected);

// The settings the window should read once its fields hold these texts.
Settings settingsOf(const std::vector<QString>& texts);

// The fields' default texts, in window order.
std::vector<QString> defaultTexts();
QString defaultText(std::string_view name);

// The preview file's bytes for this preview.
std::optional<QByteArray> previewFileOf(const Preview& preview);

bool isValidUtf8(const QByteArray& bytes);
std::optional<QByteArray> fileBytes(const QString& path);

// A fresh temporary directory made the current one, for as long as this object lives.
class TemporaryCurrentDirectory {
public:
    TemporaryCurrentDirectory();
    ~TemporaryCurrentDirectory();
    TemporaryCurrentDirectory(const TemporaryCurrentDirectory&) = delete;
    TemporaryCurrentDirectory& operator=(const TemporaryCurrentDirectory&) = delete;

    // False when the directory could not be made or made current.
    bool isValid() const { return valid_; }
    QString path() const;
    QString filePath(const QString& name) const;

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString previous_;
    bool valid_ = false;
};

// Everything an action could change, captured to show that a failed one changed nothing.
struct WindowState {
    std::vector<QString> fields;  // in window order, a multi-line field's lines joined by CR LF
    QString boxCode;              // the code buffers' texts, lines joined by CR LF
    QString allCode;
    std::optional<QByteArray> previewFile;
    QUrl browserUrl;
    QString clipboard;
};
void compareStates(const WindowState& before, const WindowState& after);

// One window over a fresh temporary current directory, driven through the stand-ins: its
// messages recorded, its colour dialog scripted, the addresses it opens kept. Suites about the
// real colour dialog and system browser keep only the messages' stand-in.
class WindowFixture {
public:
    enum class Services { StandIns, RealColorDialogAndBrowser };
    // Whether open() starts the window's browser engine, or holds it back until
    // engineStart().release().
    enum class Engine { Started, HeldBack };

    explicit WindowFixture(Services services = Services::StandIns);
    ~WindowFixture();

    // Makes a new temporary directory current and opens a window there, with the stand-ins
    // emptied; false if it cannot. With the engine started, the browser wb1 is there and has
    // been sent to the start page.
    bool open(Engine engine = Engine::Started);
    // The same with these services; what they leave null goes to the fixture's stand-ins
    // (the colour dialog and the system browser only with Services::StandIns).
    bool open(WindowServices services, Engine engine = Engine::Started);
    // Drops the window and goes back to the directory current before open().
    void tearDown();

    Tfrmpelmora& window() const { return *window_; }
    RecordingMessageSink& messages() { return messages_; }
    ScriptedColorPicker& colors() { return colors_; }
    RecordingUrlOpener& urls() { return urls_; }
    ScriptedSettingsFileChooser& files() { return files_; }
    HeldEngineStart& engineStart() { return engineStart_; }
    QWebEngineView& browser() const;
    QString directory() const;
    QString previewPath() const;
    // The address under which the window's preview server serves the last preview; empty
    // before the first.
    QUrl previewAddress() const;
    // The address the browser was last sent to; the address it shows changes only later.
    QUrl requestedUrl() const;

    // The window's child of that name and kind: a control, a menu item, a code buffer; null if
    // it has none, as for the code buffers once the window has closed.
    template <typename Object>
    Object* findControl(std::string_view name) const {
        return root().findChild<Object*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
    }
    template <typename Object>
    Object& control(std::string_view name) const {
        auto* object = findControl<Object>(name);
        if (object == nullptr) throw std::logic_error("the window has no " + std::string(name) + " of that kind");
        return *object;
    }
    QWidget& field(std::string_view name) const { return control<QWidget>(name); }
    QString fieldText(std::string_view name) const;
    void setField(std::string_view name, const QString& text) const;
    void setFields(const std::vector<QString>& texts) const;
    std::vector<QString> fieldTexts() const;
    // What the hidden code buffers hold, lines joined by CR LF: the search box code of the last
    // preview (mmoboxcode) and the last combined code (mmoallcode).
    std::string boxCodeShown() const;
    std::string allCodeShown() const;
    // Double-clicks the colour field with the mouse.
    QLineEdit& doubleClick(std::string_view name) const;

    WindowState state() const;

    // Clicks the preview button; true once the browser has shown the preview file.
    bool previewAndWait() const;
    // Runs the action, then waits for the browser to finish loading this address; true if it
    // loaded without error. An empty action waits for a load already under way.
    bool loadsAfter(const QUrl& url, const std::function<void()>& action = [] {}) const;
    // The same for the first address the test takes, asked once each load has finished.
    bool loadsAfter(const std::function<bool(const QUrl&)>& isAddress, const std::function<void()>& action) const;

    // Checks that exactly one message was shown, owned by the window, and forgets it.
    void expectOneMessage(MessageSink::Icon icon, const QString& caption, const QString& text);

    // Checks both exports of what the last preview kept in the code buffers: its search box
    // code, and the combined code of these settings built around it.
    void expectExportsOf(const Settings& settings, const std::string& boxCode);
    // Checks that the window, back at its defaults, previews them into the browser.
    void expectDefaultsPreviewAgain();

private:
    QWidget& root() const;

    Services services_;
    std::unique_ptr<TemporaryCurrentDirectory> directory_;
    RecordingMessageSink messages_;
    ScriptedColorPicker colors_;
    RecordingUrlOpener urls_;
    ScriptedSettingsFileChooser files_;
    HeldEngineStart engineStart_;
    std::unique_ptr<Tfrmpelmora> window_;
};

}  // namespace pelmora::testing
