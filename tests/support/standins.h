#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ui/services/colorpicker.h"
#include "ui/services/enginestart.h"
#include "ui/services/messagesink.h"
#include "ui/services/settingsfilechooser.h"
#include "ui/services/urlopener.h"

namespace pelmora::testing {

// Stand-ins for what the window reaches outside itself, for the tests and the programs that
// drive the window (the window benchmark, the screenshot): pass them in WindowServices.

// Keeps every message and question instead of showing it, so tests read it without a modal box.
class RecordingMessageSink final : public MessageSink {
public:
    struct Message {
        QPointer<QWidget> owner;
        QString caption;
        QString text;
        Icon icon;
    };

    struct Question {
        QPointer<QWidget> owner;
        QString caption;
        QString text;
    };

    void show(QWidget* owner, const QString& caption, const QString& text, Icon icon) override {
        shown.push_back({owner, caption, text, icon});
    }

    // Answers each question with the next scripted answer; without one, the question is cancelled.
    Answer askToSave(QWidget* owner, const QString& caption, const QString& text) override {
        asked.push_back({owner, caption, text});
        if (answers.empty()) return Answer::Cancel;
        const Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // Answers each question with the next scripted answer; without one, the file is kept.
    bool askToReplace(QWidget* owner, const QString& caption, const QString& text) override {
        asked.push_back({owner, caption, text});
        if (replaceAnswers.empty()) return false;
        const bool answer = replaceAnswers.front();
        replaceAnswers.pop_front();
        return answer;
    }

    std::vector<Message> shown;
    std::vector<Question> asked;
    std::deque<Answer> answers;
    std::deque<bool> replaceAnswers;
};

// Answers each pick with the next scripted answer (a colour, or nothing for a cancel) and keeps
// the colour each pick opened on. Without a scripted answer a pick is cancelled.
class ScriptedColorPicker final : public ColorPicker {
public:
    std::optional<QColor> pick(QWidget* /*owner*/, const QColor& initial) override {
        openedOn.push_back(initial);
        if (answers.empty()) return std::nullopt;
        const std::optional<QColor> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<std::optional<QColor>> answers;
    std::vector<QColor> openedOn;
};

// Keeps the addresses instead of starting a browser.
class RecordingUrlOpener final : public UrlOpener {
public:
    void open(QWidget* owner, const QUrl& address) override { opened.push_back({owner, address}); }

    struct Opened {
        QPointer<QWidget> owner;
        QUrl address;
    };
    std::vector<Opened> opened;
};

// Answers each question for a file name with the next scripted answer (a path, or nothing for a
// cancel) and keeps what each dialog was. Without a scripted answer a dialog is cancelled.
class ScriptedSettingsFileChooser final : public SettingsFileChooser {
public:
    enum class Dialog { Open, Save, OpenCode };
    struct Asked {
        Dialog dialog;
        QPointer<QWidget> owner;
        QString folder;
    };

    std::optional<QString> openName(QWidget* owner, const QString& folder) override {
        return answer(Dialog::Open, owner, folder);
    }
    std::optional<QString> saveName(QWidget* owner, const QString& folder) override {
        return answer(Dialog::Save, owner, folder);
    }
    std::optional<QString> openCodeName(QWidget* owner, const QString& folder) override {
        return answer(Dialog::OpenCode, owner, folder);
    }

    std::deque<std::optional<QString>> answers;
    std::vector<Asked> asked;

private:
    std::optional<QString> answer(Dialog dialog, QWidget* owner, const QString& folder) {
        asked.push_back({dialog, owner, folder});
        if (answers.empty()) return std::nullopt;
        const std::optional<QString> next = answers.front();
        answers.pop_front();
        return next;
    }
};

// Holds the browser engine's start back until released, so that the window can be used, shown
// or not, before its browser exists.
class HeldEngineStart final : public EngineStart {
public:
    void schedule(QWidget& /*window*/, std::function<void()> start) override { start_ = std::move(start); }

    // Starts the engine for the window now; false when no start is held.
    bool release() {
        if (!start_) return false;
        std::exchange(start_, nullptr)();
        return true;
    }

private:
    std::function<void()> start_;
};

}  // namespace pelmora::testing
