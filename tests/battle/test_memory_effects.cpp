// Memory effects: the floor forgotten (detection, the floor's reach and the revealed traps, the
// trap that set it off staying shown; a floor that keeps its map refuses); half the appraised items forgotten (rounded up) and every one when the count
// covers them all, worn equipment and records that keep their items known spared, the line only
// when something was forgotten; only the player is affected; the plain hit; the deciders' tests
// of the forgetting and dropping kinds through the memoised evaluator.
#include "tests/battle/effect_test_support.h"

#include <climits>
#include <set>

#include "battle/logic/effect_factory.h"
#include "battle/logic/effect_memo.h"
#include "battle/logic/memory_effects.h"
#include "battle/act/suborders.h"
#include "battle/system/battle_state.h"
#include "battle/unit/lower.h"
#include "data/dungeon_record.h"
#include "battle/unit/enemy.h"
#include "data/game_state.h"
#include "data/item.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace unit = tovel::battle::unit;
namespace data = tovel::data;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t herb = 0x21000401;
constexpr int32_t blade = 0x21000402;
constexpr int32_t relic = 0x21000403; // its record keeps it known
constexpr int32_t pit = 0x31000001;   // a trap kind that detection reveals

// Bit 0x01 of byte 68 is the mark that keeps an item known, which relic uses. The byte is written
// by its offset in the record.
info::unitinf_t item_record(int32_t id, int32_t kind, uint8_t byte68 = 0)
{
    info::unitinf_t r = unit_record(id, kind);
    r.kind = kind;
    r.item.stack_limit = 9;
    reinterpret_cast<uint8_t*>(&r)[68] = byte68;
    return r;
}

// Clears the whole appraisal mask before setting the identified bit, so the entry is in exactly
// one appraisal state.
data::item_t known(int32_t id)
{
    data::item_t e(tovel::tables::btUnit.find(id), 2);
    e.flags = (e.flags & ~data::item_appraisal_mask) | data::item_identified;
    return e;
}

// The effects write into the member order, so their suborders outlive the helper that ran them.
// Several calls within one test add to the same order; a new test starts with an empty one.
class Memory : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        // The table has to be written before a bag entry or a trap is made, since both look up
        // their record in it.
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe), item_record(herb, 6),
                                                 item_record(blade, 7), item_record(relic, 6, 0x01), hidden_pit()});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_texts(L"btText", {{2,
                                 {{108, {"Something slips from memory."}},
                                  {117, {"The floor fades from memory."}},
                                  {118, {"The whole floor is hidden again."}}}}});
        begin();
        player = place(make_player(hero));
    }
    // Runs kind 29 with the count range in bytes 32 and 36 and the chance in byte 52. A low and
    // high of -1 ask for half of the candidates instead of a fixed count. The result tells whether
    // the effect applied to the target, not whether an item was forgotten.
    bool forget(int32_t low, int32_t high, float chance, const std::shared_ptr<unit::unit_t>& target,
                int32_t hit_state = 2)
    {
        info::skillinf_t row = effect_record(0x22000630, 29);
        put_int(row, 32, low);
        put_int(row, 36, high);
        put_int(row, 40, 0);
        put_float(row, 52, chance);
        action_parts_t parts(player);
        effect_ptr e = make_action(order, parts.user, &parts.shared, parts.context, row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        act::subject_t subject;
        // State 2 is a hit; a test passes another value to see the effect refuse.
        subject.hit_state = hit_state;
        return e->apply(subject, t);
    }
    static info::unitinf_t hidden_pit()
    {
        // The sign of 1 makes this a trap that detection reveals, and so one that forgetting can
        // hide again.
        info::unitinf_t r = unit_record(pit, 4);
        r.appraisal_sign = 1;
        return r;
    }
    // Runs the forget-map effect for the player; source names the trap that set it off.
    bool forget_map(const unit::ltrap_t* source = nullptr)
    {
        info::skillinf_t row = effect_record(0x22000631, 27);
        action_parts_t parts(player);
        // Without a source the context names no trap, and none is left out when the floor's traps
        // are hidden.
        if (source) {
            parts.context.origin = source->data;
            parts.context.source_serial = source->serial;
        }
        return run_before_compute(order, parts, row);
    }
    static int32_t forgettable()
    {
        int32_t n = 0;
        // Asks the game's own rule, so worn equipment and items that stay known are not counted.
        for (const auto& e : data::bag().get().entries)
            n += item_forgettable(e) ? 1 : 0;
        return n;
    }
    act::action_t order;
    std::shared_ptr<unit::player_unit_t> player;
};

} // namespace

TEST_F(Memory, HalfTheAppraisedItemsRoundedUpAreForgotten)
{
    data::bag().edit().entries = {known(herb), known(herb), known(herb), known(herb), known(herb)};
    ASSERT_TRUE(forget(-1, -1, 1.0f, player));
    // Half of 5 is 2.5, rounded up to 3 forgotten, which leaves 2.
    EXPECT_EQ(forgettable(), 2);
    // One line covers all three items.
    EXPECT_EQ(order.suborders.size(), 1u);
}

TEST_F(Memory, ACountOverTheCandidatesForgetsEveryOne)
{
    data::item_t worn = known(blade);
    // Only the owner separates this blade from the loose one, which is forgotten below.
    worn.owner = hero;
    data::item_t loose_blade = known(blade);
    data::bag().edit().entries = {known(herb), worn, loose_blade, known(relic)};
    // Nine is more than the two candidates, the herb and the loose blade, so both are forgotten
    // and the count stops there.
    ASSERT_TRUE(forget(9, 9, 1.0f, player));
    const auto& bag = data::bag().get().entries;
    EXPECT_FALSE(bag[0].flags & data::item_identified);
    // Forgetting swaps one state for the other: the identified bit goes and the unidentified bit
    // is set.
    EXPECT_TRUE(bag[0].flags & data::item_unidentified);
    EXPECT_TRUE(bag[1].flags & data::item_identified) << "worn equipment is spared";
    EXPECT_FALSE(bag[2].flags & data::item_identified);
    EXPECT_TRUE(bag[3].flags & data::item_identified) << "its record keeps it known";
}

TEST_F(Memory, NothingForgottenWritesNoLine)
{
    data::bag().edit().entries = {known(relic)};
    // The effect still answers true with no candidate; only the line is held back.
    ASSERT_TRUE(forget(1, 1, 1.0f, player));
    EXPECT_TRUE(order.suborders.empty());
}

TEST_F(Memory, OnlyTheHitPlayerForgets)
{
    data::bag().edit().entries = {known(herb)};
    auto enemy = place(make_enemy(foe));
    // The bag belongs to the party, so an effect aimed at an enemy must not reach it.
    EXPECT_FALSE(forget(1, 1, 1.0f, enemy));
    EXPECT_FALSE(forget(1, 1, 1.0f, player, 1)) << "not hit";
    EXPECT_EQ(forgettable(), 1);
}

TEST_F(Memory, NoChanceForgetsNothing)
{
    data::bag().edit().entries = {known(herb), known(herb)};
    // The range asks for both herbs, so only the zero chance keeps them known.
    ASSERT_TRUE(forget(2, 2, 0.0f, player));
    EXPECT_EQ(forgettable(), 2);
}

TEST_F(Memory, ThePlainHitAlwaysHits)
{
    const info::skillinf_t row = effect_record(0x22000631, 30);
    action_parts_t parts(player);
    effect_ptr e = make_action(order, parts.user, &parts.shared, parts.context, row, nullptr);
    // The hit test is a separate interface of the effect, reached by a cast, and it answers from
    // the snapshot alone.
    auto* hit = dynamic_cast<has_is_hit_t*>(e.get());
    ASSERT_NE(hit, nullptr);
    unit_snapshot_t t;
    unit_snapshot_init(t, player);
    EXPECT_TRUE(hit->is_hit(t));
    act::subject_t subject;
    // No hit state is set on the subject here, unlike in the other tests: this kind does not need
    // one.
    EXPECT_TRUE(e->apply(subject, t));
    EXPECT_TRUE(order.suborders.empty());
}

TEST_F(Memory, TheMemoryOfAnotherSideIsLeftAlone)
{
    const info::skillinf_t row = effect_record(0x22000632, 25);
    action_parts_t parts(player);
    effect_ptr e = make_action(order, parts.user, &parts.shared, parts.context, row, nullptr);
    unit_snapshot_t t;
    unit_snapshot_init(t, player);
    act::subject_t subject;
    subject.hit_state = 2;
    EXPECT_TRUE(e->apply(subject, t)) << "the player has no movement memory to turn";
    // With nothing to turn, the answer follows the hit state alone: true for 2 and false for 0.
    subject.hit_state = 0;
    EXPECT_FALSE(e->apply(subject, t));
}

// The two tests agree except on an unknown herb, which can be dropped but has nothing left to
// forget. Worn equipment counts for neither, so a bag holding only that answers like an empty one.
TEST_F(Memory, TheDecidersTestsThroughTheMemo)
{
    auto enemy = place(make_enemy(foe));
    const info::skillinf_t forget_row = effect_record(0x22000630, 29);
    const info::skillinf_t drop_row = effect_record(0x22000633, 32);
    struct case_t {
        const char* name;
        std::vector<data::item_t> bag;
        int32_t forget_code;
        int32_t drop_code;
    };
    data::item_t worn = known(blade);
    worn.owner = hero;
    data::item_t unknown = known(herb);
    // The opposite of known(): the same mask is cleared, then the unidentified bit is set.
    unknown.flags = (unknown.flags & ~data::item_appraisal_mask) | data::item_unidentified;
    const case_t cases[] = {
        {"empty bag", {}, applies, applies},
        {"an appraised herb", {known(herb)}, applies_marked, applies_marked},
        {"only worn equipment", {worn}, applies, applies},
        {"an unknown herb", {unknown}, applies, applies_marked},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        data::bag().edit().entries = c.bag;
        // A memo keeps the answer it has worked out, so each case needs new ones or it would
        // repeat the result of the previous bag. Each kind has its own memo for the same reason.
        effect_memo_t forget_memo, drop_memo;
        effect_candidate_t candidate{player};
        EXPECT_EQ(memo_effect_test(*enemy, candidate, forget_row, forget_memo, forget_item_applies, 0),
                  c.forget_code);
        EXPECT_EQ(memo_effect_test(*enemy, candidate, drop_row, drop_memo, drop_items_applies, 0), c.drop_code);
    }
    // This bag marked the player for both kinds in the table above, so the plain answers that
    // follow come from the candidate and not from the bag.
    data::bag().edit().entries = {known(herb)};
    effect_memo_t memo;
    effect_candidate_t other{enemy};
    EXPECT_EQ(memo_effect_test(*enemy, other, forget_row, memo, forget_item_applies, 0), applies)
        << "only the player can be made to forget";
    // Half a point of HP counts as down, and a player who is down has nothing marked for dropping.
    player->set_hp(0.5);
    effect_memo_t drop_memo;
    effect_candidate_t down{player};
    EXPECT_EQ(memo_effect_test(*enemy, down, drop_row, drop_memo, drop_items_applies, 0), applies);
}

TEST_F(Memory, TheFloorIsForgotten)
{
    auto& state = battle_->battle_state;
    // 0x1C9 is 0x1C0 with bits 0 and 3 set. The effect clears the low six bits, 0x3F, and leaves
    // 0x1C0.
    state.switch_words[1] = 0x1C9u; // revealed, traps, and bits beyond the six
    state.source_switches = {{3, 0x20u}};
    // Brings the combined word 0 into step with the values set by hand before the effect runs.
    state.recompute_switches();
    state.reach = 5;
    data::party_condition().edit().range_limit = 4;
    data::dungeon_record().edit().floor_flags = 0x1F03u;
    ASSERT_TRUE(forget_map());
    EXPECT_EQ(state.switch_words[1], 0x1C0u) << "only the six low bits go";
    EXPECT_TRUE(state.source_switches.empty());
    // Word 0 combines the others, so with the source switches gone it must equal word 1. A stale
    // 0x20 here would mean that it was not recomputed.
    EXPECT_EQ(state.switch_words[0], 0x1C0u);
    EXPECT_EQ(state.reach, 0);
    // The reach is held twice, in the battle state and in the party's condition, and both copies
    // have to be cleared.
    EXPECT_EQ(data::party_condition().get().range_limit, 0);
    // 0x1F03 without 0x0F00 leaves 0x1003, so bit 12 and the two low bits survive.
    EXPECT_EQ(data::dungeon_record().get().floor_flags, 0x1003u) << "bits 8 to 11 go";
    EXPECT_EQ(log_lines(order),
              (std::vector<std::wstring>{L"The floor fades from memory.", L"The whole floor is hidden again."}));
    const act::update_detect_so* detect = nullptr;
    for (const auto& so : order.suborders)
        if (auto* d = dynamic_cast<act::update_detect_so*>(so.get()))
            detect = d;
    ASSERT_NE(detect, nullptr) << "nothing on the floor to mark";
    // The suborder carries the switches as they are after the clearing, so it has to be made after
    // the state has changed.
    EXPECT_EQ(detect->state, 0x1C0);
}

TEST_F(Memory, TheTrapThatSetItOffStaysShown)
{
    const info::unitinf_t* record = tovel::tables::btUnit.find(pit);
    auto source = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {1, 1}, 0, 0));
    auto other = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {2, 1}, 0, 0));
    ASSERT_TRUE(source && other);
    // An ext of 0 is a trap in plain view. Both start that way, so a difference afterwards is the
    // work of the effect.
    source->ext = 0;
    other->ext = 0;
    ASSERT_TRUE(forget_map(source.get()));
    EXPECT_EQ(source->ext, 0);
    EXPECT_NE(other->ext, 0);
    const act::reset_marker_t* reset = nullptr;
    std::vector<uint32_t> ignited;
    for (const auto& so : order.suborders) {
        if (auto* r = dynamic_cast<act::reset_marker_t*>(so.get()))
            reset = r;
        if (auto* i = dynamic_cast<act::ignite_actor_t*>(so.get()))
            ignited.push_back(i->unit);
    }
    ASSERT_NE(reset, nullptr);
    // Both traps have their marker reset, but only the one that was hidden again gets an ignite
    // order.
    EXPECT_EQ(reset->units, (std::set<uint32_t>{uint32_t(source->serial), uint32_t(other->serial)}));
    EXPECT_EQ(ignited, std::vector<uint32_t>{uint32_t(other->serial)});
    // A forgotten floor records trigger 13; the refusal in the next test records 14.
    EXPECT_EQ(order.user.trigger_types, std::vector<int32_t>{13});
    EXPECT_EQ(log_lines(order), std::vector<std::wstring>{L"The floor fades from memory."});
}

TEST_F(Memory, AFloorThatKeepsItsMapIsNotForgotten)
{
    info::difficultyinf_t keeps{};
    // Bit 0x01 of the difficulty makes the floor keep its map.
    keeps.difficulty_flags = 0x01;
    battle_->difficulty = &keeps;
    // Bit 3 is among the six that forgetting clears, so finding it still set shows that the effect
    // stopped before touching the state.
    battle_->battle_state.switch_words[1] = 0x08u;
    const info::unitinf_t* record = tovel::tables::btUnit.find(pit);
    auto source = std::dynamic_pointer_cast<unit::ltrap_t>(battle_->add_trap(*record, {1, 1}, 0, 0));
    ASSERT_TRUE(source);
    EXPECT_FALSE(forget_map(source.get()));
    EXPECT_EQ(battle_->battle_state.switch_words[1], 0x08u);
    EXPECT_EQ(order.user.trigger_types, std::vector<int32_t>{14});
    EXPECT_TRUE(order.suborders.empty());
    // The battle holds a pointer to the local record above, so it is taken back before that record
    // goes out of scope.
    battle_->difficulty = nullptr;
}
