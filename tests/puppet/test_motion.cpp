/*
 * Drives a puppet through its motions and checks what reaches the body. Each fixture builds a
 * puppet from JSON definitions and a table of the motions its test body can play, with their
 * lengths. Calls such as advance_by, play_motion and play_passive then move time or change the
 * motion, and body->take() returns the calls logged since the last take, so tests often drain the
 * log first. Passives and requests last while their handles are held, which is why resetting a
 * handle is itself a test step. The last test works on a face_t alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/rendered_camera.h"
#include "puppet/puppet.h"
#include "puppet/services.h"
#include "tests/puppet/puppet_test_support.h"

using namespace tovel::puppet;
using puppet_test::fixture_t;
using puppet_test::u8;

namespace {

// Lists the start time of each part, plus a closing entry where the motion ends, so a motion of
// two parts gives three numbers.
std::vector<double> starts(const anime_inf_t& m)
{
    std::vector<double> out;
    for (const auto& [t, part] : m.part_timeline)
        out.push_back(t);
    return out;
}

using log_t = std::vector<std::string>;

// Puppets share global state, so it is cleared after every test, including one that stopped at a
// failed assertion.
class PuppetMotion : public ::testing::Test {
protected:
    void TearDown() override { reset_puppet_state(); }
};

} // namespace

TEST_F(PuppetMotion, TimelineStartsRunOnByDurationsAndEndAtInfinityWithoutOne)
{
    // In "step" the second part has no duration of its own and takes the 0.8 s of WALK from the
    // body, so the third starts at 0.3 + 0.8 = 1.1. That last part has nothing to end it, and the
    // motion runs on to infinity.
    fixture_t f(R"({"M": {"hero": {"step": [[1, 0.3], [8, "walk"], [0]], "gap": [[0], [1, 0.2]],
                                    "same": [[1, 0.0], [8, "walk"], [1, 0.5]]}}})",
                {{"WALK", 0.8}});
    anime_inf_t* step = f.puppet().find_anime(u8("STEP"), false);
    const auto s = starts(*step);
    ASSERT_EQ(4u, s.size());
    EXPECT_DOUBLE_EQ(0.0, s[0]);
    EXPECT_DOUBLE_EQ(0.3, s[1]);
    EXPECT_DOUBLE_EQ(1.1, s[2]);
    EXPECT_TRUE(std::isinf(s[3]));
    EXPECT_TRUE(std::isinf(step->played_timing.length));
    // The raw timing is released once the timeline is built, so later code must read played_timing
    // instead.
    EXPECT_FALSE(step->timing); // prepared once, in place
    EXPECT_EQ(step, f.puppet().find_anime(u8("STEP"), true));
    // A part with no duration, repeat or motion lasts 0.5 s.
    const auto g = starts(*f.puppet().find_anime(u8("GAP"), false));
    ASSERT_EQ(3u, g.size());
    EXPECT_DOUBLE_EQ(0.5, g[1]);
    EXPECT_DOUBLE_EQ(0.7, g[2]);
    // Coincident starts are kept apart by the next double.
    const auto c = starts(*f.puppet().find_anime(u8("SAME"), false));
    ASSERT_EQ(4u, c.size());
    EXPECT_EQ(std::nextafter(0.0, 1.0), c[1]);
}

TEST_F(PuppetMotion, CoincidentPartsAreHandedToTheBodyInOneAdvance)
{
    // The first part lasts 0 s, so both parts are due when the motion starts.
    fixture_t f(R"({"M": {"hero": {"stand": [[9, 0.0, "basic"], [9, 1.0, "stand"]]}}})", {{"BASIC", 1}, {"STAND", 1}});
    const log_t log = f.body->take();
    // Counting from the end of the log ignores whatever the setup logged before these two calls.
    ASSERT_GE(log.size(), 2u);
    // Only the first part of a passive starts at a random point.
    EXPECT_EQ("play STAND", log[log.size() - 1]);
    EXPECT_EQ("play BASIC random", log[log.size() - 2]);
}

TEST_F(PuppetMotion, HitTimesArePreparedWithTheDamageTimeAfterTheHit)
{
    // In "a" the lead time 0.5 moves the hit to 0.7 and the damage to 0.6, which would put the
    // damage before the hit. In "b" no damage time is given and it falls on the hit at 0.3.
    fixture_t f(R"({"M": {"hero": {"a": {".A": [[1, 1.0]], ".L": 0.5, ".H": 0.2, ".D": 0.1},
                                    "b": {".A": [[1, 1.0]], ".H": 0.3}}}})");
    const played_timing_t& a = f.puppet().find_anime(u8("A"), false)->played_timing;
    EXPECT_DOUBLE_EQ(0.5, a.l_time);
    EXPECT_DOUBLE_EQ(0.7, a.h_time);
    EXPECT_EQ(std::nextafter(0.7, 2.0), a.d_time); // 0.6 comes before the hit: just after it
    EXPECT_TRUE(a.hd_given);
    const played_timing_t& b = f.puppet().find_anime(u8("B"), false)->played_timing;
    EXPECT_DOUBLE_EQ(0.3, b.d_time);
    EXPECT_DOUBLE_EQ(1.0, b.length);
}

TEST_F(PuppetMotion, TheKindsDefaultDefinitionLendsItsParts)
{
    // The hero has no motions of its own, so its BASIC comes from the record with the empty name,
    // whose part plays IDLE.
    fixture_t f(R"({"M": {"": {"basic": [[8, "idle"]]}, "hero": {".l": "x"}}})", {{"IDLE", 1}});
    const log_t log = f.body->take();
    EXPECT_NE(std::find(log.begin(), log.end(), "play IDLE random"), log.end());
}

TEST_F(PuppetMotion, StandFallsBackToBasicAndIsNeverTriedAgain)
{
    // With no definitions at all, a motion name is passed straight to the body, which knows just
    // BASIC here.
    fixture_t f("{}", {{"BASIC", 1.0}});
    // "STAND" fails and is erased; "BASIC", still current, goes on without a restart.
    EXPECT_EQ((log_t{"play BASIC random", "play STAND random"}), f.body->take());
    // Five seconds go by, several times the length of BASIC, so a new attempt at STAND or a
    // restart would show up in the log.
    for (int i = 0; i < 10; ++i)
        f.puppet().advance_by(0.5, true);
    EXPECT_TRUE(f.body->take().empty());
    EXPECT_EQ(1u, f.puppet().passives.size());
}

TEST_F(PuppetMotion, NeitherStandNorBasicStopsTheBody)
{
    fixture_t f("{}");
    const log_t log = f.body->take();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("stop", log.back());
    // With nothing to play there is no player either, so code that uses it has to allow for null.
    EXPECT_FALSE(f.puppet().player);
}

TEST_F(PuppetMotion, HigherLayersPlayFirstAndDroppingTheHandleSwitchesBack)
{
    fixture_t f("{}", {{"STAND", 1.0}, {"HUG", 1.0}, {"SLEEP", 1.0}});
    f.body->take();
    // The returned handle keeps the passive alive, so it must be stored. Layer 5 lies above the
    // standing passive, and the switch happens within the call.
    auto hug = f.puppet().play_passive(u8("HUG"), 5, true, false, -1, false);
    EXPECT_EQ((log_t{"play HUG random"}), f.body->take());
    // Equal layers: the later one plays.
    auto sleep = f.puppet().play_passive(u8("SLEEP"), 5, true, false, -1, false);
    EXPECT_EQ((log_t{"play SLEEP random"}), f.body->take());
    sleep.reset();
    // Dropping a handle does nothing by itself; the next advance notices it and picks the best
    // passive that is left.
    f.puppet().advance_by(0.01, true);
    EXPECT_EQ((log_t{"play HUG random"}), f.body->take());
    hug.reset();
    f.puppet().advance_by(0.01, true);
    EXPECT_EQ((log_t{"play STAND random"}), f.body->take());
}

TEST_F(PuppetMotion, DuplicatePassivesShareAHandleUnlessAllowed)
{
    fixture_t f("{}", {{"STAND", 1.0}, {"HUG", 1.0}});
    auto a = f.puppet().play_passive(u8("HUG"), 5, true, false, -1, false);
    auto b = f.puppet().play_passive(u8("HUG"), 5, true, false, -1, false);
    // The same name on the same layer gives back the existing handle, so the passive lives until
    // both copies are gone.
    EXPECT_EQ(a, b);
    f.body->take();
    auto c = f.puppet().play_passive(u8("HUG"), 5, true, true, -1, false);
    EXPECT_NE(a, c);
    EXPECT_EQ(3u, f.puppet().passives.size()); // the two, and "STAND" ("BASIC" failed)
    // The newer one is equivalent to the playing one: the motion is not restarted.
    EXPECT_TRUE(f.body->take().empty());
    // Both copies have to go, since a and b own the same passive.
    a.reset();
    b.reset();
    f.puppet().select_passive(false);
    EXPECT_EQ(c, f.puppet().current_passive.lock());
    // The empty name controls nothing but is still a passive handle.
    auto none = f.puppet().play_passive(u8string_t(), 9, true, false, -1, false);
    ASSERT_TRUE(none);
    // Although layer 9 is the highest, a passive without a motion name is passed over when the
    // current one is chosen.
    EXPECT_EQ(c, f.puppet().current_passive.lock());
}

TEST_F(PuppetMotion, DirectPlayHoldsUntilItsMinimumLengthThenThePassiveResumes)
{
    fixture_t f(R"({"M": {"hero": {"attack": [[9, 1.2, "swing"]]}}})", {{"STAND", 1.0}, {"SWING", 1.2}});
    f.body->take();
    // The motion lasts 1.2 s but is asked to hold for at least 2.0 s. The returned timing still
    // reports the motion's own length.
    const auto result = f.puppet().play_motion(u8("ATTACK"), -1, false, false, 2.0);
    EXPECT_TRUE(result.started);
    ASSERT_TRUE(result.timing);
    EXPECT_DOUBLE_EQ(1.2, result.timing->length);
    EXPECT_EQ((log_t{"play SWING"}), f.body->take());
    // Nineteen steps reach 1.9 s, past the motion but short of the minimum. The last step of 0.11
    // goes clearly beyond 2.0, so rounding in the sum cannot decide the result.
    for (int i = 0; i < 19; ++i)
        f.puppet().advance_by(0.1, true);
    EXPECT_TRUE(f.body->take().empty());
    f.puppet().advance_by(0.11, true);
    EXPECT_EQ((log_t{"play STAND random"}), f.body->take());
}

TEST_F(PuppetMotion, ADirectPlayThatCannotStartLeavesThePassivePlaying)
{
    fixture_t f("{}", {{"STAND", 1.0}});
    f.body->take();
    // Remembered before the call, to show that a failed play leaves the very same passive current.
    auto passive = f.puppet().current_passive.lock();
    const auto result = f.puppet().play_motion(u8("JUMP"), -1, false, false, 0.0);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(passive, f.puppet().current_passive.lock());
    // The body was asked for JUMP and could not play it; since the passive was never interrupted,
    // no call follows to restart it.
    EXPECT_EQ((log_t{"times JUMP 0 x1"}), f.body->take());
}

TEST_F(PuppetMotion, ANonRepeatingPassiveRestsOnItsLastPose)
{
    fixture_t f(R"({"M": {"hero": {"nap": [[9, 0.5, "stand"]]}}})", {{"STAND", 1.0}});
    auto nap = f.puppet().play_passive(u8("NAP"), 3, false, false, -1, false);
    f.body->take();
    f.puppet().advance_by(0.6, true);
    // The handle is still held, so NAP stays the current passive after its 0.5 s and STAND does
    // not take over. The player is dropped, and later steps make no further calls.
    EXPECT_EQ((log_t{"stop"}), f.body->take());
    EXPECT_FALSE(f.puppet().player);
    f.puppet().advance_by(0.6, true);
    EXPECT_TRUE(f.body->take().empty());
}

TEST_F(PuppetMotion, APassiveThatEndsAtOnceDoesNotRestartItselfForEver)
{
    // The motion has a length of zero and is asked to repeat, so restarting it whenever it ends
    // would never finish.
    fixture_t f(R"({"M": {"hero": {"a": [[1, 0.0]]}}})", {{"STAND", 1.0}});
    auto a = f.puppet().play_passive(u8("A"), 3, true, false, -1, false);
    // It counts as not started: the standing passive plays instead.
    EXPECT_EQ(f.puppet().stand_passive, f.puppet().current_passive.lock());
    f.puppet().advance_by(0.1, true);
}

TEST_F(PuppetMotion, PlayTimesAndPlayFromPartsCarryTheirStartsAndCounts)
{
    // The flags 14 are 2 + 4 + 8: a repeat count, a starting point and a motion, in that order.
    // The first part is three runs of WALK beginning 0.25 s in.
    fixture_t f(R"({"M": {"hero": {"a": [[14, 3, 0.25, "walk"], [14, 2, 0.5, "walk"]]}}})", {{"STAND", 1.0}, {"WALK", 1.0}});
    f.body->take();
    f.puppet().play_motion(u8("A"), -1, false, false, 0.0);
    EXPECT_EQ((log_t{"times WALK 0.25 x3"}), f.body->take());
    const auto s = starts(*f.puppet().find_anime(u8("A"), false));
    ASSERT_EQ(3u, s.size());
    EXPECT_DOUBLE_EQ(2.75, s[1]); // (3 - 1) x 1 + (1 - 0.25)
    // The second part adds (2 - 1) x 1 + (1 - 0.5) = 1.5 s by the same sum.
    EXPECT_DOUBLE_EQ(2.75 + 1.5, s[2]);
}

TEST(PuppetRuns, StartsAndCountsAreNormalisedAgainstThePeriod)
{
    // Whole periods in the start are traded for repeats: 2.5 with a period of 1 skips two, so a
    // count of 3 becomes 1 and a count of 2 becomes 0, both starting at 0.5. A huge start ends at
    // the period itself with nothing left to repeat, and a period of zero gives start 0 and keeps
    // the count.
    struct case_t {
        double start;
        std::int32_t count;
        double period;
        double want_start;
        std::int32_t want_count;
    } cases[] = {
        {2.5, 2, 1.0, 0.5, 0},
        {2.5, 3, 1.0, 0.5, 1},
        {0.5, 2, 1.0, 0.5, 2},
        {std::numeric_limits<double>::max(), 4, 2.0, 2.0, 0},
        {3.0, 2, 0.0, 0.0, 2},
        {3.0, -1, 1.0, 2.0, 0},
    };
    for (const auto& c : cases) {
        // The function changes both arguments in place, so it works on copies and the failure
        // message can still show the input.
        double start = c.start;
        std::int32_t count = c.count;
        normalise_run(start, count, c.period);
        EXPECT_DOUBLE_EQ(c.want_start, start) << c.start << " x" << c.count;
        EXPECT_EQ(c.want_count, count) << c.start << " x" << c.count;
    }
}

TEST_F(PuppetMotion, SubStepsFollowTheBodysRate)
{
    // At a rate of 60 a step is cut into equal parts, rounded up: 0.1 s makes 6, while 0.0667 s is
    // 4.002 periods and so makes 5.
    struct case_t {
        double step;
        int updates;
    } cases[] = {{0.1, 6}, {1.0 / 60.0, 1}, {0.0667, 5}};
    for (const auto& c : cases) {
        fixture_t f("{}", {{"STAND", 1.0}}, 60);
        // Building the fixture already updates the body, so the counters are cleared before
        // measuring.
        f.body->updates = 0;
        f.body->steps.clear();
        f.puppet().advance_by(c.step, true);
        EXPECT_EQ(c.updates, f.body->updates) << c.step;
        EXPECT_NEAR(c.step / c.updates, f.body->steps[0], 1e-12) << c.step;
        // The teardown runs once, after the whole loop, so each round has to clear the global
        // state itself.
        reset_puppet_state();
    }
    fixture_t still("{}", {{"STAND", 1.0}}, 60);
    still.body->updates = 0;
    // With false the body still gets one update, but no time passes for it.
    still.puppet().advance_by(0.1, false);
    EXPECT_EQ(1, still.body->updates);
    EXPECT_EQ(0.0, still.body->updated);
}

TEST_F(PuppetMotion, RequestsCombineWhileTheirHandlesLive)
{
    fixture_t f("{}", {{"STAND", 1.0}});
    implement_t& p = f.puppet();
    // Equal requests are not merged: each counts as a factor, so two of 0.5 give 0.25.
    auto a = p.push_opacity(0.5);
    auto b = p.push_opacity(0.5);
    p.prepare_with(nullptr, nullptr);
    EXPECT_FLOAT_EQ(0.25f, p.opacity);
    EXPECT_EQ(64u, p.alpha); // 255 x 0.25 + 0.5
    b.reset();
    // A released request is noticed in the next prepare, not at the moment its handle goes.
    p.prepare_with(nullptr, nullptr);
    EXPECT_FLOAT_EQ(0.5f, p.opacity);
    a.reset();
    p.prepare_with(nullptr, nullptr);
    EXPECT_FLOAT_EQ(1.0f, p.opacity);
    // The list itself is freed once its last request has gone.
    EXPECT_FALSE(p.opacity_requests);

    auto c1 = std::make_shared<rgba_t>(rgba_t{1.0f, 0.5f, 1.0f, 1.0f});
    auto c2 = std::make_shared<rgba_t>(rgba_t{0.5f, 1.0f, 1.0f, 0.5f});
    // Colours multiply channel by channel. Red, green and alpha each come to 0.5 and blue stays 1,
    // packed with alpha in the top byte as 0x808080FF. The list does not keep c1 and c2 alive.
    p.push_colours({c1, c2});
    p.prepare_with(nullptr, nullptr);
    EXPECT_EQ(0x808080FFu, p.colour);
    c1.reset();
    c2.reset();
    p.prepare_with(nullptr, nullptr);
    EXPECT_EQ(0xFFFFFFFFu, p.colour);

    auto dim = std::make_shared<float>(0.5f);
    p.push_brightness({dim});
    p.prepare_with(nullptr, nullptr);
    // Brightness scales red, green and blue and leaves the alpha at 0xFF.
    EXPECT_EQ(0xFF808080u, f.body->placed_colour);

    auto on = std::make_shared<bool>(true);
    auto off = std::make_shared<bool>(false);
    p.push_invert(on);
    p.push_invert(off);
    // The latest living request decides, so "off" hides "on" until it is released. The check reads
    // the requests directly and needs no prepare.
    EXPECT_FALSE(p.check_invert());
    off.reset();
    EXPECT_TRUE(p.check_invert());
}

TEST_F(PuppetMotion, OpacityZeroHidesAndStopsPlacingUntilVisibleAgain)
{
    fixture_t f("{}", {{"STAND", 1.0}});
    implement_t& p = f.puppet();
    auto zero = p.push_opacity(0.0);
    p.prepare_with(nullptr, nullptr);
    EXPECT_EQ(0u, p.alpha);
    // Counted after the first prepare at opacity zero, because the test is about the calls that
    // follow while the puppet stays hidden.
    const int places = f.body->places;
    p.prepare_with(nullptr, nullptr);
    EXPECT_EQ(places, f.body->places);
    zero.reset();
    p.prepare_with(nullptr, nullptr);
    EXPECT_EQ(255u, p.alpha);
    EXPECT_EQ(places + 1, f.body->places);
}

TEST_F(PuppetMotion, TheCameraPullDrawsNearBodiesCloserToTheEye)
{
    // At distance 20 the body is drawn 2 closer. At 6 the same pull would give 4, but it stops at
    // 5, and at 3 the body is already nearer than that and is not moved.
    struct case_t {
        float distance;
        float drawn;
    } cases[] = {{20.0f, 18.0f}, {3.0f, 3.0f}, {6.0f, 5.0f}};
    for (const auto& c : cases) {
        fixture_t f("{}", {{"STAND", 1.0}});
        implement_t& p = f.puppet();
        p.scale_factor[1] = 2.0f;
        p.base_position[2] = c.distance;
        tovel::graphic::rendered_camera_t camera;
        // An identity matrix makes the z coordinate the distance from the eye, which keeps the
        // expected numbers simple.
        camera.combined.m[0][0] = camera.combined.m[1][1] = camera.combined.m[2][2] = camera.combined.m[3][3] = 1.0f;
        p.prepare_with(&camera, nullptr);
        EXPECT_FLOAT_EQ(c.drawn, f.body->placed_position[2]) << c.distance;
        // The scale shrinks in the same ratio as the distance, 2 x 18 / 20 = 1.8, so the body
        // keeps its apparent size.
        EXPECT_FLOAT_EQ(2.0f * c.drawn / c.distance, f.body->placed_scale[1]) << c.distance;
        reset_puppet_state();
    }
}

TEST_F(PuppetMotion, PullOverridesAndMotionPullsDecideThePull)
{
    fixture_t f(R"({"M": {"hero": {"lean": {".A": [[9, 1.0, "stand"]], ".P": 3.0}}}})", {{"STAND", 1.0}});
    implement_t& p = f.puppet();
    EXPECT_FLOAT_EQ(1.0f, p.pull);
    p.play_motion(u8("LEAN"), -1, false, false, 0.0);
    EXPECT_FLOAT_EQ(3.0f, p.pull);
    auto big = std::make_shared<float>(7.0f);
    auto nan = std::make_shared<float>(std::numeric_limits<float>::quiet_NaN());
    p.pull_overrides = std::make_unique<std::vector<std::weak_ptr<float>>>();
    p.pull_overrides->push_back(big);
    // NaN stands for no value. It is added last, so the result of 7 shows that it is passed over
    // and does not win by being the newest.
    p.pull_overrides->push_back(nan);
    p.update_pull();
    EXPECT_FLOAT_EQ(7.0f, p.pull);
    big.reset();
    nan.reset();
    // With both owners gone the pull returns to that of the motion still playing, and the emptied
    // list is freed.
    p.update_pull();
    EXPECT_FLOAT_EQ(3.0f, p.pull);
    EXPECT_FALSE(p.pull_overrides);
    p.set_pull(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(0.0f, p.param_pull);
    p.prepare_with(nullptr, nullptr);
    EXPECT_FALSE(p.has_param());
}

TEST_F(PuppetMotion, EventsFireInTimeOrderWithTheirOwner)
{
    std::vector<std::wstring> sounds;
    // The service is global and the function refers to a local vector, so it has to be reset
    // before the test ends.
    services().play_sound = [&](const wchar_t* name, float) { sounds.push_back(name); };
    fixture_t f(R"({"M": {"hero": {"stand": {".A": [[9, 1.0, "stand"]],
                                             ".E": [[1, 0.2, 7, 1.5], [0, 0.1, "se001"], [0, 0.2, "se002"]]}}}})",
                {{"STAND", 1.0}});
    std::vector<std::pair<std::uint32_t, double>> calls;
    f.puppet().set_event_callback([&](puppet_t* owner, std::uint32_t id, double value) {
        EXPECT_EQ(f.handle.get(), owner);
        calls.emplace_back(id, value);
    });
    // Event times count from the start of the motion, even though the body itself begins at a
    // random point. This step passes 0.1 but not 0.2.
    f.puppet().advance_by(0.15, true);
    EXPECT_EQ(std::vector<std::wstring>{L"se001"}, sounds);
    f.puppet().advance_by(0.1, true);
    EXPECT_EQ((std::vector<std::wstring>{L"se001", L"se002"}), sounds);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(7u, calls[0].first);
    // Without an owner the callback event calls nothing.
    f.puppet().owner = nullptr;
    f.puppet().play_motion(u8("STAND"), -1, false, false, 0.0);
    f.puppet().advance_by(0.5, true);
    EXPECT_EQ(1u, calls.size());
    reset_services();
}

TEST_F(PuppetMotion, AnEventCallbackMayReplaceThePlayerDuringItsWalk)
{
    // Both events are due at 0.1 within the same step, so the second is next in line when the
    // first one's callback runs.
    fixture_t f(R"({"M": {"hero": {"hit": {".A": [[9, 1.0, "stand"]], ".E": [[1, 0.1, 1], [1, 0.1, 2]]},
                                    "fall": [[9, 2.0, "down"]]}}})",
                {{"STAND", 1.0}, {"DOWN", 2.0}});
    std::vector<std::uint32_t> ids;
    f.puppet().set_event_callback([&](puppet_t*, std::uint32_t id, double) {
        ids.push_back(id);
        // This starts another motion from inside the event walk, so the player being walked is
        // replaced while its own code is still on the stack.
        f.puppet().play_motion(u8("FALL"), -1, false, false, 0.0);
    });
    f.puppet().play_motion(u8("HIT"), -1, false, false, 0.0);
    f.body->take();
    f.puppet().advance_by(0.2, true);
    // The replaced player stops its walk: its second event does not fire.
    EXPECT_EQ(std::vector<std::uint32_t>{1}, ids);
    EXPECT_EQ((log_t{"play DOWN"}), f.body->take());
}

TEST_F(PuppetMotion, AccessoryTokensLastForTheMotion)
{
    fixture_t f(R"({"M": {"hero": {"hold": {".A": [[9, 1.0, "stand"]],
                                            ".E": [[4, 0.1, 2], [5, 0.2, 2], [4, 0.3, 2], [6, 0.4, 2, "a"]]}}}})",
                {{"STAND", 1.0}});
    implement_t& p = f.puppet();
    // False asks for the tokens without creating them, so the result is null until an event has
    // made some.
    EXPECT_FALSE(p.accessory_tokens(false));
    p.play_motion(u8("HOLD"), -1, false, false, 0.0);
    p.advance_by(0.15, true);
    accessory_tokens_t* tokens = p.accessory_tokens(false);
    ASSERT_TRUE(tokens);
    // Slots are indexed by accessory number, so accessory 2 needs three of them.
    ASSERT_EQ(3u, tokens->size());
    // Held weakly, because a shared copy would keep the token alive and hide its release.
    std::weak_ptr<std::int32_t> first = (*tokens)[2];
    EXPECT_FALSE(first.expired());
    p.advance_by(0.1, true);
    // The time is now 0.25, and the hide event at 0.2 has released the token.
    EXPECT_TRUE(first.expired());
    p.advance_by(0.1, true);
    ASSERT_TRUE((*p.accessory_tokens(false))[2]);
    // The show event at 0.3 made a new token, which has to end with the motion, as no hide event
    // follows it.
    std::weak_ptr<std::int32_t> second = (*p.accessory_tokens(false))[2];
    p.play_motion(u8("STAND"), -1, false, false, 0.0);
    EXPECT_TRUE(second.expired());
}

TEST(PuppetFace, BaseFaceRequestsForcingAndFallbacks)
{
    face_t face;
    std::vector<void*> applied;
    face.swap = [&](void* t) { applied.push_back(t); };
    // Makes distinct fake addresses. They are only compared and never dereferenced.
    auto tex = [](int i) { return reinterpret_cast<void*>(static_cast<intptr_t>(0x1000 + i)); };
    face.initial_texture = tex(99);
    face.applied_texture = tex(99);
    // Faces 0, 1 and 2 stay without a texture, so choosing them has to go through the fallbacks.
    face.entries.resize(7);
    for (int i : {3, 5, 6}) {
        face.entries[i].texture = tex(i);
    }
    face.entries[4].is_sequence = true;
    face.entries[4].frames = {{0.25, tex(40)}, {0.5, tex(41)}};
    auto table = std::make_shared<face_t::fallback_table_t>();
    (*table)[2] = {0};
    (*table)[1] = {4, 6};
    face.fallbacks = table;

    // With -1 as the base face and no requests, face 5 is shown. The request for -1 below changes
    // nothing.
    face.base_face = {-1, false};
    face.reselect_face();
    EXPECT_EQ(tex(5), face.applied_texture);
    auto none = face.push_face(-1);
    EXPECT_EQ(tex(5), face.applied_texture);
    auto three = face.push_face(3);
    EXPECT_EQ(tex(3), face.applied_texture);
    // Asking again for a face that is already requested returns the same handle.
    EXPECT_EQ(three, face.push_face(3));
    // The true forces the base face, which then wins over the living request for face 3.
    face.base_face = {6, true};
    face.reselect_face();
    EXPECT_EQ(tex(6), face.applied_texture);
    // All requests have to be released, or they would go on overriding the unforced base faces
    // below.
    three.reset();
    none.reset();
    // Face 1 is missing: its fallbacks 4 (a sequence) then 6.
    face.base_face = {1, false};
    face.reselect_face();
    EXPECT_EQ(tex(40), face.applied_texture);
    // The first frame lasts 0.25 s, so 0.05 s runs into the second, and the timer counts down the
    // 0.45 s that remain of its 0.5.
    face.step(0.3);
    EXPECT_EQ(tex(41), face.applied_texture);
    EXPECT_NEAR(0.45, face.frame_timer, 1e-12);
    // Face 2 and its fallback 0 are missing: the material's own texture comes back.
    face.base_face = {2, false};
    face.reselect_face();
    EXPECT_EQ(tex(99), face.applied_texture);
    // Leaving the sequence must also clear it, or later steps would go on swapping its frames in.
    EXPECT_FALSE(face.sequence);
}
