// Captures: the chance growing with the attempts, the wounds scaling, a companion always taken
// back, a floor that is not set up counting no attempt, and the new companion joining the list and
// the battle's capture list; a companion that cannot join told so in its own log line.
#include "tests/battle/effect_test_support.h"

#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/capture_effects.h"
#include "battle/logic/rules_state.h"
#include "data/game_state.h"
#include "data/valets.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace data = tovel::data;

namespace {

constexpr int32_t hero = 0x10000001;
constexpr int32_t valet = 0x10000002;
constexpr int32_t foe = 0x11000001;

// Builds a row whose parameters lie in a raw byte array, hence the memcpy at fixed offsets. The
// tests show their roles: n is the attempt that surely succeeds, b the chance at the first
// attempt, a the top chance, and x0 the factor at full HP. Note that b comes before a.
info::captureinf_t capture_row(int32_t key, int32_t joins, int32_t n, float b, float a, float x0, float x1)
{
    info::captureinf_t c{};
    c.id = key;
    c.result_id = joins;
    std::memcpy(c.params_8 + 0, &n, 4);
    std::memcpy(c.params_8 + 4, &b, 4);
    std::memcpy(c.params_8 + 8, &a, 4);
    std::memcpy(c.params_8 + 12, &x0, 4);
    std::memcpy(c.params_8 + 16, &x1, 4);
    c.rate = 0.0f;
    return c;
}

class Capture : public BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        write_table<info::unitinf_t>(L"btUnit", {unit_record(hero, 1), unit_record(valet, 1), unit_record(foe)});
        // Both chances are 0 and n is 3, so the first two attempts surely fail and the third
        // surely succeeds. The tests through the effect therefore do not depend on random draws.
        write_table<info::captureinf_t>(L"btCapture", {capture_row(foe, valet, 3, 0.0f, 0.0f, 1.0f, 1.0f)});
        write_table<info::levelinf_t>(L"btLevel", level_table());
        begin();
    }
    // Applies one capture effect directly, without running a whole action, and returns whether it
    // took hold. The outcome is left in the caller's subject, and the log lines queued in the
    // order are reduced to their kinds.
    bool capture(const std::shared_ptr<tovel::battle::unit::unit_t>& user,
                 const std::shared_ptr<tovel::battle::unit::unit_t>& target, act::subject_t& subject)
    {
        const info::skillinf_t row = effect_record(0x22000A00, 11);
        // The effect works on the order, user and context held in parts, so parts has to outlive
        // it.
        action_parts_t parts(user);
        capture_t effect(parts.order, parts.user, &parts.shared, parts.context, &row, nullptr);
        unit_snapshot_t t;
        unit_snapshot_init(t, target);
        // No hit check runs before the effect here, so the subject's hit state is filled in by
        // hand.
        subject.hit_state = 2;
        const bool applied = effect.apply(subject, t);
        // Cleared on each call, so the list describes the latest capture only.
        log_kinds.clear();
        for (const auto& so : parts.order.suborders)
            if (auto* l = dynamic_cast<const act::show_log_t<0>*>(so.get()))
                log_kinds.push_back(l->kind());
        return applied;
    }
    std::vector<int32_t> log_kinds; // the kinds of the last capture's log lines
};

} // namespace

TEST_F(Capture, ChanceGrowsWithTheAttempts)
{
    const info::captureinf_t c = capture_row(foe, valet, 3, 0.1f, 0.5f, 1.0f, 1.0f);
    const info::unitinf_t& joins = *tovel::tables::btUnit.find(valet);
    EXPECT_NEAR(capture_chance(c, joins, 1, 10.0, 100.0), 0.1, 1e-6);
    // The chance climbs evenly from b at attempt 1 to a at attempt n: 0.1 + (0.5 - 0.1) * 1 / 2 =
    // 0.3.
    EXPECT_NEAR(capture_chance(c, joins, 2, 10.0, 100.0), 0.3, 1e-6);
    // Wounds: at 10 percent (below 0.2) unscaled; at full HP times x0.
    const info::captureinf_t scaled = capture_row(foe, valet, 3, 0.5f, 0.5f, 0.25f, 1.0f);
    // With a and b both 0.5 the attempt number has no influence, which leaves the wounds as the
    // only factor: 0.5 * 0.25 = 0.125 at full HP.
    EXPECT_NEAR(capture_chance(scaled, joins, 1, 10.0, 100.0), 0.5, 1e-6);
    EXPECT_NEAR(capture_chance(scaled, joins, 1, 100.0, 100.0), 0.125, 1e-6);
    // A unit already in the party is taken at the top chance from the first attempt.
    data::add_valet(valet, 1);
    ASSERT_TRUE(data::is_valet(valet));
    EXPECT_NEAR(capture_chance(c, joins, 1, 10.0, 100.0), 0.5, 1e-6);
    EXPECT_NEAR(capture_chance(c, joins, 2, 10.0, 100.0), 0.5, 1e-6);
}

TEST_F(Capture, ThirdAttemptAlwaysJoins)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    for (int attempt = 1; attempt <= 2; ++attempt) {
        act::subject_t s;
        EXPECT_FALSE(capture(player, enemy, s)) << attempt;
        // Attempts are counted under the id of the unit that would join, not under the enemy's id.
        EXPECT_EQ(data::capture_attempts().get().at(valet), attempt);
    }
    act::subject_t s;
    EXPECT_TRUE(capture(player, enemy, s));
    EXPECT_EQ(s.capture_outcome, 1);
    EXPECT_TRUE(data::is_valet(valet));
    // Success erases the counter instead of leaving it at 3.
    EXPECT_EQ(data::capture_attempts().get().count(valet), 0u);
    EXPECT_EQ(rules_state().companion_changes, 1);
}

TEST_F(Capture, TheNewCompanionJoinsTheBattlesCaptureList)
{
    // Cell numbers depend on the grid size. It is a global setting, so it is put back to 0 at the
    // end of the test.
    tovel::stratum::set_floor_grid_size(10, 10);
    auto player = place(make_player(hero, 3, 2));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    enemy->move_to(6, 6);
    // Two failures and the sure third attempt; only the last one may add an entry to the list.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        act::subject_t s;
        capture(player, enemy, s);
    }
    // The player stands at (3, 2) and the enemy at (6, 6), so the expected cell tells the two
    // apart.
    const std::vector<std::pair<int32_t, int32_t>> expected{{valet, tovel::battle::system_t::cell_number(3, 2)}};
    EXPECT_EQ(battle_->captured_valets, expected) << "the cell under the player";

    // The valet is in the party by now, so this capture ends in outcome 3 and not in outcome 1,
    // which stands for a new companion.
    auto companion = place(make_valet(valet));
    act::subject_t again;
    EXPECT_TRUE(capture(player, companion, again));
    EXPECT_EQ(again.capture_outcome, 3);
    EXPECT_EQ(battle_->captured_valets, expected) << "a companion taken back is not listed again";
    tovel::stratum::set_floor_grid_size(0, 0);
}

TEST_F(Capture, CompanionIsTakenBack)
{
    auto player = place(make_player(hero));
    auto companion = place(make_valet(valet));
    data::add_valet(valet, 1);
    act::subject_t s;
    // The capture table has no row for the valet's own id, so taking a companion back succeeds at
    // the first try without one.
    EXPECT_TRUE(capture(player, companion, s));
    EXPECT_EQ(s.capture_outcome, 3);
    EXPECT_TRUE(s.recaptured);
}

TEST_F(Capture, FloorNotSetUpCountsNoAttempt)
{
    auto player = place(make_player(hero));
    auto enemy = place(make_enemy(foe, 1, 0x0100));
    // The attempt is refused before it is counted, so no counter entry appears for the valet.
    rules_state().floor_set_up = false;
    act::subject_t s;
    EXPECT_FALSE(capture(player, enemy, s));
    EXPECT_EQ(data::capture_attempts().get().count(valet), 0u);
    // Boss-side enemies cannot be captured at all.
    rules_state().floor_set_up = true;
    auto boss = place(make_enemy(foe, 1, 0x0200));
    EXPECT_FALSE(capture(player, boss, s));
    EXPECT_EQ(data::capture_attempts().get().count(valet), 0u);
}

// A companion captured again gets back the highest experience it had when the difficulty's flag
// byte has bit 3, and keeps what it has otherwise; a lower remembered experience changes nothing.
TEST_F(Capture, ACompanionCapturedAgainGetsItsBestExperienceBackWhereTheDifficultySays)
{
    struct case_t {
        const char* name;
        uint8_t flags;
        int32_t best;
        int32_t expected;
    };
    // The companion holds 5 experience in each case. Bit 3 (0x08) with a best of 40 raises it to
    // 40, 0x10 leaves it at 5, and a best of 3 is below 5 and is ignored.
    const case_t cases[] = {
        {"restored", 0x08, 40, 40},
        {"another flag", 0x10, 40, 5},
        {"a lower best", 0x08, 3, 5},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        info::difficultyinf_t difficulty{};
        difficulty.id = 1;
        difficulty.difficulty_flags = c.flags;
        write_table<info::difficultyinf_t>(L"btDifficulty", {difficulty});
        // The reader returns the id of the row just written, so the battle finds this case's
        // flags.
        data::set_difficulty_reader([] { return 1; });
        // Without this the difficulty cached for an earlier case could be used again.
        data::reset_difficulty_cache();
        // SetUp or the previous case has already started a battle, so it is ended and a new one
        // begins on the table just written.
        tovel::battle::end_battle();
        begin();
        data::valet_record_t* record = data::add_valet(valet, 1).record;
        ASSERT_NE(record, nullptr);
        // Current and best experience are both set anew, so the 40 restored in the first case
        // cannot carry over into the next.
        data::set_valet_exp(*record, 5);
        data::best_exp_map().edit()[valet] = c.best;
        auto player = place(make_player(hero));
        auto companion = place(make_valet(valet));
        act::subject_t s;
        EXPECT_TRUE(capture(player, companion, s));
        EXPECT_EQ(data::find_valet(valet)->exp, c.expected);
    }
    // The reader and the cache outlive the fixture's battle, so both are put back for the tests
    // that follow.
    data::set_difficulty_reader(nullptr);
    data::reset_difficulty_cache();
}


// A companion whose unit has no record to join with is told so as the capture's outcome line.
TEST_F(Capture, ACompanionThatCannotJoinIsToldInTheOutcomeLine)
{
    write_texts(L"btText", {{2, {{95, {"<unit> cannot join."}}}}});
    auto player = place(make_player(hero));
    // Id 0x10000077 is not in the unit table that SetUp writes, so there is nothing the unit could
    // join as.
    info::unitinf_t unlisted = unit_record(0x10000077, 1);
    tovel::battle::unit::unit_init_t init = init_for(valet, 0, 0, 0x02);
    // The unit is set up with the valet's id but then pointed at the unlisted record. This is a
    // plain pointer to a local, which must live as long as the unit uses it.
    init.data = &unlisted;
    auto stranger = place(std::make_shared<tovel::battle::unit::valet_unit_t>(init, tovel::battle::unit::valet_init_t{}));
    act::subject_t s;
    EXPECT_FALSE(capture(player, stranger, s));
    EXPECT_FALSE(data::is_valet(0x10000077));
    // Compares the whole list, so a second log line would fail the test as well as a wrong kind.
    EXPECT_EQ(log_kinds, std::vector<int32_t>{7});
}
