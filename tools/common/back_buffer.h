// The data tools' read-back of the picture they drew: the back buffer as 0xFFRRGGBB words, rows top
// first; empty when the device cannot hand it over.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <vector>

namespace tools {

inline std::vector<std::uint32_t> read_back_buffer(IDirect3DDevice9* device, UINT width, UINT height)
{
    std::vector<std::uint32_t> pixels;
    IDirect3DSurface9* back = nullptr;
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(back, copy))) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            pixels.resize(size_t(width) * height);
            for (UINT y = 0; y < height; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.pBits) +
                                                                         size_t(y) * size_t(locked.Pitch));
                for (UINT x = 0; x < width; ++x)
                    pixels[size_t(y) * width + x] = row[x] | 0xFF000000u;
            }
            copy->UnlockRect();
        }
    }
    if (copy != nullptr)
        copy->Release();
    if (back != nullptr)
        back->Release();
    return pixels;
}

} // namespace tools
