// D3DTexture: the program-wide texture resource, reference counted and shared through a cache
// keyed by path, so that every caller that loads one picture shares one object. Managed-pool
// requests are created in the default pool (a 9Ex device has no managed pool); the device reset
// backs default-pool content up into system memory and restores it.
//
// Lifetime: a texture lives until its count reaches zero (Release) or the application release.
// D3D_LoadTexture adds a reference to a shared texture; D3D_FindTexture adds none. The live
// set, the path cache and the prepared images are guarded by graphics_lock; loads and releases
// run on the main thread.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/platform/com_ref.h"
#include "graphics/d3d_app.h"
#include "graphics/image_cache.h"

// Texture flags.
constexpr uint32_t D3DTEX_CREATED_EMPTY = 0x1; // made by Create; never returned by a cached load
constexpr uint32_t D3DTEX_CUBE = 0x2;
// Load flags.
constexpr uint32_t D3DLOAD_ALWAYS_NEW = 0x1;

// One prepared picture waiting to be copied into a texture.
struct D3DTextureImage {
    FileImage image;
    DWORD size = 0;
    RECT rect{};
};

struct D3DTexture {
    int32_t refcount = 1;
    uint32_t flags = 0;
    std::wstring path;
    std::wstring name;
    std::wstring key;
    ComRef<IDirect3DBaseTexture9> texture;
    ComRef<IDirect3DBaseTexture9> backup;
    DWORD usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    DWORD filter = 0;
    std::vector<D3DTextureImage> images;
    UINT tex_width = 0, tex_height = 0;
    UINT image_width = 0, image_height = 0;
    UINT source_width = 0, source_height = 0;

    D3DTexture();
    int32_t Release();
    void AddRef() { ++refcount; }

    // The 2D texture, or null for a cube texture or none.
    IDirect3DTexture9* texture2d() const;

    HRESULT SetName(const wchar_t* new_name);
    bool SetPath(const wchar_t* new_path);
    void Uncache();
    HRESULT Create(UINT width, UINT height, DWORD usage_flags, D3DFORMAT fmt, D3DPOOL wanted_pool);
    HRESULT CreateFromMemory(const void* bytes, UINT count, DWORD usage_flags, D3DFORMAT fmt, D3DPOOL wanted_pool,
                             const wchar_t* log_name);
    HRESULT CreateCubeTex(const void* bytes, UINT count);
    HRESULT Load(const void* bytes, UINT count, const RECT* destination);
    HRESULT LoadImageAt(const wchar_t* file, int x, int y);
    HRESULT AddImage(const wchar_t* file, int x, int y);
    HRESULT Backup();
    HRESULT Restore();
    HRESULT ColorFill(const RECT* rect, D3DCOLOR colour);
    // Copies a rectangle of A8R8G8B8 pixels (`pitch` pixels a row, the rectangle's top left
    // first) into level 0 in one piece; the part outside the texture is left out.
    HRESULT LoadPixels(const RECT& rect, const D3DCOLOR* pixels, UINT pitch);

    static HRESULT DrawStrip(D3DTexture* texture, DWORD fvf, const void* vertices, UINT stride);
    static HRESULT DrawRectF(D3DTexture* texture, const D3DRectF& destination, const D3DRectF* source,
                             D3DCOLOR colour, float angle);
    static HRESULT DrawRect(D3DTexture* texture, const RECT& destination, const RECT* source, D3DCOLOR colour,
                            float angle);

private:
    ~D3DTexture();
    bool clip_to_level0(const RECT* rect, RECT& clipped) const;
    void adopt_image(IDirect3DBaseTexture9* made, const D3DSURFACE_DESC& desc, const struct _D3DXIMAGE_INFO& info,
                     DWORD usage_flags, D3DPOOL used_pool, DWORD image_filter, bool cube);
};

// Mip levels used by loads from files (callers set 3 around a load while "MipMap" is on).
extern UINT D3D_TextureMipLevels;
// Source sizes are divided by it when loading; 0 is stored as 1 by D3D_SetTextureDivisor.
extern UINT D3D_TextureDivisor;
// The "MipMap" setting: icon atlases load with three mip levels while it is on.
extern bool D3D_MipMapSetting;
void D3D_SetTextureDivisor(UINT divisor);

HRESULT D3D_LoadTexture(D3DTexture** out, const wchar_t* path, uint32_t flags, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool);
HRESULT D3D_LoadCubeTexture(const wchar_t* path, D3DTexture** out);
HRESULT D3D_CreateTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool, D3DTexture** out);
HRESULT D3D_CreateTextureFromMemory(const void* bytes, UINT count, D3DFORMAT format, D3DTexture** out);
// Pixel copies into textures through the device (LoadPixels and the fills of textures that are no
// render target) since start: each one waits on the device.
unsigned long D3D_TexturePixelUploads();
D3DTexture* D3D_FindTexture(const wchar_t* path, bool skip_created, D3DFORMAT format);

// Number of textures alive (for tests and reports).
size_t D3D_LiveTextureCount();
