// Shared fixture of the effect tests: a recording device that needs no display (it keeps the
// states, transforms and draw calls it is given), a fixed camera, a seeded random state, sounds
// recorded at the audio seam, and one reset of every effect global before and after each test.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effect_engine/draw_context.h"
#include "effect_engine/effect.h"
#include "effect_engine/effect_sound.h"
#include "effect/visual/heal.h"
#include "effect/visual2/upper.h"
#include "engine/graphic/device_link.h"
#include "foundation/files/folders.h"
#include "foundation/platform/random.h"
#include "input_audio/sound/volume_curve.h"
#include "tests/ui/recording_device.h"

namespace effect_test {

// A vertex or index buffer in memory, as the mesh code locks and fills it.
template <class Interface, class Desc> class memory_buffer_t final : public Interface {
public:
    // The new buffer is zero filled and starts with one reference, which belongs to whoever asked
    // the device for it. Buffers must be made with new, because the last Release deletes them.
    explicit memory_buffer_t(UINT length) : bytes(length)
    {
        ++live();
        ++made();
    }
    ~memory_buffer_t() { --live(); }
    // Buffers that exist now. Each instance of the template has its own counter, so vertex and
    // index buffers are counted apart. EffectTest does not reset it, so a test that looks for
    // leaks should compare with a value taken at its start.
    static int& live()
    {
        static int count = 0;
        return count;
    }
    // Buffers made so far; it never goes down, so a difference of 0 across a step shows that the
    // step made no new buffer.
    static int& made()
    {
        static int count = 0;
        return count;
    }
    // The device the buffers answer GetDevice with; none (the call fails) unless a test sets it,
    // so the meshes keep no ended buffers for later ones.
    static IDirect3DDevice9*& owner()
    {
        // Also one per buffer type: setting it for vertex buffers leaves index buffers without a
        // device. The fixture does not clear it, so a test that sets it has to put it back to null
        // before its device goes away.
        static IDirect3DDevice9* device = nullptr;
        return device;
    }

    std::vector<unsigned char> bytes;
    ULONG refs = 1;
    // Locks still open: Lock adds one and Unlock takes one away, so 0 means they balance, while
    // locks only grows.
    int locked = 0;
    int locks = 0;  // every Lock the buffer answered

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied first because refs is gone once the object has deleted itself.
        const ULONG left = --refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** out) override
    {
        if (!owner())
            return D3DERR_INVALIDCALL;
        // As COM asks, the caller gets a reference of its own and has to release it.
        owner()->AddRef();
        *out = owner();
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, const void*, DWORD, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, void*, DWORD*) override { return D3DERR_INVALIDCALL; }
    HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID) override { return D3DERR_INVALIDCALL; }
    DWORD STDMETHODCALLTYPE SetPriority(DWORD) override { return 0; }
    DWORD STDMETHODCALLTYPE GetPriority() override { return 0; }
    void STDMETHODCALLTYPE PreLoad() override {}
    D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT STDMETHODCALLTYPE Lock(UINT offset, UINT, void** data, DWORD) override
    {
        // An offset equal to the length is still accepted and points at the end. A refused lock
        // changes neither counter.
        if (offset > bytes.size())
            return D3DERR_INVALIDCALL;
        ++locked;
        // The pointer handed out leads straight into bytes, so a test can read there what the mesh
        // code wrote, even after Unlock.
        ++locks;
        *data = bytes.data() + offset;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE Unlock() override
    {
        --locked;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDesc(Desc* desc) override
    {
        *desc = Desc{};
        // Only the size is filled in; the other fields of the description stay zero.
        desc->Size = UINT(bytes.size());
        return D3D_OK;
    }
};
using memory_vertex_buffer_t = memory_buffer_t<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using memory_index_buffer_t = memory_buffer_t<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

// Extends the UI tests' recording device, whose render states, journal, current texture and vertex
// format it uses. Setters store the value for the getters to return, and draw calls are written
// down together with the states in force at that moment.
class effect_device_t : public ui_test::recording_device_t {
public:
    // One draw from user memory. The states are copied at the call, so later changes do not alter
    // the entry; the texture is a bare pointer without a reference, good for comparing.
    struct draw_t {
        D3DPRIMITIVETYPE type;
        UINT vertices;
        UINT primitives;
        UINT stride;
        DWORD fvf;
        IDirect3DBaseTexture9* texture;
        DWORD z_enable;
        std::vector<unsigned char> data;  // the vertices as drawn
    };
    std::vector<draw_t> draws;
    // Keyed by the state alone, without the stage: the last value set on any stage is the one read
    // back. The journal is where the stage can still be told.
    std::map<DWORD, DWORD> stage;
    D3DMATRIX transforms[3] = {};
    std::vector<DWORD> lights_off;

    // Slot 1 is the view, slot 2 the projection, and everything else lands in slot 0, the world
    // transform.
    static int index_of(D3DTRANSFORMSTATETYPE t) { return t == D3DTS_VIEW ? 1 : t == D3DTS_PROJECTION ? 2 : 0; }
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* m) override
    {
        // Has to come before index_of, which would put the texture matrix in slot 0 and overwrite
        // the world transform.
        if (t == D3DTS_TEXTURE0) {
            texture_transform = *m;
            journal.push_back({"transform", DWORD(t), 0});
            return D3D_OK;
        }
        transforms[index_of(t)] = *m;
        journal.push_back({"transform", DWORD(t), 0});
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) override
    {
        *m = transforms[index_of(t)];
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE t, DWORD* v) override
    {
        *v = stage[DWORD(t)];
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD s, D3DTEXTURESTAGESTATETYPE t, DWORD v) override
    {
        stage[DWORD(t)] = v;
        // Stage and state share one number: state 4 on stage 1 is journalled as 1004, on stage 0
        // as 4.
        journal.push_back({"tss", s * 1000 + DWORD(t), v});
        return D3D_OK;
    }
    // Lights: those set, which are enabled (an index never enabled or disabled cannot be read),
    // and the active-light limit the capabilities report.
    std::map<DWORD, D3DLIGHT9> lights;
    std::map<DWORD, bool> light_enabled;
    // A test can lower this to see how the code copes with fewer lights.
    DWORD max_lights = 8;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS9* caps) override
    {
        // The base fills the structure first, so that the limit set here is the one that stays.
        recording_device_t::GetDeviceCaps(caps);
        caps->MaxActiveLights = max_lights;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT9* light) override
    {
        // Setting a light does not enable it, nor does it make its enable flag readable; only
        // LightEnable does.
        lights[index] = *light;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD index, WINBOOL* enable) override
    {
        // Uses find because the [] operator would add an entry, and the next question about that
        // light would then succeed.
        const auto found = light_enabled.find(index);
        if (found == light_enabled.end())
            return D3DERR_INVALIDCALL;
        *enable = found->second;
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, WINBOOL enable) override
    {
        light_enabled[index] = enable != FALSE;
        // Keeps every switch-off in order, repeats included, even for a light that was never on.
        if (!enable)
            lights_off.push_back(index);
        return D3D_OK;
    }
    // Buffers live in memory; fail_buffers refuses to make them.
    bool fail_buffers = false;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** out,
                                                 HANDLE*) override
    {
        // Fails before anything is made, so out is left as the caller had it and the buffer
        // counters do not move.
        if (fail_buffers)
            return D3DERR_OUTOFVIDEOMEMORY;
        *out = new memory_vertex_buffer_t(length);
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD, D3DFORMAT, D3DPOOL, IDirect3DIndexBuffer9** out,
                                                HANDLE*) override
    {
        if (fail_buffers)
            return D3DERR_OUTOFVIDEOMEMORY;
        *out = new memory_index_buffer_t(length);
        return D3D_OK;
    }
    // A draw from buffers keeps its counts and four render states, but no vertices. These go to
    // indexed_draws, so draws.size() does not include them.
    struct indexed_draw_t {
        D3DPRIMITIVETYPE type;
        UINT vertices, primitives;
        DWORD lighting, cull, z_enable, clip;
    };
    std::vector<indexed_draw_t> indexed_draws;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT, UINT, UINT vertices, UINT,
                                                   UINT primitives) override
    {
        indexed_draws.push_back({type, vertices, primitives, render[D3DRS_LIGHTING], render[D3DRS_CULLMODE],
                                 render[D3DRS_ZENABLE], render[D3DRS_CLIPPLANEENABLE]});
        journal.push_back({"draw_indexed", DWORD(type), primitives});
        return D3D_OK;
    }
    D3DMATRIX texture_transform{};
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD, const float*) override { return D3D_OK; }
    // Shared by both draws from user memory. The data must hold vertices * stride bytes, 96 for
    // four vertices of 24. They are copied because the caller's memory need not outlive the call.
    void record(D3DPRIMITIVETYPE type, UINT vertices, UINT primitives, const void* data, UINT stride)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        draws.push_back({type, vertices, primitives, stride, fvf, texture, render[D3DRS_ZENABLE],
                         std::vector<unsigned char>(bytes, bytes + vertices * stride)});
        journal.push_back({"draw", DWORD(type), primitives});
    }
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* data,
                                              UINT stride) override
    {
        // The call gives primitives only, so the vertices are worked out: 2 triangles are 4
        // vertices as a strip and 6 as a list. Any type but the strip is counted as a triangle
        // list.
        const UINT vertices = type == D3DPT_TRIANGLESTRIP ? primitives + 2 : primitives * 3;
        record(type, vertices, primitives, data, stride);
        return D3D_OK;
    }
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT, UINT vertices, UINT primitives,
                                                     const void*, D3DFORMAT, const void* data, UINT stride) override
    {
        // The indices are not kept: the recorded data is the vertex array as passed, each vertex
        // once, not in the order the triangles use them.
        record(type, vertices, primitives, data, stride);
        return D3D_OK;
    }
};

// Sounds played through the seam: full path and DirectSound volume.
struct played_sound_t {
    std::wstring path;
    int volume;
};
// Being a static of an inline function, the list is one for the whole test program; SetUp empties
// it, so a test sees only its own sounds.
inline std::vector<played_sound_t>& played_sounds()
{
    static std::vector<played_sound_t> sounds;
    return sounds;
}
// True when a sound of that short name has been played.
inline bool played(const wchar_t* name)
{
    // The name must fill everything between a backslash and a dot: "hit" matches "\hit.wav" but
    // neither "\bighit.wav" nor "\hit2.wav".
    for (const played_sound_t& s : played_sounds())
        if (s.path.find(std::wstring(L"\\") + name + L".") != std::wstring::npos)
            return true;
    return false;
}
// Stands in for the sound player from SetUp to TearDown: it notes the call and plays nothing.
inline long record_sound(const wchar_t* path, int volume)
{
    played_sounds().push_back({path, volume});
    return 0;
}

// The camera of every test: eye (0, 5, -20) looking at the origin, 45 degrees, 1280 x 720.
inline EffectViewCamera test_camera()
{
    return MakeEffectCamera({0, 5, -20}, {0, 0, 0}, 0.78539819f, 1280, 720, 1.0f, 1000.0f);
}

class EffectTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A static's initialiser runs once, so the folders are registered by the first test only;
        // the comma drops the call's result and yields true.
        static const bool folders = (RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial"), true);
        (void)folders;
        tovel::graphic::set_current_device(&device);
        SetEffectFallbackCamera(test_camera());
        // Clears what code outside this fixture may have left in the engine, just as TearDown
        // clears up after the test itself.
        ResetEffectEngine();
        g_enchantPaletteIndex = 0;
        g_upperTubePaletteIndex = 0;
        g_upperStreakPaletteIndex = 0;
        sound::ResetLevels();
        played_sounds().clear();
        SetEffectSoundPlayer(record_sound);
        // The old state is saved before the fixed seed replaces it. Each test thus draws the same
        // random numbers whatever ran before, and TearDown gives the state back.
        saved_random_ = xorshift128_state;
        xorshift128_state = {1, 2, 3, 4};
        EffectDrawContext().Begin();
    }
    void TearDown() override
    {
        // Runs while the device is still set, so effects that end here can still reach it. The
        // device is a member of the fixture and dies after TearDown, which is why the global
        // pointer is cleared below.
        ResetEffectEngine();
        SetEffectSoundPlayer(nullptr);
        sound::ResetLevels();
        tovel::graphic::set_current_device(nullptr);
        xorshift128_state = saved_random_;
    }

    effect_device_t device;

private:
    xorshift128_t saved_random_{};
};

// An effect whose update is a test's function; it records the steps it was given.
class probe_effect_t : public CEffect {
public:
    // The arguments are in another order than the base's: kind comes before elapsed here and last
    // there.
    probe_effect_t(int group, std::uint32_t mask, int kind, double elapsed = 0.0)
        : CEffect(group, mask, -1, elapsed, kind)
    {
    }
    ~probe_effect_t() override
    {
        // Tells a test the moment the engine deletes the effect. The recorded steps can still be
        // read at that point, since members go only after this body.
        if (on_destroy)
            on_destroy();
    }
    bool Update(double dt) override
    {
        // Noted before the test's function runs, so that function finds its own step at
        // steps.back().
        steps.push_back(dt);
        return on_update ? on_update(*this, dt) : true;
    }
    bool Draw() override
    {
        ++draws;
        // One entry per draw, holding the group the engine was drawing then, so a test can check
        // both how often and in which passes the effect was drawn.
        drawn_groups.push_back(g_effectDrawGroup);
        return true;
    }

    std::vector<double> steps;
    int draws = 0;
    std::vector<int> drawn_groups;
    // May be left empty, in which case Update just returns true; otherwise its result is Update's
    // result.
    std::function<bool(probe_effect_t&, double)> on_update;
    std::function<void()> on_destroy;
};

} // namespace effect_test
