// The appearance parts of the motion records: the actors a fade or a swell chooses, the swell's
// ramps, the darkness and its removal, the shake, the passive motion's token and the companions'
// flash.
#include "part_test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/motion_parts.h"
#include "battle_view/act/part_bodies.h"
#include "battle_view/hud/tokens.h"
#include "battle_view/hud/view_services.h"
#include "battle_view/hud/waits.h"

using namespace actor_test;

namespace {

class AppearanceParts : public PartTest {
protected:
    void SetUp() override
    {
        PartTest::SetUp();
        view_services().trace = [this](const std::string& line) { trace_.push_back(line); };
        for (const auto& [unit, hits, second] : {std::tuple{20u, 1, 0}, {21u, 3, 0}, {22u, 1, 1}}) {
            act::unit_t t;
            t.unit = unit;
            t.hits = hits;
            t.second_hits = second;
            action_.targets.push_back(t);
        }
    }
    void TearDown() override
    {
        reset_view_services();
        PartTest::TearDown();
    }

    std::vector<std::string> trace_;
};

TEST_F(AppearanceParts, FadesChooseTheirActors)
{
    struct row_t {
        uint32_t conditions;
        std::size_t commands;
    };
    const row_t rows[] = {
        {0, 4},                         // the user and every target
        {1u << 21, 1},                  // the user alone
        {1u << 22, 1},                  // second-class targets (20)
        {1u << 22 | 1u << 16, 2},       // and the first class (21)
        {1u << 22 | 1u << 26, 2},       // and the third class (22)
        {1u << 21 | 1u << 22, 2},       // the user and the second class
        {1u << 16, 4},                  // bit 16 alone chooses nobody: all
    };
    for (const row_t& row : rows) {
        fresh_cursors();
        act::alpha_t alpha;
        alpha.conditions = row.conditions;
        emit(alpha);
        EXPECT_EQ(cursors_.b->follow_ups.size(), row.commands) << std::hex << row.conditions;
    }
}

TEST_F(AppearanceParts, ScaleRampsAreSharesWhenNegative)
{
    struct row_t {
        double ramp_out;
        double hold;
    };
    for (const row_t& row : {row_t{0.5, 1.5}, row_t{-0.25, 1.5}, row_t{3.0, 0.0}}) {
        fresh_cursors();
        act::scale_t scale;
        scale.conditions = 1u << 21;
        scale.scale = 1.5f;
        scale.duration = 2.0;
        scale.ramp_in = -0.25;
        scale.ramp_out = row.ramp_out;
        emit(scale);
        // The swell and, beside it, the wait after which the actor comes back to 1.0.
        ASSERT_EQ(cursors_.b->follow_ups.size(), 2u);
        auto* wait = dynamic_cast<tovel::Interface::wait_time_t*>(cursors_.b->follow_ups[1].get());
        ASSERT_NE(wait, nullptr);
        EXPECT_DOUBLE_EQ(wait->remaining, row.hold) << row.ramp_out;
        EXPECT_EQ(wait->follow_ups.size(), 1u);
    }
}

TEST_F(AppearanceParts, DarknessSetsAndRemovesItsKey)
{
    playing_cursors();
    act::dark_t dark; // level 0.5, time 0
    emit(dark);
    act::dark_t full;
    full.level = 1.0;
    emit(full);
    run_out();
    EXPECT_EQ(trace_, (std::vector<std::string>{"dark 0 0.500000", "dark 0 0.000000", "dark 0 0.000000",
                                                "dark 0 0.000000"}));
}

TEST_F(AppearanceParts, ShakeAndFlash)
{
    act::shake_t shake;
    emit(shake);
    EXPECT_EQ(cursors_.b->follow_ups.size(), 1u);
    // No companions: no flash (the record is still marked by the part's presence).
    act::valets_flash_t flash;
    emit(flash);
    EXPECT_EQ(cursors_.b->follow_ups.size(), 1u);
    EXPECT_TRUE(flash.is_valets_flash());
    action_.companions = {30, 31};
    emit(flash);
    EXPECT_EQ(cursors_.b->follow_ups.size(), 3u);
}

TEST_F(AppearanceParts, PassiveMotionHoldsItsTokenForItsTime)
{
    act::passive_anime_t none;
    emit(none);
    EXPECT_TRUE(cursors_.b->follow_ups.empty());
    add(10, 1);
    playing_cursors();
    const auto tokens = tovel::Interface::live_tokens();
    act::passive_anime_t anime;
    anime.state = 11;
    anime.time = 0.25;
    emit(anime);
    EXPECT_EQ(tovel::Interface::live_tokens(), tokens + 1);
    run_out();
    EXPECT_TRUE(idle());
    EXPECT_EQ(tovel::Interface::live_tokens(), tokens);
}

} // namespace
