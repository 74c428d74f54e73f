// The camp's configuration: the option rows' texts, the help bodies split from the option texts,
// the options' registry writes (only off their default until a value exists) and the
// settings-changed callbacks; the key configuration's command lists and its per-device reset.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camp/core/battle_options.h"
#include "camp/menus/config_menu.h"
#include "camp/menus/key_config_menus.h"
#include "input_audio/input/key_config.h"
#include "foundation/settings/registry_settings.h"
#include "foundation/settings/registry_test_key.h"
#include "locale/language/localized_texts.h"

using tovel::camp::battle_option;

namespace {

// A null result becomes an empty string, because building a std::wstring from a null pointer is
// undefined. An absent text then fails the comparison in the calling test instead of crashing it.
std::wstring app_text(std::uint32_t index)
{
    const wchar_t* text = get_localized_text(LocalizedTextApp, index);
    return text ? text : L"";
}

TEST(ConfigTexts, OptionRowText)
{
    struct row_case_t {
        const wchar_t* label;
        bool on;
        bool indented;
        const wchar_t* want;
    };
    // The second column exists only while the option is on, and a backtick sets it apart.
    // Indenting adds one more {00} to each column, so the indented row that is on ends in
    // `{00}{20} where the plain one ends in `{20}. An empty label keeps the space after {00}.
    const row_case_t cases[] = {
        {L"Keep skip mode", false, false, L"{00} Keep skip mode"},
        {L"Keep skip mode", true, false, L"{00} Keep skip mode`{20}"},
        {L"Auto-Organize", false, true, L"{00}{00} Auto-Organize"},
        {L"Auto-Organize", true, true, L"{00}{00} Auto-Organize`{00}{20}"},
        {L"", true, false, L"{00} `{20}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tovel::camp::option_row_text(c.label, c.on, c.indented), c.want) << c.label << c.on << c.indented;
}

TEST(ConfigTexts, ToggleHelpJoinsLineRuns)
{
    EXPECT_EQ(tovel::camp::option_help_body(app_text(16)),
              L"{00}When you encounter an enemy in a passageway,/{00}A ! mark will appear and you will pause for a moment.");
    // A run of line breaks counts as one: \r\n\r\n between a and b gives a single /{00}. The break
    // at the end still opens a line, which leaves the bare {00} after b.
    EXPECT_EQ(tovel::camp::option_help_body(L"a\r\n\r\nb\n"), L"{00}a/{00}b/{00}");
    EXPECT_EQ(tovel::camp::option_help_body(L""), L"{00}");
}

TEST(ConfigTexts, SortModeHelpTakesTheModeLineAndTheClosingNote)
{
    const std::wstring help = app_text(14);
    // The leading slash is the line separator of the joined body, so a mode without the note must
    // end without it too.
    const std::wstring note = L"/{00}Hold Shift to ignore this setting and show the organize command.";
    EXPECT_EQ(tovel::camp::sort_mode_help_body(help, 0), L"{00}The organize command is not displayed." + note);
    EXPECT_EQ(tovel::camp::sort_mode_help_body(help, 1), L"{00}The organize command is not displayed inside dungeons." + note);
    // "Show Organize Command" has no closing note.
    EXPECT_EQ(tovel::camp::sort_mode_help_body(help, 2), L"{00}The organize command is displayed.");
    EXPECT_EQ(tovel::camp::sort_mode_help_body(help, 3),
              L"{00}The list of items is automatically organized each time it is opened." + note);
}

TEST(ConfigTexts, SortModeHelpEdgeCases)
{
    struct help_case_t {
        const wchar_t* help;
        std::int32_t mode;
        const wchar_t* want;
    };
    // Modes count only the lines that have a description. In the third case line A has nothing
    // after its tabs and is skipped, so mode 0 picks "second". The note is the last line with
    // text: the blank lines behind it go, but its own trailing spaces stay.
    const help_case_t cases[] = {
        // No descriptions: the closing note alone.
        {L"Just a note.", 0, L"Just a note."},
        // A mode past the descriptions: only the note.
        {L"A\tone\nend note", 1, L"end note"},
        // Tabs followed by a line break describe nothing.
        {L"A\t\t\nB\tsecond\n\nnote  \n\n", 0, L"{00}second/{00}note  "},
        // The last description is the last line: no closing note.
        {L"A\tone\nB\ttwo\n", 0, L"{00}one"},
        // A one-character last line is no note.
        {L"A\tone\n\nx", 0, L"{00}one"},
        {L"", 0, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tovel::camp::sort_mode_help_body(c.help, c.mode), c.want) << c.help;
}

// Runs each test on a registry key of its own with no option stored and no store installed, so the
// values read at the start are the defaults.
class BattleOptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key has to change before clear runs, or the deletions would hit the settings under
        // the normal key. TearDown keeps the reverse order for the same reason.
        SetRegistryProductKeyForTests(L"marovel_4_tests_camp_options");
        clear();
        tovel::camp::set_battle_option_store({});
    }
    void TearDown() override
    {
        clear();
        tovel::camp::set_battle_option_store({});
        SetRegistryProductKeyForTests(nullptr);
    }
    static void clear()
    {
        // A registry name that a test writes has to be listed here, otherwise its value survives
        // into the next test and hides the default.
        for (const wchar_t* name : {L"BtlSkipEnable", L"BtlTextVisible", L"BtlExclamation", L"BtlSortMode"})
            RegDeleteSetting(L"main", name);
    }
    // Reads the registry directly, since battle_option_value answers with the default when nothing
    // is stored and so can't show whether a value exists.
    static bool stored(const wchar_t* name, std::uint32_t* value) { return RegReadDword(L"main", name, value); }
};

TEST_F(BattleOptions, DefaultsAndNames)
{
    struct option_case_t {
        battle_option option;
        const wchar_t* name;
        std::int32_t value;
    };
    const option_case_t cases[] = {{battle_option::skip, L"BtlSkipEnable", 0},
                                   {battle_option::text_visible, L"BtlTextVisible", 1},
                                   {battle_option::exclamation, L"BtlExclamation", 1},
                                   {battle_option::sort_mode, L"BtlSortMode", 2}};
    for (const auto& c : cases) {
        EXPECT_STREQ(tovel::camp::battle_option_info(c.option).registry_name, c.name);
        EXPECT_EQ(tovel::camp::battle_option_value(c.option), c.value) << c.name;
    }
}

TEST_F(BattleOptions, SortModeTwoIsWrittenOnlyOnceTheValueExists)
{
    std::uint32_t value = 99;
    // 2 is the default, so with nothing stored this call must leave the registry without a value.
    tovel::camp::change_battle_option(battle_option::sort_mode, 2);
    EXPECT_EQ(tovel::camp::battle_option_value(battle_option::sort_mode), 2);
    EXPECT_FALSE(stored(L"BtlSortMode", &value));
    tovel::camp::change_battle_option(battle_option::sort_mode, 1);
    ASSERT_TRUE(stored(L"BtlSortMode", &value));
    EXPECT_EQ(value, 1u);
    // The same 2 has to be written this time. If it were skipped as the default, the stored 1
    // would stay in force.
    tovel::camp::change_battle_option(battle_option::sort_mode, 2);
    ASSERT_TRUE(stored(L"BtlSortMode", &value));
    EXPECT_EQ(value, 2u);
}

TEST_F(BattleOptions, ToggleOffCreatesAndOnAgainUpdates)
{
    std::uint32_t value = 99;
    // Text is visible by default, so 0 differs from the default and creates the value. Going back
    // to 1 below then updates it, because it exists by then.
    tovel::camp::change_battle_option(battle_option::text_visible, 0);
    ASSERT_TRUE(stored(L"BtlTextVisible", &value));
    EXPECT_EQ(value, 0u);
    tovel::camp::change_battle_option(battle_option::text_visible, 1);
    ASSERT_TRUE(stored(L"BtlTextVisible", &value));
    EXPECT_EQ(value, 1u);
    EXPECT_FALSE(stored(L"BtlSkipEnable", &value));
}

TEST_F(BattleOptions, InstalledStoreHoldsTheValues)
{
    // The array is indexed by the option's number, and exclamation is 2. The four values differ,
    // so a wrong index shows up as a wrong number.
    std::int32_t values[4] = {5, 6, 7, 3};
    tovel::camp::set_battle_option_store({[&values](battle_option o) { return values[int(o)]; },
                                          [&values](battle_option o, std::int32_t v) { values[int(o)] = v; }});
    EXPECT_EQ(tovel::camp::battle_option_value(battle_option::exclamation), 7);
    tovel::camp::change_battle_option(battle_option::exclamation, 0);
    EXPECT_EQ(values[2], 0);
    // The installed functions refer to the local array, so the store has to be removed before the
    // array goes out of scope.
    tovel::camp::set_battle_option_store({});
    // Reading the default 1 also shows that the 0 went to the installed store alone. Had it
    // reached the registry too, this would read 0.
    EXPECT_EQ(tovel::camp::battle_option_value(battle_option::exclamation), 1);
}

TEST(SettingsChanged, CallbacksLiveWithTheirTokens)
{
    int first = 0, second = 0;
    // The returned token keeps the callback subscribed, so a result that is thrown away would end
    // the subscription at once.
    auto a = tovel::camp::subscribe_settings_changed([&first] { ++first; });
    auto b = tovel::camp::subscribe_settings_changed([&second] { ++second; });
    tovel::camp::notify_settings_changed();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    a.reset();
    tovel::camp::notify_settings_changed();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // A callback that drops its own token runs this once and never again.
    std::shared_ptr<void> self;
    int third = 0;
    // The token is captured by reference because it is assigned only after the lambda has been
    // built. The reset happens while notify is still calling this callback, so notify has to cope
    // with a subscriber that leaves during the call.
    self = tovel::camp::subscribe_settings_changed([&] {
        ++third;
        self.reset();
    });
    tovel::camp::notify_settings_changed();
    tovel::camp::notify_settings_changed();
    EXPECT_EQ(third, 1);
    b.reset();
}

TEST(KeyConfigLists, PadListHidesTheDirectionsAndNumberSlots)
{
    const std::vector<std::int32_t> pad = tovel::camp::kc_commands_for(2);
    EXPECT_EQ(pad, (std::vector<std::int32_t>{2, 3, 4, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    const std::vector<std::int32_t> keyboard = tovel::camp::kc_commands_for(1);
    // An assert, because the lines below index into the list. Command 1, fourth in the pad list,
    // comes only at index 11 here, behind the entries from index 3 to 10 that begin with 51 and
    // end with 55.
    ASSERT_EQ(keyboard.size(), 32u);
    EXPECT_EQ(keyboard[3], 51);
    EXPECT_EQ(keyboard[10], 55);
    EXPECT_EQ(keyboard[11], 1);
    EXPECT_EQ(keyboard.back(), 109);
}

TEST(KeyConfigLists, ResettingOneDeviceLeavesTheOther)
{
    using tovel::data::KEYCFG;
    const KEYCFG defaults;
    // Device 1 is the keyboard and 2 the pad. Each pass starts from a fresh configuration with
    // both sides changed, so a reset that reaches too far is seen as well as one that does too
    // little.
    for (const std::int32_t device : {1, 2}) {
        KEYCFG live;
        live.find(2)->key = 90;
        live.find(2)->pad = 9;
        // The direction keys are kept apart from the entries that find returns, so the keyboard
        // reset has to copy them separately.
        live.direction_keys[0] = 65;
        ASSERT_TRUE(tovel::camp::copy_device_bindings(live, defaults, device));
        if (device == 1) {
            EXPECT_EQ(live.find(2)->key, defaults.find(2)->key);
            EXPECT_EQ(live.direction_keys[0], defaults.direction_keys[0]);
            EXPECT_EQ(live.find(2)->pad, 9);
        } else {
            EXPECT_EQ(live.find(2)->pad, defaults.find(2)->pad);
            EXPECT_EQ(live.find(2)->key, 90);
            EXPECT_EQ(live.direction_keys[0], 65);
        }
    }
    KEYCFG live;
    live.find(2)->key = 90;
    // An unknown device is refused, and the changed key must still be there afterwards.
    EXPECT_FALSE(tovel::camp::copy_device_bindings(live, defaults, 3));
    EXPECT_EQ(live.find(2)->key, 90);
}

TEST(KeyConfigLists, AssignmentsWriteEveryEntryOfTheCommand)
{
    using tovel::data::KEYCFG;
    KEYCFG live;
    // Command 6 has an entry in each group; both take the key and the button.
    ASSERT_TRUE(tovel::camp::kc_assign_key(live, 6, 0xA1));
    ASSERT_TRUE(tovel::camp::kc_assign_button(live, 6, 4));
    // Without this count the loop would pass even if no slot carried command 6.
    int entries = 0;
    for (int i = 0; i < KEYCFG::kSlotCount; ++i)
        if (KEYCFG::kSlotIds[std::size_t(i)] == 6) {
            ++entries;
            EXPECT_EQ(live.slot(i).key, 0xA0) << "a right-hand Shift is kept as the left one";
            EXPECT_EQ(live.slot(i).pad, 5) << "buttons are stored as button + 1";
        }
    EXPECT_EQ(entries, 2);
    // The direction slots keep the code as it is; clearing stores 0.
    ASSERT_TRUE(tovel::camp::kc_assign_key(live, 54, 0xA1));
    // Command 54 is stored in the diagonal keys and not in a slot, so 0xA1 isn't turned into 0xA0
    // as it was for command 6.
    EXPECT_EQ(live.diagonal_keys[0], 0xA1);
    EXPECT_TRUE(tovel::camp::kc_is_bound(live, 1, 54));
    ASSERT_TRUE(tovel::camp::kc_assign_key(live, 54, 0));
    EXPECT_FALSE(tovel::camp::kc_is_bound(live, 1, 54));
    // Clearing a button takes -1 where clearing a key takes 0: with one added on storing, -1
    // becomes 0, which counts as unbound.
    ASSERT_TRUE(tovel::camp::kc_assign_button(live, 6, -1));
    EXPECT_FALSE(tovel::camp::kc_is_bound(live, 2, 6));
    // No entry: nothing changes.
    EXPECT_FALSE(tovel::camp::kc_assign_key(live, 42, 65));
    EXPECT_FALSE(tovel::camp::kc_assign_button(live, 50, 3));
    EXPECT_FALSE(tovel::camp::kc_is_bound(live, 3, 2));
}

TEST(KeyConfigLists, BindingUsersStayInTheCommandsGroup)
{
    using tovel::data::KEYCFG;
    // Starting from an empty configuration leaves the three buttons set below as the only possible
    // users.
    KEYCFG live{KEYCFG::empty};
    live.find(2)->pad = 3;   // system group
    live.find(8)->pad = 3;   // game group
    live.find(101)->pad = 3; // game group
    struct case_t {
        std::int32_t command;
        std::vector<std::int32_t> users;
    };
    // The 3 is compared in its stored form, as written to the fields above. Command 1 finds only
    // the system group's user and 7 only those of the game group. Command 6, which has an entry in
    // both groups, gets none, and 55 gets the users of both.
    for (const case_t& c : {case_t{1, {2}}, case_t{7, {8, 101}}, case_t{6, {}}, case_t{55, {2, 8, 101}}})
        EXPECT_EQ(live.binding_users(KEYCFG::kind_pad, c.command, 3), c.users) << "command " << c.command;
    EXPECT_TRUE(live.binding_users(KEYCFG::kind_pad, 7, 0).empty()) << "no binding has no users";
    // The 3s above are in the pad fields, so a keyboard lookup for the same number must not find
    // them.
    EXPECT_TRUE(live.binding_users(KEYCFG::kind_keyboard, 7, 3).empty());
}

} // namespace
