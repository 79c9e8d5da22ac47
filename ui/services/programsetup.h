#pragma once

class QCoreApplication;

namespace pelmora {

// Qt's own texts (message box buttons, the colour dialog, context menus, the browser engine's
// menus and pages) in Simplified Chinese like the window's, whatever the system's language.
// Call once the application object exists and before the first browser object is made: the
// browser engine takes its language from the default locale when it starts.
void useChineseQtTexts(QCoreApplication& application);

// Keeps debug and informational messages (such as the browser engine's start-up report) off the
// console; warnings and errors still print, and QT_LOGGING_RULES still overrides.
void quietInformationalLogging();

}  // namespace pelmora
