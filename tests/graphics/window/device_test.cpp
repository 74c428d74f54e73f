// The application object on a real device: creation, reports, transforms, colour fill and the
// device reset with its handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log/debug_log.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

// The handlers get this through their data pointer, so the order of calls across different
// handlers ends up in one list.
struct HandlerLog {
    std::vector<std::string> calls;
};

void handler_a(int phase, int ok, void* data)
{
    // An entry is the handler's letter, the phase and the ok flag: "b11" is handler b in phase 1
    // with ok = 1.
    static_cast<HandlerLog*>(data)->calls.push_back("a" + std::to_string(phase) + std::to_string(ok));
}

void handler_b(int phase, int ok, void* data)
{
    static_cast<HandlerLog*>(data)->calls.push_back("b" + std::to_string(phase) + std::to_string(ok));
}

// The game log is UTF-16.
std::wstring read_log(const std::wstring& path)
{
    // A file that cannot be opened gives an empty string, so the searches made by the callers then
    // find nothing. The file is opened as binary, which keeps the two-byte units as they are
    // stored.
    std::wstring log;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        wchar_t c;
        while (std::fread(&c, sizeof c, 1, f) == 1)
            log.push_back(c);
        std::fclose(f);
    }
    return log;
}

} // namespace

TEST_F(DeviceTest, DeviceIsCreatedWithTheViewportOfTheBackBuffer)
{
    D3DApplication* app = D3D_GetApplication();
    ASSERT_NE(app, nullptr);
    ASSERT_NE(app->device.get(), nullptr);
    EXPECT_EQ(app->viewport.Width, kWidth);
    EXPECT_EQ(app->viewport.Height, kHeight);
    EXPECT_NE(app->caps_bits & D3D_CAPS_WINDOWED_DESKTOP, 0u);
    EXPECT_EQ(app->backend, 9);
}

TEST_F(DeviceTest, ColourFillOfARectangleReadsBack)
{
    begin_frame(0xFF000000);
    const RECT r{10, 20, 50, 60};
    ASSERT_EQ(D3D_ColorFillRect(&r, 0xFF3080C0), S_OK);
    end_frame();
    const auto image = read_back();
    // (30, 40) is inside the rectangle, while (5, 5) and (55, 40) are outside it and keep the
    // clear colour. pixel() masks off the top byte, so the opaque black of the clear compares
    // equal to 0.
    EXPECT_TRUE(near_colour(pixel(image, 30, 40), 0x3080C0, 2));
    EXPECT_EQ(pixel(image, 5, 5), 0u);
    EXPECT_EQ(pixel(image, 55, 40), 0u);
}

TEST_F(DeviceTest, ForcedResetCallsHandlersNewestFirstInBothPhases)
{
    HandlerLog log;
    D3D_AddResetHandler(handler_a, &log);
    D3D_AddResetHandler(handler_b, &log);
    ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
    // handler_b was added last and comes first in both phases. Phase 0 is called with ok = 0, and
    // phase 1 with ok = 1 after the successful reset.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"b00", "a00", "b11", "a11"}));
    // The registered pairs point at a log on this function's stack, so they must be taken out
    // before it goes out of scope. The true results also show that a reset leaves the list of
    // handlers intact.
    EXPECT_TRUE(D3D_RemoveResetHandler(handler_a, &log));
    EXPECT_TRUE(D3D_RemoveResetHandler(handler_b, &log));

    // The device still draws after the reset.
    begin_frame(0xFF000000);
    ASSERT_EQ(D3D_ColorFill(nullptr, 0xFF00FF00), S_OK);
    end_frame();
    EXPECT_TRUE(near_colour(pixel(read_back(), 100, 100), 0x00FF00, 2));
}

// A handler that lets go of another object during the reset takes that object's handler with
// it: the removed handler is not called again, in this phase or the next.
TEST_F(DeviceTest, AHandlerRemovedByAnotherDuringTheResetIsNotCalled)
{
    HandlerLog log;
    D3D_AddResetHandler(handler_b, &log);
    // A lambda without captures converts to the plain function pointer the list takes, which is
    // why the log has to come through data.
    auto owner = [](int phase, int ok, void* data) {
        static_cast<HandlerLog*>(data)->calls.push_back("c" + std::to_string(phase) + std::to_string(ok));
        if (phase == 0) D3D_RemoveResetHandler(handler_b, data);
    };
    // Added after handler_b, so it runs first in phase 0 and removes handler_b before its turn. In
    // the other order "b00" would already be in the log.
    D3D_AddResetHandler(owner, &log);
    ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"c00", "c11"}));
    EXPECT_TRUE(D3D_RemoveResetHandler(owner, &log));
    // The pair was already removed from inside the reset, so there is nothing left to find.
    EXPECT_FALSE(D3D_RemoveResetHandler(handler_b, &log));
}

TEST_F(DeviceTest, RemovingAHandlerTakesOnlyTheNewestEqualPair)
{
    // Two logs tell pairs apart that share a function. A pair matches by function and data
    // together: if the function alone counted, the removal below would take the newest entry,
    // which belongs to second.
    HandlerLog first, second;
    EXPECT_FALSE(D3D_RemoveResetHandler(handler_a, &first));
    D3D_AddResetHandler(handler_a, &first);
    D3D_AddResetHandler(handler_a, &first);
    D3D_AddResetHandler(handler_a, &second);
    EXPECT_TRUE(D3D_RemoveResetHandler(handler_a, &first));
    ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
    EXPECT_EQ(first.calls.size(), 2u);  // one pair left: phases 0 and 1
    EXPECT_EQ(second.calls.size(), 2u);
    EXPECT_TRUE(D3D_RemoveResetHandler(handler_a, &first));
    EXPECT_TRUE(D3D_RemoveResetHandler(handler_a, &second));
    // Three pairs were added and three removed, so a further removal must report that nothing
    // matched.
    EXPECT_FALSE(D3D_RemoveResetHandler(handler_a, &first));
}

TEST_F(DeviceTest, DefaultPoolSurfacesAreRecreatedAndOthersLeftAlone)
{
    // The surface is made directly on the device and put into the wrapper by hand, so its name,
    // lockable flag and description are filled in here too. The flag agrees with the FALSE passed
    // to CreateRenderTarget.
    D3DSurface* target = new D3DSurface();
    target->name = L"target";
    target->lockable = FALSE;
    ASSERT_EQ(device()->CreateRenderTarget(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                           target->surface.put(), nullptr), S_OK);
    target->surface->GetDesc(&target->desc);
    D3DSurface* plain = new D3DSurface();
    ASSERT_EQ(device()->CreateOffscreenPlainSurface(16, 16, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, plain->surface.put(),
                                                    nullptr), S_OK);
    plain->surface->GetDesc(&plain->desc);
    // Kept as a bare address to compare after the reset; it takes no reference of its own.
    IDirect3DSurface9* kept = plain->surface.get();

    ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
    ASSERT_NE(target->surface.get(), nullptr);
    D3DSURFACE_DESC desc{};
    // The description is read from the surface itself and not from the wrapper's stored copy, so
    // it shows what really exists after the reset.
    target->surface->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Usage & D3DUSAGE_RENDERTARGET, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    // A system memory surface does not depend on the reset, so the wrapper must still hold the
    // very same object.
    EXPECT_EQ(plain->surface.get(), kept);
    // A count of zero after one release shows that the reset left no extra reference on the
    // wrapper.
    EXPECT_EQ(target->Release(), 0);
    EXPECT_EQ(plain->Release(), 0);
}

TEST_F(DeviceTest, ScreenTransformMapsTheLookAtPointToTheViewportCentre)
{
    // The camera stands on the negative z axis and looks along positive z, so the unit view
    // direction has z = 1.
    D3D_SetLookAt(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3D_SetPerspective(D3DX_PI / 4, static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f);
    D3D_UpdateScreenTransform();
    D3DApplication* app = D3D_GetApplication();
    ASSERT_NE(app->screen_inverse_ptr, nullptr);
    D3DXVECTOR3 centre;
    const D3DXVECTOR3 origin(0, 0, 0);
    // The screen matrix takes a world position straight to pixels. The look-at point must land in
    // the middle of the 256 by 128 viewport, at (128, 64).
    D3DXVec3TransformCoord(&centre, &origin, &app->screen_matrix);
    EXPECT_NEAR(centre.x, kWidth / 2.0f, 0.01f);
    EXPECT_NEAR(centre.y, kHeight / 2.0f, 0.01f);
    EXPECT_NEAR(app->view_dir.z, 1.0f, 1e-5f);
    EXPECT_GT(app->pixel_scale, 0.0f);

    // A projection without depth makes the screen matrix singular.
    D3DXMATRIX flat;
    // Scaling z by 0 makes the determinant 0, and no further multiplication can bring an inverse
    // back. The null pointer is how the application object says that there is none.
    D3DXMatrixScaling(&flat, 1, 1, 0);
    app->projection = flat;
    D3DXMatrixIdentity(&app->view);
    D3D_UpdateScreenTransform();
    EXPECT_EQ(app->screen_inverse_ptr, nullptr);
}

TEST_F(DeviceTest, RenderTargetTextureTakesTheDrawingAndTheViewportFollows)
{
    D3DTexture* target = nullptr;
    ASSERT_EQ(D3D_CreateTexture(32, 16, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), S_OK);
    ASSERT_EQ(D3D_SetRenderTarget(target), S_OK);
    EXPECT_EQ(D3D_GetApplication()->viewport.Width, 32u);
    // Null brings the back buffer back as the target, and the viewport returns to its width of
    // 256. This is done before the texture is released, so that the texture is no longer the
    // current target by then.
    ASSERT_EQ(D3D_SetRenderTarget(nullptr), S_OK);
    EXPECT_EQ(D3D_GetApplication()->viewport.Width, kWidth);
    target->Release();
}

TEST_F(DeviceTest, VideoMemoryReportWritesItsLines)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"video_memory_report") + L"\\report.log";
    // A report left by an earlier run would satisfy the searches below, so the file is removed
    // before the log is pointed at it.
    DeleteFileW(log_path.c_str());
    ResetDebugLog(log_path.c_str());
    D3D_DispInfo();
    // The log is turned away from this file before the file is read.
    ResetDebugLog();
    const std::wstring log = read_log(log_path);
    EXPECT_NE(log.find(L"AvailableTextureMem"), std::wstring::npos) << "the device's texture memory";
    // Each DirectDraw memory kind gets its line (a size, or the reason it has none), unless
    // DirectDraw itself is missing, which the report names.
    if (log.find(L"D3D_DispInfo") == std::wstring::npos) {
        for (const wchar_t* kind : {L"Video Memory", L"Local Video Memory", L"Non-Local Video Memory", L"Texture Memory"})
            EXPECT_NE(log.find(kind), std::wstring::npos) << kind;
    }
}

TEST(DeviceRelease, ReleasingTheApplicationClearsThePointer)
{
    // This test does without the fixture, so it starts COM itself before the application object is
    // made.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(D3D_CreateApplication(true));
    EXPECT_NE(D3D_GetApplication(), nullptr);
    D3D_ReleaseApplication();
    EXPECT_EQ(D3D_GetApplication(), nullptr);
    EXPECT_EQ(D3D_LiveTextureCount(), 0u);
}

TEST_F(DeviceTest, RenderTargetTextureKeepsItsPictureAcrossAReset)
{
    D3DTexture* target = nullptr;
    ASSERT_EQ(D3D_CreateTexture(32, 32, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), S_OK);
    // The picture exists solely in the texture: nothing fills it again after the reset, so the
    // colour read at the end must have been carried across.
    ASSERT_EQ(target->ColorFill(nullptr, 0xFF2060A0), S_OK);
    ASSERT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
    ASSERT_NE(target->texture.get(), nullptr);
    begin_frame();
    // The rectangle has the texture's own size and the vertex colour is white, so begin_frame's
    // modulating stage leaves the colour unchanged and pixel (16, 16) shows the fill.
    ASSERT_EQ(D3DTexture::DrawRectF(target, D3DRectF{0, 0, 32, 32}, nullptr, 0xFFFFFFFF, 0), S_OK);
    end_frame();
    EXPECT_TRUE(near_colour(pixel(read_back(), 16, 16), 0x2060A0, 2));
    target->Release();
}

// A holder that lets go of a texture once more than it took it must not free the texture twice:
// the extra release is refused and logged once, naming the picture.
TEST(TextureRelease, AReleaseAfterTheTextureWasFreedIsRefusedAndNamed)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"stale_release") + L"\\release.log";
    DeleteFileW(log_path.c_str());
    ResetDebugLog(log_path.c_str());
    // The new texture starts with one reference and AddRef makes it two, so the first Release
    // returns 1 and the second returns 0 and frees it.
    auto* texture = new D3DTexture();
    ASSERT_TRUE(texture->SetPath(L"bmp\\system\\stale_card.png"));
    // Taken while the texture is alive, so this count includes it and must drop by exactly one
    // when it is freed.
    const size_t live = D3D_LiveTextureCount();
    texture->AddRef();
    EXPECT_EQ(texture->Release(), 1);
    EXPECT_EQ(texture->Release(), 0);
    EXPECT_EQ(D3D_LiveTextureCount(), live - 1);
    // The texture is gone: the pointer is only compared, never followed.
    EXPECT_EQ(texture->Release(), 0);
    // A second extra release is refused like the first but must not add another line to the log.
    EXPECT_EQ(texture->Release(), 0);
    ResetDebugLog();
    const std::wstring log = read_log(log_path);
    const std::wstring line = L"\"bmp\\system\\stale_card.png\" was let go after it was freed";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::wstring::npos) << "the extra release names the picture";
    // The search goes on one character after the first match, so any hit would be a second line
    // about the same picture.
    EXPECT_EQ(log.find(line, first + 1), std::wstring::npos) << "logged once";
}
