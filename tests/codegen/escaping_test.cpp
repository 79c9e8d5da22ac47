#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/escaping.h"
#include "codegen/generation.h"
#include "codegen/hotwords.h"
#include "codegen/piecewriter.h"
#include "codegen/settings.h"
#include "tests/support/tablerows.h"

// The modern code read back as a browser reads it: whatever was typed into a field, the page
// holds the elements the layout writes, and each text in its place is the typed text.
namespace pelmora::testing {
namespace {

using namespace std::string_literals;

// The page parsed by an HTML5 parser, with what the tests look at.
class ParsedPage {
public:
    explicit ParsedPage(std::string html) : html_(std::move(html)) {
        output_.reset(gumbo_parse_with_options(&kGumboDefaultOptions, html_.data(), html_.size()));
    }

    std::vector<const GumboElement*> elements(GumboTag tag) const {
        std::vector<const GumboElement*> found;
        forEachElement(output_->root, [&](const GumboElement* e) {
            if (e->tag == tag) found.push_back(e);
        });
        return found;
    }
    // Every element's style attribute, in the order of the page.
    std::vector<std::string> styleAttributes() const {
        std::vector<std::string> styles;
        forEachElement(output_->root, [&](const GumboElement* e) {
            if (const GumboAttribute* a = gumbo_get_attribute(&e->attributes, "style")) styles.emplace_back(a->value);
        });
        return styles;
    }
    static std::string attribute(const GumboElement* element, const char* name) {
        const GumboAttribute* a = gumbo_get_attribute(&element->attributes, name);
        return a ? a->value : "<none>";
    }
    static std::string textOf(const GumboElement* element) {
        std::string text;
        for (unsigned i = 0; i < element->children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(element->children.data[i]);
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) text += child->v.text.text;
            if (child->type == GUMBO_NODE_ELEMENT) text += "<element>";
        }
        return text;
    }
    // The body's children's tags: what the code left at the top level.
    std::vector<GumboTag> bodyChildren() const {
        std::vector<GumboTag> tags;
        const GumboElement* body = elements(GUMBO_TAG_BODY).front();
        for (unsigned i = 0; i < body->children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(body->children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT) tags.push_back(child->v.element.tag);
        }
        return tags;
    }

private:
    struct Freer {
        void operator()(GumboOutput* o) const { gumbo_destroy_output(&kGumboDefaultOptions, o); }
    };
    template <typename OnElement>
    static void forEachElement(const GumboNode* node, const OnElement& onElement) {
        if (node->type != GUMBO_NODE_ELEMENT) return;
        onElement(&node->v.element);
        for (unsigned i = 0; i < node->v.element.children.length; ++i) {
            forEachElement(static_cast<const GumboNode*>(node->v.element.children.data[i]), onElement);
        }
    }

    std::string html_;
    std::unique_ptr<GumboOutput, Freer> output_;
};

// One declaration of a style attribute as a CSS parser reads it: escapes undone, strings with
// their quotes, a closing "!important" taken off into `important`. `wellFormed` is false when
// the typed text ended or broke it: an unclosed string, comment or parenthesis, an unpaired one,
// a brace, or a "!" other than the one of its "!important".
struct Declaration {
    std::string property;
    std::string value;
    bool important = false;
    bool wellFormed = true;

    bool operator==(const Declaration&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Declaration& d) {
        return os << d.property << ":" << d.value << (d.important ? "!important" : "")
                  << (d.wellFormed ? "" : " (not well formed)");
    }
};

// The character of the CSS escape at `css[at]`, a backslash; `at` moves to its last byte.
char cssEscaped(std::string_view css, std::size_t& at, bool& wellFormed) {
    std::size_t digits = 0;
    while (digits < 6 && at + 1 + digits < css.size() &&
           std::isxdigit(static_cast<unsigned char>(css[at + 1 + digits]))) {
        ++digits;
    }
    if (digits == 0) {
        if (at + 1 == css.size() || css[at + 1] == '\n') {
            wellFormed = false;
            return '\\';
        }
        return css[++at];
    }
    const char c = static_cast<char>(std::stoi(std::string(css.substr(at + 1, digits)), nullptr, 16));
    at += digits;
    if (at + 1 < css.size() && css[at + 1] == ' ') ++at;
    return c;
}

// The declarations of a style attribute's value, split where a CSS parser splits them.
std::vector<Declaration> declarationsOf(std::string_view css) {
    std::vector<Declaration> declarations;
    Declaration d;
    bool inValue = false;
    int depth = 0;
    int bangs = 0;
    std::size_t bangAt = 0;
    const auto append = [&](char c) { (inValue ? d.value : d.property) += c; };
    const auto finish = [&] {
        if (depth != 0) d.wellFormed = false;
        if (bangs > 0) {
            d.important = bangs == 1 && d.value.substr(bangAt) == "!important";
            d.wellFormed = d.wellFormed && d.important;
            if (d.important) d.value.resize(bangAt);
        }
        declarations.push_back(d);
        d = {};
        inValue = false;
        depth = bangs = 0;
    };
    for (std::size_t i = 0; i < css.size(); ++i) {
        const char c = css[i];
        if (c == '\\') {
            append(cssEscaped(css, i, d.wellFormed));
        } else if (c == '\'' || c == '"') {
            append(c);
            while (++i < css.size() && css[i] != c) append(css[i] == '\\' ? cssEscaped(css, i, d.wellFormed) : css[i]);
            if (i == css.size()) {
                d.wellFormed = false;
                break;
            }
            append(c);
        } else if (css.substr(i).starts_with("/*")) {
            i = css.find("*/", i + 2);
            if (i == std::string_view::npos) {
                d.wellFormed = false;
                break;
            }
            ++i;
        } else if (c == ';' && depth == 0) {
            finish();
        } else if (c == ':' && depth == 0 && !inValue) {
            inValue = true;
        } else {
            if (c == '{' || c == '}' || (c == ')' && depth == 0)) d.wellFormed = false;
            if (c == '(') ++depth;
            if (c == ')' && depth > 0) --depth;
            if (c == '!' && depth == 0 && inValue) {
                ++bangs;
                bangAt = d.value.size();
            }
            append(c);
        }
    }
    if (!d.property.empty() || !d.value.empty() || !d.wellFormed) finish();
    return declarations;
}

std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            decoded += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

Settings modernWith(void (*change)(Settings&)) {
    Settings s = defaultSettings();
    s.chkxiandai = "1";
    change(s);
    return s;
}

ParsedPage combinedPage(const Settings& s) {
    const Preview p = generatePreview(s);
    return ParsedPage("<!DOCTYPE html><body>" + combinedCode(p.settings, p.searchBoxCode) + "<p>after</p>");
}

// The element tree the layout writes: the banner, then the page goes on after it.
void expectTheLayoutsTree(const ParsedPage& page) {
    EXPECT_EQ(page.bodyChildren(), (std::vector<GumboTag>{GUMBO_TAG_DIV, GUMBO_TAG_P}));
    ASSERT_EQ(page.elements(GUMBO_TAG_FORM).size(), 1U);
    EXPECT_EQ(page.elements(GUMBO_TAG_INPUT).size(), 2U);
    EXPECT_EQ(page.elements(GUMBO_TAG_DIV).size(), 3U);
}

const char* const kHostileTexts[] = {
    "a\"b", "a'b", "a<b>bold</b>", "</div>after", "</form><p>x", "R&D", "&amp;", "x#y", "50%", "a+b",
    "\"><script>alert(1)</script>", "连衣裙 女", "a\\b", "a;b", ")", "(", "*/", "/*", "!important",
};

class HostileTexts : public ::testing::TestWithParam<const char*> {};

TEST_P(HostileTexts, KeywordAndCaptionAreTheTypedValues) {
    const std::string typed = GetParam();
    const ParsedPage page = combinedPage(modernWith([](Settings& s) {
        s.edtguanjianzi = "k";
        s.edtanniuwenzi = "c";
    }));
    Settings s = modernWith([](Settings&) {});
    s.edtguanjianzi = typed;
    s.edtanniuwenzi = typed;
    const ParsedPage hostile = combinedPage(s);
    expectTheLayoutsTree(hostile);
    const auto inputs = hostile.elements(GUMBO_TAG_INPUT);
    ASSERT_EQ(inputs.size(), 2U);
    EXPECT_EQ(ParsedPage::attribute(inputs[0], "value"), typed);
    EXPECT_EQ(ParsedPage::attribute(inputs[1], "value"), typed);
    EXPECT_EQ(ParsedPage::attribute(inputs[1], "type"), "submit") << "the attributes after it stay";
    EXPECT_EQ(ParsedPage::attribute(inputs[0], "style"), ParsedPage::attribute(page.elements(GUMBO_TAG_INPUT)[0], "style"));
}

TEST_P(HostileTexts, AHotWordIsShownAndSearchedForAsTyped) {
    const std::string typed = GetParam();
    Settings s = modernWith([](Settings&) {});
    s.edtreci = "first|" + typed + "|last";
    const ParsedPage page = combinedPage(s);
    expectTheLayoutsTree(page);
    const auto links = page.elements(GUMBO_TAG_A);
    ASSERT_EQ(links.size(), 3U);
    EXPECT_EQ(ParsedPage::textOf(links[1]), typed);
    const std::string href = ParsedPage::attribute(links[1], "href");
    const std::string prefix = "https://pelmora.taobao.com/search.htm?keyword=";
    ASSERT_TRUE(href.starts_with(prefix)) << href;
    const std::string query = href.substr(prefix.size());
    EXPECT_EQ(query.find_first_of("&#+ \"'<>"), std::string::npos) << query;
    EXPECT_EQ(percentDecoded(query), typed);
    EXPECT_EQ(ParsedPage::textOf(links[2]), "last");
}

// The settings the modern code writes into CSS values and strings: every colour, and the
// addresses of the images.
std::vector<const SettingField*> colourAndImageFields() {
    std::vector<const SettingField*> fields;
    for (const SettingField& field : kSettingFields) {
        if (field.kind == SettingKind::Colour) fields.push_back(&field);
    }
    for (const char* name : {"edtwenbenbeijing", "edtanniubeijing"}) fields.push_back(findSettingField(name));
    return fields;
}

// Each setting in turn holds the text: every style attribute of the page has the declarations
// it has with a plain word there, and each value that held the word holds the text instead.
TEST_P(HostileTexts, ColoursAndImagesStayWithinTheirDeclarations) {
    const std::string typed = GetParam();
    constexpr std::string_view kWord = "TYPED";
    for (const SettingField* field : colourAndImageFields()) {
        ASSERT_NE(field, nullptr);
        SCOPED_TRACE(field->name);
        Settings s = modernWith([](Settings&) {});
        s.*field->text = kWord;
        const std::vector<std::string> plain = combinedPage(s).styleAttributes();
        s.*field->text = typed;
        const ParsedPage page = combinedPage(s);
        expectTheLayoutsTree(page);
        const std::vector<std::string> styles = page.styleAttributes();
        ASSERT_EQ(styles.size(), plain.size());
        int places = 0;
        for (std::size_t i = 0; i < styles.size(); ++i) {
            std::vector<Declaration> expected = declarationsOf(plain[i]);
            for (Declaration& d : expected) {
                EXPECT_TRUE(d.wellFormed) << plain[i];
                for (std::size_t at = d.value.find(kWord); at != std::string::npos;
                     at = d.value.find(kWord, at + typed.size())) {
                    d.value.replace(at, kWord.size(), typed);
                    ++places;
                }
            }
            const std::vector<Declaration> read = declarationsOf(styles[i]);
            EXPECT_EQ(read.size(), expected.size()) << styles[i];
            for (std::size_t j = 0; j < std::min(read.size(), expected.size()); ++j) {
                EXPECT_EQ(read[j], expected[j]) << "declaration " << j << " of " << styles[i];
            }
        }
        EXPECT_GT(places, 0) << "the modern code writes " << field->name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileTexts, ::testing::ValuesIn(kHostileTexts));

TEST(HostileTexts, TheShopAddressStaysInItsAttributes) {
    Settings s = modernWith([](Settings&) {});
    s.edtdizhi = "https://a.test/\"><b>x</b>&q=1";
    const ParsedPage page = combinedPage(s);
    expectTheLayoutsTree(page);
    EXPECT_EQ(ParsedPage::attribute(page.elements(GUMBO_TAG_FORM)[0], "action"),
              "https://a.test/\"><b>x</b>&q=1/search.htm?search=y&v=1");
    EXPECT_EQ(ParsedPage::attribute(page.elements(GUMBO_TAG_A)[0], "href"),
              "https://a.test/\"><b>x</b>&q=1/search.htm?keyword=Quellox");
}

// The classic code keeps every typed text as it is, markup and all.
TEST(HostileTexts, TheClassicCodeWritesThemAsGiven) {
    Settings s = defaultSettings();
    s.edtguanjianzi = "a\"b";
    s.edtreci = "a<b>bold</b>";
    const Preview p = generatePreview(s);
    EXPECT_NE(p.searchBoxCode.find("value=\"a\"b\""), std::string::npos);
    EXPECT_NE(p.searchBoxCode.find("keyword=a<b>bold</b>\" target=\"_blank\">a<b>bold</b></a>"), std::string::npos);
}

// The escapes, written out by hand.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string html;
    std::string cssString;
    std::string cssValue;
    std::string queryWord;
};

const EscapeCase kEscapeCases[] = {
    {"plain_text_unchanged", "Zorvik 连衣裙", "Zorvik 连衣裙", "Zorvik 连衣裙", "Zorvik 连衣裙", "Zorvik%20连衣裙"},
    {"markup", "<a href=\"x\">", "&lt;a href=&quot;x&quot;&gt;", "&lt;a href=&quot;x&quot;&gt;",
     "\\3C a href=\\22 x\\22 \\3E ", "%3Ca%20href=%22x%22%3E"},
    {"references_and_query", "R&D#1%+", "R&amp;D#1%+", "R&amp;D#1%+", "R\\26 D#1%+", "R%26D%231%25%2B"},
    {"quotes_and_backslash", "'\\", "'\\", "\\27 \\5C ", "\\27 \\5C ", "%27\\"},
    {"declaration_enders", "a;b!c{d}", "a;b!c{d}", "a;b!c{d}", "a\\3B b\\21 c\\7B d\\7D ", "a;b!c{d}"},
    {"paired_parentheses_kept_in_a_value", "rgb(1, 2, 3)", "rgb(1, 2, 3)", "rgb(1, 2, 3)", "rgb(1, 2, 3)",
     "rgb(1,%202,%203)"},
    {"unpaired_parentheses_escaped_in_a_value", "rgb(1,2", "rgb(1,2", "rgb(1,2", "rgb\\28 1,2", "rgb(1,2"},
    {"comment_start", "/*x*/", "/*x*/", "/*x*/", "/\\2A x\\2A /", "/*x*/"},
    {"line_breaks_and_controls", "a\r\nb\tc\x7f", "a\r\nb\tc\x7f", "a\\D \\A b\\9 c\\7F ", "a\\D \\A b\\9 c\\7F ",
     "a%0D%0Ab%09c%7F"},
    // The codes at the edges: of one and two hex digits, of the controls, of the blank.
    {"last_code_of_one_hex_digit", "a\x0f" "b", "a\x0f" "b", "a\\F b", "a\\F b", "a%0Fb"},
    {"first_code_of_two_hex_digits", "a\x10" "b", "a\x10" "b", "a\\10 b", "a\\10 b", "a%10b"},
    {"last_control_then_the_blank", "a\x1f b", "a\x1f b", "a\\1F  b", "a\\1F  b", "a%1F%20b"},
    {"blank_then_the_first_character_after_it", "a !b", "a !b", "a !b", "a \\21 b", "a%20!b"},
    {"first_control_and_the_characters_around_delete", "\0~\x7f"s, "\0~\x7f"s, "\\0 ~\\7F ", "\\0 ~\\7F ",
     "%00~%7F"},
};

class Escapes : public ::testing::TestWithParam<EscapeCase> {};

template <typename Text>
std::string written(Text text) {
    std::string out;
    writePieces(out, [&](auto& pieces) { pieces << text; });
    return out;
}

TEST_P(Escapes, AreTheShortestSafeForm) {
    const EscapeCase& c = GetParam();
    EXPECT_EQ(written(HtmlText{c.text}), c.html);
    EXPECT_EQ(written(CssStringText{c.text}), c.cssString);
    EXPECT_EQ(written(CssValueText{c.text}), c.cssValue);
    EXPECT_EQ(written(QueryWordText{c.text}), c.queryWord);
}

INSTANTIATE_TEST_SUITE_P(Table, Escapes, ::testing::ValuesIn(kEscapeCases), RowName());

}  // namespace
}  // namespace pelmora::testing
