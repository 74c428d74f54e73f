// Lazy loading of file textures through the graphics layer's texture cache.
#include "engine/graphic/file_texture.h"

#include <mutex>

#include "engine/host/host.h"
#include "graphics/texture.h"

namespace tovel::graphic {

// Loads a file texture under one function-wide lock and hands the loaded reference to a shared
// holder whose deleter calls Release.
texture_holder_t make_texture_holder(D3DTexture* texture) { return texture_holder_t(texture, smart_ptr::releaser_t{}); }

void file_texture_t::load()
{
    static std::mutex file_texture_lock;
    std::lock_guard<std::mutex> hold(file_texture_lock);
    const UINT saved_levels = D3D_TextureMipLevels;
    D3D_TextureMipLevels = host::record.mipmap_enabled ? static_cast<UINT>(mip_levels) : 1u;
    D3DTexture* loaded = nullptr;
    const HRESULT hr = D3D_LoadTexture(&loaded, path.c_str(), 0, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED);
    if (SUCCEEDED(hr) && loaded)
        texture = make_texture_holder(loaded);
    // Runs after a failed load too, as nothing returns early once the process-wide level count has
    // been changed.
    D3D_TextureMipLevels = saved_levels;
}

} // namespace tovel::graphic
