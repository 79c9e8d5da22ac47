#include "codegen/codereader.h"

#include <gumbo.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "codegen/concat.h"
#include "codegen/generation.h"
#include "codegen/markupshape.h"
#include "codegen/modernstyles.h"
#include "codegen/quoting.h"
#include "codegen/placetemplate.h"
#include "codegen/wholenumber.h"

namespace pelmora {

CodeReadError::CodeReadError(Reason reason, std::string english, std::string chinese)
    : std::runtime_error(english), reason_(reason), english_(std::move(english)), chinese_(std::move(chinese)) {}

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// ---------------------------------------------------------------------------------------------
// The places of each layout, as generation.cpp writes them: its templates in the notation of
// docs/modern-layout.md ("The template"), where {~name} is a number the classic code writes as
// typed and {#figure} one of the numbers it computes (derived.h, and W + B).

constexpr char kAction[] = "{edtdizhi}/search.htm?search=y&v=1";
constexpr char kKeyword[] = "{edtguanjianzi}";
constexpr char kCaption[] = "{edtanniuwenzi}";
constexpr char kWord[] = "{WORD}";

struct LayoutPlaces {
    PlaceTemplate formStyle;
    PlaceTemplate action{kAction};
    PlaceTemplate inputStyle;
    PlaceTemplate keyword{kKeyword};
    PlaceTemplate buttonStyle;
    PlaceTemplate caption{kCaption};
    PlaceTemplate lineStyle;       // the hot-words line with words
    PlaceTemplate emptyLineStyle;  // and without
    PlaceTemplate linkStyle;
    PlaceTemplate linkAddress;
    PlaceTemplate linkText{kWord};
    PlaceTemplate bannerStyle;
    PlaceTemplate blockStyle;
};

const LayoutPlaces& classicPlaces() {
    static const LayoutPlaces places{
        .formStyle = PlaceTemplate("height:{edtgaodu}px;"),
        .inputStyle = PlaceTemplate(
            "border:{edtsexi} {~cbbxiankuan}px solid; width:{#boxInputWidth}px;line-height:{edtgaodu}px;"
            "background:url({edtwenbenbeijing}) {edtwenbense} no-repeat; padding-left:{~edtwenbentukuan}px; "
            "color:{edtguanjianzise}"),
        .buttonStyle = PlaceTemplate(
            "border:{~cbbxiankuan}px solid {edtsexi}; color:{edtwenzise};width:{~edtanniukuan}px;"
            "line-height:{edtgaodu}px; background:url({edtanniubeijing}) {edtsexi}; font-weight:700"),
        .lineStyle = PlaceTemplate("font-size:12px;margin-top:5px;color:{edtrecise}"),
        .emptyLineStyle = PlaceTemplate("font-size:12px;margin-top:5px;"),
        .linkStyle = PlaceTemplate("text-decoration:none;color:{edtrecise}"),
        .linkAddress = PlaceTemplate("{edtdizhi}/search.htm?keyword={WORD}"),
        .bannerStyle = PlaceTemplate("width:{edtzidingyikuan}px;height:{~edtzidingyigao}px;overflow:hidden"),
        .blockStyle = PlaceTemplate(
            "width:{#outerWidth}px; height:{edtgaodu}px;position:relative;top:-{#topShift}px;"
            "right:{#rightShift}px;float:right"),
    };
    return places;
}

const LayoutPlaces& modernPlaces() {
    static const LayoutPlaces places{
        .formStyle = PlaceTemplate(
            "all:initial!important;display:flex!important;height:{#edtgaodu}px!important;font:13px sans-serif!important;"
            "direction:ltr!important;unicode-bidi:normal!important"),
        .inputStyle = PlaceTemplate(concat(
            modernstyles::kControl,
            "padding-left:{#edtwenbentukuan}px!important;border:{#cbbxiankuan}px solid!important;"
            "border-color:{css:edtsexi}!important;width:{#edtwenbenkuan}px!important;height:{#edtgaodu}px!important;"
            "background:url('{url:edtwenbenbeijing}') no-repeat!important;background-color:{css:edtwenbense}!important;"
            "color:{css:edtguanjianzise}!important")),
        .buttonStyle = PlaceTemplate(concat(
            modernstyles::kControl,
            "text-align:center!important;white-space:pre!important;border:{#cbbxiankuan}px solid!important;"
            "border-color:{css:edtsexi}!important;width:{#edtanniukuan}px!important;height:{#edtgaodu}px!important;"
            "background:url('{url:edtanniubeijing}')!important;background-color:{css:edtsexi}!important;"
            "color:{css:edtwenzise}!important;font-weight:700!important")),
        .lineStyle = PlaceTemplate(concat(modernstyles::kHotWordsLine, "color:{css:edtrecise}!important")),
        .emptyLineStyle = PlaceTemplate(modernstyles::kHotWordsLine),
        .linkStyle = PlaceTemplate(modernstyles::kHotWordLink),
        .linkAddress = PlaceTemplate("{edtdizhi}/search.htm?keyword={query:WORD}"),
        .bannerStyle = PlaceTemplate(
            "all:initial!important;display:block!important;position:relative!important;"
            "width:{#edtzidingyikuan}px!important;height:{#edtzidingyigao}px!important;flex:none!important;"
            "overflow:hidden!important"),
        .blockStyle = PlaceTemplate(
            "all:initial!important;position:absolute!important;top:{#edtdingbianju}px!important;"
            "right:{#edtyoubianju}px!important;width:{#controlsWidth}px!important;height:{#edtgaodu}px!important"),
    };
    return places;
}

const LayoutPlaces& placesOf(Layout layout) { return layout == Layout::Modern ? modernPlaces() : classicPlaces(); }

// The attributes of each element the code writes, in their order, each with the text that
// follows its value in the classic code: where a value that a double quote cut really ends.
using TagAttribute = std::pair<std::string_view, std::string_view>;
using TagLayout = std::span<const TagAttribute>;
constexpr TagAttribute kFormTag[] = {{"style", "\" action=\""},
                                {"action", "\" method=\"post\" target=\"_blank\">"},
                                {"method", "\" target=\"_blank\">"},
                                {"target", "\">"}};
constexpr TagAttribute kKeywordTag[] = {{"class", "\" name=\"keyword\"  type=\"text\" style=\""},
                                   {"name", "\"  type=\"text\" style=\""},
                                   {"type", "\" style=\""},
                                   {"style", "\" value=\""},
                                   {"value", "\" />"}};
constexpr TagAttribute kButtonTag[] = {{"class", "\" style=\""},
                                  {"style", "\" type=\"submit\" name=\"submit\"  value=\""},
                                  {"type", "\" name=\"submit\"  value=\""},
                                  {"name", "\"  value=\""},
                                  {"value", "\"/>"}};
constexpr TagAttribute kLinkTag[] = {{"style", "\" href=\""}, {"href", "\" target=\"_blank\">"}, {"target", "\">"}};
constexpr TagAttribute kDivTag[] = {{"style", "\">"}};

// The settings only the banner holds.
constexpr std::string_view kBannerFields[] = {"mmozidingyi", "edtzidingyikuan", "edtzidingyigao", "edtyoubianju",
                                              "edtdingbianju"};

bool isBannerField(std::string_view name) {
    return std::find(std::begin(kBannerFields), std::end(kBannerFields), name) != std::end(kBannerFields);
}

// ---------------------------------------------------------------------------------------------
// The messages.

// The captions the window shows its fields under.
constexpr std::pair<std::string_view, std::string_view> kCaptions[] = {
    {"edtdizhi", "店铺地址"},         {"edtgaodu", "搜索框高度"},       {"edtguanjianzi", "默认关键字"},
    {"edtguanjianzise", "关键字颜色"}, {"edtsexi", "搜索框色系"},        {"edtreci", "热词"},
    {"edtrecise", "热词颜色"},         {"edtwenbenkuan", "文本框宽度"},   {"edtwenbense", "文本框底色"},
    {"cbbxiankuan", "边线宽"},         {"edtwenbenbeijing", "文本框背景图"}, {"edtwenbentukuan", "文本框图宽度"},
    {"edtanniukuan", "按钮宽度"},      {"edtanniuwenzi", "按钮文字"},     {"edtwenzise", "按钮文字色"},
    {"edtanniubeijing", "按钮背景图"}, {"mmozidingyi", "自定义代码"},     {"edtzidingyikuan", "横幅宽度"},
    {"edtzidingyigao", "横幅高度"},    {"edtyoubianju", "右边距"},        {"edtdingbianju", "顶边距"},
    {"chkxiandai", "现代排版"},
};

std::string_view captionOf(std::string_view field) {
    for (const auto& [name, caption] : kCaptions) {
        if (name == field) return caption;
    }
    return field;
}

// Why a setting is not read exactly. Each reason's texts, "{}" standing for the setting's
// caption (Chinese) and name (English) and "{other}" for another setting.
enum class Why {
    QuoteInBytes,    // holds a double quote that ends its attribute, read from the bytes
    CutByQuote,      // holds the double quote that ends its attribute, read up to it
    AfterQuote,      // lost after a double quote in an earlier text of its attribute
    Missing,         // no place of the code holds it
    NotTheForm,      // its place is not what the generation writes
    Disagree,        // two places hold different texts
    Ambiguous,       // its place reads in too many ways
    NoBanner,        // the search box code alone
    NoColour,        // an empty hot-words line
    HotWordMarkup,   // a hot word the line shows as markup
    UntypedHotWord,  // a hot word the field cannot hold
    DependsOn,       // held only with another setting that could not be read
    NotExact,        // the code generated again differs at its place
};

struct Reason {
    Why why;
    std::string_view chinese;
    std::string_view english;
};

constexpr Reason kReasons[] = {
    {Why::QuoteInBytes, "{}含有双引号，经典排版中它会提前结束所在的属性：按代码的字节读取，浏览器只读到引号为止",
     "{}: its text holds a double quote, which ends its attribute early in the classic code: read as the "
     "code's bytes hold it, where a browser reads it only up to the quote"},
    {Why::CutByQuote, "{}含有双引号，经典排版中它会提前结束所在的属性：按浏览器读到的，读到引号为止",
     "{}: its text holds a double quote, which ends its attribute early in the classic code: read up to the "
     "quote, as a browser reads it"},
    {Why::AfterQuote, "{other}里的双引号把后面的{}截掉了：保持原来的设置",
     "{}: a double quote in {other} cuts off the code before it: kept as it was"},
    {Why::Missing, "代码中没有{}：保持原来的设置", "{}: the code does not hold it: kept as it was"},
    {Why::NotTheForm, "代码中{}所在的部分不是本程序生成的样子：保持原来的设置",
     "{}: its place in the code is not as this program writes it: kept as it was"},
    {Why::Disagree, "代码中的{}有两个不同的值：读取的是第一个",
     "{}: the code holds two different texts for it: the first one is read"},
    {Why::Ambiguous, "代码中{}所在的部分有太多种读法：保持原来的设置",
     "{}: its place in the code reads in too many ways: kept as it was"},
    {Why::NoBanner, "只有搜索框代码，没有横幅：{}保持原来的设置",
     "{}: the search box code alone holds no banner: kept as it was"},
    {Why::NoColour, "热词为空，代码中没有{}：保持原来的设置",
     "{}: the hot-words line is empty and holds no colour: kept as it was"},
    {Why::HotWordMarkup, "{}所在的经典排版热词行里有浏览器看不出原样的链接（词里的标记“<”，或文字里的双引号）：按浏览器还能看到的链接读取",
     "{}: the classic hot-words line holds links a browser does not see as they were written (markup, \"<\", in "
     "a word, or a double quote in a text): read from the links it still sees"},
    {Why::UntypedHotWord, "热词行中有{}框写不出的词（空的、含有“|”或两头有空白）：读成用“|”连起来的词",
     "{}: the line holds a hot word the field cannot give (empty, holding \"|\" or with blanks at its ends): "
     "read as the words joined by \"|\""},
    {Why::DependsOn, "代码只和{other}一起写出{}，而{other}没有读出：保持原来的设置",
     "{}: the code holds it only together with {other}, which could not be read: kept as it was"},
    {Why::NotExact, "按读到的{}再生成的代码与原代码不同：按浏览器读到的读取",
     "{}: the code generated from what was read differs at its place: read as a browser reads it"},
};

std::string filledIn(std::string_view pattern, std::string_view field, std::string_view other) {
    std::string text;
    for (std::size_t at = 0; at < pattern.size();) {
        if (pattern.compare(at, 2, "{}") == 0) {
            text.append(field);
            at += 2;
        } else if (pattern.compare(at, 7, "{other}") == 0) {
            text.append(other);
            at += 7;
        } else {
            text.push_back(pattern[at++]);
        }
    }
    return text;
}

ReadWarning warningFor(const SettingField& field, Why why, const SettingField* other) {
    const Reason& reason = *std::find_if(std::begin(kReasons), std::end(kReasons),
                                         [why](const Reason& r) { return r.why == why; });
    const std::string_view otherName = other != nullptr ? other->name : std::string_view();
    return ReadWarning{field.name, filledIn(reason.chinese, captionOf(field.name), captionOf(otherName)),
                       filledIn(reason.english, field.name, otherName)};
}

// ---------------------------------------------------------------------------------------------
// The parsed text.

struct OutputFreer {
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using ParsedText = std::unique_ptr<GumboOutput, OutputFreer>;

ParsedText parsed(std::string_view html) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;  // the errors are not looked at; a broken page would fill memory with them
    return ParsedText(gumbo_parse_with_options(&options, html.data(), html.size()));
}

bool isElement(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

bool hasTag(const GumboNode* node, GumboTag tag) { return isElement(node) && node->v.element.tag == tag; }

const GumboVector& childrenOf(const GumboNode* node) {
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
}

const GumboNode* childAt(const GumboVector& children, std::size_t i) {
    return static_cast<const GumboNode*>(children.data[i]);
}

// Every element under `root` in document order, with a stack of its own: a page may nest
// deeper than the call stack goes.
template <typename Visit>
void forEachElement(const GumboNode* root, Visit visit) {
    std::vector<const GumboNode*> pending{root};
    while (!pending.empty()) {
        const GumboNode* node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_DOCUMENT && !isElement(node)) continue;
        if (node != root && !visit(node)) continue;
        const GumboVector& children = childrenOf(node);
        for (unsigned i = children.length; i-- > 0;) pending.push_back(childAt(children, i));
    }
}

std::string_view valueOf(const GumboElement& element, const char* name) {
    const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name);
    return attribute != nullptr ? std::string_view(attribute->value) : std::string_view();
}

char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowered(x) == lowered(y);
           });
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool isInput(const GumboNode* node, std::string_view className) {
    return hasTag(node, GUMBO_TAG_INPUT) && equalIgnoringCase(trimmed(valueOf(node->v.element, "class")), className);
}

// The first element under `root` for which `matches` holds.
template <typename Matches>
const GumboNode* firstElement(const GumboNode* root, Matches matches) {
    const GumboNode* found = nullptr;
    forEachElement(root, [&](const GumboNode* node) {
        if (found == nullptr && matches(node)) found = node;
        return found == nullptr;
    });
    return found;
}

// The form an element stands in.
const GumboNode* formOf(const GumboNode* node) {
    for (const GumboNode* up = node->parent; up != nullptr; up = up->parent) {
        if (hasTag(up, GUMBO_TAG_FORM)) return up;
    }
    return nullptr;
}

// A form this program writes: its address ends in the shop's search, or it holds the keyword
// and the button (and not only in a form inside it).
bool isSearchBox(const GumboNode* node) {
    if (!hasTag(node, GUMBO_TAG_FORM)) return false;
    if (trimmed(valueOf(node->v.element, "action")).ends_with("/search.htm?search=y&v=1")) return true;
    const auto holds = [node](std::string_view className) {
        return firstElement(node, [&](const GumboNode* n) { return isInput(n, className) && formOf(n) == node; }) != nullptr;
    };
    return holds("keyword") && holds("submit");
}

// ---------------------------------------------------------------------------------------------
// The text before it is parsed.

std::string byteText(std::size_t at) { return formatWholeNumber(static_cast<std::int32_t>(at)); }

// The charset a page names, for the message that it is not UTF-8.
std::string declaredCharset(std::string_view html) {
    std::string lower(html.substr(0, std::min<std::size_t>(html.size(), 4096)));
    for (char& c : lower) c = lowered(c);
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    std::size_t start = at + 8;
    while (start < lower.size() && (lower[start] == '"' || lower[start] == '\'' || lower[start] == ' ')) ++start;
    std::size_t end = start;
    while (end < lower.size() && ((lower[end] >= 'a' && lower[end] <= 'z') || (lower[end] >= '0' && lower[end] <= '9') ||
                                  lower[end] == '-' || lower[end] == '_')) {
        ++end;
    }
    return lower.substr(start, end - start);
}

void checkReadable(std::string_view html) {
    using R = CodeReadError::Reason;
    if (html.size() > kMostCodeBytes) {
        throw CodeReadError(R::TooLong,
                            concat("is ", byteText(html.size()), " bytes long, more than the ", byteText(kMostCodeBytes),
                                   " a code is read from"),
                            concat("代码有 ", byteText(html.size()), " 字节，超过了能读取的 ", byteText(kMostCodeBytes),
                                   " 字节"));
    }
    if (const std::size_t nul = html.find('\0'); nul != std::string_view::npos) {
        throw CodeReadError(R::NotText, concat("holds a NUL byte (byte ", byteText(nul), "): it is not text"),
                            concat("代码的第 ", byteText(nul), " 个字节是 NUL：它不是文本"));
    }
    if (const std::optional<std::size_t> bad = firstNonUtf8Byte(html)) {
        const std::string charset = excerpt(declaredCharset(html));
        const bool says = !charset.empty() && charset != "utf-8" && charset != "utf8";
        throw CodeReadError(R::NotUtf8,
                            concat("is not UTF-8 text (at byte ", byteText(*bad),
                                   says ? concat(", and it says it is in ", charset) : std::string(),
                                   "): save it as UTF-8 first"),
                            concat("代码不是 UTF-8 文本（第 ", byteText(*bad), " 个字节起",
                                   says ? concat("，它自称是 ", charset, " 编码") : std::string(), "）：请先把它存成 UTF-8"));
    }
    const MarkupShape shape = measureMarkup(html, {.nesting = kMostCodeNesting, .attributes = kMostTagAttributes});
    if (shape.nesting > kMostCodeNesting) {
        throw CodeReadError(R::TooDeep,
                            concat("nests elements more than ", byteText(kMostCodeNesting), " deep (at byte ",
                                   byteText(shape.nestingAt), ")"),
                            concat("代码中的元素嵌套超过 ", byteText(kMostCodeNesting), " 层（第 ", byteText(shape.nestingAt),
                                   " 个字节处）"));
    }
    if (shape.attributes > kMostTagAttributes) {
        throw CodeReadError(R::TooManyAttributes,
                            concat("has a tag of more than ", byteText(kMostTagAttributes), " attributes (at byte ",
                                   byteText(shape.attributesAt), ")"),
                            concat("代码中有一个标签的属性超过 ", byteText(kMostTagAttributes), " 个（第 ",
                                   byteText(shape.attributesAt), " 个字节处）"));
    }
}

// ---------------------------------------------------------------------------------------------
// The hot words as the field gives them.

bool isHotWordBlank(char c) { return c >= 1 && c <= 32; }

// The classic field: a word of no blank, bar or leading quote as it is, any other in quotes
// with its quotes doubled (hotwords.h), joined by "|". A field of blanks gives the label alone.
std::string classicHotWordsField(const std::vector<std::string>& words) {
    if (words.empty()) return " ";
    std::string field;
    for (const std::string& word : words) {
        if (!field.empty()) field.push_back('|');
        const bool plain = !word.empty() && word.front() != '"' &&
                           std::none_of(word.begin(), word.end(), [](char c) { return c == '|' || isHotWordBlank(c); });
        if (plain) {
            field.append(word);
            continue;
        }
        field.push_back('"');
        for (const char c : word) {
            field.push_back(c);
            if (c == '"') field.push_back('"');
        }
        field.push_back('"');
    }
    return field;
}

// The modern field: the words joined by "|"; whether each is one the field gives as it is.
std::pair<std::string, bool> modernHotWordsField(const std::vector<std::string>& words) {
    if (words.empty()) return {" ", true};
    std::string field;
    bool typeable = true;
    for (const std::string& word : words) {
        if (!field.empty()) field.push_back('|');
        field.append(word);
        typeable = typeable && !word.empty() && word.find('|') == std::string::npos && !isHotWordBlank(word.front()) &&
                   !isHotWordBlank(word.back());
    }
    return {field, typeable};
}

// Gives back each "https" the classic layout turned into "http": an "s" after every "http"
// followed by one, so that the rewrite (derived.h) gives `address` again.
std::string beforeClassicRewrite(std::string_view address) {
    std::string typed;
    for (std::size_t i = 0; i < address.size(); ++i) {
        typed.push_back(address[i]);
        if (i >= 3 && address.compare(i - 3, 4, "http") == 0 && i + 1 < address.size() && address[i + 1] == 's') {
            typed.push_back('s');
        }
    }
    return typed;
}

// Every line break CR LF, as the hot-words block is written: a text read from it is the one
// the block is generated from again.
std::string crLfLines(std::string_view text) {
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.append("\r\n");
            if (text.compare(i, 2, "\r\n") == 0) ++i;
        } else {
            lines.push_back(text[i]);
        }
    }
    return lines;
}

// The texts a hot-words place holds as written, as the block writes them.
void asBlockLines(MatchResult& result) {
    for (HoleValue& value : result.values) {
        if (value.hole->kind == HoleKind::Text) value.text = crLfLines(value.text);
    }
}

std::int32_t wrapped(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// A match of a template alone, whatever settings were read.
MatchRequest spelt(Spelling spelling) {
    MatchRequest request;
    request.spelling = spelling;
    return request;
}

// ---------------------------------------------------------------------------------------------
// The reading of one search box.

struct Bound {
    std::string text;
    bool exact;
    std::size_t place = 0;  // the place it was read from, in the order the places were read
};

class Reader {
public:
    Reader(std::string_view source, const GumboNode& document, const GumboNode& form, std::size_t boxes,
           const Settings& given)
        : source_(source), document_(&document), form_(form), boxes_(boxes), given_(given) {}

    ReadCode read() {
        noteCutAttributes(form_.v.element, kFormTag);
        noteSpilledAddress();
        layout_ = layoutOfForm();
        places_ = &placesOf(layout_);
        rawSpelling_ = actionKeepsItsAmpersand();
        readForm();
        readHotWords();
        readBanner();
        solveFigures();
        ReadCode result;
        result.layout = layout_;
        result.kind = banner_ != nullptr ? CodeKind::Combined : CodeKind::SearchBox;
        result.settings = settingsRead();
        flagWhatWasNotRead(result.kind);
        result.sameBytes = generatesTheSameBytes(result.settings);
        if (!result.sameBytes && rawSpelling_ && !respelt_ && !explainsTheBytes()) flagFirstDifference();
        // Links the line holds that are not written as its links are hide hot words.
        if (!result.sameBytes && markupInHotWords_) flag(field("edtreci"), Why::HotWordMarkup);
        flagWhatASpillMayHold();
        result.warnings = warnings();
        return result;
    }

private:
    struct Flag {
        Why why;
        const SettingField* other;
    };
    // Where a place's text starts in the source, and what it holds.
    struct PlaceRange {
        std::size_t start;
        std::vector<const SettingField*> fields;
    };

    static const SettingField& field(std::string_view name) { return *findSettingField(name); }

    std::size_t offsetOf(const char* at) const { return static_cast<std::size_t>(at - source_.data()); }

    // The layout whose form style the form has, or else whose keyword style its keyword has;
    // at last, the modern one writes "!important" in every declaration.
    Layout layoutOfForm() const {
        const GumboNode* keyword =
            firstElement(&form_, [this](const GumboNode* n) { return isInput(n, "keyword") && !inSpilledAddress(*n); });
        const std::string_view keywordStyle = keyword != nullptr ? valueOf(keyword->v.element, "style") : std::string_view();
        for (const auto& [place, element] : {std::pair{&LayoutPlaces::formStyle, &form_}, std::pair{&LayoutPlaces::inputStyle, keyword}}) {
            if (element == nullptr) continue;
            const std::string_view style = valueOf(element->v.element, "style");
            for (const Layout layout : {Layout::Modern, Layout::Classic}) {
                std::size_t budget = matchBudgetFor(style);
                for (const Spelling spelling : {Spelling::Exact, Spelling::Loose}) {
                    if (matchPlace(placesOf(layout).*place, style, spelt(spelling), budget)) return layout;
                }
            }
        }
        return keywordStyle.find("!important") != std::string_view::npos ? Layout::Modern : Layout::Classic;
    }

    // The classic code writes its texts as typed, so its attributes are read as written, unless
    // an editor wrote the code again: it then writes the "&" of the address's "&v=1" as "&amp;",
    // and every "&" of the texts likewise, which are then read as a browser reads them.
    bool actionKeepsItsAmpersand() const {
        const GumboAttribute* action = gumbo_get_attribute(&form_.v.element.attributes, "action");
        if (action == nullptr) return false;
        if (const auto repaired = repaired_.find(action); repaired != repaired_.end()) {
            return repaired->second.ends_with("/search.htm?search=y&v=1");
        }
        const std::string_view raw(action->original_value.data, action->original_value.length);
        return raw.size() >= 2 && raw.front() == '"' && raw.back() == '"' &&
               raw.substr(1, raw.size() - 2).ends_with("/search.htm?search=y&v=1");
    }

    // The text of a value as the layout writes it: the classic code's text as written, the
    // modern code's four references undone (when the parser reads that, but for the line
    // breaks and control characters it changes); as the parser reads it otherwise.
    std::string textOf(const GumboAttribute& attribute) const {
        const std::string_view raw(attribute.original_value.data, attribute.original_value.length);
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
            return written(raw.substr(1, raw.size() - 2), attribute.value);
        }
        return attribute.value;
    }

    std::string written(std::string_view raw, std::string_view asRead) const {
        if (layout_ == Layout::Classic && rawSpelling_) return std::string(raw);
        if (layout_ == Layout::Modern) {
            std::string plain = htmlUnescaped(raw);
            if (parsesAs(plain, asRead)) return plain;
        }
        return std::string(asRead);
    }

    // Where an attribute's value starts in the source, inside its quotes.
    std::size_t valueStart(const GumboAttribute& attribute) const {
        const GumboStringPiece raw = attribute.original_value;
        if (raw.data == nullptr || raw.length == 0) return offsetOf(attribute.original_name.data);
        return offsetOf(raw.data) + (raw.data[0] == '"' || raw.data[0] == '\'' ? 1 : 0);
    }

    // The attributes after which an element holds what it should not: attributes of other names,
    // or text between its attributes (an attribute of a name it already has, which the parser
    // drops). That is what a double quote in a classic text leaves of the rest of its
    // attribute, which then runs on to the last double quote before the next attribute the
    // element should have, or before the end of its tag.
    void noteCutAttributes(const GumboElement& element, TagLayout layout) {
        if (element.original_tag.length == 0) return;
        const std::size_t tagStart = offsetOf(element.original_tag.data);
        const std::size_t tagEnd = tagStart + element.original_tag.length - 1;
        std::size_t previousEnd = tagStart + 1;
        while (previousEnd < tagEnd && !isBlank(source_[previousEnd]) && source_[previousEnd] != '/') ++previousEnd;
        const auto strayBefore = [&](std::size_t at) {
            for (std::size_t i = previousEnd; i < at; ++i) {
                if (!isBlank(source_[i]) && source_[i] != '/') return true;
            }
            return false;
        };
        const GumboAttribute* lastExpected = nullptr;
        const GumboAttribute* cut = nullptr;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            if (attribute->original_name.data == nullptr) continue;
            const std::size_t start = offsetOf(attribute->original_name.data);
            const bool isExpected = followerOf(layout, attribute->name) != nullptr;
            if (cut == nullptr && (strayBefore(start) || !isExpected) && lastExpected != nullptr) {
                cut = lastExpected;
                cut_.insert(cut);
            }
            if (isExpected) {
                if (cut != nullptr) repair(*cut, *followerOf(layout, cut->name), start);
                cut = nullptr;
                lastExpected = attribute;
            } else {
                lastExpected = nullptr;
            }
            const GumboStringPiece& end = attribute->original_value.length > 0 ? attribute->original_value
                                                                                 : attribute->original_name;
            previousEnd = offsetOf(end.data) + end.length;
        }
        if (cut == nullptr && lastExpected != nullptr && strayBefore(tagEnd)) {
            cut = lastExpected;
            cut_.insert(cut);
        }
        if (cut != nullptr) repair(*cut, *followerOf(layout, cut->name), tagEnd);
    }

    static const std::string_view* followerOf(TagLayout layout, std::string_view name) {
        for (const auto& attribute : layout) {
            if (attribute.first == name) return &attribute.second;
        }
        return nullptr;
    }

    // The value as written: up to the first text that follows it in the classic code, or else
    // the last double quote before the next attribute, `limit`.
    void repair(const GumboAttribute& cut, std::string_view follower, std::size_t limit) {
        const GumboStringPiece value = cut.original_value;
        if (value.length < 2 || value.data[0] != '"') return;
        const std::size_t start = offsetOf(value.data) + 1;
        const std::size_t visibleEnd = start + value.length - 2;
        std::size_t end = source_.find(follower, visibleEnd);
        if (end == kNone || end > limit + 1) {
            end = source_.rfind('"', limit);
            if (end == kNone || end < visibleEnd) return;
        }
        repaired_[&cut] = source_.substr(start, end - start);
    }

    // A classic address that a double quote and a ">" cut off with the form's tag: the rest of
    // it is markup up to the end of the action the code writes, and none of that markup is the
    // code's own (it may look like the controls or the hot-words line). An address that holds
    // that end itself leaves where it ends open: what follows its first end, up to another end
    // before the next form, may be its own.
    void noteSpilledAddress() {
        constexpr std::string_view kActionEnd = "/search.htm?search=y&v=1";
        const GumboElement& form = form_.v.element;
        const GumboAttribute* action = gumbo_get_attribute(&form.attributes, "action");
        if (action == nullptr || form.original_tag.data == nullptr) return;
        const GumboStringPiece raw = action->original_value;
        if (raw.length < 2 || raw.data[0] != '"') return;
        const std::string_view follower = *followerOf(kFormTag, "action");
        const std::size_t closingQuote = offsetOf(raw.data) + raw.length - 1;
        const std::size_t tagEnd = offsetOf(form.original_tag.data) + form.original_tag.length;
        std::vector<std::size_t> ends;
        for (std::size_t end = source_.find(follower, closingQuote); end != kNone && ends.size() < 2;
             end = source_.find(follower, end + 1)) {
            if (source_.substr(0, end).ends_with(kActionEnd)) ends.push_back(end);
        }
        if (ends.empty()) return;
        if (ends.front() >= tagEnd) spilledAddress_ = {closingQuote, ends.front()};
        firstActionEnd_ = ends.front();
        spillEndsOpen_ = ends.size() > 1 && !holdsAFormTag(source_.substr(ends[0], ends[1] - ends[0]));
    }

    static bool holdsAFormTag(std::string_view text) {
        for (std::size_t at = text.find('<'); at != kNone; at = text.find('<', at + 1)) {
            const std::size_t name = at + 1 + (at + 1 < text.size() && text[at + 1] == '/' ? 1 : 0);
            const bool nameEnds = name + 4 >= text.size() || isBlank(text[name + 4]) || text[name + 4] == '/' ||
                                  text[name + 4] == '>';
            if (equalIgnoringCase(text.substr(name, 4), "form") && nameEnds) return true;
        }
        return false;
    }

    // What was read after an address's first end, when the address may end later: every
    // setting but those read before it.
    void flagWhatASpillMayHold() {
        if (!spillEndsOpen_) return;
        std::set<const SettingField*> before;
        for (const PlaceRange& range : ranges_) {
            if (range.start < firstActionEnd_) before.insert(range.fields.begin(), range.fields.end());
        }
        for (const auto& [f, value] : bound_) {
            if (!before.contains(f) && !flags_.contains(f)) flag(*f, Why::NotExact);
        }
    }

    bool inSpilledAddress(const GumboNode& node) const {
        if (node.type != GUMBO_NODE_ELEMENT || node.v.element.original_tag.data == nullptr) return false;
        const std::size_t at = offsetOf(node.v.element.original_tag.data);
        return at >= spilledAddress_.first && at < spilledAddress_.second;
    }

    // The attribute written last in an element's start tag.
    static const GumboAttribute* lastWritten(const GumboElement& element) {
        const GumboAttribute* last = nullptr;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
            if (attribute->original_value.data == nullptr) continue;
            if (last == nullptr || attribute->original_value.data > last->original_value.data) last = attribute;
        }
        return last;
    }

    // Whether a reason is one for a setting that keeps the text given: named only if no other
    // place of the code gives the setting after all.
    static bool keepsTheText(Why why) {
        return why == Why::AfterQuote || why == Why::Missing || why == Why::NotTheForm || why == Why::Ambiguous ||
               why == Why::NoBanner || why == Why::NoColour || why == Why::DependsOn;
    }

    void flag(const SettingField& f, Why why, const SettingField* other = nullptr) {
        (keepsTheText(why) ? unread_ : flags_).emplace(&f, Flag{why, other});
    }

    // The settings a place holds, those it holds in a sum or a word among them.
    std::vector<const SettingField*> fieldsOf(const PlaceTemplate& place) const {
        std::vector<const SettingField*> fields;
        for (const PlaceTemplate::Piece& piece : place.pieces()) {
            const SettingField* f = piece.hole ? holeField(*piece.hole) : nullptr;
            if (f != nullptr && std::find(fields.begin(), fields.end(), f) == fields.end()) fields.push_back(f);
        }
        return fields;
    }

    const std::string* boundText(const SettingField& f) const {
        const auto found = bound_.find(&f);
        return found != bound_.end() ? &found->second.text : nullptr;
    }

    // Reads one attribute against its template into the settings read. Returns the holes'
    // values, or none when its template does not match.
    std::optional<std::vector<HoleValue>> readPlace(const GumboNode& element, const char* name,
                                                    const PlaceTemplate& place, bool style, bool hotWords) {
        const std::vector<const SettingField*> fields = fieldsOf(place);
        const GumboAttribute* attribute = gumbo_get_attribute(&element.v.element.attributes, name);
        if (attribute == nullptr) {
            // A double quote and ">" in an earlier text of the tag end it before the attribute.
            const auto quoted = quoteIn_.find(&element);
            for (const SettingField* f : fields) {
                if (boundText(*f) != nullptr) continue;
                if (quoted != quoteIn_.end()) {
                    flag(*f, Why::AfterQuote, quoted->second);
                } else {
                    flag(*f, Why::Missing);
                }
            }
            return std::nullopt;
        }
        const bool cut = cut_.contains(attribute);
        if (cut && layout_ == Layout::Classic && rawSpelling_) {
            if (auto values = readRepaired(*attribute, place, fields, hotWords)) return values;
        }
        const std::string text = textOf(*attribute);
        ranges_.push_back({valueStart(*attribute), fields});
        MatchRequest request{.spelling = Spelling::Exact,
                             .bound = [this](const SettingField& f) { return boundText(f); },
                             .asLines = hotWords,
                             .mayBeCut = cut};
        std::size_t budget = matchBudgetFor(text);
        const auto attempt = [&]() -> std::optional<MatchResult> {
            for (const Spelling spelling : {Spelling::Exact, Spelling::Loose}) {
                if (spelling == Spelling::Loose && !style) break;
                request.spelling = spelling;
                if (auto result = matchPlace(place, text, request, budget)) {
                    if (spelling == Spelling::Loose) respelt_ = true;
                    return result;
                }
                if (budget == 0) break;
            }
            return std::nullopt;
        };
        std::optional<MatchResult> result = attempt();
        if (!result && budget > 0 && !cut) {
            // Read on its own, it may hold a setting another place holds otherwise.
            request.bound = nullptr;
            result = attempt();
            if (result) {
                for (const HoleValue& value : result->values) {
                    if (value.hole->field == nullptr) continue;
                    const std::string* earlier = boundText(*value.hole->field);
                    if (earlier != nullptr && !(hotWords ? sameLines(*earlier, value.text) : *earlier == value.text)) {
                        flag(*value.hole->field, Why::Disagree);
                    }
                }
            }
        }
        if (result && hotWords) asBlockLines(*result);
        if (!result) {
            const Why why = budget == 0 ? Why::Ambiguous : Why::NotTheForm;
            for (const SettingField* f : fields) {
                if (boundText(*f) == nullptr) flag(*f, why);
            }
            return std::nullopt;
        }
        // A cut attribute's text ended in the hole that held the quote, or that hole is the last.
        const std::vector<PlaceTemplate::Piece>& pieces = place.pieces();
        const Hole* culprit = nullptr;
        if (cut) {
            const std::size_t last = std::min(result->cutAt.value_or(pieces.size() - 1), pieces.size() - 1);
            std::size_t culpritPiece = pieces.size();
            for (std::size_t i = last + 1; i-- > 0;) {
                if (pieces[i].hole) {
                    culpritPiece = i;
                    break;
                }
            }
            const SettingField* quoted = nullptr;
            if (culpritPiece < pieces.size()) {
                culprit = &*pieces[culpritPiece].hole;
                quoted = holeField(*culprit);
                if (quoted != nullptr) {
                    flag(*quoted, Why::CutByQuote);
                    quoteIn_.emplace(&element, quoted);
                }
            }
            for (std::size_t i = culpritPiece + 1; i < pieces.size(); ++i) {
                const SettingField* lost = pieces[i].hole ? holeField(*pieces[i].hole) : nullptr;
                if (lost != nullptr && boundText(*lost) == nullptr) flag(*lost, Why::AfterQuote, quoted);
            }
        }
        for (const HoleValue& value : result->values) {
            if (value.hole->figure) figures_[*value.hole->figure] = value.number;
            if (value.hole->field != nullptr && boundText(*value.hole->field) == nullptr) {
                bound_[value.hole->field] = Bound{value.text, value.hole != culprit, ranges_.size() - 1};
            }
        }
        return std::move(result->values);
    }

    // A cut attribute read as written, on to its real end: each text is read as typed, and the
    // one holding the quote is named.
    std::optional<std::vector<HoleValue>> readRepaired(const GumboAttribute& attribute, const PlaceTemplate& place,
                                                       const std::vector<const SettingField*>& fields, bool hotWords) {
        const auto repaired = repaired_.find(&attribute);
        if (repaired == repaired_.end()) return std::nullopt;
        MatchRequest request;
        request.bound = [this](const SettingField& f) { return boundText(f); };
        request.asLines = hotWords;
        std::size_t budget = matchBudgetFor(repaired->second);
        std::optional<MatchResult> result = matchPlace(place, repaired->second, request, budget);
        if (!result) return std::nullopt;
        if (hotWords) asBlockLines(*result);
        const std::size_t start = offsetOf(repaired->second.data());
        ranges_.push_back({start, fields});
        for (const HoleValue& value : result->values) {
            const SettingField* quoted = holeField(*value.hole);
            if (quoted != nullptr && value.text.find('"') != std::string::npos) flag(*quoted, Why::QuoteInBytes);
            if (value.hole->figure) figures_[*value.hole->figure] = value.number;
            if (value.hole->field != nullptr && boundText(*value.hole->field) == nullptr) {
                bound_[value.hole->field] = Bound{value.text, true, ranges_.size() - 1};
            }
        }
        return std::move(result->values);
    }

    const SettingField* holeField(const Hole& hole) const {
        if (hole.field != nullptr) return hole.field;
        if (hole.word) return &field("edtreci");
        if (hole.figure == Figure::BoxInputWidth) return &field("edtwenbenkuan");
        if (hole.figure == Figure::TopShift) return &field("edtdingbianju");
        if (hole.figure == Figure::RightShift) return &field("edtyoubianju");
        return nullptr;
    }

    void readForm() {
        const GumboElement& form = form_.v.element;
        formStart_ = form.original_tag.data != nullptr ? offsetOf(form.original_tag.data) : 0;
        const auto control = [this](const char* className) {
            return firstElement(&form_, [this, className](const GumboNode* n) {
                return isInput(n, className) && formOf(n) == &form_ && !inSpilledAddress(*n);
            });
        };
        keyword_ = control("keyword");
        button_ = control("submit");
        if (keyword_ != nullptr) noteCutAttributes(keyword_->v.element, kKeywordTag);
        if (button_ != nullptr) noteCutAttributes(button_->v.element, kButtonTag);
        noteStrayContent();
        readPlace(form_, "style", places_->formStyle, true, false);
        readPlace(form_, "action", places_->action, false, false);
        // The button first: its border starts with the border width and ends with the colour
        // scheme, which the keyword's border writes the other way round, so that blanks at the
        // end of the one and the start of the other are read where they were typed.
        readControl(button_, places_->buttonStyle, places_->caption);
        readControl(keyword_, places_->inputStyle, places_->keyword);
    }

    void readControl(const GumboNode* control, const PlaceTemplate& style, const PlaceTemplate& value) {
        if (control == nullptr) {
            for (const PlaceTemplate* place : {&style, &value}) {
                for (const SettingField* f : fieldsOf(*place)) {
                    if (boundText(*f) == nullptr) flag(*f, Why::Missing);
                }
            }
            return;
        }
        readPlace(*control, "style", style, true, false);
        readPlace(*control, "value", value, false, false);
    }

    // Text or elements in the form besides its two controls and blanks: what follows a double
    // quote and ">" in a classic text, which end the tag it stands in.
    void noteStrayContent() {
        const GumboVector& children = form_.v.element.children;
        const GumboNode* before = &form_;
        for (unsigned i = 0; i < children.length; ++i) {
            const GumboNode* child = childAt(children, i);
            if (child == keyword_ || child == button_) {
                before = child;
                continue;
            }
            if (child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_COMMENT) continue;
            if (const GumboAttribute* last = lastWritten(before->v.element)) cut_.insert(last);
        }
    }

    // The hot-words line: the first div after the form's start whose style is the line's. It
    // follows the form, or stands in it when a formatting element the custom code left open
    // still holds it after the form's end.
    const GumboNode* hotWordsLine() {
        const GumboNode* line = nullptr;
        bool afterForm = false;
        forEachElement(document_, [&](const GumboNode* node) {
            if (line != nullptr) return false;
            if (node == &form_) {
                afterForm = true;
                return true;
            }
            if (afterForm && !inSpilledAddress(*node) &&
                (isStyledDiv(*node, places_->lineStyle) || isStyledDiv(*node, places_->emptyLineStyle))) {
                line = node;
            }
            return true;
        });
        return line;
    }

    void readHotWords() {
        const SettingField& words = field("edtreci");
        const SettingField& colour = field("edtrecise");
        const GumboNode* line = hotWordsLine();
        if (line == nullptr) {
            flag(words, Why::Missing);
            flag(colour, Why::Missing);
            return;
        }
        noteCutAttributes(line->v.element, kDivTag);
        const std::vector<const GumboNode*> links = hotWordLinks(*line);
        const bool empty = !readPlace(*line, "style", places_->lineStyle, true, true);
        if (empty) {
            unread_.erase(&colour);
            std::size_t budget = matchBudgetFor(valueOf(line->v.element, "style"));
            bool emptyLine = false;
            for (const Spelling spelling : {Spelling::Exact, Spelling::Loose}) {
                emptyLine = emptyLine ||
                            matchPlace(places_->emptyLineStyle, valueOf(line->v.element, "style"), spelt(spelling), budget);
            }
            if (!emptyLine || !links.empty()) {
                flag(words, Why::NotTheForm);
                flag(colour, Why::NotTheForm);
                return;
            }
            bound_[&words] = Bound{"", true};
            flag(colour, Why::NoColour);
            return;
        }
        std::vector<std::string> read;
        for (const GumboNode* link : links) {
            std::optional<std::string> word = readLink(*link);
            if (!word) {
                flag(words, Why::NotTheForm);
                return;
            }
            read.push_back(std::move(*word));
        }
        if (layout_ == Layout::Modern) {
            auto [text, typeable] = modernHotWordsField(read);
            if (!typeable) flag(words, Why::UntypedHotWord);
            bound_[&words] = Bound{std::move(text), typeable};
        } else {
            bound_[&words] = Bound{classicHotWordsField(read), true};
        }
    }

    // The links of the line: those in it, and those after it that are written as its links are,
    // which a hot word holding "</div>" left outside it.
    std::vector<const GumboNode*> hotWordLinks(const GumboNode& line) {
        constexpr auto kCopies = static_cast<unsigned>(GUMBO_INSERTION_ADOPTION_AGENCY_CLONED) |
                                 static_cast<unsigned>(GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT);
        std::vector<const GumboNode*> links;
        bool started = false;
        bool done = false;
        forEachElement(document_, [&](const GumboNode* node) {
            if (done) return false;
            if (node == &line) started = true;
            if (!started || node == &line) return true;
            if (hasTag(node, GUMBO_TAG_FORM)) {
                done = true;
            } else if (hasTag(node, GUMBO_TAG_A) && !(static_cast<unsigned>(node->parse_flags) & kCopies)) {
                // One that is not written as a link is markup a hot word holds, or past the line.
                noteCutAttributes(node->v.element, kLinkTag);
                if (looksLikeALink(*node)) {
                    links.push_back(node);
                } else if (isInside(*node, line)) {
                    markupInHotWords_ = true;
                } else {
                    done = true;
                }
            }
            return !done;
        });
        return links;
    }

    static bool isInside(const GumboNode& node, const GumboNode& ancestor) {
        for (const GumboNode* up = node.parent; up != nullptr; up = up->parent) {
            if (up == &ancestor) return true;
        }
        return false;
    }

    bool looksLikeALink(const GumboNode& link) const {
        return matchesAlone(link, "style", places_->linkStyle) && matchesAlone(link, "href", places_->linkAddress);
    }

    // A link's word: from its address, or from its text when the address was cut.
    std::optional<std::string> readLink(const GumboNode& link) {
        const GumboElement& element = link.v.element;
        readPlace(link, "style", places_->linkStyle, true, true);
        // An address a double quote ended early holds only the start of its word.
        std::optional<std::string> fromAddress;
        const GumboAttribute* href = gumbo_get_attribute(&element.attributes, "href");
        const bool whole = href != nullptr && (!cut_.contains(href) || repaired_.contains(href));
        if (const auto values = readPlace(link, "href", places_->linkAddress, false, true); values && whole) {
            for (const HoleValue& value : *values) {
                if (value.hole->word) fromAddress = value.text;
            }
        }
        const std::optional<std::string> fromText = linkText(element);
        if (fromAddress && fromText && !sameLines(*fromAddress, *fromText)) markupInHotWords_ = true;
        if (fromAddress) return fromAddress;
        return fromText;
    }

    // The text of a link that holds text only, as its place is read.
    // The classic block's lines are all CR LF.
    std::optional<std::string> linkText(const GumboElement& element) {
        std::optional<std::string> text = writtenLinkText(element);
        if (text && layout_ == Layout::Classic) return crLfLines(*text);
        return text;
    }

    std::optional<std::string> writtenLinkText(const GumboElement& element) {
        std::string text;
        for (unsigned i = 0; i < element.children.length; ++i) {
            const GumboNode* child = childAt(element.children, i);
            if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE) {
                markupInHotWords_ = true;
                return std::nullopt;
            }
            text += child->v.text.text;
        }
        if (element.original_tag.data == nullptr || element.original_end_tag.length == 0) return text;
        const std::size_t start = offsetOf(element.original_tag.data) + element.original_tag.length;
        const std::size_t end = offsetOf(element.original_end_tag.data);
        if (end < start) return text;
        ranges_.push_back({start, {&field("edtreci")}});
        return written(source_.substr(start, end - start), text);
    }

    // The banner: the positioning block the form stands in, and the banner around it, or
    // before it when the custom code closes the banner early. A formatting element the custom
    // code left open may stand between them (the parser moves the block out of it and copies it
    // into the block).
    void readBanner() {
        const GumboNode* block = form_.parent;
        while (block != nullptr && !isStyledDiv(*block, places_->blockStyle)) block = block->parent;
        if (block == nullptr) return;
        const GumboNode* banner = block->parent;
        while (banner != nullptr && !isStyledDiv(*banner, places_->bannerStyle)) banner = banner->parent;
        if (banner == nullptr) banner = bannerBefore(*block);
        if (banner == nullptr) return;
        const GumboElement& outer = banner->v.element;
        const GumboElement& inner = block->v.element;
        if (outer.original_tag.data == nullptr || inner.original_tag.data == nullptr) return;
        const std::size_t codeStart = offsetOf(outer.original_tag.data) + outer.original_tag.length;
        const std::size_t codeEnd = offsetOf(inner.original_tag.data);
        if (codeEnd < codeStart) return;
        banner_ = banner;
        bannerStart_ = offsetOf(outer.original_tag.data);
        noteCutAttributes(outer, kDivTag);
        noteCutAttributes(inner, kDivTag);
        readPlace(*banner, "style", places_->bannerStyle, true, false);
        readPlace(*block, "style", places_->blockStyle, true, false);
        bound_[&field("mmozidingyi")] = Bound{std::string(source_.substr(codeStart, codeEnd - codeStart)), true};
    }

    // The last div before the block whose style is the banner's.
    const GumboNode* bannerBefore(const GumboNode& block) {
        const GumboNode* banner = nullptr;
        bool reachedBlock = false;
        forEachElement(document_, [&](const GumboNode* node) {
            if (node == &block) reachedBlock = true;
            if (!reachedBlock && isStyledDiv(*node, places_->bannerStyle)) banner = node;
            return !reachedBlock;
        });
        return banner;
    }

    // A div whose style is the template's, read on to its end if a double quote cut it.
    bool isStyledDiv(const GumboNode& node, const PlaceTemplate& place) {
        if (!hasTag(&node, GUMBO_TAG_DIV)) return false;
        noteCutAttributes(node.v.element, kDivTag);
        return matchesAlone(node, place);
    }

    // Whether an element's style (or other attribute) is the template's, whatever the settings
    // read so far.
    bool matchesAlone(const GumboNode& element, const PlaceTemplate& place) const {
        return matchesAlone(element, "style", place);
    }
    bool matchesAlone(const GumboNode& element, const char* name, const PlaceTemplate& place) const {
        const GumboAttribute* attribute = gumbo_get_attribute(&element.v.element.attributes, name);
        if (attribute == nullptr) return false;
        const auto repaired = repaired_.find(attribute);
        const std::string text = repaired != repaired_.end() && layout_ == Layout::Classic && rawSpelling_
                                     ? std::string(repaired->second)
                                     : textOf(*attribute);
        std::size_t budget = matchBudgetFor(text);
        for (const Spelling spelling : {Spelling::Exact, Spelling::Loose}) {
            if (matchPlace(place, text, spelt(spelling), budget)) return true;
        }
        return false;
    }

    std::optional<std::int32_t> numberRead(std::string_view name) const {
        const std::string* text = boundText(field(name));
        return text != nullptr ? tryParseWholeNumber(*text) : std::nullopt;
    }

    bool readExactly(std::string_view name) const {
        const auto found = bound_.find(&field(name));
        return found != bound_.end() && found->second.exact && !flags_.contains(&field(name));
    }

    // A setting the code holds only in a sum: from the sum and the settings read beside it.
    void solve(std::string_view name, Figure figure, std::initializer_list<std::string_view> with,
               std::int64_t (*from)(std::int64_t figure, const std::vector<std::int64_t>& with)) {
        const SettingField& target = field(name);
        const auto sum = figures_.find(figure);
        if (sum == figures_.end() || boundText(target) != nullptr) return;
        std::vector<std::int64_t> values;
        bool exact = true;
        for (const std::string_view other : with) {
            const std::optional<std::int32_t> value = numberRead(other);
            if (!value) {
                unread_.erase(&target);
                flag(target, Why::DependsOn, &field(other));
                return;
            }
            values.push_back(*value);
            exact = exact && readExactly(other);
        }
        bound_[&target] = Bound{formatWholeNumber(wrapped(from(sum->second, values))), exact};
    }

    // A sum the code writes beside the settings it is made of agrees with them.
    void check(Figure figure, std::string_view name, std::int64_t expected) {
        const auto sum = figures_.find(figure);
        if (sum != figures_.end() && wrapped(expected) != sum->second) flag(field(name), Why::Disagree);
    }

    void solveFigures() {
        if (layout_ == Layout::Classic) {
            // W - P; R - P - 2L; the top is "-" and H - T + 5.
            solve("edtwenbenkuan", Figure::BoxInputWidth, {"edtwenbentukuan"},
                  [](std::int64_t n, const std::vector<std::int64_t>& v) { return n + v[0]; });
            solve("edtyoubianju", Figure::RightShift, {"edtwenbentukuan", "cbbxiankuan"},
                  [](std::int64_t n, const std::vector<std::int64_t>& v) { return n + v[0] + 2 * v[1]; });
            solve("edtdingbianju", Figure::TopShift, {"edtzidingyigao"},
                  [](std::int64_t n, const std::vector<std::int64_t>& v) { return v[0] + 5 - n; });
        }
        const auto w = numberRead("edtwenbenkuan");
        const auto b = numberRead("edtanniukuan");
        const auto l = numberRead("cbbxiankuan");
        const auto p = numberRead("edtwenbentukuan");
        if (w && b) check(Figure::ControlsWidth, "edtwenbenkuan", std::int64_t{*w} + *b);
        if (w && b && l && p) check(Figure::OuterWidth, "edtwenbenkuan", std::int64_t{*w} + *b + 4LL * *l + *p);
    }

    Settings settingsRead() const {
        Settings settings = given_;
        for (const auto& [f, value] : bound_) settings.*(f->text) = value.text;
        settings.chkxiandai = layout_ == Layout::Modern ? kLayoutChoices[1] : kLayoutChoices[0];
        if (layout_ == Layout::Classic) {
            if (const std::string* address = boundText(field("edtdizhi"))) {
                settings.edtdizhi = beforeClassicRewrite(*address);
            }
        }
        return settings;
    }

    void flagWhatWasNotRead(CodeKind kind) {
        for (const SettingField& f : settingFields()) {
            if (boundText(f) != nullptr || flags_.contains(&f) || f.name == "chkxiandai") continue;
            const auto reason = unread_.find(&f);
            if (reason != unread_.end()) {
                flags_.emplace(&f, reason->second);
            } else {
                flags_.emplace(&f, Flag{kind == CodeKind::SearchBox && isBannerField(f.name) ? Why::NoBanner : Why::Missing,
                                        nullptr});
            }
        }
        for (const auto& [f, value] : bound_) {
            if (!value.exact && !flags_.contains(f)) flag(*f, Why::NotExact);
        }
    }

    // Whether a setting named already is one the bytes differ by.
    bool explainsTheBytes() const {
        return std::any_of(flags_.begin(), flags_.end(), [](const auto& named) {
            const Why why = named.second.why;
            return why != Why::NoBanner && why != Why::NoColour && why != Why::QuoteInBytes;
        });
    }

    // Generates from the settings read, with a valid number in place of each one they keep that
    // the code does not hold and that is not one.
    bool generatesTheSameBytes(const Settings& settings) {
        Settings checked = settings;
        for (const std::string_view name : {"edtwenbenkuan", "edtanniukuan", "cbbxiankuan", "edtwenbentukuan",
                                            "edtzidingyigao", "edtdingbianju", "edtyoubianju", "edtgaodu",
                                            "edtzidingyikuan"}) {
            std::string& text = checked.*(field(name).text);
            if (!tryParseWholeNumber(text) && (boundText(field(name)) == nullptr)) text = "0";
        }
        try {
            const Preview preview = generatePreview(checked);
            generatedBox_ = preview.searchBoxCode;
            if (banner_ != nullptr) generatedCombined_ = combinedCode(checked, preview.searchBoxCode);
        } catch (const InvalidWholeNumber&) {
            return false;
        }
        if (banner_ != nullptr) return source_.substr(bannerStart_).starts_with(generatedCombined_);
        return source_.substr(formStart_).starts_with(generatedBox_);
    }

    // The code read exactly as it was written, but generated again differently: the settings
    // of the place where it first differs were not read exactly.
    // A code that differs only in its line breaks was written again with other ones.
    void flagFirstDifference() {
        const std::string& generated = banner_ != nullptr ? generatedCombined_ : generatedBox_;
        const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
        const auto breakLength = [](std::string_view text, std::size_t at) -> std::size_t {
            return text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
        };
        std::size_t differs = banner_ != nullptr ? bannerStart_ : formStart_;
        std::size_t next = 0;
        while (next < generated.size() && differs < source_.size()) {
            if (isBreak(source_[differs]) && isBreak(generated[next])) {
                differs += breakLength(source_, differs);
                next += breakLength(generated, next);
            } else if (source_[differs] == generated[next]) {
                ++differs;
                ++next;
            } else {
                break;
            }
        }
        if (next == generated.size()) return;
        std::optional<std::size_t> at;
        for (std::size_t i = 0; i < ranges_.size(); ++i) {
            if (ranges_[i].start <= differs && (!at || ranges_[i].start >= ranges_[*at].start)) at = i;
        }
        if (!at) return;
        // The settings read from that place; a setting read from an earlier place it agrees with
        // there. The hot words are read from all the links.
        for (const SettingField* f : ranges_[*at].fields) {
            const auto found = bound_.find(f);
            const bool hotWords = f->name == "edtreci";
            if (!hotWords && found != bound_.end() && found->second.place != *at) continue;
            flag(*f, hotWords && markupInHotWords_ ? Why::HotWordMarkup : Why::NotExact);
        }
    }

    std::vector<ReadWarning> warnings() const {
        std::vector<ReadWarning> list;
        if (boxes_ > 1) {
            list.push_back({"", concat("文本中有 ", byteText(boxes_), " 个搜索框：读取的是第一个"),
                            concat("the text holds ", byteText(boxes_), " search boxes: the first one is read")});
        }
        for (const SettingField& f : settingFields()) {
            const auto found = flags_.find(&f);
            if (found != flags_.end()) list.push_back(warningFor(f, found->second.why, found->second.other));
        }
        return list;
    }

    std::string_view source_;
    const GumboNode* document_;
    const GumboNode& form_;
    std::size_t boxes_;
    const Settings& given_;
    Layout layout_ = Layout::Classic;
    const LayoutPlaces* places_ = nullptr;
    bool rawSpelling_ = false;
    bool respelt_ = false;
    bool markupInHotWords_ = false;
    std::pair<std::size_t, std::size_t> spilledAddress_{0, 0};  // the source bytes it covers
    std::size_t firstActionEnd_ = 0;
    bool spillEndsOpen_ = false;
    const GumboNode* keyword_ = nullptr;
    const GumboNode* button_ = nullptr;
    const GumboNode* banner_ = nullptr;
    std::size_t formStart_ = 0;
    std::size_t bannerStart_ = 0;
    std::set<const GumboAttribute*> cut_;
    std::map<const GumboAttribute*, std::string_view> repaired_;
    std::map<const GumboNode*, const SettingField*> quoteIn_;  // the text whose quote ended the tag
    std::map<const SettingField*, Bound> bound_;
    std::map<Figure, std::int32_t> figures_;
    std::map<const SettingField*, Flag> flags_;
    std::map<const SettingField*, Flag> unread_;  // why a setting not read keeps its text
    std::vector<PlaceRange> ranges_;
    std::string generatedBox_;
    std::string generatedCombined_;
};

}  // namespace

ReadCode readCode(std::string_view html, const Settings& given) {
    checkReadable(html);
    const ParsedText output = parsed(html);
    std::vector<const GumboNode*> boxes;
    forEachElement(output->document, [&](const GumboNode* node) {
        if (isSearchBox(node)) boxes.push_back(node);
        return true;
    });
    if (boxes.empty()) {
        throw CodeReadError(CodeReadError::Reason::NoSearchBox, "holds no search box this program writes",
                            "代码中没有本程序生成的搜索框");
    }
    return Reader(html, *output->document, *boxes.front(), boxes.size(), given).read();
}

}  // namespace pelmora
