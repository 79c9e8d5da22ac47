#pragma once

class QUrl;
class QWidget;

namespace pelmora {

// Opens an address outside the window: in the system's web browser in the program.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(QWidget* owner, const QUrl& address) = 0;
};

class DesktopUrlOpener final : public UrlOpener {
public:
    void open(QWidget* owner, const QUrl& address) override;
};

}  // namespace pelmora
