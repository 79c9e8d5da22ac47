#include "ui/services/runhandler.h"

#include <exception>

#include "codegen/codereader.h"
#include "codegen/wholenumber.h"
#include "ui/services/apptitle.h"
#include "ui/services/messagesink.h"
#include "codegen/noticetexts.h"

namespace pelmora {

QString errorBoxText(std::string_view message) {
    return QString::fromStdString(notices::errorSentence(message));
}

void runHandler(QWidget* owner, MessageSink& messages, const std::function<void()>& body) noexcept {
    QString failure;
    try {
        body();
        return;
    } catch (const pelmora::InvalidWholeNumber& error) {
        failure = errorBoxText(error.message());
    } catch (const pelmora::CodeReadError& error) {
        failure = errorBoxText(error.chinese());
    } catch (const std::exception& error) {
        failure = errorBoxText(error.what());
    } catch (...) {
        failure = errorBoxText("Unexpected error");
    }
    messages.show(owner, applicationTitle(), failure, MessageSink::Icon::Error);
}

}  // namespace pelmora
