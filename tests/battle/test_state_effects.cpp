// Battle-wide states: darkness per side, time stop and loss lasting the longer; the alert and
// anacoustic states switched on with the started line, renewed to the longer of
// the two durations with the renewed line, switched off without a line; a source object's action
// that resolves no hits changes nothing; the anacoustic effects show every unit's passives again.
#include "tests/battle/effect_test_support.h"

#include <climits>

#include "battle/act/suborders.h"
#include "battle/logic/state_effects.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/effect_factory.h"
#include "battle/logic/effect_memo.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;

class AlertEffects : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        write_texts(L"btText", {{2,
                                 {{147, {"The alarm goes on."}},
                                  {148, {"An alarm sounds!"}},
                                  {200, {"<unit> draws the loss out."}},
                                  {201, {"<unit> brings loss."}},
                                  {244, {"<unit> holds time longer."}},
                                  {245, {"<unit> stops time!"}}}}});
        begin();
        player_ = place(make_player(hero));
    }
    // Runs one record of the kind; whether it acted, with the order it wrote into.
    bool run(int32_t kind, int32_t turns, act::action_t& order, bool source_without_hits = false,
             std::shared_ptr<tovel::battle::unit::unit_t> who = nullptr, float value = 0.5f)
    {
        info::skillinf_t record = effect_record(0x22000300, kind);
        put_int(record, 32, turns);
        put_int(record, 36, 7);
        put_int(record, 40, INT_MIN);
        put_float(record, 52, value);
        unit_snapshot_t user;
        unit_snapshot_init(user, who ? who : player_);
        action_context_t context;
        info::unitinf_t source{};
        if (source_without_hits || for_source) {
            context.origin = &source;
            context.resolve_hits = !source_without_hits;
        }
        effect_shared_t shared;
        effect_ptr e = make_action(order, user, &shared, context, record, nullptr);
        auto* hook = dynamic_cast<has_global_before_compute_t*>(e.get());
        snapshot_list_t none;
        return hook && hook->compute(none);
    }
    static std::vector<std::wstring> lines(const act::action_t& order) { return log_lines(order); }
    std::shared_ptr<tovel::battle::unit::player_unit_t> player_;
    // The records run on behalf of a source object that resolves hits (a trap's action).
    bool for_source = false;
};

} // namespace

TEST_F(AlertEffects, OnRenewOff)
{
    act::action_t first;
    EXPECT_TRUE(run(31, 3, first));
    ASSERT_TRUE(battle_->battle_state.alert);
    EXPECT_EQ(battle_->battle_state.alert->value, 3);
    EXPECT_EQ(battle_->battle_state.alert->extra, 7);
    EXPECT_EQ(lines(first), (std::vector<std::wstring>{L"An alarm sounds!"}));
    act::action_t second;
    EXPECT_TRUE(run(31, 2, second)); // the longer duration stays
    EXPECT_EQ(battle_->battle_state.alert->value, 3);
    EXPECT_EQ(lines(second), (std::vector<std::wstring>{L"The alarm goes on."}));
    act::action_t off;
    EXPECT_TRUE(run(52, 0, off));
    EXPECT_FALSE(battle_->battle_state.alert);
    EXPECT_TRUE(lines(off).empty());
    bool shown_off = false;
    for (const auto& so : off.suborders)
        if (auto* s = dynamic_cast<act::show_alert_so*>(so.get()))
            shown_off = !s->on;
    EXPECT_TRUE(shown_off);
    act::action_t again;
    EXPECT_FALSE(run(52, 0, again)); // nothing to end
}

TEST_F(AlertEffects, SourceWithoutHitsChangesNothing)
{
    act::action_t order;
    EXPECT_FALSE(run(31, 3, order, true));
    EXPECT_FALSE(battle_->battle_state.alert);
    EXPECT_TRUE(order.suborders.empty());
}

TEST_F(AlertEffects, AnacousticShowsEveryUnitsPassives)
{
    place(make_enemy(foe));
    act::action_t order;
    EXPECT_TRUE(run(81, 2, order));
    ASSERT_TRUE(battle_->battle_state.anacoustic);
    int32_t refreshed = 0;
    for (const auto& so : order.suborders)
        refreshed += dynamic_cast<act::actor_condition_so*>(so.get()) != nullptr;
    EXPECT_EQ(refreshed, 2);
    act::action_t off;
    EXPECT_TRUE(run(82, 0, off));
    EXPECT_FALSE(battle_->battle_state.anacoustic);
}

TEST_F(AlertEffects, DecidersTests)
{
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    auto commander = place(make_enemy(foe, 1, 0x0200));
    enemy->move_to(1, 0);
    commander->move_to(5, 5);
    const info::skillinf_t record = effect_record(0x22000300, 31);
    // Adjacent to the player: the alert reaches it, the candidate is marked.
    EXPECT_EQ(alert_applies(*enemy, *player_, record, 0), applies_marked);
    // Far away: only a commander reaches.
    EXPECT_EQ(alert_applies(*commander, *player_, record, 0), applies_marked);
    enemy->move_to(4, 0);
    EXPECT_EQ(alert_applies(*enemy, *player_, record, 0), applies);
    // A hostile candidate or a friendly user is never reached.
    EXPECT_EQ(alert_applies(*commander, *enemy, record, 0), applies);
    EXPECT_EQ(alert_applies(*player_, *enemy, record, 0), applies);
    // Switching off: marked for a friendly user while the state runs.
    EXPECT_EQ(dealert_applies(*player_, *enemy, record, 0), applies);
    act::action_t order;
    run(31, 2, order);
    EXPECT_EQ(dealert_applies(*player_, *enemy, record, 0), applies_marked);
    EXPECT_EQ(dealert_applies(*enemy, *player_, record, 0), applies);
    EXPECT_EQ(alert_applies(*commander, *player_, record, 0), applies); // already running
    EXPECT_EQ(anacoustic_applies(*commander, *player_, record, 0), applies_marked);
}

TEST_F(AlertEffects, DarknessKeepsOneLevelPerSideAndShowsTheLarger)
{
    auto enemy = place(make_enemy(foe));
    auto shown = [](const act::action_t& order) {
        float level = -1.0f;
        for (const auto& so : order.suborders)
            if (auto* d = dynamic_cast<act::show_dark_so*>(so.get()))
                level = d->level;
        return level;
    };
    act::action_t a, b, c;
    EXPECT_TRUE(run(72, 0, a, false, enemy, 0.5f));
    EXPECT_TRUE(run(72, 0, b, false, player_, 0.3f));
    EXPECT_EQ(shown(b), 0.5f);
    EXPECT_TRUE(run(72, 0, c, false, player_, 0.8f));
    EXPECT_EQ(shown(c), 0.8f);
    EXPECT_TRUE(lines(c).empty());
}

TEST_F(AlertEffects, TimeStopAndLossLastTheLongerAndNameTheUser)
{
    act::action_t first;
    EXPECT_TRUE(run(76, 3, first));
    ASSERT_TRUE(battle_->battle_state.stw);
    EXPECT_EQ(*battle_->battle_state.stw, 3);
    ASSERT_EQ(lines(first).size(), 1u);
    EXPECT_NE(lines(first)[0].find(L"stops time!"), std::wstring::npos);
    act::action_t loss_a, loss_b;
    EXPECT_TRUE(run(56, 4, loss_a));
    EXPECT_TRUE(run(56, 2, loss_b));
    EXPECT_EQ(*battle_->battle_state.loss, 4);
    ASSERT_EQ(lines(loss_b).size(), 1u);
    EXPECT_NE(lines(loss_b)[0].find(L"draws the loss out."), std::wstring::npos);
    // A source object's darkness or time stop does nothing.
    act::action_t quiet;
    EXPECT_FALSE(run(76, 9, quiet, true));
    EXPECT_EQ(*battle_->battle_state.stw, 3);
}

// A trap's loss or alert that acts for the player gives the player's entry cue 13; the same state
// switched on by a unit's own action, or by a trap acting for an enemy, gives none.
TEST_F(AlertEffects, ATrapsStateForThePlayerCuesThePlayersEntry)
{
    auto enemy = place(make_enemy(foe));
    struct case_t {
        int32_t kind;
        bool source;
        bool players;
        bool cue;
    } cases[] = {{56, true, true, true},  {31, true, true, true},  {81, true, true, true},
                 {56, false, true, false}, {31, false, true, false}, {56, true, false, false},
                 {31, true, false, false}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.source ? " source" : "") << (c.players ? " player" : " enemy"));
        battle_->battle_state.alert.reset();
        battle_->battle_state.anacoustic.reset();
        battle_->battle_state.loss.reset();
        for_source = c.source;
        act::action_t order;
        std::shared_ptr<tovel::battle::unit::unit_t> who = player_;
        if (!c.players)
            who = enemy;
        EXPECT_TRUE(run(c.kind, 3, order, false, who));
        const std::vector<int32_t> expected = c.cue ? std::vector<int32_t>{13} : std::vector<int32_t>{};
        EXPECT_EQ(order.user.trigger_types, expected);
    }
}
