// The battle system object: what it takes from the game data when it is made, its unit registry
// and walks, the cached cell lists, special traps, scaled amounts and the running battle.
#include <gtest/gtest.h>

#include <climits>

#include "battle/act/unit_order_makers.h"
#include "battle/logic/rules_state.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;
using tovel::battle::unit::unit_init_t;
using tovel::battle::unit::unit_t;

namespace {

// A unit with plain HP and level answers.
class plain_unit_t : public unit_t {
public:
    using unit_t::unit_t;
    int32_t level() const override { return 1; }
    int32_t best_level() const override { return 1; }
    int32_t max_level() const override { return 99; }
    unit::level_change_t set_level(int32_t) override { return {}; }
    unit::level_change_t gain_exp(int32_t) override { return {}; }
    int32_t clamp_exp(bool) override { return 0; }
    double hp() const override { return hp_value; }
    double max_hp() const override { return 100.0; }
    void set_hp_raw(double v) override { hp_value = v; }
    void set_hp(double v) override { hp_value = v; }
    unit::range_limit_t range_limit() const override { return {}; }

    double hp_value = 10.0;
};

struct floor_size_scope {
    floor_size_scope(uint32_t w, uint32_t h) { tovel::stratum::set_floor_grid_size(w, h); }
    ~floor_size_scope() { tovel::stratum::set_floor_grid_size(0, 0); }
};

class BattleSystem : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"system"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        records.resize(8);
        for (size_t i = 0; i < records.size(); ++i) {
            records[i] = data_test::unit_record(0x11000000 + int32_t(i), 2);
            records[i].size = 1;
        }
    }
    void TearDown() override
    {
        end_battle();
        GameStateTest::TearDown();
    }
    // A unit of record i with the side bytes in its type word, placed at (x, y).
    std::shared_ptr<plain_unit_t> make(system_t& s, size_t i, uint32_t type, int32_t x = 0, int32_t y = 0)
    {
        unit_init_t init;
        init.owner = &s;
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = &records[i];
        init.x = x;
        init.z = y;
        init.type = type;
        auto u = std::make_shared<plain_unit_t>(init);
        u->type = type;
        s.add_unit(u);
        return u;
    }
    std::vector<tovel::info::unitinf_t> records;
};

} // namespace

TEST_F(BattleSystem, ConstructionTakesSeedsFromTheGameDataAndMarksThePlacement)
{
    for (int i = 0; i <= 12; ++i)
        tovel::data::set_signed_value(i, 0);
    tovel::data::set_signed_value(6, 3 << 16);
    tovel::data::set_signed_value(8, 11);
    tovel::data::set_signed_value(9, 22);
    tovel::data::set_signed_value(12, 0x2510000A);
    system_t& s = begin_battle(true, false);
    EXPECT_EQ(running_system(), &s);
    const xorshift128_t expected = battle_seed_from(tovel::data::signed_values());
    EXPECT_EQ(s.seed.x, expected.x);
    EXPECT_EQ(s.seed.w, expected.w);
    const battle_generators_t g = battle_generators_from(expected);
    EXPECT_EQ(s.generators.rbomb.hi, g.rbomb.hi);
    EXPECT_EQ(s.generators.rbomb.lo, g.rbomb.lo);
    EXPECT_EQ(s.default_generator, &s.generators.rtrap);
    EXPECT_EQ(s.floor_info.mode, 3);
    EXPECT_EQ(tovel::data::signed_value_at(19), INT_MIN);
    EXPECT_EQ(tovel::data::signed_value_at(20), INT_MIN);
    EXPECT_EQ(tovel::data::signed_value_at(21), 4);
    EXPECT_EQ(tovel::data::latest_result().get().result, -1);
    EXPECT_TRUE(s.first_flag);
    EXPECT_FALSE(s.no_first_flag);
    EXPECT_EQ(s.floor_view.serial_counter, &s.serial_counter);
}

TEST_F(BattleSystem, TheResetOfTheGameDataEndsTheBattle)
{
    install_battle_data_hooks();
    begin_battle(false, false);
    ASSERT_NE(running_system(), nullptr);
    tovel::data::reset_game_data();
    EXPECT_EQ(running_system(), nullptr);
    ASSERT_TRUE(logic::rules_state().active_companion_count);
    EXPECT_EQ(logic::rules_state().active_companion_count(), 0);
}

TEST_F(BattleSystem, UnitsByIdAndThePlayer)
{
    system_t& s = begin_battle(false, false);
    records[0].id = 0;
    auto zero = make(s, 0, 0x0100);
    auto enemy = make(s, 1, 0x0100);
    auto player = make(s, 2, 0x0001);
    EXPECT_FALSE(s.has_unit(0, false)) << "id 0 is never a unit";
    EXPECT_TRUE(s.has_unit(records[1].id, true));
    enemy->hp_value = 0.5;
    EXPECT_TRUE(s.has_unit(records[1].id, false));
    EXPECT_FALSE(s.has_unit(records[1].id, true)) << "below 1 HP is not alive";
    EXPECT_EQ(s.get_player(), player);
    s.remove_unit(uint32_t(player->serial));
    EXPECT_EQ(s.get_player(), player) << "the cache holds while the unit lives";
    player.reset();
    EXPECT_EQ(s.get_player(), nullptr);
    s.remove_unit(uint32_t(enemy->serial));
    enemy.reset();
    EXPECT_EQ(s.unit_by_id(records[1].id, false), nullptr) << "an expired entry";
    EXPECT_FALSE(s.can_summon(0x7FFFFFFF));
}

TEST_F(BattleSystem, OrderedWalksDoNotWrapAndFallBackToThePlayer)
{
    system_t& s = begin_battle(false, false);
    auto player = make(s, 0, 0x0001);
    auto a = make(s, 1, 0x0002), b = make(s, 2, 0x0002), c = make(s, 3, 0x0002);
    s.register_unit(a, 10);
    s.register_unit(b, 20);
    s.register_unit(c, 30);
    EXPECT_EQ(s.previous_unit(*a, 10, true), player);
    EXPECT_EQ(s.previous_unit(*c, 30, true), b);
    EXPECT_EQ(s.previous_unit(*c, 99, true), b) << "a stale key falls back to a search";
    EXPECT_EQ(s.next_unit(30, true), nullptr);
    EXPECT_EQ(s.next_unit(10, true), b);
    b->hp_value = 0.0;
    EXPECT_EQ(s.next_unit(10, true), c);
    EXPECT_EQ(s.next_unit(10, false), b);
    EXPECT_EQ(s.first_unit(true), a);
    EXPECT_EQ(s.count_live_units(), 2);
    EXPECT_EQ(s.find_units(true).size(), 2u);
    EXPECT_EQ(s.last_live_unit(), c);
    a->hp_value = c->hp_value = 0.0;
    EXPECT_EQ(s.last_live_unit(), player);
    EXPECT_FALSE(s.has_any_unit(true));
    EXPECT_TRUE(s.has_any_unit(false));
}

TEST_F(BattleSystem, AUnitEndingInANestedWalkStaysUntilTheOutermostWalk)
{
    system_t& s = begin_battle(false, false);
    auto a = make(s, 1, 0x0002), b = make(s, 2, 0x0002);
    s.register_unit(a, 1);
    s.register_unit(b, 2);
    int visited = 0;
    logic::walk_units(s.ordered_units, s.walk_depth, [&](uint32_t key, unit_t&) {
        ++visited;
        if (key == 1) {
            s.remove_unit(uint32_t(b->serial));
            b.reset();
            // A nested query steps past the gone unit without erasing it.
            EXPECT_EQ(s.count_live_units(), 1);
            EXPECT_EQ(s.ordered_units.size(), 2u);
        }
        return false;
    });
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(s.ordered_units.size(), 1u) << "the outermost walk erased it";
    EXPECT_EQ(s.walk_depth, 0);
}

TEST_F(BattleSystem, TurnOrderKeys)
{
    system_t& s = begin_battle(false, false);
    auto player = make(s, 0, 0x0001), valet = make(s, 1, 0x0002), enemy = make(s, 2, 0x0100);
    s.turn_keys[uint32_t(valet->serial)] = {5, 6};
    s.turn_keys[uint32_t(enemy->serial)] = {7, 8};
    EXPECT_EQ(s.turn_order_key(*player), std::make_pair(-1, 0));
    EXPECT_EQ(s.turn_order_key(*valet), std::make_pair(5, 6));
    EXPECT_EQ(s.turn_order_key(*enemy), std::make_pair(INT_MAX, 0)) << "no side byte: no stored key";
}

TEST_F(BattleSystem, TopUnitsArePoppedWhenTheyFall)
{
    system_t& s = begin_battle(false, false);
    auto first = make(s, 1, 0x0200), second = make(s, 2, 0x0200);
    EXPECT_FALSE(s.has_live_top());
    s.add_top_unit(first);
    s.add_top_unit(second);
    second->hp_value = 0.9;
    EXPECT_TRUE(s.has_live_top());
    EXPECT_EQ(s.top_units.size(), 1u);
    first.reset();
    s.remove_unit(uint32_t(s.units.begin()->first));
    EXPECT_FALSE(s.has_live_top());
    EXPECT_TRUE(s.top_units.empty());
}

TEST_F(BattleSystem, CellListsAreSortedCachedAndDroppedOnChange)
{
    system_t& s = begin_battle(false, false);
    floor_size_scope size(10, 5);
    records[1].unit_flags = 0x02;
    records[2].unit_flags = 0x02;
    make(s, 1, 0x0100, 7, 3);
    make(s, 2, 0x0100, 2, 1);
    make(s, 3, 0x0100, 4, 4); // not listed
    EXPECT_EQ(s.unit_cells(), (std::vector<int32_t>{12, 37}));
    auto off = make(s, 2, 0x0100, -1, 0);
    EXPECT_EQ(s.unit_cells(), (std::vector<int32_t>{-1, 12, 37})) << "adding a listed unit drops the cache";

    tovel::info::unitinf_t marker = data_test::unit_record(1015, 3), other = data_test::unit_record(77, 3);
    auto place = [&](const tovel::info::unitinf_t* data, int32_t x, int32_t y) {
        unit::lower_init_t init;
        init.owner = &s;
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = data;
        init.x = x;
        init.z = y;
        s.cell_index.add(std::make_shared<unit::lower_t>(init));
    };
    place(&marker, 3, 2);
    place(&other, 5, 2);
    EXPECT_EQ(s.special_object_cells(), (std::vector<int32_t>{23}));
    EXPECT_TRUE(s.rect_hits_cell_set({3, 2, 4, 3}));
    EXPECT_FALSE(s.rect_hits_cell_set({4, 2, 6, 3}));
    EXPECT_TRUE(s.rect_hits_cell_set({0, 0, 10, 5}));
    EXPECT_FALSE(s.rect_hits_cell_set({3, 2, 3, 3})) << "an empty rectangle";
}

TEST_F(BattleSystem, SpecialTrapsPreferTheFirstFinalCode)
{
    system_t& s = begin_battle(false, false);
    floor_size_scope size(10, 1);
    tovel::info::unitinf_t special = data_test::unit_record(0x30000001, 3), plain = data_test::unit_record(0x30000002, 3);
    special.unit.weapon_types = 2; // byte 20: subkind 2
    auto trap = [&](const tovel::info::unitinf_t* data, int32_t x, int32_t code) {
        unit::lower_init_t init;
        init.owner = &s;
        init.serial = int32_t(take_serial(s.serial_counter));
        init.data = data;
        init.x = x;
        init.no = code;
        auto t = std::make_shared<unit::ltrap_t>(init);
        s.cell_index.add(t);
        return t;
    };
    EXPECT_EQ(s.find_any_special_trap().kind, -1);
    trap(&plain, 0, INT_MIN + 3);
    auto two = trap(&special, 1, INT_MIN + 2);
    auto one = trap(&special, 2, INT_MIN + 1);
    system_t::special_trap_t r = s.find_any_special_trap();
    EXPECT_EQ(r.trap, two) << "an INT_MIN+1 trap does not replace an INT_MIN+2 pick";
    EXPECT_EQ(r.kind, 4);
    auto final_code = trap(&special, 3, INT_MIN + 5);
    trap(&special, 4, INT_MIN + 7);
    r = s.find_special_trap({nullptr, -1, 0, 9, true});
    EXPECT_EQ(r.trap, final_code);
    EXPECT_EQ(r.code, INT_MIN + 5);
    EXPECT_EQ(r.word, 9);
    EXPECT_TRUE(r.byte);
}

TEST_F(BattleSystem, ScaledAmountsLeaveTopUnitsOutOfEntries49And50)
{
    write_config({{49, 10}, {50, 10}, {51, 10}}, {{52, 3.0f}});
    system_t& s = begin_battle(false, false);
    auto boss = make(s, 1, 0x0200);
    s.add_top_unit(boss);
    EXPECT_EQ(s.scaled_config_amount(49), 10);
    EXPECT_EQ(s.scaled_config_amount(50), 10);
    EXPECT_EQ(s.scaled_config_amount(51), 30);
    EXPECT_EQ(s.scaled_config_amount(999), 3) << "a missing entry counts 1";
    EXPECT_EQ(s.scaled_unit_amount(), 3);
}

TEST_F(BattleSystem, SpawnLevelsTakeTheDepthAndTheDifficultyOffset)
{
    tovel::info::difficultyinf_t d{};
    d.multipliers[3] = 1.0f;
    d.threshold_table_a[0] = {5, 2};
    d.threshold_table_b[0] = {5, -3};
    write_table<tovel::info::difficultyinf_t>(L"btDifficulty", {d});
    system_t& s = begin_battle(false, false);
    s.floor_info.depth = 4;
    EXPECT_EQ(s.spawn_level(INT_MIN, 0, false), 4);
    EXPECT_EQ(s.spawn_level(INT_MIN, 1, false), 6);
    EXPECT_EQ(s.spawn_level(INT_MIN, 1, true), 1);
    EXPECT_EQ(s.spawn_level(10, 1, false), 12);
    s.floor_info.depth = 6;
    EXPECT_EQ(s.spawn_level(10, 1, false), 10) << "past the table: no offset";
}

TEST_F(BattleSystem, TrapsTakeTheirLevelNumberAndConcealmentFromTheirRow)
{
    system_t& s = begin_battle(false, false);
    floor_size_scope size(8, 8);
    tovel::info::unitinf_t armour = data_test::unit_record(0x21000001, 8);
    const int32_t counter = s.serial_counter;
    EXPECT_EQ(s.add_trap(armour, {1, 1}, 0, 0), nullptr);
    EXPECT_EQ(s.serial_counter, counter) << "an item kind takes no serial";
    EXPECT_TRUE(s.cell_index.entries().empty());

    tovel::info::unitinf_t counted = data_test::unit_record(0x30000010, 4);
    counted.unit.weapon_types = 5; // byte 20: subkind 5 shows its number
    counted.unit.grow_id = 3;      // byte 40: the number
    counted.unit.reserved_32 = 7;  // bytes 32-35: the level
    counted.appraisal_sign = 1;    // byte 71 bit 0: concealed
    unit::set_name_lookup([](int32_t) { return std::wstring(L"Spikes"); });
    auto t = std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 0, 0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->serial, 0x20000000 | counter);
    EXPECT_EQ(t->no, 7);
    EXPECT_EQ(t->ext, 1);
    EXPECT_EQ(t->short_name(), L"Spikes(3)");
    EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 9, 1))->ext, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 9, -1))->ext, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 9, 1))->no, 9);
    counted.appraisal_sign = 0;
    counted.unit.weapon_types = 1;
    auto plain = std::dynamic_pointer_cast<unit::ltrap_t>(s.add_trap(counted, {2, 3}, 0, -1));
    EXPECT_EQ(plain->ext, 0) << "the row does not conceal it";
    EXPECT_EQ(plain->short_name(), L"Spikes");
    unit::set_name_lookup(nullptr);

    tovel::info::unitinf_t marker = data_test::unit_record(1016, 2);
    EXPECT_TRUE(s.special_object_cells().empty());
    auto object = s.add_trap(marker, {4, 5}, 0, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<unit::ltrap_t>(object), nullptr) << "other kinds lie as plain objects";
    EXPECT_EQ(s.special_object_cells(), (std::vector<int32_t>{44})) << "the marker cache was dropped";
}

TEST_F(BattleSystem, LevelOrdersTakeTheSideOfTheUnit)
{
    system_t& s = begin_battle(false, false);
    auto player = make(s, 0, 0x0001, 2, 3), valet = make(s, 1, 0x0002, 5, 6);
    auto p = act::make_change_lv_order(*player, nullptr, 7, 80.0, 90.0, 2, 4, true);
    EXPECT_TRUE(p->player);
    EXPECT_FALSE(p->valet);
    EXPECT_EQ(p->unit, uint32_t(player->serial));
    EXPECT_TRUE(p->wait);
    EXPECT_EQ(p->rect.x0, 2);
    EXPECT_EQ(p->rect.y1, 4);
    EXPECT_EQ(p->camera_unit, uint32_t(player->serial));
    auto v = act::make_change_lv_order(*valet, player.get(), 7, 80.0, 90.0, 2, 4, false);
    EXPECT_FALSE(v->player);
    EXPECT_TRUE(v->valet);
    EXPECT_EQ(v->unit, 0u);
    EXPECT_EQ(v->more_units, (std::vector<uint32_t>{uint32_t(valet->serial), uint32_t(player->serial)}));
    EXPECT_FALSE(v->wait);
}

TEST_F(BattleSystem, FlashesSkipUnitsThatAreGone)
{
    system_t& s = begin_battle(false, false);
    auto a = make(s, 1, 0x0002, 1, 1), b = make(s, 2, 0x0002, 2, 2), c = make(s, 3, 0x0002, 3, 3);
    s.register_unit(a, 1);
    s.register_unit(b, 2);
    s.register_unit(c, 3);
    c->hp_value = 0.0; // flashes whatever its HP
    s.remove_unit(uint32_t(b->serial));
    b.reset();
    act::action_t action;
    act::push_flash_all_units(action, s.ordered_units, s.walk_depth);
    ASSERT_EQ(action.suborders.size(), 2u);
    auto* first = dynamic_cast<act::flash_unit_so*>(action.suborders[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->effect, 25);
    EXPECT_EQ(first->first_unit, uint32_t(a->serial));
    EXPECT_EQ(first->second_rect.x0, 1);
    act::order_list_t orders;
    act::queue_flash_all_units(orders, s.ordered_units, s.walk_depth);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<act::flash_unit_t>(orders[1])->target, uint32_t(c->serial));

    std::vector<int32_t> ids;
    logic::for_each_live_unit_data_id(s.ordered_units, s.walk_depth, ids,
                                      [](std::vector<int32_t>& out, int32_t id) { out.push_back(id); });
    EXPECT_EQ(ids, (std::vector<int32_t>{records[1].id}));
}

TEST_F(BattleSystem, ActorSubOrdersCopyTheUnitsPlace)
{
    system_t& s = begin_battle(false, false);
    auto summoned = make(s, 1, 0x0100, 4, 7);
    summoned->dir = 3;
    act::suborder_list_t list;
    auto held = std::make_shared<int>(1);
    act::add_actor_t& so = act::make_add_actor_so(list, summoned, 2, 0.5, 1.5, {1, 2}, {3}, 9, true, held);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(so.cell_x, 4);
    EXPECT_EQ(so.cell_y, 7);
    EXPECT_EQ(so.direction, 3);
    EXPECT_EQ(so.unit_copy, summoned);
    EXPECT_EQ(so.list_a, (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(so.held.size(), 1u);
    EXPECT_EQ(so.held[0], held);
}
