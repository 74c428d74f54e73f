// Trap laying: the ring counts around the acting unit, an empty trap table laying nothing, the
// share of free room cells and the "deliverable" element moving on with each use, the hidden and
// shown shares of the room cells, the area traps shown inside the user's room, and every laid trap
// hidden by its run's counter until the action's discard sub-order lets the counter go.
#include "tests/battle/effect_test_support.h"

#include "battle/act/action.h"
#include "battle/logic/controllers.h"
#include "battle/logic/trap_laying.h"
#include "battle/unit/lower.h"
#include "tests/battle/rules_test_support.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t pit = 0x01000002;

// A floor trap that starts hidden (byte 71 bit 0).
info::unitinf_t trap_record(int32_t id)
{
    info::unitinf_t r = unit_record(id, 4);
    r.kind = 4;
    reinterpret_cast<uint8_t*>(&r)[71] = 0x01;
    return r;
}

class Traps : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {trap_record(pit), unit_record(hero, 1), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        lay_floor({"#########", "#aaaaaaa#", "#aaaaaaa#", "#aaaaaaa#", "#aaaaaaa#", "#aaaaaaa#", "#########"});
        enemy = place(make_enemy(foe, 1, 0x0100));
        enemy->move_to(4, 3);
    }
    std::vector<tovel::stratum::grid_point_t> traps()
    {
        std::vector<tovel::stratum::grid_point_t> out;
        for (const auto& e : battle_->cell_index.entries())
            if (const auto* p = e.object ? e.object->position_ref() : nullptr)
                out.push_back({p->x, p->z});
        return out;
    }
    size_t lay_rings(int8_t r0, int8_t r1)
    {
        info::skillinf_t row = effect_record(0x22000900, 59);
        put_byte(row, 36, uint8_t(r0));
        put_byte(row, 37, uint8_t(r1));
        put_float(row, 52, 1.0f);
        put_float(row, 56, 1.0f);
        action_parts_t parts(enemy);
        add_trap_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        snapshot_list_t targets;
        EXPECT_TRUE(effect.compute(targets));
        return parts.order.suborders.size();
    }
    std::shared_ptr<tovel::battle::unit::enemy_unit_t> enemy;
};

} // namespace

TEST_F(Traps, RingCounts)
{
    write_config({{208, pit}, {209, 1}});
    EXPECT_EQ(lay_rings(2, 0), 1u); // the discard sub-order
    ASSERT_EQ(traps().size(), 2u);
    for (const auto& c : traps())
        EXPECT_EQ(std::max(std::abs(c.x - 4), std::abs(c.y - 3)), 1);

    battle_->cell_index = {};
    lay_rings(0, 3);
    ASSERT_EQ(traps().size(), 3u);
    for (const auto& c : traps())
        EXPECT_LE(std::max(std::abs(c.x - 4), std::abs(c.y - 3)), 2);
}

TEST_F(Traps, EmptyTrapTableLaysNothing)
{
    write_config({{208, 0}});
    EXPECT_EQ(lay_rings(2, 0), 0u);
    EXPECT_TRUE(traps().empty());
}

TEST_F(Traps, PlayerSideNeverLays)
{
    auto player = place(make_player(hero));
    info::skillinf_t row = effect_record(0x22000901, 66);
    action_parts_t parts(player);
    add_trap_ex_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    snapshot_list_t targets;
    EXPECT_FALSE(effect.compute(targets));
    EXPECT_TRUE(traps().empty());
}

TEST_F(Traps, RoomCellsLeaveOutThePlayerAndObjects)
{
    auto player = place(make_player(hero));
    player->move_to(1, 1);
    battle_->add_trap(*tovel::tables::btUnit.find(pit), {2, 1}, 0, 0);
    xorshift64_t engine(12345);
    const room_cells_t all = room_cells(*battle_, engine, false);
    EXPECT_EQ(all.total, 35);
    EXPECT_EQ(all.cells.size(), 35u);
    const room_cells_t free = room_cells(*battle_, engine, true);
    EXPECT_EQ(free.total, 35);
    EXPECT_EQ(free.cells.size(), 33u);
}

namespace {

// The traps laid by kinds 63 and 90.
class RoomTraps : public Traps {
protected:
    // {hidden, shown} traps on the floor.
    std::pair<size_t, size_t> laid()
    {
        std::pair<size_t, size_t> n{0, 0};
        for (const auto& e : battle_->cell_index.entries())
            if (const auto* t = dynamic_cast<const tovel::battle::unit::ltrap_t*>(e.object.get()))
                (t->ext ? n.first : n.second) += 1;
        return n;
    }
};

} // namespace

TEST_F(RoomTraps, SharesOfTheRoomCells)
{
    // 35 room cells: a hidden share of 0.1 gives round(3.5) = 4, a shown share of 0.05 round(1.75) = 2.
    info::skillinf_t row = effect_record(0x22000902, 63);
    put_int(row, 32, pit);
    put_int(row, 36, 0);
    put_float(row, 52, 0.05f);
    put_float(row, 56, 0.1f);
    const auto rtrap = battle_->generators.rtrap;
    action_parts_t parts(enemy);
    add_trap_fr_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    snapshot_list_t targets;
    EXPECT_TRUE(effect.compute(targets));
    EXPECT_EQ(laid(), (std::pair<size_t, size_t>{4, 2}));
    // The battle's trap generator moved one step.
    auto stepped = rtrap;
    stepped();
    EXPECT_EQ(battle_->generators.rtrap, stepped);
    // Shares above the free cells stop when the cells run out.
    battle_->cell_index = {};
    put_float(row, 52, 5.0f);
    add_trap_fr_t all(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
    EXPECT_TRUE(all.compute(targets));
    EXPECT_EQ(laid().first + laid().second, 35u);
}

TEST_F(RoomTraps, AreaTrapsShowInsideTheUsersRoom)
{
    info::skillinf_t row = effect_record(0x22000903, 90);
    put_int(row, 32, pit);
    put_int(row, 36, 0);
    struct case_t {
        const char* name;
        tovel::stratum::grid_point_t user;
        std::pair<size_t, size_t> expected;
    };
    for (const case_t& c : {case_t{"in the room", {4, 3}, {0, 2}}, case_t{"on a wall", {0, 0}, {2, 0}}}) {
        battle_->cell_index = {};
        enemy->move_to(c.user.x, c.user.y);
        action_parts_t parts(enemy);
        parts.order.area_cells = {{2, 2}, {3, 2}};
        add_trap_eff_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        snapshot_list_t targets;
        EXPECT_TRUE(effect.compute(targets)) << c.name;
        EXPECT_EQ(laid(), c.expected) << c.name;
    }
}

// Each laying run hands its one counter to every trap it lays: the trap's actor stays faded out
// while the counter lives, and the discard sub-order the run appends is what holds it.
TEST_F(RoomTraps, EveryLaidTrapWaitsForItsRunsDiscard)
{
    write_config({{208, pit}, {209, 1}});
    std::vector<std::shared_ptr<void>> hidden_by;
    battle_->placement_hooks.object_added = [&](const std::shared_ptr<tovel::battle::unit::object_t>&,
                                                const tovel::battle::actor_callback_t& callback) {
        hidden_by.push_back(callback);
    };
    struct case_t {
        const char* name;
        int32_t kind;
    };
    for (const case_t& c : {case_t{"rings", 59}, case_t{"room cells", 63}, case_t{"the chosen area", 90}}) {
        battle_->cell_index = {};
        hidden_by.clear();
        info::skillinf_t row = effect_record(0x22000904, c.kind);
        if (c.kind == 59) {
            put_byte(row, 36, 2);
            put_float(row, 52, 1.0f);
        } else {
            put_int(row, 32, pit);
            put_int(row, 36, 0);
            put_float(row, 52, 0.1f);
        }
        action_parts_t parts(enemy);
        parts.order.area_cells = {{2, 2}, {3, 2}};
        effect_ptr e = make_action(parts.order, parts.user, &parts.shared, parts.context, row, nullptr);
        auto* hook = dynamic_cast<has_global_before_compute_t*>(e.get());
        snapshot_list_t targets;
        ASSERT_TRUE(hook && hook->compute(targets)) << c.name;
        ASSERT_FALSE(hidden_by.empty()) << c.name;
        ASSERT_EQ(parts.order.suborders.size(), 1u) << c.name;
        const auto* discard = dynamic_cast<const act::discard_object_t<4>*>(parts.order.suborders[0].get());
        ASSERT_TRUE(discard && discard->object) << c.name;
        for (const auto& owner : hidden_by)
            EXPECT_TRUE(held_by_the_same(owner, discard->object)) << c.name;
    }
    battle_->placement_hooks.object_added = nullptr;
}
