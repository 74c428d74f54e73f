// Fonts: text is drawn from textures holding glyphs rasterised with GDI+. A font is made from
// a description (LOGFONTW, flags, scale); fonts with equal descriptions share one glyph object
// (D3DFont::SSharedObject) that owns the glyph textures: a pre-rendered page of the printable
// ASCII characters and a cache of fixed cells filled on demand with any other grapheme.
// Drawing and measuring (with inline markup) are in font_text.cpp; see graphics/README.md.
//
// Locks: the font list, the shared-object list, the user-icon table and every shared object's
// textures and slots are guarded by the font lock; GDI+ start-up and shutdown by the GDI+ lock.
// Text is drawn on the main thread. GDI+ must run (GdiplusInitialize) while fonts are made.
#pragma once
#include <windows.h>
#include <d3d9.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "locale/fonts/d3d_font_desc.h"

struct D3DTexture;

// Description flags (low three bits); higher bits are the handle's default draw flags.
constexpr uint32_t D3DFONT_ASCII_PAGE = 0x1;
constexpr uint32_t D3DFONT_PROPORTIONAL = 0x2;
constexpr uint32_t D3DFONT_DETECT_PITCH = 0x4;

// Draw flags of text drawing and measuring.
constexpr uint32_t D3DTEXT_FIXED_COLOUR = 0x100;      // colour tags restore the base colour
constexpr uint32_t D3DTEXT_NO_ICONS = 0x200;          // icon tags draw nothing but advance
constexpr uint32_t D3DTEXT_ICONS_AT_OFFSETS = 0x400;  // icons drawn at every offset
constexpr uint32_t D3DTEXT_GREY_ICONS = 0x800;        // icons in the text colour's lightness
constexpr uint32_t D3DTEXT_MEASURE_ICONS = 0x10000;   // measuring counts icon tags
constexpr uint32_t D3DTEXT_TRANSFORM_TAGS = 0x2000000;
constexpr uint32_t D3DTEXT_NO_MARKUP = 0x4000000;


struct D3DFontGlyphSlot {
    int32_t age = 0; // 0 = free
    std::wstring text;
    uint32_t key = 0;
    RECT rect{};
    float advance = 0;
};

// An icon atlas of square cells.
struct D3DFont_UserIcon {
    D3DTexture* texture = nullptr; // one reference owned
    int columns = 16, rows = 16, cell = 16;

    D3DFont_UserIcon() = default;
    ~D3DFont_UserIcon();
    D3DFont_UserIcon(const D3DFont_UserIcon&) = delete;
    D3DFont_UserIcon& operator=(const D3DFont_UserIcon&) = delete;

    // Loads the atlas picture; columns and rows are at least 1 whatever the picture's size.
    void Load(const wchar_t* path, int cell_size);
    HRESULT DrawCell(float left, float top, float right, float bottom, int index, D3DCOLOR colour) const;
};

struct D3DFont {
    struct SSharedObject {
        D3DTexture* ansi_system = nullptr;
        D3DTexture* cache_system = nullptr;
        int32_t cache_dirty = 0;
        D3DTexture* ansi_texture = nullptr;
        D3DTexture* cache_texture = nullptr;
        D3DFontDesc description{};
        uint32_t texture_size = 0;
        int32_t line_height = 0;
        int32_t render_hint = 0;
        int32_t gamma = 0;
        int32_t descent_adjust = INT_MIN;
        RECT ascii_rects[95]{};
        int32_t cell_width = 0, cell_height = 0;
        int32_t advance = 0;
        int32_t line_advance = 0;
        uint32_t slot_count = 0;
        std::vector<D3DFontGlyphSlot> slots;

        SSharedObject() = default;
        ~SSharedObject();
        SSharedObject(const SSharedObject&) = delete;
        SSharedObject& operator=(const SSharedObject&) = delete;

        bool proportional() const { return (description.flags & D3DFONT_PROPORTIONAL) != 0; }
        bool has_page() const { return ansi_texture != nullptr; }
        bool has_cache() const { return cache_texture != nullptr; }
        // The slot holding a grapheme, or -1.
        int FindSlot(const wchar_t* text, int length) const;
    };

    // The scale block that drawing and measuring receive.
    struct ScaleBlock {
        D3DFont_UserIcon* icon_atlas = nullptr; // null = the default atlas
        float scale_x = 1.0f, scale_y = 1.0f;
    };

    int32_t refcount = 1;
    std::shared_ptr<SSharedObject> shared;
    uint32_t draw_flags = 0;
    D3DCOLOR colour = 0xFFFFFFFF;
    D3DCOLOR carried_colour = 0;
    D3DCOLOR current_colour = 0xFFFFFFFF;
    std::shared_ptr<D3DFont_UserIcon> icon_atlas;
    float scale_x = 1.0f, scale_y = 1.0f;

    static HRESULT Create(D3DFont* handle, const D3DFontDesc& description, UINT texture_size, uint32_t flags);
    void Release();
    ScaleBlock scale_block() const { return ScaleBlock{icon_atlas.get(), scale_x, scale_y}; }

    // Renders a grapheme into the glyph cache; returns its slot, or -1 when the font has none.
    static int RenderGlyph(SSharedObject& shared_object, const wchar_t* text, int length);
    static void OnDeviceReset(int phase, int ok, void* data);

    // Text drawing (offsets: pairs of dx, dy; a glyph is drawn once per pair).
    static HRESULT Draw(SSharedObject& shared_object, float x, float y, const float* offsets, int offset_count,
                        const wchar_t* begin, const wchar_t* end, float scale_x, float scale_y, uint32_t flags,
                        D3DCOLOR base_colour, D3DCOLOR* carried, D3DCOLOR* current, D3DFont_UserIcon* atlas);
    static void Measure(SSharedObject& shared_object, SIZE* extent, const wchar_t* begin, const wchar_t* end,
                        uint32_t flags, int* lines, const ScaleBlock& block);
    static void MeasureNarrow(D3DFont* handle, SIZE* extent, const char* text, int length);

    // Through the handle: its colours, flags, scale and atlas.
    HRESULT DrawText(float x, float y, const wchar_t* text, int length = -1, const float* offsets = nullptr,
                     int offset_count = 0);
    SIZE MeasureText(const wchar_t* text, int length = -1, int* lines = nullptr);

private:
    D3DFont() = default;
    ~D3DFont() = default;
    friend HRESULT D3D_CreateFont(D3DFont** out, const D3DFontDesc& description, UINT texture_size);
};

bool GdiplusInitialize();
void GdiplusShutdown();
HRESULT D3D_CreateFont(D3DFont** out, const D3DFontDesc& description, UINT texture_size);
void ReleaseAllFonts();
// The first face that exists on the system; the last entry when none does or the list has
// fewer than two entries.
const wchar_t* PickInstalledFontFace(const wchar_t* const* faces, size_t count);

// The automatic glyph-cache size of a normalised height and description flags.
UINT D3DFont_AutoTextureSize(int height, uint32_t flags);
// Coverage gamma (percent, 0 = none) of a height, weight and quality.
int32_t D3DFont_Gamma(int height, int weight, int quality);
// The alpha of one glyph pixel: coverage g (0-63) packed for an alpha of `bits` bits with the
// font's gamma.
uint32_t D3DFont_CoverageAlpha(uint32_t g, int bits, int32_t gamma);

// The default icon atlas and the atlases by id (held by the widget toolkit).
bool D3D_SetUserIcon(const wchar_t* path, int columns, int rows, int cell_size);
void D3D_ResetUserIcon();
std::shared_ptr<D3DFont_UserIcon> D3D_GetUserIcon(int id);
std::shared_ptr<D3DFont_UserIcon> D3D_CreateUserIcon(int id, const wchar_t* path, int cell_size);

// Number of live font handles and shared glyph objects, kept ones included (tests).
size_t D3D_FontCount();
size_t D3D_SharedFontObjectCount();
