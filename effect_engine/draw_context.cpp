// The effect draw context, the fog factor and the colour helpers.
#include "effect_engine/draw_context.h"

#include "effect_engine/effect_local.h"
#include "effect_engine/effect_math.h"
#include "engine/graphic/device_link.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <d3dx9math.h>

namespace {

CEffectDrawContext g_context;
// Until SetEffectFallbackCamera replaces it, this camera stands 10 units back on z, looks along +z
// at the origin, and has a 45 degree vertical field (0.7853982 radians) on a 1280 x 720 viewport.
EffectViewCamera g_fallbackCamera = MakeEffectCamera({0, 0, -10}, {0, 0, 0}, 0.7853982f, 1280, 720, 1.0f, 1000.0f);

// The single-precision e the fog powers are taken of.
constexpr float kFogE = 2.718282f;

} // namespace

CEffectDrawContext& EffectDrawContext() { return g_context; }

IDirect3DDevice9* EffectDevice() { return tovel::graphic::current_device(); }

// The inner guard is made only after a successful read shows a different value. With no device, a
// failed read or an equal value guard_ stays empty, and the end of the scope has nothing to put
// back.
HeldRenderStateGuard::HeldRenderStateGuard(D3DRENDERSTATETYPE state, DWORD value)
{
    IDirect3DDevice9* device = EffectDevice();
    DWORD held = 0;
    if (device && SUCCEEDED(device->GetRenderState(state, &held)) && held != value)
        guard_.emplace(state, value);
}

HeldSamplerStateGuard::HeldSamplerStateGuard(D3DSAMPLERSTATETYPE type, DWORD value)
{
    IDirect3DDevice9* device = EffectDevice();
    DWORD held = 0;
    if (device && SUCCEEDED(device->GetSamplerState(0, type, &held)) && held != value)
        guard_.emplace(type, value);
}

namespace {

enum class held_kind : std::uint8_t { render, sampler, stage };

struct held_state_t {
    held_kind kind;
    DWORD type;
    bool readable;
    DWORD saved;  // what the device held before the run
    DWORD now;    // what the run set it to (the saved value where it was not set)
};

// The one open run. Entries 0 to count - 1 name distinct pairs of kind and type, in the order they
// were first held, and their saved values all belong to the one device stored here.
struct state_run_t {
    IDirect3DDevice9* device = nullptr;
    held_state_t states[8];
    int count = 0;
    // The entry a hold looks at first: the tubes of a run each hold the same states in the same
    // order, so a hold mostly names the entry after the one the hold before it named.
    int next = 0;
};

state_run_t g_stateRun;

bool read_state(IDirect3DDevice9* device, held_kind kind, DWORD type, DWORD& out)
{
    switch (kind) {
    case held_kind::render: return SUCCEEDED(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(type), &out));
    case held_kind::sampler:
        return SUCCEEDED(device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(type), &out));
    case held_kind::stage:
        return SUCCEEDED(device->GetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(type), &out));
    }
    return false;
}

void write_state(IDirect3DDevice9* device, held_kind kind, DWORD type, DWORD value)
{
    switch (kind) {
    case held_kind::render: device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(type), value); break;
    case held_kind::sampler: device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(type), value); break;
    case held_kind::stage: device->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value); break;
    }
}

// Finds the state's entry in the open run, or appends one on first use. Only that first use reads
// the device; later holds compare with the remembered value, so a write made to the same state
// past the run goes unnoticed until the run ends.
void hold_in_run(held_kind kind, DWORD type, DWORD value)
{
    IDirect3DDevice9* device = EffectDevice();
    if (!device)
        return;
    state_run_t& run = g_stateRun;
    // Saved values mean something only for the device they were read from, so a change of device
    // closes the run before anything is held on the new one.
    if (run.count != 0 && run.device != device)
        EndEffectStateRun();
    int found = -1;
    // With entries A, B, C and next at 0, a tube holding A, B, C matches at the first look each
    // time and leaves next at 0 again for the following tube. Any other order still works through
    // the search below.
    if (run.next < run.count && run.states[run.next].kind == kind && run.states[run.next].type == type) {
        found = run.next;
    } else {
        for (int i = 0; i < run.count; ++i)
            if (run.states[i].kind == kind && run.states[i].type == type) {
                found = i;
                break;
            }
    }
    if (found >= 0) {
        held_state_t& held = run.states[found];
        // The comparison is with now, not saved: an earlier draw of the run may have set another
        // value. Holding the saved value again writes it back here, and the end of the run then
        // has nothing to restore.
        if (held.readable && held.now != value) {
            write_state(device, kind, type, value);
            held.now = value;
        }
        run.next = found + 1 == run.count ? 0 : found + 1;
        return;
    }
    // The table has room for eight distinct states. A ninth puts all eight back and opens a new
    // run with itself as the first entry.
    if (run.count == static_cast<int>(std::size(run.states)))
        EndEffectStateRun();
    held_state_t held{kind, type, false, 0, 0};
    // The read has to come before the write below, or the value to restore would be lost. An
    // unreadable state is recorded too, so later holds find its entry and skip it without asking
    // the device again.
    held.readable = read_state(device, kind, type, held.saved);
    held.now = held.saved;
    if (held.readable && held.saved != value) {
        write_state(device, kind, type, value);
        held.now = value;
    }
    run.device = device;
    run.states[run.count++] = held;
    // While the first draw fills the table its states are new and get appended; starting over at 0
    // lets the second draw match from the first entry on.
    run.next = 0;
}

} // namespace

void HoldRenderStateInRun(D3DRENDERSTATETYPE state, DWORD value) { hold_in_run(held_kind::render, state, value); }
void HoldSamplerStateInRun(D3DSAMPLERSTATETYPE type, DWORD value) { hold_in_run(held_kind::sampler, type, value); }
void HoldTextureStageStateInRun(D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    hold_in_run(held_kind::stage, type, value);
}

// Only entries whose last value differs from the saved one are written. With no run open the count
// is 0 and the loop does nothing, so extra calls cost no device call.
void EndEffectStateRun()
{
    state_run_t& run = g_stateRun;
    for (int i = run.count - 1; i >= 0; --i) {
        const held_state_t& held = run.states[i];
        if (held.readable && held.now != held.saved)
            write_state(run.device, held.kind, held.type, held.saved);
    }
    run.count = 0;
    run.next = 0;
    run.device = nullptr;
}

void SetEffectFallbackCamera(const EffectViewCamera& camera) { g_fallbackCamera = camera; }

EffectViewCamera CurrentEffectCamera()
{
    const D3DApplication* app = D3D_GetApplication();
    if (!app)
        return g_fallbackCamera;
    EffectViewCamera camera;
    camera.eye = app->eye;
    camera.at = app->at;
    camera.up = app->up;
    camera.view = app->view;
    camera.projection = app->projection;
    camera.viewport = app->viewport;
    return camera;
}

// The reference points into the live camera record, so its value changes when the camera moves.
// Copy it to keep the eye of an earlier moment.
const D3DVECTOR& EffectCameraEye()
{
    const D3DApplication* app = D3D_GetApplication();
    if (!app)
        return g_fallbackCamera.eye;
    return app->eye;
}

// Builds the record and returns it without storing it; SetEffectFallbackCamera puts it into use.
// Height must not be 0, and since up is fixed to +y, eye and target must not lie on one vertical
// line.
EffectViewCamera MakeEffectCamera(const D3DVECTOR& eye, const D3DVECTOR& at, float fovY, unsigned width, unsigned height,
                              float zNear, float zFar)
{
    EffectViewCamera camera;
    camera.eye = eye;
    camera.at = at;
    camera.up = {0, 1, 0};
    const D3DXVECTOR3 e(eye.x, eye.y, eye.z), a(at.x, at.y, at.z), u(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &e, &a, &u);
    // The sizes are converted before the division: 1280 / 720 in integers would give an aspect of
    // 1 instead of 1.78.
    D3DXMatrixPerspectiveFovLH(&projection, fovY, static_cast<float>(width) / static_cast<float>(height), zNear,
                               zFar);
    camera.view = view;
    camera.projection = projection;
    camera.viewport = {0, 0, width, height, 0.0f, 1.0f};
    return camera;
}

void SetEffectViewLookAt(const D3DVECTOR& eye, const D3DVECTOR& at, const D3DVECTOR& up)
{
    const D3DXVECTOR3 e(eye.x, eye.y, eye.z), a(at.x, at.y, at.z), u(up.x, up.y, up.z);
    if (D3D_GetApplication()) {
        D3D_SetLookAt(e, a, u);
        return;
    }
    // Only the eye, target, up and view change here; the fallback's projection and viewport stay
    // as they were. A context already begun keeps its old matrices until UpdateMatrices runs.
    g_fallbackCamera.eye = eye;
    g_fallbackCamera.at = at;
    g_fallbackCamera.up = up;
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &e, &a, &u);
    g_fallbackCamera.view = view;
}

bool EffectFogState::Capture()
{
    // Both are cleared first, so each early return below leaves fog off instead of keeping the
    // last frame's state.
    enabled = false;
    mode = 0;
    IDirect3DDevice9* device = EffectDevice();
    if (!device)
        return false;
    DWORD value = 0;
    if (FAILED(device->GetRenderState(D3DRS_FOGENABLE, &value)) || value == 0)
        return false;
    if (FAILED(device->GetRenderState(D3DRS_RANGEFOGENABLE, &value)))
        return false;
    // Direct3D applies range-based fog per vertex only, so with range fog on the vertex mode is
    // the one read; otherwise the table mode is.
    modeState = value == 1 ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE;
    DWORD read_mode = 0;
    if (FAILED(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(modeState), &read_mode)))
        return false;
    mode = static_cast<std::int32_t>(read_mode);
    auto read_float = [&](D3DRENDERSTATETYPE state, float& out) {
        DWORD bits = 0;
        if (FAILED(device->GetRenderState(state, &bits)))
            return false;
        // The device hands float states back as raw bits in a DWORD. 0x3F000000 has to become 0.5;
        // a numeric cast would make it about 1.06 billion.
        std::memcpy(&out, &bits, sizeof out);
        return true;
    };
    if (mode == D3DFOG_EXP || mode == D3DFOG_EXP2) {
        if (!read_float(D3DRS_FOGDENSITY, densityOrStart)) {
            mode = 0;
            return false;
        }
    } else if (mode == D3DFOG_LINEAR) {
        if (!read_float(D3DRS_FOGSTART, densityOrStart) || !read_float(D3DRS_FOGEND, end)) {
            mode = 0;
            return false;
        }
    }
    DWORD colour = 0;
    if (FAILED(device->GetRenderState(D3DRS_FOGCOLOR, &colour))) {
        mode = 0;
        return false;
    }
    color = colour;
    enabled = true;
    return true;
}

// The factor is 1 for a clear view and 0 for full fog. Exp with density 0.01 at distance 100 gives
// 1 / e = 0.368, alpha 93. Linear from 100 to 300 at distance 150 gives 150 / 200 = 0.75, alpha
// 191. A mode outside these three returns the colour unchanged, alpha included.
D3DCOLOR EffectFogState::FogAlpha(float distance, D3DCOLOR colour) const
{
    float f;
    switch (mode) {
    case D3DFOG_EXP:
        f = static_cast<float>(1.0 / std::pow(static_cast<double>(kFogE),
                                              static_cast<double>(distance * densityOrStart)));
        break;
    case D3DFOG_EXP2: {
        const double x = static_cast<double>(distance * densityOrStart);
        f = static_cast<float>(1.0 / std::pow(static_cast<double>(kFogE), x * x));
        break;
    }
    case D3DFOG_LINEAR: f = (end - distance) / (end - densityOrStart); break;
    default: return colour;
    }
    // Linear fog with start equal to end gives 0 / 0 at exactly that distance. The clamp below
    // lets NaN through, as its comparisons are false, so it is turned into no fog first; the
    // infinities at other distances clamp normally.
    if (std::isnan(f))
        f = 1.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    const auto alpha = static_cast<std::uint32_t>(f * 255.0f);
    return (alpha << 24) | (colour & 0x00FFFFFFu);
}

D3DCOLOR EffectColor::ToARGB() const
{
    // Truncation to an integer, then only the low byte: a channel above 1 wraps, as drawn.
    auto byte = [](float channel) {
        // The step through a signed integer gives negative channels a defined result: -0.1 becomes
        // -25 and its low byte 231. A direct cast of a negative float to unsigned is undefined.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(channel * 255.0f)) & 0xFFu;
    };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

EffectColor EffectColor::FromARGB(D3DCOLOR colour)
{
    return {static_cast<float>((colour >> 16) & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
            static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 24) & 0xFF) / 255.0f};
}

// Multiplying before dividing keeps the precision, and 255 * 255 fits easily. 0x80FF8040 has alpha
// 128, so 255, 128 and 64 become 128, 64 and 32: 0x80804020.
D3DCOLOR PremultiplyARGB(D3DCOLOR colour)
{
    const std::uint32_t a = colour >> 24;
    const std::uint32_t r = ((colour >> 16) & 0xFF) * a / 255;
    const std::uint32_t g = ((colour >> 8) & 0xFF) * a / 255;
    const std::uint32_t b = (colour & 0xFF) * a / 255;
    return a << 24 | r << 16 | g << 8 | b;
}

bool CEffectDrawContext::Begin()
{
    fog.Capture();
    const D3DVIEWPORT9 viewport = CurrentEffectCamera().viewport;
    halfWidth = static_cast<float>(viewport.Width) * 0.5f;
    halfHeight = static_cast<float>(viewport.Height) * 0.5f;
    // An empty viewport would divide by zero: the offsets stay as they were.
    if (halfWidth > 0 && halfHeight > 0) {
        // The offset carries the viewport's origin in units of half its size, plus 1 to move -1..1
        // to 0..2. For X = 320 and Width = 640 it is 2, so Project maps clip -1 to (-1 + 2) * 320
        // = 320 and clip +1 to 960.
        screenOffsetX = static_cast<float>(viewport.X) / halfWidth + 1.0f;
        screenOffsetY = static_cast<float>(viewport.Y) / halfHeight + 1.0f;
    }
    UpdateMatrices();
    active = true;
    return true;
}

void CEffectDrawContext::UpdateMatrices()
{
    const EffectViewCamera camera = CurrentEffectCamera();
    const float dx = camera.at.x - camera.eye.x, dy = camera.at.y - camera.eye.y, dz = camera.at.z - camera.eye.z;
    eyeDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
    roll = 0;
    if (eyeDistance > 0) {
        // Yaw is 0 along +z and grows towards +x; pitch is positive when the camera looks down,
        // because dy is negated. Both are in radians.
        yaw = static_cast<float>(std::atan2(static_cast<double>(dx), static_cast<double>(dz)));
        pitch = static_cast<float>(std::asin(static_cast<double>(-dy / eyeDistance)));
        viewDir = {dx / eyeDistance, dy / eyeDistance, dz / eyeDistance};
    }
    // An eye on its target has no direction: the last one is kept.
    const D3DVECTOR& up = camera.up;
    const D3DVECTOR& dir = viewDir;
    // This is up cross view direction: up +y and direction +z give +x. It is not normalised, so
    // with a unit up its length is the sine of the angle between the two and shrinks as the view
    // nears the vertical.
    right = {up.y * dir.z - up.z * dir.y, up.z * dir.x - up.x * dir.z, up.x * dir.y - up.y * dir.x};

    const D3DMATRIX& p = camera.projection;
    // An orthographic projection has no _34 to normalise by.
    const float k = p._34 != 0 ? 1.0f / p._34 : 0.0f;
    // x / w is the clip x of the point (1, 1, k), with k chosen so that a perspective w comes to
    // 1. Times half the width, it is the pixels one world unit covers at depth 1: about 869 for a
    // 45 degree field at 1280 x 720, so about 87 at depth 10.
    const float x = p._11 + p._21 + k * p._31 + p._41;
    const float w = p._14 + p._24 + k * p._34 + p._44;
    projScale = w != 0 ? (x / w) * static_cast<float>(camera.viewport.Width) * 0.5f : 0.0f;
    viewProj = effect_math::Multiply(camera.view, camera.projection);
}

bool CEffectDrawContext::Project(const float point[3], EffectScreenPoint& out) const
{
    const effect_math::Vec4 clip = effect_math::Transform(point, viewProj);
    // Direct3D's near plane lies at clip z = 0. Written as a negated comparison, the test also
    // turns away a NaN.
    if (!(clip.z >= 0))
        return false;
    const float rhw = 1.0f / clip.w;
    out.x = (clip.x * rhw + screenOffsetX) * halfWidth;
    // Clip y points up and screen y down, hence the subtraction: with a viewport at 0, y = +1
    // lands on row 0.
    out.y = (screenOffsetY - clip.y * rhw) * halfHeight;
    out.z = clip.z * rhw;
    out.rhw = rhw;
    out.w = clip.w;
    // A clip w of 0 makes rhw infinite and is caught here. By then out has been filled in, so its
    // contents count only when the result is true.
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z) && std::isfinite(rhw);
}

void DisableEffectLight(std::int32_t& holder)
{
    if (holder == -1)
        return;
    if (IDirect3DDevice9* device = EffectDevice())
        device->LightEnable(static_cast<DWORD>(holder), FALSE);
    // The index is forgotten even when no device is there to switch the light off, so a second
    // call does nothing.
    holder = -1;
}

namespace effect_internal {

void ReleaseDrawContextTexture()
{
    if (D3DTexture* texture = g_context.texture) {
        // The context lets go of the pointer before the counts are dropped, so it does not name a
        // texture that the loop has destroyed.
        g_context.texture = nullptr;
        // Every count the context took goes, whatever the number.
        while (texture->Release() > 0) {
        }
    }
}

} // namespace effect_internal
