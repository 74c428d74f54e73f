// Defeats: money at its limit, the conditions of death passives, the battle result recorded once,
// what a removal (reason 6) leaves out, and the bonus-drop chance by dungeon.
#include "tests/battle/effect_test_support.h"

#include <climits>

#include "battle/unit/valet.h"
#include "battle/act/orders.h"
#include "battle/act/suborders.h"
#include "battle/act/reward_callbacks.h"
#include "battle/logic/defeat.h"
#include "battle/system/landing.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "data/valets.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace battle = tovel::battle;
namespace act = tovel::battle::act;

namespace {

// These ids tie the tables together: passive and condition rows refer to unit and condition ids,
// so the same constants have to be used in each table the fixture writes.
constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t cursed = 0x11000002; // on death, gives condition 0x24000003 to every foe
constexpr int32_t sleep = 0x24000003;
constexpr int32_t gem = 0x21000101; // an item of kind 6

// Takes the record by value and returns the changed copy, so calls can be nested in a table list.
// The float is copied bytewise to offset 60, which avoids writing through a pointer of the wrong
// type.
info::unitinf_t with_exp(info::unitinf_t u, float exp)
{
    std::memcpy(reinterpret_cast<uint8_t*>(&u) + 60, &exp, sizeof exp);
    return u;
}

// Starts from an all-zero record and writes the 16-bit value 3 twelve times from byte 24, which
// fills bytes 24 to 47. Everything else but the id stays 0.
info::conditioninf_t lasting_condition(int32_t id)
{
    info::conditioninf_t c{};
    c.id = id;
    auto* b = reinterpret_cast<uint8_t*>(&c);
    const int16_t three = 3;
    for (int i = 0; i < 12; ++i)
        std::memcpy(b + 24 + 2 * i, &three, 2);
    return c;
}

// Fixture with a player, two kinds of enemy, an item and one condition. Tables and config are
// written before begin(), so a test that adds a table later has to call begin() again.
class Defeat : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t item = unit_record(gem, 6);
        item.item_flags = 0x81;
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), with_exp(unit_record(foe), 10.0f),
                                                 with_exp(unit_record(cursed), 10.0f), item});
        // The first row belongs to the enemy and names the unit id and the condition its death
        // hands out; the second belongs to the condition itself.
        write_table<info::passiveinf_t>(L"btPassive", {passive(cursed, 125, foe, sleep), passive(sleep, 250)});
        write_table<info::conditioninf_t>(L"btCondition", {lasting_condition(sleep)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        // The 1000 is the money limit that the first test counts up to.
        write_config({{9, 1000}}, {{21, 1.0f}, {22, 0.5f}, {23, 0.5f}, {24, 0.5f}});
        begin();
    }
};

} // namespace

// add_money returns what was really added, not what was asked for. From 991 an amount of 50 would
// reach 1041, so the store stops at 1000 and the result is 9.
TEST_F(Defeat, MoneyStopsAtItsLimit)
{
    struct case_t {
        const char* name;
        int32_t before;
        int64_t amount;
        int32_t after;
        int32_t gained;
    } cases[] = {
        {"nine below the cap", 991, 50, 1000, 9},
        {"distant_foe below", 100, 50, 150, 50},
        {"a negative store counts as 0", -20, 5, 5, 5},
        {"past 32 bits", 10, int64_t(1) << 40, 1000, 990},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Slot 3 is the store that add_money changes. It is set anew for each case, so no case
        // depends on the one before.
        tovel::data::set_signed_value(3, c.before);
        EXPECT_EQ(add_money(c.amount), c.gained);
        EXPECT_EQ(tovel::data::signed_value_at(3), c.after);
    }
}

// The callback runs once for each unit that receives conditions, in the order the two were placed,
// and the victim isn't among them.
TEST_F(Defeat, DeathPassivesGiveTheirConditions)
{
    auto victim = place(make_enemy(cursed, 1, 0x0100));
    auto close_foe = place(make_enemy(foe, 1, 0x0100));
    auto distant_foe = place(make_enemy(foe, 1, 0x0100));
    std::vector<std::pair<int32_t, size_t>> calls;
    act::reward_callbacks_t cb;
    cb.conditions = [&](tovel::battle::unit::unit_t& d, tovel::battle::unit::unit_t& u,
                        std::vector<const info::conditioninf_t*> records, std::vector<int32_t> before,
                        std::vector<int32_t> after) {
        // The dying unit comes first and the receiver second. The lists hold the receiver's
        // condition ids before and after: empty, then just the new one.
        EXPECT_EQ(&d, victim.get());
        EXPECT_TRUE(before.empty());
        EXPECT_EQ(after, std::vector<int32_t>{sleep});
        calls.push_back({u.serial, records.size()});
    };
    apply_death_passives(*battle_, *victim, cb);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], std::make_pair(close_foe->serial, size_t(1)));
    EXPECT_EQ(calls[1], std::make_pair(distant_foe->serial, size_t(1)));
    // The condition is on the unit itself, so the callback reports a change that has been made and
    // is not what makes it.
    EXPECT_TRUE(carries_condition_id(*close_foe, sleep));
}

// A removal skips the reward callbacks and leaves defeat_mark unset, but still stores where the
// victim stood.
TEST_F(Defeat, RemovalGivesNothingButKeepsThePosition)
{
    auto player = place(make_player(hero));
    auto victim = place(make_enemy(foe, 1, 0x0200));
    victim->move_to(7, 9);
    int32_t counts = 0;
    defeat_request_t request;
    request.reason = defeat_removed;
    request.callbacks.named_count = [&counts](auto&, auto&, int32_t) { ++counts; };
    request.callbacks.points = [&counts](int32_t) { ++counts; };
    on_unit_defeated(*battle_, *victim, player.get(), request);
    EXPECT_EQ(counts, 0);
    EXPECT_FALSE(battle_->defeat_mark);
    // The position is stored with 2 taken off each coordinate: 7 and 9 become 5 and 7.
    EXPECT_EQ(tovel::data::signed_value_at(19), 5);
    EXPECT_EQ(tovel::data::signed_value_at(20), 7);

    // The same victim and the same callbacks with an ordinary reason. This shows that the zero
    // above came from the reason and not from callbacks that could never run.
    request.reason = 0;
    on_unit_defeated(*battle_, *victim, player.get(), request);
    EXPECT_GT(counts, 0);
}

// A result counts as recorded until it is set back to -1; while it stands, a later call changes
// neither the value nor the flags.
TEST_F(Defeat, BattleResultIsRecordedOnce)
{
    auto player = place(make_player(hero));
    auto killer = place(make_enemy(foe, 1, 0x0100));
    auto other = place(make_enemy(cursed, 1, 0x0200));
    record_battle_result(*battle_, killer.get(), *player, 0, nullptr);
    // A copy, not a reference, because the stored result is compared with it after the second
    // call.
    const tovel::data::latest_result_t first = tovel::data::latest_result().get();
    EXPECT_EQ(first.result, 3);
    // The value is the unit record id of the killer, not its serial.
    EXPECT_EQ(first.value, foe);
    EXPECT_EQ(first.flags & 0xFF, 0x04u); // the killer's second flag byte bit 0
    EXPECT_TRUE(first.boss_alive);

    record_battle_result(*battle_, other.get(), *player, 4, nullptr);
    const tovel::data::latest_result_t second = tovel::data::latest_result().get();
    EXPECT_EQ(second.value, first.value);
    EXPECT_EQ(second.flags, first.flags);

    // Falling by one's own hand (or by nothing) sets bit 6.
    tovel::data::latest_result().edit().result = -1;
    // Recorded again only because the result was just set to -1. With no killer the value is 0,
    // and bit 6 (0x40) marks the case.
    record_battle_result(*battle_, nullptr, *player, 2, nullptr);
    EXPECT_EQ(tovel::data::latest_result().get().flags & 0x40, 0x40u);
    EXPECT_EQ(tovel::data::latest_result().get().value, 0);
}

// In the order form the hide is the last order queued. Unlike a removal, this defeat sets
// defeat_mark and enters the victim's record id among the defeated kinds.
TEST_F(Defeat, OrderFormQueuesTheHideOrder)
{
    auto player = place(make_player(hero));
    auto victim = place(make_enemy(foe, 1, 0x0100));
    act::order_list_t orders;
    emit_defeat_orders(orders, *battle_, *victim, player.get(), nullptr, 0, 0);
    ASSERT_FALSE(orders.empty());
    auto* hide = dynamic_cast<act::dead_to_hide_t*>(orders.back().get());
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->target, uint32_t(victim->serial));
    EXPECT_EQ(hide->unit, 0u); // untargeted: no death passive ran
    EXPECT_TRUE(battle_->defeat_mark);
    EXPECT_EQ(tovel::data::defeated_kinds().get().count(foe), 1u);
}

// A dropped item is handed to the presentation as that item: it is relocated with the object the
// discard releases and a tenth of a second, before the discard is queued, in both forms.
TEST_F(Defeat, ADroppedItemLandsOnceItsDiscardIsPresented)
{
    // A closed room of three by two cells. The victim is put in the middle of its upper row, so
    // there are free cells around it for the drop.
    lay_floor({"#####",
               "#aaa#",
               "#aaa#",
               "#####"});
    auto victim = place(make_enemy(foe));
    victim->x = 2;
    victim->z = 1;
    struct relocation_t {
        int32_t serial;
        // Weak, so that recording a relocation doesn't prolong the life of the object whose
        // release lets the item land.
        std::weak_ptr<void> watched;
        double wait;
        size_t queued_before;
    };
    std::vector<relocation_t> seen;
    size_t queued = 0;
    // The hook captures locals of this test by reference while the battle belongs to the fixture,
    // so it has to be taken off again before the test ends.
    battle::set_relocation_hook(*battle_, [&](const std::shared_ptr<tovel::battle::unit::object_t>& object,
                                              const std::shared_ptr<void>& watched, double wait) {
        seen.push_back({object->serial, watched, wait, queued});
    });
    const tovel::data::item_t dropped(tovel::tables::btUnit.find(gem), 0);

    act::action_t order;
    act::reward_callbacks_t inside = act::make_reward_suborder_callbacks(order, *victim, false);
    std::shared_ptr<tovel::battle::unit::litem_t> handed;
    // The original callback is copied before the member is replaced. The wrapper calls this copy;
    // calling the member would make it call itself without end.
    act::item_drop_callback_t form = inside.item_drop;
    inside.item_drop = [&](tovel::battle::unit::unit_t& u, const std::shared_ptr<tovel::battle::unit::litem_t>& item,
                           std::shared_ptr<void> object) {
        handed = item;
        queued = order.suborders.size();
        // The object is moved on, so the wrapper doesn't remain an extra owner next to the
        // discard.
        form(u, item, std::move(object));
    };
    ASSERT_TRUE(drop_item_near(*victim, dropped, 5, inside));
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->data->id, gem) << "the callback receives the item now on the floor";
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].serial, handed->serial);
    // Compared exactly as a double: 0.1f widened to double is a different number and would fail.
    EXPECT_EQ(seen[0].wait, 0.1);
    EXPECT_EQ(seen[0].queued_before, 0u) << "relocated before its discard is queued";
    ASSERT_EQ(order.suborders.size(), 1u);
    auto* discard = dynamic_cast<act::discard_object_t<7>*>(order.suborders[0].get());
    ASSERT_NE(discard, nullptr);
    // lock() still gives the object because the queued discard owns it.
    EXPECT_EQ(discard->object, seen[0].watched.lock()) << "the discard releases what holds the landing back";

    act::order_list_t orders;
    // The same drop through the other form. Here the callbacks append a discard_t to an order
    // list, with the object as its one entry and the victim's serial as its unit.
    ASSERT_TRUE(drop_item_near(*victim, dropped, 5, act::make_defeat_order_callbacks(orders, *victim, battle_)));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].wait, 0.1);
    ASSERT_EQ(orders.size(), 1u);
    auto* order_form = dynamic_cast<act::discard_t*>(orders[0].get());
    ASSERT_NE(order_form, nullptr);
    ASSERT_EQ(order_form->entries.size(), 1u);
    EXPECT_EQ(order_form->entries[0], seen[1].watched.lock());
    EXPECT_EQ(order_form->unit, uint32_t(victim->serial));
    battle::set_relocation_hook(*battle_, nullptr);
}

// The difficulty keeps one bonus-drop chance per dungeon in four floats from byte 172; floors of
// other dungeons (or none) take the first.
TEST_F(Defeat, BonusDropChanceByDungeon)
{
    write_table<info::floorinf_t>(L"btFloorMarovel", {{.id = 1, .serial = 0x25100001},
                                                      {.id = 2, .serial = 0x25100008},
                                                      {.id = 3, .serial = 0x25100009},
                                                      {.id = 4, .serial = 0x2510000A}});
    // The fixture has already begun a battle without this floor table, so it begins again to take
    // the new rows in.
    begin();
    info::difficultyinf_t difficulty{};
    const float chances[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Sixteen bytes, so the four chances fill bytes 172 to 187 of the record.
    std::memcpy(reinterpret_cast<uint8_t*>(&difficulty) + 172, chances, sizeof chances);
    // Bytes before them belong to other tables and must not be read as chances.
    std::memset(difficulty.item_tables, 0x7F, 96);
    // The battle only gets a pointer to this local record, which is why it is set back to null at
    // the end of the test.
    battle_->difficulty = &difficulty;
    const struct {
        int32_t floor;
        float chance;
    } cases[] = {{0, 0.25f}, {1, 0.25f}, {2, 0.5f}, {3, 0.75f}, {4, 1.0f}};
    // Floor 0 has no row and floor 1 belongs to none of the dungeons with a chance of their own,
    // so both take the first chance. Floors 2 to 4 take the second to the fourth.
    for (const auto& c : cases) {
        battle_->floor_info.floor_id = c.floor;
        // The comparison can be exact because quarters have an exact binary form in float and in
        // double. A read from the filler before the chances would give about 3.4e38 and stand out
        // at once.
        EXPECT_EQ(bonus_drop_chance(*battle_), double(c.chance)) << "floor " << c.floor;
    }
    battle_->difficulty = nullptr;
}

// The list of active companions is keyed by valet_id. At first that gives the same id as the unit
// record, so the two are told apart only after valet_id is changed.
TEST_F(Defeat, ACompanionIsMarkedActiveByItsCompanionId)
{
    auto companion = place(make_valet(foe, 2, 2));
    auto listed = [](int32_t id) { return tovel::data::active_valets().get().count(id); };
    // Deactivating first gives a known start, whatever the list held before.
    tovel::battle::unit::set_companion_active(false, *companion);
    EXPECT_EQ(listed(foe), 0u);
    tovel::battle::unit::set_companion_active(true, *companion);
    EXPECT_EQ(listed(foe), 1u);
    // A companion in another form stands on another unit record; it is listed by the companion
    // id it joined with.
    constexpr int32_t joined_as = 0x10000007;
    companion->valet_id = joined_as;
    tovel::battle::unit::set_companion_active(true, *companion);
    EXPECT_EQ(listed(joined_as), 1u);
    // Takes out only the id the companion has now. The entry made under the earlier id stays and
    // has to be erased by hand, since the list is shared data outside the fixture.
    tovel::battle::unit::set_companion_active(false, *companion);
    EXPECT_EQ(listed(joined_as), 0u);
    EXPECT_EQ(listed(foe), 1u) << "the unit record's id is not the companion's";
    tovel::data::active_valets().edit().erase(foe);
}
