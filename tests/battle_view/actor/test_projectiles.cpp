// Projectiles: timing, segments (ends, swap, self, fixed distant end), launch order and muting, the
// parameters (player numbers, integers, signs), the flash and the flying objects.
#include <cmath>

#include "actor_test_support.h"

#include "battle_view/actor/flash.h"
#include "battle_view/actor/projectiles.h"
#include "engine/core/rendered_camera.h"

namespace {

using namespace actor_test;

// Runs effect commands against a fake spawn service and reads back what they asked for. A test
// writes its records to the table, launches one by id at some target cells, and finds each spawn
// request in seen_ together with the sound level at that moment, which is how muting becomes
// visible. Segments and timing are also called directly, without a command. The flying objects are
// started on the core and followed by stepping the clock to chosen moments of the flight.
struct launch_seen_t {
    std::int32_t id;
    vec3 position, target;
    float yaw, scale, a, b;
    std::int32_t sound;
};

inline effectinf_t effect(std::int32_t id, std::int32_t spawn, std::uint32_t flags = 0)
{
    // Fields not set here keep their value-initialised defaults, so a test sets only what its case
    // depends on.
    effectinf_t r{};
    r.id = id;
    r.effect = spawn;
    r.flags = flags;
    r.scale = 1.0f;
    r.near_height = std::nanf("");
    r.far_height = std::nanf("");
    return r;
}

class ProjectileTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        auto& s = side_services();
        // Both levels are reported from the single sound_ and only the first one is stored back,
        // so a mute followed by a restore shows up as sound_ going to 0 and returning to 10000.
        s.get_levels = [this](std::int32_t& a, std::int32_t& b) {
            a = sound_;
            b = sound_;
        };
        s.set_levels = [this](std::int32_t a, std::int32_t) { sound_ = a; };
        s.prime_effects = [this] { ++primes_; };
        s.spawn_effect = [this](const EffectSpawnRequest& r, bool, bool) {
            seen_.push_back({r.id,
                             {r.position[0], r.position[1], r.position[2]},
                             {r.target[0], r.target[1], r.target[2]},
                             r.rotation[0],
                             r.scale,
                             r.param1,
                             r.param2,
                             sound_});
            // No held effect is handed back, so the launch code has to cope with a null result for
            // each spawn.
            return std::unique_ptr<held_effect_t>();
        };
        player_data_id_source() = [this] { return player_; };
        // The eye on the floor's centre distant above: the pull moves points only by 0.5 along it.
        std::fill(tovel::graphic::rendered_camera().eye, tovel::graphic::rendered_camera().eye + 3, 0.0f);
    }
    void TearDown() override
    {
        // The source set in SetUp captures this fixture; left in place, it would read player_ from
        // a destroyed object in a later test.
        player_data_id_source() = [] { return 0; };
        ActorTest::TearDown();
    }

    void write(const std::vector<effectinf_t>& records)
    {
        write_table<effectinf_t>(folder_, L"btEffect", records);
        // Reset after the file is written, so the next lookup loads these records and not the ones
        // from an earlier write.
        effectinf_table().reset();
    }

    void launch(std::int32_t id, std::uint32_t direction, std::vector<grid_float_t> targets, adjust_t adjust = {})
    {
        // The command takes pointers to the cells. They point into the by-value targets parameter,
        // which lives until launch returns, after the step that runs the command; the loop must go
        // by reference or the pointers would be to dead copies.
        std::vector<const grid_float_t*> list;
        for (auto& t : targets)
            list.push_back(&t);
        run(facade_->make_effect_command(id, &user_, direction, list, {}, {}, std::move(adjust)));
        step();
    }

    // The point as the request holds it after the 0.5 pull towards the eye at the origin.
    static vec3 pulled(vec3 p)
    {
        // The pull also changes a scale; only the moved point matters here, so the scale is thrown
        // away.
        float s = 1.0f;
        float a[3] = {p.x, p.y, p.z};
        pull_toward_camera(a, s);
        return {a[0], a[1], a[2]};
    }

    effect_user_t user_{{2, 5, 3, 6}, 0, 0};
    std::vector<launch_seen_t> seen_;
    std::int32_t sound_ = 10000;
    int primes_ = 0;
    std::int32_t player_ = 0;
};

TEST_F(ProjectileTest, OneLaunchIsHeardAndTheOthersAreMutedAndPrimed)
{
    write({effect(1, 300), effect(2, 300, effect_flag_last_first)});
    // Column 6 goes out first at level 0 and the third spawn is the one heard. The level must be
    // back at 10000 afterwards, and the three launches share one priming.
    launch(1, 2, {{5, 1}, {6, 1}, {7, 1}});
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_NEAR(seen_[0].position.x, pulled({tovel::stratum::grid_axis_to_world(6, 10, false), 0, tovel::stratum::grid_axis_to_world(1, 10, true)}).x,
                1e-4);
    EXPECT_EQ(seen_[0].sound, 0) << "the second first, muted";
    EXPECT_EQ(seen_[1].sound, 0);
    EXPECT_EQ(seen_[2].sound, 10000) << "then the first at normal volume";
    EXPECT_EQ(primes_, 1);
    EXPECT_EQ(sound_, 10000);

    seen_.clear();
    // With the last-first flag the order is 7, 6, 5 and the heard one moves to the front.
    launch(2, 2, {{5, 1}, {6, 1}, {7, 1}});
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0].sound, 10000) << "the last first";
    EXPECT_NEAR(seen_[0].position.x, pulled({tovel::stratum::grid_axis_to_world(7, 10, false), 0, tovel::stratum::grid_axis_to_world(1, 10, true)}).x, 1e-4);
    EXPECT_EQ(seen_[1].sound, 0);
    EXPECT_NEAR(seen_[2].position.x, pulled({tovel::stratum::grid_axis_to_world(5, 10, false), 0, tovel::stratum::grid_axis_to_world(1, 10, true)}).x, 1e-4)
        << "then backwards to the first";
}

TEST_F(ProjectileTest, EndsAndTheAdjustFunction)
{
    // Without the swap flag the request runs from the target cell to the user; with it, from the
    // user to the target cell.
    write({effect(1, 300), effect(2, 300, effect_flag_swap)});
    const vec3 moved{1.0f, 2.0f, 3.0f};
    // Replaces the user's end only: the target cell's end is still checked against its plain grid
    // position.
    auto adjust = [&](vec3& p) { p = moved; };
    launch(1, 2, {{8, 5}}, adjust);
    ASSERT_EQ(seen_.size(), 1u);
    const vec3 user_side = pulled(moved);
    EXPECT_NEAR(seen_[0].target.x, user_side.x, 1e-4) << "the user side is the second point";
    EXPECT_NEAR(seen_[0].position.x, pulled({tovel::stratum::grid_axis_to_world(8, 10, false), 0,
                                             tovel::stratum::grid_axis_to_world(5, 10, true)})
                                         .x,
                1e-4);
    launch(2, 2, {{8, 5}}, adjust);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_NEAR(seen_[1].position.x, user_side.x, 1e-4) << "swapped: the user side comes first";
}

TEST_F(ProjectileTest, SelfSegmentsAndFixedFarEnds)
{
    auto self = effect(1, 300, effect_flag_self);
    self.far_distance = 2.0f;
    auto fixed = effect(2, 300, effect_flag_far_fixed);
    fixed.far_distance = 1.0f;
    write({self, fixed});
    const effect_user_t user{{2, 5, 3, 6}, 0, 0};
    // A self segment needs no targets: the empty list still yields one, from the user along
    // direction 2. Called directly, the points are compared without the pull, so 2 cells of 5
    // units give 10.
    auto segments = effect_segments(*find_effectinf(1), user, 2, {}, {}, {});
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_NEAR(segments[0].second.x - segments[0].first.x, 10.0f, 1e-4) << "2 cells to the right";
    EXPECT_NEAR(segments[0].second.z, segments[0].first.z, 1e-4);

    // The target is 3 columns and 3 rows from the user, yet only its direction counts with the
    // fixed flag.
    grid_float_t diagonal{5.0f, 8.0f};
    segments = effect_segments(*find_effectinf(2), user, 8, {&diagonal}, {}, {});
    ASSERT_EQ(segments.size(), 1u);
    const float dx = (segments[0].second.x - segments[0].first.x) / 5.0f;
    const float dz = (segments[0].second.z - segments[0].first.z) / 5.0f;
    // The distance counts grid steps, not length: 1 step moves one cell on both axes, so the
    // length is the root of 2, about 1.41 cells, not the 4.24 to the target.
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), std::sqrt(2.0f), 1e-4) << "one diagonal step";
}

TEST_F(ProjectileTest, ParametersFromThePlayerTimeAndIntegers)
{
    auto partner = effect(1, 300, effect_flag_b_partner);
    auto partner_round = effect(2, 300, effect_flag_b_partner | effect_flag_round_ten);
    auto ints = effect(3, 300, effect_flag_a_int | effect_flag_b_int);
    ints.param_a = 2.9f;
    ints.param_b = -3.7f;
    auto timed = effect(4, 300, effect_flag_a_is_time | effect_flag_per_cell);
    timed.time0 = 0.1;
    timed.time1 = 1.0;
    auto player = effect(5, 300, effect_flag_a_player_round | effect_flag_round_ten);
    write({partner, partner_round, ints, timed, player});
    player_ = 20;
    launch(1, 2, {{5, 5}});
    // The partner of 20 is 10.
    EXPECT_FLOAT_EQ(seen_.back().b, 10.0f);
    player_ = 15;
    launch(2, 2, {{5, 5}});
    // Rounding comes before the partner is looked up: 15 becomes 10, whose partner is 20.
    EXPECT_FLOAT_EQ(seen_.back().b, 20.0f) << "15 lowered to 10";
    launch(3, 2, {{5, 5}});
    EXPECT_FLOAT_EQ(seen_.back().a, 2.0f);
    // The conversion cuts towards zero, so -3.7 gives -3, where rounding down would give -4.
    EXPECT_FLOAT_EQ(seen_.back().b, -3.0f);
    launch(4, 2, {{6, 5}});
    EXPECT_NEAR(seen_.back().a, 0.4f, 1e-5) << "0.1 a cell over 4 cells";
    const grid_rect_t area{2, 5, 3, 6};
    const grid_float_t distant{6, 5};
    const auto t = effect_timing(4, &area, &distant);
    // The flight time is added to the record's own time: 1.0 + 4 x 0.1 = 1.4.
    EXPECT_NEAR(t.t[1], 1.4, 1e-6);
    launch(5, 2, {{5, 5}});
    // The player is still 15, and without the partner flag the rounded number 10 is passed as it
    // is.
    EXPECT_FLOAT_EQ(seen_.back().a, 10.0f);
    // An id without a record gives zero times instead of failing.
    EXPECT_DOUBLE_EQ(effect_timing(99, &area, &distant).t[3], 0.0);
}

TEST_F(ProjectileTest, SignsFollowTheHeading)
{
    auto signs = effect(1, 300, effect_flag_a_sign | effect_flag_b_sign);
    signs.param_a = 2.0f;
    signs.param_b = 3.0f;
    write({signs});
    // The user stands in column 2, so column 0 lies to its left and column 8 to its right. Both
    // launches pass direction 2, so the sign comes from the positions and not from that argument.
    launch(1, 2, {{0, 5}});
    EXPECT_FLOAT_EQ(seen_.back().a, -2.0f) << "towards negative x";
    EXPECT_FLOAT_EQ(seen_.back().b, -3.0f);
    launch(1, 2, {{8, 5}});
    EXPECT_FLOAT_EQ(seen_.back().a, 2.0f);
}

TEST_F(ProjectileTest, TheFlashLaunch)
{
    auto flash = effect(1, 65536);
    flash.param_a = 0.0f;
    flash.param_b = 0.3f;
    write({flash});
    launch(1, 2, {{5, 5}});
    // Effect number 65536 never reaches the spawn service; it makes a white_t node in the core
    // instead.
    EXPECT_TRUE(seen_.empty());
    tovel::Interface::white_t* white = nullptr;
    for (const auto& n : core_->owned())
        if (auto* w = dynamic_cast<tovel::Interface::white_t*>(n.get()))
            white = w;
    ASSERT_TRUE(white);
    EXPECT_EQ(white->speed, flash_fast);
    EXPECT_FLOAT_EQ(float(white->fade_out), 0.3f) << "B is read as a float";
}

TEST_F(ProjectileTest, TheThrownItemSwellsAtMidFlight)
{
    EffectSpawnRequest r;
    r.position[0] = 10.0f;
    r.target[0] = -10.0f;
    r.param1 = 1.0f;
    r.scale = 1.0f;
    auto fly = std::make_shared<fly_appearance_t>(core_.get(), &layer_, r);
    fly->start(fly);
    std::weak_ptr<fly_appearance_t> watch = fly;
    auto* body = fly->puppet->get();
    // The started flight keeps itself alive, so once this handle is dropped the weak pointer
    // expires when the flight ends. The raw body pointer is good only until then, which is why
    // nothing reads it after the last step.
    fly.reset();
    steps(1, 0.001);
    EXPECT_NEAR(body->scale_factor[0], 1.0f, 0.01f);
    steps(1, 0.499);
    // 0.001 + 0.499 is half of the 1.0 s flight: the size peaks at 1.25 and x is midway between 10
    // and -10.
    EXPECT_NEAR(body->scale_factor[0], 1.25f, 1e-4);
    EXPECT_NEAR(body->base_position[0], 0.0f, 1e-4);
    steps(1, 0.4999);
    EXPECT_NEAR(body->scale_factor[0], 1.0f, 0.01f);
    steps(1, 0.01);
    EXPECT_TRUE(watch.expired()) << "the flight is over";
}

TEST_F(ProjectileTest, TheWeaponFliesOutStraightAndArcsBack)
{
    EffectSpawnRequest r;
    r.position[0] = 10.0f;
    r.target[0] = -10.0f;
    // Here the first parameter is the time of the outward flight and the second the height of the
    // return arc.
    r.param1 = 0.4f;
    r.param2 = 4.0f;
    r.scale = 1.0f;
    auto fly = std::make_shared<fly_temari_t>(core_.get(), &layer_, r, 0);
    fly->start(fly);
    std::weak_ptr<fly_temari_t> watch = fly;
    auto* body = fly->puppet->get();
    fly.reset();
    steps(1, 0.2);
    EXPECT_NEAR(body->base_position[0], 0.0f, 1e-4);
    EXPECT_NEAR(body->base_position[1], 0.0f, 1e-4) << "straight out";
    // The clock is at 0.7, which is 0.4 out plus 0.3 back. The next step takes it to 1.01, just
    // past the end of the return at 1.0.
    steps(1, 0.5);
    EXPECT_NEAR(body->base_position[0], 0.0f, 1e-3) << "half way back after 0.3 of 0.6 s";
    EXPECT_NEAR(body->base_position[1], 4.0f, 1e-3) << "on the arc";
    steps(1, 0.31);
    EXPECT_TRUE(watch.expired());
    steps(1, 0.01);
}

TEST_F(ProjectileTest, ZeroOrNaNFlightTimesEndAtOnce)
{
    // A NaN compares false with everything, so a plain check of elapsed time against it would
    // never end the flight. One step must be enough for all three values.
    for (float a : {0.0f, -1.0f, std::nanf("")}) {
        EffectSpawnRequest r;
        r.param1 = a;
        auto fly = std::make_shared<fly_puppet_t>(core_.get(), &layer_, r, 'M', L"X", u8"");
        fly->start(fly);
        std::weak_ptr<fly_puppet_t> watch = fly;
        fly.reset();
        step();
        EXPECT_TRUE(watch.expired()) << a;
    }
}

TEST(ProjectilePull, NearPointsStayAndFarOnesComeHalfAUnitNearer)
{
    auto& eye = tovel::graphic::rendered_camera().eye;
    // The eye is shared by all tests and this one has no fixture to place it, so it is set here.
    std::fill(eye, eye + 3, 0.0f);
    float close_by[3] = {4.0f, 0.0f, 0.0f};
    float s = 1.0f;
    pull_toward_camera(close_by, s);
    EXPECT_FLOAT_EQ(close_by[0], 4.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    float distant[3] = {0.0f, 0.0f, 20.0f};
    pull_toward_camera(distant, s);
    EXPECT_FLOAT_EQ(distant[2], 19.5f);
    // The scale shrinks by the same ratio as the distance, 19.5 / 20 = 0.975, so the object keeps
    // its apparent size on the screen.
    EXPECT_FLOAT_EQ(s, 0.975f);
}

} // namespace
