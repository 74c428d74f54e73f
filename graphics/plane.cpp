// Screen planes: vertex buffers, texture quads, image surfaces, drawing and the reset steps.
#include "graphics/plane.h"

#include <d3dx9.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <list>
#include <new>

#include "graphics/d3d_app.h"
#include "graphics/private/graphics_local.h"
#include "graphics/texture.h"

using namespace gfx;

namespace {

// Newest first.
std::list<D3DPlane*>& plane_list()
{
    // Never destroyed: planes held by other objects that live until the program ends leave the
    // list while the program exits.
    static auto* list = new std::list<D3DPlane*>;
    // The pointer is a function-local static, so the list is built on first use and a plane
    // constructed during static initialisation already finds it.
    return *list;
}

// Matches D3DPLANE_FVF_TEX1 byte for byte. The device reads the buffer by that layout, so field
// order and size must stay as they are.
struct Vertex28 {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
static_assert(sizeof(Vertex28) == 28);
// The first 28 bytes must stay identical to Vertex28, because UpdateVB walks both formats through
// Vertex28 pointers and lets only the stride differ.
struct Vertex36 {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v, u2, v2;
};
static_assert(sizeof(Vertex36) == 36);

const wchar_t* plane_name(const D3DPlane* p) { return p->name.c_str(); }

} // namespace

namespace gfx {

// Drops the default-pool surface but keeps system_surface and the D3DPLANE_SURFACE flag.
// planes_restore_surfaces needs both to find the plane again and refill it.
void planes_release_default_surfaces()
{
    for (D3DPlane* p : plane_list())
        if ((p->flags & D3DPLANE_SURFACE) && p->surface && p->image_pool == D3DPOOL_DEFAULT) p->surface.reset();
}

// Rebuilds each default-pool surface from its system-memory copy, which also supplies the size and
// format. The first failure ends the walk, so planes later in the list are then left as they were.
HRESULT planes_restore_surfaces()
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    for (D3DPlane* p : plane_list()) {
        if (!(p->flags & D3DPLANE_SURFACE) || !p->system_surface || p->image_pool != D3DPOOL_DEFAULT) continue;
        D3DSURFACE_DESC desc{};
        HRESULT hr = p->system_surface->GetDesc(&desc);
        // A surface that still exists is kept and only refilled by the upload below.
        if (SUCCEEDED(hr) && !p->surface)
            hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_DEFAULT,
                                                     p->surface.put(), nullptr);
        if (SUCCEEDED(hr)) hr = device->UpdateSurface(p->system_surface.get(), nullptr, p->surface.get(), nullptr);
        if (FAILED(hr)) {
            log_resource(hr, p->name, L"no name");
            return hr;
        }
    }
    return S_OK;
}

// Forces out each plane whatever its reference count, so no holder may use or release its pointer
// afterwards.
void planes_release_all()
{
    // The destructor unlinks the plane, which is what shortens the list. The front is therefore
    // fetched anew each round instead of keeping an iterator.
    while (!plane_list().empty()) {
        D3DPlane* p = plane_list().front();
        while (p->Release() > 0) {}
    }
}

} // namespace gfx

// A new plane starts with one reference, owned by its creator, and is visible to the list walks
// from here on.
D3DPlane::D3DPlane()
{
    GraphicsLockGuard lock;
    plane_list().push_front(this);
}

// The lock is held through the whole teardown, so a list walk on another thread that takes it
// cannot meet a plane whose resources are half gone.
D3DPlane::~D3DPlane()
{
    GraphicsLockGuard lock;
    surface.reset();
    system_surface.reset();
    flags &= ~D3DPLANE_SURFACE;
    drop_texture();
    ReleaseVB();
    plane_list().remove(this);
}

// Gives back the plane's one texture reference. Clearing the pointer makes a second call harmless,
// which the loaders rely on when they call this on a plane without a texture.
void D3DPlane::drop_texture()
{
    if (texture) texture->Release();
    texture = nullptr;
    flags &= ~D3DPLANE_TEXTURE;
}

// Returns the references left. After 0 the object is gone, and the count is held in a local
// because refcount can no longer be read once the delete has run.
int32_t D3DPlane::Release()
{
    int32_t count = --refcount;
    if (count == 0) delete this;
    return count;
}

// Clears the source vertices together with the buffer, so UpdateVB can't pair a new buffer with
// old vertices.
HRESULT D3DPlane::ReleaseVB()
{
    vertex_buffer.reset();
    vertices.clear();
    vertex_count = 0;
    flags &= ~D3DPLANE_VB;
    return S_OK;
}

// Replaces the geometry: copies the source, frees the old buffer, creates the new one and lets
// UpdateVB fill it. The old geometry is gone even when the call fails, for example on an
// unsupported format. The copy is kept because each later transform starts from the untouched
// source rather than from already transformed vertices.
HRESULT D3DPlane::CreateVB(D3DPRIMITIVETYPE type, DWORD vertex_fvf, const void* source, UINT count, DWORD usage,
                           D3DPOOL pool)
{
    // The source may be our own copy (ConvertToTex2 passes a widened one): take it first.
    std::vector<unsigned char> copy;
    // The stride follows from the format, and 0 marks a format that is refused below.
    UINT new_stride = vertex_fvf == D3DPLANE_FVF_TEX1 ? 28 : vertex_fvf == D3DPLANE_FVF_TEX2 ? 36 : 0;
    if (new_stride && source) copy.assign(static_cast<const unsigned char*>(source),
                                          static_cast<const unsigned char*>(source) + size_t(count) * new_stride);
    ReleaseVB();
    if (!new_stride) {
        debug_printf("%s: invalid fvf format.", "D3DPlane::CreateVB");
        return E_INVALIDARG;
    }
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    HRESULT hr = device && source && count ? device->CreateVertexBuffer(count * new_stride, usage, vertex_fvf, pool,
                                                                         vertex_buffer.put(), nullptr)
                                           : E_FAIL;
    if (FAILED(hr)) {
        log_resource(hr, name, L"no name");
        return hr;
    }
    // Set only once the buffer exists, so after a failed creation vertices stays empty and
    // vertex_count stays 0.
    vertices = std::move(copy);
    flags |= D3DPLANE_VB;
    primitive = type;
    fvf = vertex_fvf;
    stride = new_stride;
    vertex_count = count;
    return UpdateVB(true);
}

// Writes the transformed source vertices into the buffer and recomputes bounds. With all set, each
// field is rewritten; otherwise only those whose dirty bits are set, and the rest keep what the
// buffer holds.
HRESULT D3DPlane::UpdateVB(bool all)
{
    if (!vertex_buffer) return E_FAIL;
    D3DXMATRIX m, step;
    // D3DX matrices act on row vectors, so the factors apply in the order written: pivot to the
    // origin, mirror, scale, rotate, then move. Another order would turn or scale the picture
    // about the wrong point.
    D3DXMatrixTranslation(&m, static_cast<float>(-pivot[0]), static_cast<float>(-pivot[1]), 0);
    // A negative scale mirrors by a half turn about the other axis, which negates x here and y on
    // the next line. The scaling step then takes absolute values, so that the sign doesn't count
    // twice.
    if (scale[0] < 0) m *= *D3DXMatrixRotationY(&step, D3DX_PI);
    if (scale[1] < 0) m *= *D3DXMatrixRotationX(&step, D3DX_PI);
    m *= *D3DXMatrixScaling(&step, std::fabs(scale[0]), std::fabs(scale[1]), 1.0f);
    m *= *D3DXMatrixRotationZ(&step, angle);
    m *= *D3DXMatrixTranslation(&step, position[0], position[1], position[2]);

    // Inverted limits, so the first vertex sets all four values: left, top, right, bottom.
    bounds[0] = bounds[1] = FLT_MAX;
    bounds[2] = bounds[3] = -FLT_MAX;
    void* locked = nullptr;
    // Locked without a discard flag because a partial update keeps the untouched fields and reads
    // x and y back for the bounds.
    HRESULT hr = vertex_buffer->Lock(0, 0, &locked, 0);
    if (FAILED(hr)) {
        log_resource(hr, name, L"no name");
        return hr;
    }
    const bool snap = (flags & D3DPLANE_SNAP) != 0;
    for (UINT i = 0; i < vertex_count; ++i) {
        const auto* s = reinterpret_cast<const Vertex28*>(vertices.data() + size_t(i) * stride);
        auto* d = reinterpret_cast<Vertex28*>(static_cast<unsigned char*>(locked) + size_t(i) * stride);
        if (all) {
            d->rhw = s->rhw;
            d->colour = s->colour;
            // Both coordinate pairs of 36-byte vertices follow the colour.
            std::memcpy(&d->u, &s->u, stride - offsetof(Vertex28, u));
        }
        if (all || (flags & D3DPLANE_DIRTY_POSITION)) {
            // Snapping transforms pixel edges instead of pixel centres. A 10 wide quad spans -0.5
            // to 9.5; at scale 2 it becomes -0.5 to 19.5 with the offset, but -1 to 19 without it.
            const float offset = snap ? 0.5f : 0.0f;
            D3DXVECTOR3 in(s->x + offset, s->y + offset, s->z), out;
            D3DXVec3TransformCoord(&out, &in, &m);
            d->x = out.x - offset;
            d->y = out.y - offset;
            // Depth of pre-transformed vertices has to lie within 0 to 1, so a position[2] of 1.5
            // is stored as 1.
            d->z = std::clamp(out.z, 0.0f, 1.0f);
        }
        // The colour field reaches the vertices only through a dirty bit; a full update without
        // one puts the source colours back.
        if (flags & D3DPLANE_DIRTY_COLOUR) d->colour = colour;
        // Takes alpha from the plane and the rest from the source: colour 0x80FF0000 over a source
        // of 0xFFFFFFFF gives 0x80FFFFFF. If both colour bits are set, this line wins.
        if (flags & D3DPLANE_DIRTY_ALPHA) d->colour = (colour & 0xFF000000) | (s->colour & 0x00FFFFFF);
        bounds[0] = std::min(bounds[0], d->x);
        bounds[1] = std::min(bounds[1], d->y);
        bounds[2] = std::max(bounds[2], d->x);
        bounds[3] = std::max(bounds[3], d->y);
    }
    hr = vertex_buffer->Unlock();
    flags &= ~(D3DPLANE_DIRTY_POSITION | D3DPLANE_DIRTY_COLOUR | D3DPLANE_DIRTY_ALPHA);
    if (FAILED(hr)) log_resource(hr, name, L"no name");
    return hr;
}

// Widens 28-byte vertices to 36 bytes, with the second coordinate pair starting as a copy of the
// first. A plane that already has two pairs succeeds unchanged, and one without vertices fails.
HRESULT D3DPlane::ConvertToTex2()
{
    if (vertices.empty()) return E_FAIL;
    if (fvf == D3DPLANE_FVF_TEX2) return S_OK;
    if (fvf != D3DPLANE_FVF_TEX1) return E_FAIL;
    std::vector<Vertex36> wide(vertex_count);
    for (UINT i = 0; i < vertex_count; ++i) {
        const auto* s = reinterpret_cast<const Vertex28*>(vertices.data() + size_t(i) * 28);
        wide[i] = Vertex36{s->x, s->y, s->z, s->rhw, s->colour, s->u, s->v, s->u, s->v};
    }
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_SYSTEMMEM;
    // Usage and pool have to be read now, since CreateVB frees the old buffer before making the
    // new one.
    if (vertex_buffer) {
        D3DVERTEXBUFFER_DESC desc{};
        vertex_buffer->GetDesc(&desc);
        usage = desc.Usage;
        pool = desc.Pool;
    }
    HRESULT hr = CreateVB(primitive, D3DPLANE_FVF_TEX2, wide.data(), vertex_count, usage, pool);
    if (FAILED(hr)) log_resource(hr, name, L"no name");
    return hr;
}

// Lays out a strip in the order top left, top right, bottom left, bottom right. Direct3D 9 puts
// pixel centres on whole coordinates, so the half-pixel shift lines texels up with pixels: a width
// of 100 runs from -0.5 to 99.5.
HRESULT D3DPlane::make_quad(float w, float h, float u0, float u1, float v0, float v1, D3DPOOL pool)
{
    const Vertex28 quad[4] = {{-0.5f, -0.5f, 0, 1.0f, 0xFFFFFFFF, u0, v0},
                              {w - 0.5f, -0.5f, 0, 1.0f, 0xFFFFFFFF, u1, v0},
                              {-0.5f, h - 0.5f, 0, 1.0f, 0xFFFFFFFF, u0, v1},
                              {w - 0.5f, h - 0.5f, 0, 1.0f, 0xFFFFFFFF, u1, v1}};
    return CreateVB(D3DPT_TRIANGLESTRIP, D3DPLANE_FVF_TEX1, quad, 4, 0, pool);
}

// Replaces texture and geometry with a blank texture of the requested size and a quad over it.
// Without take_size, width, height and image_pool keep their earlier values.
HRESULT D3DPlane::CreateTexture(UINT w, UINT h, DWORD usage, D3DFORMAT format, bool take_size)
{
    drop_texture();
    ReleaseVB();
    HRESULT hr = D3D_CreateTexture(w, h, usage, format, D3DPOOL_DEFAULT, &texture);
    if (SUCCEEDED(hr)) {
        flags |= D3DPLANE_TEXTURE | D3DPLANE_CREATED_TEXTURE;
        // The texture may be larger than the requested area, so the quad stops at the used part:
        // 100 pixels in a 128 wide texture give u1 = 0.78125.
        float u0 = 0, u1 = static_cast<float>(w) / static_cast<float>(texture->tex_width);
        const float v1 = static_cast<float>(h) / static_cast<float>(texture->tex_height);
        // Swapping the ends flips the picture left to right while the quad itself stays in place.
        if (flags & D3DPLANE_MIRROR_U) std::swap(u0, u1);
        hr = make_quad(static_cast<float>(w), static_cast<float>(h), u0, u1, 0, v1, D3DPOOL_SYSTEMMEM);
        if (take_size) {
            width = static_cast<int32_t>(texture->image_width);
            height = static_cast<int32_t>(texture->image_height);
            image_pool = D3DPOOL_DEFAULT;
        }
    }
    if (FAILED(hr)) log_hr("D3DPlane::CreateTexture", hr);
    return hr;
}

HRESULT D3DPlane::LoadTexture(const wchar_t* path, uint32_t load_flags, DWORD usage, D3DFORMAT format, D3DPOOL pool)
{
    drop_texture();
    ReleaseVB();
    HRESULT hr = D3D_LoadTexture(&texture, path, load_flags, usage, format, pool);
    if (SUCCEEDED(hr) && texture) {
        flags |= D3DPLANE_TEXTURE;
        // A name that was set earlier is kept; the file name only fills an empty one.
        if (name.empty() && path) name = file_name_part(path);
        if (!texture->texture || !texture->tex_width || !texture->tex_height) {
            // The file exists but gave no picture: nothing to build a quad over.
            hr = E_FAIL;
        } else {
            const float iw = static_cast<float>(texture->image_width), ih = static_cast<float>(texture->image_height);
            float u0 = 0, u1 = iw / static_cast<float>(texture->tex_width);
            const float v1 = ih / static_cast<float>(texture->tex_height);
            // The choice is recorded in the plane's flags, where a later CreateTexture on the same
            // plane reads it.
            if (load_flags & D3DPLANE_MIRROR_U) {
                std::swap(u0, u1);
                flags |= D3DPLANE_MIRROR_U;
            } else {
                flags &= ~D3DPLANE_MIRROR_U;
            }
            hr = make_quad(iw, ih, u0, u1, 0, v1, D3DPOOL_SYSTEMMEM);
            width = static_cast<int32_t>(texture->image_width);
            height = static_cast<int32_t>(texture->image_height);
            image_pool = pool;
        }
    }
    if (FAILED(hr)) log_resource(hr, path, L"(NILL)");
    return hr;
}

// Creates the image surface and, for the default pool, a system-memory twin of the same size and
// format. The twin is the source for UpdateSurface and outlives a device reset. If either creation
// fails, neither is kept.
HRESULT D3DPlane::CreateSurface(UINT w, UINT h, D3DFORMAT format, D3DPOOL pool, const wchar_t* log_name)
{
    surface.reset();
    system_surface.reset();
    flags &= ~D3DPLANE_SURFACE;
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    HRESULT hr = device ? device->CreateOffscreenPlainSurface(w, h, format, pool, surface.put(), nullptr) : E_FAIL;
    if (SUCCEEDED(hr) && pool == D3DPOOL_DEFAULT)
        hr = device->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_SYSTEMMEM, system_surface.put(), nullptr);
    if (FAILED(hr)) {
        surface.reset();
        system_surface.reset();
        log_resource(hr, log_name, L"(NILL)");
        return hr;
    }
    flags |= D3DPLANE_SURFACE;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    image_pool = pool;
    return S_OK;
}

// Decodes an image file into the plane's surface. An existing surface is reused with its own size
// and format; otherwise one is made to fit the image. Any failure past the file read leaves the
// plane without a surface.
HRESULT D3DPlane::LoadSurface(const wchar_t* path, D3DFORMAT format, D3DPOOL pool)
{
    uint32_t size = 0;
    void* bytes = path ? load_localized_file(path, &size) : nullptr;
    if (!bytes) return E_FAIL;
    // Direct3D 9Ex devices don't support the managed pool. The default pool with its system-memory
    // twin takes over that role.
    if (pool == D3DPOOL_MANAGED) pool = D3DPOOL_DEFAULT;
    HRESULT hr = S_OK;
    if (!surface) {
        D3DXIMAGE_INFO info{};
        hr = D3DXGetImageInfoFromFileInMemory(bytes, size, &info);
        if (SUCCEEDED(hr)) {
            // An unknown format means the file's own, which choose_device_format may then replace
            // with one the device takes.
            if (format == D3DFMT_UNKNOWN) format = info.Format;
            hr = choose_device_format(D3DRTYPE_SURFACE, format);
        }
        if (SUCCEEDED(hr)) {
            hr = CreateSurface(info.Width, info.Height, format, pool, path);
            if (FAILED(hr)) {
                // CreateSurface has already logged and cleaned up, so this path only frees the
                // file data and skips the second log line at the end.
                LocalFree(bytes);
                return hr;
            }
        }
    }
    if (SUCCEEDED(hr)) {
        // Decoding goes to the system-memory twin when there is one, and the upload below carries
        // it to the default-pool surface. D3DX_FILTER_NONE copies pixels without scaling them to
        // the surface.
        IDirect3DSurface9* target = system_surface ? system_surface.get() : surface.get();
        hr = D3DXLoadSurfaceFromFileInMemory(target, palette, nullptr, bytes, size, nullptr, D3DX_FILTER_NONE, 0,
                                             nullptr);
        if (SUCCEEDED(hr) && system_surface) {
            HRESULT update = D3D_GetDevice()->UpdateSurface(system_surface.get(), nullptr, surface.get(), nullptr);
            // A failed upload is logged but doesn't fail the load, since the picture is in the
            // twin and planes_restore_surfaces uploads it again.
            if (FAILED(update)) log_resource(update, path, L"(NILL)");
        }
    }
    LocalFree(bytes);
    if (SUCCEEDED(hr)) {
        if (name.empty()) name = file_name_part(path);
        return S_OK;
    }
    surface.reset();
    system_surface.reset();
    flags &= ~D3DPLANE_SURFACE;
    log_resource(hr, path, L"(NILL)");
    return hr;
}

// Brings the vertices up to date if a dirty bit is set, then binds and draws. Without apply_blend
// the caller's blend states stay in force, which is how D3D_DrawGlobalPlanes uses it.
HRESULT D3DPlane::Draw(bool apply_blend)
{
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    // A plane without a vertex buffer has nothing to draw.
    if (!device || !vertex_buffer || vertex_count < 3) return E_FAIL;
    HRESULT hr = S_OK;
    if (flags & (D3DPLANE_DIRTY_POSITION | D3DPLANE_DIRTY_COLOUR | D3DPLANE_DIRTY_ALPHA)) hr = UpdateVB(false);
    // D3DTEXF_NONE here means that the sampler is left as the caller set it.
    if (filter != D3DTEXF_NONE) {
        device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
    }
    if (apply_blend) {
        device->SetRenderState(D3DRS_SRCBLEND, src_blend);
        device->SetRenderState(D3DRS_DESTBLEND, dest_blend);
    }
    if (SUCCEEDED(hr)) hr = device->SetStreamSource(0, vertex_buffer.get(), 0, stride);
    if (SUCCEEDED(hr)) hr = device->SetFVF(fvf);
    if (SUCCEEDED(hr)) {
        // A plane without a texture binds null, so that it doesn't pick up the picture of an
        // earlier draw.
        hr = device->SetTexture(0, texture ? texture->texture.get() : nullptr);
        if (FAILED(hr)) log_hr("D3D_SetTexture", hr);
    }
    if (SUCCEEDED(hr)) {
        // A strip of n vertices holds n - 2 triangles, so a quad's 4 give 2. A triangle list needs
        // 6 vertices for the same 2.
        UINT primitives = vertex_count - 2;
        if (primitive == D3DPT_TRIANGLELIST) primitives = vertex_count / 3;
        else if (primitive == D3DPT_POINTLIST) primitives = vertex_count;
        hr = device->DrawPrimitive(primitive, 0, primitives);
    }
    if (FAILED(hr)) log_resource(hr, plane_name(this), L"no name");
    return hr;
}

// Having no callback counts as success. A callback that destroys its own plane must return
// nonzero, because the failure path still reads name.
HRESULT D3DPlane::CallUpdateCallback(double seconds)
{
    if (!callback) return S_OK;
    if (callback(this, seconds, callback_data)) return S_OK;
    log_resource(E_FAIL, name, L"no name");
    return E_FAIL;
}

HRESULT D3D_CreatePlane(const wchar_t* path, D3DPlane** out, bool from_texture, uint32_t load_flags,
                        D3DFORMAT format, D3DPOOL pool)
{
    *out = new (std::nothrow) D3DPlane();
    // From here on *out stays set even when loading fails, so the caller has a plane to release in
    // both cases.
    if (!*out) return E_OUTOFMEMORY;
    return from_texture ? (*out)->LoadTexture(path, load_flags, 0, format, pool)
                        : (*out)->LoadSurface(path, format, pool);
}

HRESULT D3D_CreatePlaneFromTexture(D3DTexture* texture, D3DPlane** out, const RECT* rect)
{
    *out = nullptr;
    // A texture object without a Direct3D texture has no size to show.
    if (!texture || !texture->texture || !texture->tex_width || !texture->tex_height) return E_FAIL;
    // The rectangle is in texels, and null means the whole texture. On a 128 by 64 texture, {32,
    // 0, 64, 16} gives a 32 by 16 quad with u from 0.25 to 0.5 and v from 0 to 0.25.
    const RECT r = rect ? *rect : RECT{0, 0, static_cast<LONG>(texture->tex_width), static_cast<LONG>(texture->tex_height)};
    D3DPlane* plane = new (std::nothrow) D3DPlane();
    if (!plane) return E_OUTOFMEMORY;
    const float tw = static_cast<float>(texture->tex_width), th = static_cast<float>(texture->tex_height);
    const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
    const Vertex28 quad[4] = {{-0.5f, -0.5f, 0, 1.0f, 0xFFFFFFFF, r.left / tw, r.top / th},
                              {w - 0.5f, -0.5f, 0, 1.0f, 0xFFFFFFFF, r.right / tw, r.top / th},
                              {-0.5f, h - 0.5f, 0, 1.0f, 0xFFFFFFFF, r.left / tw, r.bottom / th},
                              {w - 0.5f, h - 0.5f, 0, 1.0f, 0xFFFFFFFF, r.right / tw, r.bottom / th}};
    HRESULT hr = plane->CreateVB(D3DPT_TRIANGLESTRIP, D3DPLANE_FVF_TEX1, quad, 4, 0, D3DPOOL_DEFAULT);
    plane->surface.reset();
    plane->system_surface.reset();
    plane->flags &= ~D3DPLANE_SURFACE;
    // The plane needs a reference of its own, because drop_texture releases one when the plane
    // goes.
    texture->AddRef();
    plane->texture = texture;
    plane->flags |= D3DPLANE_TEXTURE;
    *out = plane;
    // The plane is handed out even if its vertex buffer failed, so the caller releases *out
    // whenever it isn't null.
    return hr;
}

void D3D_CallPlaneCallbacks(double seconds)
{
    GraphicsLockGuard lock;
    // Marking comes first, so planes created by a callback carry no mark and wait for the next
    // walk.
    for (D3DPlane* p : plane_list())
        if (p->callback) p->flags |= D3DPLANE_CALLBACK_PENDING;
    for (;;) {
        // The search restarts at the front after each call, as a callback may have removed list
        // entries and made a kept iterator invalid.
        auto it = std::find_if(plane_list().begin(), plane_list().end(),
                               [](const D3DPlane* p) { return (p->flags & D3DPLANE_CALLBACK_PENDING) != 0; });
        if (it == plane_list().end()) break;
        D3DPlane* p = *it;
        // Cleared before the call: the callback may delete the plane, and a mark left in place
        // would make this loop call it again without end.
        p->flags &= ~D3DPLANE_CALLBACK_PENDING;
        p->CallUpdateCallback(seconds);
    }
}

void D3D_DrawGlobalPlanes()
{
    GraphicsLockGuard lock;
    // Newest planes are drawn first, so where two overlap the older one lands on top.
    for (D3DPlane* p : plane_list())
        if (p->flags & D3DPLANE_GLOBAL_DRAW) p->Draw(false);
}
