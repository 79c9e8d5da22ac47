#include "ui/services/urlopener.h"

#include <QDesktopServices>
#include <QUrl>

namespace pelmora {

// Whether the system found a browser is its own business; nothing is reported.
void DesktopUrlOpener::open(QWidget* /*owner*/, const QUrl& address) { QDesktopServices::openUrl(address); }

}  // namespace pelmora
