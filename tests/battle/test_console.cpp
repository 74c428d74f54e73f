// The battle's debug console: when it listens, the words that end the battle, the floor jump
// with its digit edge cases, win, the switches, the level steps with the Restore, the party
// words, and the escape input of an escapable battle.
#include "tests/battle/console_test_support.h"

#include <climits>

#include "battle/system/system.h"
#include "battle/unit/valet.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/valets.h"
#include "foundation/log/debug_log.h"
#include "tests/input_audio/log_text.h"
#include "tests/battle/unit_test_support.h"

using namespace console_test;
namespace data = tovel::data;
namespace info = tovel::info;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t aide = 0x10000002;
// The literal does not fit into int32_t, so it is written unsigned and cast; the value is
// INT32_MIN + 1.
constexpr int32_t mark = int32_t(0x80000001u);
constexpr int32_t sweet_fruit = 0x6000004;

info::floorinf_t floor_row(int32_t id)
{
    info::floorinf_t f{};
    f.id = id;
    // The last three digits of the id give the number, and the level is one higher: id 13 has
    // number 13 and level 14, id 1002 has number 2 and level 3.
    f.floor_level = id % 1000 + 1;
    f.floor_no = uint16_t(id % 1000);
    return f;
}

class Console : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_test::unit_record(hero, 1), unit_test::unit_record(aide, 1),
                                                 unit_test::unit_record(sweet_fruit, 6)});
        write_table<info::levelinf_t>(L"btLevel", unit_test::level_table());
        // The gaps between the rows matter. A jump to 12 finds 13 next, one to 500 passes 40 and
        // meets 1002 in another category, and one to 5000 finds nothing.
        write_table<info::floorinf_t>(L"btFloorMarovel", {floor_row(5), floor_row(13), floor_row(40), floor_row(1002)});
        start();
        // The key is held from the start because most words need it. Tests of the short words or
        // the escape input release it themselves.
        hold_console_key(true);
    }
    std::shared_ptr<tovel::battle::unit::player_unit_t> add_player()
    {
        return place(make_player(hero, 2, 2));
    }
    std::shared_ptr<tovel::battle::unit::valet_unit_t> add_companion(uint32_t key)
    {
        // The valet record is added before the unit is built, and add_companion_at_level later
        // looks it up by the same id.
        data::add_valet(aide, 1);
        auto v = place(make_valet(aide, 3, 2));
        battle_->register_unit(v, key);
        return v;
    }
    std::shared_ptr<tovel::battle::unit::valet_unit_t> add_companion_at_level(int32_t level)
    {
        auto companion = add_companion(1);
        data::valet_record_t* record = data::find_valet(aide);
        // The level is changed in the party record after the unit stands on the field, and the
        // best level is kept equal to it so that the two agree.
        record->level = level;
        record->best_level = level;
        return companion;
    }
    const data::latest_result_t& result() { return data::latest_result().get(); }
};

} // namespace

TEST_F(Console, EndingWordsRecordTheResultAndEndTheInput)
{
    // The words are recognised at the end of what was typed and in either case: "xxout" works as
    // out and "NEXT" as next.
    struct case_t {
        const char* typed;
        int32_t result;
        int32_t value;
    } cases[] = {{"lose", 3, mark}, {"esc", 1, 0}, {"xxout", 2, 0}, {"NEXT", 4, mark}};
    for (const case_t& c : cases) {
        // The result has to be reset between cases, since the console stops listening once a
        // result is recorded.
        data::latest_result().edit() = data::latest_result_t{};
        removed = 0;
        view->sounds.clear();
        type(c.typed);
        // The return value and the claim are separate answers: frame() is true when the battle
        // ends, while claimed tells that the input is used up. Words such as cure claim the input
        // without ending anything.
        bool claimed = false;
        EXPECT_TRUE(frame(&claimed)) << c.typed;
        EXPECT_TRUE(claimed) << c.typed;
        EXPECT_EQ(result().result, c.result) << c.typed;
        EXPECT_EQ(result().value, c.value) << c.typed;
        EXPECT_EQ(removed, 1) << c.typed;
        EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se001"}) << c.typed;
        EXPECT_TRUE(data::typed_characters().empty()) << c.typed;
    }
}

TEST_F(Console, LoseTellsWhetherABossStillStands)
{
    auto boss = place(make_enemy(aide, 1, 0x0200));
    boss->type |= 0x0200; // second flag byte bit 1: the boss
    type("lose");
    EXPECT_TRUE(frame());
    EXPECT_TRUE(result().boss_alive);
}

TEST_F(Console, ListensOnlyWhileTheCommandIsAwaited)
{
    type("esc");
    // Three obstacles are tried one at a time, and each is lifted before the next: no command is
    // awaited, a result is already recorded, and the console gets an input state other than the
    // fixture's. None of them uses up the typed word.
    command_phase = false;
    EXPECT_FALSE(frame());
    command_phase = true;
    data::latest_result().edit().result = 4;
    EXPECT_FALSE(frame());
    // A result of -1 means that nothing has been decided yet, which the console needs before it
    // listens.
    data::latest_result().edit().result = -1;
    tovel::inputter::state_t no_input;
    EXPECT_FALSE(console->run(no_input));
    EXPECT_EQ(removed, 0);
    // The typed word waits for the first frame in which the console listens.
    EXPECT_TRUE(frame());
    EXPECT_EQ(result().result, 1);
}

TEST_F(Console, WordsWaitForTheConsoleKey)
{
    hold_console_key(false);
    type("log");
    EXPECT_FALSE(frame());
    EXPECT_TRUE(view->sounds.empty());
    EXPECT_EQ(data::typed_characters(), "log");
    hold_console_key(true);
    // Starting from true makes the check meaningful: the frame itself has to write false.
    bool claimed = true;
    EXPECT_FALSE(frame(&claimed));
    EXPECT_FALSE(claimed) << "log does not use up the input";
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se001"});
    EXPECT_TRUE(data::typed_characters().empty());
}

TEST_F(Console, FloorNumberIsReadByHand)
{
    // The digits are collected backwards from the closing f, so in "1a2f" the letter stops the
    // reading and 2 remains. Nine digits are the longest number accepted: 1234567890 would still
    // fit into int32_t but gives 0 because it has ten. Without the f there is no number at all.
    struct case_t {
        const char* typed;
        int32_t n;
    } cases[] = {{"12f", 12},         {"x12F", 12},         {"f", 0},        {"0f", 0},         {"12", 0},
                 {"999999999f", 999999999}, {"1234567890f", 0}, {"123456789012f", 0}, {"2147483648f", 0}, {"1a2f", 2}};
    for (const case_t& c : cases)
        EXPECT_EQ(tovel::battle::typed_floor_number(c.typed), c.n) << c.typed;
}

TEST_F(Console, FloorJumpGoesToTheNextRowOfTheCategory)
{
    type("12f");
    bool claimed = false;
    EXPECT_TRUE(frame(&claimed));
    EXPECT_TRUE(claimed);
    // Result and value are those of the word next; what makes it a jump is the floor stored under
    // 33. Since 12 is not a row of the table, the next higher one, 13, is taken.
    EXPECT_EQ(result().result, 4);
    EXPECT_EQ(result().value, mark);
    EXPECT_EQ(data::signed_value_at(33), 13);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se001"});
    EXPECT_TRUE(data::typed_characters().empty());
}

TEST_F(Console, FloorJumpsThatDoNothingOrAreRefused)
{
    // There are two ways of doing nothing. If the number reads as 0 the word is not taken for a
    // jump, so it stays in the buffer and no sound is played. A real number that cannot be used is
    // refused: the word is removed and se003 sounds.
    struct case_t {
        const char* name;
        const char* typed;
        // The type word is the upper half of this value, so 0x00020000 is type 2 and 0x80000000 is
        // flag 0x8000.
        uint32_t floor_word;
        int32_t value;
        bool emptied;
        bool refused;
    } cases[] = {
        {"zero", "0f", 0, 0, false, false},
        {"f alone", "f", 0, 0, false, false},
        {"twelve digits", "123456789012f", 0, 0, false, false},
        {"above INT_MAX", "2147483648f", 0, 0, false, false},
        {"floor of type 2", "12f", 0x00020000, 0, true, true},
        {"flag 0x8000 of the type word", "12f", 0x80000000, 0, true, true},
        {"no row after", "5000f", 0, 0, true, true},
        {"the row lies in another category", "500f", 0, 0, true, true},
        {"a refused jump is remembered", "12f", 0, int32_t(0x80000002u), true, true},
    };
    for (const case_t& c : cases) {
        data::typed_characters().clear();
        view->sounds.clear();
        data::latest_result().edit() = data::latest_result_t{};
        // The value is set before the frame while the result stays at -1, so the console still
        // listens. In the last case this earlier value alone gets "12f" refused, the same word
        // that succeeds in the test above.
        data::latest_result().edit().value = c.value;
        battle_->floor_info.number_and_type = c.floor_word;
        type(c.typed);
        EXPECT_FALSE(frame()) << c.name;
        EXPECT_EQ(result().result, -1) << c.name;
        EXPECT_EQ(data::typed_characters().empty(), c.emptied) << c.name;
        EXPECT_EQ(view->sounds, c.refused ? std::vector<std::wstring>{L"se003"} : std::vector<std::wstring>{})
            << c.name;
        EXPECT_EQ(removed, 0) << c.name;
    }
}

TEST_F(Console, FloorJumpOnlyInKnownDungeonKinds)
{
    // The first argument is the dungeon kind and the second the rank. Kind 2 refuses the word
    // although the table has a fitting row.
    data::set_dungeon_globals(2, 1, 0, false);
    type("12f");
    EXPECT_FALSE(frame());
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se003"});
    // Kind 1 reads the rows of category rank + 10.
    data::set_dungeon_globals(1, 1, 0, false);
    type("12f");
    EXPECT_FALSE(frame());
    EXPECT_EQ(result().result, -1) << "no row of category 11";
}

TEST_F(Console, WinWithoutExitOrEnemyChangesNothing)
{
    add_player();
    type("win");
    bool claimed = true;
    // Claimed starts as true so that the refusal is seen to reset it. With neither an exit nor an
    // enemy, win has nothing to act on and leaves just the refusal sound.
    EXPECT_FALSE(frame(&claimed));
    EXPECT_FALSE(claimed);
    EXPECT_EQ(result().result, -1);
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se003"});
    EXPECT_TRUE(view->commands.empty());
    EXPECT_EQ(removed, 0);
}

TEST_F(Console, RadarWordsSwitchTheConsolesWord)
{
    // The word opm sets all bits of the console's word, and typing it again, here in capitals,
    // clears them.
    type("opm");
    EXPECT_FALSE(frame());
    EXPECT_EQ(battle_->battle_state.switch_words[4], 0xFFFFFFFFu);
    EXPECT_EQ(battle_->battle_state.switch_words[0], 0xFFFFFFFFu);
    type("OPM");
    EXPECT_FALSE(frame());
    EXPECT_EQ(battle_->battle_state.switch_words[4], 0u);
    type("rmap");
    bool claimed = false;
    EXPECT_FALSE(frame(&claimed));
    EXPECT_TRUE(claimed);
    // From the cleared word, rmap toggles bit 0x01 and rtrap bit 0x08, so the value goes 0x00,
    // 0x01, 0x09 and, after the second rmap, 0x08. Each toggle leaves the other bit alone.
    EXPECT_EQ(battle_->battle_state.switch_words[4], 0x01u);
    type("rtrap");
    EXPECT_FALSE(frame());
    EXPECT_EQ(battle_->battle_state.switch_words[4], 0x09u);
    type("rmap");
    EXPECT_FALSE(frame());
    EXPECT_EQ(battle_->battle_state.switch_words[4], 0x08u);
    // Switching on sounds se001 and switching off se002, one sound for each of the five words
    // typed.
    EXPECT_EQ(view->sounds,
              (std::vector<std::wstring>{L"se001", L"se002", L"se001", L"se001", L"se002"}));
    EXPECT_EQ(view->commands.back(), "update_radar 0");
    // The new switches are sent first and the radar is updated after them, so that the update
    // works with the current value.
    EXPECT_EQ(view->commands[view->commands.size() - 2], "radar_switches 8");
}

TEST_F(Console, SaveSwitchesTheSaveFlagUnlessTheBattleForbidsIt)
{
    type("save");
    EXPECT_FALSE(frame());
    // The flag starts switched on, so the first save turns it off with se002 and the second turns
    // it on again with se001. Once the battle forbids saving, the word leaves the flag as it is
    // and sounds se003.
    EXPECT_EQ(save_flag, 0);
    type("save");
    EXPECT_FALSE(frame());
    EXPECT_EQ(save_flag, 1);
    battle_->save_disabled = true;
    type("save");
    EXPECT_FALSE(frame());
    EXPECT_EQ(save_flag, 1);
    EXPECT_EQ(view->sounds, (std::vector<std::wstring>{L"se002", L"se001", L"se003"}));
}

TEST_F(Console, LevelStepsOpenTheShortWordsForTheBattle)
{
    auto player = add_player();
    hold_console_key(false);
    // The short words work without the console key, but not until a level word has set debug_used
    // for this battle.
    type("uu");
    EXPECT_FALSE(frame());
    EXPECT_TRUE(view->sounds.empty()) << "uu needs an earlier lvu or lvd";
    // The unanswered uu is still in the buffer and is removed so that it cannot mix with the words
    // typed next.
    data::typed_characters().clear();

    hold_console_key(true);
    const int32_t before = player->level();
    type("lvu");
    bool claimed = false;
    EXPECT_FALSE(frame(&claimed));
    EXPECT_TRUE(claimed) << "the Restore uses up the input";
    EXPECT_TRUE(battle_->battle_state.debug_used);
    EXPECT_EQ(player->level(), before + 1);
    // The new level is the first thing shown, ahead of the commands that come from the Restore.
    EXPECT_EQ(view->commands.front(), "pc_level " + std::to_string(before + 1));

    hold_console_key(false);
    // The level goes from before + 1 back to before with nn, and up again with uu, both with the
    // console key released.
    type("nn");
    EXPECT_FALSE(frame());
    EXPECT_EQ(player->level(), before);
    type("uu");
    EXPECT_FALSE(frame());
    EXPECT_EQ(player->level(), before + 1);
}

TEST_F(Console, LevelStepsAreIdleWhenTheDifficultyFixesLevels)
{
    auto player = add_player();
    info::difficultyinf_t fixed{};
    // Flag 0x40 fixes the levels. The step then changes and shows nothing, but the word is still
    // consumed and debug_used is still set.
    fixed.difficulty_flags = 0x40;
    battle_->difficulty = &fixed;
    const int32_t before = player->level();
    type("lvu");
    bool claimed = true;
    EXPECT_FALSE(frame(&claimed));
    EXPECT_FALSE(claimed);
    EXPECT_EQ(player->level(), before);
    EXPECT_TRUE(view->sounds.empty());
    EXPECT_TRUE(view->commands.empty());
    EXPECT_TRUE(data::typed_characters().empty()) << "the word is used up";
    EXPECT_TRUE(battle_->battle_state.debug_used);
    // The record is a local of this test, so the battle has to let go of the pointer before the
    // test returns.
    battle_->difficulty = nullptr;
}

TEST_F(Console, CureRestoresThePlayerAndTheCompanions)
{
    auto player = add_player();
    auto companion = add_companion(1);
    // HP, the companion's stored condition and MP are all lowered first, so that the full values
    // below can come from nowhere but the cure.
    player->set_hp(3.0);
    companion->set_hp(2.0);
    data::set_valet_condition(aide, 2.0);
    tovel::battle::unit::set_party_mp(0);
    type("cure");
    bool claimed = false;
    EXPECT_FALSE(frame(&claimed));
    EXPECT_TRUE(claimed);
    EXPECT_EQ(player->effective_hp(), player->max_hp()) << "the largest finite double is stored as full";
    // The companion's raw HP merely have to reach the maximum, while the player is compared
    // through effective_hp().
    EXPECT_GE(companion->hp(), companion->max_hp());
    EXPECT_EQ(tovel::battle::unit::party_mp(), tovel::battle::unit::party_mp_max());
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se001"});
    const std::vector<std::string>& c = view->commands;
    ASSERT_GE(c.size(), 7u);
    // rfind with position 0 looks at the start of the string alone, so this is a prefix test and
    // the numbers after it stay open. The order is fixed: first the player and the party gauges,
    // then the companion with its panel ahead of its footer.
    EXPECT_EQ(c[0].rfind("pc_hp ", 0), 0u);
    EXPECT_EQ(c[1].rfind("footer " + std::to_string(player->serial), 0), 0u);
    EXPECT_EQ(c[2].rfind("mp ", 0), 0u);
    EXPECT_EQ(c[3].rfind("tp ", 0), 0u);
    EXPECT_EQ(c[4].rfind("dp ", 0), 0u);
    EXPECT_EQ(c[5].rfind("panel " + std::to_string(companion->serial), 0), 0u);
    EXPECT_EQ(c[6].rfind("footer " + std::to_string(companion->serial), 0), 0u);
}

TEST_F(Console, BarelyLeavesEachCompanionAtOneHp)
{
    add_player();
    type("barely");
    EXPECT_FALSE(frame());
    EXPECT_TRUE(view->commands.empty()) << "no companion, nothing queued";
    auto companion = add_companion(1);
    type("barely");
    EXPECT_FALSE(frame());
    EXPECT_EQ(companion->hp(), 1.0);
    const std::string serial = std::to_string(companion->serial);
    // Both commands are the companion's, as the player is not touched and the first barely queued
    // nothing. The footer comes before the panel here, the reverse of the cure.
    ASSERT_EQ(view->commands.size(), 2u);
    EXPECT_EQ(view->commands[0].rfind("footer " + serial + " 1/", 0), 0u);
    EXPECT_EQ(view->commands[1].rfind("panel " + serial + " 1/", 0), 0u);
}

TEST_F(Console, MaximumMpStepsStopAtTwo)
{
    add_player();
    // At 3 the step down ends at 2, and at 2 it changes nothing; one step up takes 2 to 4. The
    // maximum is written afresh for each case, so no case builds on the one before.
    struct case_t {
        const char* word;
        int32_t before;
        int32_t after;
    } cases[] = {{"spdn", 3, 2}, {"spdn", 2, 2}, {"spup", 2, 4}};
    for (const case_t& c : cases) {
        data::set_signed_value(data::party_mp_max, c.before);
        type(c.word);
        EXPECT_FALSE(frame()) << c.word;
        EXPECT_EQ(data::signed_value_at(data::party_mp_max), c.after) << c.word << " " << c.before;
    }
}

TEST_F(Console, PartyWordsNeedAPlayer)
{
    type("spup");
    bool claimed = true;
    // Without a player the words differ: spup is silent and leaves the input free, while dying
    // still sounds and claims it, although it has nobody to act on and shows nothing.
    EXPECT_FALSE(frame(&claimed));
    EXPECT_FALSE(claimed);
    EXPECT_TRUE(view->sounds.empty());
    type("dying");
    EXPECT_FALSE(frame(&claimed));
    EXPECT_TRUE(claimed);
    EXPECT_TRUE(view->commands.empty());
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se001"});
}

TEST_F(Console, FullRaisesLevelsOnlyWhereTheyChange)
{
    add_player();
    // The companion already stands at 99, so full has no level to change for it. Other commands
    // may be queued, and therefore just the absence of a valet_level line is checked.
    auto companion = add_companion_at_level(99);
    type("full");
    EXPECT_FALSE(frame());
    for (const std::string& line : view->commands)
        EXPECT_NE(line.rfind("valet_level ", 0), 0u) << "a companion at 99 shows no level: " << line;
}

TEST_F(Console, RefreshWithoutExpiredConditionsRunsNothing)
{
    add_player();
    add_companion(1);
    type("refresh");
    EXPECT_FALSE(frame());
    // The word is accepted, as the sound shows, but with no expired condition there are no orders
    // to run, so not even an empty run_orders is sent.
    EXPECT_TRUE(view->commands.empty());
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se001"});
}

TEST_F(Console, EscapeEndsAnEscapableBattleWithoutTheConsoleKey)
{
    hold_console_key(false);
    auto& input = ::input::GetInputState();
    // 0x1B is the escape key and 0x80 marks it as down; prevKeys holds the previous poll. The
    // three frames show both needs: the battle must allow the escape, and the key must be newly
    // pressed.
    input.keys[0x1B] = 0x80;
    EXPECT_FALSE(frame()) << "a battle made without the escape";
    EXPECT_EQ(result().result, -1);
    battle_->first_flag = true;
    input.prevKeys[0x1B] = 0x80;
    EXPECT_FALSE(frame()) << "a key held since the previous poll";
    input.prevKeys[0x1B] = 0;
    bool claimed = false;
    EXPECT_TRUE(frame(&claimed));
    EXPECT_TRUE(claimed);
    EXPECT_EQ(result().result, 1);
    EXPECT_EQ(removed, 1);
    // The result is the same 1 that the word esc records, but the sound is se002 and not se001.
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se002"});
}

TEST_F(Console, RightMouseButtonAlsoEscapes)
{
    hold_console_key(false);
    // The flag allows the escape; the console key stays released, so the button works on its own.
    // Index 1 is the right button.
    battle_->first_flag = true;
    ::input::GetInputState().mouseNow.buttons[1] = 0x80;
    EXPECT_TRUE(frame());
    EXPECT_EQ(result().result, 1);
}

TEST_F(Console, FullBringsACompanionAbove99DownAndShowsIt)
{
    add_player();
    auto companion = add_companion_at_level(120);
    type("full");
    EXPECT_FALSE(frame());
    // The level comes down to 99 or to the highest valet level, whichever is smaller, so the check
    // holds for either limit.
    EXPECT_EQ(data::get_valet(aide)->level, std::min(99, data::valet_max_level()));
    const std::string shown = "valet_level " + std::to_string(companion->serial);
    // The position of the line among the commands is not fixed, so the list is searched for the
    // prefix with this companion's serial.
    EXPECT_NE(std::find_if(view->commands.begin(), view->commands.end(),
                           [&](const std::string& line) { return line.rfind(shown, 0) == 0; }),
              view->commands.end());
}

TEST_F(Console, WinTakesTheResultOfTheExitOnTheFloor)
{
    add_player();
    info::unitinf_t exit_row = unit_test::unit_record(0x05000001, 3);
    exit_row.unit.weapon_types = 2; // byte 20: a special object
    // The assertion matters, because without the exit win would take a different path. The third
    // argument is the value the exit carries, and it comes back as the value of the result in
    // place of the mark used by next.
    ASSERT_TRUE(battle_->add_trap(exit_row, {4, 3}, INT32_MIN + 3, 0));
    type("win");
    bool claimed = false;
    EXPECT_TRUE(frame(&claimed));
    EXPECT_TRUE(claimed);
    EXPECT_EQ(result().result, 4);
    EXPECT_EQ(result().value, INT32_MIN + 3);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se001"});
}

TEST_F(Console, WinWithoutExitDefeatsTheEnemies)
{
    add_player();
    auto enemy = place(make_enemy(aide));
    enemy->move_to(4, 3);
    type("win");
    bool claimed = true;
    EXPECT_FALSE(frame(&claimed));
    EXPECT_FALSE(claimed) << "the massacre leaves the input to the battle";
    // Win does not record a result here. It hands the view orders to run against the enemy, so the
    // battle goes on and the input is neither removed nor claimed.
    EXPECT_EQ(result().result, -1);
    EXPECT_EQ(removed, 0);
    ASSERT_FALSE(view->commands.empty());
    EXPECT_EQ(view->commands.front().rfind("run_orders ", 0), 0u);
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se001"});
}

TEST_F(Console, FloorJumpWritesItsLinesToTheLog)
{
    const std::wstring path = folder + L"\\console.log";
    ResetDebugLog(path.c_str());
    type("12f");
    EXPECT_TRUE(frame());
    const std::string log = marovel::test::ascii_log_text(path);
    // The log is switched back before the checks, because a failing assertion leaves the test at
    // once and would keep the log on this test's file.
    ResetDebugLog();
    // The word is logged in capitals. The line after it shows the floor being left, and the last
    // one the target row 13, whose level is 13 + 1 = 14.
    const size_t jump = log.find("@12F\r\n");
    const size_t before = log.find("before\tserial:0 floor:0 level:0 type:normal style:Normal");
    const size_t after = log.find("after \tserial:13 floor:13 level:14 type:normal\r\n\r\n");
    ASSERT_NE(jump, std::string::npos) << log;
    ASSERT_NE(before, std::string::npos) << log;
    ASSERT_NE(after, std::string::npos) << log;
    // The positions can be compared because the assertions above have ruled out npos, which would
    // count as the largest position.
    EXPECT_LT(jump, before);
    EXPECT_LT(before, after);
}

TEST_F(Console, PartyWordsEmptyTheirGauge)
{
    auto player = add_player();
    // The gauge is filled first, so that denied has something to empty.
    tovel::battle::unit::set_party_gauge(5.0f);
    struct case_t {
        const char* word;
        const char* shown;
    } cases[] = {{"dying", "footer "}, {"flabby", "mp 0/"}, {"denied", "dp 0"}, {"hungry", "tp 0/"}};
    for (const case_t& c : cases) {
        // Clearing the commands makes the front entry the first one of the current word.
        view->commands.clear();
        type(c.word);
        bool claimed = false;
        EXPECT_FALSE(frame(&claimed)) << c.word;
        EXPECT_TRUE(claimed) << c.word;
        ASSERT_FALSE(view->commands.empty()) << c.word;
        EXPECT_EQ(view->commands.front().rfind(c.shown, 0), 0u) << c.word << ": " << view->commands.front();
    }
    // Dying stops at 1 HP and does not defeat the player, while the other three words bring their
    // values down to 0.
    EXPECT_EQ(player->hp(), 1.0);
    EXPECT_EQ(tovel::battle::unit::party_mp_raw(), 0);
    EXPECT_EQ(tovel::battle::unit::party_gauge_raw(), 0.0f);
    EXPECT_EQ(tovel::battle::unit::party_satiety_raw(), 0);
}

TEST_F(Console, ItemAndTrapWordsRunTheirPlacementOnce)
{
    int items = 0, traps = 0;
    tovel::battle::console_hooks_t hooks;
    // The console made here uses these hooks in place of the fixture's, so it needs its own
    // command_phase; without a true answer it would not listen.
    hooks.command_phase = [] { return true; };
    // The hooks refer to the local counters, so this console must not run a frame after the test
    // body has ended.
    hooks.place_items_once = [&] { ++items; };
    hooks.place_traps_once = [&] { ++traps; };
    console = std::make_unique<tovel::battle::battle_console_t>(*battle_, view, hooks);
    type("itm");
    EXPECT_FALSE(frame());
    type("trp");
    EXPECT_FALSE(frame());
    EXPECT_EQ(items, 1);
    EXPECT_EQ(traps, 1);
    // After each placement the markers are updated once, which gives one command per word.
    EXPECT_EQ(view->commands, (std::vector<std::string>{"markers 0", "markers 0"}));
}

TEST_F(Console, RefreshDropsExpiredConditionsAndShowsThem)
{
    auto player = add_player();
    tovel::data::condition_entry_t gone;
    gone.id = 0x24000001; // no passive record any more: expired
    // The entry goes straight into the map under its own id, because no rule would give the unit a
    // condition without a record.
    player->condition_map_mut().insert({gone.id, gone});
    type("refresh");
    EXPECT_FALSE(frame());
    EXPECT_TRUE(player->condition_map()->empty());
    ASSERT_EQ(view->commands.size(), 1u);
    EXPECT_EQ(view->commands[0].rfind("run_orders ", 0), 0u);
    // The number after run_orders must not be 0: dropping the condition has to produce at least
    // one order that shows it.
    EXPECT_NE(view->commands[0], "run_orders 0");
}

TEST_F(Console, SweetFruitIsPlacedUnderThePlayer)
{
    type("sweetfruit");
    EXPECT_FALSE(frame());
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se003"}) << "no player, nothing placed";

    auto player = add_player();
    view->sounds.clear();
    type("sweetfruit");
    bool claimed = false;
    EXPECT_FALSE(frame(&claimed));
    EXPECT_TRUE(claimed);
    EXPECT_EQ(view->sounds, std::vector<std::wstring>{L"se001"});
    // Exactly one command is expected although the word was typed twice, so the refused attempt
    // queued nothing.
    EXPECT_EQ(view->commands, std::vector<std::string>{"markers 0"});
    bool found = false;
    // An entry may lack an object and an object may lack a position, so both are tested before
    // they are used. The fruit must lie on the player's own cell, not merely somewhere on the
    // floor.
    for (const auto& e : battle_->cell_index.entries())
        found |= e.object && e.object->data_id() == sweet_fruit && e.object->position_ref() &&
                 e.object->position_ref()->x == player->x && e.object->position_ref()->z == player->z;
    EXPECT_TRUE(found);
}

TEST_F(Console, HeldKeysStopFiringWhenTheBindingsAreConsumed)
{
    // The key configuration is shared by the whole program, so it is reset to its defaults here
    // and again at the end to keep the changed state out of other tests.
    data::KEYCFG::reset_instance();
    data::KEYCFG& config = data::KEYCFG::instance();
    int linked = -1;
    // The first slot with an overlapping key is used, whichever it is; linked stays at -1 if there
    // is none, and the assertion then stops the test.
    for (int i = 0; i < data::KEYCFG::kSlotCount && linked < 0; ++i)
        if (!config.slot(i).key_overlaps.empty())
            linked = i;
    ASSERT_GE(linked, 0) << "the default configuration shares a key";
    auto& overlap = *config.slot(linked).key_overlaps.front();
    ::input::GetInputState().keys[overlap.code] = 0x80;
    // The key is down in both calls, but without the keyboard flag its state remains 0. With the
    // flag on it becomes 2. Both calls return false.
    EXPECT_FALSE(tovel::battle::consume_all_bindings(false));
    EXPECT_EQ(overlap.state, 0) << "the keyboard flag is off";
    EXPECT_FALSE(tovel::battle::consume_all_bindings(true));
    EXPECT_EQ(overlap.state, 2);
    data::KEYCFG::reset_instance();
}

TEST_F(Console, SecondPadButtonEscapesInPadModeZero)
{
    hold_console_key(false);
    battle_->first_flag = true;
    // The mode is checked first because the button that escapes is tied to pad mode 0. Buttons
    // count from 0, so index 1 is the second.
    ASSERT_EQ(tovel::input::input_device_mode(), 0);
    ::input::GetInputState().pad.rgbButtons[1] = 0x80;
    EXPECT_TRUE(frame());
    EXPECT_EQ(result().result, 1);
}
