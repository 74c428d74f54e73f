// What a hit provokes and what an action leaves behind: counter skills of struck commanders,
// alert calls of units that hear a noisy action (each unit answers one noise once), the alert
// table, the hugged user's presentation, the appraisal of a used item, the burst of a unit whose
// actor is already fading, reserved effects firing when commanders fall, and the throw of the
// knocked-away weapon out of the bag.
#include "tests/battle/turn_test_support.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/suborders.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/action_run.h"
#include "battle/logic/death_handler.h"
#include "battle/logic/identify_items.h"
#include "battle/logic/reactions.h"
#include "battle/logic/replacements.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/reserve_walks.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/turn_flow.h"
#include "battle/system/bag_throw.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/player.h"
#include "data/battle_record.h"
#include "data/game_state.h"
#include "data/item_container.h"
#include "data/passives.h"

using turn_test::hero;

namespace {

constexpr int32_t foe = 0x11000001;
constexpr int32_t potion = 0x21000101;
constexpr int32_t sword = 0x21000201;
constexpr int32_t strike = 0x22000001;   // a plain hit, noisy
constexpr int32_t counter_skill = 0x22000101; // a counter against the other side
constexpr int32_t call = 0x22000102;     // an alert answer
constexpr int32_t call_far = 0x22000103; // answers from farther away
constexpr int32_t sweep = 0x22000104;    // reveals the cells it passed over
constexpr int32_t pit = 0x31000001;      // a hidden floor trap
constexpr int32_t counter_passive = 0x24000040;
constexpr int32_t alert_passive = 0x24000041;
constexpr int32_t hug_passive = 0x24000042;
constexpr int32_t alert_far_passive = 0x24000043;
constexpr int32_t alert_near_passive = 0x24000044;
constexpr int32_t evade_passive = 0x24000045;  // kind 36: evades attacks by reaction
constexpr int32_t flick_passive = 0x24000046;  // kind 102: knocks the attacker's weapon away
constexpr int32_t flick_hit = 0x22000105;      // an attack that may lose its weapon
constexpr int32_t counter_for_player = 0x24000047;     // side word 1: only against the player
constexpr int32_t counter_for_commanders = 0x24000048; // side word 4: only against commanders
constexpr int32_t counter_showing = 0x24000049; // third parameter 1: shows the unit's conditions
constexpr int32_t shown_value = 0x2400004A;     // kind 32: a value the unit's condition display shows

// The alert level goes into the low two bytes of param4 and the distance into the next two, so
// level 2 with distance 3 reads as 0x00030002 when taken as one little-endian integer. The first
// two parameters are the skills the listener may answer with. INT_MIN in a skill slot adds no
// answer, which is how the one-skill entries below are built.
info::passiveinf_t alert_entry(int32_t id, int32_t first, int32_t second, int16_t level, int16_t distance)
{
    info::passiveinf_t p = passive(id, 126, first, second);
    p.param3 = INT_MIN;
    std::memcpy(&p.param4, &level, 2);
    std::memcpy(reinterpret_cast<uint8_t*>(&p.param4) + 2, &distance, 2);
    return p;
}

// The side mask carries one bit per provoker side, bit n for side n: mask 1 answers side 0 and
// mask 4 answers side 2. A mask of 0 names no side in particular. Only counter_showing gets a
// third parameter, so the display test can compare it with an entry that differs in that respect.
info::passiveinf_t counter_entry(int32_t id, int32_t side_mask)
{
    info::passiveinf_t p = passive(id, 140, counter_skill, 1);
    p.param4 = side_mask;
    if (id == counter_showing)
        p.param3 = 1;
    return p;
}

info::unitinf_t item_record(int32_t id, int32_t kind, uint8_t flags)
{
    info::unitinf_t u = unit_record(id, kind);
    u.item_flags = flags;
    return u;
}

// The function returns void because a fatal assertion needs that, and its failure leaves only this
// helper. The calling test runs on without the passive, so the printed id is the first thing to
// look at when a later check fails too.
void give(unit::unit_t& u, int32_t passive_id)
{
    ASSERT_NE(turn_test::put_condition(u, passive_id).passive, nullptr) << std::hex << passive_id;
}

} // namespace

// The fixture gives every test the same small set of unit, passive and skill records with a battle
// already begun. Tests then place units, attach passives with give() and either call one rule
// directly with a hand-made order, context and snapshot, or run a whole action or turn. Results
// are read from battle_->reaction_queue, from the suborders of the order, or from the bag and the
// reserves.
class HitReactions : public turn_test::TurnTest {
protected:
    // The base set-up runs first and begin() last, with the records and the configuration written
    // in between. A record needed by a new test belongs above begin(), next to the others.
    void SetUp() override
    {
        TurnTest::SetUp();
        write_units({unit_record(foe), item_record(potion, 6, 0x81), item_record(sword, 7, 0x81), unit_record(pit, 4)});
        write_table<info::passiveinf_t>(L"btPassive",
                                        {passive(counter_passive, 140, counter_skill, 1),
                                         alert_entry(alert_passive, call, call_far, 2, 3),
                                         passive(hug_passive, 169, 0x23000001, 0x23000077),
                                         alert_entry(alert_far_passive, call_far, INT_MIN, 2, 9),
                                         alert_entry(alert_near_passive, call_far, INT_MIN, 0, 9),
                                         passive(evade_passive, 36), passive(flick_passive, 102, 0, 0, 1.0f),
                                         counter_entry(counter_for_player, 1),
                                         counter_entry(counter_for_commanders, 4), counter_entry(counter_showing, 0),
                                         passive(shown_value, 32, 7)});
        info::skillinf_t hit = effect_record(strike, 3);
        put_byte(hit, 84, 0x02); // noisy
        // The hug test reads this number back as the order's motion_id. It equals the first
        // parameter of hug_passive, whose second parameter, 0x23000077, is the motion expected
        // while the user is held.
        put_int(hit, 8, 0x23000001);
        put_int(hit, 36, 23);
        put_int(hit, 40, 2);
        put_float(hit, 56, 5.0f);
        put_float(hit, 60, 1.0f);
        // The copy is taken after the fields of the hit are filled in, so sweep is a strike with
        // its own id and one extra bit in byte 86. A field added to hit below this line would be
        // missing from sweep.
        info::skillinf_t reveal = hit;
        reveal.id = sweep;
        put_byte(reveal, 86, 0x10);
        // The last argument decides whom the answer is aimed at. The counter has 0x20, bit 5, and
        // its request names the provoker as the other unit. The two calls have 0x10, bit 4, and
        // their request names the listener itself.
        info::skillinf_t answer = effect_record(counter_skill, 3, 0x20);
        info::skillinf_t near_call = effect_record(call, 3, 0x10);
        info::skillinf_t far_call = effect_record(call_far, 3, 0x10);
        info::skillinf_t throw_skill = effect_record(0x1000002B, 1);
        info::skillinf_t thrown_effect = effect_record(0x10000030, 3);
        info::skillinf_t weapon_effect = effect_record(0x10000031, 3);
        // An attack on every foe of the floor whose weapon may be knocked away (byte 83 bit 1).
        info::skillinf_t attack = effect_record(flick_hit, 2, 0x20);
        put_int(attack, 12, int32_t(0x220000F8));
        put_int(attack, 16, int32_t(0x220000F0));
        put_byte(attack, 32, 0x91);
        put_float(attack, 52, 1.0f);
        put_float(attack, 56, 3.0f);
        put_float(attack, 60, 1.0f);
        put_int(attack, 68, -1);
        put_byte(attack, 83, 0x02);
        write_table<info::skillinf_t>(L"btSkill", {thrown_effect, weapon_effect, throw_skill, hit, answer, near_call,
                                                   far_call, reveal, attack});
        write_config({{3, 100}, {4, 200}}, {{230, 0.0f}});
        begin();
    }

    // A target entry that stood still through the action.
    act::subject_t& still_entry(act::action_t& order, unit::unit_t& u)
    {
        // Equal rectangles before and after the action mean the target was not displaced by it.
        // They are read from the unit at the moment of the call, so a test that moves the target
        // should do so beforehand.
        act::subject_t& entry = order_subject(order, u);
        entry.rect_before = u.rect();
        entry.rect_after = u.rect();
        return entry;
    }

public:
    // The player's plain hit reaching a commander that holds a counter skill and stood still.
    struct scene_t {
        std::shared_ptr<unit::player_unit_t> player;
        std::shared_ptr<unit::enemy_unit_t> commander;
        action_context_t context;
        act::action_t order;
        unit_snapshot_t target;
    };
    // The entry pointer sits in a derived struct so that scene_t keeps exactly the five members
    // the tests unpack. A structured binding needs all members in one class, which is why the
    // tests cast back to scene_t first and fetch entry separately.
    struct struck_commander_t : scene_t {
        act::subject_t* entry = nullptr;
        explicit struck_commander_t(HitReactions& f)
        {
            player = f.place(f.make_player(hero));
            commander = f.place(f.make_enemy(foe, 1, 0x0200));
            give(*commander, counter_passive);
            context.record = tovel::tables::btSkill.find(strike);
            entry = &f.still_entry(order, *commander);
            // The snapshot starts without damage, and a hit without damage provokes no counter. A
            // test that expects one has to set changes.damage itself.
            unit_snapshot_init(target, commander);
        }
    };
};

TEST_F(HitReactions, CommanderCountersOnlyOutsideExecuteAction)
{
    struck_commander_t s(*this);
    auto& [player, commander, context, order, t] = static_cast<scene_t&>(s);
    act::subject_t& entry = *s.entry;
    t.changes.damage = 4.0;

    // Started through execute_action: the running flag forbids a counter.
    context.running = true;
    react_to_hit(order, context, *player, t, entry, {});
    // The loop looks for the counter code alone instead of demanding an empty queue, because the
    // running flag is tested here only for what it does to counters. The queue is then cleared so
    // that front() below can only be a request of the second call.
    for (const auto& r : battle_->reaction_queue)
        EXPECT_NE(r.code, reaction_counter);
    battle_->reaction_queue.clear();

    // The stream is read after the forbidden attempt and just before the permitted one. The single
    // step checked at the end therefore belongs to the second call alone, whatever the first one
    // did to the stream.
    const uint32_t before = tovel::data::dungeon_record().get().streams[size_t(rule_stream::counter)];
    context.running = false;
    react_to_hit(order, context, *player, t, entry, {});
    ASSERT_FALSE(battle_->reaction_queue.empty());
    const tovel::battle::reaction_request_t& r = battle_->reaction_queue.front();
    EXPECT_EQ(r.code, reaction_counter);
    EXPECT_EQ(r.reactor.lock(), commander);
    EXPECT_EQ(r.other.lock(), player); // byte 84 bit 5 and the other side: aimed at the user
    ASSERT_NE(r.skill, nullptr);
    EXPECT_EQ(r.skill->id, counter_skill);
    // The stored engine advances exactly one step per attempt.
    tovel::xorshift32_t once{before};
    tovel::xorshift32_discard(once, 1);
    EXPECT_EQ(tovel::data::dungeon_record().get().streams[size_t(rule_stream::counter)], once.s);
}

TEST_F(HitReactions, NoCounterWithoutDamageOrForAnItem)
{
    struck_commander_t s(*this);
    auto& [player, commander, context, order, t] = static_cast<scene_t&>(s);
    act::subject_t& entry = *s.entry;
    react_to_hit(order, context, *player, t, entry, {}); // no damage
    // With damage in place, the item copy is the only thing left that can hold the counter back in
    // the second call. The queue is not cleared in between, so the one check at the end covers
    // both calls.
    t.changes.damage = 4.0;
    context.item_copy = std::make_shared<tovel::data::item_t>(); // an item's action never reacts
    react_to_hit(order, context, *player, t, entry, {});
    EXPECT_TRUE(battle_->reaction_queue.empty());
}

// The table is keyed by alert level and then by skill id, and the second part of each value is the
// distance. The first entry puts both skills at level 2 with distance 3, and the next one raises
// call_far to 9. The unknown skill adds nothing. The last entry puts call at level 0 with distance
// 1, which leaves its 3 at level 2 untouched.
TEST_F(HitReactions, AlertTableKeepsTheFarthestDistance)
{
    alert_table_t table;
    collect_alert_responses(table, alert_entry(alert_passive, call, call_far, 2, 3));
    collect_alert_responses(table, alert_entry(alert_passive, call_far, INT_MIN, 2, 9));
    collect_alert_responses(table, alert_entry(alert_passive, 0x7777, INT_MIN, 0, 4)); // no such skill
    collect_alert_responses(table, alert_entry(alert_passive, call, INT_MIN, 0, 1));
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[2].size(), 2u);
    EXPECT_EQ(table[2][call].second, 3);
    EXPECT_EQ(table[2][call_far].second, 9);
    EXPECT_EQ(table[0].size(), 1u);
}

TEST_F(HitReactions, NoisyActionRaisesEachListenerOnce)
{
    auto player = place(make_player(hero));
    auto target = place(make_enemy(foe, 1, 0x0100));
    auto listener = place(make_enemy(foe, 1, 0x0100));
    // The first passive offers both calls up to 3 cells, and the other two offer call_far up to 9
    // cells at levels 2 and 0. At 6 cells two entries can therefore answer, yet a single request
    // is expected. That makes this a check of one answer per listener, as well as of the choice of
    // skill.
    give(*listener, alert_passive);
    give(*listener, alert_far_passive);
    give(*listener, alert_near_passive);
    listener->move_to(6, 0); // only the far answer reaches 6 cells, at whichever alert level
    action_context_t context;
    context.record = tovel::tables::btSkill.find(strike);
    act::action_t order;
    act::subject_t& entry = still_entry(order, *target);
    unit_snapshot_t t;
    unit_snapshot_init(t, target);
    // No damage is set in the snapshot. An alert depends on the noisy bit of the action's record,
    // not on the target having been hurt.
    react_to_hit(order, context, *player, t, entry, {});
    ASSERT_EQ(battle_->reaction_queue.size(), 1u);
    const tovel::battle::reaction_request_t& r = battle_->reaction_queue.front();
    EXPECT_EQ(r.code, reaction_alert);
    EXPECT_EQ(r.reactor.lock(), listener);
    EXPECT_EQ(r.other.lock(), listener);
    ASSERT_NE(r.skill, nullptr);
    EXPECT_EQ(r.skill->id, call_far);
    // A second target of the same noise: the listener has answered already.
    react_to_hit(order, context, *player, t, entry, {});
    EXPECT_EQ(battle_->reaction_queue.size(), 1u);
    // Too far for every answer: nothing.
    battle_->reaction_queue.clear();
    // A new turn lets the listener answer again, so the empty queue below is due to distance
    // alone: 20 cells is beyond the farthest reach of 9. Without this step the check could pass
    // merely because the listener had already answered.
    ++battle_->turn_count;
    listener->move_to(20, 0);
    react_to_hit(order, context, *player, t, entry, {});
    EXPECT_TRUE(battle_->reaction_queue.empty());
}

TEST_F(HitReactions, HuggedUserShowsItsKind169Presentation)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    auto holder = place(make_enemy(foe));
    give(*enemy, hug_passive);
    act::order_list_t orders;
    action_context_t context;
    context.record = tovel::tables::btSkill.find(strike);
    run_options_t options;
    options.fixed_target = player;
    std::shared_ptr<act::action_t> order;
    run_action(orders, order, *enemy, false, context, nullptr, announce | final_run, options);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->motion_id, 0x23000001u); // not held: the record's own
    // The first argument is the unit that acts in both runs and the second is the one holding it.
    // Nothing else changes between the runs, so the different motion comes from the hold together
    // with the kind-169 passive.
    unit::make_hug(*enemy, *holder);
    run_action(orders, order, *enemy, false, context, nullptr, announce | final_run, options);
    EXPECT_EQ(order->motion_id, 0x23000077u);
}

// The potion exists three times here: on the floor, in the bag and as the copy carried by the
// context, which marks the action as the use of an item. Using it must make the other two known,
// although neither of them is the copy that was used.
TEST_F(HitReactions, UsedItemIsAppraisedOnTheFloorAndInTheBag)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    const info::unitinf_t* record = tovel::tables::btUnit.find(potion);
    ASSERT_NE(record, nullptr);
    tovel::data::item_t lying(record, 1); // unidentified
    auto floor_item = battle_->add_item(*record, {3, 3}, 1, lying);
    ASSERT_NE(floor_item, nullptr);
    ASSERT_TRUE(item_unidentified(floor_item->item));
    tovel::data::bag().edit().append_copy(lying);
    action_context_t context;
    context.record = tovel::tables::btSkill.find(strike);
    context.subject_id = potion;
    context.item_copy = std::make_shared<tovel::data::item_t>(lying);
    run_options_t options;
    options.fixed_target = enemy;
    act::order_list_t orders;
    std::shared_ptr<act::action_t> order;
    run_action(orders, order, *player, false, context, nullptr, announce | final_run, options);
    EXPECT_FALSE(item_unidentified(floor_item->item));
    EXPECT_FALSE(item_unidentified(tovel::data::bag().ensure_decoded().entries.front()));
    // Only the floor item has a serial that a footer can point to. The bag entry becomes known
    // without a footer of its own, hence exactly one in the order.
    int32_t footers = 0;
    for (const auto& so : order->suborders)
        if (auto* f = dynamic_cast<act::footer_so*>(so.get())) {
            ++footers;
            EXPECT_EQ(f->unit, uint32_t(floor_item->serial));
        }
    EXPECT_EQ(footers, 1);
}

TEST_F(HitReactions, IdentifiedItemsAreLeftAlone)
{
    const info::unitinf_t* record = tovel::tables::btUnit.find(potion);
    tovel::data::item_t known(record, 2);
    auto item = battle_->add_item(*record, {2, 2}, 1, known);
    ASSERT_NE(item, nullptr);
    act::action_t order;
    // The filter accepts every id, so the only reason for the empty order is that the item was
    // created with 2, already identified, where the other tests use 1.
    identify_floor_items(*battle_, order, [](int32_t) { return true; });
    EXPECT_TRUE(order.suborders.empty());
}

// Outside an action the same walk hands each newly known floor item to the caller, with its name
// record, and builds no order.
TEST_F(HitReactions, FloorItemsIdentifiedOutsideAnActionAreHandedOver)
{
    const info::unitinf_t* record = tovel::tables::btUnit.find(potion);
    const info::unitinf_t* other = tovel::tables::btUnit.find(sword);
    // The three items separate the two conditions of the walk. The first is unknown and asked for,
    // the sword is unknown but rejected by the filter, and the last passes the filter but is known
    // already. Only the first may be handed over.
    auto lying = battle_->add_item(*record, {2, 2}, 1, tovel::data::item_t(record, 1));
    auto unasked = battle_->add_item(*other, {3, 2}, 1, tovel::data::item_t(other, 1));
    auto known = battle_->add_item(*record, {4, 2}, 1, tovel::data::item_t(record, 2));
    ASSERT_TRUE(lying && unasked && known);
    std::vector<std::pair<int32_t, const info::unitinf_t*>> handed;
    identify_floor_items_to(
        *battle_,
        [&](tovel::battle::unit::litem_t& item, const info::unitinf_t* name) { handed.push_back({item.serial, name}); },
        [](int32_t id) { return id == potion; });
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].first, lying->serial);
    EXPECT_EQ(handed[0].second, record);
    EXPECT_FALSE(item_unidentified(lying->item));
    EXPECT_TRUE(item_unidentified(unasked->item));
}

TEST_F(HitReactions, BurstOfAFadingActorHidesItWithTheGroup)
{
    tovel::battle::logic::grid_floor_t floor(10, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x)
            floor.set(x, y, tovel::battle::logic::floor_cell_t{0, 1, true});
    // The view holds a plain pointer to a floor that lives on this function's stack. It is set
    // back to null at the end because the battle outlives the function body.
    battle_->floor_view.cells = &floor;
    battle_->serial_counter = 1000;
    auto player = place(make_player(hero));
    player->move_to(1, 1);
    auto hit = place(make_enemy(foe));
    hit->move_to(5, 4);
    int32_t fades = 0;
    // This flag switches the fading hook between the two bursts. While it is true the actor is
    // already on its way out, so no second fade is started and the order hides the actor with a
    // group entry instead. Once it is false the fade hook is called and no such entry appears.
    bool fading = true;
    battle_->view_hooks.is_actor_fading = [&](uint32_t serial) { return fading && serial == uint32_t(hit->serial); };
    battle_->view_hooks.fade_out_actor = [&](uint32_t, const std::shared_ptr<int32_t>& owner) {
        EXPECT_NE(owner, nullptr);
        ++fades;
    };
    // Each burst gets a new order, snapshot and request, so nothing recorded by the first run can
    // influence the second. The request travels inside the snapshot's changes, which is where
    // burst_hit_unit picks it up, and the order needs its user filled in beforehand.
    auto burst = [&](act::action_t& order) {
        act::snapshot_unit(order.user, *player);
        unit_snapshot_t t;
        unit_snapshot_init(t, hit);
        burst_request_t q;
        q.units = {tovel::tables::btUnit.find(foe)};
        t.changes.burst_request = q;
        act::subject_t& entry = order_subject(order, *hit);
        burst_hit_unit(order, entry, t);
    };
    act::action_t first;
    burst(first);
    EXPECT_EQ(fades, 0);
    ASSERT_FALSE(first.suborders.empty());
    bool hidden = false;
    for (const auto& so : first.suborders)
        if (auto* s = dynamic_cast<act::shows_so<3>*>(so.get())) {
            hidden = true;
            EXPECT_EQ(s->mode, -2);
            ASSERT_EQ(s->entries.size(), 1u);
            EXPECT_EQ(s->entries[0].first, uint32_t(hit->serial));
        }
    EXPECT_TRUE(hidden);
    fading = false;
    act::action_t second;
    burst(second);
    EXPECT_EQ(fades, 1);
    for (const auto& so : second.suborders)
        EXPECT_EQ(dynamic_cast<act::shows_so<3>*>(so.get()), nullptr);
    battle_->floor_view.cells = nullptr;
}

TEST_F(HitReactions, ReservesFireForFallenCommandersOrAll)
{
    auto commander = place(make_enemy(foe, 1, 0x0200));
    auto other = place(make_enemy(foe, 1, 0x0200));
    const info::unitinf_t* record = tovel::tables::btUnit.find(potion);
    auto item = battle_->add_item(*record, {2, 2}, 1, tovel::data::item_t(record, 2));
    ASSERT_NE(item, nullptr);
    tovel::data::battle_record_t& reserves = tovel::data::battle_record();
    // A reserve is filed under its kind, 2, with the owner's serial in values[0]. The extra value
    // is the id of what the reserve acts on when it fires: the potion lying on the floor for one
    // owner, and an id that nothing placed here has for the other.
    auto file = [&](int32_t owner, int32_t value) {
        auto r = std::make_unique<tovel::data::reserve_t<2>>();
        r->values[0] = owner;
        r->values[2] = 5;
        r->extra = value;
        reserves.reserves.emplace(2, std::move(r));
    };
    file(commander->serial, potion);
    file(other->serial, 0x7777);
    act::action_t order;
    // The firing functions take no battle argument, so the order has to carry it. It is set before
    // either of them is called, since the potion must be found and removed from that battle's
    // floor.
    order.system = battle_;
    // Another commander lives: only the fallen one's reserve fires.
    fire_reserves_of_serials({commander->serial}, order);
    EXPECT_EQ(reserves.reserves.size(), 1u);
    EXPECT_TRUE(battle_->cell_index.entries().empty()); // the potion left the floor
    bool erased = false;
    for (const auto& so : order.suborders)
        erased = erased || dynamic_cast<act::erase_actors_t*>(so.get());
    EXPECT_TRUE(erased);
    // This call asks for no serial, so it also fires the reserve whose owner is still standing.
    // That reserve is used up even though no item on the floor matches its id.
    fire_all_reserves(order);
    EXPECT_TRUE(reserves.reserves.empty());
}

TEST_F(HitReactions, ReserveCountdown)
{
    auto owner = place(make_enemy(foe));
    tovel::data::battle_record_t& reserves = tovel::data::battle_record();
    auto r = std::make_unique<tovel::data::reserve_t<1>>();
    r->values[0] = owner->serial;
    // The count sits in values[2], and one call lowers it by 2: from 3 to 1 on the first. The
    // second call would take it below zero, so the reserve is dropped instead of being kept with a
    // negative count.
    r->values[2] = 3;
    reserves.reserves.emplace(1, std::move(r));
    act::order_list_t orders;
    count_down_reserved_entries(*battle_, orders);
    ASSERT_EQ(reserves.reserves.size(), 1u);
    EXPECT_EQ(reserves.reserves.begin()->second->values[2], 1);
    count_down_reserved_entries(*battle_, orders);
    EXPECT_TRUE(reserves.reserves.empty());
    EXPECT_TRUE(orders.empty()); // a kind-1 reserve fires nothing
}

TEST_F(HitReactions, KnockedAwayWeaponLeavesTheBagAsAThrow)
{
    auto player = place(make_player(hero));
    player->move_to(2, 2);
    player->dir = 2;
    tovel::data::item_container_t& bag = tovel::data::bag().edit();
    bag.append_copy(tovel::data::item_t(tovel::tables::btUnit.find(potion), 2));
    // An entry that may not be thrown keeps its place in the bag.
    tovel::battle::throw_request_t request;
    // The bag holds a single entry, so index 5 lies past its end. Both refusals are tried before
    // the successful throw, because that one removes the entry and would leave nothing to show
    // that a refusal keeps the bag intact.
    EXPECT_FALSE(tovel::battle::prepare_throw(*battle_, 5, -1, request));
    EXPECT_FALSE(tovel::battle::prepare_throw(*battle_, 0, 7, request)); // no throw skill for mode 7
    EXPECT_EQ(tovel::data::bag().ensure_decoded().size(), 1u);
    // A successful call does three things the next lines check: it lifts the entry out of the bag,
    // builds a floor item at the player's cell with a count of 1, and looks up the skill that will
    // carry the throw.
    ASSERT_TRUE(tovel::battle::prepare_throw(*battle_, 0, -1, request));
    ASSERT_NE(request.item, nullptr);
    EXPECT_EQ(request.item->x, 2);
    EXPECT_EQ(request.item->item.count, 1);
    ASSERT_NE(request.throw_skill, nullptr);
    EXPECT_EQ(request.throw_skill->id, 0x1000002B);
    EXPECT_TRUE(tovel::data::bag().ensure_decoded().entries.empty());

    // Without an equipped weapon there is nothing to throw, and the facing stays.
    act::order_list_t orders;
    // The bag is empty by now, so no equipped entry can be found. The facing is checked as well,
    // because a refused throw must not have turned the player already.
    EXPECT_FALSE(throw_flicked_weapon(orders, *player));
    EXPECT_EQ(player->dir, 2);
}

TEST_F(HitReactions, AnEvadingTargetKnocksThePlayersWeaponAwayInItsTurn)
{
    auto player = place(make_player(hero));
    player->move_to(2, 2);
    player->dir = 2;
    auto enemy = place(make_enemy(foe));
    enemy->move_to(3, 2);
    give(*enemy, evade_passive);
    give(*enemy, flick_passive);
    tovel::data::item_container_t& bag = tovel::data::bag().edit();
    bag.append_copy(tovel::data::item_t(tovel::tables::btUnit.find(sword), 1));
    // Ownership is what makes a bag entry count as equipment: find_equipment_of searches by the
    // unit's data id. The assertion after it makes sure the weapon is worn at the start, since
    // otherwise its absence at the end would prove nothing.
    bag.entries.back().owner = player->data_id();
    ASSERT_NE(bag.find_equipment_of(player->data_id()), bag.end());
    // The rules ask this hook whether the battle takes the equipped entry, and with no hook set
    // the weapon never flies. Answering true for everything leaves the outcome to the enemy's two
    // passives and the attack's record.
    equipped_entry_query() = [](const unit::unit_t&, int32_t) { return true; };
    // The view follows the weapon coming off: the player's sight and HP panel, once it is off.
    std::vector<bool> refreshed_while_worn;
    // Each refresh notes whether the weapon is still worn at that moment. Comparing the list with
    // a single false then checks the number of refreshes and their place after the removal in one
    // go.
    battle_->view_hooks.refresh_player_gauges = [&] {
        tovel::data::item_container_t& now = tovel::data::bag().ensure_decoded();
        refreshed_while_worn.push_back(now.find_equipment_of(player->data_id()) != now.end());
    };
    action_context_t context = action_context_init(tovel::tables::btSkill.find(flick_hit), 0, enemy, 0);
    act::order_list_t orders;
    run_turn_with_context(orders, player, false, context);
    tovel::data::item_container_t& after = tovel::data::bag().ensure_decoded();
    EXPECT_EQ(after.find_equipment_of(player->data_id()), after.end()) << "the weapon left the player's hands";
    EXPECT_EQ(refreshed_while_worn, std::vector<bool>{false}) << "one refresh, with the weapon off";
    // The lambda refers to local variables of this test, so it must not stay in the battle once
    // they are gone. The query below is reached through a free function and not through battle_,
    // so the test puts it back to null itself.
    battle_->view_hooks.refresh_player_gauges = nullptr;
    equipped_entry_query() = nullptr;
}

// The weapon flies only from a bag entry the battle takes: the rules ask the battle with the
// equipped entry's index and the user, and a refusal (or no battle to ask) ends the test before
// any draw, so the weapon stays in the player's hands.
TEST_F(HitReactions, AWeaponIsKnockedAwayOnlyFromABagEntryTheBattleTakes)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe));
    give(*enemy, evade_passive);
    give(*enemy, flick_passive);
    const info::skillinf_t* record = tovel::tables::btSkill.find(flick_hit);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->flicks_weapon());
    act::action_t order;
    order.record = *record;
    action_context_t context;
    context.record = record;
    snapshot_list_t targets{make_unit_snapshot(enemy)};
    // No turn is run here, so the evasion that would normally be noted during the hit is set by
    // hand. Without it the test of the weapon would have no target that evaded by reaction.
    targets[0]->changes.evaded_by_reaction = true;
    struct case_t {
        const char* what;
        bool hooked;
        bool accepts;
        int32_t flick;
    };
    const case_t cases[] = {
        {"no battle to ask", false, false, 0},
        {"the battle refuses the entry", true, false, 0},
        {"the battle takes the entry", true, true, 1},
    };
    for (const case_t& c : cases) {
        tovel::data::item_container_t& bag = tovel::data::bag().edit();
        // The bag is rebuilt for each case. The potion goes in first so that the sword has index
        // 1, which lets the check below tell the real index from a default of 0.
        bag.entries.clear();
        bag.append_copy(tovel::data::item_t(tovel::tables::btUnit.find(potion), 1));
        bag.append_copy(tovel::data::item_t(tovel::tables::btUnit.find(sword), 1));
        bag.entries.back().owner = player->data_id();
        std::vector<int32_t> asked;
        const unit::unit_t* asker = nullptr;
        if (c.hooked)
            equipped_entry_query() = [&asked, &asker, &c](const unit::unit_t& user, int32_t index) {
                asked.push_back(index);
                asker = &user;
                return c.accepts;
            };
        else
            equipped_entry_query() = nullptr;
        EXPECT_EQ(flick_weapon_test(order, context, *player, targets), c.flick) << c.what;
        if (c.hooked) {
            EXPECT_EQ(asked, std::vector<int32_t>{1}) << c.what << ": the sword's place in the bag";
            EXPECT_EQ(asker, player.get()) << c.what;
        }
        // A computer unit's attack never asks.
        asked.clear();
        // The same order and targets are used with the enemy as the attacker. In the last case the
        // hook would accept, so the 0 there comes from who is attacking and not from a refusal.
        EXPECT_EQ(flick_weapon_test(order, context, *enemy, targets), 0) << c.what;
        EXPECT_TRUE(asked.empty()) << c.what;
    }
    equipped_entry_query() = nullptr;
}

TEST_F(HitReactions, PassedCellsUncoverHiddenTraps)
{
    auto player = place(make_player(hero));
    player->move_to(2, 2);
    auto enemy = place(make_enemy(foe));
    auto trap = battle_->add_trap(*tovel::tables::btUnit.find(pit), {2, 2}, 0, 0);
    ASSERT_NE(trap, nullptr);
    auto* hidden = dynamic_cast<unit::ltrap_t*>(trap.get());
    ASSERT_NE(hidden, nullptr);
    // A value of 1 marks the trap as hidden and 0 as uncovered. The trap shares the player's cell
    // because the action below covers no other.
    hidden->ext = 1;
    action_context_t context;
    context.record = tovel::tables::btSkill.find(sweep);
    run_options_t options;
    options.fixed_target = enemy; // the area is the user's own cell
    act::order_list_t orders;
    std::shared_ptr<act::action_t> order;
    run_action(orders, order, *player, false, context, nullptr, announce | final_run, options);
    EXPECT_EQ(hidden->ext, 0);
    int32_t ignited = 0, touched = 0;
    for (const auto& so : order->suborders) {
        if (auto* i = dynamic_cast<act::ignite_actor_t*>(so.get())) {
            ++ignited;
            EXPECT_EQ(i->unit, uint32_t(trap->serial));
        }
        // The comparison yields a bool, which counts as 0 or 1. The radar is expected to be
        // touched once for the action, next to the one ignite suborder that names the trap.
        touched += dynamic_cast<act::touch_ladar_so*>(so.get()) != nullptr;
    }
    EXPECT_EQ(ignited, 1);
    EXPECT_EQ(touched, 1);
    // Uncovered once: a second action passes it by.
    act::order_list_t again;
    // The same pointer receives the second action. It no longer holds the first action's suborders
    // afterwards, or the loop below would come across the earlier ignite entry.
    run_action(again, order, *player, false, context, nullptr, announce | final_run, options);
    for (const auto& so : order->suborders)
        EXPECT_EQ(dynamic_cast<act::ignite_actor_t*>(so.get()), nullptr);
}

// The side word of a kind-140 entry keeps the entries meant for the provoker's side, and those
// come before the entries that answer every side, whatever order the shuffle left.
TEST_F(HitReactions, TheSideWordFiltersAndOrdersTheCounters)
{
    // The scene already gives the commander counter_passive, which has no side mask and so appears
    // in all three expected lists. For side 0 the bit is 1 and matches counter_for_player, and for
    // side 2 it is 4 and matches counter_for_commanders. For side 1 it is 2, which neither mask
    // contains.
    struck_commander_t s(*this);
    give(*s.commander, counter_for_player);
    give(*s.commander, counter_for_commanders);
    struct case_t {
        int32_t side;
        std::vector<int32_t> order;
    } cases[] = {{0, {counter_for_player, counter_passive}},
                 {1, {counter_passive}},
                 {2, {counter_for_commanders, counter_passive}}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.side);
        std::vector<const info::passiveinf_t*> entries = counter_entries(*s.commander, c.side);
        std::reverse(entries.begin(), entries.end()); // as a shuffle may leave them
        order_counters_by_side(entries, c.side);
        std::vector<int32_t> ids;
        for (const info::passiveinf_t* p : entries)
            ids.push_back(p->id);
        EXPECT_EQ(ids, c.order);
    }
}

// A counter whose entry has a third parameter shows the countering unit's conditions with the
// request; an entry without it, or a unit with nothing to show, adds no display.
TEST_F(HitReactions, ACounterEntryWithAThirdParameterShowsTheUnitsConditions)
{
    struct case_t {
        int32_t entry;
        bool with_value;
        bool shown;
    } cases[] = {{counter_showing, true, true}, {counter_passive, true, false}, {counter_showing, false, false}};
    auto player = place(make_player(hero));
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.entry << " value " << c.with_value);
        // A new commander is placed for each case, so passives given in an earlier round cannot
        // leak into the next one.
        auto commander = place(make_enemy(foe, 1, 0x0200));
        give(*commander, c.entry);
        if (c.with_value)
            give(*commander, shown_value);
        action_context_t context;
        context.record = tovel::tables::btSkill.find(strike);
        act::action_t order;
        act::subject_t& entry = still_entry(order, *commander);
        unit_snapshot_t t;
        unit_snapshot_init(t, commander);
        t.changes.damage = 4.0;
        react_to_hit(order, context, *player, t, entry, {});
        // The counter is queued in all three cases. The entry's third parameter and the unit's
        // values decide only about the display, never about the counter itself.
        ASSERT_EQ(battle_->reaction_queue.size(), 1u);
        EXPECT_EQ(battle_->reaction_queue.front().code, reaction_counter);
        battle_->reaction_queue.clear();
        std::vector<const act::actor_condition_so*> displays;
        for (const auto& so : order.suborders)
            if (auto* d = dynamic_cast<const act::actor_condition_so*>(so.get()))
                displays.push_back(d);
        if (!c.shown) {
            EXPECT_TRUE(displays.empty());
            continue;
        }
        ASSERT_EQ(displays.size(), 1u);
        EXPECT_EQ(displays[0]->unit, uint32_t(commander->serial));
        // The 7 is the first parameter of shown_value. The counter passive is also attached to the
        // unit but does not appear in the list, which explains why the third case, with the
        // counter alone, has nothing to show.
        EXPECT_EQ(displays[0]->conditions, std::vector<int32_t>{7});
    }
}
