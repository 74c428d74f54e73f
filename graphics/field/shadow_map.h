// The field shadow map: one map shared by all field maps. Every shadowed scene pass fits the
// light's view and projection to what the camera sees (light space perspective shadow maps: the
// camera frustum clipped by the scene box and extended towards the light, warped along the light's
// up axis, then boxed orthographically), draws the casters into the map in its depth round and
// darkens the receivers in its receive round through the effect "ShadowMap" (technique
// "RenderShadowScene", pass 0 depth, pass 1 receive).
//
// Owned by the shared field state; main thread only.
#pragma once

#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <functional>
#include <vector>

struct D3DTexture;
struct D3DEffect;
struct D3DSurface;

// The light matrices for a camera and a light direction. False (matrices untouched) when the view
// runs parallel to the light or nothing is in view: the caller skips the shadow rounds then.
bool FitShadowLight(const D3DXVECTOR3& eye, const D3DXVECTOR3& look_at, const D3DXVECTOR3& light_direction,
                    const D3DXMATRIX& view_projection, D3DXVECTOR3& box_min, D3DXVECTOR3& box_max,
                    D3DXMATRIX* light_view, D3DXMATRIX* light_projection);

// The shadow texture's format: the first of R16F and R32F that `takes` (the adapter's render-target
// test) accepts; D3DFMT_UNKNOWN when it takes neither.
D3DFORMAT ChooseShadowMapFormat(const std::function<bool(D3DFORMAT)>& takes);

class CFieldShadowMap {
public:
    // A map with targets of side size and the effect; null (nothing kept) on any failure. The
    // shadow texture takes the first of R16F and R32F that the adapter accepts as a render target;
    // on a device that takes neither there is no map, and the field draws without shadows.
    static CFieldShadowMap* Create(UINT size);
    // The same with the shadow texture's format given.
    static CFieldShadowMap* Create(UINT size, D3DFORMAT format);
    ~CFieldShadowMap();
    CFieldShadowMap(const CFieldShadowMap&) = delete;
    CFieldShadowMap& operator=(const CFieldShadowMap&) = delete;

    // Grows the scene box over every receiving opaque subset of the loaded field models.
    void ComputeShadowBox();
    // Saves the render states, fits the light and begins the effect; false when this frame has no
    // shadow rounds.
    bool RenderShadowScene();
    HRESULT BeginShadowDepth();
    HRESULT EndShadowDepth();
    HRESULT BeginShadowReceive();
    HRESULT EndShadowReceive();
    HRESULT EndShadowRounds();
    // Per-draw matrices for the device's current world matrix.
    HRESULT SetShadowMatrices(bool with_view_projection, bool with_light_view_projection);

    ID3DXEffect* effect() const;

    float density = 0.7f;
    float bias = 0.01f;
    D3DLIGHT9 light{};
    D3DXVECTOR3 boxMin, boxMax;
    D3DXMATRIX lightProjection, lightView, viewSlot, projectionSlot, combined;

private:
    CFieldShadowMap();
    D3DTexture* texture_ = nullptr;
    // "SHADOWDEPTH": registered, so the device reset releases and restores it with the other
    // default-pool surfaces.
    D3DSurface* depth_ = nullptr;
    D3DEffect* effect_ = nullptr;
    DWORD saved_[11] = {};
    bool saved_valid_ = false;
    IDirect3DSurface9* kept_target_ = nullptr;
    IDirect3DSurface9* kept_depth_ = nullptr;
    D3DVIEWPORT9 kept_viewport_{};
};
