// What effects need to draw pre-transformed geometry, gathered once a frame: the device fog, the
// screen mapping of the viewport, the camera orientation, the combined view and projection and
// the projection scale. Every host that updates or draws effects calls Begin first (DrawEffects
// calls it as well); the effect camera calls UpdateMatrices after it moves the camera.
//
// Also here: the device-state guards every effect draw changes states through (the engine's own
// guards, taking sampler and stage 0), and the colour helpers.
//
// The context lives for the whole program and is refreshed, never reset. Game thread only.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <optional>

#include "engine/graphic/guards.h"

struct D3DTexture;

struct EffectFogState {
    bool enabled = false;
    std::int32_t modeState = 0;  // D3DRS_FOGVERTEXMODE or D3DRS_FOGTABLEMODE
    std::int32_t mode = 0;       // 0 none, 1 exp, 2 exp2, 3 linear
    float densityOrStart = 0;
    float end = 0;
    D3DCOLOR color = 0;

    // Reads the device's fog; a failed read leaves fog disabled. Returns enabled.
    bool Capture();
    // The colour with its alpha byte replaced by the fog factor at the distance (1 = no fog).
    D3DCOLOR FogAlpha(float distance, D3DCOLOR colour) const;
};

// Four floats in the layout of D3DXCOLOR, each nominally 0..1.
struct EffectColor {
    float r, g, b, a;

    // Each channel x 255, truncated, low byte kept: no clamping (1.5 wraps to 126).
    D3DCOLOR ToARGB() const;
    static EffectColor FromARGB(D3DCOLOR colour);
};

// R, G and B scaled by alpha / 255 (truncating); alpha kept.
D3DCOLOR PremultiplyARGB(D3DCOLOR colour);

// A point projected to the screen.
struct EffectScreenPoint {
    float x, y, z, rhw;
    float w;  // clip w: the fog distance
};

class CEffectDrawContext {
public:
    bool active = false;
    bool activeAux = false;  // cleared with active by the host that began the frame's work
    EffectFogState fog;
    float yaw = 0, pitch = 0, roll = 0;
    D3DVECTOR viewDir{0, 0, 1};
    D3DVECTOR right{1, 0, 0};
    float eyeDistance = 0;
    D3DMATRIX viewProj{};
    float projScale = 0;
    float halfWidth = 0, halfHeight = 0;
    float screenOffsetX = 0, screenOffsetY = 0;
    D3DTexture* texture = nullptr;  // one counted reference; ReleaseAllEffects drops all of them

    // Captures fog, screen mapping and camera; sets active. Returns true.
    bool Begin();
    void UpdateMatrices();
    // The screen position of a world point; false when it lies nearer than the near plane (or
    // projects to no finite point), in which case the primitive that owns it is not drawn.
    bool Project(const float point[3], EffectScreenPoint& out) const;
    // The specular colour of a projected vertex: the fog factor at its w when fog is on, else 0.
    D3DCOLOR FogSpecular(float w) const { return fog.enabled ? fog.FogAlpha(w, 0) : 0; }
    // Clears active and the byte after it.
    void End() { active = activeAux = false; }
};

CEffectDrawContext& EffectDrawContext();

// The camera effects draw with: the graphics application's when it exists, else the one given
// here (tools and tests that draw without the application object).
struct EffectViewCamera {
    D3DVECTOR eye{0, 0, -1}, at{0, 0, 0}, up{0, 1, 0};
    D3DMATRIX view{}, projection{};
    D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
};
void SetEffectFallbackCamera(const EffectViewCamera& camera);
EffectViewCamera CurrentEffectCamera();
// The eye of that camera alone (a quad that faces the camera asks for it each frame, so it is
// handed back where it is held, not copied).
const D3DVECTOR& EffectCameraEye();
// Points the view from eye at the target: through the graphics application when it exists (its
// view transform and the device's), else into the fallback record.
void SetEffectViewLookAt(const D3DVECTOR& eye, const D3DVECTOR& at, const D3DVECTOR& up);
// A look-at camera with a perspective projection (left-handed, y up) in the fallback record.
EffectViewCamera MakeEffectCamera(const D3DVECTOR& eye, const D3DVECTOR& at, float fovY, unsigned width,
                              unsigned height, float zNear, float zFar);

// The device every effect draw uses (the engine's current device; null without one).
IDirect3DDevice9* EffectDevice();

// Scoped guards of one state on sampler and stage 0. They are the engine's guards: a state that
// cannot be read is neither set nor restored; declared in a fixed order, undone in reverse.
class RenderStateGuard : public tovel::graphic::render_state_guard_t {
public:
    RenderStateGuard(D3DRENDERSTATETYPE state, DWORD value) : render_state_guard_t(state, value) {}
};
class SamplerStateGuard : public tovel::graphic::sampler_state_guard_t {
public:
    SamplerStateGuard(D3DSAMPLERSTATETYPE type, DWORD value) : sampler_state_guard_t(0, type, value) {}
};
class TextureStageStateGuard : public tovel::graphic::texture_stage_state_guard_t {
public:
    TextureStageStateGuard(D3DTEXTURESTAGESTATETYPE type, DWORD value) : texture_stage_state_guard_t(0, type, value) {}
};

// Guards that set their state for the scope only where the device does not hold that value
// already, and then put it back: a frame's tubes draw one after another, each with the states the
// one before put back, mostly the ones it wants itself.
class HeldRenderStateGuard {
public:
    HeldRenderStateGuard(D3DRENDERSTATETYPE state, DWORD value);

private:
    std::optional<RenderStateGuard> guard_;
};
class HeldSamplerStateGuard {
public:
    HeldSamplerStateGuard(D3DSAMPLERSTATETYPE type, DWORD value);

private:
    std::optional<SamplerStateGuard> guard_;
};

// The states a run of the slot walk's draws holds. A frame's tubes draw one after another, each
// with the same texture-coordinate flags, cull, depth and address modes, mostly not what the
// device holds between them: a draw of the run reads a state only the first time the run holds
// it, sets it only where the run's value differs, and the run's end puts back what the device
// held before the run (where it was set). The slot walk ends the run before any draw that does
// not join it and as the walk ends, so every other draw sees the device as it was. Stage and
// sampler 0; a state that cannot be read is neither set nor put back.
void HoldRenderStateInRun(D3DRENDERSTATETYPE state, DWORD value);
void HoldSamplerStateInRun(D3DSAMPLERSTATETYPE type, DWORD value);
void HoldTextureStageStateInRun(D3DTEXTURESTAGESTATETYPE type, DWORD value);
// Puts back what the run set, last held first, and forgets the run.
void EndEffectStateRun();

// Switches off the device light an effect light holds (-1 = none) and forgets it.
void DisableEffectLight(std::int32_t& holder);
