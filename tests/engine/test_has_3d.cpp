// The 3D layer of a core on an injected clock: camera lags, eye glides, shakes from fades, the
// field of view on narrow screens, shakes that leave the game's random sequence alone, the
// debug lines, and the effects it advances, draws and releases through the effect host table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/has_3d.h"
#include "graphics/effect_host.h"
#include "graphics/field/field_model.h"
#include "engine_test_support.h"
#include "foundation/platform/random.h"

using tovel::core::approach;
using tovel::core::field_of_view_factor;
using tovel::core::has_3d_t;

namespace {

class Layer3d : public testing::Test {
protected:
    void SetUp() override
    {
        engine_test::reset_globals();
        saved_ = xorshift128_state;
    }
    void TearDown() override { xorshift128_state = saved_; }

    // One advance with a frame time.
    void step(double dt)
    {
        tovel::core::frame_record_t record;
        record.time = dt;
        record.advance_time = dt;
        layer_.implementation().advance(record);
    }
    static tovel::core::frame_record_t& frame(double dt)
    {
        static tovel::core::frame_record_t record;
        record = {};
        record.time = dt;
        record.advance_time = dt;
        return record;
    }

    has_3d_t layer_;
    xorshift128_t saved_{};
};

} // namespace

TEST(Layer3dRules, SmoothingCoversItsShareOfTheDistance)
{
    EXPECT_FLOAT_EQ(approach(0.0f, 10.0f, 1.0f, 1.0 / 60), 10.0f);
    EXPECT_FLOAT_EQ(approach(0.0f, 10.0f, 0.5f, 1.0 / 60), 10.0f);
    EXPECT_NEAR(approach(0.0f, 11.0f, 10.0f, 1.0 / 60), 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(approach(3.0f, 11.0f, 10.0f, 0.0), 3.0f);
}

TEST(Layer3dRules, NarrowScreensWidenTheFieldOfView)
{
    EXPECT_NEAR(field_of_view_factor(4.0 / 3.0), 1.294, 1e-3);
    EXPECT_FLOAT_EQ(field_of_view_factor(16.0 / 9.0), 1.0f);
    EXPECT_FLOAT_EQ(field_of_view_factor(21.0 / 9.0), 1.0f);
    EXPECT_FLOAT_EQ(field_of_view_factor(0.0), 1.0f);
}

TEST(Layer3dRules, NameHashIsFnv1aOverUtf16Bytes)
{
    EXPECT_EQ(tovel::core::fnv1a_utf16(L""), 0x811c9dc5u);
    // "a" is the bytes 0x61 0x00.
    std::uint32_t h = 0x811c9dc5u;
    h = (h ^ 0x61u) * 16777619u;
    h = (h ^ 0x00u) * 16777619u;
    EXPECT_EQ(tovel::core::fnv1a_utf16(L"a"), h);
}

TEST_F(Layer3d, CameraFollowsItsTargetWithItsLag)
{
    auto& l = layer_.implementation();
    const float point[3] = {11.0f, 0.0f, 0.0f};
    l.set_camera_target_all(point, 10.0f);
    step(1.0 / 60);
    EXPECT_NEAR(l.scene.env.camera.x, 1.0f, 1e-4);
    l.set_camera_target_all(point, 1.0f);
    step(1.0 / 60);
    EXPECT_FLOAT_EQ(l.scene.env.camera.x, 11.0f);
}

TEST_F(Layer3d, GlideCommitsWhenTheEyeArrives)
{
    auto& l = layer_.implementation();
    const float glide[3] = {1.0f, 1.0f, 1.0f};
    l.move_camera(0.5f, 0.3f, 100.0f, glide);
    ASSERT_TRUE(l.scene.pending_move != nullptr);
    step(1.0 / 60);
    EXPECT_EQ(l.scene.pending_move, nullptr);
    EXPECT_NEAR(l.scene.env.camera.yaw, 0.5f, 1e-4);
    EXPECT_NEAR(l.scene.env.camera.pitch, 0.3f, 1e-4);
    EXPECT_NEAR(l.scene.env.camera.distance, 100.0f, 1e-3);
    EXPECT_FLOAT_EQ(l.scene.target_camera->yaw, 0.5f);

    const float slow[3] = {10.0f, 10.0f, 10.0f};
    l.move_camera(1.5f, 0.3f, 100.0f, slow);
    step(1.0 / 60);
    EXPECT_NE(l.scene.pending_move, nullptr);
}

TEST_F(Layer3d, FadesShakeWithTheirLargestValue)
{
    auto& l = layer_.implementation();
    l.add_fade(0.0f, 0.0);
    step(1.0 / 60);
    EXPECT_TRUE(l.scene.fades.empty());
    l.add_fade(1.0f, 1.0);
    l.add_fade(4.0f, 2.0);
    step(0.5);
    ASSERT_EQ(l.scene.fades.size(), 2u);
    EXPECT_FLOAT_EQ(l.scene.env.cameraShake, 3.0f);
    step(2.0);
    EXPECT_TRUE(l.scene.fades.empty());
    EXPECT_FLOAT_EQ(l.scene.env.cameraShake, 0.0f);
}

TEST_F(Layer3d, ShakeLeavesTheGameRandomSequenceAlone)
{
    auto& l = layer_.implementation();
    l.scene.env.cameraShake = 2.0f;
    xorshift128_state = {1, 2, 3, 4};
    l.apply_camera();
    l.apply_camera();
    EXPECT_EQ(xorshift128_state.x, 1u);
    EXPECT_EQ(xorshift128_state.w, 4u);
}

// A seeded shake repeats: each shaken camera takes three steps of the layer's own state from the
// seed (an all-zero seed, which would never move, starts from a fixed state instead), a camera
// without shake takes none, and seeding again starts the sequence over.
TEST_F(Layer3d, SeededShakeRepeatsFromItsSeed)
{
    const xorshift128_t fixed{123456789u, 362436069u, 521288629u, 88675123u};
    struct case_t {
        xorshift128_t seed, start;
    } cases[] = {{{5, 6, 7, 8}, {5, 6, 7, 8}}, {{0, 0, 0, 0}, fixed}, {{0, 0, 0, 9}, {0, 0, 0, 9}}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.seed.w);
        auto& l = layer_.implementation();
        l.seed_shake(c.seed);
        l.scene.env.cameraShake = 0.0f;
        l.apply_camera();
        xorshift128_t expected = c.start;
        EXPECT_EQ(l.shake_state().w, expected.w);
        l.scene.env.cameraShake = 2.0f;
        for (int round = 0; round < 2; ++round) {
            l.apply_camera();
            for (int draw = 0; draw < 3; ++draw)
                xorshift128_next(expected);
            EXPECT_EQ(l.shake_state().x, expected.x);
            EXPECT_EQ(l.shake_state().w, expected.w);
        }
        l.seed_shake(c.seed);
        EXPECT_EQ(l.shake_state().w, c.start.w);
    }
}

TEST_F(Layer3d, SuppliesTwoCameraLines)
{
    auto& l = layer_.implementation();
    l.scene.env.camera = {1, 2, 3, 0, 0, 10};
    const std::wstring camera = l.supply_text(0);
    EXPECT_EQ(camera.rfind(L"At(1.000000,2.000000,3.000000)  Axis:0.000000 Angle:0.000000 Dis:10.000000  Orth(", 0), 0u);
    EXPECT_NE(std::wstring(l.supply_text(1)).find(L"Fov:"), std::wstring::npos);
    const wchar_t* before = l.supply_text(0);
    EXPECT_EQ(l.supply_text(2), nullptr);
    EXPECT_STREQ(l.supply_text(0), before);
}

TEST_F(Layer3d, OtherPassesAndStagesDrawNothing)
{
    auto& l = layer_.implementation();
    int calls = 0;
    l.layer_callback = [&](has_3d_t::LAYER) { ++calls; };
    EXPECT_EQ(l.field_pass(1, 0x20), 1);
    EXPECT_EQ(l.field_pass(32, 0), 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(l.field_pass(1, 0), 1);
    EXPECT_EQ(calls, 1);
}

namespace {

// A render node that notes the render layer of each pass it draws in (the layer's context holds
// the one being drawn).
template <class Base> struct noting_node_t : Base {
    noting_node_t(std::vector<std::int32_t>& seen, const std::int32_t& layer) : seen_(seen), layer_(layer) {}
    void draw(tovel::render::context_t&) override { seen_.push_back(layer_); }
    std::vector<std::int32_t>& seen_;
    const std::int32_t& layer_;
};
struct other_base_t {
    virtual ~other_base_t() = default;
    int padding = 0;
};
// A one-layer node with another base before it, as the HUD's arrow has.
struct second_based_node_t : other_base_t, noting_node_t<tovel::core::render_layer_node_t> {
    using noting_node_t::noting_node_t;
};

} // namespace

// The field's stages draw the render nodes layer by layer: a plain node in every layer's pass, a
// node kept to one render layer only in that layer's.
TEST_F(Layer3d, RenderNodesDrawInEveryLayerOrOnlyInTheirOwn)
{
    auto& l = layer_.implementation();
    std::vector<std::int32_t> plain_seen, two_seen, seven_seen;
    auto plain = std::make_shared<noting_node_t<tovel::render::node_t>>(plain_seen, l.context.layer);
    auto two = std::make_shared<noting_node_t<tovel::core::render_layer_node_t>>(two_seen, l.context.layer);
    two->render_layer = 2;
    auto seven = std::make_shared<second_based_node_t>(seven_seen, l.context.layer);
    seven->render_layer = 7;
    l.render_nodes.push(plain);
    l.render_nodes.push(two);
    l.render_nodes.push(seven);
    for (int stage : {1, 6, 9, 13, 14, 15})
        EXPECT_EQ(l.field_pass(stage, 0), 1);
    EXPECT_EQ(plain_seen, (std::vector<std::int32_t>{1, 2, 4, 5, 3, 6, 7})) << "every layer's pass";
    EXPECT_EQ(two_seen, (std::vector<std::int32_t>{2})) << "its own layer's pass alone";
    EXPECT_EQ(seven_seen, (std::vector<std::int32_t>{7})) << "its own layer's pass alone";
}

namespace {
// A render node that notes the walk and the node number its draw is handed.
struct numbered_node_t : tovel::render::node_t {
    numbered_node_t(std::vector<std::pair<std::uint32_t, std::uint32_t>>& seen, const tovel::core::render_context_t& c)
        : seen_(seen), context_(c)
    {
    }
    void draw(tovel::render::context_t&) override { seen_.push_back({context_.walk, context_.node}); }
    std::vector<std::pair<std::uint32_t, std::uint32_t>>& seen_;
    const tovel::core::render_context_t& context_;
};
} // namespace

// Each walk of the render nodes has a number of its own and counts the nodes it hands a draw,
// those of other layers left out: a drawer knows by them whether its node follows its last draw
// straight. Outside a walk the number is 0.
TEST_F(Layer3d, EachWalkNumbersItselfAndTheNodesItDraws)
{
    auto& l = layer_.implementation();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> first, second;
    std::vector<std::int32_t> two_seen;
    auto a = std::make_shared<numbered_node_t>(first, l.context);
    auto two = std::make_shared<noting_node_t<tovel::core::render_layer_node_t>>(two_seen, l.context.layer);
    two->render_layer = 2;
    auto b = std::make_shared<numbered_node_t>(second, l.context);
    a->key = 3.0f;
    two->key = 2.0f;
    b->key = 1.0f;
    l.render_nodes.push(a);
    l.render_nodes.push(two);
    l.render_nodes.push(b);
    for (int stage : {1, 6})
        EXPECT_EQ(l.field_pass(stage, 0), 1);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // Layer 1's walk, then layer 2's, where the one-layer node draws between the two.
    EXPECT_NE(first[0].first, 0u);
    EXPECT_EQ(first[0], std::make_pair(first[0].first, 1u));
    EXPECT_EQ(second[0], std::make_pair(first[0].first, 2u));
    EXPECT_NE(first[1].first, first[0].first);
    EXPECT_NE(first[1].first, 0u);
    EXPECT_EQ(first[1], std::make_pair(first[1].first, 1u));
    EXPECT_EQ(second[1], std::make_pair(first[1].first, 3u));
    EXPECT_EQ(l.context.walk, 0u);
}

TEST_F(Layer3d, LightsGoIntoFreeSlots)
{
    auto& l = layer_.implementation();
    EXPECT_EQ(l.find_free_light(), 0);
    l.scene.env.lightEnable[0] = 1;
    EXPECT_EQ(l.find_free_light(), 1);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_POINT;
    EXPECT_TRUE(l.set_light(7, light));
    EXPECT_EQ(l.scene.env.lights[7].Type, D3DLIGHT_POINT);
    EXPECT_FALSE(l.set_light(8, light));
}

TEST_F(Layer3d, InversionRunsForItsKindsWhileItsStateLives)
{
    auto& l = layer_.implementation();
    auto state = std::make_shared<tovel::core::invert_state_t>();
    l.invert = state;
    using impl = has_3d_t::implement_t;
    EXPECT_EQ(impl::invert_model_callback(nullptr, 1, 9, 0, 0, nullptr, &l), 0);
    EXPECT_NE(state->running, nullptr);
    impl::invert_model_callback(nullptr, 0, 9, 0, 0, nullptr, &l);
    EXPECT_EQ(state->running, nullptr);
    impl::invert_model_callback(nullptr, 1, 13, 0, 0, nullptr, &l);
    EXPECT_EQ(state->running, nullptr);
    state.reset();
    EXPECT_EQ(impl::invert_model_callback(nullptr, 1, 9, 0, 0, nullptr, &l), 0);
}

TEST_F(Layer3d, TurningTheInversionOnHooksTheFieldModelsThatHaveNoHookOfTheirOwn)
{
    auto& l = layer_.implementation();
    auto* plain = new CModel();
    auto* hooked = new CModel();
    const FieldDrawHook own = [](CModel*, int, int, int, std::uint32_t, void*, void*) { return 0; };
    hooked->drawHook = own;
    l.models = {plain, hooked};
    const auto state = l.begin_inversion();
    ASSERT_TRUE(state);
    EXPECT_EQ(l.invert.lock(), state);
    EXPECT_EQ(plain->drawHook, &has_3d_t::implement_t::invert_model_callback);
    EXPECT_EQ(plain->drawHookData, &l);
    EXPECT_EQ(hooked->drawHook, own) << "a model's own hook stays";
    EXPECT_EQ(l.begin_inversion(), state) << "a living state is shared";
}

// ---- the effects through the host table

namespace {

// A host table that writes down what the layer asks of it.
struct effect_calls_t {
    std::vector<std::string> calls;
    static effect_calls_t*& current()
    {
        static effect_calls_t* c = nullptr;
        return c;
    }
    static void put(std::string line) { current()->calls.push_back(std::move(line)); }
};

class LayerEffects : public Layer3d {
protected:
    void SetUp() override
    {
        Layer3d::SetUp();
        effect_calls_t::current() = &recorded_;
        EffectHostOps ops;
        ops.begin = [] { effect_calls_t::put("begin"); };
        ops.end = [] { effect_calls_t::put("end"); };
        ops.update = [](double, std::uint32_t mask, bool spawn) {
            char line[64];
            std::snprintf(line, sizeof line, "update %08x %d", mask, spawn ? 1 : 0);
            effect_calls_t::put(line);
        };
        ops.update_as_is = [](double) { effect_calls_t::put("update as is"); };
        ops.draw = [](int group, std::int32_t mask) { effect_calls_t::put("draw " + std::to_string(group) + " " + std::to_string(mask)); };
        ops.release_all = [] { effect_calls_t::put("release"); };
        SetEffectHostOps(&ops);
    }
    void TearDown() override
    {
        SetEffectHostOps(nullptr);
        effect_calls_t::current() = nullptr;
        Layer3d::TearDown();
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(recorded_.calls);
        return out;
    }
    effect_calls_t recorded_;
};

using lines_t = std::vector<std::string>;

} // namespace

TEST_F(LayerEffects, AdvanceStepsTheEffectsByTheLayersMask)
{
    step(0.25);
    EXPECT_EQ(take(), (lines_t{"begin", "update as is", "end"}));
    // While an owner holds the effects, only the actors' class moves.
    auto owner = std::make_shared<int>(0);
    layer_.implementation().effects_owner = owner;
    step(0.25);
    EXPECT_EQ(take(), (lines_t{"begin", "update 00000002 1", "end"}));
    owner.reset();
    step(0.25);
    EXPECT_EQ(take(), (lines_t{"begin", "update as is", "end"}));
}

TEST_F(LayerEffects, ScriptOnTopLeavesTheScriptsEffectsAlone)
{
    auto core = engine_test::make_core();
    layer_.attach(*core);
    CProcess battle("Battle");
    core->step(&battle, false, 0.016);
    ASSERT_EQ(core->process(), &battle);
    take();
    // The core's own process on top: the engine's mask as it is.
    layer_.implementation().advance(frame(0.016));
    EXPECT_EQ(take(), (lines_t{"begin", "update as is", "end"}));
    {
        CProcess script("Script");
        layer_.implementation().advance(frame(0.016));
        EXPECT_EQ(take(), (lines_t{"begin", "update 7fffffff 1", "end"}));
        CProcess other("Menu");
        layer_.implementation().advance(frame(0.016));
        EXPECT_EQ(take(), (lines_t{"begin", "update as is", "end"}));
    }
}

TEST_F(LayerEffects, PassesDrawTheirGroupsAndTheLayerReleasesThem)
{
    {
        has_3d_t layer;
        auto& l = layer.implementation();
        l.layer_callback = [](has_3d_t::LAYER) {};
        for (int stage : {1, 9, 13, 14, 6, 15})
            l.field_pass(stage, 0);
        EXPECT_EQ(take(), (lines_t{"draw 0 -1", "draw 2 -1", "draw 5 -1", "draw 6 -1"}));
    }
    EXPECT_EQ(take(), (lines_t{"release"}));
}
