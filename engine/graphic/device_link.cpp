// The engine's link to the graphics application object: the device and the cached matrices are
// the application's own, so a guard that draws, a blend block and the letterbox all work on the
// device the game presents, and a matrix the engine caches is the one the rest of the game reads.
// A device installed by hand (tests that make their own device) takes precedence; without an
// application object the matrices live here.
#include "engine/graphic/device_link.h"

#include "graphics/d3d_app.h"

namespace tovel::graphic {

namespace {
struct link_t {
    IDirect3DDevice9* installed = nullptr;
    D3DMATRIX world{}, view{}, projection{};
};
link_t& link()
{
    static link_t l;
    return l;
}

D3DMATRIX& matrix_of(D3DTRANSFORMSTATETYPE state)
{
    if (D3DApplication* app = D3D_GetApplication()) {
        if (state == D3DTS_VIEW)
            return app->view;
        if (state == D3DTS_PROJECTION)
            return app->projection;
        return app->world;
    }
    if (state == D3DTS_VIEW)
        return link().view;
    if (state == D3DTS_PROJECTION)
        return link().projection;
    return link().world;
}
} // namespace

IDirect3DDevice9* current_device()
{
    if (link().installed)
        return link().installed;
    return D3D_GetDevice();
}

void set_current_device(IDirect3DDevice9* device) { link().installed = device; }

void cache_transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix) { matrix_of(state) = matrix; }

const D3DMATRIX& cached_transform(D3DTRANSFORMSTATETYPE state) { return matrix_of(state); }

bool back_buffer_size(int& width, int& height)
{
    if (!link().installed) {
        D3DApplication* app = D3D_GetApplication();
        if (!app || !app->device)
            return false;
        width = static_cast<int>(app->present_params.BackBufferWidth);
        height = static_cast<int>(app->present_params.BackBufferHeight);
        return true;
    }
    IDirect3DSurface9* back = nullptr;
    if (FAILED(link().installed->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || !back)
        return false;
    D3DSURFACE_DESC desc{};
    const bool ok = SUCCEEDED(back->GetDesc(&desc));
    back->Release();
    if (!ok)
        return false;
    width = static_cast<int>(desc.Width);
    height = static_cast<int>(desc.Height);
    return true;
}

bool present_immediate()
{
    D3DApplication* app = D3D_GetApplication();
    return app && app->present_params.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE;
}

} // namespace tovel::graphic
