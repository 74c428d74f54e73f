// Stand-in for the graphics application object until the graphics layer takes the engine's
// device link over: one device pointer and the three cached matrices, set from outside.
#include "engine/graphic/device_link.h"

namespace tovel::graphic {

namespace {
struct link_t {
    IDirect3DDevice9* device = nullptr;
    D3DMATRIX world{}, view{}, projection{};
};
link_t& link()
{
    static link_t l;
    return l;
}
} // namespace

IDirect3DDevice9* current_device() { return link().device; }
void set_current_device(IDirect3DDevice9* device) { link().device = device; }

void cache_transform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX& matrix)
{
    if (state == D3DTS_VIEW)
        link().view = matrix;
    else if (state == D3DTS_PROJECTION)
        link().projection = matrix;
    else
        link().world = matrix;
}

const D3DMATRIX& cached_transform(D3DTRANSFORMSTATETYPE state)
{
    if (state == D3DTS_VIEW)
        return link().view;
    if (state == D3DTS_PROJECTION)
        return link().projection;
    return link().world;
}

bool back_buffer_size(int& width, int& height)
{
    if (!link().device)
        return false;
    IDirect3DSurface9* back = nullptr;
    if (FAILED(link().device->GetRenderTarget(0, &back)) || !back)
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

bool present_immediate() { return false; }

} // namespace tovel::graphic
