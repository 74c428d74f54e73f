// The radar of a floor map: "RadarMap" shows the whole floor, drawn once a build; "OpenMap" is a
// mask that hides what was not explored and dims what is known but not visited. Without a device
// both stay empty and every operation here does nothing.
#include <windows.h>
#include <d3d9.h>

#include <algorithm>
#include <climits>

#include "engine/host/host.h"
#include "battle/floor/rogue_map.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/error_text.h"
#include "graphics/texture.h"

namespace ROGUE {

namespace {

constexpr D3DCOLOR floor_colour = 0xFF4040FF;
constexpr D3DCOLOR outer_edge_colour = 0xFF606060;
constexpr D3DCOLOR inner_edge_colour = 0xFFFFFFFF;
// radar_draw multiplies the mask into the map: white keeps a map pixel as it is, this value leaves
// it opaque but almost black, and the 0 used for clearing makes it fully transparent.
constexpr D3DCOLOR mask_dim = 0xFF010101;
constexpr D3DCOLOR mask_open = 0xFFFFFFFF;
constexpr D3DCOLOR draw_tint = 0x9CFFFFFF;

// The strips in radar_build are listed in this same neighbour order, so the two must change
// together.
constexpr int nx[8] = {-1, 0, 1, -1, 1, -1, 0, 1}; // up-left, up, up-right, left, right, down-left, down, down-right
constexpr int ny[8] = {-1, -1, -1, 0, 0, 1, 1, 1};

using picture_t = CRogueMap::radar_picture_t;

// Paints a rectangle of the picture of texture `t` (clipped to it) and adds it to what the next
// copy takes.
void fill(D3DTexture* t, picture_t& picture, int left, int top, int right, int bottom, D3DCOLOR colour)
{
    if (!t)
        return;
    const int w = int(t->tex_width), h = int(t->tex_height);
    // Runs on the first fill after a release, or when the texture has another size; the picture
    // then starts out fully transparent.
    if (picture.pixels.size() != size_t(w) * size_t(h))
        picture.pixels.assign(size_t(w) * size_t(h), 0);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (left >= right || top >= bottom)
        return;
    for (int y = top; y < bottom; ++y)
        std::fill_n(picture.pixels.begin() + ptrdiff_t(y) * w + left, right - left, colour);
    int* c = picture.changed;
    // The changed area is one half-open rectangle, and a right edge not beyond the left means
    // nothing is pending. The first fill must therefore replace it, as merging with zeros would
    // stretch it to the corner. Later fills widen it: (8, 0, 16, 8) and (24, 16, 32, 24) give (8,
    // 0, 32, 24).
    if (c[2] <= c[0]) {
        c[0] = left, c[1] = top, c[2] = right, c[3] = bottom;
    } else {
        c[0] = std::min(c[0], left), c[1] = std::min(c[1], top);
        c[2] = std::max(c[2], right), c[3] = std::max(c[3], bottom);
    }
}

// The painted changes to the texture, in one copy.
void upload(D3DTexture* t, picture_t& picture)
{
    int* c = picture.changed;
    if (!t || c[2] <= c[0])
        return;
    const int w = int(t->tex_width);
    const RECT r{c[0], c[1], c[2], c[3]};
    static_assert(sizeof(D3DCOLOR) == sizeof(uint32_t), "a painted pixel is one D3DCOLOR");
    // The source starts at the first changed pixel, but the stride stays the full picture width:
    // with w = 64 and a corner at (8, 16) the offset is 16 * 64 + 8 = 1032.
    t->LoadPixels(r, reinterpret_cast<const D3DCOLOR*>(picture.pixels.data() + ptrdiff_t(c[1]) * w + c[0]), UINT(w));
    c[0] = c[1] = c[2] = c[3] = 0;
}

// Takes the pointer by reference and nulls it, so releasing twice does nothing the second time.
void release(D3DTexture*& t)
{
    if (t)
        t->Release();
    t = nullptr;
}

} // namespace

CRogueMap::~CRogueMap()
{
    radar_release();
}

void CRogueMap::radar_release()
{
    release(radar_texture);
    release(open_texture);
    // The pictures go with their textures, so no changed area of an old texture is copied to a new
    // one.
    radar_picture = {};
    open_picture = {};
}

// Paints the map into memory only; the texture receives it at the next radar_draw. Returns false
// for an empty floor or when a texture cannot be made. If only the mask fails, the map texture
// stays, still blank. The mask is left fully transparent until radar_redraw or radar_update_rect
// paints it.
bool CRogueMap::radar_build(int cell_size, bool with_mask)
{
    radar_release();
    radar_with_mask = with_mask ? 1 : 0;
    radar_cell_size = cell_size <= 0 ? 8 : cell_size;
    const int s = radar_cell_size;
    if (width <= 0 || height <= 0)
        return false;
    const UINT tw = UINT(width * s), th = UINT(height * s);
    if (FAILED(D3D_CreateTexture(tw, th, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &radar_texture)) || !radar_texture) {
        radar_texture = nullptr;
        return false;
    }
    // Besides clearing, this marks the whole picture as changed, so the first copy covers every
    // pixel of the new texture.
    fill(radar_texture, radar_picture, 0, 0, int(tw), int(th), 0);
    if (with_mask) {
        if (FAILED(D3D_CreateTexture(tw, th, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &open_texture)) || !open_texture) {
            open_texture = nullptr;
            return false;
        }
        fill(open_texture, open_picture, 0, 0, int(tw), int(th), 0);
    }
    // Paints strips t pixels thick inside a rock cell, on each side or corner that faces a cell
    // other than rock. With s = 8 and t = 3, cell (2, 1) with open floor to its right gets x 21 to
    // 24, y 8 to 16, end exclusive.
    auto edges = [&](int x, int y, int t, D3DCOLOR colour) {
        const int X = x * s, Y = y * s;
        const int parts[8][4] = {{X, Y, X + t, Y + t},         {X, Y, X + s, Y + t},
                                 {X + s - t, Y, X + s, Y + t}, {X, Y, X + t, Y + s},
                                 {X + s - t, Y, X + s, Y + s}, {X, Y + s - t, X + t, Y + s},
                                 {X, Y + s - t, X + s, Y + s}, {X + s - t, Y + s - t, X + s, Y + s}};
        for (int i = 0; i < 8; ++i) {
            const int ax = x + nx[i], ay = y + ny[i];
            // Neighbours beyond the floor count as rock, so the outer border gets no edge.
            if (ax < 0 || ay < 0 || ax >= width || ay >= height || cell(ax, ay).kind == cell_rock)
                continue;
            fill(radar_texture, radar_picture, parts[i][0], parts[i][1], parts[i][2], parts[i][3], colour);
        }
    };
    // The grey edge must come first: the white one, 2 pixels thick, then covers its part next to
    // the floor and leaves one grey pixel behind it.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (cell(x, y).kind == cell_rock)
                edges(x, y, 3, outer_edge_colour);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (cell(x, y).kind == cell_rock)
                edges(x, y, 2, inner_edge_colour);
            else
                fill(radar_texture, radar_picture, x * s, y * s, (x + 1) * s, (y + 1) * s, floor_colour);
        }
    // No system-memory copy: a default-pool texture that is no render target cannot be read
    // back (the copy fails and logs every build), and the map draws both pictures anew after a
    // device reset (on_device_reset).
    radar_texture->SetName(L"RadarMap");
    if (open_texture)
        open_texture->SetName(L"OpenMap");
    return true;
}

// Bounds are inclusive and clipped to the floor. Only cells that qualify are painted, and the
// others keep what they had, so callers lay down the dim colour first. Callers also make sure that
// the mask exists.
void CRogueMap::radar_open_cells(int x0, int y0, int x1, int y1)
{
    const int s = radar_cell_size;
    for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x) {
            const SCell& c = cell(x, y);
            bool open = (c.marks & mark_explored) != 0;
            // Rock without the explored mark still opens when one of its eight neighbours has any
            // of the lowest three mark bits, so walls appear together with the floor they border.
            if (!open && c.kind == cell_rock)
                for (int i = 0; i < 8 && !open; ++i) {
                    const int ax = x + nx[i], ay = y + ny[i];
                    if (ax >= 0 && ay >= 0 && ax < width && ay < height)
                        open = (cell(ax, ay).marks & 0x07) != 0;
                }
            if (open)
                fill(open_texture, open_picture, x * s, y * s, (x + 1) * s, (y + 1) * s, mask_open);
        }
}

// Rebuilds the whole mask from the cell marks. Each step overwrites the one before, so the order
// must stay clear, dim, open.
void CRogueMap::radar_redraw()
{
    if (!open_texture)
        return;
    const int s = radar_cell_size;
    fill(open_texture, open_picture, 0, 0, int(open_texture->tex_width), int(open_texture->tex_height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (cell(x, y).marks & (mark_uncovered | mark_seen))
                fill(open_texture, open_picture, x * s, y * s, (x + 1) * s, (y + 1) * s, mask_dim);
    radar_open_cells(0, 0, width - 1, height - 1);
}

// Only the picture is cleared; the cell marks stay, and radar_redraw can bring the mask back from
// them.
void CRogueMap::radar_clear_mask()
{
    if (open_texture)
        fill(open_texture, open_picture, 0, 0, int(open_texture->tex_width), int(open_texture->tex_height), 0);
}

void CRogueMap::radar_update_rect(int x0, int y0, int x1, int y1)
{
    // The marks are set even without a mask texture, so a mask built later can still show these
    // cells.
    for (int y = std::max(y0, 0); y <= std::min(y1, height - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, width - 1); ++x)
            cells[size_t(x) + size_t(y) * size_t(width)].marks |= mark_uncovered;
    if (!open_texture)
        return;
    const int s = radar_cell_size;
    // Inclusive cells 2 to 4 at 8 pixels become pixels 16 to 40. This also dims cells that were
    // already open, so radar_open_cells must follow to restore them; its extra ring of one cell
    // reaches the rock just outside the rectangle.
    fill(open_texture, open_picture, x0 * s, y0 * s, (x1 + 1) * s, (y1 + 1) * s, mask_dim);
    radar_open_cells(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
}

// Gives inclusive bounds. When no cell has the number it returns false and leaves the minima at
// INT_MAX and the maxima at -1, so check the result before using them.
bool CRogueMap::room_bounds(int room, int& min_x, int& min_y, int& max_x, int& max_y) const
{
    min_x = INT_MAX;
    min_y = INT_MAX;
    max_x = -1;
    max_y = -1;
    bool found = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (cells[size_t(x) + size_t(y) * size_t(width)].number == room) {
                min_x = std::min(min_x, x);
                min_y = std::min(min_y, y);
                max_x = std::max(max_x, x);
                max_y = std::max(max_y, y);
                found = true;
            }
    return found;
}

void CRogueMap::radar_draw(float k, uint8_t placement)
{
    if (!radar_texture)
        return;
    radar_placement = placement;
    // k is the size of a cell before display scaling: k = 4 at display scale 1.5 with 8-pixel
    // cells gives 0.75, so a 320-pixel map is drawn 240 wide.
    radar_scale = float(k * tovel::host::record.display_scale / radar_cell_size);
    radar_drawn_width = float(radar_texture->tex_width) * radar_scale;
    radar_drawn_height = float(radar_texture->tex_height) * radar_scale;
    const auto& area = tovel::host::record.game_area;
    D3DRectF dest;
    // The free space is divided by placement + 1: 0 puts the map against the right and bottom
    // edges, 1 centres it and 2 leaves a third of the space before it.
    dest.left = float(area.left) + (float(area.right - area.left) - radar_drawn_width) / float(placement + 1);
    dest.right = dest.left + radar_drawn_width;
    dest.top = float(area.top) + (float(area.bottom - area.top) - radar_drawn_height) / float(placement + 1);
    dest.bottom = dest.top + radar_drawn_height;
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    if (!device)
        return;
    // Painting has so far touched only memory, so both copies must come before the draw.
    upload(radar_texture, radar_picture);
    upload(open_texture, open_picture);
    if (open_texture) {
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        // The mask reads the map's own texture coordinates; both textures have the same size, so
        // their pixels line up.
        device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        HRESULT hr = device->SetTexture(1, open_texture->texture2d());
        if (FAILED(hr))
            debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(hr));
    }
    const D3DRectF source{0.0f, 0.0f, float(radar_texture->tex_width), float(radar_texture->tex_height)};
    D3DTexture::DrawRectF(radar_texture, dest, &source, draw_tint, 0.0f);
    // Stage 1 is switched off again, or whatever is drawn next would be multiplied by the mask
    // too.
    if (open_texture) {
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        HRESULT hr = device->SetTexture(1, nullptr);
        if (FAILED(hr))
            debug_printf("%s: %s", "D3D_SetTexture", GetHResultText(hr));
    }
}

// Phase 0 drops the textures; any other phase makes them anew. radar_release leaves the cell size
// and mask flag alone, so they still describe what to rebuild.
void CRogueMap::on_device_reset(int phase, int ok, void* data)
{
    CRogueMap* map = static_cast<CRogueMap*>(data);
    if (!map)
        return;
    if (phase == 0) {
        map->radar_release();
        return;
    }
    if (map->radar_cell_size > 0) {
        map->radar_build(map->radar_cell_size, map->radar_with_mask != 0);
        // radar_build leaves the mask blank; the cell marks outlive the textures and give the
        // explored area back.
        map->radar_redraw();
    }
}

} // namespace ROGUE
