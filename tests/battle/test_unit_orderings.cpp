// The orders of companions and hostile units for their turns: expired references last, displaced
// companions first, turn keys, the second side first, categories, facings in a corridor and
// distances; and a sort that stays in bounds and repeats itself for comparisons with ties.
#include <algorithm>
#include <climits>
#include <functional>
#include <string>

#include "tests/battle/effect_test_support.h"

#include "battle/logic/action_context.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/unit_orderings.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "battle/unit/valet.h"

using namespace effect_test;
using namespace tovel::battle::logic;
using tovel::battle::unit::unit_t;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t friend_a = 0x10000002;
constexpr int32_t friend_b = 0x10000003;
constexpr int32_t foe = 0x11000001;
constexpr int32_t near_foe = 0x11000002; // size 1, kind 1
constexpr int32_t big_foe = 0x11000003;  // size 2

// A list of references in the order of places a sort gave for the units it holds (each locked
// for the sort's length; null for one that has gone).
void sorted_by_places(unit_ref_list_t& list, const std::function<void(const std::vector<unit_t*>&, std::vector<uint32_t>&)>& sort)
{
    std::vector<std::shared_ptr<unit_t>> held;
    std::vector<unit_t*> units;
    for (const auto& w : list) {
        held.push_back(w.lock());
        units.push_back(held.back().get());
    }
    std::vector<uint32_t> order;
    sort(units, order);
    ASSERT_EQ(order.size(), list.size());
    unit_ref_list_t sorted;
    for (const uint32_t i : order)
        sorted.push_back(list.at(i));
    list.swap(sorted);
}

void sort_companions(unit_ref_list_t& list, companion_order_t& c)
{
    sorted_by_places(list, [&](const auto& units, auto& order) { order_companion_places(units, c, order); });
}

void sort_hostiles(unit_ref_list_t& list, hostile_order_t& c)
{
    sorted_by_places(list, [&](const auto& units, auto& order) { order_hostile_places(units, c, order); });
}

void order_phase_candidates(unit_ref_list_t& list, int32_t side, tovel::battle::system_t& battle,
                            const std::shared_ptr<unit_t>& acting)
{
    sorted_by_places(list, [&](const auto& units, auto& order) { order_phase_places(units, side, battle, acting, order); });
}

class UnitOrderings : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t big = unit_record(big_foe);
        big.size = 2;
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(friend_a, 1), unit_record(friend_b, 1),
                                                 unit_record(foe), unit_record(near_foe, 1), big});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        lay_floor({"############",
                   "#aaaa.......",
                   "#aaaa######.",
                   "#aaaa######.",
                   "############"});
    }
    std::shared_ptr<unit_t> enemy(int32_t id, int32_t x, int32_t y, uint32_t side = 0x0200, int32_t dir = 4)
    {
        auto u = place(make_enemy(id, 1, side));
        u->move_to(x, y);
        u->dir = dir;
        return u;
    }
    std::shared_ptr<unit_t> valet(int32_t id, int32_t x, int32_t y, int32_t order)
    {
        auto u = place(make_valet(id, x, y));
        battle_->turn_keys[uint32_t(u->serial)] = {order, 0};
        return u;
    }
    static std::vector<unit_t*> order_of(const unit_ref_list_t& list)
    {
        std::vector<unit_t*> out;
        for (const auto& w : list)
            out.push_back(w.lock().get());
        return out;
    }
};

} // namespace

TEST_F(UnitOrderings, TurnKeysPutTheDeferredLast)
{
    struct row {
        std::pair<int32_t, int32_t> a, b;
        bool less;
    };
    for (const row& r : {row{{1, 0}, {2, 0}, true}, row{{2, 0}, {1, 0}, false}, row{{5, 1}, {1, 0}, false},
                         row{{5, 0}, {1, 1}, true}, row{{1, 1}, {2, 1}, true}, row{{-1, 0}, {0, 0}, true}})
        EXPECT_EQ(turn_key_less(r.a, r.b), r.less) << r.a.first << "," << r.a.second << " < " << r.b.first << ","
                                                   << r.b.second;
}

TEST_F(UnitOrderings, CompanionsDisplacedFirstThenByTurnKeyExpiredLast)
{
    auto player = place(make_player(hero, 1, 1));
    auto a = valet(friend_a, 2, 1, 1);
    auto b = valet(friend_b, 3, 2, 2);
    std::shared_ptr<unit_t> gone = place(make_valet(friend_a, 1, 3));
    unit_ref_list_t list{gone, b, a};
    gone.reset();
    battle_->units.erase(battle_->units.rbegin()->first);
    companion_order_t c;
    c.battle = battle_;
    c.reference_cell = {3, 2};
    sort_companions(list, c);
    EXPECT_EQ(order_of(list), (std::vector<unit_t*>{b.get(), a.get(), nullptr})) << "b stands on the reference cell";

    companion_order_t plain;
    plain.battle = battle_;
    plain.reference_cell = {3, 2};
    plain.reference_unit = b.get();
    list = {b, a};
    sort_companions(list, plain);
    EXPECT_EQ(order_of(list), (std::vector<unit_t*>{a.get(), b.get()})) << "the reference unit is never displaced";

    // A unit without the companion bit is equal to every unit: the order stays as given.
    list = {b, player, a};
    sort_companions(list, plain);
    EXPECT_EQ(order_of(list), (std::vector<unit_t*>{b.get(), player.get(), a.get()}));
}

TEST_F(UnitOrderings, HostilesSecondSideCategoryCorridorFacingsAndDistance)
{
    hostile_order_t c;
    c.battle = battle_;
    c.reference_point = {1, 1};
    // The second side's bit 0 first.
    auto first_side = enemy(foe, 2, 1, 0x0200);
    auto second_side = enemy(foe, 4, 3, 0x0100);
    unit_ref_list_t list{first_side, second_side};
    sort_hostiles(list, c);
    EXPECT_EQ(order_of(list), (std::vector<unit_t*>{second_side.get(), first_side.get()}));

    // The smaller size first, whatever the record's kind.
    auto cat1 = enemy(near_foe, 3, 1);
    auto big = enemy(big_foe, 8, 1);
    list = {big, cat1};
    sort_hostiles(list, c);
    EXPECT_EQ(order_of(list), (std::vector<unit_t*>{cat1.get(), big.get()}));
    battle_->remove_unit(uint32_t(big->serial));

    // Size 1: the nearer to the reference point; at equal distances the one nearer another unit.
    auto far1 = enemy(near_foe, 3, 3);
    auto near1 = enemy(near_foe, 2, 2);
    list = {far1, near1};
    sort_hostiles(list, c);
    EXPECT_EQ(order_of(list), (std::vector<unit_t*>{near1.get(), far1.get()}));
}

TEST_F(UnitOrderings, AdjacentHostilesInACorridorGoByTheirFacing)
{
    struct row {
        int32_t dir;
        int32_t ax, ay, bx, by;
        bool a_first;
    };
    hostile_order_t c;
    c.battle = battle_;
    for (const row& r : {row{6, 6, 1, 7, 1, true}, row{2, 6, 1, 7, 1, false}, row{0, 11, 2, 11, 3, true},
                         row{4, 11, 2, 11, 3, false}}) {
        auto a = enemy(foe, r.ax, r.ay, 0x0200, r.dir);
        auto b = enemy(foe, r.bx, r.by, 0x0200, r.dir);
        EXPECT_EQ(hostile_less(a, b, c), r.a_first) << "facing " << r.dir;
        EXPECT_EQ(hostile_less(b, a, c), !r.a_first) << "facing " << r.dir;
        battle_->remove_unit(uint32_t(a->serial));
        battle_->remove_unit(uint32_t(b->serial));
    }
}

TEST_F(UnitOrderings, ACrowdedPhaseIsOrderedInsideItsListAndTheSameEveryTime)
{
    // Forty enemies on a handful of cells, of both sides and sizes and every facing, so that the
    // corridor facings and the sight scores make comparison cycles. The turn's order keeps every
    // unit once, puts the second side first and the smaller size first inside each side, and is
    // the same each time.
    auto player = place(make_player(hero, 1, 1));
    unit_ref_list_t list;
    std::vector<std::shared_ptr<unit_t>> held;
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t x = 5 + (i * 3) % 7, y = (i % 5 == 0) ? 2 : 1;
        auto u = enemy(i % 4 == 0 ? big_foe : (i % 3 ? foe : near_foe), i % 2 ? x : 1 + i % 4, i % 2 ? 1 : y,
                       i % 3 == 0 ? 0x0100 : 0x0200, i % 8);
        held.push_back(u);
        list.push_back(u);
    }
    unit_ref_list_t again = list;
    order_phase_candidates(list, 2, *battle_, player);
    order_phase_candidates(again, 2, *battle_, player);
    EXPECT_EQ(order_of(list), order_of(again));
    std::vector<unit_t*> seen = order_of(list);
    std::sort(seen.begin(), seen.end());
    std::vector<unit_t*> all;
    for (const auto& u : held)
        all.push_back(u.get());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(seen, all) << "every unit once";
    auto rank = [](const unit_t& u) { return (u.hostile_side() & 1 ? 0 : 2) + (u.data->size == 1 ? 0 : 1); };
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_LE(rank(*list[i - 1].lock()), rank(*list[i].lock())) << "at " << i;

    // Companions: the one standing on the player's cell first, then by turn keys.
    for (const auto& u : held)
        battle_->remove_unit(uint32_t(u->serial));
    auto late = valet(friend_a, 3, 1, 9);
    auto early = valet(friend_b, 2, 1, 1);
    auto underfoot = valet(friend_a, 1, 1, 5);
    unit_ref_list_t companions{late, early, underfoot};
    order_phase_candidates(companions, 0, *battle_, player);
    EXPECT_EQ(order_of(companions), (std::vector<unit_t*>{underfoot.get(), early.get(), late.get()}));
}

// The sort over held keys gives what the insertion sort gives when it asks the comparison of every
// pair afresh. The crowds: corridor facings, room scores and equal distances that make cycles;
// units spread apart, all with a second side, at many equal distances from the reference point
// (the side and size then decide in one test, and the ties look at the units gathered once);
// a crowd with units of no second side; and references that have gone.
TEST_F(UnitOrderings, TheHostileSortIsTheInsertionSortOfItsComparison)
{
    struct crowd_t {
        const char* name;
        int32_t units;
        std::function<void(int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir)> make;
        int32_t reference_room;
        tovel::stratum::grid_point_t reference;
        bool drop_some;
    };
    const crowd_t crowds[] = {
        {"cycles", 36,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             const bool in_room = i % 3 != 0;
             x = in_room ? 1 + (i * 5) % 4 : 5 + (i * 3) % 7;
             y = in_room ? 1 + (i * 7) % 3 : 1;
             id = i % 5 == 0 ? big_foe : (i % 2 ? foe : near_foe);
             side = i % 4 == 0 ? 0x0100 : 0x0200;
             dir = (i * 2) % 8;
         },
         0, {1, 1}, false},
        {"spread, equal distances", 12,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             // The odd cells of rows 1 and 3, one unit each: no two touch.
             x = 1 + 2 * (i % 6);
             y = 1 + 2 * (i / 6);
             id = near_foe;
             side = i % 5 == 0 ? 0x0100 : 0x0200;
             dir = i % 8;
         },
         -1, {5, 2}, false},
        {"spread, two sizes, some gone", 8,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             // Six of size 1 on row 1's odd cells, two of size 2 apart on rows 3 and 4.
             x = i < 6 ? 1 + 2 * ((i * 5) % 6) : (i == 6 ? 9 : 4);
             y = i < 6 ? 1 : 3;
             id = i < 6 ? near_foe : big_foe;
             side = i % 3 == 0 && i < 6 ? 0x0100 : 0x0200;
             dir = i % 8;
         },
         -1, {6, 2}, true},
        {"spread, each its own distance", 12,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             // Row 1's and row 3's odd cells seen from far away: every distance differs. Two
             // of size 2 at the ends, one of them touching a unit of size 1.
             x = 1 + 2 * (i % 6);
             y = 1 + 2 * (i / 6);
             id = i == 0 || i == 11 ? big_foe : near_foe;
             side = i % 5 == 0 ? 0x0100 : 0x0200;
             dir = i % 8;
         },
         -1, {100, 37}, false},
        {"each its own distance, two of one kind touching", 12,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             // The same, with the fourth unit next to the third: the touching step may decide
             // them (both face left in the corridor: the nearer one is behind), so the
             // distances alone do not give the order.
             x = i == 3 ? 6 : 1 + 2 * (i % 6);
             y = 1 + 2 * (i / 6);
             id = i == 0 || i == 11 ? big_foe : near_foe;
             side = i % 5 == 0 ? 0x0100 : 0x0200;
             dir = i == 2 || i == 3 ? 6 : i % 8;
         },
         -1, {100, 37}, false},
        {"each its own distance, some gone", 12,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             x = 1 + 2 * (i % 6);
             y = 1 + 2 * (i / 6);
             id = near_foe;
             side = i % 3 == 0 ? 0x0100 : 0x0200;
             dir = i % 8;
         },
         -1, {100, 37}, true},
        {"no second side", 30,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             x = 1 + (i * 3) % 11;
             y = 1 + (i % 3);
             id = i % 4 == 0 ? big_foe : near_foe;
             side = i % 6 == 0 ? 0x0000 : (i % 4 == 1 ? 0x0100 : 0x0200);
             dir = (i * 3) % 8;
         },
         0, {2, 2}, false},
        {"one kind, equal distances, some gone", 12,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             // One side and one size apart on the odd cells of rows 1 and 3: the units' numbers
             // alone order them, and the ties and the gone ones keep their places' order.
             x = 1 + 2 * (i % 6);
             y = 1 + 2 * (i / 6);
             id = near_foe;
             side = 0x0200;
             dir = i % 8;
         },
         -1, {5, 2}, true},
        {"touching across another side's units", 9,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             // Pairs of the two second sides side by side along a row, a cell between pairs, and
             // one more below the first pair touching the first unit, of its own side, with the
             // other side's unit between them by left edge: the touching step decides that pair
             // (facing left, the one further left first) against their distances from the right.
             x = i < 8 ? 5 + 3 * (i / 2) + i % 2 : 6;
             y = i < 8 ? 1 : 2;
             id = near_foe;
             side = i % 2 == 0 ? 0x0100 : 0x0200;
             dir = 6;
         },
         -1, {20, 2}, false},
        {"far apart, two touching", 4,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             // Left edges spread far wider than the list: the two touching units in the middle
             // face left, the one further left first, though the other is nearer.
             const int32_t at[] = {300, 151, 1, 150};
             x = at[i];
             y = 1;
             id = near_foe;
             side = 0x0200;
             dir = 6;
         },
         -1, {400, 1}, false},
        {"gone references", 30,
         [](int32_t i, int32_t& id, int32_t& x, int32_t& y, uint32_t& side, int32_t& dir) {
             x = 1 + (i * 5) % 11;
             y = 1 + (i % 2) * 2;
             id = i % 6 == 0 ? big_foe : near_foe;
             side = i % 3 == 0 ? 0x0100 : 0x0200;
             dir = i % 8;
         },
         -1, {6, 2}, true},
    };
    for (const crowd_t& crowd : crowds) {
        hostile_order_t keyed;
        keyed.battle = battle_;
        keyed.reference_room = crowd.reference_room;
        keyed.reference_point = crowd.reference;
        keyed.score_source = [](unit_t& u) { return (u.serial % 3) == 0 ? 1 : 0; };
        hostile_order_t fresh = keyed;
        unit_ref_list_t list;
        std::vector<std::shared_ptr<unit_t>> held;
        for (int32_t i = 0; i < crowd.units; ++i) {
            int32_t id = foe, x = 1, y = 1, dir = 0;
            uint32_t side = 0x0200;
            crowd.make(i, id, x, y, side, dir);
            held.push_back(enemy(id, x, y, side, dir));
            list.push_back(held.back());
        }
        if (crowd.drop_some)
            for (int32_t i = 0; i < crowd.units; i += 4) {
                battle_->remove_unit(uint32_t(held[size_t(i)]->serial));
                held[size_t(i)].reset();
            }
        unit_ref_list_t expected = list;
        stable_insertion_sort(expected, [&](const auto& a, const auto& b) { return hostile_less(a, b, fresh); });
        // The turn's phases name the units of the list as they took them from the battle and
        // take the order as places.
        std::vector<unit_t*> listed;
        for (const auto& w : list)
            listed.push_back(w.lock().get());
        hostile_order_t named_context = keyed;
        sort_hostiles(list, keyed);
        EXPECT_EQ(order_of(list), order_of(expected)) << crowd.name;
        std::vector<uint32_t> places;
        order_hostile_places(listed, named_context, places);
        std::vector<unit_t*> named;
        for (const uint32_t i : places)
            named.push_back(listed.at(i));
        EXPECT_EQ(named, order_of(expected)) << crowd.name << ", its units named";
        for (const auto& u : held)
            if (u)
                battle_->remove_unit(uint32_t(u->serial));
    }
}

// Two units as far from the reference point: the one nearer to a third unit goes first. The pair
// itself does not count as each other's neighbours, and a unit that is down is nobody's.
TEST_F(UnitOrderings, AtEqualDistancesTheUnitNearerAnotherGoesFirst)
{
    struct row {
        const char* name;
        int32_t third_x, fourth_x;
        bool fourth_down;
        bool a_first;
    };
    for (const row& r : {row{"a's neighbour is nearer", 1, 10, false, true},
                         row{"b's neighbour is nearer", 0, 8, false, false},
                         row{"neighbours as near: kept as given", 1, 9, false, false},
                         row{"b's near neighbour is down", 1, 7, true, true}}) {
        hostile_order_t c;
        c.battle = battle_;
        c.reference_point = {5, 2};
        // a and b both 1 from the reference point and 4 from each other.
        auto a = enemy(near_foe, 4, 2);
        auto b = enemy(near_foe, 6, 2);
        auto third = enemy(near_foe, r.third_x, 2);
        auto fourth = enemy(near_foe, r.fourth_x, 2);
        if (r.fourth_down)
            fourth->set_hp(0);
        unit_ref_list_t list{b, a};
        sort_hostiles(list, c);
        EXPECT_EQ(order_of(list), r.a_first ? (std::vector<unit_t*>{a.get(), b.get()})
                                            : (std::vector<unit_t*>{b.get(), a.get()}))
            << r.name;
        EXPECT_EQ(hostile_less(a, b, c), r.a_first) << r.name;
        for (const auto& u : {a, b, third, fourth})
            battle_->remove_unit(uint32_t(u->serial));
    }
}

// One sort with two ties of equal distances: each tie measures against every live unit of the
// battle but its own pair, the pair of the other tie included, whichever tie comes first.
TEST_F(UnitOrderings, EachTieOfOneSortMeasuresAgainstTheOtherTiesUnits)
{
    hostile_order_t c;
    c.battle = battle_;
    c.reference_point = {5, 1};
    // a and b 1 from the reference point, d and e 3 from it; b is nearer to e than a is to d
    // (4 against 10), and e nearer to b than d is to a or b (4 against 10).
    auto a = enemy(near_foe, 4, 1);
    auto b = enemy(near_foe, 6, 1);
    auto d = enemy(near_foe, 5, 4);
    auto e = enemy(near_foe, 8, 1);
    // Given in either order, the same answer.
    for (unit_ref_list_t list : {unit_ref_list_t{a, b, d, e}, unit_ref_list_t{e, d, b, a}}) {
        sort_hostiles(list, c);
        EXPECT_EQ(order_of(list), (std::vector<unit_t*>{b.get(), a.get(), e.get(), d.get()}));
    }
    EXPECT_TRUE(hostile_less(e, d, c));
    EXPECT_FALSE(hostile_less(d, e, c));
}

TEST_F(UnitOrderings, CategoryOneTiesWithNoOtherUnitAreEqual)
{
    hostile_order_t c;
    c.battle = battle_;
    c.reference_point = {2, 2};
    auto a = enemy(near_foe, 1, 1);
    auto b = enemy(near_foe, 3, 3);
    EXPECT_FALSE(hostile_less(a, b, c));
    EXPECT_FALSE(hostile_less(b, a, c));
}

TEST_F(UnitOrderings, TheSortRepeatsItselfForAComparisonThatIsNoOrderAtAll)
{
    // "Less" whenever the values differ: no strict weak order, yet the sort stays in bounds and
    // gives the same answer every time.
    const std::vector<int> given{5, 3, 5, 1, 4, 3, 2, 5};
    std::vector<int> first = given;
    std::vector<int> again = given;
    auto crazy = [](int a, int b) { return a != b; };
    stable_insertion_sort(first, crazy);
    stable_insertion_sort(again, crazy);
    EXPECT_EQ(first, again);
    // Nothing lost, nothing doubled: the same values in some order.
    std::vector<int> kept = first, expected = given;
    std::sort(kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected);
    // A true order keeps equal elements in their given order.
    std::vector<std::pair<int, int>> tagged{{2, 0}, {1, 1}, {2, 2}, {1, 3}};
    stable_insertion_sort(tagged, [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(tagged, (std::vector<std::pair<int, int>>{{1, 1}, {1, 3}, {2, 0}, {2, 2}}));
}

// The action's target entries: those of party companions first, each group in its order; an
// entry without a unit goes with the others.
TEST_F(UnitOrderings, TargetEntriesOfCompanionsComeFirstInTheirOrder)
{
    const std::shared_ptr<unit_t> units[] = {enemy(foe, 6, 1), valet(friend_a, 7, 1, 2), enemy(foe, 8, 1),
                                             valet(friend_b, 9, 1, 1)};
    tovel::battle::logic::snapshot_list_t entries;
    for (const auto& u : units) {
        entries.push_back(std::make_shared<tovel::battle::logic::unit_snapshot_t>());
        tovel::battle::logic::unit_snapshot_init(*entries.back(), u);
    }
    entries.insert(entries.begin() + 1, std::make_shared<tovel::battle::logic::unit_snapshot_t>());
    tovel::battle::logic::stable_partition_by_side(entries);
    std::vector<unit_t*> order;
    for (const auto& e : entries)
        order.push_back(e->unit);
    EXPECT_EQ(order, (std::vector<unit_t*>{units[1].get(), units[3].get(), units[0].get(), nullptr, units[2].get()}));
}

// The nearest-unit search of the hostile order's ties against a plain walk over every live unit
// of the battle, from every cell of the floor, leaving out no unit, one or two: the nearest
// distance, and whether a unit stands within that distance, one less and one more. Each layout is
// asked again after its first unit moved, and after it fell where it stands.
TEST_F(UnitOrderings, TheNearestUnitSearchFindsWhatAWalkOverEveryUnitFinds)
{
    struct cell {
        int32_t x, y;
        bool gone;
    };
    struct row {
        const char* name;
        std::vector<cell> units;
    };
    const std::vector<row> rows{
        {"one unit", {{3, 2, false}}},
        {"ties all round", {{5, 2, false}, {3, 2, false}, {7, 2, false}, {5, 0, false}, {5, 4, false}, {4, 1, false}, {6, 3, false}}},
        {"the floor's corners", {{0, 0, false}, {11, 0, false}, {0, 4, false}, {11, 4, false}, {6, 2, false}}},
        {"gone units between", {{2, 2, false}, {4, 2, true}, {5, 2, true}, {9, 2, false}, {4, 4, false}, {6, 2, true}}},
        {"one column", {{6, 0, false}, {6, 1, false}, {6, 3, false}, {6, 4, false}}},
        {"two on one cell", {{3, 3, false}, {3, 3, false}, {8, 1, false}}},
        {"along one row", {{0, 2, false}, {2, 2, false}, {5, 2, false}, {9, 2, false}, {11, 2, false}}},
        {"all gone but one", {{1, 1, true}, {10, 3, true}, {5, 2, false}}},
    };
    const int32_t width = 12, height = 5;
    for (const row& r : rows) {
        std::vector<std::shared_ptr<unit_t>> units;
        for (const cell& at : r.units) {
            units.push_back(enemy(near_foe, at.x, at.y));
            if (at.gone)
                units.back()->set_hp(0);
        }
        // Every live unit but the two, with its squared distance from the cell.
        const auto walk = [&](tovel::stratum::grid_point_t p, const unit_t* one, const unit_t* two) {
            std::vector<int64_t> distances;
            for (const auto& [serial, u] : battle_->units)
                if (u && u.get() != one && u.get() != two && unit_alive(*u)) {
                    const int64_t dx = int64_t(u->x) - p.x, dz = int64_t(u->z) - p.y;
                    distances.push_back(dx * dx + dz * dz);
                }
            return distances;
        };
        for (const char* stage : {"as laid", "the first moved", "the first fallen"}) {
            const unit_origins_t& origins = current_unit_origins(*battle_);
            std::vector<const unit_t*> left_out{nullptr};
            for (const auto& u : units)
                left_out.push_back(u.get());
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    for (const unit_t* one : left_out)
                        for (const unit_t* two : left_out) {
                            const tovel::stratum::grid_point_t p{x, y};
                            const std::vector<int64_t> distances = walk(p, one, two);
                            const int64_t nearest =
                                std::min<int64_t>(INT_MAX, distances.empty() ? INT_MAX
                                                                             : *std::min_element(distances.begin(), distances.end()));
                            ASSERT_EQ(nearest_other_unit(origins, p, one, two), nearest)
                                << r.name << ", " << stage << ", from " << x << "," << y;
                            for (const int64_t reach : {nearest - 1, nearest, nearest + 1, int64_t(0)})
                                ASSERT_EQ(other_unit_within(origins, p, one, two, reach),
                                          !distances.empty() && nearest <= reach)
                                    << r.name << ", " << stage << ", from " << x << "," << y << " within " << reach;
                        }
            if (std::string(stage) == "as laid")
                units.front()->move_to((units.front()->x + 4) % width, height - 1 - units.front()->z);
            else
                units.front()->set_hp(0);
        }
        for (const auto& u : units)
            battle_->remove_unit(uint32_t(u->serial));
    }
}
