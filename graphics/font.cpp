// Fonts and glyph textures: GDI+ start-up, font creation and sharing, the ASCII page, the glyph
// cache, the GDI+ font cache and the device-reset handler.
#include "graphics/font.h"

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "graphics/d3d_app.h"
#include "graphics/private/font_local.h"
#include "graphics/private/graphics_local.h"
#include "graphics/texture.h"

using namespace gfx;

namespace {

// The section is allocated and never deleted, so the locks built on it still work when fonts are
// released during program exit, after static objects have begun to be destroyed.
CRITICAL_SECTION& make_section()
{
    auto* cs = new CRITICAL_SECTION;
    InitializeCriticalSection(cs);
    return *cs;
}

CRITICAL_SECTION& gdiplus_lock()
{
    static CRITICAL_SECTION& cs = make_section();
    return cs;
}

// Holds the lock until the scope ends, on every return path. A critical section can be entered
// again by the thread that owns it, which the code relies on: ReleaseAllFonts calls Release, and a
// glyph object's destructor may run, while the font lock is already held.
struct SectionGuard {
    CRITICAL_SECTION& cs;
    explicit SectionGuard(CRITICAL_SECTION& c) : cs(c) { EnterCriticalSection(&cs); }
    ~SectionGuard() { LeaveCriticalSection(&cs); }
};

// Process-wide GDI+ objects, made between GdiplusInitialize and GdiplusShutdown. The scratch sizes
// are zero whenever there is no scratch bitmap, so scratch_bitmap then makes a new one.
struct GdiplusState {
    ULONG_PTR token = 0;
    bool started = false;
    Gdiplus::SolidBrush* white = nullptr;
    Gdiplus::SolidBrush* black = nullptr;
    Gdiplus::Bitmap* scratch = nullptr;
    int scratch_width = 0, scratch_height = 0;
};
GdiplusState& gdiplus() { static GdiplusState s; return s; }

// The registries are never destroyed: fonts held by objects that live until the program ends
// leave them while the program exits.
std::vector<D3DFont*>& font_list()
{
    static auto* list = new std::vector<D3DFont*>;
    return *list;
}
// Weak references only: a glyph object lives as long as a font or the kept list holds it. Dead
// entries stay here until the next D3DFont::Create clears them out.
std::vector<std::weak_ptr<D3DFont::SSharedObject>>& shared_list()
{
    static auto* list = new std::vector<std::weak_ptr<D3DFont::SSharedObject>>;
    return *list;
}

// The glyph objects used last stay made for a while after their last font goes: a menu that
// closes and opens again (the load menu makes six sizes) finds its ASCII pages drawn. Newest first.
constexpr size_t kKeptGlyphObjects = 8;
std::vector<std::shared_ptr<D3DFont::SSharedObject>>& kept_glyph_objects()
{
    static auto* kept = new std::vector<std::shared_ptr<D3DFont::SSharedObject>>;
    return *kept;
}

// Called under the font lock.
void keep_glyph_object(const std::shared_ptr<D3DFont::SSharedObject>& object)
{
    // An object already in the list is moved to the front instead of being added twice, so a font
    // in frequent use is the last to be dropped.
    auto& kept = kept_glyph_objects();
    auto at = std::find(kept.begin(), kept.end(), object);
    if (at != kept.end())
        kept.erase(at);
    kept.insert(kept.begin(), object);
    // The ninth object pushes out the oldest. If no font holds that one, its destructor runs right
    // here and enters the font lock a second time on the same thread.
    if (kept.size() > kKeptGlyphObjects)
        kept.resize(kKeptGlyphObjects);
}

// The GDI+ font cache.
struct GdiFontEntry {
    // The key as the caller asked for it, before the height is made negative for GDI.
    LOGFONTW logfont{};
    std::unique_ptr<Gdiplus::Font> font;
    int32_t descent_adjust = 0;
    int32_t max_char_width = 0;
    int32_t ave_char_width = 0;
    // Clock seconds of the last lookup; the entry with the smallest value is dropped first.
    double last_use = 0;
};
std::vector<GdiFontEntry>& gdi_fonts() { static std::vector<GdiFontEntry> list; return list; }

// Compares field by field because the face name array may hold leftover characters after its
// terminator, which a plain memory comparison would count as a difference. The name comparison is
// case-sensitive, so two spellings of one face make two entries.
bool same_logfont(const LOGFONTW& a, const LOGFONTW& b)
{
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

// A device context of the main window (the screen when there is none), released at scope end.
struct WindowDC {
    // Declared before dc because members are initialised in order and GetDC needs the window.
    HWND window = D3D_GetMainWindow();
    HDC dc = GetDC(window);
    ~WindowDC() { if (dc) ReleaseDC(window, dc); }
};

// GDI reads a negative lfHeight as the character height and a positive one as the cell height,
// which includes internal leading. Both 20 and -20 become -20, so text is always sized by
// character height.
LOGFONTW negated(const LOGFONTW& lf)
{
    LOGFONTW copy = lf;
    copy.lfHeight = -std::abs(copy.lfHeight);
    return copy;
}

// Finds or makes the GDI+ font for a description; null when GDI+ cannot make it, and that failure
// is not stored, so a later call tries again. The pointer refers into a vector: it holds only
// until the next call, which may erase or move entries. Callers hold the font lock for as long as
// they use it.
GdiFontEntry* gdi_font(const LOGFONTW& lf)
{
    auto& cache = gdi_fonts();
    // One entry goes before the search once there are 33, so the cache never exceeds that number
    // and the erase cannot disturb the pointer about to be returned. If the dropped entry is the
    // one wanted, it is simply made again.
    if (cache.size() > 32) {
        auto lru = std::min_element(cache.begin(), cache.end(),
                                    [](const GdiFontEntry& a, const GdiFontEntry& b) { return a.last_use < b.last_use; });
        cache.erase(lru);
    }
    const double now = GetClockSeconds();
    for (GdiFontEntry& e : cache) {
        if (same_logfont(e.logfont, lf)) {
            e.last_use = now;
            return &e;
        }
    }
    HDC screen = GetDC(nullptr);
    const LOGFONTW gdi_lf = negated(lf);
    GdiFontEntry entry;
    entry.logfont = lf;
    entry.font.reset(new Gdiplus::Font(screen, &gdi_lf));
    if (!entry.font || entry.font->GetLastStatus() != Gdiplus::Ok) {
        ReleaseDC(nullptr, screen);
        return nullptr;
    }
    // GDI+ does not give these text metrics, so a plain GDI font of the same description is made
    // just to read them. If that fails the metrics stay zero and the entry is still used.
    if (HFONT hfont = CreateFontIndirectW(&gdi_lf)) {
        HGDIOBJ old = SelectObject(screen, hfont);
        TEXTMETRICW tm{};
        if (GetTextMetricsW(screen, &tm)) {
            // All in pixels with integer division: descent 4, height 24 and internal leading 4
            // give 4 - 3 - 4 = -3.
            entry.descent_adjust = tm.tmDescent - tm.tmHeight / 8 - tm.tmInternalLeading;
            entry.max_char_width = tm.tmMaxCharWidth;
            entry.ave_char_width = tm.tmAveCharWidth;
        }
        // GDI does not delete a font that is still selected into a device context, so the old one
        // is put back first.
        SelectObject(screen, old);
        DeleteObject(hfont);
    }
    ReleaseDC(nullptr, screen);
    entry.last_use = now;
    cache.push_back(std::move(entry));
    return &cache.back();
}

// Outline metrics, two entries used alternately.
struct OutlineEntry {
    LOGFONTW logfont{};
    std::vector<char> bytes;
};
OutlineEntry g_outline[2];
int g_outline_next = 0;

// Returns the metrics or null when the font has none, as for bitmap fonts. The pointer refers to
// one of the two slots; it survives the next new font but not the one after that, which reuses the
// slot. Sizes 20 and -20 share a slot because the key is the negated description.
const OUTLINETEXTMETRICA* outline_metrics(const LOGFONTW& lf)
{
    const LOGFONTW key = negated(lf);
    for (const OutlineEntry& e : g_outline)
        if (!e.bytes.empty() && same_logfont(e.logfont, key))
            return reinterpret_cast<const OUTLINETEXTMETRICA*>(e.bytes.data());
    WindowDC window;
    HFONT hfont = CreateFontIndirectW(&key);
    if (!hfont || !window.dc) {
        if (hfont) DeleteObject(hfont);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(window.dc, hfont);
    // The first call only asks for the size. It is larger than the structure itself because the
    // face and style names follow it in the same block.
    const UINT size = GetOutlineTextMetricsA(window.dc, 0, nullptr);
    OutlineEntry& slot = g_outline[g_outline_next];
    slot.bytes.clear();
    if (size >= sizeof(OUTLINETEXTMETRICA)) {
        slot.bytes.resize(size);
        if (!GetOutlineTextMetricsA(window.dc, size, reinterpret_cast<OUTLINETEXTMETRICA*>(slot.bytes.data())))
            slot.bytes.clear();
    }
    SelectObject(window.dc, old);
    DeleteObject(hfont);
    // A failed read leaves the slot empty and g_outline_next unchanged, so the other slot keeps
    // its metrics and this one is tried again next time.
    if (slot.bytes.empty()) return nullptr;
    slot.logfont = key;
    g_outline_next ^= 1;
    return reinterpret_cast<const OUTLINETEXTMETRICA*>(slot.bytes.data());
}

const char* status_name(Gdiplus::Status status)
{
    static const char* const names[] = {
        "Ok", "Generic Error", "Invalid Parameter", "Out Of Memory", "Object Busy", "Insufficient Buffer",
        "Not Implemented", "Win32 Error", "Wrong State", "Aborted", "File Not Found", "Value Overflow",
        "Access Denied", "Unknown Image Format", "Font Family Not Found", "Font Style Not Found",
        "Not True Type Font", "Unsupported Gdiplus Version", "Gdiplus Not Initialized", "Property Not Found",
        "Property Not Supported", "Profile Not Found"};
    static_assert(sizeof names / sizeof names[0] == 22, "GDI+ status 0 to 21");
    // The unsigned cast turns a negative status into a large number, so one comparison covers both
    // ends of the table.
    const unsigned index = static_cast<unsigned>(status);
    return index < 22 ? names[index] : "Unknown Status";
}

// The scratch bitmap is at least w x h.
Gdiplus::Bitmap* scratch_bitmap(int w, int h)
{
    GdiplusState& g = gdiplus();
    if (!g.scratch || g.scratch_width < w || g.scratch_height < h) {
        delete g.scratch;
        // The size only ever grows, so fonts of different sizes do not keep replacing the bitmap.
        // A width of 130 asks for 132 + 32 = 164 and gets the minimum of 256; 512 gets 544.
        const int bw = std::max({(w + 3) / 4 * 4 + 32, 256, g.scratch_width});
        const int bh = std::max({h + 32, 256, g.scratch_height});
        // RGB565 has six bits of green, which gives 64 levels of coverage; convert_into reads only
        // that channel.
        g.scratch = new Gdiplus::Bitmap(bw, bh, PixelFormat16bppRGB565);
        if (g.scratch && g.scratch->GetLastStatus() != Gdiplus::Ok) {
            delete g.scratch;
            g.scratch = nullptr;
        }
        g.scratch_width = g.scratch ? bw : 0;
        g.scratch_height = g.scratch ? bh : 0;
    }
    return g.scratch;
}

// With pixel units and a scale of 1, measured boxes and drawing positions are texture pixels
// whatever the screen's resolution setting. Measuring and drawing must both use it, or glyphs
// would not match their rectangles.
void prepare_graphics(Gdiplus::Graphics& graphics, int32_t render_hint)
{
    graphics.SetTextRenderingHint(static_cast<Gdiplus::TextRenderingHint>(render_hint));
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    graphics.SetPageScale(1.0f);
}

// Bounding box of a text measured with one character range; MeasureString when the range
// region is empty.
bool measure_text(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                  const wchar_t* text, int length, Gdiplus::RectF& box)
{
    // A copy takes the character range, so the caller's format stays unchanged for drawing. The
    // large layout area keeps the text from being wrapped or cut while it is measured.
    Gdiplus::StringFormat ranged(&format);
    Gdiplus::CharacterRange range(0, length);
    ranged.SetMeasurableCharacterRanges(1, &range);
    Gdiplus::Region region;
    const Gdiplus::RectF layout(0, 0, 4096, 4096);
    if (graphics.MeasureCharacterRanges(text, length, &font, layout, &ranged, 1, &region) == Gdiplus::Ok &&
        region.GetBounds(&box, &graphics) == Gdiplus::Ok && box.Width > 0 && box.Height > 0)
        return true;
    return graphics.MeasureString(text, length, &font, Gdiplus::PointF(0, 0), &format, &box) == Gdiplus::Ok;
}

} // namespace

int32_t gfx::font_descent_adjust(D3DFont::SSharedObject& s)
{
    SectionGuard guard(font_lock());
    // INT_MIN marks a value not yet looked up. When the font cannot be made, 0 is stored, so the
    // lookup is not repeated.
    if (s.descent_adjust == INT_MIN) {
        const GdiFontEntry* entry = gdi_font(s.description.logfont);
        s.descent_adjust = entry ? entry->descent_adjust : 0;
    }
    return s.descent_adjust;
}

// Sends the glyphs drawn since the last call to the drawn texture. RenderGlyph only marks their
// rectangles in the system copy, so many new glyphs cost one UpdateTexture, which must come before
// the cache texture is drawn from. With a single dynamic texture there is no system copy and
// nothing to send.
void gfx::font_push_cache(D3DFont::SSharedObject& s)
{
    if (!s.cache_dirty) return;
    if (s.cache_system && s.cache_texture && D3D_GetDevice())
        D3D_GetDevice()->UpdateTexture(s.cache_system->texture.get(), s.cache_texture->texture.get());
    s.cache_dirty = 0;
}

CRITICAL_SECTION& gfx::font_lock()
{
    static CRITICAL_SECTION& cs = make_section();
    return cs;
}

// Turns six-bit coverage into an alpha value of the given width, with zero always staying zero.
// With 8 bits and no gamma, 63 gives 63 * 4 + 3 = 255 and 16 gives 67; with 4 bits, 63 gives 15.
// Gamma is a percentage: at 60, coverage 16 becomes 64 * 0.25^0.6, cut to 27, and the alpha is
// 111, so thin edges get heavier.
uint32_t D3DFont_CoverageAlpha(uint32_t g, int bits, int32_t gamma)
{
    g &= 0x3F;
    if (g == 0) return 0;
    const int k = bits >= 8 ? 6 : bits;
    const uint32_t max = (1u << k) - 1;
    uint32_t c = g >> (6 - k);
    if (gamma > 0) {
        const double scaled = std::pow(static_cast<double>(c) / (1u << k), gamma / 100.0) * (1u << k);
        // The cap keeps a rounding result of 1 << k from spilling into the neighbouring bits of
        // the pixel.
        c = std::min<uint32_t>(max, static_cast<uint32_t>(scaled));
    }
    return bits >= 8 ? c * 4 + 3 : c;
}

// Edge of the glyph cache texture when the caller gives none. Height 40 gives 40 / 25 + 0.5 = 2.1,
// so 1024, when the low two flag bits equal 2; otherwise 40 / 20 + 0.6 = 2.6, so 512. Both ranges
// end at 2048; they start at 512 and 256.
UINT D3DFont_AutoTextureSize(int height, uint32_t flags)
{
    if ((flags & 3) == 2) {
        const int n = std::clamp(static_cast<int>(height / 25.0 + 0.5), 1, 4);
        return static_cast<UINT>(n * 512);
    }
    const int n = std::clamp(static_cast<int>(height / 20.0 + 0.6), 1, 8);
    return static_cast<UINT>(n * 256);
}

// Gamma percentage for D3DFont_CoverageAlpha, where 0 means no correction. Heights up to 25 give
// 60, height 30 gives 80, and from 35 on the factor reaches 1 and correction stops. Heavy weights
// and fonts without smoothing get none.
int32_t D3DFont_Gamma(int height, int weight, int quality)
{
    if (quality == NONANTIALIASED_QUALITY || weight > 599) return 0;
    // Single precision, as the rasteriser's tables were tuned with it.
    const float g = static_cast<float>(std::max(0, height - 25)) / 10.0f * 0.4f + 0.6f;
    if (g >= 1.0f) return 0;
    return static_cast<int32_t>(g * 100.0f);
}

// Repeated calls succeed without starting GDI+ again. They are not counted, so a single
// GdiplusShutdown ends it for everyone. After a failure nothing is kept and a later call may try
// again.
bool GdiplusInitialize()
{
    SectionGuard guard(gdiplus_lock());
    GdiplusState& g = gdiplus();
    if (g.started) return true;
    Gdiplus::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = FALSE;
    input.SuppressExternalCodecs = FALSE;
    const Gdiplus::Status status = Gdiplus::GdiplusStartup(&g.token, &input, nullptr);
    if (status != Gdiplus::Ok) {
        debug_printf("%s: %s", "GDIPLUS::Initialize", status_name(status));
        return false;
    }
    g.started = true;
    // The brushes are GDI+ objects, so they can be made only once start-up has succeeded.
    g.white = new Gdiplus::SolidBrush(Gdiplus::Color(0xFFFFFFFF));
    g.black = new Gdiplus::SolidBrush(Gdiplus::Color(0xFF000000));
    return true;
}

void GdiplusShutdown()
{
    SectionGuard guard(gdiplus_lock());
    GdiplusState& g = gdiplus();
    if (!g.started) return;
    // Every GDI+ object has to be deleted before GdiplusShutdown is called below; that covers the
    // brushes, the scratch bitmap and the cached fonts.
    delete g.white;
    delete g.black;
    delete g.scratch;
    g.white = g.black = nullptr;
    g.scratch = nullptr;
    g.scratch_width = g.scratch_height = 0;
    {
        SectionGuard fonts(font_lock());
        gdi_fonts().clear();
    }
    Gdiplus::GdiplusShutdown(g.token);
    g.started = false;
}

namespace {
// Returning 0 stops the enumeration at the first match, so the count ends up as 0 or 1, which is
// enough to tell whether the face exists.
int CALLBACK count_family(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data)
{
    ++*reinterpret_cast<int*>(data);
    return 0;
}
} // namespace

// Returns the first installed face in order of preference. The last one is the fallback and is
// returned without being looked up: of three names, only the first two are tested. The result is
// one of the caller's own pointers, or null for an empty list.
const wchar_t* PickInstalledFontFace(const wchar_t* const* faces, size_t count)
{
    if (!faces || count == 0) return nullptr;
    if (count < 2) return faces[count - 1];
    HDC dc = GetDC(nullptr);
    if (!dc) return faces[count - 1];
    const wchar_t* found = faces[count - 1];
    for (size_t i = 0; i + 1 < count; ++i) {
        int families = 0;
        EnumFontFamiliesW(dc, faces[i], count_family, reinterpret_cast<LPARAM>(&families));
        if (families > 0) {
            found = faces[i];
            break;
        }
    }
    ReleaseDC(nullptr, dc);
    return found;
}

// ---- glyph textures ----

namespace {

// Alpha bits per pixel, which selects the scaling in D3DFont_CoverageAlpha. Its formats must match
// those in pixel_bytes, pack_pixel and the list in create_glyph_textures.
int alpha_bits(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8: case D3DFMT_A8L8: case D3DFMT_A8R8G8B8: return 8;
    case D3DFMT_A4L4: case D3DFMT_A4R4G4B4: return 4;
    case D3DFMT_A2B10G10R10: return 2;
    case D3DFMT_A1R5G5B5: return 1;
    default: return 0;
    }
}

int pixel_bytes(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8: case D3DFMT_A4L4: return 1;
    case D3DFMT_A8L8: case D3DFMT_A4R4G4B4: case D3DFMT_A1R5G5B5: return 2;
    default: return 4;
    }
}

// Visible pixels get all colour bits set, so only alpha carries the glyph's shape: full coverage
// in A4R4G4B4 is 15 << 12 | 0x0FFF = 0xFFFF. The alpha must already fit the format's bits, since
// nothing is masked here.
uint32_t pack_pixel(D3DFORMAT format, uint32_t alpha)
{
    if (alpha == 0) return 0;
    switch (format) {
    case D3DFMT_A8: return alpha;
    case D3DFMT_A8L8: return (alpha << 8) | 0xFF;
    case D3DFMT_A4L4: return (alpha << 4) | 0xF;
    case D3DFMT_A4R4G4B4: return (alpha << 12) | 0x0FFF;
    case D3DFMT_A8R8G8B8: return (alpha << 24) | 0xFFFFFF;
    case D3DFMT_A2B10G10R10: return (alpha << 30) | 0x3FFFFFFF;
    case D3DFMT_A1R5G5B5: return (alpha << 15) | 0x7FFF;
    default: return 0;
    }
}

// Copies the bitmap's area (0, 0, w, h) as coverage into the texture at (x, y).
HRESULT convert_into(Gdiplus::Bitmap* bitmap, int w, int h, D3DTexture* target, int x, int y, int32_t gamma)
{
    // The source is always the bitmap's top left corner, while x and y only move the target. Any
    // failure returns before or without a write to the texture.
    IDirect3DTexture9* texture = target ? target->texture2d() : nullptr;
    if (!bitmap || !texture) return E_FAIL;
    const D3DFORMAT format = target->format;
    const int bits = alpha_bits(format), bytes = pixel_bytes(format);
    Gdiplus::Rect area(0, 0, w, h);
    Gdiplus::BitmapData data{};
    if (bitmap->LockBits(&area, Gdiplus::ImageLockModeRead, PixelFormat16bppRGB565, &data) != Gdiplus::Ok)
        return E_FAIL;
    // Only the target rectangle is locked, so pBits already points at (x, y) and the loops count
    // from zero.
    RECT dst{x, y, x + w, y + h};
    D3DLOCKED_RECT locked{};
    const DWORD lock_flags = (target->usage & D3DUSAGE_DYNAMIC) ? 0 : 0;
    HRESULT hr = texture->LockRect(0, &locked, &dst, lock_flags);
    if (SUCCEEDED(hr)) {
        for (int row = 0; row < h; ++row) {
            const auto* src = reinterpret_cast<const uint16_t*>(static_cast<const char*>(data.Scan0) + row * data.Stride);
            auto* out = static_cast<unsigned char*>(locked.pBits) + row * locked.Pitch;
            for (int col = 0; col < w; ++col) {
                // The glyph was drawn white on black, so any channel shows its coverage; green is
                // taken because it has the most bits.
                const uint32_t g = (src[col] >> 5) & 0x3F;
                const uint32_t v = pack_pixel(format, D3DFont_CoverageAlpha(g, bits, gamma));
                // Copies the low bytes of the value, which are the whole pixel for one- and
                // two-byte formats on a little-endian machine.
                std::memcpy(out + col * bytes, &v, bytes);
            }
        }
        texture->UnlockRect(0);
    }
    bitmap->UnlockBits(&data);
    return hr;
}

// Makes the drawn texture and its system copy (or one dynamic texture) of edge n.
HRESULT create_glyph_textures(bool antialias, UINT n, D3DTexture*& drawn, D3DTexture*& copy, const wchar_t* name,
                              const wchar_t* copy_name)
{
    D3DApplication* app = D3D_GetApplication();
    if (!app || !app->device) return E_FAIL;
    std::vector<D3DFORMAT> formats;
    // A8 holds no colour, so it is tried only on devices with per-stage constants. After that,
    // smoothed fonts try eight alpha bits before four, and fonts without smoothing try the smaller
    // format first.
    if (app->caps.PrimitiveMiscCaps & D3DPMISCCAPS_PERSTAGECONSTANT) formats.push_back(D3DFMT_A8);
    if (antialias) formats.insert(formats.end(), {D3DFMT_A8L8, D3DFMT_A4L4});
    else formats.insert(formats.end(), {D3DFMT_A4L4, D3DFMT_A8L8});
    formats.insert(formats.end(), {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A2B10G10R10, D3DFMT_A1R5G5B5});
    HRESULT hr = E_FAIL;
    // A texture that came back in another format is refused, because the pixels are packed for the
    // exact format asked for.
    auto exact = [](D3DTexture* t, D3DFORMAT f) { return t && t->format == f; };
    // Each format is tried first as a default-pool texture with a system-memory copy, then as one
    // dynamic texture. The pair is preferred because the copy can refill the drawn texture after a
    // device reset. The output pointers are set only on success.
    for (D3DFORMAT format : formats) {
        D3DTexture* a = nullptr;
        D3DTexture* b = nullptr;
        hr = D3D_CreateTexture(n, n, 0, format, D3DPOOL_DEFAULT, &a);
        if (SUCCEEDED(hr) && !exact(a, format)) hr = D3DERR_WRONGTEXTUREFORMAT;
        if (SUCCEEDED(hr)) {
            hr = D3D_CreateTexture(n, n, 0, format, D3DPOOL_SYSTEMMEM, &b);
            if (SUCCEEDED(hr) && !exact(b, format)) hr = D3DERR_WRONGTEXTUREFORMAT;
            if (SUCCEEDED(hr)) {
                a->SetName(name);
                b->SetName(copy_name);
                drawn = a;
                copy = b;
                return S_OK;
            }
        }
        if (a) a->Release();
        if (b) b->Release();
        a = nullptr;
        hr = D3D_CreateTexture(n, n, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &a);
        if (SUCCEEDED(hr) && exact(a, format)) {
            a->SetName(name);
            drawn = a;
            copy = nullptr;
            return S_OK;
        }
        if (a) a->Release();
        // Without this, a wrong format on the last try would leave a success code and the caller
        // would go on with no texture.
        if (SUCCEEDED(hr)) hr = D3DERR_WRONGTEXTUREFORMAT;
    }
    return hr;
}

// Clearing the pointer makes a second release do nothing and lets later code see that the texture
// is gone.
void release_texture(D3DTexture*& t)
{
    if (t) t->Release();
    t = nullptr;
}

// Copies a system copy wholly into its drawn texture.
void push_copy(D3DTexture* copy, D3DTexture* drawn)
{
    if (!copy || !drawn || !copy->texture2d() || !drawn->texture2d()) return;
    // UpdateTexture copies only dirty areas, so the whole surface is marked first.
    copy->texture2d()->AddDirtyRect(nullptr);
    if (IDirect3DDevice9Ex* device = D3D_GetDevice()) device->UpdateTexture(copy->texture.get(), drawn->texture.get());
}

// A GDI+ drawing surface on the main window's device context, used for measuring while a font is
// created. Its format object is also used for drawing the ASCII page, so both follow the same
// layout rules.
struct Measurer {
    std::unique_ptr<Gdiplus::Graphics> graphics;
    Gdiplus::StringFormat format{0, localize_langid()};
    HDC dc = nullptr;
    HWND window = nullptr;

    explicit Measurer(int32_t render_hint)
    {
        window = D3D_GetMainWindow();
        dc = GetDC(window);
        graphics.reset(new Gdiplus::Graphics(dc));
        prepare_graphics(*graphics, render_hint);
    }
    ~Measurer()
    {
        // The Graphics object uses the device context, so it has to go before the context is
        // released.
        graphics.reset();
        if (dc) ReleaseDC(window, dc);
    }
};

// Lays out the 95 printable ASCII glyphs in w x h; false when they do not fit.
bool layout_page(D3DFont::SSharedObject& s, Measurer& m, const Gdiplus::Font& font, int w, int h, int mono_width,
                 std::vector<Gdiplus::RectF>& boxes)
{
    // Fills rows from left to right and records each glyph's rectangle and measured box. The
    // rectangle is where it goes; the box is kept because GDI+ leaves space before the ink, which
    // Create subtracts when drawing.
    const int gap = w / 40 + 2;
    int x = 0, y = 0;
    boxes.assign(95, Gdiplus::RectF());
    for (int c = 0x20; c <= 0x7E; ++c) {
        const wchar_t ch = static_cast<wchar_t>(c);
        Gdiplus::RectF box;
        measure_text(*m.graphics, font, m.format, &ch, 1, box);
        boxes[c - 0x20] = box;
        int width = static_cast<int>(std::lround(box.Width));
        const int height = static_cast<int>(std::lround(box.Height));
        // Only the cell width is replaced; the box keeps its measured position, so drawing still
        // lines up.
        if (mono_width > 0) width = mono_width;
        // The two extra pixels leave a column on each side of the glyph, which keeps filtered
        // edges inside its own rectangle.
        const int cell = width + 2;
        // The line height only grows, and a row is closed with the tallest glyph seen so far. A
        // caller that tries another size must set it back to zero.
        s.line_height = std::max(s.line_height, height);
        if (x + cell > w) {
            x = 0;
            y += s.line_height;
        }
        if (y + s.line_height > h) return false;
        s.ascii_rects[c - 0x20] = RECT{x, y, x + cell, y + height};
        x += gap + cell;
    }
    return true;
}

} // namespace

// ---- font creation ----

HRESULT D3DFont::Create(D3DFont* handle, const D3DFontDesc& description, UINT texture_size, uint32_t flags)
{
    // Looks for an existing glyph object with the same look and builds one only when there is
    // none. The new object is registered and given to the handle at the very end, so a failure on
    // the way just destroys it, and its destructor releases the textures made so far.
    auto made = std::make_shared<SSharedObject>();
    SSharedObject& s = *made;
    s.description = description;
    s.descent_adjust = INT_MIN;
    LOGFONTW& lf = s.description.logfont;
    const int height = std::abs(lf.lfHeight);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) {
        s.render_hint = Gdiplus::TextRenderingHintSingleBitPerPixelGridFit;
        s.gamma = 0;
    } else {
        // The quality is written back into the description, so requests that differ only in the
        // kind of smoothing compare equal and share one object.
        lf.lfQuality = ANTIALIASED_QUALITY;
        s.render_hint = Gdiplus::TextRenderingHintAntiAlias;
        s.gamma = D3DFont_Gamma(height, lf.lfWeight, lf.lfQuality);
    }
    // Draw flags belong to the handle, not to the shared object, so fonts with different flags can
    // use the same glyphs.
    handle->draw_flags = flags;

    {
        SectionGuard guard(font_lock());
        auto& list = shared_list();
        std::shared_ptr<SSharedObject> found;
        for (auto& weak : list) {
            auto other = weak.lock();
            if (!other) continue;
            // A larger cache can serve a smaller request but not the reverse: an object made with
            // 512 is found for 256, while a request for 1024 builds a new one.
            const SSharedObject& o = *other;
            if (o.description.flags == s.description.flags && same_logfont(o.description.logfont, lf) &&
                o.render_hint == s.render_hint && o.gamma == s.gamma && o.texture_size >= texture_size) {
                found = other;
                break;
            }
        }
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
        if (found) {
            keep_glyph_object(found);
            handle->shared = found;
            return S_OK;
        }
    }

    SectionGuard guard(font_lock());
    s.texture_size = texture_size;
    GdiFontEntry* entry = gdi_font(lf);
    if (!entry) {
        log_hr("D3DFont::Create", E_FAIL);
        return E_FAIL;
    }
    s.descent_adjust = entry->descent_adjust;
    const Gdiplus::Font& font = *entry->font;
    Measurer m(s.render_hint);
    const bool antialias = s.render_hint != Gdiplus::TextRenderingHintSingleBitPerPixelGridFit;
    // Monospaced faces lay their ASCII glyphs out at the average width.
    const int mono_width =
        std::abs(entry->max_char_width - entry->ave_char_width) < 2 ? entry->ave_char_width : 0;

    if (s.description.flags & D3DFONT_ASCII_PAGE) {
        int edge = 128;
        std::vector<Gdiplus::RectF> boxes;
        // Doubles the edge until the page fits, up to 4096. Cells 12 wide and 20 high: at 128 the
        // gap is 5, so 7 fit in a row and 95 glyphs need 14 rows or 280 pixels; at 256 the gap is
        // 8, so 13 fit and 8 rows take 160.
        while (!layout_page(s, m, font, edge, edge, mono_width, boxes) && edge < 4096) {
            edge *= 2;
            s.line_height = 0;
        }
        wchar_t name[LF_FACESIZE + 32], copy_name[LF_FACESIZE + 32];
        swprintf(name, LF_FACESIZE + 32, L"ANSI:%s(%d)", lf.lfFaceName, height);
        swprintf(copy_name, LF_FACESIZE + 32, L"ANSI(Tmp):%s(%d)", lf.lfFaceName, height);
        HRESULT hr = create_glyph_textures(antialias, static_cast<UINT>(edge), s.ansi_texture, s.ansi_system, name,
                                           copy_name);
        Gdiplus::Bitmap* bitmap = SUCCEEDED(hr) ? scratch_bitmap(edge, edge) : nullptr;
        if (bitmap) {
            SectionGuard gdi(gdiplus_lock());
            Gdiplus::Graphics g(bitmap);
            prepare_graphics(g, s.render_hint);
            // The scratch bitmap still holds whatever was drawn last, so the area is cleared to
            // black, which reads as zero coverage.
            g.FillRectangle(gdiplus().black, 0, 0, edge, edge);
            for (int c = 0x20; c <= 0x7E; ++c) {
                const wchar_t ch = static_cast<wchar_t>(c);
                const RECT& r = s.ascii_rects[c - 0x20];
                const Gdiplus::RectF& box = boxes[c - 0x20];
                // One pixel right of the box's left edge.
                g.DrawString(&ch, 1, &font, Gdiplus::PointF(r.left + 1 - box.X, r.top - box.Y), &m.format,
                             gdiplus().white);
            }
            // Drawing has to be finished before convert_into reads the bitmap's pixels.
            g.Flush(Gdiplus::FlushIntentionSync);
            D3DTexture* target = s.ansi_system ? s.ansi_system : s.ansi_texture;
            hr = convert_into(bitmap, edge, edge, target, 0, 0, s.gamma);
            if (SUCCEEDED(hr)) push_copy(s.ansi_system, s.ansi_texture);
        } else if (SUCCEEDED(hr)) {
            hr = E_OUTOFMEMORY;
        }
        // A failed page does not fail the font. Its textures are dropped, the ASCII glyphs are
        // measured below instead, and the glyph cache is made for them.
        if (FAILED(hr)) {
            release_texture(s.ansi_texture);
            release_texture(s.ansi_system);
        }
    }
    if (!s.has_page()) {
        s.line_height = 0;
        for (int c = 0x20; c <= 0x7E; ++c) {
            const char byte = static_cast<char>(c);
            wchar_t ch = 0;
            MultiByteToWideChar(CP_THREAD_ACP, 0, &byte, 1, &ch, 1);
            Gdiplus::RectF box;
            measure_text(*m.graphics, font, m.format, &ch, 1, box);
            const int w = static_cast<int>(std::lround(box.Width)), h = static_cast<int>(std::lround(box.Height));
            // Without a page there is no position to record, so the rectangles start at zero and
            // carry only width and height.
            s.ascii_rects[c - 0x20] = RECT{0, 0, w + 2, h};
            s.line_height = std::max(s.line_height, h);
        }
    }
    // A font needs the glyph cache when its charset goes beyond ANSI, or when its ASCII page is
    // missing and the cache must serve those characters too.
    if (lf.lfCharSet != ANSI_CHARSET || !s.has_page()) {
        wchar_t name[LF_FACESIZE + 48], copy_name[LF_FACESIZE + 48];
        swprintf(name, LF_FACESIZE + 48, L"SJIS:%s(%d,%d)", lf.lfFaceName, lf.lfWidth, height);
        swprintf(copy_name, LF_FACESIZE + 48, L"SJIS(Tmp):%s(%d,%d)", lf.lfFaceName, lf.lfWidth, height);
        HRESULT hr = create_glyph_textures(antialias, texture_size, s.cache_texture, s.cache_system, name, copy_name);
        if (FAILED(hr)) {
            log_hr("D3DFont::Create", hr);
            return hr;
        }
        if (font.GetUnit() == Gdiplus::UnitWorld) {
            // Adding 0.99 before the cut rounds up: a size of 19.2 gives an advance of 20.
            s.advance = static_cast<int32_t>(font.GetSize() + 0.99f);
            s.line_advance = std::max(s.line_height, static_cast<int32_t>(font.GetHeight(m.graphics.get()) + 0.99f));
        } else {
            // lfWidth is the width of a half-width character, so a full-width one takes twice
            // that: 10 gives 20.
            s.advance = 2 * (lf.lfWidth ? lf.lfWidth : lf.lfHeight);
            s.line_advance = std::max<int32_t>(s.line_height, lf.lfHeight);
        }
        // Heavy faces draw slightly wider strokes, so each full advance gets one more pixel.
        if (lf.lfWeight > 599) s.advance += 1;
        // At least one pixel each way, because the cell sizes are divisors below and in
        // RenderGlyph.
        s.cell_height = std::max<int32_t>(1, s.line_advance);
        s.cell_width = std::max<int32_t>(1, std::max(entry->max_char_width, s.advance));
        // Slanted glyphs lean out of their box, so the cell is widened by a quarter of the width
        // of two spaces.
        if (lf.lfItalic) {
            Gdiplus::RectF box;
            if (m.graphics->MeasureString(L"  ", 2, &font, Gdiplus::PointF(0, 0), &m.format, &box) == Gdiplus::Ok)
                s.cell_width += static_cast<int32_t>(box.Width) / 4;
        }
        // Uses the texture's actual width, which need not be the size asked for. An edge of 512
        // with cells of 24 by 24 holds 21 * 21 = 441 slots.
        const UINT edge = s.cache_texture->tex_width;
        s.slot_count = (edge / static_cast<UINT>(s.cell_height)) * (edge / static_cast<UINT>(s.cell_width));
        s.slots.assign(s.slot_count, D3DFontGlyphSlot());
        s.line_height = std::max(s.line_height, s.cell_height);
    } else {
        // ASCII-only fonts still need a full advance for icons and non-printable characters.
        s.advance = std::max<int32_t>(1, lf.lfWidth * 2);
        s.line_advance = s.line_height;
    }
    // Registered only now, so a search never finds an object that is half built. The font lock has
    // been held since building began.
    shared_list().push_back(made);
    keep_glyph_object(made);
    handle->shared = made;
    return S_OK;
}

// Takes the font lock itself because the last reference may go on a path that does not hold it, as
// at the end of D3DFont::Release.
D3DFont::SSharedObject::~SSharedObject()
{
    SectionGuard guard(font_lock());
    release_texture(ansi_system);
    release_texture(cache_system);
    release_texture(ansi_texture);
    release_texture(cache_texture);
}

// Returns the index of the slot holding this text, or -1 when it has to be drawn with RenderGlyph.
// The hash makes the search quick and the full comparison guards against two texts with the same
// hash. Length counts UTF-16 units, so a surrogate pair is 2. The slot's age is not renewed.
int D3DFont::SSharedObject::FindSlot(const wchar_t* text, int length) const
{
    const uint32_t key = fnv1a(text, size_t(length) * sizeof(wchar_t));
    for (size_t i = 0; i < slots.size(); ++i) {
        const D3DFontGlyphSlot& slot = slots[i];
        if (slot.age > 0 && slot.key == key && slot.text.size() == size_t(length) &&
            std::wmemcmp(slot.text.data(), text, length) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Draws a text into one cache slot and returns its index, or -1 when there is no cache or no text.
// It does not look for an existing slot, so callers that want to reuse one ask FindSlot first.
int D3DFont::RenderGlyph(SSharedObject& s, const wchar_t* text, int length)
{
    if (!s.has_cache() || s.slots.empty() || length <= 0) return -1;
    SectionGuard guard(font_lock());
    int chosen = -1;
    for (size_t i = 0; i < s.slots.size(); ++i) {
        D3DFontGlyphSlot& slot = s.slots[i];
        // Age counts down by one with every glyph drawn, and a new slot starts at 32766, so a slot
        // falls free after that many later draws. The first free slot is taken.
        if (slot.age > 0) --slot.age;
        if (chosen < 0 && slot.age == 0) chosen = static_cast<int>(i);
    }
    // With no free slot, the one with the lowest age gives way and its old glyph is overwritten.
    if (chosen < 0) {
        chosen = static_cast<int>(std::min_element(s.slots.begin(), s.slots.end(), [](const auto& a, const auto& b) {
                                      return a.age < b.age;
                                  }) - s.slots.begin());
    }
    // Must follow the same grid as slot_count in Create. With 21 columns of 24 by 24 cells, slot
    // 22 is column 1, row 1, at (24, 24).
    const int columns = std::max<int>(1, static_cast<int>(s.cache_texture->tex_width) / s.cell_width);
    const int cx = (chosen % columns) * s.cell_width, cy = (chosen / columns) * s.cell_height;

    GdiFontEntry* entry = gdi_font(s.description.logfont);
    float advance = static_cast<float>(s.advance);
    D3DFontGlyphSlot& slot = s.slots[chosen];
    // The slot gets its text, rectangle and full advance before any drawing, so the early returns
    // below still hand back a filled slot.
    slot.age = 32766;
    slot.text.assign(text, length);
    slot.key = fnv1a(text, size_t(length) * sizeof(wchar_t));
    slot.rect = RECT{cx, cy, cx + s.cell_width, cy + s.cell_height};
    slot.advance = advance;
    if (!entry) return chosen;

    SectionGuard gdi(gdiplus_lock());
    Gdiplus::Bitmap* bitmap = scratch_bitmap(s.cell_width, s.cell_height);
    if (!bitmap) return chosen;
    Gdiplus::Graphics g(bitmap);
    prepare_graphics(g, s.render_hint);
    Gdiplus::StringFormat format(0, localize_langid());
    const Gdiplus::Font& font = *entry->font;
    const float height = static_cast<float>(std::abs(s.description.logfont.lfHeight));
    // A shift to the left when the factor is positive, to take up the space GDI+ puts before the
    // glyph.
    const float offset = -height * localize_glyph_offset_factor();
    Gdiplus::RectF box;
    const bool measured =
        g.MeasureString(text, length, &font, Gdiplus::PointF(0, 0), &format, &box) == Gdiplus::Ok;
    if (iswspace(text[0])) {
        // Proportional fonts use the measured width of a space, up to the full advance. Otherwise
        // an ASCII space takes half the advance, so 10 of 20, and other white space takes all of
        // it.
        if (s.proportional() && measured) advance = std::min(std::floor(box.Width), static_cast<float>(s.advance));
        else advance = (length == 1 && text[0] == L' ') ? s.advance / 2.0f : static_cast<float>(s.advance);
    } else if (measured) {
        const bool one_code_point = length == 1 || (length == 2 && IS_SURROGATE_PAIR(text[0], text[1]));
        // A single character loses the shift on both sides: a box of 26.7 with an offset of -3
        // gives 20. Longer texts keep their full width. Either way the advance is capped at the
        // font's own.
        const float w = one_code_point ? std::floor(box.Width + 2 * offset) : box.Width;
        advance = std::min(w, static_cast<float>(s.advance));
    }
    slot.advance = advance;
    g.FillRectangle(gdiplus().black, 0, 0, s.cell_width, s.cell_height);
    // The layout starts left of the cell by the offset, so it is widened by the same amount;
    // otherwise the text could be wrapped or cut at the right.
    const float layout_width = (measured ? box.Width : static_cast<float>(s.cell_width)) + (offset < 0 ? -offset : 0);
    g.DrawString(text, length, &font, Gdiplus::RectF(offset, 0, layout_width, static_cast<float>(s.cell_height)),
                 &format, gdiplus().white);
    g.Flush(Gdiplus::FlushIntentionSync);
    D3DTexture* target = s.cache_system ? s.cache_system : s.cache_texture;
    // Marks just this slot's rectangle and leaves the upload to font_push_cache. A dynamic texture
    // was written directly and needs neither.
    if (SUCCEEDED(convert_into(bitmap, s.cell_width, s.cell_height, target, cx, cy, s.gamma)) && s.cache_system) {
        s.cache_system->texture2d()->AddDirtyRect(&slot.rect);
        s.cache_dirty = 1;
    }
    return chosen;
}

// Default-pool textures may lose their contents in a reset, so both are refilled from the system
// copies. The whole cache is sent, so no single glyph is left waiting and the dirty mark can go.
// Fonts with one dynamic texture have no copy and are passed over.
void D3DFont::OnDeviceReset(int, int, void*)
{
    SectionGuard guard(font_lock());
    for (auto& weak : shared_list()) {
        auto s = weak.lock();
        if (!s) continue;
        push_copy(s->ansi_system, s->ansi_texture);
        push_copy(s->cache_system, s->cache_texture);
        s->cache_dirty = 0;
    }
}

HRESULT D3D_CreateFont(D3DFont** out, const D3DFontDesc& description, UINT texture_size)
{
    D3DFontDesc desc = description;
    // The low three flag bits describe the glyphs and take part in sharing; the rest only affect
    // drawing and go to the handle. Mixing them would give each drawing style its own textures.
    const uint32_t draw_flags = desc.flags & ~7u;
    desc.flags &= 7u;
    LOGFONTW& lf = desc.logfont;
    int height = std::abs(lf.lfHeight);
    // A height of 20 with scale 1.5 becomes 30, cut to a whole number. It is stored as a positive
    // value, so requests for 20 and -20 find the same glyph object.
    if (desc.scale > 0) height = static_cast<int>(height * desc.scale);
    lf.lfHeight = height;
    // A width left at zero becomes half the height, the usual half-width shape, because Create
    // takes its full advance from lfWidth for some fonts.
    if (lf.lfWidth == 0) lf.lfWidth = std::max(1, height / 2);
    if (lf.lfQuality != NONANTIALIASED_QUALITY) lf.lfQuality = ANTIALIASED_QUALITY;
    if (desc.flags & D3DFONT_DETECT_PITCH) {
        // The bit is cleared once handled, so a font whose pitch was detected shares glyphs with
        // one whose caller named the pitch.
        desc.flags &= ~D3DFONT_DETECT_PITCH;
        if (!(desc.flags & D3DFONT_PROPORTIONAL)) {
            SectionGuard guard(font_lock());
            const OUTLINETEXTMETRICA* otm = outline_metrics(lf);
            // TMPF_FIXED_PITCH set means a variable-pitch font.
            if (otm && (otm->otmTextMetrics.tmPitchAndFamily & TMPF_FIXED_PITCH)) desc.flags |= D3DFONT_PROPORTIONAL;
        }
    }
    if (texture_size == 0) texture_size = D3DFont_AutoTextureSize(height, desc.flags);

    D3DFont* handle = new (std::nothrow) D3DFont();
    *out = handle;
    if (!handle) return E_OUTOFMEMORY;
    {
        SectionGuard guard(font_lock());
        font_list().push_back(handle);
    }
    return D3DFont::Create(handle, desc, texture_size, draw_flags);
}

void D3DFont::Release()
{
    // Only the last reference goes further. The object deletes itself at the end, so nothing may
    // touch the font after that call.
    if (--refcount > 0) return;
    {
        SectionGuard guard(font_lock());
        icon_atlas.reset();
        auto& list = font_list();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // Drops this font's share only. The glyph object lives on if another font or the kept list
    // still holds it.
    shared.reset();
    delete this;
}

void ReleaseAllFonts()
{
    SectionGuard guard(font_lock());
    while (!font_list().empty()) {
        D3DFont* f = font_list().front();
        // Forces each font to its last reference, so Release deletes it however many holders
        // remain; their pointers are no longer valid. Release also removes the font from the list,
        // which is what ends the loop.
        f->refcount = 1;
        f->Release();
    }
    // Cleared after the fonts, so the kept glyph objects lose their last holders and release their
    // textures.
    kept_glyph_objects().clear();
    D3D_ResetUserIcon();
    user_icon_table().clear();
}

size_t D3D_FontCount()
{
    SectionGuard guard(font_lock());
    return font_list().size();
}

// Counts living objects only, including those kept after their last font has gone, so it can be
// above zero with no fonts left.
size_t D3D_SharedFontObjectCount()
{
    SectionGuard guard(font_lock());
    return static_cast<size_t>(std::count_if(shared_list().begin(), shared_list().end(),
                                             [](const auto& w) { return !w.expired(); }));
}
