#include "codegen/generation.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "codegen/escaping.h"
#include "codegen/hotwords.h"
#include "codegen/modernstyles.h"
#include "codegen/linelist.h"
#include "codegen/piecewriter.h"
#include "codegen/wholenumber.h"

namespace pelmora {

namespace {

// A number in the texts: the setting's text as typed, or the decimal digits of a value, with a
// minus in front when asked, which it holds itself, so that a copy holds its own.
class NumberText {
public:
    explicit NumberText(std::string_view typed) : typed_(typed) {}
    NumberText(std::int32_t value, bool minusInFront) {
        char* const start = digits_.data();
        char* first = start;
        if (minusInFront) *first++ = '-';
        size_ = static_cast<std::size_t>(std::to_chars(first, start + digits_.size(), value).ptr - start);
    }
    operator std::string_view() const { return size_ > 0 ? std::string_view(digits_.data(), size_) : typed_; }

private:
    std::array<char, 12> digits_{};  // as long as "--2147483648"
    std::size_t size_ = 0;           // none: the text as typed
    std::string_view typed_;
};

NumberText typed(std::string_view text) { return NumberText(text); }
NumberText number(std::int32_t value) { return NumberText(value, false); }
// A minus and the value's digits, whatever the value's sign: "-155", and "--45" for -45.
NumberText withMinus(std::int32_t value) { return NumberText(value, true); }
// Throws InvalidWholeNumber for a text that is not a whole number.
NumberText parsed(std::string_view text) { return number(parseWholeNumber(text)); }

// W + B, wrapping around in 32 bits as the derived numbers do.
std::int32_t controlsWidth(const Settings& s) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(parseWholeNumber(s.edtwenbenkuan)) +
                                     static_cast<std::uint32_t>(parseWholeNumber(s.edtanniukuan)));
}

// ---------------------------------------------------------------------------------------------
// The layout table: what the layouts write differently, one function for each variant, which
// the writers below fill their templates from. The classic texts are the program's original
// ones, byte for byte: most numbers as typed, sized for pages without a DOCTYPE. The modern texts
// have style attributes of their own and write every number as it parses, since CSS reads
// neither " 35" nor "$23". docs/modern-layout.md gives the reason for each difference.

// The classic search forms: the one of the code for the shop page, and the preview page's own,
// written as that one and what differs. The rest of the form is the same text.
struct ClassicForm {
    std::optional<NumberText> formHeight;  // none: the form has no style
    NumberText inputWidth;
    // The property that sets each control's height, as the text writes its name after the width.
    std::string_view inputHeightProperty;
    std::string_view buttonHeightProperty;
    NumberText buttonHeight;
};

ClassicForm classicShopPageForm(const Settings& s, const DerivedNumbers& n) {
    return ClassicForm{
        .formHeight = typed(s.edtgaodu),
        .inputWidth = number(n.boxInputWidth),
        .inputHeightProperty = "line-height",
        .buttonHeightProperty = "line-height",
        .buttonHeight = typed(s.edtgaodu),
    };
}

// Five differences: the form has no style, the input is W - 2L wide, the controls set their
// height rather than their line height (the input's after a blank), and the button's height is
// parsed: the classic preview page is where a height that is not a whole number shows, by
// failing, while the code for the shop page keeps the height as typed.
ClassicForm classicPreviewForm(const Settings& s, const DerivedNumbers& n) {
    ClassicForm form = classicShopPageForm(s, n);
    form.formHeight = std::nullopt;
    form.inputWidth = number(n.previewInputWidth);
    form.inputHeightProperty = " height";
    form.buttonHeightProperty = "height";
    form.buttonHeight = parsed(s.edtgaodu);
    return form;
}

// The modern search form's numbers, each parsed.
struct ModernForm {
    NumberText height;
    NumberText borderWidth;
    NumberText inputWidth;
    NumberText imageWidth;
    NumberText buttonWidth;
};

ModernForm modernForm(const Settings& s) {
    return ModernForm{
        .height = parsed(s.edtgaodu),
        .borderWidth = parsed(s.cbbxiankuan),
        .inputWidth = parsed(s.edtwenbenkuan),
        .imageWidth = parsed(s.edtwenbentukuan),
        .buttonWidth = parsed(s.edtanniukuan),
    };
}

// The banners: the banner block holding the custom code, then the positioning block that places
// the search box, with its offsets.
struct Banner {
    NumberText width;
    NumberText height;
    NumberText blockWidth;
    NumberText blockHeight;
    NumberText top;
    NumberText right;
};

// The classic block floats right under the custom code's last line, moved up by topShift and in
// by rightShift. Its top is the shift with a minus in front, as the classic code writes it: a T
// beyond the banner makes the shift negative and the top "--45", which CSS drops.
Banner classicBanner(const Settings& s, const DerivedNumbers& n) {
    return Banner{
        .width = typed(s.edtzidingyikuan),
        .height = typed(s.edtzidingyigao),
        .blockWidth = number(n.outerWidth),
        .blockHeight = typed(s.edtgaodu),
        .top = withMinus(n.topShift),
        .right = number(n.rightShift),
    };
}

// The modern block is placed from the banner's own edges, T down and R in, whatever the custom
// code holds, and is exactly as wide as the two controls. Each number is parsed, in this order:
// after the derived numbers only the banner width and the height are new.
Banner modernBanner(const Settings& s) {
    return Banner{
        .width = parsed(s.edtzidingyikuan),
        .height = parsed(s.edtzidingyigao),
        .blockWidth = number(controlsWidth(s)),
        .blockHeight = parsed(s.edtgaodu),
        .top = parsed(s.edtdingbianju),
        .right = parsed(s.edtyoubianju),
    };
}

// The hot-words line under the form: the modern one starts from the initial values and sets its
// box, its font and its colour; each link takes the rest of the engine's initial values and
// inherits the line's, and the words are written as typed.
HotWordLinks hotWordLinks(const Settings& s, Layout layout) {
    HotWordLinks links{.words = s.edtreci, .colour = s.edtrecise, .shopAddress = s.edtdizhi};
    if (layout == Layout::Classic) return links;
    links.lineStyle = modernstyles::kHotWordsLine;
    links.linkStyle = modernstyles::kHotWordLink;
    links.colourEnd = "!important";
    links.colourOnLinks = false;
    links.texts = HotWordTexts::Typed;
    return links;
}

// ---------------------------------------------------------------------------------------------
// The writers. Above each stands the template it fills, in the notation of docs/modern-layout.md
// ("The template"): {name} is a setting's text, escaped for its place in the modern layout
// ({url:name}, {css:name}) and as given in the classic one; {field} is the field of the table
// the writer is given, where the document writes the modern numbers as {#name}; <CONTROL> is
// modernstyles::kControl; {UPPER CASE} is a text another writer fills in. A template's lines
// follow each other without a line break; <TAB> is a TAB character and <CRLF> a CR LF line break.

// How a layout writes the texts typed into attributes: the classic code as given, the modern
// code escaped (escaping.h).
struct AttributesAsGiven {
    static std::string_view of(std::string_view text) { return text; }
};
struct AttributesEscaped {
    static HtmlText of(std::string_view text) { return {text}; }
};

// The search form's elements and attributes, the same in every layout; `styles` writes the
// style attributes' texts, and the hot-words block, wrapped on the classic preview page, ends it:
// <form {FORM STYLE}action="{edtdizhi}/search.htm?search=y&v=1" method="post" target="_blank">
// <TAB><input class="keyword" name="keyword"  type="text" style="{INPUT STYLE}" value="{edtguanjianzi}" />
// <input class="submit" style="{BUTTON STYLE}" type="submit" name="submit"  value="{edtanniuwenzi}"/></form>
// {HOT-WORDS BLOCK}
template <typename Attributes, typename Out, typename Styles>
void writeSearchForm(Out& out, const Settings& s, const Styles& styles, std::string_view hotWords) {
    out << "<form ";
    styles.form(out);
    out << "action=\"" << Attributes::of(s.edtdizhi) << "/search.htm?search=y&v=1\" method=\"post\" target=\"_blank\">"
        << "\t<input class=\"keyword\" name=\"keyword\"  type=\"text\" style=\"";
    styles.input(out);
    out << "\" value=\"" << Attributes::of(s.edtguanjianzi) << "\" /><input class=\"submit\" style=\"";
    styles.button(out);
    out << "\" type=\"submit\" name=\"submit\"  value=\"" << Attributes::of(s.edtanniuwenzi) << "\"/>"
        << "</form>" << hotWords;
}

struct ClassicFormStyles {
    const Settings& s;
    const ClassicForm& v;

    // style="height:{formHeight}px;" and a blank; nothing without a formHeight
    template <typename Out>
    void form(Out& out) const {
        if (v.formHeight) out << "style=\"height:" << *v.formHeight << "px;\" ";
    }
    // border:{edtsexi} {cbbxiankuan}px solid; width:{inputWidth}px;
    // {inputHeightProperty}:{edtgaodu}px;background:url({edtwenbenbeijing}) {edtwenbense} no-repeat; padding-left:
    // {edtwenbentukuan}px; color:{edtguanjianzise}
    template <typename Out>
    void input(Out& out) const {
        out << "border:" << s.edtsexi << " " << s.cbbxiankuan << "px solid; width:" << v.inputWidth
            << "px;" << v.inputHeightProperty << ":" << s.edtgaodu << "px;background:url(" << s.edtwenbenbeijing << ") "
            << s.edtwenbense << " no-repeat; padding-left:" << s.edtwenbentukuan << "px; color:" << s.edtguanjianzise;
    }
    // border:{cbbxiankuan}px solid {edtsexi}; color:{edtwenzise};width:{edtanniukuan}px;
    // {buttonHeightProperty}:{buttonHeight}px; background:url({edtanniubeijing}) {edtsexi}; font-weight:700
    template <typename Out>
    void button(Out& out) const {
        out << "border:" << s.cbbxiankuan << "px solid " << s.edtsexi << "; color:" << s.edtwenzise << ";width:"
            << s.edtanniukuan << "px;" << v.buttonHeightProperty << ":" << v.buttonHeight << "px; background:url("
            << s.edtanniubeijing << ") " << s.edtsexi << "; font-weight:700";
    }
};

// Every declaration of the modern layout is !important, which no host style sheet's rule beats.
// Each element starts from the engine's initial value of every property (`all:initial`, or
// `all:unset` where its parent is the layout's own and passes on only what it set), then sets
// what the layout needs, `direction` and `unicode-bidi` among them where they could move it, as
// `all` leaves them: docs/modern-layout.md gives the reason for each.

struct ModernFormStyles {
    const Settings& s;
    const ModernForm& v;

    // style="all:initial!important;display:flex!important;height:{height}px!important;
    // font:13px sans-serif!important;direction:ltr!important;unicode-bidi:normal!important" and a blank
    template <typename Out>
    void form(Out& out) const {
        out << "style=\"all:initial!important;display:flex!important;height:" << v.height
            << "px!important;font:13px sans-serif!important;direction:ltr!important;unicode-bidi:normal!important\" ";
    }
    // <CONTROL>padding-left:{imageWidth}px!important;
    // border:{borderWidth}px solid!important;border-color:{css:edtsexi}!important;width:{inputWidth}px!important;
    // height:{height}px!important;background:url('{url:edtwenbenbeijing}') no-repeat!important;
    // background-color:{css:edtwenbense}!important;color:{css:edtguanjianzise}!important
    template <typename Out>
    void input(Out& out) const {
        out << modernstyles::kControl << "padding-left:" << v.imageWidth << "px!important;";
        writeControlBox(out, v.inputWidth);
        out << "background:url('" << CssStringText{s.edtwenbenbeijing} << "') no-repeat!important;background-color:"
            << CssValueText{s.edtwenbense} << "!important;color:" << CssValueText{s.edtguanjianzise} << "!important";
    }
    // <CONTROL>text-align:center!important;white-space:pre!important;
    // border:{borderWidth}px solid!important;border-color:{css:edtsexi}!important;width:{buttonWidth}px!important;
    // height:{height}px!important;background:url('{url:edtanniubeijing}')!important;
    // background-color:{css:edtsexi}!important;color:{css:edtwenzise}!important;font-weight:700!important
    template <typename Out>
    void button(Out& out) const {
        out << modernstyles::kControl << "text-align:center!important;white-space:pre!important;";
        writeControlBox(out, v.buttonWidth);
        out << "background:url('" << CssStringText{s.edtanniubeijing} << "')!important;background-color:"
            << CssValueText{s.edtsexi} << "!important;color:" << CssValueText{s.edtwenzise}
            << "!important;font-weight:700!important";
    }

private:
    // Both controls' templates from their border to their height.
    template <typename Out>
    void writeControlBox(Out& out, const NumberText& width) const {
        out << "border:" << v.borderWidth << "px solid!important;border-color:" << CssValueText{s.edtsexi}
            << "!important;width:" << width << "px!important;height:" << v.height << "px!important;";
    }
};

struct ClassicBannerStyles {
    const Banner& v;

    // width:{width}px;height:{height}px;overflow:hidden
    template <typename Out>
    void banner(Out& out) const {
        out << "width:" << v.width << "px;height:" << v.height << "px;overflow:hidden";
    }
    // width:{blockWidth}px; height:{blockHeight}px;position:relative;top:{top}px;right:{right}px;float:right
    template <typename Out>
    void block(Out& out) const {
        out << "width:" << v.blockWidth << "px; height:" << v.blockHeight << "px;position:relative;top:" << v.top
            << "px;right:" << v.right << "px;float:right";
    }
};

struct ModernBannerStyles {
    const Banner& v;

    // all:initial!important;display:block!important;position:relative!important;width:{width}px!important;
    // height:{height}px!important;flex:none!important;overflow:hidden!important
    template <typename Out>
    void banner(Out& out) const {
        out << "all:initial!important;display:block!important;position:relative!important;width:" << v.width
            << "px!important;height:" << v.height << "px!important;flex:none!important;overflow:hidden!important";
    }
    // all:initial!important;position:absolute!important;top:{top}px!important;right:{right}px!important;
    // width:{blockWidth}px!important;height:{blockHeight}px!important
    template <typename Out>
    void block(Out& out) const {
        out << "all:initial!important;position:absolute!important;top:" << v.top << "px!important;right:" << v.right
            << "px!important;width:" << v.blockWidth << "px!important;height:" << v.blockHeight << "px!important";
    }
};

// ---------------------------------------------------------------------------------------------
// The pages and the banner, from the writers above.

// The banner block up to the start of the positioning block's content:
// <div style="{BANNER STYLE}">{mmozidingyi}<div style="{BLOCK STYLE}">
template <typename Out, typename Styles>
void writeBannerOpening(Out& out, const Settings& s, const Styles& styles) {
    out << "<div style=\"";
    styles.banner(out);
    out << "\">" << s.mmozidingyi << "<div style=\"";
    styles.block(out);
    out << "\">";
}

constexpr char kBannerClosing[] = "</div></div>";

// <style>body { background-image: url({BACKDROP});padding-left:7px;padding-top:2px;}</style>
template <typename Out>
void writeBackdrop(Out& out) {
    out << "<style>body { background-image: url(" << kPreviewBackdropAddress
        << ");padding-left:7px;padding-top:2px;}</style>";
}

// The block is whole CR LF lines, so wrapped it needs no normalising of its own:
// <div style="font-size:12px;margin-top:-10px;">{HOT-WORDS BLOCK}</div><CRLF>
void writeWrappedHotWordsBlock(std::string_view block, std::string& wrapped) {
    writePieces(wrapped, [&](auto& out) {
        out << "<div style=\"font-size:12px;margin-top:-10px;\">" << block << "</div>\r\n";
    });
}

// Checks every setting, though the page shows not all of them: the rare text with a lone line
// break only costs a slower way of writing the page.
bool anyHoldsLoneLineBreak(const Settings& s) {
    for (const SettingField& field : settingFields()) {
        if (holdsLoneLineBreak(s.*field.text)) return true;
    }
    return false;
}

// The classic preview builds a search box of its own, under the wrapped hot-words block:
// {BACKDROP STYLE}{BANNER OPENING}{SEARCH FORM}</div></div><CRLF>
// normalised, every line break CR LF.
void writeClassicPreviewPage(const Preview& preview, std::string& page) {
    const Settings& s = preview.settings;
    const Banner banner = classicBanner(s, preview.numbers);
    const ClassicForm form = classicPreviewForm(s, preview.numbers);
    writeLines(page, anyHoldsLoneLineBreak(s), [&](auto& out) {
        writeBackdrop(out);
        writeBannerOpening(out, s, ClassicBannerStyles{banner});
        writeSearchForm<AttributesAsGiven>(out, s, ClassicFormStyles{s, form}, preview.wrappedHotWordsBlock);
        out << kBannerClosing;
    });
}

// The shop's view: a standards-mode page holding the combined code that "提取代码" copies
// after this preview, its line breaks as the window's code buffer holds them:
// <!DOCTYPE html><CRLF>
// <html><head><meta charset="utf-8">{BACKDROP STYLE}</head><body>{COMBINED CODE}</body></html><CRLF>
void writeModernPreviewPage(const Preview& preview, std::string& page) {
    const Settings& s = preview.settings;
    const Banner banner = modernBanner(s);
    writeLines(page, anyHoldsLoneLineBreak(s), [&](auto& out) {
        out << "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">";
        writeBackdrop(out);
        out << "</head><body>";
        writeBannerOpening(out, s, ModernBannerStyles{banner});
        out << preview.searchBoxCode << kBannerClosing << "</body></html>";
    });
}

}  // namespace

// Every number either layout reads is parsed before the first kept text changes.
void generatePreview(const Settings& typed, Preview& preview) {
    const DerivedNumbers numbers = computeDerivedNumbers(typed);
    const Layout layout = layoutOf(typed);
    // Its texts are the typed ones, which the preview's settings copy; only the address differs.
    std::optional<ModernForm> modern;
    std::optional<ClassicForm> classic;
    if (layout == Layout::Modern) {
        modern.emplace(modernForm(typed));
    } else {
        classic.emplace(classicShopPageForm(typed, numbers));
    }
    preview.numbers = numbers;
    preview.settings = typed;
    Settings& s = preview.settings;
    applyShopAddressRule(s);
    writeHotWordsBlock(hotWordLinks(s, layout), preview.hotWordsBlock);
    if (layout == Layout::Classic) {
        writeWrappedHotWordsBlock(preview.hotWordsBlock, preview.wrappedHotWordsBlock);
    } else {
        preview.wrappedHotWordsBlock.clear();
    }
    writePieces(preview.searchBoxCode, [&](auto& out) {
        if (modern) {
            writeSearchForm<AttributesEscaped>(out, s, ModernFormStyles{s, *modern}, preview.hotWordsBlock);
        } else {
            writeSearchForm<AttributesAsGiven>(out, s, ClassicFormStyles{s, *classic}, preview.hotWordsBlock);
        }
    });
}

Preview generatePreview(const Settings& typed) {
    Preview preview;
    generatePreview(typed, preview);
    return preview;
}

void writePreviewPage(const Preview& preview, std::string& page) {
    if (layoutOf(preview.settings) == Layout::Modern) return writeModernPreviewPage(preview, page);
    writeClassicPreviewPage(preview, page);
}

std::string previewPage(const Preview& preview) {
    std::string page;
    writePreviewPage(preview, page);
    return page;
}

// Both layouts read the derived numbers first, so that an invalid text is named in their order:
// {BANNER OPENING}{SEARCH BOX CODE}</div></div>, the search box code being `boxCode`.
void writeCombinedCode(const Settings& settings, std::string_view boxCode, std::string& combined) {
    const DerivedNumbers numbers = computeDerivedNumbers(settings);
    const auto write = [&](const auto& styles) {
        writePieces(combined, [&](auto& out) {
            writeBannerOpening(out, settings, styles);
            out << boxCode << kBannerClosing;
        });
    };
    if (layoutOf(settings) == Layout::Modern) return write(ModernBannerStyles{modernBanner(settings)});
    write(ClassicBannerStyles{classicBanner(settings, numbers)});
}

std::string combinedCode(const Settings& settings, std::string_view boxCode) {
    std::string combined;
    writeCombinedCode(settings, boxCode, combined);
    return combined;
}

}  // namespace pelmora
