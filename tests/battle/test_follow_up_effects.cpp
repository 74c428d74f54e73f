// The follow-up effects: the queue flag of the first entry, the player-only follow-up, the
// hand-over heap's smallest priority first, and skills missing from btSkill queuing nothing.
#include "tests/battle/effect_test_support.h"

#include "battle/logic/follow_up_effects.h"

using namespace effect_test;
using namespace tovel::battle::logic;

namespace {

// Runs one effect at a time against a small battle and reads the outcome from the battle's
// `follow_ups` and `handovers`, not from the action. Both containers live as long as the battle,
// so results pile up across the runs of one test and the order of the runs is part of what is
// expected.
constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;

info::skillinf_t follow_row(int32_t kind, int32_t skill, int32_t priority = 0)
{
    info::skillinf_t r = effect_record(0x22000300, kind);
    put_int(r, 32, skill);
    put_int(r, 36, priority);
    return r;
}

class FollowUp : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe)});
        // Only these two skills exist. 0x22000399 is left out on purpose, as the id that must
        // queue nothing.
        write_table<info::skillinf_t>(L"btSkill", {effect_record(0x22000310, 2), effect_record(0x22000311, 2)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
    }
    // Kind 86 builds an `ensuite_t`, any other kind a `handover_t`. The target list stays empty,
    // so the outcome rests on the acting unit and the row alone.
    void run(const std::shared_ptr<tovel::battle::unit::unit_t>& u, const info::skillinf_t& row)
    {
        action_parts_t parts(u);
        snapshot_list_t targets;
        if (row.effect_kind == 86) {
            ensuite_t e(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
            e.compute(targets, 2);
        } else {
            handover_t e(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
            e.compute(targets, 2);
        }
    }
};

} // namespace

TEST_F(FollowUp, QueueFlagsAndThePlayerOnly)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    run(enemy, follow_row(86, 0x22000310));
    EXPECT_TRUE(battle_->follow_ups.empty());
    run(player, follow_row(86, 0x22000399)); // not in btSkill
    EXPECT_TRUE(battle_->follow_ups.empty());
    // The two runs before this one queued nothing, so this entry finds an empty queue and gets
    // `first` 1; the next finds one entry and gets 0.
    run(player, follow_row(86, 0x22000310));
    run(player, follow_row(86, 0x22000311));
    ASSERT_EQ(battle_->follow_ups.size(), 2u);
    EXPECT_EQ(battle_->follow_ups[0].record->id, 0x22000310);
    EXPECT_EQ(battle_->follow_ups[0].first, 1);
    EXPECT_EQ(battle_->follow_ups[1].first, 0);
}

TEST_F(FollowUp, HandOversSmallestPriorityFirst)
{
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    run(enemy, follow_row(84, 0x22000310, 5));
    run(enemy, follow_row(84, 0x22000311, 2));
    // Priority 1 would put this one on top of the heap; a size of 2 shows it never went in.
    run(enemy, follow_row(84, 0x22000399, 1));
    ASSERT_EQ(battle_->handovers.size(), 2u);
    auto first = battle_->pop_handover();
    EXPECT_EQ(first->record->id, 0x22000311);
    EXPECT_EQ(first->reaction_value, -1);
    EXPECT_EQ(battle_->pop_handover()->record->id, 0x22000310);
    // An emptied heap gives a null pointer, so a caller has to test the result before using it.
    EXPECT_EQ(battle_->pop_handover(), nullptr);
}
