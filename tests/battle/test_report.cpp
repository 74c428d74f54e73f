// The battle's developer reports: the floor line and header, stat pairs, the wrapped drop-table
// names and the blocks of a long dump, the orders of units and floor items, the dump's unit
// lines, and the cursor texts.
#include "tests/battle/console_test_support.h"

#include <climits>
#include <cmath>

#include "battle/floor/floor.h"
#include "battle/system/report.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "data/dungeon.h"
#include "data/item.h"
#include "data/valets.h"
#include "tests/battle/floor_test_support.h"
#include "tests/battle/unit_test_support.h"

using namespace console_test;
namespace info = tovel::info;
using tovel::battle::report_stream_t;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t aide = 0x10000002;
constexpr int32_t foe = 0x11000001;
constexpr int32_t other_foe = 0x11000002;

// Collects the line in a wide stream of its own, so each call starts with fresh formatting and the
// result can be compared as a whole. The label may be null.
std::wstring floor_line(const char* label, int32_t serial, int32_t level, uint32_t word)
{
    std::wostringstream out;
    tovel::battle::write_floor_line(out, label, serial, level, word);
    return out.str();
}

std::wstring stat_pair(double a, double b)
{
    std::wostringstream out;
    tovel::battle::write_stat_pair(out, L'L', a, b);
    return out.str();
}

// Sets up a battle with two player-side rows and two foes. Tests that change the dungeon globals
// must reset them before they end, because those values are not part of the fixture.
class Report : public ConsoleTest {
protected:
    void SetUp() override
    {
        // The unit and level tables are in place before start() and before a test makes its units
        // from them.
        ConsoleTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_test::unit_record(hero, 1), unit_test::unit_record(aide, 1),
                                                 unit_test::unit_record(foe, 2), unit_test::unit_record(other_foe, 2)});
        write_table<info::levelinf_t>(L"btLevel", unit_test::level_table());
        start();
    }
    // Floor 5 of serial 42 at level 6 in the Kaerazu style, with the turn counters.
    void header_floor(int32_t pc, int32_t ex, int32_t en)
    {
        // The low half of the word is the floor number and the third byte the kind, so 0x00000005
        // is floor 5 of the normal kind without flags.
        battle_->floor_info.number_and_type = 0x00000005;
        battle_->floor_info.floor_id = 42;
        battle_->floor_info.depth = 6;
        battle_->floor_info.mode = 1;
        battle_->pc_turns = pc;
        battle_->ex_turns = ex;
        battle_->en_turns = en;
        // At 0 this counter is left out of the header, while the other three are written even when
        // they are 0.
        battle_->tw_turns = 0;
    }
};

} // namespace

// The word splits into number, kind and flags. 0x05070002 is floor 2, kind 7, which has no name
// and is written as (7), and the top byte 0x05 adds no_rest and last. 0x1A sets three other bits
// and so adds three other names.
TEST(ReportLines, FloorLineNamesTheKindAndFlags)
{
    struct case_t {
        uint32_t word;
        const wchar_t* expected;
    } cases[] = {
        {0x00000003, L"serial:7 floor:3 level:4 type:normal"},
        {0x00030010, L"serial:7 floor:16 level:4 type:boss"},
        {0x05070002, L"serial:7 floor:2 level:4 type:(7):no_rest:last"},
        {0x1A000001, L"serial:7 floor:1 level:4 type:normal:pre_rest:pre_boss:all_last"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(floor_line(nullptr, 7, 4, c.word), c.expected) << std::hex << c.word;
    // The tab follows a label only; without one the line begins at "serial". The label's own
    // trailing space is kept.
    EXPECT_EQ(floor_line("after ", 1234567, 2, 1), L"after \tserial:1234567 floor:1 level:2 type:normal")
        << "numbers are written without grouping";
}

// Values lose their fraction toward zero after a tiny nudge, so 2.9999999999999996 gives 3 while
// 5.5 gives 5. If both come out as 0, as with 0.4 and -0.7, nothing is written. NaN counts as 0,
// and a value too large for the type stops at INT32_MAX.
TEST(ReportLines, StatPairsNudgeBeforeTruncating)
{
    struct case_t {
        double a, b;
        const wchar_t* expected;
    } cases[] = {
        {0.0, 0.0, L""},
        {0.4, -0.7, L""},
        {2.9999999999999996, 0.0, L" L:+3+0"},
        {-0.5, 1.0, L" L:+0+1"},
        {-2.0, 5.5, L" L:-2+5"},
        {NAN, 1.0, L" L:+0+1"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(stat_pair(c.a, c.b), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(tovel::battle::stat_pair_value(1e300), INT32_MAX);
}

TEST(ReportLines, WrappedNamesBreakAfterTheFirstNamePast150)
{
    std::wstring written;
    {
        report_stream_t s([&](const std::wstring& block) { written += block; });
        s.text() << L"item";
        s.line_end();
        // The width is counted from this mark, so it has to follow the end of the "item" line.
        // That line takes six characters with its line end, which is why the search below starts
        // at 6.
        s.mark_line_start();
        for (int i = 0; i < 20; ++i)
            s.write_wrapped_name(std::wstring(9, wchar_t(L'a' + i)));
        // An empty name must not leave its leading space behind, or the text would hold two spaces
        // in a row.
        s.write_wrapped_name(L"");
        s.line_end();
        s.flush();
    }
    // Each name takes ten characters: the 16th makes the line 160 long and still stands on it.
    const size_t first_break = written.find(L"\r\n", 6);
    ASSERT_NE(first_break, std::wstring::npos);
    EXPECT_EQ(first_break - 6, 160u);
    // The seventeenth name has index 16, and 'a' + 16 is q, so the next line starts with it.
    EXPECT_EQ(written.substr(first_break + 2, 10), L" qqqqqqqqq");
    EXPECT_EQ(written.find(L"  "), std::wstring::npos) << "an empty name writes nothing";
}

// A line is 98 characters and a line end, 100 in all, so 400 lines make 40000. A block leaves at
// the end of the line that fills it, at most 100 characters above 16384, so at least three blocks
// are needed.
TEST(ReportLines, LongDumpsLeaveInBlocksEndingAtLineEnds)
{
    std::vector<std::wstring> blocks;
    {
        report_stream_t s([&](const std::wstring& block) { blocks.push_back(block); });
        for (int i = 0; i < 400; ++i) {
            s.text() << std::wstring(98, L'x');
            s.line_end();
        }
        // Hands over the rest that has not filled a block. The total at the end would come out
        // short without it.
        s.flush();
    }
    ASSERT_GE(blocks.size(), 3u);
    size_t total = 0;
    for (const std::wstring& block : blocks) {
        EXPECT_EQ(block.substr(block.size() - 2), L"\r\n");
        EXPECT_LE(block.size(), 16384u + 100u);
        total += block.size();
    }
    EXPECT_EQ(total, 400u * 100u);
}

TEST_F(Report, HeaderCarriesFloorStyleAndTurns)
{
    header_floor(12, 3, 11);
    EXPECT_EQ(tovel::battle::report_header_text(*battle_, "@LOG"),
              L"@LOG\tserial:42 floor:5 level:6 type:normal style:Kaerazu difficulty: turn:pc12:ex3:en11");
    // A counter above 0 adds the tw part at the end. Mode 9 has no style name, so its number is
    // written in place of one.
    battle_->tw_turns = 2;
    battle_->floor_info.mode = 9;
    EXPECT_EQ(tovel::battle::report_header_text(*battle_, "before"),
              L"before\tserial:42 floor:5 level:6 type:normal style:9 difficulty: turn:pc12:ex3:en11:tw2");
}

TEST_F(Report, HeaderNamesTheMazeOfADungeon)
{
    header_floor(1, 0, 1);
    struct case_t {
        int32_t kind, stage, argument;
        const wchar_t* maze;
    };
    // Kind 0 writes nothing, even with an argument of 7. Otherwise the kind is written, followed
    // by the argument if it is not 0, negative ones included. The stage varies between the cases
    // and never appears in the text.
    const case_t cases[] = {
        {0, 0, 0, L""},
        {0, 0, 7, L""},
        {1, 2, 0, L" maze_like:2"},
        {3, 5, 7, L" maze_like:3:7"},
        {1, 0, -4, L" maze_like:1:-4"},
    };
    for (const case_t& c : cases) {
        tovel::data::set_dungeon_globals(c.kind, c.stage, c.argument, false);
        EXPECT_EQ(tovel::battle::report_header_text(*battle_, "@LOG"),
                  std::wstring(L"@LOG\tserial:42 floor:5 level:6 type:normal style:Kaerazu") + c.maze +
                      L" difficulty: turn:pc1:ex0:en1")
            << c.kind << " " << c.stage << " " << c.argument;
    }
    // The globals outlive the test, so a kind left set would put a maze into the headers of later
    // tests.
    tovel::data::reset_dungeon_globals();
}

TEST_F(Report, TheRouteBetweenTwoCellsAsPoints)
{
    EXPECT_EQ(tovel::battle::route_text(*battle_, 0, 1), L"") << "no floor";
    tovel::stratum::implement_t floor(nullptr, nullptr, floor_test::two_rooms());
    // The view holds a plain pointer to a local floor. It is set back to null at the end of the
    // test, so the battle never points at a destroyed floor.
    battle_->floor_view.floor = &floor;
    const int32_t from = int32_t(tovel::stratum::grid_cell_index(1u, 2u));
    const int32_t to = int32_t(tovel::stratum::grid_cell_index(10u, 2u));
    const std::wstring route = tovel::battle::route_text(*battle_, from, to);
    // The route names both ends: the start comes first and the target last. Only these are
    // compared, so the cells between them may differ.
    EXPECT_EQ(route.substr(0, 7), L"(1,2), ") << route;
    EXPECT_EQ(route.substr(route.size() - 8), L", (10,2)") << route;
    EXPECT_EQ(tovel::battle::route_text(*battle_, from, -1), L"") << "the pointer off the floor";
    // The floor has 12 by 5 cells, so the last index is 59, and 60 is the first one outside.
    EXPECT_EQ(tovel::battle::route_text(*battle_, from, 12 * 5), L"") << "past the last cell";
    battle_->floor_view.floor = nullptr;
}

TEST_F(Report, UnitsAreListedPlayerCompanionsOthersThenDevils)
{
    auto player = place(make_player(hero, 2, 2));
    auto companion = place(make_valet(aide, 3, 2));
    battle_->register_unit_keyed(companion, 2, false);
    auto devil = place(make_valet(aide, 4, 2));
    // The devil is made from the same row as the companion and has a lower key, 1 against 2. The
    // flag alone sends it to the end of the list.
    battle_->register_unit_keyed(devil, 1, true);
    // The foe with the higher id is placed first on purpose. The expected order puts the lower id
    // ahead, so the order of placing does not decide.
    auto second = place(make_enemy(other_foe));
    auto first = place(make_enemy(foe));
    std::vector<std::shared_ptr<tovel::battle::unit::unit_t>> units = {devil, second, companion, first, player};
    std::stable_sort(units.begin(), units.end(), [&](const auto& a, const auto& b) {
        return tovel::battle::report_unit_less(*battle_, *a, *b);
    });
    const std::vector<std::shared_ptr<tovel::battle::unit::unit_t>> expected = {player, companion, first, second, devil};
    EXPECT_EQ(units, expected);
}

TEST_F(Report, FloorItemsOrderByEntryWithNaNLast)
{
    info::unitinf_t row = unit_test::unit_record(0x06000001, 3);
    // Each item points at the shared row, which therefore has to outlive the list.
    auto item = [&](int32_t serial, int32_t count, float rot) {
        tovel::battle::unit::lower_init_t init;
        init.owner = battle_;
        init.serial = serial;
        init.data = &row;
        init.item = tovel::data::item_t(&row, 0);
        init.item.count = count;
        init.item.rot = rot;
        return std::make_shared<tovel::battle::unit::litem_t>(init);
    };
    // The expected order comes out as follows: d leads with count 0 despite its rot of 9, then c
    // and b with 1 and 2, then the two NaN items by serial, e with 1 before a with 5.
    auto a = item(5, 1, NAN), b = item(4, 1, 2.0f), c = item(3, 1, 1.0f), d = item(2, 0, 9.0f), e = item(1, 1, NAN);
    std::vector<std::shared_ptr<tovel::battle::unit::litem_t>> list = {a, b, c, d, e};
    // A plain < on floats would make NaN equal to every number, which is not the consistent order
    // std::stable_sort requires. The comparison has to give NaN a fixed place.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& x, const auto& y) { return tovel::battle::object_report_less(*x, *y); });
    const std::vector<std::shared_ptr<tovel::battle::unit::litem_t>> expected = {d, c, b, e, a};
    EXPECT_EQ(list, expected) << "count, then rot with NaN after numbers, then serial";
}

TEST_F(Report, DumpListsTheUnitsAndTheBattleLog)
{
    auto player = place(make_player(hero, 2, 2));
    auto enemy = place(make_enemy(foe));
    // Moved to a cell of its own, so that each position text belongs to one unit and their places
    // in the dump can be compared.
    enemy->move_to(4, 3);
    std::wstring written;
    tovel::battle::write_battle_dump(*battle_, view.get(), [&](const std::wstring& block) { written += block; });
    // rfind with position 0 can match only at the start, so this checks that the dump begins with
    // the rule line.
    EXPECT_EQ(written.rfind(L"-------------------------\r\n", 0), 0u);
    const size_t at_player = written.find(L" Pos:(2,2),");
    const size_t at_enemy = written.find(L" Pos:(4,3),");
    ASSERT_NE(at_player, std::wstring::npos);
    ASSERT_NE(at_enemy, std::wstring::npos);
    EXPECT_LT(at_player, at_enemy) << "the player comes first";
    EXPECT_NE(written.find(L" MP:"), std::wstring::npos);
    EXPECT_NE(written.find(L" Money:0"), std::wstring::npos);
    EXPECT_NE(written.find(L"1: a log line\r\n"), std::wstring::npos);
    // The headings are looked for with the line end before them, so a word inside another line
    // does not count.
    for (const wchar_t* table : {L"\r\nitem", L"\r\nextra", L"\r\ntrap", L"\r\nstopper"})
        EXPECT_NE(written.find(table), std::wstring::npos) << table;
}

// The dump's stopper table is the one the floor's stops come from: in a dungeon of a kind the
// dungeon's rank chooses it (above 0, 0, below 0 once the flag lowers the rank), else the plain one.
TEST_F(Report, TheDumpsStopperTableFollowsTheDungeonsRank)
{
    auto player = place(make_player(hero, 2, 2));
    // The row is valid on floors 1 to 99 in steps of 1, which includes the depth of 6 set below.
    // The three rows differ in their id alone, so the id shows which table was used.
    auto row = [](int32_t id) {
        info::droppedinf_t d{};
        d.id = id;
        d.fixed_from = 1;
        d.fixed_to = 99;
        d.fixed_step = 1;
        d.dungeon_mask = 0x01;
        return d;
    };
    write_table<info::droppedinf_t>(L"btDroppednormal", {row(0x26000005), row(0x29000005), row(0x2A000005)});
    battle_->floor_info.depth = 6;
    struct case_t {
        const char* name;
        int32_t kind, stage;
        bool flag;
        const wchar_t* listed;
    };
    for (const case_t& c : {case_t{"an ordinary floor", 0, 2, false, L"0x26000005"},
                            case_t{"a dungeon's second rank", 2, 2, false, L"0x2a000005"},
                            case_t{"a first rank lowered by the flag", 2, 1, true, L"0x29000005"}}) {
        tovel::data::set_dungeon_globals(c.kind, c.stage, 0, c.flag);
        std::wstring written;
        tovel::battle::write_battle_dump(*battle_, view.get(), [&](const std::wstring& block) { written += block; });
        const size_t at = written.find(L"\r\nstopper");
        ASSERT_NE(at, std::wstring::npos) << c.name;
        // Cut off at the stopper heading, because the dump writes other tables before it and an id
        // found there would prove nothing.
        const std::wstring table = written.substr(at);
        // Each id is checked for being present or absent, so a dump that listed two of the tables
        // would fail as well.
        for (const wchar_t* id : {L"0x26000005", L"0x29000005", L"0x2a000005"})
            EXPECT_EQ(table.find(id) != std::wstring::npos, std::wstring(id) == c.listed) << c.name << " " << id;
    }
    tovel::data::reset_dungeon_globals();
}

// A fresh cursor holds INT32_MIN in its coordinates, and the text writes these numbers as they
// are. A direction of -1 becomes Unknown.
TEST_F(Report, CursorTextsWithoutAPickedCell)
{
    tovel::battle::cursor_report_t cursor;
    cursor.direction = -1;
    const std::wstring cell = tovel::battle::cursor_cell_text(*battle_, cursor);
    EXPECT_EQ(cell.rfind(L"grid(-2147483648,-2147483648) internal(-2147483648,-2147483648:-1)", 0), 0u) << cell;
    EXPECT_NE(cell.find(L" dir(Unknown)"), std::wstring::npos);
    EXPECT_NE(cell.find(L" turn(1:1:0)"), std::wstring::npos);
    cursor.on_screen = false;
    // Being near the screen is enough for the "on screen" text, even with on_screen off.
    cursor.near_screen = true;
    EXPECT_EQ(tovel::battle::cursor_screen_text(cursor).rfind(L"on screen world(0,0,0)", 0), 0u);
    // A NaN coordinate is written as nan in both the grid and the internal part, while the other
    // axis keeps its value.
    cursor.ground[0] = NAN;
    cursor.ground[1] = 3.0f;
    const std::wstring point = tovel::battle::cursor_point_text(cursor);
    EXPECT_EQ(point.rfind(L"grid(nan,1) internal(nan,3:-1)", 0), 0u) << point;
}

TEST_F(Report, DumpNamesTrapCodesAndHexForTheOthers)
{
    info::unitinf_t trap_row = unit_test::unit_record(0x05000001, 3);
    struct case_t {
        int32_t code;
        // The codes count up from INT32_MIN. Those without a name, here 4 and 6, are written as
        // the hex of their 32 bits, and so is an ordinary number: 77 is 4d.
        const wchar_t* written;
    } cases[] = {{INT32_MIN + 1, L" next"},         {INT32_MIN + 2, L" skip"},   {INT32_MIN + 3, L" exit"},
                 {INT32_MIN + 4, L" no:80000004"},  {INT32_MIN + 5, L" exit2"},  {INT32_MIN + 6, L" no:80000006"},
                 {INT32_MIN + 7, L" retreat"},      {INT32_MIN + 8, L" rescue"}, {77, L" no:4d"}};
    int32_t x = 1;
    for (const case_t& c : cases)
        ASSERT_TRUE(battle_->add_trap(trap_row, {x++ % 5 + 1, 1}, c.code, 0));
    std::wstring written;
    tovel::battle::write_battle_dump(*battle_, nullptr, [&](const std::wstring& block) { written += block; });
    // The line end is part of the search. Without it " exit" would also be found in " exit2", and
    // a missing exit line would go unnoticed.
    for (const case_t& c : cases)
        EXPECT_NE(written.find(std::wstring(c.written) + L"\r\n"), std::wstring::npos) << c.written;
}

TEST_F(Report, DumpTellsWhetherACompanionHasJoined)
{
    place(make_player(hero, 2, 2));
    auto companion = place(make_valet(aide, 3, 2));
    battle_->register_unit_keyed(companion, 3, false);
    // Writes a new dump on each call, because the companion's state is changed between the checks.
    auto dump = [&] {
        std::wstring written;
        tovel::battle::write_battle_dump(*battle_, nullptr, [&](const std::wstring& block) { written += block; });
        return written;
    };
    // Whether the aide starts out active depends on the fixture, so the first check takes the
    // expected word from the stored set.
    const bool active = tovel::data::active_valets().get().count(aide) != 0;
    EXPECT_NE(dump().find(active ? L" order:3 active\r\n" : L" order:3 ungained\r\n"), std::wstring::npos);
    tovel::data::active_valets().edit().erase(aide);
    EXPECT_NE(dump().find(L" order:3 ungained\r\n"), std::wstring::npos) << "not in the party's list";
    tovel::data::add_valet(aide, 1);
    // Erased again after add_valet, so the aide is in the party's list but surely not in the
    // active set. That is the state written as inactive; with neither, the dump says ungained.
    tovel::data::active_valets().edit().erase(aide);
    EXPECT_NE(dump().find(L" order:3 inactive\r\n"), std::wstring::npos);
}
