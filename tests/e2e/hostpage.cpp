/*
 * Builds the HTML documents the end-to-end tests load: hostPage turns one of the HostPage variants
 * into a ShopPage with empty surrounding markup, and shopPage assembles doctype, optional style
 * element, body markup, pasted code and script in that order.
 */
#include "hostpage.h"

namespace pelmora::e2e {

namespace {

// Different on each element type, so that no inherited value happens to be right.
constexpr char kHostileStyles[] = R"(
form { margin: 11px 5px; padding: 8px 3px; box-sizing: border-box; line-height: 3; font-size: 23px; vertical-align: 9px; }
input { margin: 4px 9px; padding: 5px 7px; box-sizing: content-box; line-height: 43px; font-size: 21px; vertical-align: bottom; }
div { margin: 6px 2px; padding: 9px 4px; box-sizing: border-box; line-height: 31px; font-size: 19px; vertical-align: -7px; }
a { margin: 0 9px; padding: 3px 8px; box-sizing: border-box; line-height: 37px; font-size: 22px; vertical-align: super; }
)";

}  // namespace

// Example: {true, true} gives "standards + shop styles"; {false, false} gives just "quirks".
QString hostPageName(HostPage host) {
    return QLatin1String(host.doctype ? "standards" : "quirks") +
           QLatin1String(host.hostileStyles ? " + shop styles" : "");
}

QByteArray hostPage(HostPage host, std::string_view pastedCode, const QString& script) {
    // Empty before and after put the pasted code first in the body.
    return shopPage(ShopPage{host.doctype, host.hostileStyles ? kHostileStyles : "", {}, {}}, pastedCode, script);
}

QByteArray shopPage(const ShopPage& shop, std::string_view pastedCode, const QString& script) {
    // Without a doctype the engine renders the page in quirks mode.
    QByteArray page = shop.doctype ? "<!DOCTYPE html>\n" : "";
    page += "<html><head><meta charset=\"utf-8\"><title>Shop</title>";
    if (!shop.styleSheet.isEmpty()) page += "<style>" + shop.styleSheet + "</style>";
    page += "</head><body>" + shop.before;
    // Uses the view's explicit size, so the pasted code needs no terminating null.
    page += QByteArrayView(pastedCode.data(), static_cast<qsizetype>(pastedCode.size()));
    // The script goes in as UTF-8, matching the meta charset declared in the head.
    page += shop.after + "\n" + script.toUtf8() + "\n</body></html>\n";
    return page;
}

}  // namespace pelmora::e2e
