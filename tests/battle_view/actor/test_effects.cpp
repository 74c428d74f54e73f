// After-images, the half-turn swing, death and the warp with its ghost and return.
#include "actor_test_support.h"

#include "battle_view/actor/effects.h"
#include "effect_engine/effect.h"
#include "effect_spawn/spawn_effect.h"
#include "graphics/effect_host.h"
#include "puppet/puppet.h"
#include "puppet/services.h"

using namespace actor_test;

namespace {

constexpr double tick = 1.0 / 64;

std::shared_ptr<warp_t> make_warp(UNIT_ID unit)
{
    auto description = std::make_shared<warp_description_t>();
    description->origin[0] = 2;
    description->origin[1] = 2;
    description->origin_facing = 0;
    description->destination[0] = 7;
    description->destination[1] = 7;
    description->destination_facing = 4;
    auto warp = std::make_shared<warp_t>();
    warp->unit = unit;
    warp->description = description;
    return warp;
}

} // namespace

TEST_F(ActorTest, BlurWithAGoneOwnerEndsWithoutImages)
{
    add(10, 2);
    std::weak_ptr<int> gone;
    {
        auto owner = std::make_shared<int>(0);
        gone = owner;
    }
    const auto made = names_.size();
    auto node = run(make_blur_command(view_.get(), 10, gone));
    step(tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_EQ(names_.size(), made);
}

TEST_F(ActorTest, BlurOfABodyThatCannotBeClonedStillEnds)
{
    add(10, 1);
    auto owner = std::make_shared<int>(0);
    auto node = run(make_blur_command(view_.get(), 10, owner));
    steps(5, tick);
    EXPECT_FALSE(node->is_finished());
    owner.reset();
    steps(3, tick);
    EXPECT_TRUE(node->is_finished());
}

TEST(AfterImage, ColourAndOpacityRunFromStartToEnd)
{
    auto clone = std::make_shared<tovel::puppet::puppet_t>(nullptr, 'S', puppet_test::wide(L"X"), 1.0f,
                                                           std::make_unique<tovel::puppet::empty_body_t>(), false,
                                                           true);
    blur_t::fadeout_t image(clone);
    EXPECT_DOUBLE_EQ(*image.opacity, 0.75);
    EXPECT_FLOAT_EQ(image.colour->r, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(image.colour->b, 1.0f);
    image.apply(1.0);
    EXPECT_DOUBLE_EQ(*image.opacity, 0.0);
    EXPECT_FLOAT_EQ(image.colour->r, 48.0f / 255.0f);
    EXPECT_FLOAT_EQ(image.colour->g, 48.0f / 255.0f);
}

TEST_F(ActorTest, DeadInstantRemovesOnTheFirstAdvance)
{
    add(10, 2);
    auto node = run(facade_->dead(10, true));
    EXPECT_FALSE(node->is_finished());
    step(tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FALSE(find_actor_by_unit(view_.get(), 10));
}

TEST_F(ActorTest, DeadFadesOverHalfASecond)
{
    auto a = add(10, 2);
    auto node = run(facade_->dead(10, false));
    steps(16, tick);
    EXPECT_NEAR(opacity_of(*a), 0.5, 1e-9);
    steps(16, tick);
    EXPECT_TRUE(node->is_finished());
    EXPECT_FALSE(find_actor_by_unit(view_.get(), 10));
}

TEST_F(ActorTest, SwapSwingsAroundAndLandsOnItsPoint)
{
    auto a = add(10, 2, 2, 2);
    const float point[2] = {4.0f, 4.0f};
    run(facade_->swap(10, true, point, std::weak_ptr<tovel::driver::node_t>(), 0.5));
    ASSERT_FALSE(view_->drivers[1]->empty());
    step(tick);
    EXPECT_NEAR(opacity_of(*a), tick / 0.5, 1e-6);
    steps(40, tick);
    auto* p = a->puppet()->get();
    EXPECT_FLOAT_EQ(p->base_position[0], -5.0f);
    EXPECT_FLOAT_EQ(p->base_position[2], 0.0f);
    EXPECT_DOUBLE_EQ(opacity_of(*a), 1.0);
}

TEST_F(ActorTest, SwapWaitsForItsPredecessor)
{
    auto a = add(10, 2, 2, 2);
    auto before = std::make_shared<tovel::driver::dummy_t>();
    const float point[2] = {4.0f, 4.0f};
    run(facade_->swap(10, false, point, before, 0.25));
    steps(5, tick);
    EXPECT_DOUBLE_EQ(opacity_of(*a), 1.0);
    before.reset();
    steps(20, tick);
    EXPECT_DOUBLE_EQ(opacity_of(*a), 1.0); // the request went with the node
}

TEST_F(ActorTest, WarpLeavesAGhostAndGrowsTheActor)
{
    auto a = add(10, 2, 2, 2);
    auto warp = make_warp(10);
    const auto made = names_.size();
    auto executor = warp->execute(*a);
    ASSERT_TRUE(executor);
    EXPECT_EQ(names_.size(), made + 1); // the ghost
    EXPECT_FLOAT_EQ(a->field_position.x, 10.0f);
    EXPECT_FLOAT_EQ(a->field_position.z, -15.0f);
    EXPECT_NEAR(a->facing, 3.1415927f, 1e-5);
    EXPECT_FLOAT_EQ(a->puppet()->get()->scale_factor[0], 0.0f);
    ASSERT_FALSE(log_.sounds.empty());
    EXPECT_EQ(log_.sounds.back(), L"sb036");
    // Executing the same warp again hands back the running executor.
    EXPECT_EQ(warp->execute(*a), executor);
    // Another unit's actor gets nothing.
    auto b = add(11, 2);
    EXPECT_FALSE(warp->execute(*b));
    steps(7, tick);
    EXPECT_NEAR(a->puppet()->get()->scale_factor[0], 7 * tick / 0.2, 1e-5);
    steps(10, tick);
    EXPECT_FLOAT_EQ(a->puppet()->get()->scale_factor[0], 1.0f);
}

TEST_F(ActorTest, RepeatedWarpStartsTheGhostAtTheCurrentScale)
{
    auto a = add(10, 2, 2, 2);
    auto warp = make_warp(10);
    auto executor = warp->execute(*a);
    step(0.1); // the scale-up is at 0.5
    auto ghost = executor->perform(*a, cell_to_world(3, 3), 2, 2.0f);
    ASSERT_TRUE(ghost);
    bool found = false;
    for (auto& node : core_->owned())
        if (auto down = std::dynamic_pointer_cast<warp_t::executor_t::scale_down_t>(node))
            if (down->ghost == ghost) {
                EXPECT_NEAR(down->s0, 0.5f, 1e-5);
                found = true;
            }
    EXPECT_TRUE(found);
}

TEST_F(ActorTest, ReturnWarpWaitsOnlyForAFadingActor)
{
    auto a = add(10, 2, 2, 2);
    {
        auto executor = make_warp(10)->execute(*a);
        steps(20, tick);
    }
    EXPECT_FLOAT_EQ(a->field_position.x, -15.0f);
    EXPECT_TRUE(view_->drivers[0]->empty());

    auto owner = std::make_shared<int>(0);
    run(facade_->fade_actor(10, owner, timing_t{false}, timing_t{false}, 0, 0.2));
    {
        auto executor = make_warp(10)->execute(*a);
        EXPECT_TRUE(executor->ghost_request);
        // The actor shows at full level while the executor lives.
        step(tick);
        EXPECT_DOUBLE_EQ(*a->fader->level, 1.0);
    }
    EXPECT_FLOAT_EQ(a->field_position.x, -15.0f);
    // The return warp delays the view's shared sequence by 0.3 s.
    EXPECT_FALSE(view_->get_shared_state()->empty());
    steps(20, tick);
    EXPECT_TRUE(view_->get_shared_state()->empty());
}

TEST_F(ActorTest, WarpCommandKeepsTheExecutorUntilItsWaitEnds)
{
    auto a = add(10, 2, 2, 2);
    auto before = std::make_shared<tovel::driver::dummy_t>();
    run(facade_->warp(10, make_warp(10), before));
    EXPECT_FLOAT_EQ(a->field_position.x, 10.0f);
    step(tick);
    EXPECT_FLOAT_EQ(a->field_position.x, 10.0f);
    before->finish();
    steps(3, tick);
    EXPECT_FLOAT_EQ(a->field_position.x, -15.0f);
}

TEST_F(ActorTest, ViewTeardownSkipsTheReturnWarp)
{
    auto a = add(10, 2, 2, 2);
    auto executor = make_warp(10)->execute(*a);
    facade_.reset();
    view_.reset();
    executor.reset();
    EXPECT_FLOAT_EQ(a->field_position.x, 10.0f);
}

namespace {

std::vector<std::uint32_t>& masks_at_begin()
{
    static std::vector<std::uint32_t> masks;
    return masks;
}

} // namespace

// A restored battle runs the field's effects a second ahead: thirty steps in which every update
// class but the actors' own moves, and the engine's mask as it was afterwards.
TEST_F(ActorTest, EffectsRunAheadASecondLeavingTheActorsClassAndRestoringTheMask)
{
    masks_at_begin().clear();
    EffectHostOps ops;
    ops.begin = [] { masks_at_begin().push_back(g_effectUpdateMask); };
    SetEffectHostOps(&ops);
    const std::uint32_t saved = g_effectUpdateMask;
    g_effectUpdateMask = 0x12345678u;
    fast_forward_effects();
    EXPECT_EQ(g_effectUpdateMask, 0x12345678u);
    g_effectUpdateMask = saved;
    SetEffectHostOps(nullptr);
    ASSERT_EQ(masks_at_begin().size(), 30u);
    for (const std::uint32_t mask : masks_at_begin())
        EXPECT_EQ(mask, ~std::uint32_t(2)) << "every class but 2";
}

// The kept effects of a battle's view (a still cut-in the side-shows hold, an effect body's
// effect) have one owner at a time. The release of every effect at a scene's end deletes them
// while the actors still hold their handles; when the battle then ends, the handles delete
// nothing more: the effect made after the release lives on.
TEST_F(ActorTest, EffectsReleasedWhileTheActorsLiveAreDeletedOnceWhenTheBattleEnds)
{
    add(10, 1);
    add(11, 2, 4, 4);
    ReleaseAllEffects();
    EffectSpawnRequest storm;
    storm.id = 214; // the fire storm comes back registered
    storm.scale = 7.0f;
    auto& spawn = side_services().spawn_effect;
    ASSERT_TRUE(spawn);
    std::shared_ptr<held_effect_t> cut_in = spawn(storm, true, true);
    ASSERT_TRUE(cut_in);
    tovel::puppet::effect_request_t body_request;
    body_request.id = 214;
    body_request.scale[0] = 7.0f;
    std::unique_ptr<tovel::puppet::spawned_effect_t> body = tovel::puppet::services().spawn_effect(body_request, true);
    ASSERT_TRUE(body);
    EXPECT_EQ(LiveEffectCount(), 2u);
    EXPECT_TRUE(cut_in->in_table());

    ReleaseAllEffects();
    EXPECT_EQ(LiveEffectCount(), 0u);
    EXPECT_FALSE(cut_in->in_table()) << "the handle sees its effect gone";
    EXPECT_FALSE(cut_in->advance(tick));
    // Two effects of the same kind made after the release, where the old ones lay.
    CEffect* later[2] = {SpawnEffectById(storm), SpawnEffectById(storm)};
    ASSERT_NE(later[0], nullptr);
    ASSERT_NE(later[1], nullptr);
    EXPECT_EQ(LiveEffectCount(), 2u);
    body->set_size(2.0f);
    cut_in->set_scale(2.0f);
    step(tick);

    // The battle ends: its actors and their handles go.
    body.reset();
    cut_in.reset();
    facade_.reset();
    view_.reset();
    core_.reset();
    EXPECT_EQ(LiveEffectCount(), 2u) << "the handles deleted nothing the release had deleted";
    ReleaseAllEffects();
}
