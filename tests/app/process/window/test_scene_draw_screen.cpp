// The scene draw on a real device: the curtain's bands over the letter-box bars, drawn over the
// world of a process below the script.
#include "app/shell_state.h"
#include "engine/process/process.h"
#include "graphics/d3d_app.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "tests/support/d3d_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

HWND test_window()
{
    static HWND window = marovel::test::make_window(L"marovel_scene_draw_test", kWidth, kHeight);
    return window;
}

class SceneDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(marovel::test::open_device(test_window(), kWidth, kHeight));
        ResetProcessList();
        tovel::shell::screen_size = {int(kWidth), int(kHeight)};
        tovel::shell::display_scale = 1.0;
    }
    void TearDown() override
    {
        ResetSceneTimers();
        ClearScriptObjects(nullptr);
        ResetProcessList();
        tovel::shell::game_area = {0, 0, int(kWidth), int(kHeight)};
        D3D_ReleaseApplication();
    }
    static uint32_t at(const std::vector<uint32_t>& image, int x, int y) { return image[size_t(y) * kWidth + x] & 0xFFFFFF; }
};

// A world below the script that fills the whole back buffer white (the camp, a battle).
class WhiteWorld : public CProcess {
public:
    WhiteWorld() : CProcess("Camp") {}
    int Draw() override
    {
        D3D_GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        return 1;
    }
};

TEST_F(SceneDraw, TheCurtainBandsCloseOverTheSideBars)
{
    // A 4:3 picture in the 16:9 back buffer: bars of 160 pixels left and right.
    tovel::shell::game_area = {160, 0, 1120, int(kHeight)};
    auto* world = new WhiteWorld;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    auto scene = [&] {
        d->BeginScene();
        DrawScriptScene(1.0);
        d->EndScene();
        return marovel::test::read_back_buffer(kWidth, kHeight);
    };
    struct Case {
        Curtain curtain;
        uint32_t bar;  // the colour at the middle of the left bar
    };
    const Case cases[] = {
        {{0.5, false}, 0x000000},   // opening, full: opaque bands over the whole bars
        {{0.0, true}, 0x000000},    // closed
        {{0.0, false}, 0xFFFFFF},   // no curtain
    };
    for (const Case& c : cases) {
        GetCurtain() = c.curtain;
        const std::vector<uint32_t> image = scene();
        SCOPED_TRACE(c.curtain.remaining);
        EXPECT_EQ(at(image, 80, 360), c.bar);
        EXPECT_EQ(at(image, 1200, 360), c.bar);
        EXPECT_EQ(at(image, 640, 360), 0xFFFFFFu) << "the picture stays clear";
    }
    // Half way (0.25 s left while opening): bands of full extent at half strength.
    GetCurtain() = Curtain{0.25, false};
    const std::vector<uint32_t> half = scene();
    const uint32_t grey = at(half, 80, 360) & 0xFF;
    EXPECT_GT(grey, 0x60u);
    EXPECT_LT(grey, 0xA0u);
    EXPECT_EQ(at(half, 2, 360) & 0xFF, grey) << "the band reaches the screen edge";
    world->Release();
    ResetSceneTimers();
    tovel::shell::game_area = {0, 0, int(kWidth), int(kHeight)};
}

} // namespace
