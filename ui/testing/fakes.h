#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/messagesink.h"

// Keeps every message instead of showing it, so tests read it without a modal box.
class RecordingMessageSink final : public MessageSink {
public:
    struct Message {
        QPointer<QWidget> owner;
        QString caption;
        QString text;
        Icon icon;
    };

    void show(QWidget* owner, const QString& caption, const QString& text, Icon icon) override {
        shown.push_back({owner, caption, text, icon});
    }

    std::vector<Message> shown;
};
