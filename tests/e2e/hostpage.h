#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace pelmora::e2e {

// The shop page the code is pasted into: with or without a DOCTYPE (standards or quirks mode),
// and with or without a style sheet of its own that sets margins, paddings, box-sizing,
// line-height, font sizes and vertical-align on form, input, div and a, as shop templates do.
struct HostPage {
    bool doctype = false;
    bool hostileStyles = false;
};

inline constexpr HostPage kHostPages[] = {{false, false}, {true, false}, {false, true}, {true, true}};

QString hostPageName(HostPage host);

// The page with the pasted code as its body's first content, followed by the script.
QByteArray hostPage(HostPage host, std::string_view pastedCode, const QString& script);

// Any shop page: its style sheet, and the markup the code is pasted into the middle of.
struct ShopPage {
    bool doctype = false;
    QByteArray styleSheet;  // the rules of its style element; none when empty
    QByteArray before;      // the body's markup before the pasted code
    QByteArray after;       // and after it, before the script
};

QByteArray shopPage(const ShopPage& shop, std::string_view pastedCode, const QString& script);

}  // namespace pelmora::e2e
