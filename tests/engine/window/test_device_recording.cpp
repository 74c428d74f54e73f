// The recording wrapper of the device: a frame drawn through it (states, a texture, a vertex
// buffer, user-pointer draws) replays on the real device to the same pixels, from its own copies
// of the vertices; calls made while nothing records only pass through; a cleared recording lets
// go of the objects it held.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include "engine/graphic/device_recording.h"
#include "foundation/platform/com_ref.h"
#include "graphics/d3d_app.h"
#include "tests/support/d3d_window.h"

using namespace tovel::graphic;

namespace {

constexpr UINT kWidth = 64, kHeight = 32;

struct vertex_t {
    float x, y, z, rhw;
    float u, v;
};

HWND recording_window()
{
    static HWND window = marovel::test::make_window(L"marovel_device_recording_test", 200, 120);
    return window;
}

class DeviceRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(marovel::test::open_device(recording_window(), kWidth, kHeight));
        real = D3D_GetDevice();
        recorder = std::make_unique<device_recorder_t>(real);
    }
    void TearDown() override
    {
        recorder.reset();
        D3D_ReleaseApplication();
    }

    // A 2 x 2 texture of one colour, made through the wrapper (a 9Ex device has no managed pool).
    ComRef<IDirect3DTexture9> solid_texture(D3DCOLOR colour)
    {
        ComRef<IDirect3DTexture9> t;
        if (FAILED(recorder->device()->CreateTexture(2, 2, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, t.put(), nullptr)))
            return t;
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(t->LockRect(0, &locked, nullptr, 0))) {
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    reinterpret_cast<std::uint32_t*>(static_cast<char*>(locked.pBits) + y * locked.Pitch)[x] = colour;
            t->UnlockRect(0);
        }
        return t;
    }

    IDirect3DDevice9Ex* real = nullptr;
    std::unique_ptr<device_recorder_t> recorder;
};

TEST_F(DeviceRecording, ARecordedFrameReplaysToTheSamePixels)
{
    IDirect3DDevice9Ex* d = recorder->device();
    ComRef<IDirect3DTexture9> blue = solid_texture(0xFF0000FF);
    ASSERT_TRUE(blue);
    ComRef<IDirect3DVertexBuffer9> buffer;
    ASSERT_EQ(d->CreateVertexBuffer(4 * sizeof(vertex_t), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, buffer.put(), nullptr),
              S_OK);
    const vertex_t middle[] = {{24, 0, 0, 1, 0, 0}, {40, 0, 0, 1, 1, 0}, {24, 32, 0, 1, 0, 1}, {40, 32, 0, 1, 1, 1}};
    void* locked = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &locked, 0), S_OK);
    std::memcpy(locked, middle, sizeof middle);
    buffer->Unlock();

    call_recording_t frame;
    recorder->start(frame);
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    // Left: the texture factor (green); the middle: the blue texture from the buffer; right: the
    // texture factor turned red, drawn from indices.
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    vertex_t left[] = {{0, 0, 0, 1, 0, 0}, {16, 0, 0, 1, 0, 0}, {0, 32, 0, 1, 0, 0}, {16, 32, 0, 1, 0, 0}};
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(vertex_t));
    d->SetTexture(0, blue.get());
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetStreamSource(0, buffer.get(), 0, sizeof(vertex_t));
    d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    d->SetTexture(0, nullptr);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFF0000);
    vertex_t right[] = {{48, 0, 0, 1, 0, 0}, {64, 0, 0, 1, 0, 0}, {48, 32, 0, 1, 0, 0}, {64, 32, 0, 1, 0, 0}};
    const std::uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    d->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, right, sizeof(vertex_t));
    d->EndScene();
    recorder->stop();

    const std::vector<std::uint32_t> drawn = marovel::test::read_back_buffer(kWidth, kHeight);
    EXPECT_EQ(drawn[16 * kWidth + 8] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(drawn[16 * kWidth + 32] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(drawn[16 * kWidth + 56] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame.draws(), 4u); // the clear and three draws
    EXPECT_EQ(frame.calls(), 19u);

    // The replay draws from its own copies: the caller's vertices may change after the frame.
    left[1].x = left[3].x = 1.0f;
    right[0].x = right[2].x = 63.0f;
    real->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    real->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF123456);
    EXPECT_EQ(frame.replay(real), 0u);
    EXPECT_EQ(marovel::test::read_back_buffer(kWidth, kHeight), drawn);
}

TEST_F(DeviceRecording, CallsPassThroughWithoutARecordingAndAClearedOneLetsGo)
{
    IDirect3DDevice9Ex* d = recorder->device();
    call_recording_t calls;
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
    DWORD factor = 0;
    real->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(factor, 0xFF00FF00u);
    EXPECT_EQ(calls.calls(), 0u);

    ComRef<IDirect3DTexture9> texture = solid_texture(0xFFFFFFFF);
    ASSERT_TRUE(texture);
    recorder->start(calls);
    d->SetTexture(0, texture.get());
    recorder->stop();
    d->SetTexture(0, nullptr);
    EXPECT_EQ(calls.calls(), 1u);
    EXPECT_EQ(calls.summary(), "texture=1");
    // The recording holds one reference of its own until it is cleared.
    texture->AddRef();
    const ULONG held = texture->Release();
    calls.clear();
    texture->AddRef();
    EXPECT_EQ(texture->Release(), held - 1);
    EXPECT_EQ(calls.calls(), 0u);

    // The wrapper answers for the device interfaces itself.
    IDirect3DDevice9* asked = nullptr;
    ASSERT_EQ(d->QueryInterface(__uuidof(IDirect3DDevice9), reinterpret_cast<void**>(&asked)), S_OK);
    EXPECT_EQ(asked, static_cast<IDirect3DDevice9*>(d));
    asked->Release();
}

} // namespace
