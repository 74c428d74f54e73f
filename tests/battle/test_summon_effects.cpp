// Companions arriving and leaving: a summon that cannot bring its companion sends nobody away, a
// summon replacing the companion on the field, the dismissal of a DP-consuming companion, the
// no-summon floor, the recall of listed companions, and the withdrawal of several units where
// one was passed over.
#include "tests/battle/effect_test_support.h"

#include "battle/act/suborders.h"
#include "battle/logic/controllers.h"
#include "battle/logic/npc_act.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/summon_effects.h"
#include "battle/logic/valet_arrival.h"
#include "data/bt_param.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "data/valets.h"
#include "tests/battle/rules_test_support.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;

namespace {

// SetUp turns these ids into btUnit rows, so any of them can be summoned; 0x10000099, which two
// tests below use, has no row there.
constexpr int32_t hero = 0x10000001;
constexpr int32_t aide = 0x10000002;
constexpr int32_t helper = 0x10000003;
constexpr int32_t drainer = 0x10000004;
constexpr int32_t foe = 0x11000001;
// What a companion that answered a call carries.
constexpr int32_t called = 0x2400002B;

// Bit 0x04 of member_flags marks a companion that consumes DP. In SetUp only drainer gets it, and
// the dismissal and recall tests turn on that one difference.
info::unitinf_t member(int32_t id, bool dp_consumer)
{
    info::unitinf_t r = unit_record(id, 1);
    r.member_flags = dp_consumer ? 0x04 : 0x00;
    return r;
}

class Summons : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        // The tables are written before begin(), so the battle starts with these rows already in
        // place.
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), member(aide, false), member(helper, false),
                                                 member(drainer, true), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_table<info::passiveinf_t>(L"btPassive", {passive(called, 50)});
        write_table<info::conditioninf_t>(L"btCondition", {unit_test::condition(called)});
        begin();
        // Companions the battle makes take serials after the test's own.
        battle_->serial_counter = 0x100;
        // The floor is 7 by 7 with a rim of '#', which leaves cells 1 to 5 open on both axes. The
        // player at (2, 2) and the companions at (3, 2) and (4, 2) all stand inside it.
        lay_floor({"#######", "#aaaaa#", "#aaaaa#", "#aaaaa#", "#aaaaa#", "#aaaaa#", "#######"});
        player = place(make_player(hero, 2, 2));
    }
    // Puts a companion into the party's list at level 1 first, then on the floor, then into the
    // battle's order. The key grows with each call, so two companions in one test never share one
    // and are ordered as they were made.
    std::shared_ptr<tovel::battle::unit::valet_unit_t> companion(int32_t id, int32_t x, int32_t z)
    {
        data::add_valet(id, 1);
        auto v = place(make_valet(id, x, z));
        battle_->register_unit(v, next_key++);
        return v;
    }
    // Runs the before-compute hook of one effect record for the player.
    template <typename Effect>
    bool run(const info::skillinf_t& row, act::action_t& order, int32_t value = 0)
    {
        action_parts_t parts(player);
        // The value has to be in the context before the effect is constructed from it. summon_t is
        // given its companion id this way, while s_summon_t is given it in the row.
        parts.context.value = value;
        Effect effect(order, parts.user, &parts.shared, parts.context, &row, nullptr);
        snapshot_list_t work;
        return effect.compute(work);
    }
    // Offset 32 of the row holds the companion to bring. The recall test fills the same offset
    // with a 3, so what the field means depends on the effect that reads it.
    static info::skillinf_t s_summon(int32_t id)
    {
        info::skillinf_t row = effect_record(0x22000A10, 75);
        put_int(row, 32, id);
        put_int(row, 36, 0);
        put_int(row, 40, 0);
        return row;
    }
    // Counts the sub-orders that show a log line, in either of the two forms. The || makes each
    // sub-order count at most once, and sub-orders of other types add 0.
    static size_t log_lines(const act::action_t& order)
    {
        size_t n = 0;
        for (const auto& so : order.suborders)
            n += dynamic_cast<const act::show_log_t<3>*>(so.get()) || dynamic_cast<const act::show_log_t<5>*>(so.get());
        return n;
    }
    std::shared_ptr<tovel::battle::unit::player_unit_t> player;
    uint32_t next_key = 0;
};

} // namespace

TEST_F(Summons, FailingSummonSendsNobodyAway)
{
    auto on_field = companion(helper, 3, 2);
    struct case_t {
        const char* name;
        int32_t id;
        bool no_summon;
        size_t lines;
    };
    // The last case names a companion that could otherwise come, so the floor alone is the reason
    // for the refusal. It is also the one refusal that tells the player: one log line against none
    // for a bad id.
    for (const case_t& c : {case_t{"unknown id", 0x10000099, false, 0}, case_t{"id 0", 0, false, 0},
                            case_t{"no-summon floor", aide, true, 1}}) {
        set_floor_no_summon(c.no_summon);
        act::action_t order;
        EXPECT_FALSE(run<s_summon_t>(s_summon(c.id), order)) << c.name;
        EXPECT_TRUE(battle_->units.count(uint32_t(on_field->serial))) << c.name;
        // A withdrawal would have left a subject in the order, as it does in the next test, so an
        // empty map shows that none was begun.
        EXPECT_TRUE(order.subjects.empty()) << c.name;
        EXPECT_EQ(log_lines(order), c.lines) << c.name;
        EXPECT_FALSE(battle_->has_unit(aide, false)) << c.name;
    }
}

TEST_F(Summons, SummonTakesTheCompanionsPlace)
{
    auto on_field = companion(helper, 3, 2);
    act::action_t order;
    ASSERT_TRUE(run<s_summon_t>(s_summon(aide), order));
    EXPECT_FALSE(battle_->units.count(uint32_t(on_field->serial)));
    // The unit has left the battle, but the order still describes it under its serial. The test's
    // own pointer keeps the unit alive, so the serial can still be read here.
    ASSERT_EQ(order.subjects.count(uint32_t(on_field->serial)), 1u);
    EXPECT_EQ(order.subjects.at(uint32_t(on_field->serial))->withdrawal, 3);
    auto joined = battle_->unit_by_id(aide, true);
    ASSERT_TRUE(joined);
    // It stands where the companion it replaced stood, and the party's list knows it.
    EXPECT_EQ(joined->x, 3);
    EXPECT_EQ(joined->z, 2);
    EXPECT_TRUE(data::is_valet(aide));
    EXPECT_EQ(order.area_rect.x0, 3);
    // The replaced companion leaves without a line; the arrival has one.
    EXPECT_EQ(log_lines(order), 1u);
    // The new companion sits this turn out.
    auto& ai = get_ai(*std::dynamic_pointer_cast<tovel::battle::unit::npc_unit_t>(joined));
    EXPECT_TRUE(ai.spawned);
    EXPECT_TRUE(ai.acted && ai.stepped && ai.moved_this_turn && ai.turn_over);
}

// The call is the same as in the replacement test, but the companion on the field consumes DP. The
// effect then succeeds by sending that companion away, and the one named in the row does not come.
TEST_F(Summons, LiveDpConsumerIsDismissed)
{
    auto consumer = companion(drainer, 3, 2);
    act::action_t order;
    EXPECT_TRUE(run<s_summon_t>(s_summon(aide), order));
    EXPECT_FALSE(battle_->units.count(uint32_t(consumer->serial)));
    EXPECT_FALSE(battle_->has_unit(aide, false));
    EXPECT_EQ(log_lines(order), 1u);
}

TEST_F(Summons, NoSummonFloorKeepsTheCompanions)
{
    auto on_field = companion(helper, 3, 2);
    set_floor_no_summon(true);
    act::action_t order;
    // Unlike s_summon_t, the companion is passed as the context value here and the row carries no
    // id.
    EXPECT_FALSE(run<summon_t>(effect_record(0x22000A11, 12), order, aide));
    EXPECT_TRUE(battle_->units.count(uint32_t(on_field->serial)));
    EXPECT_EQ(log_lines(order), 1u);
}

TEST_F(Summons, RecallCallsTheListedCompanionsAway)
{
    // Both are in the party's list only; neither has a unit on the field, so both could be
    // candidates for the recall.
    data::add_valet(aide, 1);
    data::add_valet(drainer, 1);
    const uint32_t stream_before = data::dungeon_record().get().streams[size_t(rule_stream::companion_summon)];
    info::skillinf_t row = effect_record(0x22000A12, 71);
    put_int(row, 32, 3);
    put_int(row, 36, 0);
    act::action_t order;
    EXPECT_TRUE(run<r_summon_t>(row, order));
    // Only the companion that does not consume DP is called back, as called.
    EXPECT_TRUE(battle_->has_unit(aide, true));
    EXPECT_FALSE(battle_->has_unit(drainer, false));
    // Inside this test the name called is this unit and hides the condition id declared at the top
    // of the file.
    auto called = std::dynamic_pointer_cast<tovel::battle::unit::valet_unit_t>(battle_->unit_by_id(aide, true));
    ASSERT_TRUE(called);
    EXPECT_EQ(called->called, 1);
    EXPECT_TRUE(data::dungeon_record().get().summon_mark);
    // The expected state comes from stepping a copy of the saved one. The recall must draw exactly
    // once, with or without a candidate, or later draws from this stream would shift.
    tovel::xorshift32_t one_step{stream_before};
    one_step();
    EXPECT_EQ(data::dungeon_record().get().streams[size_t(rule_stream::companion_summon)], one_step.s);
    // Nobody left to call: false, the stream still moves one step.
    act::action_t again;
    // The same row finds nobody now: aide is already on the field and drainer consumes DP.
    EXPECT_FALSE(run<r_summon_t>(row, again));
    one_step();
    EXPECT_EQ(data::dungeon_record().get().streams[size_t(rule_stream::companion_summon)], one_step.s);
}

TEST_F(Summons, WithdrawalSkipsAPassedOverUnit)
{
    auto stays = companion(helper, 3, 2);
    auto leaves = companion(aide, 4, 2);
    act::action_t order;
    // The mark has to be in the order before the withdrawal, which reads it there to pass the unit
    // over.
    order_subject(order, *stays).hit_state = 1;
    std::vector<std::shared_ptr<tovel::battle::unit::unit_t>> list{stays, leaves};
    withdraw_units(*battle_, order, list, true);
    EXPECT_TRUE(battle_->units.count(uint32_t(stays->serial)));
    EXPECT_EQ(list[0], stays);
    EXPECT_FALSE(battle_->units.count(uint32_t(leaves->serial)));
    // The slot of a unit that left is emptied, not erased, so the list keeps its length and its
    // indexes.
    EXPECT_FALSE(list[1]);
    EXPECT_LT(leaves->hp(), 1.0);
    EXPECT_EQ(log_lines(order), 0u);
}

TEST_F(Summons, ArrivalRefusesAnIdAlreadyOnTheField)
{
    companion(helper, 3, 2);
    // The last argument ends up in the unit's called field, as the second arrival shows with 1.
    const valet_arrival_t twice = add_valet_unit(*battle_, helper, 0, nullptr, nullptr, 0);
    EXPECT_FALSE(twice.token);
    EXPECT_EQ(twice.unit, nullptr);
    const valet_arrival_t fresh = add_valet_unit(*battle_, aide, 0, nullptr, nullptr, 1);
    ASSERT_TRUE(fresh.unit);
    EXPECT_TRUE(fresh.token);
    EXPECT_EQ(fresh.unit->called, 1);
    // The unit refers to its token only weakly. The arrival result owns it, so a caller that drops
    // the result can let the token expire.
    EXPECT_EQ(fresh.unit->token.lock(), fresh.token);
}

TEST_F(Summons, ACompanionCallBringsAnotherOfTheCallersListToItsCellAtItsLevel)
{
    // The departed companion's list: itself (left out) and the one that answers.
    encoder_t root = encoder_create_object(true);
    // The finished file has the shape {"268435459": {"deliverable": [{"1": [helper, drainer]}]}},
    // where the outer key is helper's id in decimal. Each begin needs its end, innermost first.
    encoder_put_key(root, std::to_string(helper).c_str());
    {
        encoder_t o = pack_begin_object(root);
        encoder_put_key(o, "deliverable");
        encoder_t list = pack_begin_array(o);
        encoder_t weights = pack_begin_object(list);
        encoder_put_key(weights, "1");
        encoder_t ids = pack_begin_array(weights);
        pack_int(ids, helper);
        pack_int(ids, drainer);
        pack_end_array(ids);
        pack_end_object(weights);
        pack_end_array(list);
        pack_end_object(o);
    }
    data_test::write_file(folder + L"\\btParam.dat", encoder_finish(root));
    // The parameters are released so that the file just written is the one used. They are released
    // again at the end so that this list does not reach other tests.
    data::release_bt_param();
    data::add_valet(drainer, 1);
    const uint32_t stream = load_rule_engine(rule_stream::companion_summon).s;

    // Slots 0 and 1 come back as the cell (4, 3), slot 3 as level 7 and slot 4 as best level 9.
    const std::array<int32_t, 8> call{4, 3, 6, 7, 9, 120, helper, helper};
    act::order_list_t orders;
    auto* answered = add_valet_from_request(*battle_, orders, call);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->data_id(), drainer);
    EXPECT_EQ(answered->x, 4);
    EXPECT_EQ(answered->z, 3);
    EXPECT_TRUE(carries_condition_id(*answered, called)) << "for good";
    const data::valet_record_t* record = data::get_valet(drainer);
    ASSERT_NE(record, nullptr);
    // The record was added at level 1, so the 7 can only come from the call.
    EXPECT_EQ(record->level, 7);
    EXPECT_EQ(record->best_level, 9);
    EXPECT_FALSE(orders.empty()) << "the arrival shows";
    EXPECT_NE(load_rule_engine(rule_stream::companion_summon).s, stream) << "one step per call";

    // A call nobody on the list can answer brings nobody.
    const std::array<int32_t, 8> unanswered{4, 3, 6, 1, 1, 0, drainer, 0x10000099};
    act::order_list_t none;
    EXPECT_EQ(add_valet_from_request(*battle_, none, unanswered), nullptr);
    EXPECT_TRUE(none.empty());
    data::release_bt_param();
}
