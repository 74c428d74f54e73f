// The build-up effect and the camp's effect layer: one layer shared by effects close together,
// its countdown and removal, the battle's three sounds, the defaults of size and camera, and every
// device state, transform and viewport put back after a draw (a recording device).
#include <d3d9.h>

#include <cstring>
#include <map>

#include "camp/core/buildup_effect.h"
#include "camp/core/camp_io.h"
#include "camp_test_support.h"
#include "effect_engine/effect.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/shared_values.h"
#include "tests/ui/recording_device.h"

using namespace camp_test;

namespace {

// The camp's io over a battle.
class battle_io_t : public tovel::camp::camp_io_t {
public:
    bool is_battle() const override { return true; }
};

// A recording device that also keeps its transforms.
class transform_device_t : public ui_test::recording_device_t {
public:
    std::map<DWORD, D3DMATRIX> transforms;
    // Keeps a copy of the matrix under the state's number and does not call the base class, so the
    // caller's matrix may go afterwards.
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* m) override
    {
        transforms[DWORD(state)] = *m;
        return D3D_OK;
    }
    // A state that was not set before fails and leaves *m as it was, so a test has to seed the
    // transforms it expects to be read.
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* m) override
    {
        auto found = transforms.find(DWORD(state));
        if (found == transforms.end())
            return D3DERR_INVALIDCALL;
        *m = found->second;
        return D3D_OK;
    }
};

// Sixteen different values counted row by row: filled(20.0f) holds 20 to 35. The starts 1, 20 and
// 40 used below give ranges that do not overlap, so a matrix put back under the wrong state is
// noticed.
D3DMATRIX filled(float v)
{
    D3DMATRIX m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = v + float(r * 4 + c);
    return m;
}

class BuildupEffect : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_buildup"; }
    void SetUp() override
    {
        CampTest::SetUp();
        // The observer writes into this fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        tovel::camp::set_pillar_observer([this](const float*, float, std::uint32_t colour) { pillars.push_back(colour); });
    }
    void TearDown() override
    {
        tovel::camp::set_pillar_observer(nullptr);
        CampTest::TearDown();
    }
    void start(tovel::camp::io_ptr io)
    {
        // A failed ASSERT leaves this helper but not the calling test, and system then stays null.
        ASSERT_EQ(tovel::camp::start_camp(std::move(io), std::make_shared<test_facility_t>(true, true, false)), 1);
        system = tovel::camp::current_system();
    }
    // Steps the layer alone with a running state, without a frame of the camp, so the countdown
    // falls by just the seconds given.
    void advance(tovel::camp::effects_t& layer, double seconds)
    {
        tovel::advancer::state_t state;
        state.running = 1;
        state.advance_time = seconds;
        layer.advance(state);
    }

    std::shared_ptr<tovel::camp::system_t> system;
    std::vector<std::uint32_t> pillars;
};

} // namespace

TEST_F(BuildupEffect, TwoEffectsShareOneLayer)
{
    start(std::make_shared<tovel::camp::camp_io_t>());
    auto first = tovel::camp::ensure_camp_effects(*system, 10.0);
    ASSERT_TRUE(first);
    EXPECT_EQ(system->effects_used, 1);
    advance(*first, 3.0);
    EXPECT_DOUBLE_EQ(first->countdown, 7.0);
    auto second = tovel::camp::ensure_camp_effects(*system, 10.0);
    EXPECT_EQ(first, second);
    // The larger of what is left and ten seconds, never the sum.
    EXPECT_DOUBLE_EQ(second->countdown, 10.0);
    // A shorter request does not cut the time left: the larger of 10 and 4 is 10.
    tovel::camp::ensure_camp_effects(*system, 4.0);
    EXPECT_DOUBLE_EQ(second->countdown, 10.0);
}

TEST_F(BuildupEffect, LayerLeavesWhenNothingLives)
{
    start(std::make_shared<tovel::camp::camp_io_t>());
    auto layer = tovel::camp::ensure_camp_effects(*system, 0.5);
    // Checked first because a live effect would be a reason for the layer to stay. With none, the
    // step of 1.0 uses up the 0.5 and the layer removes itself.
    ASSERT_EQ(LiveEffectCount(), 0u);
    advance(*layer, 1.0);
    EXPECT_FALSE(layer->owned());
    EXPECT_FALSE(tovel::camp::camp_effects());
    // A new effect makes a new layer.
    auto next = tovel::camp::ensure_camp_effects(*system, 10.0);
    // The old layer is still held by the local pointer, so its address cannot be reused and the
    // comparison really tells two objects apart.
    EXPECT_NE(next, layer);
    EXPECT_TRUE(next->owned());
}

TEST_F(BuildupEffect, PausedStepsDoNotCount)
{
    start(std::make_shared<tovel::camp::camp_io_t>());
    auto layer = tovel::camp::ensure_camp_effects(*system, 2.0);
    tovel::advancer::state_t state;
    state.running = 0;
    // Longer than the 2.0 left, so counting this paused step would have removed the layer.
    state.advance_time = 5.0;
    layer->advance(state);
    EXPECT_DOUBLE_EQ(layer->countdown, 2.0);
    EXPECT_TRUE(layer->owned());
}

TEST_F(BuildupEffect, CampPlaysTwoPillarsAndTheFlash)
{
    start(std::make_shared<tovel::camp::camp_io_t>());
    // Nodes owned since the start are counted out, which leaves the growth of two.
    const auto owned_before = system->owned().size();
    sounds.clear();
    tovel::camp::play_buildup_effect(*system);
    EXPECT_EQ(pillars, (std::vector<std::uint32_t>{0xC8C83232u, 0xC8C85032u}));
    ASSERT_TRUE(tovel::camp::camp_effects());
    EXPECT_DOUBLE_EQ(tovel::camp::camp_effects()->countdown, 10.0);
    // The flash and the layer.
    EXPECT_EQ(system->owned().size(), owned_before + 2);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(BuildupEffect, BattleGetsThreeSoundsOnly)
{
    // The battle interface sends the same call down another way: sounds, but no pillars, no layer
    // and an unchanged use count.
    start(std::make_shared<battle_io_t>());
    sounds.clear();
    tovel::camp::play_buildup_effect(*system);
    EXPECT_EQ(sounds, (std::vector<std::wstring>{L"ef064", L"ef109", L"ef802"}));
    EXPECT_TRUE(pillars.empty());
    EXPECT_FALSE(tovel::camp::camp_effects());
    EXPECT_EQ(system->effects_used, 0);
}

TEST_F(BuildupEffect, SizeAndCameraDefaults)
{
    write_config({{3, 1}});
    EXPECT_FLOAT_EQ(tovel::camp::compute_buildup_effect_size(), 2.0f);
    // With these two entries the size is 4 instead of 2, while the camera comes out the same as
    // without them.
    write_config({{71, 25}, {72, 10}});
    EXPECT_FLOAT_EQ(tovel::camp::compute_buildup_effect_size(), 4.0f);
    const auto given = tovel::camp::compute_camp_effect_camera(16.0 / 9.0);
    write_config({{3, 1}});
    const auto missing = tovel::camp::compute_camp_effect_camera(16.0 / 9.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(given.eye[i], missing.eye[i]) << i;
        EXPECT_FLOAT_EQ(given.at[i], missing.at[i]) << i;
    }
    // A screen narrower than 16:9 moves the eye away.
    const auto narrow = tovel::camp::compute_camp_effect_camera(4.0 / 3.0);
    auto distance = [](const tovel::camp::camp_camera_t& c) {
        double d = 0.0;
        for (int i = 0; i < 3; ++i)
            d += double(c.eye[i] - c.at[i]) * double(c.eye[i] - c.at[i]);
        return d;
    };
    // These are squared distances. 16:9 over 4:3 is 4/3, so the eye stands 4/3 as far away and the
    // square grows by 16/9, about 1.78.
    EXPECT_NEAR(distance(narrow) / distance(missing), (4.0 / 3.0) * (4.0 / 3.0), 1e-3);
}

TEST_F(BuildupEffect, DrawPutsEveryDeviceStateBack)
{
    transform_device_t device;
    device.transforms[D3DTS_VIEW] = filled(1.0f);
    device.transforms[D3DTS_PROJECTION] = filled(20.0f);
    device.transforms[D3DTS_WORLD] = filled(40.0f);
    device.viewport = D3DVIEWPORT9{10, 20, 300, 200, 0.25f, 0.75f};
    device.render[D3DRS_ZENABLE] = 0;
    device.render[D3DRS_ALPHABLENDENABLE] = 0;
    device.render[D3DRS_LIGHTING] = 1;
    device.render[D3DRS_FOGENABLE] = 1;
    // The draw reaches the device through this global pointer. It names a local object, so it is
    // cleared before the test ends.
    tovel::graphic::set_current_device(&device);
    start(std::make_shared<tovel::camp::camp_io_t>());
    auto layer = tovel::camp::ensure_camp_effects(*system, 10.0);
    // Taken after the layer is made, so the comparison covers what the draw itself changes.
    const auto render_before = device.render;
    const auto transforms_before = device.transforms;
    tovel::draw::context_t context;
    layer->draw(context);
    tovel::graphic::set_current_device(nullptr);
    // A state read for the first time reads 0 and is put back as 0.
    for (const auto& [state, value] : device.render) {
        const auto found = render_before.find(state);
        EXPECT_EQ(value, found == render_before.end() ? 0u : found->second) << "render state " << state;
    }
    // The matrices are compared byte by byte, so a restored value that is merely close would fail.
    for (const auto& [state, m] : transforms_before)
        EXPECT_EQ(std::memcmp(&device.transforms.at(state), &m, sizeof m), 0) << state;
    EXPECT_EQ(device.viewport.X, 10u);
    EXPECT_EQ(device.viewport.Width, 300u);
    EXPECT_FLOAT_EQ(device.viewport.MaxZ, 0.75f);
    // The layer drew: it changed states on the way.
    EXPECT_FALSE(device.journal.empty());
}
