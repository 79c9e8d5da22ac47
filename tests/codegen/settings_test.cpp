/*
 * Checks the table of settings: settingFields lists each window control in window order with its
 * name, a pointer to its std::string member of Settings, a kind, its choices and a default, and
 * findSettingField finds an entry by exact name. Further tests check that each default fits its
 * kind, that layoutOf reads chkxiandai, and the shape of the default custom code and shop address.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "codegen/linelist.h"
#include "codegen/settings.h"
#include "codegen/wholenumber.h"

namespace pelmora::testing {
namespace {

TEST(Settings, FieldsAreTheWindowControlsWithTheirDefaults) {
    const Settings defaults = defaultSettings();
    // A nullptr default is not compared here; the custom code's default is checked on its own
    // below.
    const std::pair<const char*, const char*> expected[] = {
        {"edtdizhi", "http://pelmora.taobao.com"},
        {"edtgaodu", "35"}, {"edtguanjianzi", "Zorvik"}, {"edtguanjianzise", "#ccc"},
        {"edtsexi", "#f30"}, {"edtreci", "Quellox|Brindova|Zorvik"}, {"edtrecise", "#000"},
        {"edtwenbenkuan", "200"}, {"edtwenbense", "#fff"}, {"cbbxiankuan", "0"},
        {"edtwenbenbeijing", "none"}, {"edtwenbentukuan", "0"}, {"edtanniukuan", "75"},
        {"edtanniuwenzi", "Search"}, {"edtwenzise", "#fff"}, {"edtanniubeijing", "none"},
        {"mmozidingyi", nullptr}, {"edtzidingyikuan", "950"}, {"edtzidingyigao", "150"},
        {"edtyoubianju", "0"}, {"edtdingbianju", "0"}, {"chkxiandai", "0"},
    };
    ASSERT_EQ(settingFields().size(), std::size(expected));
    // Addresses of the Settings members the fields point to; two fields sharing a member would
    // leave the set smaller than the table.
    std::set<const std::string*> members;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const SettingField& field = settingFields()[i];
        EXPECT_EQ(field.name, expected[i].first);
        if (expected[i].second) {
            // field.text is a pointer to a std::string member of Settings, applied to an object
            // with .*.
            EXPECT_EQ(defaults.*field.text, expected[i].second) << field.name;
        }
        // The lookup must return the table's own entry, compared by address, not an equal copy.
        EXPECT_EQ(findSettingField(field.name), &field);
        members.insert(&(defaults.*field.text));
    }
    EXPECT_EQ(members.size(), std::size(expected)) << "each name has its own member";
    // Lookup is case-sensitive, and an empty name finds nothing.
    EXPECT_EQ(findSettingField("edtDizhi"), nullptr);
    EXPECT_EQ(findSettingField(""), nullptr);
}

TEST(Settings, OnlyTheLayoutIsAChoiceOfTexts) {
    for (const SettingField& field : settingFields()) {
        if (field.name == "chkxiandai") {
            ASSERT_EQ(field.choices.size(), 2u);
            EXPECT_EQ(field.choices[0], "0");
            EXPECT_EQ(field.choices[1], "1");
        } else {
            EXPECT_TRUE(field.choices.empty()) << field.name;
        }
        // A field is of kind Choice exactly when it lists choices.
        EXPECT_EQ(field.kind == SettingKind::Choice, !field.choices.empty()) << field.name;
    }
}

// A default the window could not show, or the preview would refuse, is a fault of the table.
TEST(Settings, EachDefaultIsWhatItsKindHolds) {
    for (const SettingField& field : settingFields()) {
        const std::string_view text = field.defaultText;
        switch (field.kind) {
            case SettingKind::Text:
                EXPECT_EQ(text.find_first_of("\r\n"), std::string_view::npos) << field.name;
                break;
            // A multi-line default must split into more than one line, which the three-line custom
            // code does.
            case SettingKind::MultiLineText: EXPECT_GT(splitLines(text).size(), 1u) << field.name; break;
            case SettingKind::WholeNumber: EXPECT_TRUE(tryParseWholeNumber(text).has_value()) << field.name; break;
            case SettingKind::Colour:
                // A colour default is '#' then 3 or 6 lower-case hex digits: "#f30" passes, "#F30"
                // or "f30" would fail.
                EXPECT_TRUE((text.size() == 4 || text.size() == 7) && text[0] == '#' &&
                            text.find_first_not_of("0123456789abcdef", 1) == std::string_view::npos)
                    << field.name;
                break;
            case SettingKind::Choice:
                EXPECT_NE(std::find(field.choices.begin(), field.choices.end(), text), field.choices.end()) << field.name;
                break;
        }
    }
}

TEST(Settings, TheLayoutIsModernOnlyWhenChosen) {
    Settings s = defaultSettings();
    // The default gives Classic, "1" gives Modern and setting "0" again gives Classic.
    EXPECT_EQ(layoutOf(s), Layout::Classic);
    s.chkxiandai = "1";
    EXPECT_EQ(layoutOf(s), Layout::Modern);
    s.chkxiandai = "0";
    EXPECT_EQ(layoutOf(s), Layout::Classic);
}

TEST(Settings, DefaultCustomCodeIsOneImageOverThreeLines) {
    const std::string code = defaultSettings().mmozidingyi;
    const auto lines = splitLines(code);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "<img ");
    EXPECT_TRUE(lines[1].starts_with("src=\"https://"));
    EXPECT_TRUE(lines[2].ends_with("alt=\" 01.jpg\" />"));
    // The first LF stands right after the first CR, so the lines are joined by CR LF, and the code
    // ends without a break.
    EXPECT_EQ(code.find('\n'), code.find('\r') + 1) << "lines joined by CR LF";
    EXPECT_FALSE(code.ends_with("\n"));
}

TEST(Settings, DefaultShopAddressIsAPlainHttpShopHome) {
    const std::string address = defaultSettings().edtdizhi;
    EXPECT_TRUE(address.starts_with("http://"));
    EXPECT_TRUE(address.ends_with(".taobao.com"));
    EXPECT_EQ(address.find('/', 7), std::string::npos);
}

}  // namespace
}  // namespace pelmora::testing
