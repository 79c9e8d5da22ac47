#pragma once

#include <QObject>
#include <QString>

namespace pelmora {

// Keeps what the program copied on the clipboard until the user copies something else. A page's
// script may write the clipboard on any click in the page (a copy event and execCommand("copy")),
// which would swap the exported code for the page's text before the user pastes it into the
// shop. A change that follows the user's own copy (the copy or cut keys, an item of a menu such
// as the browser's context menu) or that another program made stands; any other change made
// while the program is in use is undone.
class ClipboardKeeper final : public QObject {
    Q_OBJECT

public:
    explicit ClipboardKeeper(QObject* parent = nullptr);

    // Keeps the clipboard's text as it is now, the program having just copied it.
    void keepCurrentText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clipboardChanged();
    void restore();

    QString kept_;
    bool keeping_ = false;
    bool userCopying_ = false;  // the user's last input asked for a copy
    bool restoring_ = false;
};

}  // namespace pelmora
