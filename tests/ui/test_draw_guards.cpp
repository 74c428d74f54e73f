// Device-state guards of widget drawing on a recording device: what they set while they live,
// and that everything comes back in the reverse order afterwards.
#include <windows.h>
#include <d3d9.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/graphic/device_link.h"
#include "graphics/texture.h"
#include "tests/ui/recording_device.h"
#include "ui/menu2/draw_guards.h"

using ui_test::recording_device_t;

namespace {

// Equal when every state has the same value in both, a state missing from one counting as 0.
template <class Map> bool same_states(const Map& a, const Map& b)
{
    // Looks up with find because the maps are const. Counting a missing state as 0 also hides the
    // zero entries that the tests' own reads through [] add to the device's maps.
    auto value = [](const Map& m, const typename Map::key_type& k) {
        auto it = m.find(k);
        return it == m.end() ? DWORD(0) : it->second;
    };
    for (auto& [k, v] : a)
        if (v != value(b, k))
            return false;
    // The second pass is needed for keys found in b alone. With a empty and b holding 5 for some
    // state, the first loop has nothing to compare, and this one sees 5 against 0.
    for (auto& [k, v] : b)
        if (v != value(a, k))
            return false;
    return true;
}

// The guards are not handed a device; they work on the current one set here. Tear-down clears that
// pointer before the device member is destroyed, and resets the texture divisor, which is global
// and would carry over into other tests.
class DrawGuardsTest : public ::testing::Test {
protected:
    void SetUp() override { tovel::graphic::set_current_device(&device); }
    void TearDown() override
    {
        tovel::graphic::set_current_device(nullptr);
        D3D_SetTextureDivisor(1);
    }
    recording_device_t device;
};

TEST_F(DrawGuardsTest, WidgetStateIsSetAndRestoredInReverseOrder)
{
    // These starting values differ from the ones the guard sets, so a state that was not restored
    // shows up in the comparison.
    device.render[D3DRS_CULLMODE] = D3DCULL_NONE;
    device.render[D3DRS_ZENABLE] = FALSE;
    device.render[D3DRS_STENCILPASS] = D3DSTENCILOP_INCR;
    device.sampler[{0, D3DSAMP_MINFILTER}] = D3DTEXF_ANISOTROPIC;
    device.fvf = 0x102;
    D3D_SetTextureDivisor(2);
    // Copies, taken before the guard exists, since the device's own maps change underneath.
    const auto before_render = device.render;
    const auto before_sampler = device.sampler;
    size_t set_calls = 0;
    {
        menu2::widget_draw_state_guard_t guard(true);
        EXPECT_EQ(device.render[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
        EXPECT_EQ(device.render[D3DRS_ZENABLE], DWORD(TRUE));
        EXPECT_EQ(device.render[D3DRS_ZFUNC], DWORD(D3DCMP_ALWAYS));
        EXPECT_EQ(device.render[D3DRS_STENCILPASS], DWORD(D3DSTENCILOP_KEEP));
        EXPECT_EQ((device.sampler[{0, D3DSAMP_MINFILTER}]), DWORD(D3DTEXF_LINEAR));
        EXPECT_EQ((device.sampler[{0, D3DSAMP_ADDRESSU}]), DWORD(D3DTADDRESS_WRAP));
        EXPECT_EQ(device.fvf, 0x102u) << "the vertex format is only saved";
        EXPECT_EQ(D3D_TextureDivisor, 1u);
        // Marks the split in the journal: entries before this index were made while setting,
        // entries from it on while the guard was being destroyed.
        set_calls = device.journal.size();
    }
    EXPECT_TRUE(same_states(device.render, before_render));
    EXPECT_TRUE(same_states(device.sampler, before_sampler));
    EXPECT_EQ(device.fvf, 0x102u);
    EXPECT_EQ(D3D_TextureDivisor, 2u);
    // The render states come back in the reverse order of their setting.
    std::vector<DWORD> set_order, restore_order;
    // Only render states are compared; sampler, vertex format and other entries are passed over.
    for (size_t i = 0; i < device.journal.size(); ++i)
        if (device.journal[i].what == "rs")
            (i < set_calls ? set_order : restore_order).push_back(device.journal[i].key);
    // States set as A, B, C must come back as C, B, A, which reversed equals the setting order
    // again.
    std::reverse(restore_order.begin(), restore_order.end());
    EXPECT_EQ(restore_order, set_order);
    EXPECT_EQ(device.journal[set_calls].what, "fvf") << "the vertex format, saved last, is put back first";
}

TEST_F(DrawGuardsTest, NestedGuardRestoresTheValueCurrentWhenItWasMade)
{
    device.render[D3DRS_ALPHAREF] = 5;
    {
        menu2::fixed_render_state_guard_t outer(D3DRS_ALPHAREF, 10);
        {
            // The inner guard saves 10, the value in force when it is made, not the original 5.
            // Unwinding therefore goes 20, 10, 5.
            menu2::fixed_render_state_guard_t inner(D3DRS_ALPHAREF, 20);
            EXPECT_EQ(device.render[D3DRS_ALPHAREF], 20u);
        }
        EXPECT_EQ(device.render[D3DRS_ALPHAREF], 10u);
    }
    EXPECT_EQ(device.render[D3DRS_ALPHAREF], 5u);
}

TEST_F(DrawGuardsTest, UnreadableStateIsNotRestored)
{
    device.render[D3DRS_ALPHAREF] = 5;
    // Reading this state now fails, so the guard has no old value to put back.
    device.unreadable_render.insert(D3DRS_ALPHAREF);
    { menu2::fixed_render_state_guard_t guard(D3DRS_ALPHAREF, 10); }
    // A write of 5 would be a restore; the starting 5 was stored straight into the map and is not
    // such a call.
    for (auto& c : device.journal)
        EXPECT_FALSE(c.what == "rs" && c.key == D3DRS_ALPHAREF && c.value == 5);
}

TEST_F(DrawGuardsTest, ClipGuardUsesTheViewportWithoutScissorAndRestoresIt)
{
    // Without scissor support in the caps the guard has to narrow the viewport instead.
    device.raster_caps = 0;
    const D3DVIEWPORT9 before = device.viewport;
    {
        // Right and bottom are edges, not sizes: the height becomes 70 - 20 = 50.
        menu2::clip_guard_t clip(RECT{10, 20, 110, 70});
        EXPECT_TRUE(clip.viewport_active());
        EXPECT_EQ(device.viewport.X, 10u);
        EXPECT_EQ(device.viewport.Height, 50u);
        EXPECT_EQ(device.viewport.MaxZ, 1000.0f);
    }
    EXPECT_EQ(device.viewport.X, before.X);
    EXPECT_EQ(device.viewport.Width, before.Width);
    EXPECT_EQ(device.viewport.MaxZ, before.MaxZ);
}

TEST_F(DrawGuardsTest, ClipGuardSetTwiceRestoresBeforeTheSecondRectangle)
{
    device.render[D3DRS_SCISSORTESTENABLE] = FALSE;
    {
        menu2::clip_guard_t clip(RECT{0, 0, 10, 10});
        EXPECT_TRUE(clip.scissor_active());
        EXPECT_EQ(device.render[D3DRS_SCISSORTESTENABLE], DWORD(TRUE));
        // Empties the journal so that entry 0 is the first call made by set().
        device.journal.clear();
        // Setting again first undoes the first rectangle. Otherwise the guard would save the
        // 10-pixel rectangle as the old state and leave it on the device at the end.
        clip.set(RECT{5, 5, 50, 50});
        ASSERT_GE(device.journal.size(), 3u);
        EXPECT_EQ(device.journal[0].what, "scissor") << "the first rectangle's change is put back first";
        EXPECT_EQ(device.journal[0].value, 1280u);
        EXPECT_EQ(device.scissor.right, 50);
    }
    // One destruction after two rectangles brings back the state from before the first.
    EXPECT_EQ(device.render[D3DRS_SCISSORTESTENABLE], DWORD(FALSE));
    EXPECT_EQ(device.scissor.right, 1280);
}

TEST_F(DrawGuardsTest, TextureDivisorNeverComesBackBelowOne)
{
    // Written directly to the variable so that the guard finds and saves 0. What comes back
    // afterwards is 1.
    D3D_TextureDivisor = 0;
    { menu2::widget_draw_state_guard_t guard(false); }
    EXPECT_EQ(D3D_TextureDivisor, 1u);
}

} // namespace
