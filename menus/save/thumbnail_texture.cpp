// Thumbnails to and from textures: the scene's capture saved as the slot's BMP, and a slot's BMP
// made a texture for the save and load menus.
#include "menus/save/thumbnail_texture.h"
#include "menus/save/save_local.h"
#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"

#include "graphics/texture.h"
#include "graphics/texture_generation.h"

#include <windows.h>

#include <d3dx9.h>

#include <algorithm>

// Turns captured textures into slot pictures on disk and slot pictures back into textures. Saving
// encodes the texture as a BMP in memory and hands it to WriteThumbnailFile, which adds the slot's
// record. Loading lets LoadThumbnailFile check and strip that record, tries the direct copy of a
// plain BMP first and D3DX after it, and clamps the drawn size. LoadKeptThumbnail wraps this with
// one g_kept entry per slot, reused only while the file's stamps, the change count, the texture
// generation and the code page match.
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
    // WriteThumbnailFile copies the bytes into its own vector, so the buffer can be released right
    // after; on failure it deletes the file itself.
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
    // Both sides are computed from the size read above, and at most one shrinks: 1000 x 500 gives
    // min(1000, 888) by min(500, 562), so 888 x 500. The pixels stay as they are.
    texture->image_width = std::min<UINT>(width, height * 1280 / 720);
    texture->image_height = std::min<UINT>(height, width * 720 / 1280);
}

namespace {

// Reads a little-endian number, starting at its highest byte: 36 00 00 00 gives 54. There is no
// bounds check, so callers must have proved that the bytes exist.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = v << 8 | b[at + size_t(k)];
    return v;
}

} // namespace

D3DTexture* ThumbnailTextureFromPlainBmp(const std::vector<uint8_t>& bmp)
{
    // 54 bytes cover the file header (14) and the smallest info header (40), so the fixed-offset
    // reads below, the last ending at byte 50, stay inside.
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return nullptr;
    const uint32_t offset = le(bmp, 10, 4), header = le(bmp, 14, 4);
    const int32_t width = int32_t(le(bmp, 18, 4)), raw_height = int32_t(le(bmp, 22, 4));
    const uint32_t bits = le(bmp, 28, 2), compression = le(bmp, 30, 4);
    if (header < 40 || compression != 0 || (bits != 8 && bits != 24 && bits != 32))
        return nullptr;
    if (width <= 0 || width > 4096 || raw_height == 0 || raw_height < -4096 || raw_height > 4096)
        return nullptr;
    const bool bottom_up = raw_height > 0;
    const uint32_t height = uint32_t(bottom_up ? raw_height : -raw_height);
    // BMP rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 * 4 = 12
    // bytes.
    const uint64_t row = (uint64_t(width) * bits + 31) / 32 * 4;
    if (offset > bmp.size() || uint64_t(offset) + row * height > bmp.size())
        return nullptr;
    const uint64_t palette_at = 14 + uint64_t(header);
    uint32_t colours = bits == 8 ? le(bmp, 46, 4) : 0;
    // In a BMP header 0 means the full table, 256 colours at 8 bits.
    if (bits == 8 && (colours == 0 || colours > 256))
        colours = 256;
    if (bits == 8 && palette_at + uint64_t(colours) * 4 > offset)
        return nullptr;
    D3DTexture* made = nullptr;
    if (FAILED(D3D_CreateTexture(UINT(width), height, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &made)) ||
        !made)
        return nullptr;
    IDirect3DTexture9* picture = made->texture2d();
    D3DLOCKED_RECT locked{};
    // The loop below writes four bytes per pixel, so a texture that came back in another format
    // cannot be filled and is released.
    if (!picture || made->format != D3DFMT_X8R8G8B8 || FAILED(picture->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))) {
        made->Release();
        return nullptr;
    }
    for (uint32_t y = 0; y < height; ++y) {
        // A bottom-up file stores its last row first: with height 180, texture row 0 reads file
        // row 179.
        const uint8_t* src = bmp.data() + offset + row * (bottom_up ? height - 1 - y : y);
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch));
        for (int32_t x = 0; x < width; ++x) {
            uint32_t pixel;
            if (bits == 8) {
                // An index past the palette takes its last colour, which keeps the read in bounds:
                // with 16 colours, 200 becomes 15.
                const uint32_t index = std::min<uint32_t>(src[x], colours - 1);
                pixel = le(bmp, size_t(palette_at) + size_t(index) * 4, 3);
            } else {
                const uint8_t* p = src + size_t(x) * (bits / 8);
                pixel = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            }
            dst[x] = 0xFF000000u | pixel;
        }
    }
    picture->UnlockRect(0);
    return made;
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
    // The plain BMPs the game writes are copied straight into a texture; D3DX decodes the rest.
    if (D3DTexture* plain = ThumbnailTextureFromPlainBmp(contents.bmp)) {
        ClampThumbnailSize(plain);
        *texture = plain;
        return 0;
    }
    bool sixteen_bit = false;
    if (IDirect3DDevice9Ex* device = D3D_GetDevice()) {
        D3DDISPLAYMODE mode{};
        if (SUCCEEDED(device->GetDisplayMode(0, &mode)))
            sixteen_bit = mode.Format == D3DFMT_R5G6B5 || mode.Format == D3DFMT_X1R5G5B5 || mode.Format == D3DFMT_A1R5G5B5;
    }
    const UINT mip_levels = D3D_TextureMipLevels;
    // This count is a global, so it must be put back on every way out; the loop therefore leaves
    // by break, not by return.
    D3D_TextureMipLevels = 3;
    // Tried in order until one works: the 16-bit format only on a 16-bit display, then 24 bits,
    // then whatever D3DX picks from the file.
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

namespace {

// A slot's texture as the last reading made it, with what its file was then.
struct kept_thumbnail_t {
    D3DTexture* texture = nullptr; // the keeper's own reference
    uint32_t generation = 0;       // of the textures, when it was made
    uint64_t size = 0, write_time = 0, changes = 0;
    unsigned code_page = 0;
    bool mosaic = false;
    std::wstring caption;
};

// Never released at exit: the application release frees whatever is still held.
kept_thumbnail_t g_kept[kSaveSlotCount];

void forget(kept_thumbnail_t& kept)
{
    // After an application release the texture is gone already.
    if (kept.texture && kept.generation == D3D_TextureGeneration())
        kept.texture->Release();
    kept = kept_thumbnail_t();
}

} // namespace

int LoadKeptThumbnail(int slot, D3DTexture** texture, bool* mosaic, unsigned code_page, std::wstring* caption)
{
    // An out-of-range slot must not index g_kept, and without a texture pointer there is nothing
    // to keep.
    if (slot < 0 || slot >= kSaveSlotCount || !texture)
        return LoadThumbnail(slot, texture, mosaic, code_page, caption);
    kept_thumbnail_t& kept = g_kept[slot];
    // The file's size and time are taken before it is read: a change during the reading shows
    // at the next call.
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExW(SaveSlotFilePath(slot, L".bmp").c_str(), GetFileExInfoStandard, &attributes)) {
        forget(kept);
        return LoadThumbnail(slot, texture, mosaic, code_page, caption);
    }
    const uint64_t size = uint64_t(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow;
    const uint64_t write_time =
        uint64_t(attributes.ftLastWriteTime.dwHighDateTime) << 32 | attributes.ftLastWriteTime.dwLowDateTime;
    const uint64_t changes = save_local::file_changes();
    // The change count catches a rewrite that leaves size and time alike; the code page counts
    // because version 2 captions are decoded with it.
    if (kept.texture && kept.generation == D3D_TextureGeneration() && kept.size == size &&
        kept.write_time == write_time && kept.changes == changes && kept.code_page == code_page) {
        kept.texture->AddRef();
        *texture = kept.texture;
        if (mosaic)
            *mosaic = kept.mosaic;
        if (caption)
            *caption = kept.caption;
        return 0;
    }
    forget(kept);
    std::wstring own_caption;
    bool own_mosaic = false;
    // The entry needs caption and mark even when this caller passes null, since a later call may
    // ask for them.
    std::wstring* read_caption = caption ? caption : &own_caption;
    bool* read_mosaic = mosaic ? mosaic : &own_mosaic;
    const int result = LoadThumbnail(slot, texture, read_mosaic, code_page, read_caption);
    // A failure is not kept, so the next call reads the file again.
    if (result != 0 || !*texture)
        return result;
    (*texture)->AddRef();
    // Two references exist now: LoadThumbnail's goes to the caller, the added one stays with the
    // entry until forget.
    kept.texture = *texture;
    kept.generation = D3D_TextureGeneration();
    kept.size = size;
    kept.write_time = write_time;
    kept.changes = changes;
    kept.code_page = code_page;
    kept.mosaic = *read_mosaic;
    kept.caption = *read_caption;
    return 0;
}
