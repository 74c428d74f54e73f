// The recording wrapper of the device: a frame drawn through it (states, a texture, a vertex
// buffer, user-pointer draws) replays on the real device to the same pixels, from its own copies
// of the vertices; calls made while nothing records only pass through; a cleared recording lets
// go of the objects it held; a copy without its repeated state calls draws the same pixels; the
// buffers of a wrapper that wraps them hand their writes to a recording that takes them, and its
// replay writes the same bytes again; so does a skinned figure's mesh made through such a wrapper,
// whose replay draws the recorded pose after the figure has moved on; and the wrapper steps out of
// the application's place, for the real device, only once no buffer of its own is left.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include "engine/graphic/device_link.h"
#include "engine/graphic/device_recording.h"
#include "foundation/platform/com_ref.h"
#include "graphics/d3d_app.h"
#include "graphics/mesh/d3d_object.h"
#include "tests/support/d3d_window.h"
#include "tests/support/test_paths.h"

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
        blue = solid_texture(0xFF0000FF);
        ASSERT_TRUE(blue);
        buffer = middle_quad();
        ASSERT_TRUE(buffer);
    }
    void TearDown() override
    {
        D3D_ReleaseObjects();
        buffer = ComRef<IDirect3DVertexBuffer9>();
        blue = ComRef<IDirect3DTexture9>();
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

    // A vertex buffer, made through the wrapper, of the quad over the middle third of the target.
    ComRef<IDirect3DVertexBuffer9> middle_quad()
    {
        ComRef<IDirect3DVertexBuffer9> buffer;
        if (FAILED(recorder->device()->CreateVertexBuffer(4 * sizeof(vertex_t), D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                                          buffer.put(), nullptr)))
            return buffer;
        const vertex_t middle[] = {{24, 0, 0, 1, 0, 0}, {40, 0, 0, 1, 1, 0}, {24, 32, 0, 1, 0, 1}, {40, 32, 0, 1, 1, 1}};
        void* locked = nullptr;
        if (FAILED(buffer->Lock(0, 0, &locked, 0)))
            return ComRef<IDirect3DVertexBuffer9>();
        std::memcpy(locked, middle, sizeof middle);
        buffer->Unlock();
        return buffer;
    }

    // Clears to black and begins a scene of pre-transformed textured quads: no lighting, depth
    // test or culling (six calls).
    static void begin_plain_frame(IDirect3DDevice9* d)
    {
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        d->BeginScene();
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    }

    IDirect3DDevice9Ex* real = nullptr;
    std::unique_ptr<device_recorder_t> recorder;
    // Made through the wrapper for every test: a blue texture and the middle quad's buffer.
    ComRef<IDirect3DTexture9> blue;
    ComRef<IDirect3DVertexBuffer9> buffer;
};

TEST_F(DeviceRecording, ARecordedFrameReplaysToTheSamePixels)
{
    IDirect3DDevice9Ex* d = recorder->device();

    call_recording_t frame;
    recorder->start(frame);
    begin_plain_frame(d);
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

TEST_F(DeviceRecording, WithoutRepeatedStatesKeepsEveryChangeAndDrawsTheSamePixels)
{
    IDirect3DDevice9Ex* d = recorder->device();
    const D3DMATRIX identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    vertex_t left[] = {{0, 0, 0, 1, 0, 0}, {16, 0, 0, 1, 0, 0}, {0, 32, 0, 1, 0, 0}, {16, 32, 0, 1, 0, 0}};

    call_recording_t frame;
    recorder->start(frame);
    begin_plain_frame(d);
    d->SetTransform(D3DTS_WORLD, &identity);
    // The middle quad from the buffer with the blue texture, drawn twice with every state set
    // again as it stands: the second round is all repeats but its draw.
    for (int round = 0; round < 2; ++round) {
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        d->SetTexture(0, blue.get());
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetTransform(D3DTS_WORLD, &identity);
        d->SetStreamSource(0, buffer.get(), 0, sizeof(vertex_t));
        d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    // The left quad in green from user memory, which takes stream 0 off the device: the buffer
    // set again after it is a change, and so is the world after a multiplied one.
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF00);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, left, sizeof(vertex_t));
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetStreamSource(0, buffer.get(), 0, sizeof(vertex_t));
    d->MultiplyTransform(D3DTS_WORLD, &identity);
    d->SetTransform(D3DTS_WORLD, &identity);
    d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    d->EndScene();
    recorder->stop();
    const std::vector<std::uint32_t> drawn = marovel::test::read_back_buffer(kWidth, kHeight);
    EXPECT_EQ(drawn[16 * kWidth + 8] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(drawn[16 * kWidth + 32] & 0xFFFFFF, 0x0000FFu);

    const call_recording_t needed = frame.without_repeated_states();
    EXPECT_EQ(frame.calls(), 32u);
    // Left out: the first round's LIGHTING, FVF and world (set just before it) and the whole
    // second round but its draw.
    EXPECT_EQ(needed.calls(), frame.calls() - 3 - 7);
    EXPECT_EQ(needed.draws(), frame.draws());
    EXPECT_EQ(needed.summary(),
              "begin_scene=1 clear=1 draw=3 draw_up=1 end_scene=1 fvf=1 multiply_transform=1 render_state=4 "
              "sampler_state=1 stage_state=3 stream=2 texture=1 transform=2");

    real->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    real->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF123456);
    EXPECT_EQ(needed.replay(real), 0u);
    EXPECT_EQ(marovel::test::read_back_buffer(kWidth, kHeight), drawn);

    // The copy holds references of its own: it outlives the recording it came from.
    frame.clear();
    real->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(needed.replay(real), 0u);
    EXPECT_EQ(marovel::test::read_back_buffer(kWidth, kHeight), drawn);
}

// Locks a buffer whole, discarding, and writes `bytes` into it.
template <class Buffer> bool write_whole(Buffer* buffer, const void* bytes, std::size_t size)
{
    void* locked = nullptr;
    if (FAILED(buffer->Lock(0, 0, &locked, D3DLOCK_DISCARD)))
        return false;
    std::memcpy(locked, bytes, size);
    return SUCCEEDED(buffer->Unlock());
}

TEST_F(DeviceRecording, WritesIntoTheWrappersBuffersReplayWithTheirBytes)
{
    recorder = std::make_unique<device_recorder_t>(real, buffers_t::wrapped);
    IDirect3DDevice9Ex* d = recorder->device();
    ComRef<IDirect3DVertexBuffer9> vertices;
    ComRef<IDirect3DIndexBuffer9> indices;
    ASSERT_EQ(d->CreateVertexBuffer(4 * sizeof(vertex_t), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                    vertices.put(), nullptr),
              D3D_OK);
    ASSERT_EQ(d->CreateIndexBuffer(6 * sizeof(std::uint16_t), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                   D3DPOOL_DEFAULT, indices.put(), nullptr),
              D3D_OK);
    // The wrapper's buffers name the wrapper as their device.
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(vertices->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, static_cast<IDirect3DDevice9*>(d));
    owner->Release();

    const vertex_t left[] = {{0, 0, 0, 1, 0, 0}, {16, 0, 0, 1, 1, 0}, {0, 32, 0, 1, 0, 1}, {16, 32, 0, 1, 1, 1}};
    const vertex_t right[] = {{48, 0, 0, 1, 0, 0}, {64, 0, 0, 1, 1, 0}, {48, 32, 0, 1, 0, 1}, {64, 32, 0, 1, 1, 1}};
    const std::uint16_t quad[] = {0, 1, 2, 2, 1, 3}, nothing[] = {0, 0, 0, 0, 0, 0};
    // The left quad in blue from both buffers, written while the frame records.
    call_recording_t frame;
    recorder->start(frame, writes_t::recorded);
    begin_plain_frame(d);
    d->SetTexture(0, blue.get());
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    ASSERT_TRUE(write_whole(vertices.get(), left, sizeof left));
    ASSERT_TRUE(write_whole(indices.get(), quad, sizeof quad));
    d->SetStreamSource(0, vertices.get(), 0, sizeof(vertex_t));
    d->SetIndices(indices.get());
    d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
    d->EndScene();
    recorder->stop();
    const std::vector<std::uint32_t> drawn = marovel::test::read_back_buffer(kWidth, kHeight);
    EXPECT_EQ(drawn[16 * kWidth + 8] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(drawn[16 * kWidth + 56] & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(frame.summary(), "begin_scene=1 clear=1 draw_indexed=1 end_scene=1 fvf=1 indices=1 render_state=3 "
                               "stage_state=1 stream=1 texture=1 write_indices=1 write_vertices=1");
    // Asked for the stream and the indices, the wrapper answers with its own buffers.
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0, stride = 0;
    ASSERT_EQ(d->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
    EXPECT_EQ(stream, vertices.get());
    stream->Release();
    IDirect3DIndexBuffer9* set_indices = nullptr;
    ASSERT_EQ(d->GetIndices(&set_indices), D3D_OK);
    EXPECT_EQ(set_indices, indices.get());
    set_indices->Release();

    // Written again while nothing records, and in a recording that leaves writes out: the right
    // quad, and indices that draw nothing.
    ASSERT_TRUE(write_whole(vertices.get(), right, sizeof right));
    call_recording_t without;
    recorder->start(without);
    ASSERT_TRUE(write_whole(indices.get(), nothing, sizeof nothing));
    recorder->stop();
    EXPECT_EQ(without.calls(), 0u);

    // The replay writes the frame's bytes into both buffers before its draw, so it draws the left
    // quad again; so does its copy without repeated states, which keeps every write.
    const call_recording_t needed = frame.without_repeated_states();
    EXPECT_EQ(needed.summary(), frame.summary());
    for (const call_recording_t* replayed : {static_cast<const call_recording_t*>(&frame), &needed}) {
        real->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
        EXPECT_EQ(replayed->replay(real), 0u);
        EXPECT_EQ(marovel::test::read_back_buffer(kWidth, kHeight), drawn);
        ASSERT_TRUE(write_whole(vertices.get(), right, sizeof right));
        ASSERT_TRUE(write_whole(indices.get(), nothing, sizeof nothing));
    }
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

// A frame of a figure on `d`: cleared, under an orthographic camera over x in [-3, 3], y in
// [-1.5, 1.5], lit by the materials' ambient.
void draw_figure(IDirect3DDevice9* d, D3DObject* figure)
{
    D3DMATRIX identity{}, projection{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    projection._11 = 2.0f / 6.0f;
    projection._22 = 2.0f / 3.0f;
    projection._33 = 1.0f / 10.0f;
    projection._44 = 1.0f;
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    d->SetTransform(D3DTS_VIEW, &identity);
    d->SetTransform(D3DTS_PROJECTION, &projection);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(figure->Render(), S_OK);
    d->EndScene();
}

// The small skinned character (three bones) loaded and drawn through a wrapper that wraps buffers
// and stands in the application's place, as the battle benchmarks' wrapper does: D3DX's meshes are
// made through it, so the figure's skinning writes its drawn mesh's buffer through the wrapper.
TEST_F(DeviceRecording, ASkinnedFiguresWritesReplayToTheRecordedPose)
{
    recorder = std::make_unique<device_recorder_t>(real, buffers_t::wrapped);
    recorder->device()->AddRef();
    D3D_GetApplication()->device = ComRef<IDirect3DDevice9Ex>(recorder->device());
    set_current_device(nullptr);
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    ASSERT_EQ(d, recorder->device());
    HRESULT hr = E_FAIL;
    D3DObject* figure = D3D_LoadObject(marovel::test::source_path(L"tests/graphics/data/character.x").c_str(), 0, &hr);
    ASSERT_NE(figure, nullptr) << std::hex << hr;
    const int wave = figure->FindAnimation("wave");
    ASSERT_GE(wave, 0);
    ASSERT_EQ(figure->SetAnimation(wave, 0), S_OK);
    auto draw = [&] { draw_figure(d, figure); };
    // Half way through the wave, drawn while the frame records with its writes.
    for (int i = 0; i < 10; ++i)
        figure->UpdateTransform(0.05);
    call_recording_t frame;
    recorder->start(frame, writes_t::recorded);
    draw();
    recorder->stop();
    const std::vector<std::uint32_t> recorded = marovel::test::read_back_buffer(kWidth, kHeight);
    EXPECT_NE(frame.summary().find("write_vertices="), std::string::npos) << frame.summary();
    EXPECT_NE(std::count_if(recorded.begin(), recorded.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; }), 0);
    // The wave's end: the spine stands elsewhere, so other pixels are lit.
    for (int i = 0; i < 10; ++i)
        figure->UpdateTransform(0.05);
    draw();
    const std::vector<std::uint32_t> moved = marovel::test::read_back_buffer(kWidth, kHeight);
    ASSERT_NE(moved, recorded);
    // The replay writes the recorded pose's vertices again before its draws.
    real->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(frame.replay(real), 0u);
    EXPECT_EQ(marovel::test::read_back_buffer(kWidth, kHeight), recorded);
}

// The wrapper stands in the application's place while a frame records and steps aside after, as
// the frame benchmarks' wrapper does, so that what the game draws after the recording goes
// straight to the real device: not while a buffer of the wrapper's own lives (the figure's mesh
// made through it), since the real device would be handed it; once the figure is gone, a figure
// loaded again is made and drawn on the real device, past the wrapper, to the same pixels, and the
// recording still replays them.
TEST_F(DeviceRecording, TheRealDeviceGoesBackOnceNoBufferOfTheWrappersIsLeft)
{
    recorder = std::make_unique<device_recorder_t>(real, buffers_t::wrapped);
    ComRef<IDirect3DDevice9Ex>& holder = D3D_GetApplication()->device;
    ASSERT_TRUE(recorder->stand_in(holder));
    set_current_device(nullptr);
    ASSERT_EQ(D3D_GetDevice(), recorder->device());
    // A second stand-in changes nothing; a holder of another device is left as it is.
    EXPECT_TRUE(recorder->stand_in(holder));
    ComRef<IDirect3DDevice9Ex> other;
    EXPECT_FALSE(recorder->stand_in(other));
    EXPECT_FALSE(recorder->step_aside(other));
    EXPECT_EQ(other.get(), nullptr);

    const std::wstring path = marovel::test::source_path(L"tests/graphics/data/character.x");
    // The figure half way through its wave, drawn on the application's device.
    auto draw = [](D3DObject* figure) { draw_figure(D3D_GetDevice(), figure); };
    auto load = [&] {
        HRESULT hr = E_FAIL;
        D3DObject* figure = D3D_LoadObject(path.c_str(), 0, &hr);
        EXPECT_NE(figure, nullptr) << std::hex << hr;
        if (figure) {
            EXPECT_EQ(figure->SetAnimation(figure->FindAnimation("wave"), 0), S_OK);
            for (int i = 0; i < 10; ++i)
                figure->UpdateTransform(0.05);
        }
        return figure;
    };

    D3DObject* figure = load();
    ASSERT_NE(figure, nullptr);
    call_recording_t frame;
    recorder->start(frame, writes_t::recorded);
    draw(figure);
    const std::vector<std::uint32_t> recorded = marovel::test::read_back_buffer(kWidth, kHeight);
    ASSERT_NE(frame.summary().find("write_vertices="), std::string::npos) << frame.summary();
    // The figure's mesh holds buffers of the wrapper's own: the wrapper stays, and records on.
    EXPECT_FALSE(recorder->step_aside(holder));
    EXPECT_EQ(holder.get(), recorder->device());
    const std::size_t before = frame.calls();
    D3D_GetDevice()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    EXPECT_EQ(frame.calls(), before + 1);
    recorder->stop();

    D3D_ReleaseObjects();
    call_recording_t tail;
    recorder->start(tail);
    ASSERT_TRUE(recorder->step_aside(holder));
    set_current_device(nullptr);
    ASSERT_EQ(D3D_GetDevice(), real);
    EXPECT_TRUE(recorder->step_aside(holder));
    // Stepping aside ended the recording.
    recorder->device()->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    EXPECT_EQ(tail.calls(), 0u);

    // Loaded and drawn again, the figure goes straight to the real device: a recording started
    // on the wrapper sees none of it, and the pixels are the recorded ones.
    figure = load();
    ASSERT_NE(figure, nullptr);
    call_recording_t past;
    recorder->start(past, writes_t::recorded);
    draw(figure);
    recorder->stop();
    EXPECT_EQ(past.calls(), 0u) << past.summary();
    EXPECT_EQ(marovel::test::read_back_buffer(kWidth, kHeight), recorded);
    real->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(frame.replay(real), 0u);
    EXPECT_EQ(marovel::test::read_back_buffer(kWidth, kHeight), recorded);
}

} // namespace
