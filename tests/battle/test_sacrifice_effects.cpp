// Sacrifice, zone, step-request and absorb effects: the sacrificed unit keeps the double above 1
// HP and a party member marks the battle; the absorbed HP per target (at least 1) and one line for
// the sum; a thief's second move only while no commander stands; a zone needs its record, and a
// laid zone stays hidden until the action's discard sub-order lets its counter go; an object under
// the user keeps the zone away and is named in its class's colour, a hole or a marking does not.
#include "tests/battle/effect_test_support.h"

#include <cfloat>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/effect_factory.h"
#include "battle/logic/sacrifice_effects.h"
#include "battle/unit/enemy.h"
#include "battle/unit/valet.h"
#include "data/game_state.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace unit = tovel::battle::unit;

namespace {

// Declared early because SetUp, in the class below, calls it before its definition.
info::unitinf_t hole_record();

// SetUp writes a btUnit record for each of these ids. The test of a zone without a record uses
// 0x01000999, which is not among them.
constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t zone = 0x01000998;
constexpr int32_t plain_trap = 0x01000990;  // a floor trap: blocks a zone
constexpr int32_t hole = 0x01000991;        // unit kind 4, value 7 at byte 20: lets a zone lie
constexpr int32_t marking = 0x01000992;     // unit kind 12: lets a zone lie
constexpr int32_t floor_item = 0x06000990;  // an item on the floor: blocks a zone
constexpr int32_t odd_object = 0x0a000990;  // a class with no colour

// Starts each test with a running battle and the player placed. apply() runs one record and leaves
// the subject in last and the effect in kept; both are replaced by the next call.
class SmallEffects : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit",
                                     {unit_record(hero, 1, 500.0f), unit_record(foe, 2, 500.0f), unit_record(zone, 4),
                                      unit_record(plain_trap, 3), hole_record(), unit_record(marking, 12),
                                      data_test::plain_item(floor_item, 1), unit_record(odd_object, 3)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        // The <col> of texts 99 and 100 comes out as "[40ff40]" in the logged line, and the tests
        // match it with its brackets.
        write_texts(L"btText", {{2,
                                 {{16, {"<unit> absorbs <num>."}},
                                  {17, {"<unit> is left with <num>."}},
                                  {99, {"<str> is in the way<col>."}},
                                  {100, {"<unit> lays a zone<col>."}},
                                  {101, {"<unit> was offered up."}}}}});
        // The records and texts are written before the battle begins and before the player is made
        // from the hero id.
        begin();
        player = place(make_player(hero));
    }
    // Applies the record from the user to the target; the subject is kept in last.
    bool apply(const info::skillinf_t& row, const std::shared_ptr<unit::unit_t>& who, unit_snapshot_t& target,
               act::action_t& order, action_parts_t& parts, int32_t hit_state = 2)
    {
        // The user's snapshot, the shared part and the context come from parts, so calls that
        // reuse the same parts also see what earlier calls changed in them.
        effect_ptr e = make_action(order, parts.user, &parts.shared, parts.context, row, nullptr);
        // A fresh subject, so that results of an earlier call cannot pass for this one's.
        last = act::subject_t{};
        last.hit_state = hit_state;
        kept = std::move(e);
        return kept->apply(last, target);
    }
    std::shared_ptr<unit::player_unit_t> player;
    act::subject_t last;
    effect_ptr kept;
};

// The zone's record is unit kind 4 as well; the subkind 7 sets the hole apart.
info::unitinf_t hole_record()
{
    info::unitinf_t r = unit_record(0x01000991, 4);
    r.trap.subkind = 7;
    return r;
}

// A record of effect kind 42. Byte 52 holds the share of the damage that is absorbed, and byte 32
// the flags, of which value 2 drops the need for a hit.
info::skillinf_t absorb_row(int32_t flags, float ratio)
{
    info::skillinf_t r = effect_record(0x22000640, 42);
    put_int(r, 32, flags);
    put_int(r, 36, INT_MIN);
    put_float(r, 52, ratio);
    return r;
}

} // namespace

TEST_F(SmallEffects, ASacrificeLeavesJustAboveOneHP)
{
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    enemy->set_hp(100.0);
    act::action_t order;
    action_parts_t parts(player);
    unit_snapshot_t t;
    unit_snapshot_init(t, enemy);
    ASSERT_TRUE(apply(effect_record(0x22000641, 34), player, t, order, parts));
    EXPECT_EQ(enemy->hp(), sacrifice_hp);
    ASSERT_NE(last.hp, nullptr);
    // The HP falls from 100 to a value just above 1, and at this size a double rounds the
    // difference to 99.
    EXPECT_DOUBLE_EQ(last.hp->change, -99.0);
    EXPECT_EQ(tovel::data::signed_value_at(25), 0) << "an enemy does not mark the battle";
    EXPECT_EQ(battle_->battle_state.state_word_1, 0);
    EXPECT_EQ(log_lines(order).size(), 1u);
}

// Any party member offered up marks the battle: the player, or a companion of the party.
TEST_F(SmallEffects, ASacrificedPartyMemberMarksTheBattle)
{
    for (bool companion : {false, true}) {
        SCOPED_TRACE(companion ? "companion" : "player");
        // Both marks are cleared for each pass, or the values left by the player's pass would
        // satisfy the companion's.
        tovel::data::set_signed_value(25, 0);
        battle_->battle_state.state_word_1 = 0;
        std::shared_ptr<unit::unit_t> member = player;
        if (companion) {
            auto valet = place(make_valet(hero, 2, 2));
            member = valet;
        }
        // Already at the value a sacrifice leaves, the member has 0 to lose; the change is then
        // written as -DBL_MIN so that it stays below zero.
        member->set_hp(sacrifice_hp);
        act::action_t order;
        action_parts_t parts(player);
        unit_snapshot_t t;
        unit_snapshot_init(t, member);
        ASSERT_TRUE(apply(effect_record(0x22000641, 34), player, t, order, parts));
        ASSERT_NE(last.hp, nullptr);
        EXPECT_EQ(last.hp->change, -DBL_MIN) << "nothing left to lose still counts as a loss";
        EXPECT_EQ(tovel::data::signed_value_at(25), 1);
        EXPECT_EQ(battle_->battle_state.state_word_1, -1);
        const std::vector<std::wstring> lines = log_lines(order);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].find(L"is left with 1"), std::wstring::npos);
        EXPECT_NE(lines[1].find(L"was offered up"), std::wstring::npos);
    }
}

TEST_F(SmallEffects, AbsorbingTakesAShareOfTheDamage)
{
    auto a = place(make_enemy(foe, 1, 0x0100));
    auto b = place(make_enemy(foe, 1, 0x0100));
    player->set_hp(100.0);
    act::action_t order;
    action_parts_t parts(player);
    unit_snapshot_t ta, tb, tc;
    unit_snapshot_init(ta, a);
    unit_snapshot_init(tb, b);
    // A second snapshot of the same enemy: the damage is kept in the snapshot, so this one can
    // hold 0 while tb holds 8.
    unit_snapshot_init(tc, b);
    ta.changes.damage = 7.0;
    tb.changes.damage = 8.0;
    tc.changes.damage = 0.0;
    const info::skillinf_t row = absorb_row(0, 0.5f);
    effect_ptr e = make_action(order, parts.user, &parts.shared, parts.context, row, nullptr);
    act::subject_t sa, sb, sc;
    sa.hit_state = sb.hit_state = sc.hit_state = 2;
    EXPECT_TRUE(e->apply(sa, ta));
    EXPECT_TRUE(e->apply(sb, tb));
    EXPECT_FALSE(e->apply(sc, tc)) << "no damage, nothing to absorb";
    // Half of 7 is 3.5 and counts as 3, half of 8 is 4: 100 + 3 + 4 = 107.
    EXPECT_DOUBLE_EQ(player->hp(), 107.0);
    EXPECT_DOUBLE_EQ(order.user.second_amount, 7.0) << "the user's entry keeps the drained total apart";
    snapshot_list_t none;
    // The line for the sum comes from this later step, once the targets have been applied, and it
    // needs none of them in the list.
    dynamic_cast<has_global_after_compute_t&>(*e).compute(none, 2);
    const std::vector<std::wstring> lines = log_lines(order);
    ASSERT_EQ(lines.size(), 1u) << "one line for every target";
    EXPECT_NE(lines[0].find(L"absorbs 7."), std::wstring::npos);
    // The total is cleared with the line, so a further run starts from 0.
    EXPECT_EQ(dynamic_cast<absorb_t&>(*e).absorbed, 0.0);
}

TEST_F(SmallEffects, AbsorbingAtLeastOne)
{
    auto a = place(make_enemy(foe, 1, 0x0100));
    player->set_hp(100.0);
    act::action_t order;
    action_parts_t parts(player);
    unit_snapshot_t t;
    unit_snapshot_init(t, a);
    t.changes.damage = 1.0;
    // Half of 1 is 0.5, whose fraction would be dropped to 0; the minimum makes it 1, so 100
    // becomes 101.
    ASSERT_TRUE(apply(absorb_row(0, 0.5f), player, t, order, parts));
    EXPECT_DOUBLE_EQ(player->hp(), 101.0);
    EXPECT_FALSE(apply(absorb_row(0, 0.5f), player, t, order, parts, 1)) << "not hit";
    EXPECT_TRUE(apply(absorb_row(2, 0.5f), player, t, order, parts, 1)) << "flag bit 1: no hit needed";
}

TEST_F(SmallEffects, AThiefMovesAgainOnlyWithoutACommander)
{
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    act::action_t order;
    action_parts_t parts(enemy);
    unit_snapshot_t t;
    unit_snapshot_init(t, player);
    // Hit state 0 is enough here. The call succeeds with and without a second move, so the outcome
    // is read from second_strike and not from the return value.
    ASSERT_TRUE(apply(effect_record(0x22000642, 38), enemy, t, order, parts, 0));
    EXPECT_FALSE(parts.user.changes.second_strike) << "nothing was taken";
    // The theft is marked on the target's snapshot, while the second move is granted on the
    // user's.
    t.changes.item_taken = true;
    ASSERT_TRUE(apply(effect_record(0x22000642, 38), enemy, t, order, parts, 0));
    EXPECT_TRUE(parts.user.changes.second_strike);

    auto commander = place(make_enemy(foe, 1, 0x0200));
    battle_->add_top_unit(commander);
    // New parts, because second_strike is already set in the old ones and would hide the
    // commander's influence.
    action_parts_t again(enemy);
    ASSERT_TRUE(apply(effect_record(0x22000642, 38), enemy, t, order, again, 0));
    EXPECT_FALSE(again.user.changes.second_strike) << "a living commander stands";
}

TEST_F(SmallEffects, AZoneNeedsItsRecord)
{
    act::action_t order;
    action_parts_t parts(player);
    unit_snapshot_t t;
    unit_snapshot_init(t, player);
    info::skillinf_t row = effect_record(0x22000643, 35);
    // Byte 32 of a kind-35 record names the zone to lay. When that id has no record, neither the
    // floor nor the action is touched.
    put_int(row, 32, 0x01000999);
    EXPECT_FALSE(apply(row, player, t, order, parts));
    EXPECT_TRUE(order.suborders.empty());
    EXPECT_TRUE(battle_->cell_index.entries().empty());
}

TEST_F(SmallEffects, ALaidZoneWaitsForTheActionsDiscard)
{
    std::vector<std::shared_ptr<void>> hidden_by;
    battle_->placement_hooks.object_added = [&](const std::shared_ptr<unit::object_t>&,
                                                const tovel::battle::actor_callback_t& callback) {
        // Kept as a plain shared owner, so that the test can compare it with the owner in the
        // discard sub-order.
        hidden_by.push_back(callback);
    };
    act::action_t order;
    action_parts_t parts(player);
    unit_snapshot_t t;
    unit_snapshot_init(t, player);
    info::skillinf_t row = effect_record(0x22000644, 35);
    put_int(row, 32, zone);
    ASSERT_TRUE(apply(row, player, t, order, parts));
    ASSERT_EQ(battle_->cell_index.entries().size(), 1u);
    ASSERT_EQ(hidden_by.size(), 1u);
    ASSERT_FALSE(order.suborders.empty());
    const auto* discard = dynamic_cast<const act::discard_object_t<3>*>(order.suborders[0].get());
    ASSERT_TRUE(discard && discard->object);
    // One owner behind both: what the hook received for the hidden zone is what the discard lets
    // go.
    EXPECT_TRUE(held_by_the_same(hidden_by[0], discard->object));
    // The hook refers to the local hidden_by, so it is taken out here before that vector is
    // destroyed.
    battle_->placement_hooks.object_added = nullptr;
}


// An object on the acting unit's cell keeps the zone away and is named in the colour of its class;
// a hole or a marking under it does not.
TEST_F(SmallEffects, AnObjectUnderTheUserKeepsTheZoneAwayAndIsNamed)
{
    // The colour is null where the zone is laid, since it is not read there; an empty string means
    // that the name carries no colour tag.
    struct case_t {
        const char* name;
        int32_t object;
        bool laid;
        const wchar_t* colour;
    };
    lay_floor({"####################",
               "#aaaaaaaaaaaaaaaaaa#",
               "#aaaaaaaaaaaaaaaaaa#",
               "####################"});
    int32_t x = -1;
    for (const case_t& c : {case_t{"a floor trap", plain_trap, false, L"[40ff40]"},
                            case_t{"an item", floor_item, false, L"[ffff40]"},
                            case_t{"an object of no coloured class", odd_object, false, L""},
                            case_t{"a hole", hole, true, nullptr},
                            case_t{"a marking", marking, true, nullptr}}) {
        // Steps of 3 from -1 give x 2, 5, 8, 11 and 14, all within the floor's 1 to 18. Objects of
        // earlier cases stay on the map and would otherwise lie under the player again.
        x += 3; // a cell of its own
        player->move_to(x, 1);
        const info::unitinf_t& record = *tovel::tables::btUnit.find(c.object);
        const std::shared_ptr<unit::object_t> object =
            c.object == floor_item
                ? std::shared_ptr<unit::object_t>(battle_->add_item(record, {player->x, player->z}, 0, tovel::data::item_t(&record, 0)))
                : std::shared_ptr<unit::object_t>(battle_->add_trap(record, {player->x, player->z}, 0, 0));
        ASSERT_TRUE(object) << c.name;
        act::action_t order;
        action_parts_t parts(player);
        unit_snapshot_t t;
        // Taken after the move, so that the snapshot has the cell where the object lies.
        unit_snapshot_init(t, player);
        info::skillinf_t row = effect_record(0x22000645, 35);
        put_int(row, 32, zone);
        EXPECT_EQ(apply(row, player, t, order, parts), c.laid) << c.name;
        const std::vector<std::wstring> lines = log_lines(order);
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // Both outcomes log one line. For the item it is "[ffff40]", the object's name, then " is
        // in the way[40ff40].": the first tag is the colour of the class, the second comes from
        // the text itself.
        if (c.laid)
            EXPECT_NE(lines[0].find(L"lays a zone[40ff40]."), std::wstring::npos) << c.name;
        else
            EXPECT_EQ(lines[0], std::wstring(c.colour) + object->lookup_name() + L" is in the way[40ff40].") << c.name;
    }
}
