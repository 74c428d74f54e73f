// The effect-applies dispatch: which kinds the deciders can judge, how each code is read (the
// mark, the veto set), records the deciders never consider, the memo that answers the second
// question (the battle-wide state kinds once per unit), the inline kinds, the kinds that lay
// traps or steer the usage rate, and the choice of one unit among candidates.
#include "tests/battle/effect_test_support.h"

#include <functional>
#include <set>

#include "battle/logic/controllers.h"
#include "battle/logic/effect_applies.h"
#include "battle/logic/effect_memo.h"
#include "battle/logic/trap_usage_tests.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/bt_param.h"
#include "tests/battle/rules_test_support.h"

using namespace effect_test;
using namespace tovel::battle::logic;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t foe = 0x11000001;
constexpr int32_t watched_trap = 0x15000001;
constexpr int32_t plain_trap = 0x15000002;

// The kinds the deciders judge; every other kind answers false.
const std::set<int32_t> judged{2,  3,  4,  5,  7,  9,  16, 21, 22, 23, 29, 31, 32, 37, 41,
                               45, 49, 52, 56, 59, 61, 62, 63, 65, 73, 77, 81, 82, 93};

class Applies : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        info::unitinf_t watched = unit_record(watched_trap, 4);
        watched.kind = 4;
        reinterpret_cast<uint8_t*>(&watched)[71] = 0x04;
        info::unitinf_t plain = unit_record(plain_trap, 4);
        plain.kind = 4;
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(foe), watched, plain});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
        tovel::stratum::set_floor_grid_size(10, 10);
        user = place(make_enemy(foe, 1, 0x0100));
        target = place(make_player(hero, 2, 0));
    }
    void TearDown() override
    {
        tovel::stratum::set_floor_grid_size(0, 0);
        BattleEffectTest::TearDown();
    }
    info::skillinf_t considered(int32_t kind) { return effect_record(0x22000100, kind, 0, 0x10); }

    std::shared_ptr<tovel::battle::unit::enemy_unit_t> user;
    std::shared_ptr<tovel::battle::unit::player_unit_t> target;
};

} // namespace

TEST_F(Applies, EveryKindReadsItsStoredCode)
{
    struct code_case_t {
        int32_t code;
        bool answer;
        bool marked;
        bool vetoed;
    } codes[] = {{applies_marked, true, true, false},
                 {applies_in_facing, true, false, true},
                 {applies, true, false, false},
                 {not_applicable, false, false, false}};
    user->dir = 5;
    for (int32_t kind = 0; kind <= 95; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(bool(effect_class_applies(kind)), judged.count(kind) != 0);
        const info::skillinf_t r = considered(kind);
        for (const code_case_t& c : codes) {
            effect_memo_t memo{{target->serial, c.code}};
            effect_candidate_t candidate{target};
            std::set<int32_t> vetoes;
            const bool answer = effect_applies_to_target(*user, candidate, r, memo, &vetoes);
            if (!judged.count(kind)) {
                EXPECT_FALSE(answer);
                EXPECT_EQ(candidate.marked, 0);
                EXPECT_TRUE(vetoes.empty());
                continue;
            }
            EXPECT_EQ(answer, c.answer);
            EXPECT_EQ(candidate.marked != 0, c.marked);
            EXPECT_EQ(vetoes, c.vetoed ? std::set<int32_t>{5} : std::set<int32_t>{});
        }
    }
}

TEST_F(Applies, RecordsTheDecidersNeverConsider)
{
    struct case_t {
        const char* name;
        uint8_t byte85, byte86;
    } cases[] = {{"no hit test", 0x00, 0x00}, {"byte 86 bit 5", 0x10, 0x20}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        info::skillinf_t r = effect_record(0x22000100, 63, 0, c.byte85);
        put_byte(r, 86, c.byte86);
        effect_memo_t memo;
        effect_candidate_t candidate{target};
        EXPECT_FALSE(effect_applies_to_target(*user, candidate, r, memo, nullptr));
        EXPECT_TRUE(memo.empty());
    }
}

TEST_F(Applies, InlineKindsAndTheMemo)
{
    // Kind 63 always takes hold where the filter lets it: marked, and stored.
    const info::skillinf_t lay = considered(63);
    effect_memo_t memo;
    effect_candidate_t candidate{target};
    EXPECT_TRUE(effect_applies_to_target(*user, candidate, lay, memo, nullptr));
    EXPECT_EQ(candidate.marked, 1);
    EXPECT_EQ(memo.at(target->serial), applies_marked);
    // A null target answers false and stores nothing.
    effect_memo_t empty_memo;
    effect_candidate_t nobody;
    EXPECT_FALSE(effect_applies_to_target(*user, nobody, lay, empty_memo, nullptr));
    EXPECT_TRUE(empty_memo.empty());
    // A code 1 without a veto set still answers true and records nothing.
    effect_memo_t veto_memo{{target->serial, applies_in_facing}};
    effect_candidate_t vetoed{target};
    EXPECT_TRUE(effect_applies_to_target(*user, vetoed, lay, veto_memo, nullptr));
    // Kind 93: the limit number of objects on the floor still takes hold; one more changes nothing.
    info::skillinf_t scatter = considered(93);
    put_int(scatter, 32, plain_trap);
    put_int(scatter, 44, 1);
    battle_->add_trap(*tovel::tables::btUnit.find(plain_trap), {1, 1}, 0, 0);
    effect_memo_t m1;
    effect_candidate_t c1{target};
    EXPECT_TRUE(effect_applies_to_target(*user, c1, scatter, m1, nullptr));
    EXPECT_EQ(m1.at(target->serial), applies_marked);
    battle_->add_trap(*tovel::tables::btUnit.find(plain_trap), {2, 1}, 0, 0);
    effect_memo_t m2;
    effect_candidate_t c2{target};
    EXPECT_TRUE(effect_applies_to_target(*user, c2, scatter, m2, nullptr));
    EXPECT_EQ(m2.at(target->serial), applies);
    EXPECT_EQ(c2.marked, 0);
    // The memo answers the second question even though the floor changed.
    battle_->cell_index = {};
    effect_candidate_t c3{target};
    EXPECT_TRUE(effect_applies_to_target(*user, c3, scatter, m2, nullptr));
    EXPECT_EQ(c3.marked, 0);
}

// The battle-wide state kinds through the deciders' memo: each unit's answer is tested once per
// record's memo, so a state that changes afterwards leaves the stored answer, while a unit asked
// for the first time sees the change.
TEST_F(Applies, StateKindsAnswerOncePerUnitThroughTheMemo)
{
    using state_t = tovel::battle::battle_state_t;
    const auto alert = [](state_t& s) { s.alert = state_t::alert_t{}; };
    const auto anacoustic = [](state_t& s) { s.anacoustic = state_t::alert_t{}; };
    const auto loss = [](state_t& s) { s.loss = 3; };
    const auto nothing = [](state_t&) {};
    struct case_t {
        const char* name;
        int32_t kind;
        bool friendly_user; // the player acts on an enemy, else an enemy on the player
        std::function<void(state_t&)> before; // the state at the first question
        std::function<void(state_t&)> after;  // the state at the second
        int32_t first, later;
    };
    const case_t cases[] = {
        {"alert on a neighbour", 31, false, nothing, alert, applies_marked, applies},
        {"anacoustic on a neighbour", 81, false, nothing, anacoustic, applies_marked, applies},
        {"loss on a neighbour", 56, false, nothing, loss, applies_marked, applies},
        {"alert switched off", 52, true, alert, [](state_t& s) { s.alert.reset(); }, applies_marked, applies},
        {"anacoustic switched off", 82, true, anacoustic, [](state_t& s) { s.anacoustic.reset(); }, applies_marked,
         applies},
    };
    user->move_to(1, 0); // beside the player at (2, 0)
    auto other_friend = place(make_player(hero, 1, 1));
    auto other_foe = place(make_enemy(foe, 1, 0x0100));
    other_foe->move_to(5, 5);
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        state_t& state = battle_->battle_state;
        state.alert.reset();
        state.anacoustic.reset();
        state.loss.reset();
        c.before(state);
        using unit_ptr = std::shared_ptr<tovel::battle::unit::unit_t>;
        const unit_ptr acting = c.friendly_user ? unit_ptr(target) : unit_ptr(user);
        const unit_ptr asked = c.friendly_user ? unit_ptr(user) : unit_ptr(target);
        const unit_ptr fresh = c.friendly_user ? unit_ptr(other_foe) : unit_ptr(other_friend);
        const info::skillinf_t r = considered(c.kind);
        const effect_test_fn test = effect_class_applies(c.kind);
        ASSERT_TRUE(test);
        effect_memo_t memo;
        EXPECT_EQ(memo_effect_test(*acting, effect_candidate_t{asked}, r, memo, test, 0), c.first);
        c.after(state);
        EXPECT_EQ(memo_effect_test(*acting, effect_candidate_t{asked}, r, memo, test, 0), c.first) << "answered once";
        EXPECT_EQ(memo_effect_test(*acting, effect_candidate_t{fresh}, r, memo, test, 0), c.later);
        EXPECT_EQ(memo.size(), 2u);
    }
}

TEST_F(Applies, TrapLayingFollowsTheWatchedTraps)
{
    struct case_t {
        const char* name;
        std::vector<uint8_t> traps; // hidden byte of each watched trap
        int16_t ai_mode;
        int32_t code;
    } cases[] = {
        {"none, mode 0", {}, 0, applies},
        {"none, mode 1", {}, 1, applies_marked},
        {"a shown one, mode 0", {1, 0}, 0, applies},
        {"a shown one, mode 1", {1, 0}, 1, applies_marked},
        {"all hidden, mode 0", {1, 1}, 0, applies_marked},
        {"all hidden, mode 1", {1}, 1, applies},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        battle_->cell_index = {};
        int32_t x = 0;
        for (uint8_t hidden : c.traps)
            if (auto t = battle_->add_trap(*tovel::tables::btUnit.find(watched_trap), {x++, 3}, 0, 0))
                std::dynamic_pointer_cast<tovel::battle::unit::ltrap_t>(t)->ext = hidden;
        // A plain trap, shown, does not count.
        battle_->add_trap(*tovel::tables::btUnit.find(plain_trap), {x, 3}, 0, 0);
        info::skillinf_t r = considered(59);
        put_int(r, 32, c.ai_mode);
        EXPECT_EQ(add_trap_applies(*user, *target, r, 0), c.code);
    }
}

TEST_F(Applies, UsageRateStepsTheChanceGenerator)
{
    const info::skillinf_t r = considered(65);
    ai_t& ai = get_ai(*user);
    // The option answers at once.
    EXPECT_EQ(usage_rate_applies(*user, *target, r, 1), applies_marked);
    EXPECT_EQ(usage_rate_applies(*user, *target, r, 2), applies_in_facing);
    // No "usage-rate" entry: takes hold, the generator stays.
    const xorshift64_t before = ai.rng[2];
    EXPECT_EQ(usage_rate_applies(*user, *target, r, 0), applies_marked);
    EXPECT_EQ(ai.rng[2], before);

    // The record's own id (bit 23 cleared) names the entry.
    encoder_t root = encoder_create_object(true);
    encoder_put_key(root, std::to_string(0x22000100).c_str());
    {
        encoder_t o = pack_begin_object(root);
        encoder_put_key(o, "usage-rate");
        encoder_t u = pack_begin_object(o);
        encoder_put_key(u, "life");
        pack_double_value(u, 0.5);
        encoder_put_key(u, "distance");
        pack_double_value(u, 1.0);
        encoder_put_key(u, "friendly-unit");
        pack_double_value(u, 1.0);
        pack_end_object(u);
        pack_end_object(o);
    }
    data_test::write_file(folder + L"\\btParam.dat", encoder_finish(root));
    tovel::data::release_bt_param();
    // At 60 % HP the life share answers at once, one step further on.
    user->set_hp(user->max_hp() * 0.6);
    xorshift64_t stepped = before;
    stepped.discard(1);
    EXPECT_EQ(usage_rate_applies(*user, *target, r, 0), applies_in_facing);
    EXPECT_EQ(ai.rng[2], stepped);
    // Below half HP: one friend at distance weight 1 is a sure chance: the effect takes hold.
    user->set_hp(user->max_hp() * 0.4);
    EXPECT_EQ(usage_rate_applies(*user, *target, r, 0), applies_marked);
    stepped.discard(1);
    EXPECT_EQ(ai.rng[2], stepped);
    tovel::data::release_bt_param();
}

TEST_F(Applies, BestCandidateUnit)
{
    auto near_foe = place(make_enemy(foe, 1, 0x0100));
    near_foe->move_to(3, 0);
    auto far_foe = place(make_enemy(foe, 1, 0x0100));
    far_foe->move_to(6, 0);
    auto below = place(make_enemy(foe, 1, 0x0100));
    below->move_to(0, 2);
    const std::vector<std::shared_ptr<tovel::battle::unit::unit_t>> units{far_foe, near_foe, below};
    candidate_criteria_t c;
    c.origin_x = 0.5f;
    c.origin_y = 0.5f;
    c.direction = 2; // right
    c.reference = {0, 0, 1, 1};
    // The verdict comes first, then the direction, then the distance.
    c.verdict = [&](const std::shared_ptr<tovel::battle::unit::unit_t>& u) { return u == below; };
    EXPECT_EQ(*pick_best_candidate_unit(units.begin(), units.end(), c), below);
    c.verdict = [](const std::shared_ptr<tovel::battle::unit::unit_t>&) { return true; };
    EXPECT_EQ(*pick_best_candidate_unit(units.begin(), units.end(), c), near_foe);
    // Equal keys keep the first; one element is itself; none gives the end.
    const std::vector<std::shared_ptr<tovel::battle::unit::unit_t>> twins{far_foe, far_foe};
    EXPECT_EQ(pick_best_candidate_unit(twins.begin(), twins.end(), c), twins.begin());
    EXPECT_EQ(pick_best_candidate_unit(units.begin(), units.begin(), c), units.begin());
}
