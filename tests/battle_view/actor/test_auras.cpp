// Auras: switches and re-creation, periods, the opacity threshold, ring colours by kind, pre-run
// registration and the spawn-class switch, the resident effect and the angry marks.
#include <cmath>

#include "actor_test_support.h"

#include "battle_view/actor/auras.h"
#include "battle_view/actor/icons.h"
#include "battle/system/actor_records.h"
#include "battle_view/system/view_link.h"
#include "engine/core/rendered_camera.h"

namespace {

using namespace actor_test;

// One record per call of the ring service, in call order. The ring's position is not kept; tests
// compare the rest.
struct ring_t {
    ring_kind_t kind;
    std::int32_t value;
    float radius, size;
    bool class_switch;
};

// A held effect that writes down what it is told.
struct recorded_effect_t : held_effect_t {
    // Unregistered by default: this is the state in which the aura itself advances the effect,
    // which the resident test counts.
    bool registered_ = false;
    bool in_table_ = true;
    // Both pointers lead into the fixture, which owns the data. They are used unchecked, so they
    // must be set before an aura gets the effect.
    std::vector<std::int32_t>* alphas = nullptr;
    int* advances = nullptr;
    bool registered() const override { return registered_; }
    bool in_table() const override { return in_table_; }
    void set_alpha(std::int32_t a) override { alphas->push_back(a); }
    void set_position(const float*) override {}
    void set_scale(float) override {}
    bool advance(double) override
    {
        ++*advances;
        return true;
    }
};

// Puts recorders in place of the ring and effect services, so that what an aura emits can be read
// back as plain data.
class AuraTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        // Record 38 names effect 500, which the resident test expects to be spawned; record 90 has
        // the fixed scale 3 behind the radius test, and record 36 leaves its scale unset.
        write_table<singlyinf_t>(folder_, L"btSingly",
                                 {singly(33, 1), singly(36, 1), singly(38, 500, NAN, 2.0f), singly(90, 1, NAN, 3.0f),
                                  singly(91, 1), singly(98, 1)});
        singlyinf_table().reset();
        side_services().aura_ring = [this](ring_kind_t kind, std::int32_t value, const float*, float radius, float size,
                                           bool class_switch) {
            rings_.push_back({kind, value, radius, size, class_switch});
        };
        // Each request's id is noted, but an effect object is returned only when the caller asks
        // to keep it; otherwise the result is null.
        side_services().spawn_effect = [this](const EffectSpawnRequest& r, bool, bool keep) {
            spawned_.push_back(r.id);
            std::unique_ptr<held_effect_t> out;
            if (keep) {
                auto e = std::make_unique<recorded_effect_t>();
                e->alphas = &alphas_;
                e->advances = &advances_;
                out = std::move(e);
            }
            return out;
        };
    }

    // The body combines its requests when it is prepared for drawing.
    static void prepare(actor_t& a) { a.puppet()->get()->prepare_with(nullptr, nullptr); }

    // Rings pile up over a whole test, so tests that count per case clear the list first.
    std::vector<ring_t> rings_;
    // The alphas of every kept effect go into one list; a test that reads it should have a single
    // such effect.
    std::vector<std::int32_t> spawned_, alphas_;
    int advances_ = 0;
};

// The slot in auras has the number of the kind. Switching on an occupied slot replaces the aura
// instead of updating it, so the running timer is lost and a ring appears on the next step.
TEST_F(AuraTest, SwitchingOnTwiceMakesANewAuraThatEmitsAtOnce)
{
    auto a = add(1, 2);
    a->set_aura({5, 1.0f, 1.0f}, true);
    // A weak pointer, so the test does not keep the old aura alive itself: it can expire only if
    // the actor's slot was the last owner.
    std::weak_ptr<aura_t> first = a->auras[5];
    step();
    ASSERT_EQ(rings_.size(), 1u);
    EXPECT_EQ(rings_[0].kind, ring_kind_t::red);
    step();
    EXPECT_EQ(rings_.size(), 1u) << "the next ring waits its period";

    a->set_aura({5, 1.0f, 1.0f}, true);
    EXPECT_TRUE(first.expired()) << "the second switch destroys the first aura";
    step();
    EXPECT_EQ(rings_.size(), 2u) << "the new aura's timer starts at 0";

    a->set_aura({5, 1.0f, 1.0f}, false);
    EXPECT_FALSE(a->auras[5]);
    steps(30);
    EXPECT_EQ(rings_.size(), 2u);
}

// The counts include the ring emitted on the first step, because a new timer starts at 0: kind 6
// gives that one and three more.
TEST_F(AuraTest, PeriodsByKind)
{
    struct case_t {
        std::int32_t kind;
        std::size_t rings_in_a_second;
    } cases[] = {{1, 10}, {5, 12}, {6, 4}, {13, 7}, {14, 10}};
    UNIT_ID unit = 1;
    for (const auto& c : cases) {
        rings_.clear();
        auto a = add(unit++, 2);
        a->set_aura({c.kind, 1.0f, 1.0f}, true);
        // 0.5 ms more than a second, so the emission at 1 s is not lost to rounding.
        for (int i = 0; i < 60; ++i)
            step(1.0 / 60.0 + 1e-5);
        EXPECT_EQ(rings_.size(), c.rings_in_a_second) << "kind " << c.kind;
        // The actor stays in the view, so an aura left on would add its rings to the next case's
        // count.
        a->set_aura({c.kind, 1.0f, 1.0f}, false);
    }
}

// The timer restarts even when the ring is held back. An actor that becomes visible again
// therefore waits out the period instead of emitting at once.
TEST_F(AuraTest, NearlyTransparentActorsShowNoRingsButKeepThePeriod)
{
    auto a = add(1, 2);
    // The factor lasts as long as this handle. Taking or releasing it reaches the body's opacity
    // only at the next prepare, hence the call after each change.
    auto faint = a->add_opacity_factor(0.25);
    prepare(*a);
    a->set_aura({2, 1.0f, 1.0f}, true);
    step();
    EXPECT_TRUE(rings_.empty()) << "opacity 0.25 is not enough";
    faint.reset();
    prepare(*a);
    step();
    EXPECT_TRUE(rings_.empty()) << "the timer was set to the period";
    steps(6);
    EXPECT_EQ(rings_.size(), 1u);
}

TEST_F(AuraTest, RingsByKindCarryTheirColourAndSizes)
{
    // Kinds 4 and 8 are absent because they make an effect and marks instead of rings. Values
    // follow no formula: kinds 14, 20 and 21 share the element ring with 0, 6 and 12.
    struct case_t {
        std::int32_t kind;
        ring_kind_t ring;
        std::int32_t value;
        float size_factor;
    } cases[] = {{1, ring_kind_t::smoke, 0, 0.7f},   {2, ring_kind_t::watery, 0, 1.2f},
                 {3, ring_kind_t::smoke, 0, 0.7f},   {5, ring_kind_t::red, 0, 1.2f},
                 {6, ring_kind_t::pulse, 4, 1.2f},   {7, ring_kind_t::pulse, 1, 1.2f},
                 {9, ring_kind_t::pulse, 3, 1.2f},   {10, ring_kind_t::pulse, 2, 1.2f},
                 {11, ring_kind_t::pulse, 6, 1.2f},  {12, ring_kind_t::pulse, 7, 1.2f},
                 {13, ring_kind_t::evasion, 0, 1.2f}, {14, ring_kind_t::element, 0, 1.2f},
                 {20, ring_kind_t::element, 6, 1.2f}, {21, ring_kind_t::element, 12, 1.2f}};
    UNIT_ID unit = 1;
    for (const auto& c : cases) {
        rings_.clear();
        auto a = add(unit++, 2);
        a->set_aura({c.kind, 1.0f, 2.0f}, true);
        step();
        ASSERT_EQ(rings_.size(), 1u) << "kind " << c.kind;
        EXPECT_EQ(rings_[0].kind, c.ring) << "kind " << c.kind;
        EXPECT_EQ(rings_[0].value, c.value) << "kind " << c.kind;
        // The second parameter is 2, so smoke rings come out at 1.4 and the others at 2.4.
        EXPECT_FLOAT_EQ(rings_[0].size, 2.0f * c.size_factor) << "kind " << c.kind;
        EXPECT_TRUE(rings_[0].class_switch) << "an actor without pre-run spawns update class 2";
        a->set_aura({c.kind, 1.0f, 1.0f}, false);
    }
}

TEST_F(AuraTest, RadiusFollowsThePlacementFromTheSinglyRecord)
{
    auto a = add(1, 2);
    // Record 90 has a fixed scale 3: radius = 3 / 1.75 x the body scale x p0 (the eye sits on the
    // actor, so the camera pull moves nothing).
    prepare(*a);
    // The rendered camera is shared state that outlasts the test, so its eye is set back to zero
    // at the end.
    auto& eye = tovel::graphic::rendered_camera().eye;
    std::copy(a->puppet()->get()->base_position, a->puppet()->get()->base_position + 3, eye);
    a->set_aura({5, 2.0f, 1.0f}, true);
    step();
    ASSERT_EQ(rings_.size(), 1u);
    // With a first parameter of 2 this is 3 / 1.75 x 2, about 3.43 times the body scale.
    EXPECT_NEAR(rings_[0].radius, a->puppet()->get()->scale[0] * 3.0f / 1.75f * 2.0f, 1e-4);

    rings_.clear();
    // Kind 2 (record 36) has neither scale nor rate: the actor's width (5 for a record without one).
    a->set_aura({2, 1.0f, 1.0f}, true);
    step();
    ASSERT_EQ(rings_.size(), 1u);
    EXPECT_NEAR(rings_[0].radius, a->puppet()->get()->scale[0] * 5.0f / 1.75f, 1e-4);
    std::fill(eye, eye + 3, 0.0f);
}

// The pre-run list does not keep its auras alive: a switched-off aura leaves an expired entry,
// which the next tick drops.
TEST_F(AuraTest, PrerunActorsListTheirAurasForTheFastForward)
{
    auto i = init(1, 2);
    i->prerun = 1;
    auto a = view_->add_actor(i);
    ASSERT_TRUE(a->prerun);
    a->set_aura({6, 1.0f, 1.0f}, true);
    auto b = add(2, 2);
    b->set_aura({6, 1.0f, 1.0f}, true);
    EXPECT_EQ(prerun_auras().size(), 1u) << "only the pre-run actor's aura";
    // No ordinary step is run here, so the single ring comes from the listed aura alone; the other
    // actor's aura is not advanced.
    tick_prerun_auras(1.0 / 30.0);
    ASSERT_EQ(rings_.size(), 1u);
    EXPECT_FALSE(rings_[0].class_switch) << "pre-run particles take part in the fast-forward";
    a->set_aura({6, 1.0f, 1.0f}, false);
    tick_prerun_auras(1.0 / 30.0);
    EXPECT_TRUE(prerun_auras().empty()) << "expired entries go";
}

// A unit's actor record carries what the player's sight makes of it: a seen unit's aura runs ahead
// with a restored battle, an unseen one's does not.
TEST_F(AuraTest, ASeenUnitsAuraRunsAheadAndAnUnseenOnesDoesNot)
{
    for (const std::uint8_t seen : {std::uint8_t(1), std::uint8_t(0)}) {
        // The list is global and the first pass leaves its actor alive; without clearing, that
        // aura would be counted in the unseen case.
        prerun_auras().clear();
        tovel::battle::actor_record_t r;
        // Serial and x differ between the passes (21 at 4, then 20 at 3), so the two actors do not
        // collide.
        r.serial = 20 + seen;
        r.unit_marker = 1;
        r.model_id = 2;
        r.actor_kind = 7;
        r.x = 3 + seen;
        r.y = 3;
        r.aura_kind = 6;
        r.sight_flag = seen;
        // Nothing here calls set_aura: the aura comes from the record's aura kind while the actor
        // is being added.
        auto a = view_->add_actor(tovel::battle::make_actor_init(r));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->prerun, seen != 0);
        EXPECT_EQ(prerun_auras().size(), seen ? 1u : 0u) << "sight flag " << int(seen);
    }
}

TEST_F(AuraTest, KindsOutsideTheTableChangeNothing)
{
    auto a = add(1, 2);
    a->set_aura({3, 1.0f, 1.0f}, true);
    // A copy of the pointers, so the comparison also notices an aura that was replaced by an equal
    // one.
    const auto before = a->auras;
    const float p0 = a->aura_params[0];
    // The kind is checked before the parameters are stored: otherwise the 9 would show up in
    // aura_params.
    a->set_aura({22, 9.0f, 9.0f}, true);
    a->set_aura({-1, 9.0f, 9.0f}, true);
    EXPECT_EQ(a->auras, before);
    EXPECT_FLOAT_EQ(a->aura_params[0], p0);
    a->set_aura({0, 1.0f, 1.0f}, true);
    EXPECT_FALSE(a->auras[0]) << "slot 0 holds no aura";
}

// The first parameter sets the marks' size, with 80 as full size: 40 gives a ratio of 0.5.
TEST_F(AuraTest, AngryMarksAlternateAndFollowTheirSize)
{
    auto a = add(1, 2);
    a->set_aura({8, 80.0f, 0.0f}, true);
    auto* angry = dynamic_cast<angry_aura_t*>(a->auras[8].get());
    ASSERT_TRUE(angry && angry->icons);
    EXPECT_EQ(angry->icons->current_id, 1019);
    angry->icons->icon_scale(10.0f);
    EXPECT_FLOAT_EQ(angry->icons->size_ratio, 1.0f);
    steps(31);
    EXPECT_EQ(angry->icons->current_id, 1020) << "the marks change every half second";
    angry->set_params(40.0f, 0.0f);
    // The ratio is read after a fresh icon_scale call, which brings in the changed parameter.
    angry->icons->icon_scale(10.0f);
    EXPECT_FLOAT_EQ(angry->icons->size_ratio, 0.5f);
    std::weak_ptr<manpu_t> icons = angry->icons;
    a->set_aura({8, 80.0f, 0.0f}, false);
    EXPECT_TRUE(icons.expired()) << "the marks go with their aura";
}

// The effect is spawned by set_aura itself, before any step, and gets its first alpha there. Later
// steps pass on the body's opacity.
TEST_F(AuraTest, TheResidentAuraKeepsItsEffectWhileTheActorLives)
{
    auto a = add(1, 2);
    prepare(*a);
    a->set_aura({4, 1.0f, 1.0f}, true);
    ASSERT_EQ(spawned_.size(), 1u);
    EXPECT_EQ(spawned_[0], 500) << "the effect of singly record 38";
    ASSERT_EQ(alphas_.size(), 1u);
    EXPECT_EQ(alphas_[0], 255);
    step();
    EXPECT_EQ(advances_, 1) << "an unregistered effect is advanced by its aura";
    auto faint = a->add_opacity_factor(0.5);
    prepare(*a);
    step();
    EXPECT_EQ(alphas_.back(), 127) << "trunc(0.5 x 255)";
    // This plain pointer is good only while the actor lives, so it is not used after the release
    // below.
    auto* resident = dynamic_cast<resident_aura_t*>(a->auras[4].get());
    ASSERT_TRUE(resident);
    EXPECT_TRUE(resident->effect);
    // The test's own hold goes first, so that erasing the actor from the view can free it together
    // with its aura.
    a.reset();
    view_->erase_actor(1);
    step();
    EXPECT_EQ(spawned_.size(), 1u) << "no new effect later";
}

} // namespace
