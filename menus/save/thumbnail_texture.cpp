// Thumbnails to and from textures: the scene's capture saved as the slot's BMP, and a slot's BMP
// made a texture for the save and load menus.
#include "menus/save/thumbnail_texture.h"
#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"

#include "graphics/texture.h"

#include <windows.h>

#include <d3dx9.h>

#include <algorithm>

int SaveThumbnail(int slot, D3DTexture* texture, bool mosaic, const std::wstring& caption)
{
    const std::wstring path = SaveSlotFilePath(slot, L".bmp");
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    IDirect3DTexture9* picture = texture ? texture->texture2d() : nullptr;
    if (!picture) {
        DeleteFileRetry(path);
        return 2;
    }
    ID3DXBuffer* buffer = nullptr;
    if (FAILED(D3DXSaveTextureToFileInMemory(&buffer, D3DXIFF_BMP, picture, nullptr)) || !buffer) {
        if (buffer)
            buffer->Release();
        DeleteFileRetry(path);
        return 2;
    }
    const bool written = WriteThumbnailFile(path, slot, caption, static_cast<const uint8_t*>(buffer->GetBufferPointer()),
                                            buffer->GetBufferSize(), mosaic);
    buffer->Release();
    return written ? 0 : 2;
}

void ClampThumbnailSize(D3DTexture* texture)
{
    if (!texture)
        return;
    const UINT width = texture->image_width, height = texture->image_height;
    texture->image_width = std::min<UINT>(width, height * 1280 / 720);
    texture->image_height = std::min<UINT>(height, width * 720 / 1280);
}

int LoadThumbnail(int slot, D3DTexture** texture, bool* mosaic, unsigned code_page, std::wstring* caption)
{
    if (texture)
        *texture = nullptr;
    ThumbnailContents contents;
    if (LoadThumbnailFile(slot, code_page, contents) != 0) {
        if (caption)
            caption->clear();
        return 1;
    }
    if (caption)
        *caption = contents.caption;
    if (mosaic)
        *mosaic = contents.mosaic;
    if (!texture)
        return 0;
    bool sixteen_bit = false;
    if (IDirect3DDevice9Ex* device = D3D_GetDevice()) {
        D3DDISPLAYMODE mode{};
        if (SUCCEEDED(device->GetDisplayMode(0, &mode)))
            sixteen_bit = mode.Format == D3DFMT_R5G6B5 || mode.Format == D3DFMT_X1R5G5B5 || mode.Format == D3DFMT_A1R5G5B5;
    }
    const UINT mip_levels = D3D_TextureMipLevels;
    D3D_TextureMipLevels = 3;
    for (D3DFORMAT format : {D3DFMT_X1R5G5B5, D3DFMT_R8G8B8, D3DFMT_UNKNOWN}) {
        if (format == D3DFMT_X1R5G5B5 && !sixteen_bit)
            continue;
        D3DTexture* made = nullptr;
        if (SUCCEEDED(D3D_CreateTextureFromMemory(contents.bmp.data(), UINT(contents.bmp.size()), format, &made)) && made) {
            ClampThumbnailSize(made);
            *texture = made;
            break;
        }
    }
    D3D_TextureMipLevels = mip_levels;
    return *texture ? 0 : 1;
}
