// The save thumbnail on a real device: the display area shrunk into 256 x 144 (32 x 18 with
// ThumbnailMosaic, which drops and remakes the work texture), the picture of what was drawn, and a
// quiet scene asking for the snapshot that the shell then takes.
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "foundation/platform/com_ref.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "app/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"
#include "tests/support/d3d_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace {

constexpr UINT kWidth = 1280;
constexpr UINT kHeight = 720;

HWND test_window()
{
    static HWND window = marovel::test::make_window(L"marovel_snapshot_test", kWidth, kHeight);
    return window;
}

// The texture's pixels as X8R8G8B8.
std::vector<uint32_t> texture_pixels(const D3DTexture* texture, UINT& width, UINT& height)
{
    std::vector<uint32_t> out;
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    IDirect3DTexture9* t = texture ? texture->texture2d() : nullptr;
    ComRef<IDirect3DSurface9> level, copy, converted;
    D3DSURFACE_DESC desc{};
    if (!d || !t || FAILED(t->GetSurfaceLevel(0, level.put())) || FAILED(level->GetDesc(&desc)))
        return out;
    width = desc.Width;
    height = desc.Height;
    // The picture converted to 32 bits through a render target of that format.
    if (FAILED(d->CreateRenderTarget(width, height, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                     converted.put(), nullptr)) ||
        FAILED(d->StretchRect(level.get(), nullptr, converted.get(), nullptr, D3DTEXF_NONE)) ||
        FAILED(d->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, copy.put(), nullptr)) ||
        FAILED(d->GetRenderTargetData(converted.get(), copy.get())))
        return out;
    D3DLOCKED_RECT locked{};
    if (FAILED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return out;
    out.resize(size_t(width) * height);
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            out[size_t(y) * width + x] =
                reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.pBits) + size_t(y) * locked.Pitch)[x];
    copy->UnlockRect();
    return out;
}

class SaveSnapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(marovel::test::open_device(test_window(), kWidth, kHeight));
        tovel::host::record.game_area = {0, 0, int(kWidth), int(kHeight)};
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        ResetScene();
    }
    void TearDown() override
    {
        ResetScene();
        Script::ResetEngineState();
        D3D_ReleaseApplication();
    }
    // The back buffer: the left half red, the right half blue.
    static void DrawHalves()
    {
        IDirect3DDevice9Ex* d = D3D_GetDevice();
        const D3DRECT left{0, 0, LONG(kWidth / 2), LONG(kHeight)};
        const D3DRECT right{LONG(kWidth / 2), 0, LONG(kWidth), LONG(kHeight)};
        d->Clear(1, &left, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        d->Clear(1, &right, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    }
};

TEST_F(SaveSnapshot, TheDisplayAreaShrinksIntoTheThumbnail)
{
    DrawHalves();
    ASSERT_TRUE(TakeSnapshot());
    UINT w = 0, h = 0;
    const std::vector<uint32_t> pixels = texture_pixels(SaveSnapshotTexture(), w, h);
    ASSERT_EQ(w, 256u);
    ASSERT_EQ(h, 144u);
    ASSERT_EQ(pixels.size(), size_t(w) * h);
    // Red on the left, blue on the right (the 16-bit picture keeps the strong channels).
    const uint32_t left = pixels[72 * 256 + 40], right = pixels[72 * 256 + 216];
    EXPECT_GT((left >> 16) & 0xFF, 0xC0u);
    EXPECT_LT(left & 0xFF, 0x40u);
    EXPECT_GT(right & 0xFF, 0xC0u);
    EXPECT_LT((right >> 16) & 0xFF, 0x40u);
}

TEST_F(SaveSnapshot, TheMosaicThumbnailIsSmallAndSwitchingRemakesIt)
{
    DrawHalves();
    SystemFlag(kThumbnailMosaic) = 1;
    ASSERT_TRUE(TakeSnapshot());
    UINT w = 0, h = 0;
    texture_pixels(SaveSnapshotTexture(), w, h);
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 18u);
    SystemFlag(kThumbnailMosaic) = 0;
    ASSERT_TRUE(TakeSnapshot());
    texture_pixels(SaveSnapshotTexture(), w, h);
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 144u);
}

TEST_F(SaveSnapshot, AQuietSceneAsksForTheSnapshotAndTheShellTakesIt)
{
    EXPECT_FALSE(IsSaveSnapshotRequested());
    // A waiting command that counts as activity keeps the scene from being quiet for that frame.
    MarkSceneActivity();
    UpdateSnapshotState();
    EXPECT_FALSE(IsSaveSnapshotRequested());
    UpdateSnapshotState();
    ASSERT_TRUE(IsSaveSnapshotRequested());
    DrawHalves();
    SnapshotForSave();
    EXPECT_FALSE(IsSaveSnapshotRequested());
    EXPECT_NE(SaveSnapshotTexture(), nullptr);
    // The scene reset drops it.
    ResetScene();
    EXPECT_EQ(SaveSnapshotTexture(), nullptr);
}

} // namespace
