#include "ui/services/windowservices.h"

#include <utility>

#include "ui/services/colorpicker.h"
#include "ui/services/enginestart.h"
#include "ui/services/messagesink.h"
#include "ui/services/settingsfilechooser.h"
#include "ui/services/urlopener.h"

namespace pelmora {

namespace {

// Points `service`, when null, at a new `Own` kept in `own`.
template <typename Service, typename Own, typename... Arguments>
void fillWithOwn(Service*& service, std::unique_ptr<Own>& own, Arguments&&... arguments) {
    if (service != nullptr) return;
    own = std::make_unique<Own>(std::forward<Arguments>(arguments)...);
    service = own.get();
}

}  // namespace

ProgramServices::ProgramServices() = default;
ProgramServices::~ProgramServices() = default;

WindowServices ProgramServices::fillMissing(WindowServices given, QWidget& window) {
    fillWithOwn(given.messages, messages_);
    fillWithOwn(given.colors, colors_, &window);
    fillWithOwn(given.urls, urls_);
    fillWithOwn(given.files, files_);
    fillWithOwn(given.engineStart, engineStart_);
    return given;
}

}  // namespace pelmora
