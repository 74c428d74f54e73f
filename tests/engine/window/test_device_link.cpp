// The engine draws on the graphics application's device: made the way the shell makes it, the
// device reaches every guard without being handed over, a guard's state shows in the pixels,
// matrices the engine caches are the application's, and a released application disarms guards.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include "engine/graphic/device_link.h"
#include "engine/graphic/guards.h"
#include "graphics/d3d_app.h"
#include "tests/support/d3d_window.h"

using namespace tovel::graphic;

namespace {

constexpr UINT kWidth = 64, kHeight = 32;

HWND link_window()
{
    static HWND window = marovel::test::make_window(L"marovel_device_link_test", 200, 120);
    return window;
}

struct vertex_t {
    float x, y, z, rhw;
};

// The pixel at (x, y) of the back buffer, X8R8G8B8 without the unused byte.
std::uint32_t back_buffer_pixel(IDirect3DDevice9* d, int x, int y)
{
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    std::uint32_t value = 0xDEADBEEF;
    if (SUCCEEDED(d->GetRenderTarget(0, &target)) &&
        SUCCEEDED(d->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(d->GetRenderTargetData(target, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            auto* row = reinterpret_cast<const std::uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
            value = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
            copy->UnlockRect();
        }
    }
    if (copy)
        copy->Release();
    if (target)
        target->Release();
    return value;
}

class DeviceLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_current_device(nullptr);
        HWND window = link_window();
        ASSERT_NE(window, nullptr);
        D3D_SetMainWindow(window);
        ASSERT_TRUE(D3D_CreateApplication(false));
        const D3DPRESENT_PARAMETERS pp = D3D_WindowedParameters(window, kWidth, kHeight, false);
        ASSERT_EQ(D3DApp::SetDevice(&pp, D3DDEVTYPE_HAL), S_OK);
    }
    void TearDown() override { D3D_ReleaseApplication(); }
};

TEST_F(DeviceLink, GuardsDrawOnTheApplicationDevice)
{
    IDirect3DDevice9* d = current_device();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, static_cast<IDirect3DDevice9*>(D3D_GetDevice()));

    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF0000FF);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d->SetFVF(D3DFVF_XYZRHW);
    ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), S_OK);
    ASSERT_EQ(d->BeginScene(), S_OK);
    {
        // The left half is drawn while a guard holds the texture factor at green.
        render_state_guard_t green(D3DRS_TEXTUREFACTOR, 0xFF00FF00u);
        EXPECT_TRUE(green.armed());
        const vertex_t left[] = {{0, 0, 0, 1}, {32, 0, 0, 1}, {0, 32, 0, 1}, {32, 32, 0, 1}};
        d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(vertex_t));
    }
    // The right half after the guard: its colour is back.
    const vertex_t right[] = {{32, 0, 0, 1}, {64, 0, 0, 1}, {32, 32, 0, 1}, {64, 32, 0, 1}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(vertex_t));
    d->EndScene();

    EXPECT_EQ(back_buffer_pixel(d, 8, 16), 0x00FF00u);
    EXPECT_EQ(back_buffer_pixel(d, 56, 16), 0x0000FFu);
    DWORD factor = 0;
    d->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(factor, 0xFF0000FFu);
}

TEST_F(DeviceLink, CachedMatricesAreTheApplicationsAndTheBackBufferIsItsSize)
{
    D3DMATRIX view{};
    view._11 = view._22 = view._33 = view._44 = 2.0f;
    view._43 = 7.0f;
    cache_transform(D3DTS_VIEW, view);
    EXPECT_EQ(D3D_GetApplication()->view._43, 7.0f);
    D3D_GetApplication()->projection._11 = 3.0f;
    EXPECT_EQ(cached_transform(D3DTS_PROJECTION)._11, 3.0f);

    int w = 0, h = 0;
    ASSERT_TRUE(back_buffer_size(w, h));
    EXPECT_EQ(w, int(kWidth));
    EXPECT_EQ(h, int(kHeight));
    EXPECT_TRUE(present_immediate()); // the windowed parameters present at once
}

TEST_F(DeviceLink, ResetKeepsTheLinkAndReleaseDisarmsGuards)
{
    D3DPRESENT_PARAMETERS pp = D3D_GetApplication()->present_params;
    pp.BackBufferWidth = 48;
    ASSERT_EQ(D3D_GetApplication()->Reset(&pp), S_OK);
    EXPECT_EQ(current_device(), static_cast<IDirect3DDevice9*>(D3D_GetDevice()));
    int w = 0, h = 0;
    ASSERT_TRUE(back_buffer_size(w, h));
    EXPECT_EQ(w, 48);

    D3D_ReleaseApplication();
    EXPECT_EQ(current_device(), nullptr);
    EXPECT_FALSE(back_buffer_size(w, h));
    render_state_guard_t idle(D3DRS_TEXTUREFACTOR, 1u);
    EXPECT_FALSE(idle.armed());
}

} // namespace
