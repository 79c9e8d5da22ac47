#include "ui/services/messagesink.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace pelmora {

namespace {

QMessageBox::Icon boxIcon(MessageSink::Icon icon) {
    switch (icon) {
        case MessageSink::Icon::Information: return QMessageBox::Information;
        case MessageSink::Icon::Error: return QMessageBox::Critical;
        case MessageSink::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

void MessageBoxSink::show(QWidget* owner, const QString& caption, const QString& text, Icon icon) {
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, owner);
    // Messages quote what the user typed, HTML more often than not: shown as rich text, "<b>5</b>"
    // would turn bold and "&lt;" into "<".
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

MessageSink::Answer MessageBoxSink::askToSave(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: return Answer::Save;
        case QMessageBox::Discard: return Answer::Discard;
        default: return Answer::Cancel;
    }
}

bool MessageBoxSink::askToReplace(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("覆盖"));
    box.button(QMessageBox::No)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace pelmora
