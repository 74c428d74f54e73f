// Textures: creation, loading through the path cache, backup and restore around a device
// reset, and the 2D drawing helpers.
#include "graphics/texture.h"

#include <d3dx9.h>

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "graphics/private/graphics_local.h"

using namespace gfx;

// Manages reference-counted textures that are shared by path and survive a device reset. The
// constructor enters an object in the live set and SetPath enters it in the path cache; the
// destructor takes it out of both. Loading looks in the cache first, and on a miss reads the file
// and lets D3DX decode it, with adopt_image recording the sizes that DrawRectF later needs for
// texture coordinates. Around a reset, textures_backup_and_release must run before
// textures_restore, which rebuilds the textures from their system-memory copies. GraphicsLockGuard
// protects the shared sets where objects are made, found and released.
UINT D3D_TextureMipLevels = 1;
UINT D3D_TextureDivisor = 1;

namespace {

// Holds the address of each object from its constructor to its destructor. Release looks an
// address up here before it reads a member.
std::unordered_set<D3DTexture*, AddressHash>& live_textures()
{
    // Never destroyed: textures held by objects that live until the program ends leave the set
    // while the program exits.
    static auto* set = new std::unordered_set<D3DTexture*, AddressHash>;
    return *set;
}

// A multimap because several textures can have the same path: one loaded with D3DLOAD_ALWAYS_NEW
// is entered beside those already there. The entries hold no reference; the destructor removes its
// own.
std::unordered_multimap<std::wstring, D3DTexture*, WideKeyHash>& path_cache()
{
    static auto* cache = new std::unordered_multimap<std::wstring, D3DTexture*, WideKeyHash>;
    return *cache;
}

// The last textures freed, by address, so that a release of one already freed can say which
// picture it was.
struct FreedTexture {
    // Only compared, never followed: the object is gone by the time this is read.
    const D3DTexture* address = nullptr;
    std::wstring name;
};
constexpr size_t kFreedMemory = 64;

// Created with all its slots, so that remember_freed can index it directly.
std::vector<FreedTexture>& freed_textures()
{
    static auto* freed = new std::vector<FreedTexture>(kFreedMemory);
    return *freed;
}

size_t g_freed_next = 0;

// Writes the slots in a ring: the 65th freed texture overwrites the first. The path is preferred
// to the name because it tells more about the picture's origin.
void remember_freed(const D3DTexture* t)
{
    FreedTexture& slot = freed_textures()[g_freed_next++ % kFreedMemory];
    slot.address = t;
    slot.name = !t->path.empty() ? t->path : !t->name.empty() ? t->name : L"(no name)";
}

// A holder that lets go of a texture it no longer holds would free it twice. The texture is
// looked up by address only; the first such release of each picture is logged.
void report_stale_release(const D3DTexture* t)
{
    static auto* reported = new std::unordered_set<std::wstring>;
    // Unknown addresses share this one text, so together they are logged once.
    std::wstring name = L"(not among the last freed)";
    for (const FreedTexture& f : freed_textures())
        if (f.address == t) name = f.name;
    if (reported->insert(name).second)
        debug_wprintf(L"D3DTexture::Release: \"%s\" was let go after it was freed", name.c_str());
}

// The failures after which creation is tried again in system memory.
bool out_of_memory(HRESULT hr) { return hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY; }

// Replacement format when the device does not take one; D3DFMT_UNKNOWN = give up.
D3DFORMAT fallback_format(D3DFORMAT format)
{
    // Followed step by step, A8R8G8B8 leads to A4R4G4B4, then through the default case to
    // X8R8G8B8, then to R5G6B5, and there it ends. A new case must not lead back into this chain,
    // or choose_device_format could loop forever.
    switch (format) {
    case D3DFMT_A8R8G8B8: return D3DFMT_A4R4G4B4;
    case D3DFMT_X8R8G8B8: return D3DFMT_R5G6B5;
    case D3DFMT_R5G6B5: return D3DFMT_UNKNOWN;
    default: return D3DFMT_X8R8G8B8;
    }
}


} // namespace

namespace gfx {

// Asks the device about the format and walks down the fallbacks until one is accepted. The format
// is changed in place: on success it holds the accepted one, on failure the last one tried,
// together with the device's error for it.
HRESULT choose_device_format(D3DRESOURCETYPE type, D3DFORMAT& format)
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->d3d) return E_FAIL;
    for (;;) {
        HRESULT hr = app->d3d->CheckDeviceFormat(app->adapter, D3DDEVTYPE_HAL, app->present_params.BackBufferFormat,
                                                 0, type, format);
        if (SUCCEEDED(hr)) return S_OK;
        D3DFORMAT next = fallback_format(format);
        if (next == D3DFMT_UNKNOWN) return hr;
        format = next;
    }
}

// Handles only the default pool; textures that fell back to system memory keep their pixels.
// Backup has to come first because it reads from the texture that is then let go. The texture is
// let go even when its backup fails.
void textures_backup_and_release()
{
    for (D3DTexture* t : live_textures()) {
        if (!t->texture || t->pool != D3DPOOL_DEFAULT) continue;
        t->Backup();
        t->texture.reset();
    }
}

// Stops at the first failure and returns it, so the textures not yet reached stay without their
// Direct3D texture until a later call. The order is that of a hash set and must not be relied on.
HRESULT textures_restore()
{
    for (D3DTexture* t : live_textures()) {
        if (t->pool != D3DPOOL_DEFAULT) continue;
        HRESULT hr = t->Restore();
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

void textures_release_all()
{
    // The set is read afresh each time round because the last Release deletes the object and its
    // destructor erases the entry, which would invalidate a running iterator. References still
    // held elsewhere are ignored; if their holders release later, the live set no longer knows the
    // address.
    while (!live_textures().empty()) {
        D3DTexture* t = *live_textures().begin();
        while (t->Release() > 0) {}
    }
}

void texture_cache_clear()
{
    // The keys are emptied along with the map, so that a later Uncache returns at once instead of
    // searching for an entry that is gone. The textures themselves stay alive but are no longer
    // found by path.
    for (auto& entry : path_cache()) entry.second->key.clear();
    path_cache().clear();
}

} // namespace gfx

// The divisor is used for division when images are loaded, so zero becomes 1. Textures already
// loaded keep their size.
void D3D_SetTextureDivisor(UINT divisor) { D3D_TextureDivisor = divisor ? divisor : 1; }

size_t D3D_LiveTextureCount()
{
    GraphicsLockGuard lock;
    return live_textures().size();
}

D3DTexture::D3DTexture()
{
    GraphicsLockGuard lock;
    live_textures().insert(this);
}

D3DTexture::~D3DTexture()
{
    GraphicsLockGuard lock;
    // Must come first, while path and name can still be read from the object.
    remember_freed(this);
    texture.reset();
    backup.reset();
    Uncache();
    live_textures().erase(this);
    images.clear();
}

int32_t D3DTexture::Release()
{
    // Held across the delete below, whose destructor takes the lock again on the same thread, so
    // the lock has to allow nesting.
    GraphicsLockGuard lock;
    // The address is checked before any member is read, because after a release too many the
    // memory behind this no longer belongs to a texture. Such a call reports 0 and changes no
    // count.
    if (!live_textures().count(this)) {
        report_stale_release(this);
        return 0;
    }
    int32_t count = --refcount;
    if (count == 0) delete this;
    return count;
}

IDirect3DTexture9* D3DTexture::texture2d() const
{
    // The flag decides what the base pointer may be cast to. Callers get null for a cube as well
    // as for a texture not made, so the 2D methods reject both with one test.
    return (flags & D3DTEX_CUBE) ? nullptr : static_cast<IDirect3DTexture9*>(texture.get());
}

HRESULT D3DTexture::SetName(const wchar_t* new_name)
{
    // The old name is dropped even when new_name is null and the call fails.
    name.clear();
    if (!new_name) return E_OUTOFMEMORY;
    name = new_name;
    return S_OK;
}

bool D3DTexture::SetPath(const wchar_t* new_path)
{
    path = new_path ? new_path : L"";
    std::wstring new_key = path_key(new_path);
    // An unchanged key leaves the cache entry alone. Otherwise the entry must be removed while key
    // still holds the old value, since Uncache searches by it; only then is the new key stored and
    // entered.
    if (new_key != key) {
        GraphicsLockGuard lock;
        Uncache();
        key = new_key;
        if (!key.empty()) path_cache().emplace(key, this);
    }
    return new_path != nullptr;
}

void D3DTexture::Uncache()
{
    GraphicsLockGuard lock;
    if (key.empty()) return;
    auto range = path_cache().equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        // Other textures may share the key, so only the entry that points to this object is
        // erased. The loop must end there because the erased iterator can no longer be advanced.
        if (it->second == this) {
            path_cache().erase(it);
            break;
        }
    }
    key.clear();
}

HRESULT D3DTexture::Create(UINT width, UINT height, DWORD usage_flags, D3DFORMAT fmt, D3DPOOL wanted_pool)
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->device) return E_FAIL;
    texture.reset();
    // Replaces all flags, so a former cube counts as 2D again. The mark also lets D3D_FindTexture
    // pass over textures that were not filled from a file.
    flags = D3DTEX_CREATED_EMPTY;
    if (fmt == D3DFMT_UNKNOWN) fmt = app->present_params.BackBufferFormat;
    // A Direct3D 9Ex device does not support the managed pool. The default pool is used instead,
    // and Backup and Restore do the work of keeping the content.
    if (wanted_pool == D3DPOOL_MANAGED) wanted_pool = D3DPOOL_DEFAULT;
    ComRef<IDirect3DTexture9> made;
    HRESULT hr = D3DXCreateTexture(app->device.get(), width, height, 1, usage_flags, fmt, wanted_pool, made.put());
    // Only a lack of memory leads to a second try in system memory; other errors would come back
    // the same. The pool actually used is stored below and decides whether a reset has to handle
    // this texture.
    if (FAILED(hr) && wanted_pool == D3DPOOL_DEFAULT && out_of_memory(hr)) {
        wanted_pool = D3DPOOL_SYSTEMMEM;
        hr = D3DXCreateTexture(app->device.get(), width, height, 1, usage_flags, fmt, wanted_pool, made.put());
    }
    if (FAILED(hr)) {
        log_hr("D3DTexture::Create", hr);
        return hr;
    }
    D3DSURFACE_DESC desc{};
    made->GetLevelDesc(0, &desc);
    tex_width = desc.Width;
    tex_height = desc.Height;
    // The device may make the texture larger than asked. Both sizes keep the request, so drawing
    // scales nothing and only divides by the real texture size.
    image_width = source_width = width;
    image_height = source_height = height;
    usage = usage_flags;
    format = desc.Format;
    pool = wanted_pool;
    filter = 0;
    texture.reset(made.detach());
    return S_OK;
}

// Takes a texture made from an image file: the sizes come from the level description (what the
// device made) and the image information (what the file holds).
void D3DTexture::adopt_image(IDirect3DBaseTexture9* made, const D3DSURFACE_DESC& desc, const D3DXIMAGE_INFO& info,
                             DWORD usage_flags, D3DPOOL used_pool, DWORD image_filter, bool cube)
{
    tex_width = desc.Width;
    tex_height = desc.Height;
    // The part of the texture that the picture covers. A 100-pixel file in a 128-pixel texture
    // gives 100, since unscaled loading leaves the rest as padding. A 256-pixel file reduced to a
    // 128-pixel texture gives 128, while source_width stays 256 so that callers can go on using
    // file pixels.
    image_width = std::min(tex_width, info.Width);
    image_height = std::min(tex_height, info.Height);
    source_width = info.Width;
    source_height = info.Height;
    usage = usage_flags;
    format = desc.Format;
    pool = used_pool;
    filter = image_filter;
    if (cube)
        flags |= D3DTEX_CUBE;
    else
        flags &= ~D3DTEX_CUBE;
    // Takes over the caller's reference without adding one, which is why callers pass a detached
    // pointer.
    texture.reset(made);
}

HRESULT D3DTexture::CreateFromMemory(const void* bytes, UINT count, DWORD usage_flags, D3DFORMAT fmt,
                                     D3DPOOL wanted_pool, const wchar_t* log_name)
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->device) return E_FAIL;
    D3DXIMAGE_INFO info{};
    HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes, count, &info);
    if (SUCCEEDED(hr)) {
        // Without a wish the file's own format is tried first, and choose_device_format may still
        // replace it.
        if (fmt == D3DFMT_UNKNOWN) fmt = info.Format;
        hr = choose_device_format(D3DRTYPE_TEXTURE, fmt);
    }
    ComRef<IDirect3DTexture9> made;
    if (SUCCEEDED(hr)) {
        const UINT divisor = std::max<UINT>(1, D3D_TextureDivisor);
        const UINT width = info.Width / divisor, height = info.Height / divisor;
        // At full size the pixels are copied as they are; a reduced picture has to be resampled,
        // which D3DX_FILTER_NONE does not do.
        const DWORD image_filter = divisor < 2 ? D3DX_FILTER_NONE : D3DX_FILTER_LINEAR;
        if (wanted_pool == D3DPOOL_MANAGED) wanted_pool = D3DPOOL_DEFAULT;
        // Captures by reference, so the second call sees the changed wanted_pool.
        auto create = [&] {
            return D3DXCreateTextureFromFileInMemoryEx(app->device.get(), bytes, count, width, height,
                                                       D3D_TextureMipLevels, usage_flags, fmt, wanted_pool,
                                                       image_filter, D3DX_DEFAULT, 0, nullptr, nullptr, made.put());
        };
        hr = create();
        if (FAILED(hr) && out_of_memory(hr) && wanted_pool == D3DPOOL_DEFAULT) {
            wanted_pool = D3DPOOL_SYSTEMMEM;
            hr = create();
        }
        if (SUCCEEDED(hr)) {
            D3DSURFACE_DESC desc{};
            made->GetLevelDesc(0, &desc);
            adopt_image(made.detach(), desc, info, usage_flags, wanted_pool, image_filter, false);
            return S_OK;
        }
    }
    log_resource(hr, log_name, L"(NILL)");
    return hr;
}

// Works like CreateFromMemory but takes the file's format as it is, without the fallback search,
// and uses one edge length, the file's width, because cube faces are square.
HRESULT D3DTexture::CreateCubeTex(const void* bytes, UINT count)
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->device) return E_FAIL;
    D3DXIMAGE_INFO info{};
    HRESULT hr = D3DXGetImageInfoFromFileInMemory(bytes, count, &info);
    ComRef<IDirect3DCubeTexture9> made;
    D3DPOOL used_pool = D3DPOOL_DEFAULT;
    if (SUCCEEDED(hr)) {
        const UINT divisor = std::max<UINT>(1, D3D_TextureDivisor);
        const DWORD image_filter = divisor < 2 ? D3DX_FILTER_NONE : D3DX_FILTER_LINEAR;
        auto create = [&] {
            return D3DXCreateCubeTextureFromFileInMemoryEx(app->device.get(), bytes, count, info.Width / divisor,
                                                           D3D_TextureMipLevels, 0, info.Format, used_pool,
                                                           image_filter, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                           made.put());
        };
        hr = create();
        if (FAILED(hr) && out_of_memory(hr)) {
            used_pool = D3DPOOL_SYSTEMMEM;
            hr = create();
        }
        if (SUCCEEDED(hr)) {
            D3DSURFACE_DESC desc{};
            made->GetLevelDesc(0, &desc);
            adopt_image(made.detach(), desc, info, 0, used_pool, image_filter, true);
            return S_OK;
        }
    }
    log_hr("D3DTexture::CreateCubeTex(memory)", hr);
    return hr;
}

// Decodes a file image into level 0 of an existing 2D texture. A null destination means the whole
// level; a cube or a texture not yet made gives E_FAIL.
HRESULT D3DTexture::Load(const void* bytes, UINT count, const RECT* destination)
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->device) return E_FAIL;
    IDirect3DTexture9* t = texture2d();
    ComRef<IDirect3DSurface9> level;
    HRESULT hr = t ? t->GetSurfaceLevel(0, level.put()) : E_FAIL;
    if (SUCCEEDED(hr))
        hr = D3DXLoadSurfaceFromFileInMemory(level.get(), nullptr, destination, bytes, count, nullptr,
                                             D3DX_FILTER_NONE, 0, nullptr);
    if (FAILED(hr)) log_hr("D3DTexture::Load", hr);
    return hr;
}

HRESULT D3DTexture::LoadImageAt(const wchar_t* file, int x, int y)
{
    DWORD size = 0;
    FileImage image = ReadFileImage(file, ImageCacheWanted(), &size);
    if (image.empty()) return E_FAIL;
    D3DXIMAGE_INFO info{};
    HRESULT hr = D3DXGetImageInfoFromFileInMemory(image.data(), size, &info);
    if (FAILED(hr)) return hr;
    // The rectangle has exactly the file's size because Load does not scale: a 64x32 picture at
    // (10, 20) gives {10, 20, 74, 52}.
    const RECT rect{x, y, x + static_cast<LONG>(info.Width), y + static_cast<LONG>(info.Height)};
    return Load(image.data(), size, &rect);
}

// Keeps the undecoded file bytes and their place in the list of images; the texture's own pixels
// are not touched here. The header is read first, so a file that D3DX cannot identify never enters
// the list.
HRESULT D3DTexture::AddImage(const wchar_t* file, int x, int y)
{
    DWORD size = 0;
    FileImage image = ReadFileImage(file, ImageCacheWanted(), &size);
    if (image.empty()) return E_FAIL;
    D3DXIMAGE_INFO info{};
    HRESULT hr = D3DXGetImageInfoFromFileInMemory(image.data(), size, &info);
    if (FAILED(hr)) return hr;
    GraphicsLockGuard lock;
    D3DTextureImage entry;
    entry.image = std::move(image);
    entry.size = size;
    entry.rect = RECT{x, y, x + static_cast<LONG>(info.Width), y + static_cast<LONG>(info.Height)};
    images.push_back(std::move(entry));
    return S_OK;
}

namespace {

// Copies level 0 (each face of a cube). Render targets cannot be locked: their content comes
// down with GetRenderTargetData and a system-memory copy goes up with UpdateSurface.
HRESULT copy_level0(IDirect3DBaseTexture9* from, IDirect3DBaseTexture9* to, bool is_cube, bool render_target,
                    bool backing_up)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    HRESULT hr = S_OK;
    const int faces = is_cube ? 6 : 1;
    for (int face = 0; face < faces && SUCCEEDED(hr); ++face) {
        // Declared inside the loop so that both surfaces are released before the next face is
        // fetched.
        ComRef<IDirect3DSurface9> src, dst;
        if (is_cube) {
            hr = static_cast<IDirect3DCubeTexture9*>(from)->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face), 0,
                                                                               src.put());
            if (SUCCEEDED(hr))
                hr = static_cast<IDirect3DCubeTexture9*>(to)->GetCubeMapSurface(static_cast<D3DCUBEMAP_FACES>(face),
                                                                                0, dst.put());
        } else {
            hr = static_cast<IDirect3DTexture9*>(from)->GetSurfaceLevel(0, src.put());
            if (SUCCEEDED(hr)) hr = static_cast<IDirect3DTexture9*>(to)->GetSurfaceLevel(0, dst.put());
        }
        if (FAILED(hr)) break;
        // The direction matters only for render targets: GetRenderTargetData copies from video to
        // system memory and UpdateSurface the other way. Both need matching formats, and the first
        // also matching sizes, so Backup creates its copy with the texture's own values.
        if (render_target && backing_up)
            hr = device->GetRenderTargetData(src.get(), dst.get());
        else if (render_target)
            hr = device->UpdateSurface(src.get(), nullptr, dst.get(), nullptr);
        else
            hr = D3DXLoadSurfaceFromSurface(dst.get(), nullptr, nullptr, src.get(), nullptr, nullptr,
                                            D3DX_FILTER_NONE, 0);
    }
    return hr;
}

} // namespace

HRESULT D3DTexture::Backup()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device || !texture) return E_FAIL;
    const bool is_cube = (flags & D3DTEX_CUBE) != 0;
    HRESULT hr = S_OK;
    // A copy from an earlier reset is used again and only its pixels are renewed. It has a single
    // level, so only level 0 is kept.
    if (!backup) {
        if (is_cube)
            hr = D3DXCreateCubeTexture(device, tex_width, 1, 0, format, D3DPOOL_SYSTEMMEM,
                                       reinterpret_cast<IDirect3DCubeTexture9**>(backup.put()));
        else
            hr = D3DXCreateTexture(device, tex_width, tex_height, 1, 0, format, D3DPOOL_SYSTEMMEM,
                                   reinterpret_cast<IDirect3DTexture9**>(backup.put()));
    }
    if (SUCCEEDED(hr))
        hr = copy_level0(texture.get(), backup.get(), is_cube, (usage & D3DUSAGE_RENDERTARGET) != 0, true);
    if (FAILED(hr)) log_resource(hr, name, L"no name");
    return hr;
}

HRESULT D3DTexture::Restore()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device) return E_FAIL;
    const bool is_cube = (flags & D3DTEX_CUBE) != 0;
    HRESULT hr = S_OK;
    // Made with the recorded size, usage, format and pool, so those fields must stay unchanged
    // between Backup and Restore. A texture that is still present is kept and only refilled.
    if (!texture) {
        if (is_cube)
            hr = device->CreateCubeTexture(tex_width, 1, usage, format, pool,
                                           reinterpret_cast<IDirect3DCubeTexture9**>(texture.put()), nullptr);
        else
            hr = device->CreateTexture(tex_width, tex_height, 1, usage, format, pool,
                                       reinterpret_cast<IDirect3DTexture9**>(texture.put()), nullptr);
    }
    if (SUCCEEDED(hr)) {
        // Without a backup a 2D texture becomes opaque black. A cube is left out because ColorFill
        // works on 2D textures only and would turn the restore into a failure. The backup is kept
        // for the next reset.
        if (backup) hr = copy_level0(backup.get(), texture.get(), is_cube, (usage & D3DUSAGE_RENDERTARGET) != 0, false);
        else if (!is_cube) hr = ColorFill(nullptr, 0xFF000000);
    }
    if (FAILED(hr)) log_resource(hr, name, L"no name");
    return hr;
}

namespace {
// Counts the LoadPixels calls that got past clipping, failed ones included. ColorFill adds to it
// too when it goes through LoadPixels.
unsigned long g_pixel_uploads = 0;
} // namespace

unsigned long D3D_TexturePixelUploads() { return g_pixel_uploads; }

// The rectangle clipped to level 0; false when nothing of it is left.
bool D3DTexture::clip_to_level0(const RECT* rect, RECT& r) const
{
    // A null rectangle means the whole level. In a 256x256 texture {-10, 5, 20, 300} becomes {0,
    // 5, 20, 256}; one that lies fully outside ends with right <= left or bottom <= top.
    r = rect ? *rect : RECT{0, 0, static_cast<LONG>(tex_width), static_cast<LONG>(tex_height)};
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, static_cast<LONG>(tex_width));
    r.bottom = std::min<LONG>(r.bottom, static_cast<LONG>(tex_height));
    return r.right > r.left && r.bottom > r.top;
}

// Copies A8R8G8B8 pixels into level 0. The pitch counts pixels, not bytes, and the first pixel
// belongs to the unclipped corner of rect: with rect.left at -10, ten pixels of each row are
// skipped. A rectangle fully outside is a success that does nothing.
HRESULT D3DTexture::LoadPixels(const RECT& rect, const D3DCOLOR* pixels, UINT pitch)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    IDirect3DTexture9* t = texture2d();
    if (!device || !t || !pixels) return E_FAIL;
    RECT r;
    if (!clip_to_level0(&rect, r)) return S_OK;
    // The pixels of the clipped part: the source moves with the rectangle's clipped corner.
    pixels += size_t(r.top - rect.top) * pitch + size_t(r.left - rect.left);
    ComRef<IDirect3DSurface9> level;
    HRESULT hr = t->GetSurfaceLevel(0, level.put());
    // Textures that are no system-memory copy are loaded through a system-memory surface: the
    // device copies it in one piece.
    const UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
    // The source rectangle starts at 0, 0 because pixels has already been moved to the clipped
    // corner.
    const RECT whole{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    if (SUCCEEDED(hr) && pool == D3DPOOL_SYSTEMMEM) {
        hr = D3DXLoadSurfaceFromMemory(level.get(), nullptr, &r, pixels, D3DFMT_A8R8G8B8, pitch * 4, nullptr, &whole,
                                       D3DX_FILTER_NONE, 0);
    } else if (SUCCEEDED(hr)) {
        ComRef<IDirect3DSurface9> staging;
        // UpdateSurface copies from system memory to the default pool and does not convert, so the
        // staging surface has the texture's format and D3DX converts the pixels while filling it.
        // It is only as large as the clipped part; the null source rectangle below sends all of it
        // to the point at.
        hr = device->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_SYSTEMMEM, staging.put(), nullptr);
        if (SUCCEEDED(hr))
            hr = D3DXLoadSurfaceFromMemory(staging.get(), nullptr, nullptr, pixels, D3DFMT_A8R8G8B8, pitch * 4, nullptr,
                                           &whole, D3DX_FILTER_NONE, 0);
        const POINT at{r.left, r.top};
        if (SUCCEEDED(hr)) hr = device->UpdateSurface(staging.get(), nullptr, level.get(), &at);
    }
    ++g_pixel_uploads;
    if (FAILED(hr)) log_resource(hr, name, L"no name");
    return hr;
}

HRESULT D3DTexture::ColorFill(const RECT* rect, D3DCOLOR colour)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    IDirect3DTexture9* t = texture2d();
    if (!device || !t) return E_FAIL;
    RECT r;
    if (!clip_to_level0(rect, r)) return S_OK;
    // The device fills render targets only; other textures are filled through a system-memory
    // surface, so that a restore without backup still ends with a defined picture.
    if (!(usage & D3DUSAGE_RENDERTARGET)) {
        const UINT w = static_cast<UINT>(r.right - r.left), h = static_cast<UINT>(r.bottom - r.top);
        // One row is w pixels, which is also the pitch passed on. The rectangle is already
        // clipped, so LoadPixels does not move the source pointer.
        const std::vector<D3DCOLOR> pixels(size_t(w) * h, colour);
        return LoadPixels(r, pixels.data(), w);
    }
    ComRef<IDirect3DSurface9> level;
    HRESULT hr = t->GetSurfaceLevel(0, level.put());
    if (SUCCEEDED(hr)) hr = device->ColorFill(level.get(), &r, colour);
    if (FAILED(hr)) log_resource(hr, name, L"no name");
    return hr;
}

// Draws two triangles, so vertices must hold four entries of stride bytes. A null texture draws
// with the vertex colours alone. The texture and vertex format stay set on the device afterwards.
HRESULT D3DTexture::DrawStrip(D3DTexture* texture, DWORD fvf, const void* vertices, UINT stride)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device) return E_FAIL;
    HRESULT hr = device->SetTexture(0, texture ? texture->texture.get() : nullptr);
    if (FAILED(hr)) log_hr("D3D_SetTexture", hr);
    if (SUCCEEDED(hr)) hr = device->SetFVF(fvf);
    if (SUCCEEDED(hr)) hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, stride);
    if (FAILED(hr)) log_resource(hr, texture && texture->texture ? texture->name.c_str() : nullptr, L"no name");
    return hr;
}

HRESULT D3DTexture::DrawRectF(D3DTexture* texture, const D3DRectF& dst, const D3DRectF* src, D3DCOLOR colour,
                              float angle)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device) return E_FAIL;
    // A texture object whose picture could not be made has nothing to draw.
    if (texture && !texture->texture) return E_FAIL;
    // Without a source rectangle the whole texture is used, including any padding beside the
    // picture.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (src && texture) {
        // Turns a file pixel into a texture coordinate, first scaling it if the picture was loaded
        // at a reduced size. With image 128, source 256 and texture 128, pixel 64 becomes 32 and
        // then 0.25. With image and source 100 in a texture of 128, pixel 100 gives 0.78125, the
        // edge of the picture before the padding. The zero tests avoid a division by zero.
        auto map = [](float v, UINT image, UINT source, UINT tex) {
            if (image != source && source != 0) v = static_cast<float>(image) * v / static_cast<float>(source);
            return tex ? v / static_cast<float>(tex) : 0.0f;
        };
        u0 = map(src->left, texture->image_width, texture->source_width, texture->tex_width);
        u1 = map(src->right, texture->image_width, texture->source_width, texture->tex_width);
        v0 = map(src->top, texture->image_height, texture->source_height, texture->tex_height);
        v1 = map(src->bottom, texture->image_height, texture->source_height, texture->tex_height);
    }
    struct Vertex { float x, y, z, rhw; D3DCOLOR colour; float u, v; };
    static_assert(sizeof(Vertex) == 28);
    const float z = D3D_ScreenDepth;
    // Corners in strip order: top left, top right, bottom left, bottom right. Direct3D 9 puts
    // pixel centres at whole coordinates, so the half-pixel shift lines texels up with pixels;
    // without it an unscaled picture would blur under linear filtering.
    Vertex quad[4] = {{dst.left - 0.5f, dst.top - 0.5f, z, 1.0f, colour, u0, v0},
                      {dst.right - 0.5f, dst.top - 0.5f, z, 1.0f, colour, u1, v0},
                      {dst.left - 0.5f, dst.bottom - 0.5f, z, 1.0f, colour, u0, v1},
                      {dst.right - 0.5f, dst.bottom - 0.5f, z, 1.0f, colour, u1, v1}};
    if (angle != 0.0f) {
        const float cx = (dst.left + dst.right) * 0.5f, cy = (dst.top + dst.bottom) * 0.5f;
        D3DXMATRIX to_origin, rotation, back, m;
        D3DXMatrixTranslation(&to_origin, -cx, -cy, 0);
        D3DXMatrixRotationZ(&rotation, angle);
        D3DXMatrixTranslation(&back, cx, cy, 0);
        // D3DX multiplies row vectors, so the leftmost matrix acts first: move the centre to the
        // origin, turn, move back. The angle is in radians, and since y grows downwards on the
        // screen a positive one turns clockwise.
        m = to_origin * rotation * back;
        for (Vertex& v : quad) {
            D3DXVECTOR2 p(v.x, v.y), out;
            D3DXVec2TransformCoord(&out, &p, &m);
            v.x = out.x;
            v.y = out.y;
        }
    }
    HRESULT hr = device->SetTexture(0, texture ? texture->texture.get() : nullptr);
    if (FAILED(hr)) {
        log_hr("D3D_SetTexture", hr);
        return hr;
    }
    return DrawStrip(texture, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, quad, sizeof(Vertex));
}

HRESULT D3DTexture::DrawRect(D3DTexture* texture, const RECT& dst, const RECT* src, D3DCOLOR colour, float angle)
{
    const D3DRectF d{static_cast<float>(dst.left), static_cast<float>(dst.top), static_cast<float>(dst.right),
                     static_cast<float>(dst.bottom)};
    D3DRectF s{0, 0, texture ? static_cast<float>(texture->image_width) : 0.0f,
               texture ? static_cast<float>(texture->image_height) : 0.0f};
    if (src)
        s = {static_cast<float>(src->left), static_cast<float>(src->top), static_cast<float>(src->right),
             static_cast<float>(src->bottom)};
    return DrawRectF(texture, d, &s, colour, angle);
}

// Returns the first match without adding a reference, so a caller that keeps the texture must call
// AddRef. D3DFMT_UNKNOWN accepts any format; otherwise the comparison is with the format the
// device made, not with the one asked for at loading. Which of several matches comes first is not
// defined.
D3DTexture* D3D_FindTexture(const wchar_t* path, bool skip_created, D3DFORMAT format)
{
    GraphicsLockGuard lock;
    auto range = path_cache().equal_range(path_key(path));
    for (auto it = range.first; it != range.second; ++it) {
        D3DTexture* t = it->second;
        if (skip_created && (t->flags & D3DTEX_CREATED_EMPTY)) continue;
        if (format != D3DFMT_UNKNOWN && t->format != format) continue;
        return t;
    }
    return nullptr;
}

namespace {

// The common path of 2D and cube loading: a cache hit gets one more reference; otherwise a new
// object is made, its file read, and make creates the Direct3D texture from the bytes. An
// unreadable file gives an error and a null result, but a failing make still returns S_OK, so
// callers must expect an object whose texture is null.
template <class MakeTexture>
HRESULT shared_load(D3DTexture** out, const wchar_t* path, uint32_t flags, D3DFORMAT format, MakeTexture make)
{
    if (!D3D_GetDevice()) return E_FAIL;
    if (!(flags & D3DLOAD_ALWAYS_NEW)) {
        if (D3DTexture* hit = D3D_FindTexture(path, true, format)) {
            hit->AddRef();
            *out = hit;
            return S_OK;
        }
    }
    D3DTexture* t = new (std::nothrow) D3DTexture();
    *out = t;
    if (!t) return E_OUTOFMEMORY;
    DWORD size = 0;
    FileImage image = path ? ReadFileImage(path, ImageCacheWanted(), &size) : FileImage();
    HRESULT hr = S_OK;
    if (image.empty()) {
        hr = E_FAIL;
        log_resource(hr, path, L"(NILL)");
    } else {
        t->texture.reset();
        // The path is set before the picture is made, so the object stays in the cache even if
        // make fails, and a later load that names no format gets it without reading the file
        // again.
        if (!t->SetPath(path)) {
            hr = E_OUTOFMEMORY;
            log_resource(hr, path, L"(NILL)");
        } else if (SUCCEEDED(make(t, image.data(), size)) && t->name.empty()) {
            // An undecodable file still gives a shared object without a Direct3D texture; the
            // creation has logged why.
            t->SetName(file_name_part(path).c_str());
        }
    }
    if (FAILED(hr)) {
        // Release also takes the object out of the live set and, through the destructor, out of
        // the path cache.
        t->Release();
        *out = nullptr;
    }
    return hr;
}

} // namespace

// A cache hit is chosen by path and format only; usage and pool apply just when a new texture is
// made.
HRESULT D3D_LoadTexture(D3DTexture** out, const wchar_t* path, uint32_t flags, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool)
{
    return shared_load(out, path, flags, format, [&](D3DTexture* t, const void* bytes, DWORD size) {
        return t->CreateFromMemory(bytes, size, usage, format, pool, path);
    });
}

HRESULT D3D_LoadCubeTexture(const wchar_t* path, D3DTexture** out)
{
    return shared_load(out, path, 0, D3DFMT_UNKNOWN,
                       [&](D3DTexture* t, const void* bytes, DWORD size) { return t->CreateCubeTex(bytes, size); });
}

// The result is set only on success, so a failure leaves it null. The texture has no path and is
// therefore never found through the cache.
HRESULT D3D_CreateTexture(UINT width, UINT height, DWORD usage, D3DFORMAT format, D3DPOOL pool, D3DTexture** out)
{
    *out = nullptr;
    if (!D3D_GetDevice()) return E_FAIL;
    D3DTexture* t = new (std::nothrow) D3DTexture();
    if (!t) return E_OUTOFMEMORY;
    HRESULT hr = t->Create(width, height, usage, format, pool);
    if (FAILED(hr)) {
        t->Release();
        return hr;
    }
    *out = t;
    return S_OK;
}

// Unlike loading by path, undecodable bytes are an error here and the object is released. The null
// log name means the failure is logged without a picture name.
HRESULT D3D_CreateTextureFromMemory(const void* bytes, UINT count, D3DFORMAT format, D3DTexture** out)
{
    *out = nullptr;
    if (!D3D_GetDevice()) return E_FAIL;
    D3DTexture* t = new (std::nothrow) D3DTexture();
    if (!t) return E_OUTOFMEMORY;
    HRESULT hr = t->CreateFromMemory(bytes, count, 0, format, D3DPOOL_DEFAULT, nullptr);
    if (FAILED(hr)) {
        t->Release();
        return hr;
    }
    *out = t;
    return S_OK;
}
