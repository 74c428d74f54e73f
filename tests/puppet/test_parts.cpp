/*
 * Checks what a puppet carries besides its motions: round shadows, trails, locaters, effect bodies
 * and smoke, plus the owner-held timer and watcher nodes. Most cases build a part directly, step
 * it with update, sample, advance or prepare_with, and then read its public fields or the shared
 * vertex batch. The others go through a fixture puppet whose JSON text supplies part names and
 * motions. Services, the effect list and the spawn flag are global, so the cases that touch them
 * put them back themselves, while the PuppetParts teardown resets the puppet state.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/core/has_3d.h"
#include "puppet/model_body.h"
#include "puppet/parts.h"
#include "puppet/puppet.h"
#include "puppet/services.h"
#include "tests/puppet/puppet_test_support.h"

using namespace tovel::puppet;
using puppet_test::fixture_t;
using puppet_test::point_locater_t;
using puppet_test::u8;
using batch_t = tovel::core::ROUND_SHADOW::shadow_t;

namespace {

class PuppetParts : public ::testing::Test {
protected:
    void TearDown() override { reset_puppet_state(); }
};

// Keeps the batch beside the shadow so that a test can read the vertices and indices the shadow
// wrote. Without anchors the shadow lies at the point handed to update.
struct shadow_case_t {
    std::shared_ptr<batch_t> batch = std::make_shared<batch_t>();
    std::unique_ptr<tovel::puppet::shadow_t> shadow;
    explicit shadow_case_t(float size = 1.0f, float aspect = 1.0f, float percent = 100.0f,
                           std::unique_ptr<tovel::puppet::shadow_t::anchors_t> anchors = nullptr)
    {
        const float none[3] = {0, 0, 0};
        shadow = std::make_unique<tovel::puppet::shadow_t>(batch, std::move(anchors), size, none, percent, aspect);
    }
    // One drawn frame: the batch empties and moves to its next generation.
    void frame()
    {
        batch->vertices.clear();
        batch->indices.clear();
        // The count has to move together with the clearing: update writes one quad per generation,
        // so a batch emptied under the same count would not stand for a new frame.
        ++batch->draws;
    }
};

} // namespace

TEST_F(PuppetParts, ShadowStrengthIsDrawnInLayersOfOneQuad)
{
    // The rows fit strength / 255 + 1 layers in whole numbers, with the strength divided among
    // them: 254 stays one layer, while 255 becomes two of 255 / 2 = 127. Each drawn layer costs
    // six indices. Alpha 8 writes none and alpha 9 does, which pins the threshold of visibility.
    struct case_t {
        std::int32_t strength;
        std::int32_t layers;
        std::uint32_t alpha;
        std::size_t indices;
    } cases[] = {{254, 1, 254, 6}, {255, 2, 127, 12}, {0, 1, 0, 0}, {8, 1, 8, 0}, {9, 1, 9, 6}};
    for (const auto& c : cases) {
        shadow_case_t s;
        const float at[3] = {0, 0, 0};
        // The strength comes before update because update writes the indices, and their number
        // depends on the layers.
        s.shadow->set_strength(c.strength);
        s.shadow->update(at, 1.0f, 0.0f);
        EXPECT_EQ(c.layers, s.shadow->layers) << c.strength;
        EXPECT_EQ(c.alpha, s.shadow->colour >> 24) << c.strength;
        EXPECT_EQ(c.indices, s.batch->indices.size()) << c.strength;
    }
    // Darker than one quad: 600 at darkness 1 gives 3 layers of 200.
    shadow_case_t dark(1.0f, 1.0f, 100.0f);
    const float at[3] = {0, 0, 0};
    dark.shadow->update(at, 1.0f, 0.0f);
    // No update follows, so set_strength itself has to split the strength: 600 / 255 + 1 = 3
    // layers, and 600 / 3 = 200.
    dark.shadow->set_strength(600);
    EXPECT_EQ(3, dark.shadow->layers);
    EXPECT_EQ(200u, dark.shadow->colour >> 24);
}

// Size 2 reaches one unit to each side, so the first corner of a shadow at (10, 7, -4) is x 10 - 1
// = 9 and z -4 - 1 = -5. Its height is expected at 0.2 although the point itself is at 7.
TEST_F(PuppetParts, ShadowIsWrittenOncePerBatchGenerationAtItsGroundPoint)
{
    shadow_case_t s(2.0f);
    const float at[3] = {10, 7, -4};
    s.shadow->set_strength(255);
    s.shadow->update(at, 1.0f, 0.0f);
    // The repeated update in the same generation must add nothing. The 12 indices below are two
    // layers of six over the same four vertices, not two quads.
    s.shadow->update(at, 1.0f, 0.0f);
    ASSERT_EQ(4u, s.batch->vertices.size());
    EXPECT_EQ(12u, s.batch->indices.size());
    EXPECT_FLOAT_EQ(9.0f, s.batch->vertices[0].x);
    EXPECT_FLOAT_EQ(0.2f, s.batch->vertices[0].y);
    EXPECT_FLOAT_EQ(-5.0f, s.batch->vertices[0].z);
    s.frame();
    s.shadow->update(at, 1.0f, 0.0f);
    EXPECT_EQ(4u, s.batch->vertices.size());
    // Indices count from the start of the emptied batch; an offset kept from the previous
    // generation would point past its four vertices.
    EXPECT_EQ(0, s.batch->indices[0]);
}

TEST_F(PuppetParts, ShadowDarknessFollowsTheCubeRootOfItsSizeUpToACap)
{
    // The second column is worked out by hand, before the 50 percent is applied: the cube root of
    // 0.125 is 0.5, that of 8 is 2 and is cut to 1.5, and that of 3.375 is exactly the cap. A
    // scale of 0.125 therefore ends at a darkness of 0.25.
    struct case_t {
        float scale;
        float darkness;
    } cases[] = {{1.0f, 1.0f}, {0.125f, 0.5f}, {8.0f, 1.5f}, {3.375f, 1.5f}};
    for (const auto& c : cases) {
        shadow_case_t s(1.0f, 1.0f, 50.0f);
        const float at[3] = {0, 0, 0};
        s.shadow->update(at, c.scale, 0.0f);
        EXPECT_FLOAT_EQ(std::min(1.5f, powf(c.scale, 0.33333334f)) * 0.5f, s.shadow->darkness) << c.scale;
        EXPECT_NEAR(c.darkness * 0.5f, s.shadow->darkness, 1e-6) << c.scale;
    }
}

TEST_F(PuppetParts, OnlyEllipticShadowsFollowTheAngle)
{
    shadow_case_t round(1.0f, 1.0f);
    const float at[3] = {0, 0, 0};
    round.shadow->update(at, 1.0f, 0.0f);
    const float before = round.shadow->vertices[0].x;
    round.shadow->update(at, 1.0f, 1.0f);
    // Compared exactly, since with an aspect of 1 the angle must not enter the calculation; a
    // corner turned by one radian would have another x.
    EXPECT_EQ(before, round.shadow->vertices[0].x);

    shadow_case_t oval(1.0f, 2.0f);
    oval.shadow->update(at, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(-0.5f, oval.shadow->vertices[0].x);
    EXPECT_FLOAT_EQ(-1.0f, oval.shadow->vertices[0].z); // twice as deep as wide
    // A quarter turn takes the corner (-0.5, -1) to (-1, 0.5), so width and depth change places.
    // The tolerance is there because the sine and cosine of a rounded angle are not exact.
    oval.shadow->update(at, 1.0f, 1.5707964f);
    EXPECT_NEAR(-1.0f, oval.shadow->vertices[0].x, 1e-5);
    EXPECT_NEAR(0.5f, oval.shadow->vertices[0].z, 1e-5);
}

TEST_F(PuppetParts, ShadowsLieUnderTheCentreOfTheirAnchorParts)
{
    auto alive = std::make_shared<int>(0);
    auto anchors = [&](std::initializer_list<std::array<float, 3>> points) {
        auto a = std::make_unique<tovel::puppet::shadow_t::anchors_t>();
        for (const auto& p : points)
            a->locaters.push_back(std::make_unique<point_locater_t>(alive, p.data()));
        return a;
    };
    // Far from every anchor, so a shadow that still used the passed point would show up at once.
    const float at[3] = {100, 0, 100};
    shadow_case_t two(1.0f, 1.0f, 100.0f, anchors({{0, 0, 0}, {4, 0, 2}}));
    two.shadow->update(at, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(2.0f, two.shadow->last_ground[0]);
    EXPECT_FLOAT_EQ(1.0f, two.shadow->last_ground[2]);
    EXPECT_FLOAT_EQ(1.0f, two.shadow->last_ground[1]); // the height is raised to 1 with anchors
    // The centre is the plain mean of the points: x (0 + 4 + 2) / 3 = 2 and z (0 + 0 + 6) / 3 = 2.
    shadow_case_t three(1.0f, 1.0f, 100.0f, anchors({{0, 0, 0}, {4, 0, 0}, {2, 0, 6}}));
    three.shadow->update(at, 1.0f, 0.0f);
    EXPECT_NEAR(2.0f, three.shadow->last_ground[0], 1e-5);
    EXPECT_NEAR(2.0f, three.shadow->last_ground[2], 1e-5);
}

TEST_F(PuppetParts, SetShadowNeedsASizeAndALayer)
{
    // Declared before the fixture that gets its address, and so destroyed after it.
    tovel::core::has_3d_t layer;
    fixture_t f("{}", {{"STAND", 1.0}}, 0, true, &layer);
    const float none[3] = {0, 0, 0};
    f.puppet().set_shadow(1.0f, none, 100.0f, 1.0f);
    ASSERT_TRUE(f.puppet().shadow);
    EXPECT_EQ(1u, layer.implementation().round_shadows.size());
    f.puppet().set_shadow(0.0f, none, 100.0f, 1.0f);
    EXPECT_FALSE(f.puppet().shadow);
    // Sets a shadow again so that the negative size has one to remove; otherwise the check would
    // pass on the empty state left by size 0.
    f.puppet().set_shadow(1.0f, none, 100.0f, 1.0f);
    f.puppet().set_shadow(-1.0f, none, 100.0f, 1.0f);
    EXPECT_FALSE(f.puppet().shadow);
    // This fixture gets no layer, and a valid size alone must not create a shadow.
    fixture_t loose("{}", {{"STAND", 1.0}});
    loose.puppet().set_shadow(1.0f, none, 100.0f, 1.0f);
    EXPECT_FALSE(loose.puppet().shadow);
}

namespace {

// Builds a trail between two fixed points, the second two units above the first, so each sample
// has length 2 and points along +y. Tests change the shared parameters through p and pick the
// texture mode and width here.
std::shared_ptr<locus_t> trail(std::shared_ptr<int> alive, std::shared_ptr<locus_param_t> p, std::int32_t mode = 0,
                               float width = 1.0f)
{
    const float a[3] = {0, 0, 0}, b[3] = {0, 2, 0};
    locus_t::style_t style;
    style.mode = mode;
    style.width = width;
    return std::make_shared<locus_t>(std::make_unique<point_locater_t>(alive, a),
                                     std::make_unique<point_locater_t>(alive, b), p, style);
}

} // namespace

TEST_F(PuppetParts, TrailSamplesCarryTheirTimeAlongTheTexture)
{
    auto alive = std::make_shared<int>(0);
    auto p = std::make_shared<locus_param_t>();
    p->fade_time = 10.0;
    auto t = trail(alive, p, 1, 3.0f);
    t->sample(0.0);
    t->sample(0.0); // a zero step only takes the first sample
    EXPECT_EQ(1u, t->samples.size());
    EXPECT_TRUE(t->advance(0.0));
    EXPECT_EQ(0.0, t->age);
    for (int i = 0; i < 3; ++i) {
        // Advancing before sampling gives the samples different ages. With the first one taken at
        // time 0, three rounds make four samples, and the long fade time keeps them all.
        ASSERT_TRUE(t->advance(0.1));
        t->sample(0.1);
    }
    ASSERT_EQ(4u, t->samples.size());
    EXPECT_FLOAT_EQ(2.0f, t->samples[0].length);
    EXPECT_FLOAT_EQ(1.0f, t->samples[0].direction[1]);
    // The vertices are read after an advance, which brings them up to date with the newest sample.
    // Each sample owns two of them, so the fourth sample has strip[6] and strip[7].
    t->advance(0.1);
    // Mode 1: u runs along the trail, 0 at the first sample and the width at the newest.
    EXPECT_FLOAT_EQ(0.0f, t->strip[0].u);
    EXPECT_FLOAT_EQ(3.0f, t->strip[6].u);
    EXPECT_FLOAT_EQ(1.0f, t->strip[7].v);
    EXPECT_EQ(t->strip[6].u, t->glow[6].u);
}

TEST_F(PuppetParts, TrailTextureCoordinatesByMode)
{
    // Expected coordinates of the newest sample's two vertices. In modes 0 and 2 the pair shares
    // v, so the texture runs along the trail in v; in modes 1 and 3 it shares u. Modes 2 and 3
    // have 0 in the shared coordinate where modes 0 and 1 have 1.
    struct case_t {
        std::int32_t mode;
        float u0, v0, u1, v1;
    } cases[] = {{0, 0, 1, 1, 1}, {1, 1, 0, 1, 1}, {2, 1, 0, 0, 0}, {3, 0, 1, 0, 0}};
    for (const auto& c : cases) {
        auto alive = std::make_shared<int>(0);
        auto p = std::make_shared<locus_param_t>();
        p->fade_time = 10.0;
        auto t = trail(alive, p, c.mode);
        t->sample(0.0);
        t->advance(0.5);
        t->sample(0.5);
        t->advance(0.01);
        // The newest sample has e = 1.
        EXPECT_FLOAT_EQ(c.u0, t->strip[2].u) << c.mode;
        EXPECT_FLOAT_EQ(c.v0, t->strip[2].v) << c.mode;
        EXPECT_FLOAT_EQ(c.u1, t->strip[3].u) << c.mode;
        EXPECT_FLOAT_EQ(c.v1, t->strip[3].v) << c.mode;
    }
}

TEST_F(PuppetParts, TrailSamplesFadeAndWidenThenTheTrailEnds)
{
    auto alive = std::make_shared<int>(0);
    auto p = std::make_shared<locus_param_t>();
    // A fade time of zero must end a sample at the first advance instead of dividing by it: its
    // colour is 0 and first_live moves past the single sample.
    p->fade_time = 0.0;
    auto instant = trail(alive, p);
    instant->sample(0.0);
    instant->advance(0.01);
    EXPECT_EQ(0u, instant->strip[0].colour);
    EXPECT_EQ(1, instant->first_live);

    auto q = std::make_shared<locus_param_t>();
    q->life = 0.25;
    q->fade_time = 0.5;
    q->fade_easing = 0;
    q->scale_time = 0.5;
    q->end_scale = 2.0f;
    q->scale_easing = 0;
    q->colour = 0x80102030;
    auto t = trail(alive, q);
    t->sample(0.0);
    // Age 0.25 is the end of the trail's life but half of its fade time, so advance still reports
    // it alive. The checks below only bracket alpha and width, without fixing the exact value.
    EXPECT_TRUE(t->advance(0.25));
    EXPECT_EQ(0x00102030u, t->strip[0].colour & 0x00FFFFFFu);
    EXPECT_GT(t->strip[0].colour >> 24, 0u);
    EXPECT_LT(t->strip[0].colour >> 24, 0x80u);
    EXPECT_EQ(t->strip[0].colour >> 24, t->glow[0].colour >> 24);
    EXPECT_GT(t->strip[1].y, 2.0f); // widening towards twice the length
    t->sample(0.1); // its life is over: no more samples
    EXPECT_EQ(1u, t->samples.size());
    // The age is now 0.55, past both fade_time and scale_time. The trail reports its end, and its
    // width stops at the end scale: 2 * 2 = 4, not beyond.
    EXPECT_FALSE(t->advance(0.3));
    EXPECT_FLOAT_EQ(4.0f, t->strip[1].y);
}

TEST_F(PuppetParts, TrailsBeginOnlyWithALocusDefaultAndFollowTheirParts)
{
    tovel::core::has_3d_t layer;
    // This definition has no .r entry and its event 7 carries no parameters; playing the motion
    // must then leave the puppet without loci.
    fixture_t none(R"({"M": {"hero": {".l": ["root", "tip"], "swing": {".A": [[9, 1.0, "stand"]],
                                                                   ".E": [[7, 0.0]]}}}})",
                   {{"STAND", 1.0}}, 0, true, &layer);
    none.puppet().play_motion(u8("SWING"), -1, false, false, 0.0);
    EXPECT_FALSE(none.puppet().loci);
    reset_puppet_state();

    fixture_t f(R"({"M": {"hero": {".l": ["root", "tip"], ".r": [0, 1],
                                   "swing": {".A": [[9, 1.0, "stand"]], ".E": [[7, 0.0, -1, 1e300, -1, 1.0, 20,
                                                                                0.5, 20, 0.5, 1.0, 100000]]}}}})",
                {{"STAND", 1.0}}, 60, true, &layer);
    // The fixture body uses a part's number as its x position. From root at 1 to tip at 3 the
    // trail is 2 long; taking ROOT for root would give 3, so the length below also shows that
    // names keep their case.
    f.body->parts["ROOT"] = std::make_shared<int>(0);
    f.body->parts["root"] = std::make_shared<int>(1);
    f.body->parts["tip"] = std::make_shared<int>(3);
    f.puppet().play_motion(u8("SWING"), -1, false, false, 0.0);
    ASSERT_TRUE(f.puppet().loci);
    ASSERT_EQ(1u, f.puppet().loci->list.size());
    // Within this test the local name hides the trail() helper. The shared pointer keeps the trail
    // readable even after the list has dropped it.
    auto trail = f.puppet().loci->list.front();
    EXPECT_EQ(trail, f.puppet().locater_list()->locus.lock());
    // A huge sample rate is capped: one frame of 0.1 s runs 24 sub-steps, not 10000.
    f.body->updates = 0;
    f.puppet().advance_by(0.1, true);
    EXPECT_EQ(24, f.body->updates);
    ASSERT_FALSE(trail->samples.empty());
    EXPECT_FLOAT_EQ(2.0f, trail->samples[0].length);
    // Once the motion ends the trail is no longer current; faded out, it is dropped.
    f.puppet().play_motion(u8("STAND"), -1, false, false, 0.0);
    for (int i = 0; i < 10; ++i)
        f.puppet().advance_by(0.1, true);
    EXPECT_TRUE(f.puppet().loci->list.empty());
}

TEST_F(PuppetParts, LocatersOfAPuppetAnswerIdentityValuesOnceItIsGone)
{
    // Declared outside the block so that it outlives the fixture and its puppet; the last check
    // asks it when both are gone.
    std::unique_ptr<locater_t> kept;
    {
        fixture_t f(R"({"M": {"hero": {".l": ["hand"]}}})", {{"STAND", 1.0}});
        f.body->parts["hand"] = std::make_shared<int>(5);
        kept = f.puppet().locater_at(0);
        ASSERT_TRUE(kept);
        EXPECT_FLOAT_EQ(5.0f, kept->position()[0]);
        // The .l list names a single part, so index 1 has no locater and gives null.
        EXPECT_FALSE(f.puppet().locater_at(1));
        reset_puppet_state();
    }
    EXPECT_FLOAT_EQ(0.0f, kept->position()[0]);
}

TEST_F(PuppetParts, ModelBodiesTurnTheShortWayAndSnap)
{
    // NaN stands for an angle not set yet, which takes the target at once. A set angle moves by at
    // most speed times time, here 5 / 60 or about 0.083.
    float angle = std::numeric_limits<float>::quiet_NaN();
    turn_towards(angle, 1.0f, 1.0 / 60, 5.0f);
    EXPECT_EQ(1.0f, angle);
    angle = 0.0f;
    turn_towards(angle, 3.14159265f, 1.0 / 60, 5.0f);
    EXPECT_LT(angle, 0.0f); // from 0 to pi the shortest way is negative
    EXPECT_NEAR(-3.14159265f * 5.0f / 60.0f, angle, 1e-5);
    int steps = 1;
    // The loop ends on exact equality, so the turn has to land on the target value itself,
    // although it comes from the negative side. At full speed pi would take about 38 steps;
    // needing more than 50 shows that it slows down near the end. The limit of 1000 stops a turn
    // that never arrives.
    while (angle != 3.14159265f && steps < 1000) {
        turn_towards(angle, 3.14159265f, 1.0 / 60, 5.0f);
        ++steps;
    }
    EXPECT_LT(steps, 1000);
    EXPECT_GT(steps, 50);
}

namespace {

// Writes each call into a log owned by the test, including its own making and destruction, so the
// order of spawn, changes and release can be checked. The log must outlive the effect, because the
// destructor writes to it.
struct recorded_effect_t : spawned_effect_t {
    std::vector<std::string>* log;
    explicit recorded_effect_t(std::vector<std::string>* l) : log(l) { log->push_back("spawn"); }
    ~recorded_effect_t() override { log->push_back("release"); }
    void set_position(const float*) override { log->push_back("position"); }
    void set_size(float) override { log->push_back("size"); }
};

} // namespace

TEST_F(PuppetParts, EffectBodiesSpawnAboveAlpha16AndFollowThePuppet)
{
    std::vector<std::string> log;
    std::vector<effect_request_t> requests;
    services().spawn_effect = [&](const effect_request_t& r, bool class_switch) {
        requests.push_back(r);
        EXPECT_TRUE(class_switch);
        return std::unique_ptr<spawned_effect_t>(new recorded_effect_t(&log));
    };
    puppet_t handle;
    make_effect_puppet(handle, nullptr, 42, false, 7, 2.0f, 0.5f, 0.25f, 1);
    implement_t& p = *handle.raw;
    EXPECT_TRUE(p.definition->motions.empty());
    // Exactly 16 of 255 must not spawn yet. Dropping the token takes this opacity off again, and
    // the next prepare_with makes the effect.
    auto faint = p.push_opacity(16.0 / 255.0);
    p.prepare_with(nullptr, nullptr);
    EXPECT_TRUE(log.empty());
    faint.reset();
    p.prepare_with(nullptr, nullptr);
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(42, requests[0].id);
    EXPECT_EQ(7, requests[0].param_int);
    EXPECT_FLOAT_EQ(2.0f, requests[0].scale[0]);
    log.clear();
    // Nothing has changed since the last call, so nothing may be passed on; after the move below,
    // the position alone is.
    p.prepare_with(nullptr, nullptr);
    EXPECT_TRUE(log.empty());
    p.base_position[0] = 1.0f;
    p.prepare_with(nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"position"}, log);
    auto hide = p.push_opacity(0.0);
    p.prepare_with(nullptr, nullptr);
    EXPECT_EQ("release", log.back());
    // The spawn function captures this test's locals by reference and would be left dangling in
    // the global services once they are gone.
    reset_services();
}

#include "puppet/general_nodes.h"

// Both nodes release what they hold and leave their owner when their condition is met: the timer
// after its counted time, the watcher when its object is gone.
TEST(GeneralNodes, UnsellHoldsForItsTimeAndWatcherWhileItsObjectLives)
{
    tovel::suicider::owner_t owner;
    auto kept = std::make_shared<int>(1);
    std::weak_ptr<int> watch_kept = kept;
    auto timer = std::make_shared<tovel::general::unsell_t>(0.1);
    timer->held.push_back(kept);
    tovel::suicider::add_to_owner(owner, timer);
    std::weak_ptr<tovel::general::unsell_t> weak_timer = timer;
    // From here the owner alone keeps the timer alive, so an expired weak pointer later means that
    // the timer has left its owner.
    timer.reset();
    kept.reset();
    tovel::advancer::state_t record;
    record.running = 1;
    record.paused = 1;
    record.advance_time = 1.0;
    weak_timer.lock()->advance(record);
    EXPECT_FALSE(watch_kept.expired()); // no counting while time stands
    record.paused = 0;
    record.advance_time = 0.06;
    weak_timer.lock()->advance(record);
    EXPECT_FALSE(watch_kept.expired());
    // The second step brings the count to 0.12, past 0.1. The locked pointer keeps the timer alive
    // until the call has returned and is gone at the end of the statement, so both checks below
    // can see the expiry.
    weak_timer.lock()->advance(record);
    EXPECT_TRUE(watch_kept.expired());
    EXPECT_TRUE(weak_timer.expired());

    auto watched = std::make_shared<int>(2);
    auto value = std::make_shared<int>(3);
    std::weak_ptr<int> watch_value = value;
    auto watcher = std::make_shared<tovel::general::watcher_1_t>(watched);
    watcher->held.push_back(value);
    value.reset();
    tovel::suicider::add_to_owner(owner, watcher);
    std::weak_ptr<tovel::general::watcher_1_t> weak_watcher = watcher;
    watcher.reset();
    weak_watcher.lock()->advance(record);
    EXPECT_FALSE(watch_value.expired());
    // Works only if the watcher does not keep the object alive itself; the next advance notices
    // the loss and frees the held value.
    watched.reset();
    weak_watcher.lock()->advance(record);
    EXPECT_TRUE(watch_value.expired());
    EXPECT_TRUE(weak_watcher.expired());
}

// Four seconds of steps with a fade of 0.05 s leave about five samples visible at a time. The
// loose bound of 200 leaves room for faded samples to be dropped in batches, with first_live
// marking where the visible ones begin.
TEST_F(PuppetParts, ALongTrailDropsItsFadedSamples)
{
    auto alive = std::make_shared<int>(0);
    auto p = std::make_shared<locus_param_t>();
    p->fade_time = 0.05;
    auto t = trail(alive, p);
    for (int i = 0; i < 400; ++i) {
        t->sample(0.01);
        ASSERT_TRUE(t->advance(0.01));
    }
    // Only the samples still fading are kept (about 0.05 s of them), with their vertex pairs.
    EXPECT_LT(t->samples.size(), 200u);
    EXPECT_EQ(t->samples.size() * 2, t->strip.size());
    EXPECT_EQ(t->samples.size() * 2, t->glow.size());
    EXPECT_LE(static_cast<std::size_t>(t->first_live), t->samples.size());
    EXPECT_GT(t->strip.back().colour >> 24, 0u);
}

#include "effect_engine/effect.h"

TEST_F(PuppetParts, TheGameSmokeSpawnsPuffsAndBurstsWithTheClassSwitchHeld)
{
    // Puts the default services in place, whose smoke functions are the ones tested here.
    reset_services();
    ReleaseAllEffects();
    ASSERT_TRUE(services().smoke_puff);
    ASSERT_TRUE(services().smoke_burst);
    g_effectMask2Spawn = false;
    const std::uint32_t before = LiveEffectCount();
    const float at[3] = {1.0f, 2.0f, 3.0f};
    // A puff is a smoke column of its own; a burst puts its puffs into the billboard list.
    services().smoke_puff(at, 2.0f);
    const std::uint32_t puffed = LiveEffectCount();
    EXPECT_EQ(before + 1, puffed);
    EXPECT_FALSE(g_effectMask2Spawn);
    services().smoke_burst(at, 2.0f);
    EXPECT_GT(LiveEffectCount(), puffed);
    EXPECT_FALSE(g_effectMask2Spawn);
    // Repeats the puff with the flag already set: the call has to restore the value it found, not
    // simply clear it.
    g_effectMask2Spawn = true;
    services().smoke_puff(at, 1.0f);
    EXPECT_TRUE(g_effectMask2Spawn);
    // The flag is global and the fixture's teardown does not name it, so it is cleared here for
    // the tests that follow.
    g_effectMask2Spawn = false;
    ReleaseAllEffects();
}
