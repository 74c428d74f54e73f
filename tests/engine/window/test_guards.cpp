// Device-state guards and blend blocks on a real Direct3D 9Ex device: every guarded state is
// set while the guard lives and back to what it was afterwards.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include "engine/process/process.h"
#include "engine/host/host.h"
#include "engine/core/core.h"
#include "engine/core/registry.h"
#include "engine/graphic/blend.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/file_texture.h"
#include "engine/graphic/guards.h"
#include "graphics/field/field_switches.h"
#include "engine/graphic/shared_values.h"
#include "engine/node/draw_scope.h"

using namespace tovel::graphic;

namespace {

// Owns one COM reference and gives it up at the end of its scope. Creation calls write straight
// into `p` through its address, so `p` has to be null beforehand or the earlier reference is lost.
// Nothing is added on a copy, so an object of this type must stay with a single owner.
template <class T> struct released_t {
    T* p = nullptr;
    ~released_t()
    {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
};

LRESULT CALLBACK plain_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd, msg, wp, lp); }

// Everything the guards touch, read back from the device.
struct snapshot_t {
    // Filled in loop order, so an index is a position in the read and not a state number. Two
    // snapshots compare state by state as long as the same reads succeed in both.
    std::vector<DWORD> render, sampler, stage;
    DWORD fvf = 0;
    IDirect3DBaseTexture9* texture = nullptr;
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0, stride = 0;
    IDirect3DIndexBuffer9* indices = nullptr;
    D3DLIGHT9 light{};
    BOOL light_on = FALSE;
    D3DMATRIX world{}, view{}, projection{};
    D3DVIEWPORT9 viewport{};

    // The structs are compared byte by byte, which works because their members are all four bytes
    // wide and leave no padding. Floats therefore have to come back bit for bit: a restored -0.0
    // would differ from 0.0.
    bool operator==(const snapshot_t& o) const
    {
        return render == o.render && sampler == o.sampler && stage == o.stage && fvf == o.fvf && texture == o.texture
               && stream == o.stream && offset == o.offset && stride == o.stride && indices == o.indices
               && std::memcmp(&light, &o.light, sizeof light) == 0 && light_on == o.light_on
               && std::memcmp(&world, &o.world, sizeof world) == 0 && std::memcmp(&view, &o.view, sizeof view) == 0
               && std::memcmp(&projection, &o.projection, sizeof projection) == 0
               && std::memcmp(&viewport, &o.viewport, sizeof viewport) == 0;
    }
};

// Reads the state from the device itself and not from the engine's own copies, so a guard that
// repairs just its cache is caught. Values start at zero, so a read that fails leaves the same
// value in both snapshots.
snapshot_t snapshot(IDirect3DDevice9* d)
{
    snapshot_t s;
    // The range runs from D3DRS_ZENABLE to D3DRS_BLENDOPALPHA. The numbering has gaps, and a
    // number whose read fails adds nothing to the list.
    for (DWORD state = 7; state <= 209; ++state) {
        DWORD v = 0;
        if (SUCCEEDED(d->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &v)))
            s.render.push_back(v);
    }
    // Two samplers with 13 types each, 26 values. A guard that touches sampler 2 or higher would
    // go unnoticed until this bound is raised.
    for (DWORD sampler = 0; sampler < 2; ++sampler)
        for (DWORD type = D3DSAMP_ADDRESSU; type <= D3DSAMP_DMAPOFFSET; ++type) {
            DWORD v = 0;
            d->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), &v);
            s.sampler.push_back(v);
        }
    // Stage 2 is included because tests below change it: one sets its alpha operation, another
    // expects it to be disabled.
    for (DWORD stage = 0; stage < 3; ++stage)
        for (DWORD type = D3DTSS_COLOROP; type <= D3DTSS_CONSTANT; ++type) {
            DWORD v = 0;
            d->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &v);
            s.stage.push_back(v);
        }
    d->GetFVF(&s.fvf);
    // This call and the stream and index reads below each add a reference to what they return.
    // Those references are dropped before returning, or the resources, and with them the device,
    // would outlive the fixture's holders.
    d->GetTexture(0, &s.texture);
    d->GetStreamSource(0, &s.stream, &s.offset, &s.stride);
    d->GetIndices(&s.indices);
    d->GetLight(0, &s.light);
    d->GetLightEnable(0, &s.light_on);
    d->GetTransform(D3DTS_WORLD, &s.world);
    d->GetTransform(D3DTS_VIEW, &s.view);
    d->GetTransform(D3DTS_PROJECTION, &s.projection);
    d->GetViewport(&s.viewport);
    // The snapshot only compares pointers.
    if (s.texture)
        s.texture->Release();
    if (s.stream)
        s.stream->Release();
    if (s.indices)
        s.indices->Release();
    return s;
}

// Gives 0 when the read fails, since `v` is set beforehand and the result code is not looked at.
DWORD render_state(IDirect3DDevice9* d, D3DRENDERSTATETYPE state)
{
    DWORD v = 0;
    d->GetRenderState(state, &v);
    return v;
}

DWORD sampler_state(IDirect3DDevice9* d, DWORD sampler, D3DSAMPLERSTATETYPE type)
{
    DWORD v = 0;
    d->GetSamplerState(sampler, type, &v);
    return v;
}

// Gives each test a window and device of its own, puts the device into a state far from the
// defaults and makes it the engine's current device. A test then takes a snapshot, lets guards
// live in an inner scope, and compares after the scope ends.
class DeviceGuards : public ::testing::Test {
protected:
    // A failed ASSERT leaves this function at once and the test body is skipped, but TearDown
    // still runs, so it has to cope with a window or device that was never made.
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = plain_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"marovel_guard_test";
        // The class stays registered after the first test, so later calls fail and the result is
        // ignored: CreateWindowW finds the class by name either way.
        RegisterClassW(&wc);
        hwnd = CreateWindowW(wc.lpszClassName, L"guards", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                             nullptr, wc.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);
        ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d.p), S_OK);
        D3DPRESENT_PARAMETERS pp{};
        pp.Windowed = TRUE;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        // Four bytes a pixel with an unused top byte; the pixel reader in the last test depends on
        // this layout.
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 32;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D24S8;
        pp.hDeviceWindow = hwnd;
        // D3DCREATE_PUREDEVICE is left out on purpose to the tests' needs: a pure device refuses
        // most Get calls, and the snapshots consist of them. D3DCREATE_FPU_PRESERVE keeps Direct3D
        // from lowering the thread's floating-point precision.
        ASSERT_EQ(d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd,
                                      D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, &pp, nullptr,
                                      &device.p),
                  S_OK);
        // The guards take no device argument and work on the current one, so this has to come
        // before a test creates its first guard.
        set_current_device(device.p);
        tovel::host::reset();
        reset_filter_2d();
        unusual_states();
    }

    // Runs before the fixture's members are destroyed. The engine's device pointer is cleared
    // here, while the device still exists, and the host record is reset so that a changed display
    // scale does not reach the next test.
    void TearDown() override
    {
        set_current_device(nullptr);
        reset_filter_2d();
        tovel::host::reset();
        if (hwnd)
            DestroyWindow(hwnd);
    }

    // Values no guard sets, so a missing restore shows.
    void unusual_states()
    {
        IDirect3DDevice9* d = device.p;
        // A Direct3D 9Ex device does not accept D3DPOOL_MANAGED, hence the default pool for all
        // three resources.
        ASSERT_EQ(d->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture.p, nullptr), S_OK);
        ASSERT_EQ(d->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vertices.p, nullptr), S_OK);
        ASSERT_EQ(d->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices.p, nullptr), S_OK);
        d->SetTexture(0, texture.p);
        // Offset 4 and stride 16 are both non-zero, so a guard that puts back the buffer but
        // forgets either number fails the comparison.
        d->SetStreamSource(0, vertices.p, 4, 16);
        d->SetIndices(indices.p);
        d->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
        // Chosen to clash with what the tests see under the guards. For example, the 2D guard
        // turns D3DRS_ZENABLE from 1 to 0 and the texture factor from 0x12345678 to 0xFFFFFFFF,
        // and the 3D guard turns D3DRS_ZWRITEENABLE from 0 to 1.
        const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
            {D3DRS_CULLMODE, D3DCULL_NONE}, {D3DRS_LIGHTING, 1}, {D3DRS_ZENABLE, 1}, {D3DRS_ZWRITEENABLE, 0},
            {D3DRS_ZFUNC, D3DCMP_ALWAYS}, {D3DRS_ALPHATESTENABLE, 0}, {D3DRS_ALPHAREF, 0x40},
            {D3DRS_ALPHABLENDENABLE, 0}, {D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR}, {D3DRS_DESTBLEND, D3DBLEND_ZERO},
            {D3DRS_TEXTUREFACTOR, 0x12345678}, {D3DRS_FOGENABLE, 1}, {D3DRS_FOGCOLOR, 0x00FF00FF},
            {D3DRS_AMBIENT, 0x00202020}, {D3DRS_SEPARATEALPHABLENDENABLE, 1},
        };
        for (const auto& [state, value] : states)
            d->SetRenderState(state, value);
        // Both samplers get the same values although the guards treat them differently: the 2D
        // guard clamps sampler 0 and wraps sampler 1, and neither equals the mirror mode set here.
        for (DWORD s = 0; s < 2; ++s) {
            d->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
            d->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            d->SetSamplerState(s, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
            d->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, 4);
            d->SetSamplerState(s, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        }
        d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = {0.5f, 0.25f, 0.125f, 1.0f};
        light.Range = 50.0f;
        light.Attenuation0 = 1.0f;
        d->SetLight(0, &light);
        d->LightEnable(0, TRUE);
        D3DMATRIX world{};
        // Twice the identity in all four diagonal entries, so the world matrix can be told from
        // the identity that several tests put in its place.
        world._11 = world._22 = world._33 = world._44 = 2.0f;
        d->SetTransform(D3DTS_WORLD, &world);
        // Has to lie within the 64 by 32 back buffer: it ends at 42 across and 23 down.
        D3DVIEWPORT9 vp{2, 3, 40, 20, 0.0f, 1.0f};
        d->SetViewport(&vp);
    }

    HWND hwnd = nullptr;
    // Members are destroyed in reverse order of declaration, so the buffers and the texture go
    // before the device, and the device before the Direct3D object. Keep new resources below
    // `device`.
    released_t<IDirect3D9Ex> d3d;
    released_t<IDirect3DDevice9Ex> device;
    released_t<IDirect3DTexture9> texture;
    released_t<IDirect3DVertexBuffer9> vertices;
    released_t<IDirect3DIndexBuffer9> indices;
};

} // namespace

// All the guards live at once and are undone in reverse order. Where two of them cover the same
// state, as the blend guards may, the one created first has the last word and puts back the value
// from before the scope.
TEST_F(DeviceGuards, SmallGuardsSetTheirStateAndRestoreIt)
{
    IDirect3DDevice9* d = device.p;
    const snapshot_t before = snapshot(d);
    {
        render_state_guard_t cull(D3DRS_CULLMODE, DWORD{D3DCULL_CW});
        sampler_state_guard_t filter(1, D3DSAMP_ADDRESSV, DWORD{D3DTADDRESS_BORDER});
        texture_stage_state_guard_t op(2, D3DTSS_ALPHAOP, DWORD{D3DTOP_ADD});
        fvf_guard_t fvf(DWORD{D3DFVF_XYZRHW});
        texture_guard_t tex;
        stream_source_guard_t stream;
        index_buffer_guard_t ib;
        light_guard_t light;
        light_enable_guard_t light_on;
        world_transform_guard_t world;
        transform_guard_t view(D3DTS_VIEW);
        viewport_guard_t viewport;
        blend_guard_t blend;
        blend_ex_guard_t blend_ex;
        // Going through the base class lets one loop check guards of different types. An unarmed
        // guard is caught here, before its missing restore shows in the snapshot.
        for (const scoped_guard_t* g : std::initializer_list<const scoped_guard_t*>{
                 &cull, &filter, &op, &fvf, &tex, &stream, &ib, &light, &light_on, &world, &view, &viewport, &blend,
                 &blend_ex})
            EXPECT_TRUE(g->armed());
        EXPECT_EQ(render_state(d, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
        EXPECT_EQ(sampler_state(d, 1, D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_BORDER));
        DWORD v = 0;
        d->GetFVF(&v);
        EXPECT_EQ(v, static_cast<DWORD>(D3DFVF_XYZRHW));
        // Starts as a non-null marker that is never dereferenced. A failed GetTexture would leave
        // it at 1, so the null seen below must have been written by the device.
        IDirect3DBaseTexture9* t = reinterpret_cast<IDirect3DBaseTexture9*>(1);
        d->GetTexture(0, &t);
        EXPECT_EQ(t, nullptr);

        // Changed under the guards; all of it goes back.
        D3DMATRIX m{};
        // The plain identity, unlike the fixture's world matrix with 2 on its diagonal, so the
        // world guard has a real change to undo.
        m._11 = m._22 = m._33 = m._44 = 1.0f;
        d->SetTransform(D3DTS_WORLD, &m);
        d->SetTransform(D3DTS_VIEW, &m);
        D3DVIEWPORT9 vp{0, 0, 10, 10, 0.0f, 1.0f};
        d->SetViewport(&vp);
        d->LightEnable(0, FALSE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        d->SetRenderState(D3DRS_TEXTUREFACTOR, 0);
        apply_blend_ex(*raw_blend_ex_preset(3));
    }
    EXPECT_TRUE(snapshot(d) == before);
    // The engine keeps its own copy of the transforms beside the device's. The guard has to
    // restore both, or code that reads the cache would work with a different world matrix than the
    // device draws with.
    EXPECT_EQ(std::memcmp(&cached_transform(D3DTS_WORLD), &before.world, sizeof before.world), 0);
}

namespace {

// A guard that writes its number into `undone` when it is undone; `Bytes` makes it as large as a
// guard that holds much.
template <std::size_t Bytes> class noted_guard_t : public scoped_guard_t {
public:
    // The first payload byte is set to 1 and the destructor adds it and subtracts 1, so an intact
    // guard notes its own number. If a neighbour in the stack overwrote that byte with 3, guard 5
    // would note 7 and the comparison would fail.
    noted_guard_t(std::vector<int>& undone, int number) : undone_(undone), number_(number) { payload_[0] = 1; }
    ~noted_guard_t() override { undone_.push_back(number_ + payload_[0] - 1); }

private:
    // Written to while the guards are being destroyed, so the vector must outlive the stack that
    // holds them.
    std::vector<int>& undone_;
    int number_;
    unsigned char payload_[Bytes];
};

} // namespace

// A stack of guards undoes them from the last to the first, however many it holds and however
// large they are: those in its own room, one too large for it, and those past its room.
TEST_F(DeviceGuards, AGuardStackUndoesEveryGuardFromTheLastToTheFirst)
{
    IDirect3DDevice9* d = device.p;
    const DWORD kept = render_state(d, D3DRS_ALPHAREF);
    std::vector<int> undone, expected;
    {
        // The inner scope ends the stack's life before `undone` is compared. Both vectors and the
        // kept value are declared outside it for that reason.
        guard_stack_t stack;
        int number = 0;
        for (int i = 0; i < 20; ++i)
            stack.push<noted_guard_t<8>>(undone, number++);
        // Number 20, after the small guards 0 to 19. Sitting in the middle of the sequence, it
        // shows that a guard stored differently still takes its proper turn when undone.
        stack.push<noted_guard_t<4096>>(undone, number++);
        for (int i = 0; i < 120; ++i) {
            // Each of these saves what the one before it set: the guard that sets 120 puts back
            // 119, and so on down to the one that set 1, which puts back `kept`. Undone in another
            // order, the state would end on some value in between.
            stack.push<render_state_guard_t>(D3DRS_ALPHAREF, DWORD(i + 1));
            stack.push<noted_guard_t<24>>(undone, number++);
        }
        EXPECT_EQ(render_state(d, D3DRS_ALPHAREF), 120u) << "the last guard's state holds";
        // `number` is 141 here, 20 + 1 + 120, so the expected order runs from 140 down to 0.
        for (int n = number - 1; n >= 0; --n)
            expected.push_back(n);
    }
    EXPECT_EQ(undone, expected);
    EXPECT_EQ(render_state(d, D3DRS_ALPHAREF), kept) << "each guard put back what the one before it set";
}

TEST_F(DeviceGuards, Draw2dGuardPreparesTwoDimensionalDrawingAndRestoresEverything)
{
    IDirect3DDevice9* d = device.p;
    const snapshot_t before = snapshot(d);
    {
        draw2d_state_guard_t guard;
        DWORD fvf = 0;
        d->GetFVF(&fvf);
        // 0x44 is D3DFVF_XYZRHW with D3DFVF_DIFFUSE: vertices already in screen coordinates, with
        // a colour and no texture coordinates.
        EXPECT_EQ(fvf, 0x44u);
        EXPECT_EQ(render_state(d, D3DRS_ZENABLE), 0u);
        EXPECT_EQ(render_state(d, D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATER));
        // Point filtering belongs to the unscaled display that the host reset in SetUp leaves
        // behind; the next test covers the scaled one.
        EXPECT_EQ(sampler_state(d, 0, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
        EXPECT_EQ(sampler_state(d, 0, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
        EXPECT_EQ(sampler_state(d, 1, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
        EXPECT_EQ(render_state(d, D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(render_state(d, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
        EXPECT_EQ(render_state(d, D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
        EXPECT_EQ(render_state(d, D3DRS_SEPARATEALPHABLENDENABLE), 0u);
    }
    EXPECT_TRUE(snapshot(d) == before);
}

TEST_F(DeviceGuards, Draw2dGuardFiltersLinearlyOnAScaledDisplay)
{
    // Has to be set before the guard is made, since the guard chooses the filter in its
    // constructor. At 1.5 sampler 0 turns linear while sampler 1 stays on point.
    tovel::host::record.display_scale = 1.5;
    draw2d_state_guard_t guard;
    EXPECT_EQ(sampler_state(device.p, 0, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(sampler_state(device.p, 1, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
}

TEST_F(DeviceGuards, Draw3dGuardRestoresEverything)
{
    IDirect3DDevice9* d = device.p;
    // Taken after the fixture's unusual states, so the comparison at the end asks for those values
    // and not for the device's defaults.
    const snapshot_t before = snapshot(d);
    {
        draw3d_state_guard_t guard;
        EXPECT_EQ(render_state(d, D3DRS_LIGHTING), 1u);
        EXPECT_EQ(render_state(d, D3DRS_ZWRITEENABLE), 1u);
        // Saved only: the fog colour stays as it was.
        EXPECT_EQ(render_state(d, D3DRS_FOGCOLOR), 0x00FF00FFu);
        EXPECT_EQ(sampler_state(d, 1, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
        EXPECT_EQ(sampler_state(d, 0, D3DSAMP_MIPFILTER), static_cast<DWORD>(D3DTEXF_NONE));
        // What a 3D drawer does under the guard.
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Direction = {1.0f, 1.0f, 1.0f};
        d->SetLight(0, &light);
        d->LightEnable(0, FALSE);
        d->SetRenderState(D3DRS_FOGCOLOR, 0);
        // The fixture left 4 here. This and the light, fog and blend changes around it show that
        // the guard also saves states its user may change later, not just those it sets itself.
        d->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 16);
        apply_blend_ex(*raw_blend_ex_preset(5));
    }
    EXPECT_TRUE(snapshot(d) == before);
}

TEST_F(DeviceGuards, InvertedTextureStagesAreRestored)
{
    IDirect3DDevice9* d = device.p;
    const snapshot_t before = snapshot(d);
    {
        // Besides the texture stages this guard holds a global flag: `shaders_allowed` is 0 while
        // it lives and 1 again afterwards. The snapshot cannot see that flag, so it is checked
        // separately.
        auto_invert_texture01_t invert;
        DWORD v = 0;
        d->GetTextureStageState(0, D3DTSS_COLOROP, &v);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_SUBTRACT));
        d->GetTextureStageState(2, D3DTSS_ALPHAOP, &v);
        EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));
        EXPECT_EQ(shaders_allowed, 0);
    }
    EXPECT_EQ(shaders_allowed, 1);
    EXPECT_TRUE(snapshot(d) == before);
}

TEST_F(DeviceGuards, CapturedBlendStatesInternToTheirPreset)
{
    // Each preset is applied on top of the previous one with no reset between. A preset that left
    // one of its states unwritten would inherit the old value, and the capture would no longer
    // match it.
    for (int preset = 1; preset < raw_blend_ex_preset_count; ++preset) {
        apply_blend_ex(*raw_blend_ex_preset(preset));
        blend_ex_holder_t captured;
        EXPECT_TRUE(capture_blend_ex(captured));
        EXPECT_EQ(captured, raw_blend_ex_preset(preset)) << preset;
    }
    // The simpler blend family is checked by the preset number stored in the captured object,
    // where the loop above compares the holders themselves.
    for (int preset = 1; preset < raw_blend_preset_count; ++preset) {
        apply_blend_preset(preset);
        blend_holder_t captured;
        capture_blend(captured);
        EXPECT_EQ(captured->preset, preset);
    }
}

TEST_F(DeviceGuards, RestoreNodeMakesTheWorldTheIdentityAgain)
{
    // The fixture's world matrix is twice the identity, so finding the identity afterwards proves
    // that the node's draw wrote it, both to the device and to the engine's cached copy.
    tovel::core::restore_t restore;
    tovel::draw::context_t context;
    restore.draw(context);
    D3DMATRIX world{};
    device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(std::memcmp(&world, identity_matrix().get(), sizeof world), 0);
    EXPECT_EQ(std::memcmp(&cached_transform(D3DTS_WORLD), identity_matrix().get(), sizeof world), 0);
}

TEST_F(DeviceGuards, FailedFileTextureLoadKeepsThePreviousTextureAndCanRetry)
{
    tovel::graphic::file_texture_t missing(L"no such folder\\no such texture", 4);
    missing.load();
    EXPECT_EQ(missing.texture, nullptr);
    // The second call follows a failed one: it has to return normally and again leave the pointer
    // null, with nothing half-made kept from the first attempt.
    missing.load();
    EXPECT_EQ(missing.texture, nullptr);
}

TEST_F(DeviceGuards, ChildScopeSetsFilterAndBlendForTheChildOnly)
{
    IDirect3DDevice9* d = device.p;
    // Brings the device in line with the fresh parent context, whose filter and blend are both 1.
    // The scope works from the context's numbers, so the fixture's anisotropic filter would not
    // agree with them.
    d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    apply_blend_ex(*raw_blend_ex_preset(1));
    const snapshot_t before = snapshot(d);
    tovel::draw::context_t parent;
    {
        matrix_holder_t scaled = identity_matrix();
        scale_matrix(scaled, 2.0f, 2.0f);
        // With 0 as the filter argument the matrix decides: the doubled one gives filter 2, which
        // is linear, while the identity further down gives 1. The blend argument 2 is taken as
        // given, and -1 below keeps the parent's 1.
        tovel::draw::child_scope_t scope(parent, scaled, 0, 2);
        EXPECT_EQ(scope.context().filter, 2);
        EXPECT_EQ(scope.context().parent_filter, 1);
        EXPECT_EQ(scope.context().blend, 2);
        EXPECT_EQ(sampler_state(d, 0, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
        EXPECT_EQ(render_state(d, D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));
    }
    EXPECT_TRUE(snapshot(d) == before);
    {
        // Same filter and blend as the parent: the device is left alone.
        tovel::draw::child_scope_t scope(parent, identity_matrix(), 0, -1);
        EXPECT_EQ(scope.context().filter, 1);
        EXPECT_EQ(scope.context().blend, 1);
    }
    EXPECT_TRUE(snapshot(d) == before);
}

TEST_F(DeviceGuards, CoreDrawLeavesTheDeviceAsItFoundIt)
{
    // Stands for a careless drawer: it changes a render state, a sampler state and the blend and
    // puts nothing back, so the restoring is left entirely to the core around it.
    struct state_changer_t : tovel::draw::node_t, tovel::suicider::node_t {
        int draws = 0;
        void draw(tovel::draw::context_t&) override
        {
            ++draws;
            auto* d = current_device();
            d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
            d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
            apply_blend_ex(*raw_blend_ex_preset(4));
        }
    };
    IDirect3DDevice9* d = device.p;
    // The process list and the core registry are global. They are emptied before and after, so
    // this test neither sees entries of an earlier one nor leaves its own behind.
    ResetProcessList();
    tovel::core::core_registry_reset();
    CProcess process("Camp");
    auto core = tovel::pre_shared::make<tovel::core::core_t>(nullptr, nullptr);
    auto node = std::make_shared<state_changer_t>();
    // Pushing the node makes the core draw it, and the `own` call below hands it to the core's
    // owned set. The local pointer keeps it alive as well, so `draws` can be read after the frame.
    core->draw_nodes().push(node);
    tovel::core::own(core->owned(), node);
    // The restore node sets the world to the identity; start from there so only guarded states count.
    apply_world_transform(identity_matrix());
    const snapshot_t before = snapshot(d);
    ASSERT_EQ(d->BeginScene(), S_OK);
    EXPECT_FALSE(core->draw_frame(&process));
    d->EndScene();
    EXPECT_EQ(node->draws, 1);
    EXPECT_TRUE(snapshot(d) == before);
    core.reset();
    ResetProcessList();
    tovel::core::core_registry_reset();
}

// A core that draws over another scene draws the newest visible process beneath it first and keeps
// that picture; with none beneath, or drawn as the bottom of the stack, it clears the whole target,
// so nothing of an earlier frame shows through.
TEST_F(DeviceGuards, ABackgroundCoreKeepsTheSceneBeneathOrClearsTheTarget)
{
    // A scene that paints the whole target green and counts its draws, so both the picture and the
    // number of calls can be checked.
    struct filling_process_t : CProcess {
        explicit filling_process_t(const char* name) : CProcess(name) {}
        int Draw() override
        {
            ++draws;
            current_device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00C000, 1.0f, 0);
            return 1;
        }
        int draws = 0;
    };
    IDirect3DDevice9* d = device.p;
    // Copies the render target to system memory, because the back buffer was not created lockable.
    // The copy needs the target's exact size and format, hence the description read first. On
    // failure it returns 0xDEADBEEF, which cannot equal an expected colour since real results are
    // masked to 24 bits.
    auto centre_pixel = [d]() -> std::uint32_t {
        released_t<IDirect3DSurface9> back, copy;
        D3DSURFACE_DESC desc{};
        if (FAILED(d->GetRenderTarget(0, &back.p)) || FAILED(back.p->GetDesc(&desc)) ||
            FAILED(d->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy.p,
                                                  nullptr)) ||
            FAILED(d->GetRenderTargetData(back.p, copy.p)))
            return 0xDEADBEEF;
        D3DLOCKED_RECT locked{};
        if (FAILED(copy.p->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
            return 0xDEADBEEF;
        // Rows are stepped by the pitch, which may be wider than the pixels need. On the 64 by 32
        // target this is row 16, and the read below starts 4 * 32 = 128 bytes into it.
        const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + locked.Pitch * (desc.Height / 2);
        std::uint32_t value = 0;
        std::memcpy(&value, row + 4 * (desc.Width / 2), 4);
        copy.p->UnlockRect();
        return value & 0xFFFFFFu;
    };
    struct case_t {
        const char* name;
        bool scene_beneath, scene_visible;
        std::uint32_t expected;
    } cases[] = {
        {"a visible scene beneath", true, true, 0x00C000u},
        {"a hidden scene beneath", true, false, 0x000000u},
        {"nothing beneath", false, false, 0x000000u},
    };
    // Every round starts from red. Green afterwards means the scene beneath was drawn, black means
    // the core cleared, and red, which no case expects, means the earlier picture showed through.
    for (const case_t& c : cases) {
        ResetProcessList();
        tovel::core::core_registry_reset();
        std::optional<filling_process_t> scene;
        if (c.scene_beneath) {
            // Made before the core's process so that it lies beneath it. The optional leaves the
            // process out altogether in the third case, which differs from having a hidden one.
            scene.emplace("Battle");
            scene->visible = c.scene_visible ? 1 : 0;
        }
        CProcess process("Camp");
        auto core = tovel::pre_shared::make<tovel::core::core_t>(nullptr, nullptr);
        core->set_background(true);
        ASSERT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC00000, 1.0f, 0), S_OK) << "the last frame's picture";
        ASSERT_EQ(d->BeginScene(), S_OK);
        core->draw_frame(&process);
        d->EndScene();
        EXPECT_EQ(centre_pixel(), c.expected) << c.name;
        if (scene) {
            // The colour alone would not show a scene drawn twice, or a hidden one drawn and then
            // cleared over, so the calls are counted too.
            EXPECT_EQ(scene->draws, c.scene_visible ? 1 : 0) << c.name;
        }
        // The core goes before the two processes, which are destroyed at the end of the round, the
        // upper one first.
        core.reset();
    }
    ResetProcessList();
    tovel::core::core_registry_reset();
}
