// The end-to-end battle's reading of the console dump: unit and object lines, the grid, and the
// first step of a walk over it.
#include "tests/e2e/battle_dump.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using namespace marovel::e2e;

// A log with an older dump, then the newest one: a 6 x 4 floor, a wall down the middle with a gap
// at the bottom row.
const wchar_t* const kLog =
    L"@LOG\tserial:1 turn:pc1\r\n"
    L"Marovel Pos:(9,9),South Lv:1 HP:1/100\r\n"
    L"@LOG\tserial:1 floor:1 turn:pc4:ex0:en4\r\n"
    L"-------------------------\r\n"
    L"Marovel Pos:(1,0),North Lv:1 HP:80.5/100 MP:100/100 history:(1,0) Money:0\r\n"
    L"Ruu Pos:(0,1),East Lv:3 HP:50/50 order:1\r\n"
    L"Slime Pos:(4,0),SW Lv:2 HP:73.5/73.5\r\n"
    L"R(1015) Pos:(5,3)\r\n"
    L"Spike trap Pos:(2,2) no:1 hide\r\n"
    L"grid 6 x 4\r\n"
    L"        ..#...\r\n"
    L"        ..#...\r\n"
    L"        ..#...\r\n"
    L"        ......\r\n"
    L"-------------------------\r\n"
    L"item\r\n"
    L" Healing potion\r\n"
    L"trap\r\n"
    L"20: Slime: 6 HP.\r\n"
    L"21: Marovel: 5 HP.\r\n";

TEST(BattleDump, ReadsTheLastDump)
{
    const dump_t d = parse_last_dump(kLog);
    ASSERT_EQ(d.units.size(), 3u);
    ASSERT_TRUE(d.player());
    EXPECT_EQ(d.player()->name, L"Marovel");
    EXPECT_EQ(d.player()->x, 1);
    EXPECT_EQ(d.player()->z, 0);
    EXPECT_DOUBLE_EQ(d.player()->hp, 80.5);
    EXPECT_DOUBLE_EQ(d.player()->max_hp, 100.0);
    EXPECT_EQ(d.player()->level, 1);
    EXPECT_DOUBLE_EQ(d.units[2].max_hp, 73.5);
    EXPECT_EQ(d.units[1].level, 3);
    EXPECT_EQ(d.player()->facing, 0);
    EXPECT_EQ(d.units[1].facing, 2);
    EXPECT_EQ(d.units[2].facing, 5);
    EXPECT_TRUE(d.units[1].companion);
    ASSERT_TRUE(d.enemy());
    EXPECT_EQ(d.enemy()->name, L"Slime");
    ASSERT_EQ(d.objects.size(), 2u);
    EXPECT_EQ(d.objects[1].marks, L" no:1 hide");
    // No object carries a stop's mark: the first object stands for the exit.
    ASSERT_TRUE(d.exit());
    EXPECT_EQ(d.exit()->x, 5);
    EXPECT_EQ(d.width, 6);
    ASSERT_EQ(d.grid.size(), 4u);
    EXPECT_TRUE(d.open(0, 0));
    EXPECT_FALSE(d.open(2, 0));
    EXPECT_FALSE(d.open(6, 0));
    EXPECT_FALSE(d.open(0, -1));
    EXPECT_EQ(d.text.find(L"Healing potion"), std::wstring::npos);
    // The battle log after the drop tables, without the older dump's lines.
    ASSERT_EQ(d.log.size(), 2u);
    EXPECT_EQ(d.log[0], L"Slime: 6 HP.");
    EXPECT_EQ(d.log[1], L"Marovel: 5 HP.");
    EXPECT_EQ(d.log_serials, (std::vector<long>{20, 21}));
}

// The HP losses of a unit by the actions that dealt them, each once over several dumps; a line
// that only starts like one does not count.
TEST(BattleDump, HpLossesByAction)
{
    const dump_t first = parse_last_dump(kLog);
    const dump_t later = parse_last_dump(std::wstring(kLog) + L"22: Slime: 4 HP.\r\n23: Slime: 9 HP. again\r\n"
                                                            L"24: Slimer: 2 HP.\r\n");
    EXPECT_EQ(hp_loss_actions({first, later}, L"Slime"), (std::set<long>{20, 22}));
    EXPECT_EQ(hp_loss_actions({first}, L"Marovel"), (std::set<long>{21}));
    EXPECT_TRUE(hp_loss_actions({}, L"Slime").empty());
}

// What the log says a unit lost between two dumps: the numbers of the later dump's lines of its
// name that the earlier dump does not hold; another name's lines and lines that only start like
// one do not count.
TEST(BattleDump, LoggedHpLossBetweenTwoDumps)
{
    const dump_t first = parse_last_dump(kLog);
    const dump_t later = parse_last_dump(std::wstring(kLog) + L"22: Slime: 4 HP.\r\n23: Slime: 9 HP. again\r\n"
                                                            L"24: Slimer: 2 HP.\r\n25: Slime: 31 HP.\r\n");
    struct loss_case {
        const dump_t* earlier;
        const dump_t* later;
        const wchar_t* name;
        double lost;
    };
    const dump_t none;
    const loss_case cases[] = {
        {&first, &later, L"Slime", 35.0},
        {&first, &later, L"Marovel", 0.0},
        {&first, &later, L"Slimer", 2.0},
        {&none, &first, L"Slime", 6.0},
        {&none, &first, L"Marovel", 5.0},
        {&later, &later, L"Slime", 0.0},
    };
    for (const loss_case& c : cases)
        EXPECT_DOUBLE_EQ(logged_hp_loss(*c.earlier, *c.later, c.name), c.lost) << narrow(c.name);
}

// Two dumps of one battle state compare without their battle logs: the header, the lists and
// the drop tables are kept apart from the log, and the closing separator tells the dump is whole.
TEST(BattleDump, KeepsTheHeaderAndTheTablesApartFromTheLog)
{
    const std::wstring body = L"-------------------------\r\n"
                              L"Marovel Pos:(1,0),North Lv:1 HP:80.5/100\r\n"
                              L"-------------------------\r\n"
                              L"item\r\n"
                              L" Healing potion\r\n";
    const std::wstring saved = L"@LOG\tserial:1 turn:pc4:ex0:en4\r\n" + body + L"20: Slime: 6 HP.\r\n";
    const dump_t open = parse_last_dump(saved);
    EXPECT_FALSE(open.complete);
    const dump_t a = parse_last_dump(saved + L"-------------------------\r\n21: later output\r\n");
    const dump_t b = parse_last_dump(L"@LOG\tserial:1 turn:pc4:ex0:en4\r\n" + body + L"-------------------------\r\n");
    EXPECT_TRUE(a.complete);
    EXPECT_TRUE(b.complete);
    EXPECT_EQ(a.header, L"@LOG\tserial:1 turn:pc4:ex0:en4");
    EXPECT_EQ(a.tables, L"item\n Healing potion\n");
    // Lines after the closing separator are not the dump's.
    ASSERT_EQ(a.log.size(), 1u);
    EXPECT_TRUE(b.log.empty());
    EXPECT_EQ(a.header, b.header);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.tables, b.tables);
}

// The bag's lines are those between the dump's first two separators, in the bag's order; the unit
// lines after them and the drop tables' names are not the bag's. An older dump's bag does not count.
TEST(BattleDump, ReadsTheBagLines)
{
    struct bag_case {
        const wchar_t* lines;
        std::vector<std::wstring> bag;
    };
    const bag_case cases[] = {
        {L"", {}},
        {L"Healing potion\r\n", {L"Healing potion"}},
        {L"Healing potion\r\nBinding blade\r\nSword\r\n", {L"Healing potion", L"Binding blade", L"Sword"}},
    };
    for (const bag_case& c : cases) {
        const std::wstring log = L"@LOG\tserial:1 turn:pc1\r\n-------------------------\r\nIron sword\r\n"
                                 L"-------------------------\r\nMarovel Pos:(9,9),South Lv:1 HP:1/100\r\n"
                                 L"@LOG\tserial:1 turn:pc2:ex0:en2\r\n-------------------------\r\n" +
                                 std::wstring(c.lines) +
                                 L"-------------------------\r\n"
                                 L"Marovel Pos:(1,0),North Lv:1 HP:80/100\r\n"
                                 L"Slime Pos:(4,0),SW Lv:2 HP:73.5/73.5\r\n"
                                 L"-------------------------\r\n"
                                 L"item\r\n"
                                 L" Healing potion Iron sword\r\n"
                                 L"-------------------------\r\n";
        const dump_t d = parse_last_dump(log);
        EXPECT_EQ(d.bag, c.bag) << narrow(c.lines);
        EXPECT_EQ(d.units.size(), 2u) << narrow(c.lines);
        EXPECT_EQ(d.bag_lines_with(L"Iron sword"), 0u) << narrow(c.lines);
        EXPECT_EQ(d.bag_lines_with(L"Healing potion"), c.bag.empty() ? 0u : 1u) << narrow(c.lines);
    }
    // A dump whose unit lines follow its first separator lists no bag.
    EXPECT_TRUE(parse_last_dump(kLog).bag.empty());
}

// The floor's boss ends its line with "boss"; a name that merely holds the word does not count.
TEST(BattleDump, MarksTheBoss)
{
    const dump_t d = parse_last_dump(L"@LOG\tserial:1 turn:pc1\r\n"
                                     L"-------------------------\r\n"
                                     L"Marovel Pos:(1,0),North Lv:1 HP:80/100\r\n"
                                     L"Ogre Pos:(5,0),SW Lv:2 HP:832/832 boss\r\n"
                                     L"Bossy imp Pos:(4,0),SW Lv:2 HP:10/10\r\n");
    ASSERT_EQ(d.units.size(), 3u);
    EXPECT_FALSE(d.units[0].boss);
    EXPECT_TRUE(d.units[1].boss);
    EXPECT_FALSE(d.units[2].boss);
}

TEST(BattleDump, NoDumpNoUnits)
{
    EXPECT_TRUE(parse_last_dump(L"trial: battle run true\r\n").units.empty());
    EXPECT_FALSE(parse_last_dump(L"").player());
}

TEST(BattleDump, FirstStepOfAShortestWalk)
{
    const dump_t d = parse_last_dump(kLog);
    struct step_case {
        int x, z, tx, tz, direction;
    };
    const step_case cases[] = {
        {1, 0, 1, 2, 4},   // straight down
        {1, 0, 4, 0, 4},   // around the wall: down to the gap first
        {1, 3, 3, 3, 2},   // through the gap
        {3, 1, 4, 0, 1},   // diagonal in the open
        {1, 0, 1, 0, -1},  // already there
        {1, 0, 2, 0, -1},  // onto a wall
        {1, 2, 3, 1, 4},   // no diagonal past the wall's corner: straight down to the gap
    };
    for (const step_case& c : cases)
        EXPECT_EQ(first_step(d, c.x, c.z, c.tx, c.tz), c.direction)
            << "(" << c.x << "," << c.z << ") -> (" << c.tx << "," << c.tz << ")";
    // The companion at (0,1) blocks that cell.
    EXPECT_EQ(first_step(d, 0, 0, 0, 2), 3);
}

TEST(BattleDump, DirectionsAndNeighbours)
{
    EXPECT_EQ(direction_to(5, 5, 5, 1), 0);
    EXPECT_EQ(direction_to(5, 5, 9, 9), 3);
    EXPECT_EQ(direction_to(5, 5, 1, 5), 6);
    EXPECT_EQ(direction_to(5, 5, 5, 5), -1);
    unit_line_t u;
    u.x = 5;
    u.z = 5;
    EXPECT_TRUE(adjacent(u, 6, 6));
    EXPECT_FALSE(adjacent(u, 5, 5));
    EXPECT_FALSE(adjacent(u, 7, 5));
}

} // namespace
