#pragma once

#include <memory>

class QWidget;

namespace pelmora {

class ColorDialogPicker;
class ColorPicker;
class DesktopUrlOpener;
class EngineStart;
class EngineStartAfterFirstPaint;
class FileDialogSettingsChooser;
class MessageBoxSink;
class MessageSink;
class SettingsFileChooser;
class UrlOpener;

// What the window reaches outside itself through; a null entry takes the program's own.
struct WindowServices {
    MessageSink* messages = nullptr;       // message boxes
    ColorPicker* colors = nullptr;         // the colour dialog dlgColor1
    UrlOpener* urls = nullptr;             // the system's web browser
    SettingsFileChooser* files = nullptr;  // the file dialogs of the settings menu
    EngineStart* engineStart = nullptr;    // when the browser engine starts
};

// The program's own services that one window was not given, made for it and kept as long as it
// lives. Only those missing are made: the colour dialog, for one, is a child of the window.
class ProgramServices {
public:
    ProgramServices();
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    // The given services with each null entry filled with the program's own, made for `window`.
    WindowServices fillMissing(WindowServices given, QWidget& window);

private:
    std::unique_ptr<MessageBoxSink> messages_;
    std::unique_ptr<ColorDialogPicker> colors_;
    std::unique_ptr<DesktopUrlOpener> urls_;
    std::unique_ptr<FileDialogSettingsChooser> files_;
    std::unique_ptr<EngineStartAfterFirstPaint> engineStart_;
};

}  // namespace pelmora
