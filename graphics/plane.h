// D3DPlane: a 2D picture drawn in screen space. A small vertex buffer of pre-transformed
// vertices (normally a four-vertex strip) with an optional texture, a 2D transform (pivot,
// mirror, scale, rotation, position), a colour, a blend pair and a filter. A plane may also
// hold an offscreen image surface and a per-frame update callback.
//
// Callers change position, pivot, scale, angle or colour directly and set the matching dirty
// bit; the next Draw rebuilds the vertices. Every plane sits in one list (newest first) under
// graphics_lock, walked by the device reset and by the frame step's callback walk.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/platform/com_ref.h"

struct D3DTexture;

constexpr uint32_t D3DPLANE_TEXTURE = 0x1;
constexpr uint32_t D3DPLANE_SURFACE = 0x2;
constexpr uint32_t D3DPLANE_VB = 0x4;
constexpr uint32_t D3DPLANE_DIRTY_POSITION = 0x10000;
constexpr uint32_t D3DPLANE_DIRTY_COLOUR = 0x20000;
constexpr uint32_t D3DPLANE_DIRTY_ALPHA = 0x40000;
constexpr uint32_t D3DPLANE_CALLBACK_PENDING = 0x80000;
// Drawn by the frame step over every scene (overlays that belong to no process).
constexpr uint32_t D3DPLANE_GLOBAL_DRAW = 0x100000;
constexpr uint32_t D3DPLANE_CREATED_TEXTURE = 0x200000;
constexpr uint32_t D3DPLANE_MIRROR_U = 0x400000;
constexpr uint32_t D3DPLANE_SNAP = 0x800000;

constexpr DWORD D3DPLANE_FVF_TEX1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1; // 0x144, 28 bytes
constexpr DWORD D3DPLANE_FVF_TEX2 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2; // 0x244, 36 bytes

struct D3DPlane;
// Returns nonzero for success.
using D3DPlaneCallback = int (*)(D3DPlane* plane, double seconds, void* data);

struct D3DPlane {
    int32_t refcount = 1;
    uint32_t flags = 0;
    std::wstring name;
    ComRef<IDirect3DSurface9> surface;
    ComRef<IDirect3DSurface9> system_surface;
    PALETTEENTRY palette[256]{};
    D3DPRIMITIVETYPE primitive = D3DPT_POINTLIST;
    UINT stride = 0;
    DWORD fvf = 0;
    std::vector<unsigned char> vertices; // the source vertices, in plane space
    ComRef<IDirect3DVertexBuffer9> vertex_buffer;
    UINT vertex_count = 0;
    D3DTexture* texture = nullptr; // one reference owned
    D3DPOOL image_pool = D3DPOOL_DEFAULT;
    D3DPlaneCallback callback = nullptr;
    void* callback_data = nullptr;
    float bounds[4]{};
    float position[3]{};
    int32_t width = 0, height = 0;
    int32_t pivot[2]{};
    float scale[2]{1.0f, 1.0f};
    float angle = 0;
    D3DCOLOR colour = 0xFFFFFFFF;
    D3DTEXTUREFILTERTYPE filter = D3DTEXF_NONE;
    D3DBLEND src_blend = D3DBLEND_SRCALPHA, dest_blend = D3DBLEND_INVSRCALPHA;

    D3DPlane();
    virtual ~D3DPlane();
    D3DPlane(const D3DPlane&) = delete;
    D3DPlane& operator=(const D3DPlane&) = delete;

    int32_t Release();
    HRESULT ReleaseVB();
    HRESULT CreateVB(D3DPRIMITIVETYPE type, DWORD vertex_fvf, const void* source, UINT count, DWORD usage,
                     D3DPOOL pool);
    HRESULT UpdateVB(bool all);
    HRESULT ConvertToTex2();
    HRESULT CreateTexture(UINT w, UINT h, DWORD usage, D3DFORMAT format, bool take_size);
    HRESULT LoadTexture(const wchar_t* path, uint32_t load_flags, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    HRESULT CreateSurface(UINT w, UINT h, D3DFORMAT format, D3DPOOL pool, const wchar_t* log_name);
    HRESULT LoadSurface(const wchar_t* path, D3DFORMAT format, D3DPOOL pool);
    HRESULT Draw(bool apply_blend);
    HRESULT CallUpdateCallback(double seconds);

private:
    void drop_texture();
    HRESULT make_quad(float w, float h, float u0, float u1, float v0, float v1, D3DPOOL pool);
};

HRESULT D3D_CreatePlane(const wchar_t* path, D3DPlane** out, bool from_texture, uint32_t load_flags,
                        D3DFORMAT format, D3DPOOL pool);
HRESULT D3D_CreatePlaneFromTexture(D3DTexture* texture, D3DPlane** out, const RECT* rect);

// The frame step's walk: every plane with a callback is called once with the frame time; a
// callback may create or destroy planes. Takes graphics_lock.
void D3D_CallPlaneCallbacks(double seconds);
// Draws, in list order, every plane marked D3DPLANE_GLOBAL_DRAW with the blend states the caller
// set. Takes graphics_lock.
void D3D_DrawGlobalPlanes();
