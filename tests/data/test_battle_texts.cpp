// The battle text store, message markup and tags, and item display names, with hostile texts.
#include <gtest/gtest.h>

#include "data/battle_message.h"
#include "data/btText.h"
#include "data/item_names.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
using namespace tovel::data;

namespace {

// Checks how battle texts are loaded and looked up, how message tags are filled in, and how item
// names are put together. The fixture tests write small tables into the scratch folder and reset
// the game data, so the next lookup reads the new files. The formatter and key name tests need no
// tables and run without the fixture.
class BattleTexts : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"texts"; }
};

std::wstring wide(const battle_text_entry_t* e)
{
    // A null entry gives an empty text here, so a failed lookup shows up as a mismatch rather than
    // a crash.
    const tovel::shared_wstring& w = battle_text_wide(e);
    return std::wstring(w.c_str(), size_t(w.length()));
}

std::wstring str(const tovel::shared_wstring& w) { return std::wstring(w.c_str(), size_t(w.length())); }

} // namespace

TEST_F(BattleTexts, TablesMergeAndVariantsKeepTheirOrder)
{
    write_texts(L"btText", {{1, {{5, {"one"}}, {6, {"a", "b", "c"}}}}});
    write_texts(L"btTextItem", {{1, {{6, {"d", "e"}}, {7, {"single"}}}}});
    EXPECT_EQ(wide(get_battle_text(1, 5)), L"one");
    EXPECT_EQ(wide(get_battle_text(1, 6)), L"d") << "the later table's main text";
    // The expected results fit one list in load order, a b c d e, numbered from 0: 2 is c, 4 is e,
    // and 5 is past the end. Only the main text moves to the later table's d.
    EXPECT_EQ(wide(get_battle_text_variant(1, 6, 2)), L"c");
    EXPECT_EQ(wide(get_battle_text_variant(1, 6, 4)), L"e");
    EXPECT_EQ(get_battle_text_variant(1, 6, 5), nullptr);
    // An entry with a single text has no variant 1; asking for one gives null, not the main text.
    EXPECT_EQ(get_battle_text_variant(1, 5, 1), nullptr);
    EXPECT_EQ(get_battle_text(9, 5), nullptr);
    EXPECT_EQ(battle_text_wide(nullptr).length(), 0);
    // The narrow form of the same text, and an empty one for no entry.
    const tovel::shared_string& narrow = battle_text_narrow(get_battle_text(1, 7));
    EXPECT_EQ(std::string(narrow.c_str(), size_t(narrow.length())), "single");
    EXPECT_EQ(battle_text_narrow(nullptr).length(), 0);
}

TEST_F(BattleTexts, BadTablesAreLoggedAndSkipped)
{
    encoder_t root = encoder_create_object(true);
    encoder_put_key(root, "1");
    encoder_t group = pack_begin_object(root);
    encoder_put_key(group, "4");
    // A bare number is neither a text nor a list, so entry 4 is dropped with a warning, while its
    // neighbour 5 still loads.
    pack_int(group, 12);
    encoder_put_key(group, "5");
    encoder_t a = pack_begin_array(group);
    pack_int(a, 7);
    pack_int(a, 8);
    pack_end_array(a);
    pack_end_object(group);
    encoder_put_key(root, "2");
    // Category 2 is a number where an object of entries belongs, which gives the group warning.
    pack_int(root, 3);
    write_file(folder + L"\\btTextRace.dat", encoder_finish(root));
    write_file(folder + L"\\btTextSkill.dat", {1, 2, 3});
    // write_file does not reset the game data as write_texts does, so it is done by hand.
    reset_game_data();
    // The capture must start before the first lookup, because that lookup loads the tables and
    // writes the warnings.
    log_capture log(folder);
    // Numbers inside a list are accepted and become text, so variant 1 of 7, 8 reads "8".
    EXPECT_EQ(wide(get_battle_text_variant(1, 5, 1)), L"8");
    EXPECT_EQ(get_battle_text(1, 4), nullptr);
    std::wstring text = log.text();
    EXPECT_NE(text.find(L"battle\\btText(180): warning: btTextRace unknown value type. 4"), std::wstring::npos) << text;
    EXPECT_NE(text.find(L"battle\\btText(184): warning: btTextRace unknown group type."), std::wstring::npos);
    EXPECT_NE(text.find(L"battle\\btText(191): warning: btText load error."), std::wstring::npos);
    EXPECT_NE(text.find(L"btTextSkill unknown root type."), std::wstring::npos);
}

TEST_F(BattleTexts, TextIds)
{
    // A zero in either argument gives id 0 here.
    EXPECT_EQ(battle_text_id(0, 1), 0u);
    EXPECT_EQ(battle_text_id(25, 0), 0u);
    EXPECT_EQ(battle_text_id(25, 1), 0x08100014u);
}

TEST_F(BattleTexts, MarkersAndTags)
{
    // The sword's name holds $& and $1, which a regex replacement would expand; they must come out
    // unchanged.
    write_texts(L"btText", {{1, {{10, {"Hero"}}, {0x02000001, {"$& sword $1"}}, {0x01000002, {"Trap"}}}},
                            {2, {{1, {"<wab><d1><i12><unit> hits <item> and <item> <item2> <num>"}}}}});
    // The first pass turns <wab> into ab and drops <d1>. The other tags stay for the replace calls
    // below.
    battle_message_t m = expand_text_tags(1, 0);
    EXPECT_EQ(m.text, L"ab<i12><unit> hits <item> and <item> <item2> <num>");
    replace_unit_tag_by_side(m, 10);
    replace_object_tag(m, 0x02000001);
    // The call before this one filled both <item> tags. This id has no text in the tables, and
    // <item2> and the count of 1 stay as they are.
    replace_object_tag(m, 0x09000001);
    replace_num_tag(m, -5);
    EXPECT_EQ(m.text, L"ab<i12>[80ffff]Hero[] hits [ffff40]$& sword $1[] and [ffff40]$& sword $1[] <item2> -5");
    EXPECT_EQ(m.item_tags_used, 1);
    replace_unit_tag(m, 99, L"[ff8000]");
    battle_message_t u;
    u.text = L"<unit>";
    replace_unit_tag(u, 99, L"[ff8000]");
    // Unit 99 has no name, so only the colour and its closing [] remain.
    EXPECT_EQ(u.text, L"[ff8000][]");
    EXPECT_EQ(replace_text_tag(u, 8, L"x", nullptr).text, L"[ff8000][]");
}

TEST_F(BattleTexts, ItemNamesWithWordsLevelsAndLocks)
{
    tovel::info::unitinf_t sword = equipment(0x21000001, 7, 0x01 | 0x08);
    tovel::info::unitinf_t mail = equipment(0x21000002, 8, 0x01);
    // Without flag 0x01 the item is unidentified, so its long name comes from the format at index
    // 4 of text 105.
    tovel::info::unitinf_t hidden = equipment(0x21000003, 8, 0x00);
    hidden.base_id = 0x21000050;
    write_table<tovel::info::unitinf_t>(L"btUnit", {sword, mail, hidden});
    write_texts(L"btText",
                {{0,
                  {{267, {"w0", "w1", "w2", "Late1", "AltLate1", "First1", "AltFirst1"}},
                   {269, {"v0", "v1", "v2", "Late3", "AltLate3", "First3", "AltFirst3"}},
                   {268, {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "Mark"}},
                   {105, {"???", "u1", "u2", "u3", "Unknown %s %n"}}}},
                 {1,
                  {{0x21000001, {"Sword", "d1", "AltSword", "SpecialSword", "Special1"}},
                   {0x21000002, {"Mail"}},
                   {0x21000050, {"Armour"}}}}});
    item_t s(tovel::tables::btUnit.find(0x21000001), 2);
    s.appends[0] = 1;
    s.appends[1] = 3;
    s.level = -2;
    // Append 1 takes its words from text 267 and append 3 from 269. The long name uses index 5 in
    // front and index 3 behind, the short name index 3 in both places.
    EXPECT_EQ(str(compose_long_name(s, false)), L"First1Sword-Late3");
    EXPECT_EQ(str(compose_short_name(s, false)), L"Late1-Sword-Late3");
    s.owner = 10;
    s.flags |= item_locked;
    // Decoration adds the icon code and colour in front, then the level and the closing [] behind.
    EXPECT_EQ(str(compose_long_name(s, true)), L"{00}[ff8080]First1Sword-Late3 -2[]");
    // The alternative name: its own word variants, no separator between two different variants,
    // no decoration or level, and the special name while append 1 gives a special description.
    EXPECT_EQ(str(compose_text_alt(s)), L"AltFirst1SpecialSword-AltLate3");
    s.appends[0] = 3;
    s.appends[1] = 0;
    EXPECT_EQ(str(compose_text_alt(s)), L"AltFirst3AltSword") << "no special description for append 3";

    item_t m(tovel::tables::btUnit.find(0x21000002), 2);
    m.flags |= item_mark;
    // Mark is index 10 of text 268 and goes in front of the name without a separator.
    EXPECT_EQ(str(compose_text(m, 0, 5, 10, 3, 8, false, true, false)), L"MarkMail");

    item_t h(tovel::tables::btUnit.find(0x21000003), 1);
    h.level = 3;
    EXPECT_EQ(str(compose_long_name(h, true)), L"{00}Unknown %s %n") << "a hostile format shows as written";
    EXPECT_EQ(str(compose_text_plain(h)), L"") << "no name text of its own";
    EXPECT_EQ(str(compose_long_name(item_t{}, true)), L"");
    // Empty braces and hex codes in either case are removed; {zz} is not hex, so it stays.
    EXPECT_EQ(strip_icon_codes(std::wstring(L"{}{0A}x{zz}{ff}")), L"x{zz}");
    EXPECT_EQ(str(strip_icon_codes(tovel::shared_wstring(L"{0A}Sword{zz}"))), L"Sword{zz}") << "the shared text the same";
}

// The bounded wide formatters: the count written, or -1 with an empty buffer when the text does
// not fit.
TEST(BattleMessageFormat, BoundedFormattersRefuseWhatDoesNotFit)
{
    wchar_t small[256];
    EXPECT_EQ(format_wide_256(small, L"%ls %d", L"lv", 12), 5);
    EXPECT_STREQ(small, L"lv 12");
    const std::wstring long_text(300, L'a');
    // The buffer still holds "lv 12" here, so the empty string checked next shows that the failed
    // call cleared it.
    EXPECT_EQ(format_wide_256(small, L"%ls", long_text.c_str()), -1);
    EXPECT_STREQ(small, L"");
    static wchar_t large[4096];
    EXPECT_EQ(format_wide_4096(large, L"%ls", long_text.c_str()), 300);
    const std::wstring huge(5000, L'b');
    EXPECT_EQ(format_wide_4096(large, L"%ls", huge.c_str()), -1);
    EXPECT_STREQ(large, L"");
}

TEST_F(BattleTexts, PlaceholderFormatIsAppliedOnlyWhenSafe)
{
    // The doubled %% is a literal percent sign and does not count as a conversion. Exactly one
    // conversion of the given type is accepted, so two, none, another type or a lone % are
    // refused.
    EXPECT_TRUE(is_single_conversion_format(L"%s's item 100%%", L's'));
    EXPECT_FALSE(is_single_conversion_format(L"%s %s", L's'));
    EXPECT_FALSE(is_single_conversion_format(L"%n", L's'));
    EXPECT_FALSE(is_single_conversion_format(L"%d", L's'));
    EXPECT_FALSE(is_single_conversion_format(L"%", L's'));
    EXPECT_FALSE(is_single_conversion_format(L"plain", L's'));
}

TEST(BattleKeyNames, WhitespaceGoesUnlessTheLanguageKeepsIt)
{
    const std::wstring raw = L" Page\tUp \r\n";
    const tovel::shared_wstring name(raw.c_str(), int(raw.size()));
    const tovel::shared_wstring kept = tovel::data::key_name_text(name, true);
    EXPECT_EQ(std::wstring(kept.c_str(), size_t(kept.length())), raw);
    // Whitespace inside the name goes as well as at the ends, so "Page", tab, "Up" joins into
    // PageUp.
    const tovel::shared_wstring joined = tovel::data::key_name_text(name, false);
    EXPECT_EQ(std::wstring(joined.c_str(), size_t(joined.length())), L"PageUp");
    const tovel::shared_wstring blank(L"   ", 3);
    EXPECT_EQ(tovel::data::key_name_text(blank, false).length(), 0);
}
