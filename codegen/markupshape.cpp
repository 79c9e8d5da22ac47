#include "codegen/markupshape.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pelmora {

namespace {

// What the parser's rules say of a tag name (HTML's tree construction, as gumbo 0.10 has it).
enum TagFlag : std::uint32_t {
    kVoid = 1U << 0,          // never holds anything
    kFormatting = 1U << 1,    // kept on the list of formatting elements, opened again after it is closed
    kSpecial = 1U << 2,       // stops the search of an end tag of another name
    kScopeBoundary = 1U << 3,  // an element past which no end tag of another name reaches
    kMarker = 1U << 4,        // ends the list of formatting elements it opens inside itself
    kMerged = 1U << 5,        // html, head, body: one element, however often the text opens it
    kRawText = 1U << 6,       // its content is text up to its end tag
    kScriptText = 1U << 7,    // the same, with the script escapes
    kPlainText = 1U << 8,     // the rest of the text is its content
    kForeignRoot = 1U << 9,   // svg, math
    kIntegration = 1U << 10,  // a foreign element whose content is HTML again
    kBreakout = 1U << 11,     // leaves foreign content
    kClosesP = 1U << 12,      // closes an open p first
    kBlockEnd = 1U << 13,     // an end tag that closes its element when it is in scope
    kHeading = 1U << 14,
};

struct TagRule {
    std::string_view name;
    std::uint32_t flags;
};

// Sorted by name, for a binary search.
constexpr TagRule kTagRules[] = {
    {"a", kFormatting},
    {"address", kSpecial | kClosesP | kBlockEnd},
    {"annotation-xml", kSpecial | kScopeBoundary | kIntegration},
    {"applet", kSpecial | kScopeBoundary | kMarker | kBlockEnd},
    {"area", kVoid | kSpecial},
    {"article", kSpecial | kClosesP | kBlockEnd},
    {"aside", kSpecial | kClosesP | kBlockEnd},
    {"b", kFormatting | kBreakout},
    {"base", kVoid | kSpecial},
    {"basefont", kVoid | kSpecial},
    {"bgsound", kVoid | kSpecial},
    {"big", kFormatting | kBreakout},
    {"blockquote", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"body", kSpecial | kMerged | kBreakout},
    {"br", kVoid | kSpecial | kBreakout},
    {"button", kSpecial | kBlockEnd},
    {"caption", kSpecial | kScopeBoundary | kMarker},
    {"center", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"code", kFormatting | kBreakout},
    {"col", kVoid | kSpecial},
    {"colgroup", kSpecial},
    {"dd", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"desc", kSpecial | kScopeBoundary | kIntegration},
    {"details", kSpecial | kClosesP | kBlockEnd},
    {"dir", kSpecial | kClosesP | kBlockEnd},
    {"div", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"dl", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"dt", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"em", kFormatting | kBreakout},
    {"embed", kVoid | kSpecial | kBreakout},
    {"fieldset", kSpecial | kClosesP | kBlockEnd},
    {"figcaption", kSpecial | kClosesP | kBlockEnd},
    {"figure", kSpecial | kClosesP | kBlockEnd},
    {"font", kFormatting},
    {"footer", kSpecial | kClosesP | kBlockEnd},
    {"foreignobject", kSpecial | kScopeBoundary | kIntegration},
    {"form", kSpecial | kClosesP},
    {"frame", kVoid | kSpecial},
    {"frameset", kSpecial | kMerged},
    {"h1", kSpecial | kClosesP | kHeading | kBreakout},
    {"h2", kSpecial | kClosesP | kHeading | kBreakout},
    {"h3", kSpecial | kClosesP | kHeading | kBreakout},
    {"h4", kSpecial | kClosesP | kHeading | kBreakout},
    {"h5", kSpecial | kClosesP | kHeading | kBreakout},
    {"h6", kSpecial | kClosesP | kHeading | kBreakout},
    {"head", kSpecial | kMerged | kBreakout},
    {"header", kSpecial | kClosesP | kBlockEnd},
    {"hgroup", kSpecial | kClosesP | kBlockEnd},
    {"hr", kVoid | kSpecial | kBreakout},
    {"html", kSpecial | kScopeBoundary | kMerged},
    {"i", kFormatting | kBreakout},
    {"iframe", kSpecial | kRawText},
    {"image", kVoid},
    {"img", kVoid | kSpecial | kBreakout},
    {"input", kVoid | kSpecial},
    {"isindex", kVoid | kSpecial},
    {"keygen", kVoid | kSpecial},
    {"li", kSpecial | kClosesP | kBreakout},
    {"link", kVoid | kSpecial},
    {"listing", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"main", kSpecial | kClosesP | kBlockEnd},
    {"marquee", kSpecial | kScopeBoundary | kMarker | kBlockEnd},
    {"math", kForeignRoot},
    {"menu", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"menuitem", kVoid},
    {"meta", kVoid | kSpecial | kBreakout},
    {"mi", kSpecial | kScopeBoundary | kIntegration},
    {"mn", kSpecial | kScopeBoundary | kIntegration},
    {"mo", kSpecial | kScopeBoundary | kIntegration},
    {"ms", kSpecial | kScopeBoundary | kIntegration},
    {"mtext", kSpecial | kScopeBoundary | kIntegration},
    {"nav", kSpecial | kClosesP | kBlockEnd},
    {"nobr", kFormatting | kBreakout},
    {"noembed", kSpecial | kRawText},
    {"noframes", kSpecial | kRawText},
    {"noscript", kSpecial},
    {"object", kSpecial | kScopeBoundary | kMarker | kBlockEnd},
    {"ol", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"p", kSpecial | kClosesP | kBreakout},
    {"param", kVoid | kSpecial},
    {"plaintext", kSpecial | kClosesP | kPlainText},
    {"pre", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"ruby", kBreakout},
    {"s", kFormatting | kBreakout},
    {"script", kSpecial | kScriptText},
    {"section", kSpecial | kClosesP | kBlockEnd},
    {"select", kSpecial},
    {"small", kFormatting | kBreakout},
    {"source", kVoid | kSpecial},
    {"span", kBreakout},
    {"strike", kFormatting | kBreakout},
    {"strong", kFormatting | kBreakout},
    {"style", kSpecial | kRawText},
    {"sub", kBreakout},
    {"summary", kSpecial | kClosesP | kBlockEnd},
    {"sup", kBreakout},
    {"svg", kForeignRoot},
    {"table", kSpecial | kScopeBoundary | kBreakout},
    {"tbody", kSpecial},
    {"td", kSpecial | kScopeBoundary | kMarker},
    {"template", kSpecial | kScopeBoundary | kMarker},
    {"textarea", kSpecial | kRawText},
    {"tfoot", kSpecial},
    {"th", kSpecial | kScopeBoundary | kMarker},
    {"thead", kSpecial},
    {"title", kSpecial | kScopeBoundary | kRawText | kIntegration},
    {"tr", kSpecial},
    {"track", kVoid | kSpecial},
    {"tt", kFormatting | kBreakout},
    {"u", kFormatting | kBreakout},
    {"ul", kSpecial | kClosesP | kBlockEnd | kBreakout},
    {"var", kBreakout},
    {"wbr", kVoid | kSpecial},
    {"xmp", kSpecial | kClosesP | kRawText},
};

constexpr bool sortedByName() {
    for (std::size_t i = 1; i < std::size(kTagRules); ++i) {
        if (!(kTagRules[i - 1].name < kTagRules[i].name)) return false;
    }
    return true;
}
static_assert(sortedByName(), "kTagRules is searched by name");

std::uint32_t flagsOf(std::string_view name) {
    const auto* end = std::end(kTagRules);
    const auto* found = std::lower_bound(std::begin(kTagRules), end, name,
                                         [](const TagRule& rule, std::string_view n) { return rule.name < n; });
    return found != end && found->name == name ? found->flags : 0;
}

// The element a table implies under it (tbody and tr, or colgroup) count with it.
std::size_t weightOf(std::string_view name) { return name == "table" ? 3 : 1; }

// html and body, which the parser opens whatever the text says.
constexpr std::size_t kImplied = 2;

// How far down the open elements an end tag or an implied end is looked for; an element
// further down is taken to stay open, which only counts high.
constexpr std::size_t kSearchWindow = 64;

// Whether a start tag in a page's body has the parser open again the formatting elements
// closed before it (all but blocks, headings, list items, table parts and the head's elements).
bool reopensFormatting(std::string_view name, std::uint32_t flags) {
    constexpr std::string_view kNot[] = {"base",     "basefont", "bgsound", "body",     "caption", "col",  "colgroup",
                                         "dd",       "dt",       "form",    "frame",    "frameset", "head", "hr",
                                         "html",     "iframe",   "isindex", "li",       "link",    "meta", "noembed",
                                         "noframes", "noscript", "param",   "script",   "source",  "style", "table",
                                         "tbody",    "td",       "template", "textarea", "tfoot",   "th",   "thead",
                                         "title",    "tr",       "track"};
    if (flags & (kClosesP | kHeading)) return false;
    return std::find(std::begin(kNot), std::end(kNot), name) == std::end(kNot);
}

// The parser's stack of open elements and its list of formatting elements, as far as the
// nesting goes.
class Nesting {
public:
    std::size_t depth() const { return weight_ + liveSticky_ + kImplied; }

    // Text in the page's body: the parser opens the formatting elements closed before it again.
    void text() {
        if (!inForeignContent()) reopen();
    }

    // Whether the parser opened an HTML element of that name, whose content may be raw text.
    bool startTag(std::string_view name, std::size_t attributesHash, bool selfClosing) {
        if (inForeignContent()) {
            if (!(flagsOf(name) & kBreakout)) {
                // A foreign element may be an integration point under any name that can be one.
                if (!selfClosing) push(name, flagsOf(name) & (kSpecial | kScopeBoundary | kIntegration), attributesHash, true);
                return false;
            }
            while (inForeignContent()) popTo(stack_.size() - 1);
        }
        const std::uint32_t flags = flagsOf(name);
        if (flags & kMerged) return false;
        // A select takes options and scripts; an input or a text area ends it, and so does a part
        // of the table it stands in; any other tag is dropped.
        if (inSelect()) {
            if (name == "input" || name == "keygen" || name == "textarea" || (isTablePart(name) && tableOpen())) {
                closeSelect();
            } else if (name != "option" && name != "optgroup" && name != "select" && name != "script" &&
                       name != "template") {
                return false;
            }
        }
        // While a form is open outside a template the parser drops a form tag whole, the p it
        // would close included.
        if (name == "form") {
            if (formOpen_ && templates_ == 0) return false;
            if (templates_ == 0) formOpen_ = true;
        }
        closeBefore(name, flags);
        if (reopensFormatting(name, flags)) reopen();
        if (flags & kForeignRoot) {
            if (!selfClosing) push(name, flags, attributesHash, true);
            return false;
        }
        if (name == "select" && closeSelect()) return false;
        if (flags & kVoid) return false;
        push(name, flags, attributesHash, false);
        return true;
    }

    // `bare`: nothing but the name between "</" and ">".
    void endTag(std::string_view name, bool bare) {
        // The parser matches an end tag to a foreign element by the whole text inside the tag,
        // and the element by its name up to the first space character of C (a vertical tab too).
        if (inForeignContent() && bare) {
            for (std::size_t i = stack_.size(), seen = 0; i-- > 0 && seen < kSearchWindow && stack_[i].foreign; ++seen) {
                const std::string_view open = stack_[i].name;
                if (open.substr(0, open.find('\v')) == name) return popTo(i);
            }
        }
        const std::uint32_t flags = flagsOf(name);
        if (flags & kMerged || name == "br") return;
        // A select ends only at its own end, or at one of the table it stands in.
        if (inSelect() && name != "option" && name != "optgroup" && name != "select" && name != "template") {
            if (!isTablePart(name) || !tableOpen()) return;
            closeSelect();
        }
        if (flags & kFormatting) return closeFormatting(name);
        // The parser takes a form out from under the elements still open in it, which stay as deep.
        if (name == "form" && templates_ == 0) formOpen_ = false;
        if (name == "form" || name == "option" || name == "optgroup") {
            if (!stack_.empty() && !stack_.back().foreign && stack_.back().name == name) popTo(stack_.size() - 1);
            return;
        }
        if (name == "select") {
            closeSelect();
            return;
        }
        if (flags & kHeading) return closeInScope([](const Open& open) { return open.flags & kHeading; }, kScopeBoundary);
        if (isTablePart(name)) {
            // Outside a table the parser never opened them.
            if (!tableOpen()) return;
            return closeInScope([name](const Open& open) { return !open.foreign && open.name == name; }, 0, isTableBoundary);
        }
        if (name == "p") return closeP();
        if (name == "li") {
            return closeInScope([](const Open& open) { return open.name == "li"; }, kScopeBoundary, isListBoundary);
        }
        if (flags & kBlockEnd || name == "dd" || name == "dt") {
            return closeInScope([name](const Open& open) { return !open.foreign && open.name == name; }, kScopeBoundary);
        }
        // Any other end tag closes its element unless a special one is open above it. The parser
        // tells elements apart by the tags it knows: an end tag of a name it does not know closes
        // the last element of any such name.
        const bool unknown = isUnknown(name);
        closeInScope([name, unknown](const Open& open) { return !open.foreign && (unknown ? open.unknown : open.name == name); },
                     kSpecial);
    }

    bool inForeignContent() const {
        return !stack_.empty() && stack_.back().foreign && !(stack_.back().flags & kIntegration);
    }

private:
    struct Open {
        std::string name;
        std::uint32_t flags;
        std::size_t weight;
        bool foreign;
        bool unknown;             // a name the parser knows no tag of
        std::size_t entry;        // a formatting element's entry on the list, or 0
        std::size_t stickyBelow;  // how long the sticky list was when it opened
    };
    // An entry on the parser's list of formatting elements: alike ones, after the same marker,
    // are kept three at most.
    struct Entry {
        std::size_t alike;
        std::size_t nameKey;
        std::string name;
        bool listed = true;
    };
    // A formatting element closed by another element's end, which the parser opens again.
    struct Sticky {
        std::size_t entry;
        std::size_t stackSize;  // the open elements when it was closed
        bool live;
    };

    static std::size_t nameKey(std::string_view name) { return std::hash<std::string_view>{}(name); }
    static bool isUnknown(std::string_view name) {
        return gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size())) == GUMBO_TAG_UNKNOWN;
    }
    static bool isTablePart(std::string_view name) {
        return name == "table" || name == "tbody" || name == "thead" || name == "tfoot" || name == "tr" ||
               name == "td" || name == "th" || name == "caption" || name == "colgroup";
    }
    static bool isTableBoundary(const Open& open) {
        return !open.foreign && (open.name == "table" || open.name == "template" || open.name == "html");
    }
    static bool isListBoundary(const Open& open) { return open.name == "ol" || open.name == "ul"; }
    static bool never(const Open&) { return false; }

    void push(std::string_view name, std::uint32_t flags, std::size_t attributesHash, bool foreign) {
        std::size_t entry = 0;
        if (flags & kFormatting && !foreign) {
            const std::size_t alike = (nameKey(name) ^ (attributesHash * 0x9E3779B97F4A7C15ULL)) + markers_;
            entry = list(alike, nameKey(name), name);
        }
        stack_.push_back({std::string(name), flags, weightOf(name), foreign, isUnknown(name), entry, sticky_.size()});
        weight_ += stack_.back().weight;
        if (flags & kMarker) ++markers_;
        if (!foreign && name == "template") ++templates_;
    }

    // Puts a formatting element on the list; a fourth alike one takes the first off it.
    std::size_t list(std::size_t alike, std::size_t name, std::string_view text) {
        entries_.push_back({alike, name, std::string(text)});
        const std::size_t entry = entries_.size();
        std::deque<std::size_t>& same = alike_[alike];
        same.push_back(entry);
        if (same.size() > 3) {
            unlist(same.front());
        }
        return entry;
    }

    void unlist(std::size_t entry) {
        Entry& listed = entries_[entry - 1];
        if (!listed.listed) return;
        listed.listed = false;
        std::deque<std::size_t>& same = alike_[listed.alike];
        same.erase(std::find(same.begin(), same.end(), entry));
        const auto sticky = stickyOf_.find(entry);
        if (sticky != stickyOf_.end() && sticky_[sticky->second].live) {
            sticky_[sticky->second].live = false;
            --liveSticky_;
        }
    }

    // Pops the top element; a formatting element closed by another end stays on the list.
    void pop(bool byOwnEnd) {
        const Open open = std::move(stack_.back());
        stack_.pop_back();
        weight_ -= open.weight;
        if (!open.foreign && open.name == "template") --templates_;
        if (open.flags & kMarker) {
            // The parser clears its list of formatting elements back to the marker.
            --markers_;
            dropStickyTo(open.stickyBelow);
            for (const std::size_t entry : pending_) unlist(entry);
            pending_.clear();
        }
        if (open.entry == 0) return;
        if (byOwnEnd) {
            unlist(open.entry);
        } else if (entries_[open.entry - 1].listed) {
            pending_.push_back(open.entry);
        }
    }

    void popTo(std::size_t index) {
        while (stack_.size() > index + 1) pop(false);
        pop(true);
        for (const std::size_t entry : pending_) {
            stickyOf_[entry] = sticky_.size();
            sticky_.push_back({entry, stack_.size(), true});
            ++liveSticky_;
        }
        pending_.clear();
    }

    void dropStickyTo(std::size_t size) {
        while (sticky_.size() > size) {
            const Sticky last = sticky_.back();
            sticky_.pop_back();
            stickyOf_.erase(last.entry);
            if (last.live) {
                --liveSticky_;
                unlist(last.entry);
            }
        }
    }

    // The formatting elements closed since the last marker, opened again in order.
    void reopen() {
        std::size_t from = 0;
        for (std::size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i].flags & kMarker) {
                from = stack_[i].stickyBelow;
                break;
            }
        }
        if (liveSticky_ == 0 || sticky_.size() <= from) return;
        std::vector<Sticky> reopened(sticky_.begin() + static_cast<std::ptrdiff_t>(from), sticky_.end());
        for (const Sticky& sticky : reopened) {
            stickyOf_.erase(sticky.entry);
            if (sticky.live) --liveSticky_;
        }
        sticky_.resize(from);
        for (const Sticky& sticky : reopened) {
            if (!sticky.live) continue;
            const Entry& entry = entries_[sticky.entry - 1];
            stack_.push_back({entry.name, flagsOf(entry.name), 1, false, false, sticky.entry, sticky_.size()});
            weight_ += 1;
        }
    }

    // Looks for the element from the top, past nothing `stopFlags` or `stops` names; closes it
    // and everything above it when found.
    template <typename Matches>
    void closeInScope(Matches matches, std::uint32_t stopFlags, bool (*stops)(const Open&) = never) {
        for (std::size_t i = stack_.size(), seen = 0; i-- > 0 && seen < kSearchWindow; ++seen) {
            if (matches(stack_[i])) return popTo(i);
            if (stack_[i].flags & stopFlags || stops(stack_[i])) return;
        }
    }

    void closeP() {
        closeInScope([](const Open& open) { return !open.foreign && open.name == "p"; }, kScopeBoundary,
                     [](const Open& open) { return open.name == "button"; });
    }

    // The end of a formatting element: closed with what is above it unless a special element
    // is; one only on the list is dropped from it, unless elements opened since may hold its
    // copy.
    void closeFormatting(std::string_view name) {
        // The parser takes the one of that name put on its list last.
        const std::size_t wanted = nameKey(name);
        std::optional<std::size_t> sticky;
        for (std::size_t i = sticky_.size(), seen = 0; i-- > 0 && seen < kSearchWindow; ++seen) {
            if (sticky_[i].live && entries_[sticky_[i].entry - 1].nameKey == wanted) {
                sticky = i;
                break;
            }
        }
        std::optional<std::size_t> open;
        bool specialAbove = false;
        bool outOfScope = false;
        for (std::size_t i = stack_.size(), seen = 0; i-- > 0 && seen < kSearchWindow; ++seen) {
            if (stack_[i].name == name && !stack_[i].foreign) {
                open = i;
                break;
            }
            outOfScope = outOfScope || (stack_[i].flags & kScopeBoundary);
            specialAbove = specialAbove || (stack_[i].flags & kSpecial);
        }
        const bool stickyIsLater = sticky && (!open || sticky_[*sticky].entry > stack_[*open].entry);
        if (stickyIsLater) {
            if (stack_.size() <= sticky_[*sticky].stackSize) unlist(sticky_[*sticky].entry);
            return;
        }
        if (!open || outOfScope) return;
        if (!specialAbove) return popTo(*open);
        // The parser moves the elements about: the formatting element leaves its list and the
        // stack, and so may those above it that are no special elements. The nesting is taken to
        // stay, and no end tag finds them again.
        unlist(stack_[*open].entry);
        for (std::size_t i = *open; i < stack_.size(); ++i) {
            if (i != *open && stack_[i].flags & kSpecial) continue;
            stack_[i].name.clear();
            stack_[i].unknown = false;
        }
    }

    // What a start tag closes before it opens.
    void closeBefore(std::string_view name, std::uint32_t flags) {
        if (name == "a" || name == "nobr") closeFormatting(name);
        if (name == "li") closeListItem([](const Open& open) { return open.name == "li"; });
        if (name == "dd" || name == "dt") {
            closeListItem([](const Open& open) { return open.name == "dd" || open.name == "dt"; });
        }
        if (flags & kClosesP) closeP();
        if (flags & kHeading && !stack_.empty() && stack_.back().flags & kHeading) popTo(stack_.size() - 1);
        if (name == "button") {
            closeInScope([](const Open& open) { return open.name == "button"; }, kScopeBoundary);
        }
        if ((name == "option" || name == "optgroup") && !stack_.empty() && stack_.back().name == "option") {
            popTo(stack_.size() - 1);
        }
        if (name == "optgroup" && !stack_.empty() && stack_.back().name == "optgroup") popTo(stack_.size() - 1);
        // The parts of a table close each other inside one; elsewhere the parser drops them.
        if (!isTablePart(name) || !tableOpen()) return;
        if (name == "td" || name == "th") {
            closeInScope([](const Open& open) { return open.name == "td" || open.name == "th"; }, 0,
                         [](const Open& open) { return isTableBoundary(open) || isRowOrSection(open); });
        }
        if (name == "tr") {
            closeInScope([](const Open& open) { return open.name == "tr"; }, 0,
                         [](const Open& open) { return isTableBoundary(open) || isSection(open); });
        }
        if (name == "tbody" || name == "thead" || name == "tfoot") {
            closeInScope([](const Open& open) { return isSection(open); }, 0, isTableBoundary);
        }
    }

    bool tableOpen() const {
        for (std::size_t i = stack_.size(), seen = 0; i-- > 0 && seen < kSearchWindow; ++seen) {
            if (!stack_[i].foreign && stack_[i].name == "table") return true;
        }
        return false;
    }

    static bool isSection(const Open& open) {
        return open.name == "tbody" || open.name == "thead" || open.name == "tfoot";
    }
    static bool isRowOrSection(const Open& open) { return open.name == "tr" || isSection(open); }

    // An li, dd or dt closes the one open below it, unless a special element other than
    // address, div or p is in between.
    template <typename Matches>
    void closeListItem(Matches matches) {
        for (std::size_t i = stack_.size(), seen = 0; i-- > 0 && seen < kSearchWindow; ++seen) {
            const Open& open = stack_[i];
            if (matches(open)) return popTo(i);
            if (open.flags & kSpecial && open.name != "address" && open.name != "div" && open.name != "p") return;
        }
    }

    bool inSelect() const {
        for (std::size_t i = stack_.size(), seen = 0; i-- > 0 && seen < kSearchWindow; ++seen) {
            if (stack_[i].foreign) return false;
            if (stack_[i].name == "select") return true;
            if (stack_[i].name != "option" && stack_[i].name != "optgroup") return false;
        }
        return false;
    }

    // Closes an open select with the options above it; whether there was one.
    bool closeSelect() {
        for (std::size_t i = stack_.size(), seen = 0; i-- > 0 && seen < kSearchWindow; ++seen) {
            const Open& open = stack_[i];
            if (open.name == "select") {
                popTo(i);
                return true;
            }
            if (open.name != "option" && open.name != "optgroup") return false;
        }
        return false;
    }

    std::vector<Open> stack_;
    std::size_t weight_ = 0;
    std::size_t markers_ = 0;
    std::size_t templates_ = 0;
    bool formOpen_ = false;  // the parser's form element pointer is set
    std::vector<Entry> entries_;  // every formatting element listed, by its number less one
    std::unordered_map<std::size_t, std::deque<std::size_t>> alike_;
    std::vector<Sticky> sticky_;
    std::unordered_map<std::size_t, std::size_t> stickyOf_;  // a listed entry's place in sticky_
    std::size_t liveSticky_ = 0;
    std::vector<std::size_t> pending_;  // formatting elements closed by the pops under way
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view lowerPrefix) {
    if (text.size() - at < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
        if (lowered(text[at + i]) != lowerPrefix[i]) return false;
    }
    return true;
}

constexpr std::size_t kNone = std::string_view::npos;

// One tag as the tokenizer reads it.
struct Tag {
    std::string name;
    std::size_t attributes = 0;
    std::size_t attributesHash = 0;
    bool selfClosing = false;
    bool bare = false;        // the name ends at the ">"
    std::size_t end = kNone;  // past its ">"; none when the text ends inside it
};

// The tag whose name starts at `at`, up to its ">", quoted values and all.
Tag readTag(std::string_view text, std::size_t at) {
    Tag tag;
    std::size_t i = at;
    while (i < text.size() && !isBlank(text[i]) && text[i] != '/' && text[i] != '>') tag.name.push_back(lowered(text[i++]));
    tag.bare = i < text.size() && text[i] == '>';
    const std::size_t attributesStart = i;
    while (i < text.size()) {
        const char c = text[i];
        if (isBlank(c)) {
            ++i;
        } else if (c == '>') {
            tag.attributesHash = std::hash<std::string_view>{}(text.substr(attributesStart, i - attributesStart));
            tag.end = i + 1;
            return tag;
        } else if (c == '/') {
            ++i;
            if (i < text.size() && text[i] == '>') tag.selfClosing = true;
        } else {
            ++tag.attributes;
            ++i;  // a name may start with "="
            while (i < text.size() && !isBlank(text[i]) && text[i] != '/' && text[i] != '>' && text[i] != '=') ++i;
            while (i < text.size() && isBlank(text[i])) ++i;
            if (i == text.size() || text[i] != '=') continue;
            ++i;
            while (i < text.size() && isBlank(text[i])) ++i;
            if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                const std::size_t close = text.find(text[i], i + 1);
                if (close == kNone) return tag;
                i = close + 1;
            } else {
                while (i < text.size() && !isBlank(text[i]) && text[i] != '>') ++i;
            }
        }
    }
    return tag;
}

bool endsName(std::string_view text, std::size_t at) { return at == text.size() || isBlank(text[at]) || text[at] == '/' || text[at] == '>'; }

// Where "</name" followed by the end of a name starts, from `from`; none if it never comes.
std::size_t findEndTag(std::string_view text, std::size_t from, std::string_view name) {
    for (std::size_t at = text.find("</", from); at != kNone; at = text.find("</", at + 1)) {
        if (startsWithIgnoringCase(text, at + 2, name) && endsName(text, at + 2 + name.size())) return at;
    }
    return kNone;
}

// The end of a script's content, through its escapes ("<!--", a "<script>" inside them).
std::size_t findScriptEnd(std::string_view text, std::size_t from) {
    enum { Data, Escaped, DoubleEscaped } state = Data;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (state != Data && text.compare(i, 3, "-->") == 0) {
            state = Data;
            i += 2;
            continue;
        }
        if (text[i] != '<') continue;
        if (state == Data && text.compare(i, 4, "<!--") == 0) {
            state = Escaped;
            i += 1;  // the "--" may be the start of "-->"
            continue;
        }
        const bool closing = i + 1 < text.size() && text[i + 1] == '/';
        const std::size_t nameAt = i + (closing ? 2 : 1);
        if (!startsWithIgnoringCase(text, nameAt, "script") || !endsName(text, nameAt + 6)) continue;
        if (closing && state != DoubleEscaped) return i;
        if (closing) state = Escaped;
        if (!closing && state == Escaped) state = DoubleEscaped;
    }
    return kNone;
}

// Past the end of the comment whose "<!--" is at `at`; none when it runs to the end.
std::size_t commentEnd(std::string_view text, std::size_t at) {
    const std::size_t body = at + 4;
    if (text.compare(body, 1, ">") == 0) return body + 1;
    if (text.compare(body, 2, "->") == 0) return body + 2;
    const std::size_t dashes = text.find("-->", body);
    const std::size_t bang = text.find("--!>", body);
    if (dashes == kNone && bang == kNone) return kNone;
    return dashes < bang ? dashes + 3 : bang + 4;
}

std::size_t pastNext(std::string_view text, char c, std::size_t from) {
    const std::size_t at = text.find(c, from);
    return at == kNone ? kNone : at + 1;
}

}  // namespace

MarkupShape measureMarkup(std::string_view html, MarkupBounds bounds) {
    MarkupShape shape;
    Nesting nesting;
    const auto reached = [&](std::size_t depth, std::size_t at) {
        if (depth > shape.nesting) {
            shape.nesting = depth;
            shape.nestingAt = at;
        }
    };
    reached(kImplied, 0);
    std::size_t i = 0;
    while (i != kNone && i < html.size()) {
        const std::size_t open = html.find('<', i);
        if (open != i) nesting.text();
        if (open == kNone || open + 1 == html.size()) break;
        const char next = html[open + 1];
        if (next == '!') {
            if (html.compare(open, 4, "<!--") == 0) {
                i = commentEnd(html, open);
            } else if (html.compare(open, 9, "<![CDATA[") == 0 && nesting.inForeignContent()) {
                const std::size_t end = html.find("]]>", open + 9);
                i = end == kNone ? kNone : end + 3;
            } else {
                i = pastNext(html, '>', open + 2);
            }
            continue;
        }
        if (next == '?') {
            i = pastNext(html, '>', open + 2);
            continue;
        }
        if (next == '/') {
            if (open + 2 < html.size() && isAsciiLetter(html[open + 2])) {
                const Tag tag = readTag(html, open + 2);
                if (tag.end == kNone) break;
                if (tag.attributes > shape.attributes) {
                    shape.attributes = tag.attributes;
                    shape.attributesAt = open;
                    if (shape.attributes > bounds.attributes) break;
                }
                nesting.endTag(tag.name, tag.bare);
                // A "</p>" or "</br>" the parser takes for an element of its own.
                reached(nesting.depth() + 1, open);
                if (shape.nesting > bounds.nesting) break;
                i = tag.end;
            } else if (open + 2 < html.size() && html[open + 2] == '>') {
                i = open + 3;
            } else {
                i = pastNext(html, '>', open + 2);
            }
            continue;
        }
        if (!isAsciiLetter(next)) {
            i = open + 1;
            continue;
        }
        const Tag tag = readTag(html, open + 1);
        if (tag.end == kNone) break;
        if (tag.attributes > shape.attributes) {
            shape.attributes = tag.attributes;
            shape.attributesAt = open;
            if (shape.attributes > bounds.attributes) break;
        }
        const bool opened = nesting.startTag(tag.name, tag.attributesHash, tag.selfClosing);
        // A void element, and the content of the one just opened, are one more level down; an
        // isindex is a form holding a label holding an input.
        reached(nesting.depth() + (tag.name == "isindex" ? 3 : 1), open);
        if (shape.nesting > bounds.nesting) break;
        i = tag.end;
        if (!opened) continue;
        const std::uint32_t flags = flagsOf(tag.name);
        if (flags & kPlainText) break;
        if (flags & kScriptText) i = findScriptEnd(html, i);
        if (flags & kRawText) i = findEndTag(html, i, tag.name);
    }
    return shape;
}

}  // namespace pelmora
