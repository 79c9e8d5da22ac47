#pragma once

#include <QString>
#include <functional>
#include <string_view>

class QWidget;

namespace pelmora {

class MessageSink;

// An error's text as its box shows it: a "." is added when the last byte sorts after ".".
QString errorBoxText(std::string_view message);

// Runs one event handler's body. An exception ends the body, leaving done what it did, and is
// shown as an error box captioned with the application title; none reaches Qt's event loop. A
// code that is not read is told in Chinese, as the window's other texts are.
void runHandler(QWidget* owner, MessageSink& messages, const std::function<void()>& body) noexcept;

}  // namespace pelmora
