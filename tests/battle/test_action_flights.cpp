// What an action sends flying, handed to its presentation as its projectile: a thrown item, the
// objects the acting unit throws and the items knocked off a struck unit.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "battle/act/action.h"
#include "battle/floor/grid_types.h"
#include "battle/logic/action_flights.h"

namespace act = tovel::battle::act;
using tovel::battle::logic::hand_projectile;
using tovel::stratum::grid_point_t;
using tovel::stratum::grid_rect_t;

TEST(ActionFlights, AThrownItemFliesFromTheThrowerToItsLandingOrItsAim)
{
    struct row {
        int32_t code;
        grid_point_t target;
        int32_t outcome;
    };
    // 0 came to rest (thud, stays), 1 hit a target and 2 found no cell (thud, gone), 3 broke
    // (crash, gone).
    for (const row& c : {row{0, {6, 4}, 0}, row{1, {6, 3}, 5}, row{2, {6, 3}, 5}, row{3, {6, 3}, 1}}) {
        SCOPED_TRACE(c.code);
        act::action_t order;
        order.user.rect_before = {2, 2, 3, 3};
        order.throw_record = std::make_unique<act::action_t::throw_record_t>();
        act::action_t::throw_record_t& r = *order.throw_record;
        r.item = 0x40;
        r.start = {2, 2};
        r.target = {6, 3};
        r.landing = c.code == 0 ? grid_point_t{6, 4} : grid_point_t{INT32_MIN, INT32_MIN};
        r.code = c.code;
        auto keep = std::make_shared<int32_t>(7);
        hand_projectile(order, keep);
        ASSERT_TRUE(order.projectile);
        const act::projectile_t& p = *order.projectile;
        // The thrower's centre as the throw measures it (its cell's grid point).
        const tovel::stratum::grid_float_t centre = tovel::stratum::grid_cell_centre({2, 2, 3, 3});
        EXPECT_FLOAT_EQ(p.origin_x, centre.x);
        EXPECT_FLOAT_EQ(p.origin_y, centre.y);
        EXPECT_EQ(p.origin_area, (grid_rect_t{2, 2, 3, 3}));
        ASSERT_EQ(p.entries.size(), 1u);
        const act::projectile_entry& e = p.entries[0];
        EXPECT_EQ(e.payload_kind, 0);
        EXPECT_EQ(e.unit, 0x40u);
        EXPECT_EQ(e.start, 2); // it leaves the hand at the strike start
        EXPECT_EQ(e.target, c.target);
        EXPECT_EQ(e.outcome, c.outcome);
        EXPECT_EQ(e.keep, keep);
        EXPECT_TRUE(e.watched.expired());
    }
}

TEST(ActionFlights, BombsAreTossedAndTrapLooksShotOnceTheirActorsAreSetUp)
{
    act::action_t order;
    EXPECT_FALSE(order.projectile);
    hand_projectile(order);
    EXPECT_FALSE(order.projectile); // nothing thrown, nothing flies

    order.throws = std::make_unique<act::action_t::throw_list_t>();
    order.throws->origin_area = {3, 3, 4, 4};
    order.throws->origin[0] = 3.5f;
    order.throws->origin[1] = 3.5f;
    auto shared = std::make_shared<int32_t>(1);
    auto own = std::make_shared<int32_t>(0);
    act::action_t::throw_entry_t bomb;
    bomb.unit = 0x51;
    bomb.cell = {6, 3};
    bomb.kind = 1;
    bomb.shared_token = shared;
    bomb.own_token = own;
    order.throws->entries.push_back(bomb);
    act::action_t::throw_entry_t trap;
    trap.look = std::make_shared<act::action_t::throw_look_t>();
    trap.look->effect_id = 20;
    trap.look->race_id = 0x11000001;
    trap.look->group = 0x200;
    trap.cell = {1, 5};
    trap.kind = 2;
    trap.shared_token = shared;
    trap.mode = 3;
    order.throws->entries.push_back(trap);
    act::action_t::throw_entry_t bare = trap; // a trap thrown without a look shows nothing
    bare.look.reset();
    order.throws->entries.push_back(bare);
    hand_projectile(order);
    ASSERT_TRUE(order.projectile);
    const act::projectile_t& p = *order.projectile;
    EXPECT_FLOAT_EQ(p.origin_x, 3.5f);
    EXPECT_FLOAT_EQ(p.origin_y, 3.5f);
    EXPECT_EQ(p.origin_area, (grid_rect_t{3, 3, 4, 4}));
    ASSERT_EQ(p.entries.size(), 2u);
    const act::projectile_entry& b = p.entries[0];
    EXPECT_EQ(b.payload_kind, 0);
    EXPECT_EQ(b.unit, 0x51u);
    EXPECT_EQ(b.target, (grid_point_t{6, 3}));
    EXPECT_EQ(b.start, 1);
    EXPECT_EQ(b.outcome, 0);
    EXPECT_EQ(b.watched.lock(), shared);
    EXPECT_EQ(b.keep, own);
    const act::projectile_entry& l = p.entries[1];
    EXPECT_EQ(l.payload_kind, 1);
    ASSERT_TRUE(l.effect);
    EXPECT_EQ(l.effect->effect_id, 20);
    EXPECT_EQ(l.effect->kind_id, 0x11000001);
    EXPECT_EQ(l.effect->flags, 0x200u);
    EXPECT_EQ(l.outcome, 3); // onto a trap of its kind: the landing effect
    EXPECT_FALSE(l.keep);

    // A projectile the order already has stays.
    const act::projectile_t* first = order.projectile.get();
    hand_projectile(order);
    EXPECT_EQ(order.projectile.get(), first);
}

TEST(ActionFlights, KnockedItemsFlyFromTheStruckUnitAndBreakAsTheyLanded)
{
    act::action_t order;
    order.drops = std::make_unique<act::action_t::item_drop_list_t>();
    order.drops->origin_area = {5, 5, 6, 6};
    order.drops->origin[0] = 5.5f;
    order.drops->origin[1] = 5.5f;
    for (int32_t result : {0, 1, 2}) {
        act::action_t::item_drop_t d;
        d.object = uint32_t(0x60 + result);
        d.cell = {5 + result, 7};
        d.result = result;
        d.counter = std::make_shared<int32_t>(0);
        if (result != 0)
            d.text = make_shared_wstring(L"It broke.");
        order.drops->items.push_back(d);
    }
    hand_projectile(order);
    ASSERT_TRUE(order.projectile);
    const act::projectile_t& p = *order.projectile;
    EXPECT_EQ(p.origin_area, (grid_rect_t{5, 5, 6, 6}));
    ASSERT_EQ(p.entries.size(), 3u);
    // Whole: lands and stays; the whole stack broke: the crash and gone; part of it: the crash.
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const act::projectile_entry& e = p.entries[size_t(i)];
        EXPECT_EQ(e.payload_kind, 0);
        EXPECT_EQ(e.unit, uint32_t(0x60 + i));
        EXPECT_EQ(e.outcome, i);
        EXPECT_EQ(e.keep, order.drops->items[size_t(i)].counter);
        EXPECT_EQ(e.log_text.length() > 0, i != 0);
    }

    // Knocked items from another place than the thrown objects' origin do not fly with them.
    act::action_t both;
    both.throws = std::make_unique<act::action_t::throw_list_t>();
    both.throws->origin_area = {1, 1, 2, 2};
    act::action_t::throw_entry_t bomb;
    bomb.unit = 0x51;
    bomb.cell = {3, 1};
    both.throws->entries.push_back(bomb);
    both.drops = std::make_unique<act::action_t::item_drop_list_t>();
    both.drops->origin_area = {5, 5, 6, 6};
    both.drops->items.push_back(act::action_t::item_drop_t{});
    hand_projectile(both);
    ASSERT_TRUE(both.projectile);
    EXPECT_EQ(both.projectile->entries.size(), 1u);
}
