// The player, companions and enemies: what they write through to the game data, their saves and
// restores (damaged saves refused), items on the floor, names in messages and living units.
#include "tests/battle/unit_test_support.h"

#include <functional>

#include "tests/battle/battle_test_support.h"
#include "tests/battle/plain_unit.h"

#include "battle/act/unit_order_makers.h"
#include "battle/unit/hug.h"
#include "battle/unit/names.h"
#include "battle/unit/restore.h"
#include "battle/unit/unit_class.h"
#include "data/game_state.h"
#include "data/valets.h"
#include "data/values.h"

using namespace unit_test;
namespace data = tovel::data;

namespace {

// Ids under which the fixture writes its table records; the tests make units and restore saves by
// these same ids. The potion's id turns up once in decimal, as 553648144 in the saved-item JSON
// near the end, so a change here has to be made there too.
constexpr int32_t hero = 0x10000010;
constexpr int32_t companion = 0x10000020;
constexpr int32_t thinker = 0x10000021; // a companion with a mind of its own (kind 91)
constexpr int32_t slime = 0x11000001;
constexpr int32_t potion = 0x21000010;
constexpr int32_t trap = 0x01000003;

// The bytes are moved into a static list and never released, because a decoded value can hand out
// pointers into them, as the "npc" byte range does. When the list grows it moves its inner
// vectors, which leaves their heap blocks in place, so values from earlier calls stay readable
// while later ones are decoded.
packed_value_t decode(std::vector<uint8_t> bytes)
{
    static std::vector<std::vector<uint8_t>> kept;
    kept.push_back(std::move(bytes));
    const std::vector<uint8_t>& b = kept.back();
    const uint8_t* cursor = b.data();
    return decode_value(cursor, b.data() + b.size(), false);
}

// Runs the object's own save and decodes the finished bytes, so a test reads what a restore would
// be given instead of looking at the live object.
packed_value_t saved_form(const object_t& o)
{
    encoder_t out = encoder_create_object(true);
    o.save(out);
    return decode(encoder_finish(out));
}

// Fixture that fills the tables these tests look things up in and makes the hero the active
// player. Tests needing other records write a table again themselves.
class UnitKinds : public UnitTest {
protected:
    void SetUp() override
    {
        UnitTest::SetUp();
        // The row's id of 1 matches what the reader in difficulty_floor returns when switched on;
        // switched off it returns 0, for which no row is written here. The flag 0x04 is what later
        // holds the player's HP at 1.
        info::difficultyinf_t floor_on{};
        floor_on.id = 1;
        floor_on.difficulty_flags = 0x04;
        write_table<info::difficultyinf_t>(L"btDifficulty", {floor_on});
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero), unit_record(companion), unit_record(thinker),
                                                 unit_record(slime), data_test::plain_item(potion, 5),
                                                 unit_record(trap, 3)});
        // The thinker's passive carries the companion's own id, while the other three share their
        // ids with the conditions written below. Tests rely on that pairing: they look up a
        // condition and its passive with one number. Kind 70 changes the player's form, 71 hides
        // the player, and 72 exempts an enemy from both foes and friends.
        write_table<info::passiveinf_t>(L"btPassive", {passive(thinker, 91), passive(0x24000012, 70),
                                                       passive(0x24000035, 71), passive(0x24000019, 72)});
        write_table<info::conditioninf_t>(
            L"btCondition", {condition(0x24000012), condition(0x24000035), condition(0x24000019)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        data::set_signed_value(data::active_player_id, hero);
    }
    // The cache is cleared after the new reader is installed, so that the next lookup asks it
    // instead of reusing a difficulty found earlier. The lambda copies the flag because it
    // outlives this call.
    void difficulty_floor(bool on)
    {
        data::set_difficulty_reader([on] { return on ? 1 : 0; });
        data::reset_difficulty_cache();
    }
};

} // namespace

// Each unit's class cast answers as a run-time type cast to that class does, for every class.
TEST_F(UnitKinds, ClassCastsAnswerAsTypeCasts)
{
    const std::vector<std::pair<const char*, std::shared_ptr<unit_t>>> units = {
        {"player", make_player(hero)},
        {"companion", make_valet(companion)},
        {"enemy", make_enemy(slime)},
        {"plain", std::make_shared<battle_test::plain_unit_t>(init_for(slime))},
    };
    for (const auto& [label, u] : units) {
        SCOPED_TRACE(label);
        unit_t* p = u.get();
        // The same object through a pointer to const, so that the const forms of the casts are
        // compared as well.
        const unit_t* c = p;
        EXPECT_EQ(as_npc(p), dynamic_cast<npc_unit_t*>(p));
        EXPECT_EQ(as_valet(p), dynamic_cast<valet_unit_t*>(p));
        EXPECT_EQ(as_enemy(p), dynamic_cast<enemy_unit_t*>(p));
        EXPECT_EQ(as_player(p), dynamic_cast<player_unit_t*>(p));
        EXPECT_EQ(as_npc(c), dynamic_cast<const npc_unit_t*>(c));
        EXPECT_EQ(as_valet(c), dynamic_cast<const valet_unit_t*>(c));
        EXPECT_EQ(as_enemy(c), dynamic_cast<const enemy_unit_t*>(c));
        EXPECT_EQ(as_player(c), dynamic_cast<const player_unit_t*>(c));
    }
    // The loop would also pass if a cast and its dynamic_cast both gave null, so these lines pin
    // which casts must succeed. A companion answers to two classes, valet and npc; the plain unit
    // is no npc.
    EXPECT_NE(as_player(units[0].second.get()), nullptr);
    EXPECT_NE(as_valet(units[1].second.get()), nullptr);
    EXPECT_NE(as_npc(units[1].second.get()), nullptr);
    EXPECT_NE(as_enemy(units[2].second.get()), nullptr);
    EXPECT_EQ(as_npc(units[3].second.get()), nullptr);
    // A bare nullptr has no pointee type, so the cast picks the non-const form. A null unit gives
    // null back.
    EXPECT_EQ(as_npc(static_cast<unit_t*>(nullptr)), nullptr);
}

TEST_F(UnitKinds, PlayerWritesThroughToTheParty)
{
    auto p = make_player(hero);
    p->set_hp(42.0);
    EXPECT_EQ(data::party_condition().get().hp, 42.0);
    // Without the difficulty floor a negative HP is kept as given; once the floor is on, the same
    // -5 ends at 1.
    p->set_hp(-5.0);
    EXPECT_EQ(p->hp(), -5.0);
    difficulty_floor(true);
    p->set_hp(-5.0);
    EXPECT_EQ(p->hp(), 1.0);

    EXPECT_EQ(p->gain_exp(0).change, 0);
    p->gain_exp(100); // level 5 begins at 100
    EXPECT_EQ(data::player_level().level, 5);
    EXPECT_EQ(p->level(), 5);
    // A loss larger than what is held stops at 0: 100 minus 1000 leaves 0, not -900.
    p->gain_exp(-1000);
    EXPECT_EQ(data::player_level().exp, 0);
    // Asking the player for level 9 reports a change of 0, unlike an enemy, whose level another
    // test sets directly.
    EXPECT_EQ(p->set_level(9).change, 0);

    // Puts the record at 120 experience, 20 past the start of level 5. clamp_exp(true) brings it
    // back to 100, the start of that level, and returns 0.
    data::player_level_for_write() = {5, 5, 120};
    EXPECT_EQ(p->clamp_exp(true), 0);
    EXPECT_EQ(data::player_level().exp, 100);

    // The condition is added to the unit but is counted in the party's record, and the passive
    // with the same id takes effect at once.
    p->add_condition(*condition_record(0x24000012), 3.0);
    EXPECT_EQ(data::party_condition().get().conditions.size(), 1u);
    EXPECT_TRUE(p->has_passive(tovel::info::passive::trap_cancel));
}

TEST_F(UnitKinds, PlayerFormAndHidingComeFromCarriedConditions)
{
    // The conditions go into the party record before the player is made, since the test is about
    // what a new player takes over from it. Added afterwards through the unit, they would exercise
    // a different path.
    data::condition_map_t& carried = data::party_condition().edit().conditions;
    condition_map_insert(carried, condition_record(0x24000012), *tovel::tables::btPassive.find(0x24000012), 2.0);
    condition_map_insert(carried, condition_record(0x24000035), *tovel::tables::btPassive.find(0x24000035), 2.0);
    auto p = make_player(hero);
    EXPECT_TRUE(p->type & 0x04);
    EXPECT_EQ(p->hidden, 1);
}

TEST_F(UnitKinds, OnlyThePlayerCountsAsThePlayerInItsOrders)
{
    data::condition_map_t& carried = data::party_condition().edit().conditions;
    condition_map_insert(carried, condition_record(0x24000012), *tovel::tables::btPassive.find(0x24000012), 2.0);
    const std::shared_ptr<unit_t> changed_form = make_player(hero);
    auto changed_companion = make_valet(companion);
    // Sets a form bit on the companion directly. Whether a unit is the player must not be read
    // from such bits, so the expected answer stays false.
    changed_companion->type |= 0x08;
    const struct {
        const char* what;
        std::shared_ptr<unit_t> unit;
        bool player;
    } cases[] = {
        {"player", make_player(hero), true},
        {"player in another form", changed_form, true},
        {"companion", make_valet(companion), false},
        {"companion in another form", changed_companion, false},
        {"enemy", make_enemy(slime), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.unit->is_player(), c.player) << c.what;
        // The order target built from a unit has to give the same answer as the unit itself.
        EXPECT_EQ(tovel::battle::act::make_target(*c.unit).is_player(), c.player) << c.what;
    }
}

TEST_F(UnitKinds, PartyResourcesAreCapped)
{
    // With a maximum of 30, writing 50 reads back as 30 and writing -3 reads back as 0.
    data::set_signed_value(data::party_mp_max, 30);
    set_party_mp(50);
    EXPECT_EQ(party_mp(), 30);
    set_party_mp(-3);
    EXPECT_EQ(party_mp(), 0);
    // A maximum of -1 separates the value read from the value stored. party_mp() gives -1, yet
    // clamping still works against the stored 5: 3 passes, 9 comes down to 5.
    data::set_signed_value(data::party_mp_max, -1);
    set_party_mp(5);
    EXPECT_EQ(party_mp(), -1);
    EXPECT_EQ(clamp_to_party_mp(3), 3);
    EXPECT_EQ(clamp_to_party_mp(9), 5);
    // An amount below the stored value stands, a negative one too; a stored value gone negative
    // holds every amount at or above it to 0, never to the negative value.
    EXPECT_EQ(clamp_to_party_mp(-2), -2);
    // Now -3 is stored. 3 and -2 are both at or above it and become 0, while -5 lies below it and
    // stands.
    set_party_mp(-3);
    EXPECT_EQ(clamp_to_party_mp(3), 0);
    EXPECT_EQ(clamp_to_party_mp(-2), 0);
    EXPECT_EQ(clamp_to_party_mp(-5), -5);
    // Satiety follows the same rule: with -4 stored, 2 becomes 0; with 6 stored, 2 and -1 stand
    // and 9 becomes 6.
    set_party_satiety(-4);
    EXPECT_EQ(clamp_to_party_satiety(2), 0);
    set_party_satiety(6);
    EXPECT_EQ(clamp_to_party_satiety(2), 2);
    EXPECT_EQ(clamp_to_party_satiety(9), 6);
    EXPECT_EQ(clamp_to_party_satiety(-1), -1);
    set_party_gauge(4.0f);
    EXPECT_EQ(clamp_to_party_gauge(-1.5f), -1.5f);
    EXPECT_EQ(clamp_to_party_gauge(6.0f), 4.0f);
    set_party_gauge(-2.0f);
    EXPECT_EQ(clamp_to_party_gauge(1.0f), 0.0f) << "a gauge gone negative holds larger amounts to 0";
    // The cap is applied when satiety is read, not when it is written: 7 stays in the raw value
    // while the capped reading gives 1.
    set_party_satiety(7);
    EXPECT_EQ(party_satiety_max(), 1); // btConfig 4 and 3 default to 1
    EXPECT_EQ(party_satiety(), 1);
    EXPECT_EQ(party_satiety_raw(), 7);
}

TEST_F(UnitKinds, PlayerRangeFollowsTheStage)
{
    auto p = make_player(hero);
    host.range = 2;
    EXPECT_EQ(p->range_limit().value, 2);
    // A party limit of 0 does not bring the range down to 0: the host's 4 still comes through, and
    // it is not reported as unlimited.
    data::party_condition().edit().range_limit = 0;
    host.range = 4;
    EXPECT_EQ(p->range_limit().value, 4);
    EXPECT_FALSE(p->range_limit().unlimited);
    EXPECT_FALSE(p->has_fixed_attack());
}

TEST_F(UnitKinds, CompanionHpLivesInTheValetRecords)
{
    data::add_valet(companion, 1);
    {
        // The inner scope ends this companion before the stored HP is changed below, so the next
        // one is made from the record alone.
        auto v = make_valet(companion);
        EXPECT_DOUBLE_EQ(v->effective_hp(), v->max_hp()); // no record yet: full
        // The generation moves when a companion falls or gets up again, not when its HP merely
        // changes. Going to 5 and then 3 leaves it alone; going to 0, and from there back to 5,
        // changes it both times.
        const int32_t g = valet_generation();
        set_valet_hp(*v, 5.0);
        set_valet_hp(*v, 3.0);
        EXPECT_EQ(valet_generation(), g);
        set_valet_hp(*v, 0.0);
        // The smallest positive normal double stands in for 0, so a fallen companion's HP is still
        // above zero. Code that tests for exactly 0 would miss it.
        EXPECT_EQ(v->hp(), 2.2250738585072014e-308);
        EXPECT_NE(valet_generation(), g);
        const int32_t fallen = valet_generation();
        set_valet_hp(*v, 5.0);
        EXPECT_NE(valet_generation(), fallen);
    }
    // Entering the next battle with 0.3 HP stored starts at 1.
    data::set_valet_condition(companion, 0.3);
    auto again = make_valet(companion);
    EXPECT_EQ(again->hp(), 1.0);
    EXPECT_EQ(again->level(), 1);
    again->gain_exp(30); // level 3 begins at 30
    EXPECT_EQ(data::get_valet(companion)->level, 3);
    again->add_condition(*condition_record(0x24000035), 2.0);
    // Reads the party's record for this companion, not the unit, to show that the condition was
    // written through to it.
    auto& kept = data::party_condition().edit().valets.at(companion).edit();
    EXPECT_EQ(kept.conditions.size(), 1u);
}

TEST_F(UnitKinds, CompanionsThinkWithAKind91Passive)
{
    data::add_valet(companion, 1);
    data::add_valet(thinker, 1);
    auto plain = make_valet(companion);
    auto own = make_valet(thinker);
    EXPECT_EQ(plain->ai_active, 0);
    // A companion without the passive makes no decision: the call returns 0 even with null
    // arguments.
    EXPECT_EQ(run_decision(*plain, nullptr, 0, nullptr), 0);
    EXPECT_EQ(own->ai_active, 1);
    EXPECT_EQ(own->watch_state, -1);
    // Registering the same companion twice must leave one entry, or it would be watched twice in a
    // step.
    register_step_watch(*own);
    register_step_watch(*own);
    EXPECT_EQ(step_watchers().size(), 1u);
    // Destroying the companion takes it off the watch list, so no caller has to unregister it
    // first.
    own.reset();
    EXPECT_TRUE(step_watchers().empty());
}

TEST_F(UnitKinds, FamilyBlocksShareATensDigit)
{
    // The decimal tens digit makes the family: 115 and 315 both have 1, while 257 has 5. These
    // rows use short ids so that the digit can be read off.
    write_table<info::unitinf_t>(L"btUnit", {unit_record(115), unit_record(257), unit_record(315)});
    info::passiveinf_t tiers = passive(115, 3, 42);
    tiers.value2 = 1.0f;
    write_table<info::passiveinf_t>(L"btPassive", {tiers});
    auto a = make_enemy(115);
    auto b = make_enemy(315);
    auto c = make_enemy(257);
    // No passive row belongs to tens digit 5, so 257 has no block at all, whereas 315 shares the
    // block that the row for 115 brought about.
    EXPECT_EQ(family_block(*c), nullptr);
    family_block_t* block = family_block(*a);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(family_block(*b), block);
    const family_entry_t* entry = family_entry(*block, 115);
    ASSERT_NE(entry, nullptr);
    // The passive's second value, 1, is the index into kind3, and its 42 is what the set there
    // holds.
    EXPECT_EQ(entry->kind3[1], (std::set<int32_t>{42}));
    // Sharing a block does not give a unit an entry: 315 has no passive row of its own, and 125
    // has another tens digit.
    EXPECT_EQ(family_entry(*block, 315), nullptr);
    EXPECT_EQ(family_entry(*block, 125), nullptr);
}

TEST_F(UnitKinds, ChainSegmentsStopAtTheFirstGap)
{
    data::add_valet(companion, 1);
    data::add_valet(thinker, 1);
    // The three stand at x 5, 6 and 8 in one row. The empty cell at 7 breaks the chain, so the
    // near companion forms a segment with the player and has index 1, and the far one is alone.
    auto p = make_player(hero, 5, 5);
    auto near_one = make_valet(companion, 6, 5);
    auto far_one = make_valet(thinker, 8, 5);
    host.player_unit = p;
    host.party = {near_one, far_one};
    const chain_segment_t first = near_one->chain_segment();
    EXPECT_EQ(first.units.size(), 2u);
    EXPECT_EQ(first.index, 1);
    const chain_segment_t lone = far_one->chain_segment();
    ASSERT_EQ(lone.units.size(), 1u);
    EXPECT_EQ(lone.units[0], far_one);
    // A companion that is no longer in the host's party gets index -1.
    host.party.clear();
    EXPECT_EQ(far_one->chain_segment().index, -1);
}

TEST_F(UnitKinds, EnemyHpRules)
{
    auto e = make_enemy(slime, 0);
    EXPECT_EQ(e->level(), 1); // a start level of 0 ends at 1
    EXPECT_DOUBLE_EQ(e->hp(), 100.0);
    e->set_hp(30.0);
    // With true as the second argument 500 is cut to the maximum of 100 and the call returns
    // false. With false, 150 is accepted in full and raises the maximum with it, which is why the
    // later 100000 stops at 150.
    EXPECT_FALSE(e->set_hp_raw(500.0, true, e->max_hp()));
    EXPECT_DOUBLE_EQ(e->hp(), 100.0);
    EXPECT_TRUE(e->set_hp_raw(150.0, false, 100.0));
    EXPECT_DOUBLE_EQ(e->max_hp(), 150.0); // healed above the maximum
    e->set_hp(100000.0);
    EXPECT_DOUBLE_EQ(e->hp(), 150.0);

    // The line for low HP is inclusive and rises with level. At level 1 it is a tenth of 100, so
    // 10 counts and 11 does not; 40 would be far above it there, but counts at level 100.
    auto low = make_enemy(slime, 1, 0x0100);
    low->set_hp(10.0);
    EXPECT_TRUE(low->is_hp_low()); // 0.1 at level 1
    low->set_hp(11.0);
    EXPECT_FALSE(low->is_hp_low());
    low->set_level(100);
    low->set_hp(40.0);
    EXPECT_TRUE(low->is_hp_low()); // 0.4 at level 100
}

TEST_F(UnitKinds, EnemyTakeStock)
{
    auto e = make_enemy(slime);
    data::count_rule_t rule{0, 5, {0, 0, 0}, 0.0f};
    const take_effect_t take{62, &rule};
    // A negative amount adds nothing and must not mark the stock as set. The next call can then
    // still answer with the 5 from the rule.
    EXPECT_EQ(e->add_take_stock(-5), 0);
    EXPECT_EQ(e->state_record().stock_set, 0);
    EXPECT_EQ(e->take_stock(take), 5);
    EXPECT_EQ(e->take_from_stock(take, 3), 3);
    EXPECT_EQ(e->take_stock(take), 2);
    auto f = make_enemy(slime);
    // A request for more than there is gets what is left: 10 asked, 5 given.
    EXPECT_EQ(f->take_from_stock(take, 10), 5);
    EXPECT_EQ(f->take_from_stock({61, &rule}, 10), 0);
    EXPECT_EQ(f->add_take_stock(4), 4);
    EXPECT_EQ(f->take_all_stock(), 4);
    EXPECT_EQ(f->take_all_stock(), 0);
}

TEST_F(UnitKinds, EnemyStateSavesAndReuseItsBytes)
{
    auto e = make_enemy(slime, 7);
    e->set_hp(33.5);
    data::item_t item(record(potion), 2);
    item.count = 3;
    e->add_item(item);
    // The same item is added twice to show that equal items stay two entries, each with its count
    // of 3, instead of merging.
    e->add_item(item);
    e->add_take_stock(6);
    e->add_condition(*condition_record(0x24000019), 2.0);
    // Both exemptions come from the kind 72 passive that belongs to the condition just added.
    EXPECT_TRUE(e->foe_exempt());
    EXPECT_TRUE(e->friend_exempt());
    const packed_value_t saved = saved_form(*e);
    const data::byte_range_t npc = data::find_binary_member(saved, "npc");
    ASSERT_NE(npc.first, nullptr);
    // An unchanged enemy saves the same bytes again.
    const packed_value_t again = saved_form(*e);
    const data::byte_range_t npc_again = data::find_binary_member(again, "npc");
    // Compares contents, because the two saves lie in separate buffers and their pointers differ.
    EXPECT_EQ(std::vector<uint8_t>(npc_again.first, npc_again.end), std::vector<uint8_t>(npc.first, npc.end));

    auto back = restore_unit(nullptr, counter, record(slime), saved);
    auto* r = dynamic_cast<enemy_unit_t*>(back.get());
    ASSERT_NE(r, nullptr);
    // A restored unit takes a new serial from the counter and does not reuse the saved one.
    EXPECT_NE(r->serial, e->serial);
    EXPECT_EQ(r->level(), 7);
    EXPECT_EQ(r->hp(), 33.5);
    EXPECT_EQ(r->state_record().items.size(), 2u);
    EXPECT_EQ(r->state_record().items[1].count, 3);
    EXPECT_EQ(r->state_record().stock, 6);
    EXPECT_TRUE(r->has_passive_id(0x24000019));
}

TEST_F(UnitKinds, DamagedEnemyStatesKeepTheDefaults)
{
    enemy_state_t s = default_enemy_state();
    // Level and HP differ from the defaults, so the damage is done to bytes that carry real
    // values.
    const std::vector<uint8_t> good = encode_enemy_state([] {
        enemy_state_t x = default_enemy_state();
        x.level = 9;
        x.hp = 12.0;
        return x;
    }());
    // Every cut-off length and every flipped byte: either a whole state or the defaults, never
    // a level outside what a level record holds.
    for (size_t n = 0; n < good.size(); ++n) {
        // A fresh default state for each length, so that nothing left by an earlier decode can
        // affect the check. The first pass, with n at 0, gives an empty range.
        enemy_state_t cut = default_enemy_state();
        decode_enemy_state(cut, good.data(), good.data() + n);
        EXPECT_GE(cut.level, 1);
        EXPECT_LE(cut.level, 0x7FFF);
    }
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        // Inverts all eight bits of one byte. The result of the decode is not checked, since a
        // changed byte may still make a readable state; what must hold is the range of level and
        // experience.
        bad[i] ^= 0xFF;
        enemy_state_t flipped = default_enemy_state();
        decode_enemy_state(flipped, bad.data(), bad.data() + bad.size());
        EXPECT_GE(flipped.level, 1);
        EXPECT_LE(flipped.level, 0x7FFF);
        EXPECT_GE(flipped.exp, 0);
    }
    const uint8_t junk[] = {0xFF, 0x00, 0x13};
    EXPECT_FALSE(decode_enemy_state(s, junk, junk + 3));
    EXPECT_EQ(s.level, 1);
}

TEST_F(UnitKinds, CompanionsSaveTheirPartySlot)
{
    data::add_valet(companion, 1);
    // The three values in braces are the party slot, the slot flag and the state, and they must
    // come back in those same places.
    auto v = make_valet(companion, 3, 4, {2, true, 9});
    const packed_value_t saved = saved_form(*v);
    auto back = restore_unit(nullptr, counter, record(companion), saved);
    auto* r = dynamic_cast<valet_unit_t*>(back.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->party_slot, 2);
    EXPECT_EQ(r->slot_flag, 1);
    EXPECT_EQ(r->state, 9);
    EXPECT_EQ(r->x, 3);

    auto p = make_player(hero);
    auto player_back = restore_unit(nullptr, counter, record(hero), saved_form(*p));
    EXPECT_NE(dynamic_cast<player_unit_t*>(player_back.get()), nullptr);
}

TEST_F(UnitKinds, DamagedUnitSavesAreRefusedBeforeAnythingChanges)
{
    auto e = make_enemy(slime);
    const packed_value_t good = saved_form(*e);
    struct case_t {
        const char* name;
        std::vector<uint8_t> bytes;
        bool record;
    };
    // Builds the smallest save the cases need, a serial and an x. With x at 1 the save itself is
    // acceptable, which leaves the missing record as the reason for refusal in the third case.
    auto object_with = [](int32_t x) {
        encoder_t out = encoder_create_object(true);
        encoder_put_key(out, "unit");
        pack_int(out, 0x20000001);
        encoder_put_key(out, "x");
        pack_int(out, x);
        return encoder_finish(out);
    };
    auto array_root = [] {
        encoder_t out = encoder_create_array(true);
        pack_int(out, 1);
        return encoder_finish(out);
    }();
    // 0x7FFFFFF0 is 15 below the largest 32-bit signed value, so adding even a small offset such
    // as 16 to it would overflow. It has to be refused before it is used as a position.
    const case_t cases[] = {
        {"not an object", array_root, true},
        {"far off the floor", object_with(0x7FFFFFF0), true},
        {"no record", object_with(1), false},
    };
    for (const case_t& c : cases) {
        // A refused save must not use up a serial or add a companion record, so both counts are
        // taken before the call.
        const uint32_t before = counter;
        const size_t valets = data::party_condition().get().valets.size();
        EXPECT_EQ(restore_unit(nullptr, counter, c.record ? record(slime) : nullptr, decode(c.bytes)), nullptr) << c.name;
        EXPECT_EQ(counter, before) << c.name;
        EXPECT_EQ(data::party_condition().get().valets.size(), valets) << c.name;
    }
    // The undamaged save still restores after the refusals.
    EXPECT_NE(restore_unit(nullptr, counter, record(slime), good), nullptr);
}

TEST_F(UnitKinds, ItemsOnTheFloorSaveTheirItem)
{
    lower_init_t init;
    init.serial = make_serial(counter);
    init.data = record(potion);
    init.x = 4;
    init.z = 6;
    init.item = data::item_t(record(potion), 2);
    init.item.count = 2;
    auto lying = std::make_shared<litem_t>(init);
    const packed_value_t saved = saved_form(*lying);
    ASSERT_NE(saved.find("item"), nullptr);
    auto back = restore_lower(nullptr, counter, record(potion), saved);
    auto* item = dynamic_cast<litem_t*>(back.get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->item.id, potion);
    EXPECT_EQ(item->item.count, 2);
    EXPECT_EQ(item->x, 4);

    // With an empty item the "item" member is left out of the save altogether.
    init.item = {};
    EXPECT_EQ(saved_form(litem_t(init)).find("item"), nullptr);
    // The save is the good one from above; without a data record nothing is restored from it.
    EXPECT_EQ(restore_lower(nullptr, counter, nullptr, saved), nullptr);
}

TEST_F(UnitKinds, NamesInMessagesAndLivingUnits)
{
    // Gives every id the same name, so the expected texts differ in their colour tags alone. It is
    // taken out again after the loop so that later tests do not see it.
    set_name_lookup([](int32_t) { return std::wstring(L"Slime"); });
    auto hostile = make_enemy(slime, 1, 0x0200);
    auto friendly = make_enemy(slime, 1, 0x0001);
    auto neither = make_enemy(slime, 1, 0x0000);
    // Type bit 0x0200 gives the hostile colour and 0x0001 the friendly one. A unit with neither
    // keeps an empty opening tag, so the closing "[]" has a partner in all three texts.
    for (auto [unit, expected] : {std::pair{hostile, L"[ff8000]Slime[]"}, std::pair{friendly, L"[80ffff]Slime[]"},
                                  std::pair{neither, L"[]Slime[]"}}) {
        data::battle_message_t m{L"<unit> falls.", 0};
        tagged_name(m, *unit);
        EXPECT_EQ(m.text, std::wstring(expected) + L" falls.");
    }
    set_name_lookup(nullptr);

    tovel::battle::logic::unit_map_t<unit_t> units;
    int32_t depth = 0;
    units[1] = hostile;
    units[2] = friendly;
    {
        // This unit is destroyed when the scope ends, as the map does not keep it alive.
        // Collecting must pass over the dead entry and drop it, which is why the size falls from 3
        // to 2.
        auto gone = make_enemy(slime);
        units[3] = gone;
    }
    // HP of 0.5 is above zero but does not count as living. The unit is left out of the list, yet
    // its entry stays in the map.
    friendly->set_hp(0.5);
    std::vector<std::shared_ptr<unit_t>> living;
    collect_living_units(units, depth, living);
    ASSERT_EQ(living.size(), 1u);
    EXPECT_EQ(living[0], hostile);
    EXPECT_EQ(units.size(), 2u);
}

TEST_F(UnitKinds, HostileSavedUnitsFromJson)
{
    data::add_valet(companion, 1);
    struct case_t {
        const char* json;
        int32_t race;
        bool restored;
        std::function<void(unit_t&)> check;
    };
    // A member that is absent or of the wrong kind falls back to its default and the rest is still
    // read; a position far off the floor or a root that is no object refuses the whole save. Type
    // 512 is 0x0200, the hostile bit.
    const case_t cases[] = {
        {R"({"unit": 1, "race": 1, "type": 512})", slime, true,
         [](unit_t& u) {
             auto& e = dynamic_cast<enemy_unit_t&>(u);
             EXPECT_EQ(e.level(), 1);
             EXPECT_EQ(e.dir, 4);
             EXPECT_EQ(e.seeds.hi, 0x139408Du);
             EXPECT_FALSE(e.hug.owned);
         }},
        {R"({"unit": 1, "seeds": 0, "dir": "north", "general": [], "npc": "not bytes", "type": 512})", slime, true,
         [](unit_t& u) {
             // A plain 0 for the seeds sets the low half and leaves the high half at its default.
             EXPECT_EQ(u.seeds.lo, 0u);
             EXPECT_EQ(u.seeds.hi, 0x139408Du);
             EXPECT_EQ(u.dir, 4);
             EXPECT_EQ(u.general, 0);
             EXPECT_EQ(u.level(), 1);
         }},
        {R"({"unit": 1, "hug2": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11], "type": 512})", slime, true,
         [](unit_t& u) {
             ASSERT_TRUE(u.hug.owned);
             // The ninth of the eleven numbers is the anchor's z.
             EXPECT_EQ(u.hug.owned->anchor_z, 9);
         }},
        {R"({"unit": 1, "hug2": "no link", "type": 512})", slime, true, [](unit_t& u) { EXPECT_FALSE(u.hug.owned); }},
        {R"({"unit": 1, "hug2": [7], "type": 512})", slime, true,
         [](unit_t& u) {
             ASSERT_TRUE(u.hug.owned);
             // A short array is accepted: its one number becomes the second serial, and the fields
             // after it take defaults of -1 and -2. Text in place of the array gives no link at
             // all.
             EXPECT_EQ(u.hug.owned->second_serial, 7);
             EXPECT_EQ(u.hug.owned->dir, -1);
             EXPECT_EQ(u.hug.owned->prev_x, -2);
         }},
        {R"({"unit": 1, "type": 2, "valet": ["first", true]})", companion, true,
         [](unit_t& u) {
             auto& v = dynamic_cast<valet_unit_t&>(u);
             // Array elements fall back one by one: the text slot becomes -2, the flag after it is
             // still read as 1, and the absent state is 0.
             EXPECT_EQ(v.party_slot, -2);
             EXPECT_EQ(v.slot_flag, 1);
             EXPECT_EQ(v.state, 0);
         }},
        {R"({"unit": 1, "type": "player"})", slime, true,
         [](unit_t& u) { EXPECT_NE(dynamic_cast<enemy_unit_t*>(&u), nullptr); }},
        {R"({"unit": 1, "x": 5000000, "type": 512})", slime, false, nullptr},
        {R"({"unit": 1, "z": -5000000, "type": 2})", companion, false, nullptr},
        {R"([1, 2, 3])", slime, false, nullptr},
    };
    struct lower_case_t {
        const char* json;
        int32_t race;
        std::function<void(lower_t&)> check;
    };
    const lower_case_t lower_cases[] = {
        {R"({"unit": 1, "x": 2, "z": 3, "item": "a potion"})", potion,
         [](lower_t& l) { EXPECT_EQ(dynamic_cast<litem_t&>(l).item.id, 0); }},
        {R"({"unit": 1, "item": [[553648144, 0, 4]]})", potion,
         [](lower_t& l) { EXPECT_EQ(dynamic_cast<litem_t&>(l).item.count, 4); }},
        {R"({"unit": 1, "rem": "many", "no": 3})", trap,
         [](lower_t& l) {
             auto& t = dynamic_cast<ltrap_t&>(l);
             // A remaining count that is not a number means unlimited, while the valid "no" beside
             // it is still read.
             EXPECT_EQ(t.rem, ltrap_t::unlimited);
             EXPECT_EQ(t.no, 3);
         }},
        {R"({"unit": 1, "x": 99999999})", trap, nullptr},
    };
    for (const lower_case_t& c : lower_cases) {
        const packed_value_t saved = decode(battle_test::encode_json_text(c.json));
        auto l = restore_lower(nullptr, counter, record(c.race), saved);
        // For these cases a null check stands for a save that must be refused, so there is no
        // separate flag as in case_t.
        EXPECT_EQ(l != nullptr, c.check != nullptr) << c.json;
        if (l && c.check) {
            SCOPED_TRACE(c.json);
            c.check(*l);
        }
    }
    for (const case_t& c : cases) {
        const packed_value_t saved = decode(battle_test::encode_json_text(c.json));
        auto u = restore_unit(nullptr, counter, record(c.race), saved);
        EXPECT_EQ(u != nullptr, c.restored) << c.json;
        // A failed restore has already been reported above; this keeps the check from using a null
        // unit. In the checks, a dynamic_cast to a reference throws if the unit has the wrong
        // class, which fails the test.
        if (u && c.check) {
            SCOPED_TRACE(c.json);
            c.check(*u);
        }
    }
}

