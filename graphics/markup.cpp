// Inline markup: tag selection and parsing, and the markup stripper.
#include "graphics/markup.h"

#include <cmath>
#include <cwctype>

#include "graphics/font.h"
#include "graphics/private/graphics_local.h"

using namespace gfx;

namespace {

int hex_value(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Hexadecimal number at the start of [begin, end); false when there is no digit.
bool read_hex(const wchar_t* begin, const wchar_t* end, uint32_t& value)
{
    // Reading stops at the first other character, so "12G" gives 0x12. Beyond eight digits the
    // leading ones are shifted out.
    value = 0;
    bool any = false;
    for (const wchar_t* p = begin; p < end; ++p) {
        const int v = hex_value(*p);
        if (v < 0) break;
        value = (value << 4) | static_cast<uint32_t>(v);
        any = true;
    }
    return any;
}

// A decimal integer with an optional sign; advances p.
bool read_int(const wchar_t*& p, const wchar_t* end, int& value)
{
    while (p < end && *p == L' ') ++p;
    bool negative = false;
    if (p < end && (*p == L'+' || *p == L'-')) negative = *p++ == L'-';
    long long v = 0;
    bool any = false;
    while (p < end && *p >= L'0' && *p <= L'9') {
        // Once the value has nine digits, further digits are consumed but ignored. The largest
        // result is 999999999, which fits an int.
        if (v < 100000000) v = v * 10 + (*p - L'0');
        ++p;
        any = true;
    }
    value = static_cast<int>(negative ? -v : v);
    return any;
}

} // namespace

// A result of 0 means that the character opens no tag under these flags.
int D3DFont_QualifySelector(uint32_t flags, int opener)
{
    if (flags & D3DTEXT_NO_MARKUP) return 0;
    if (opener == L'[') return L']';
    if (opener == L'{') return L'}';
    if (opener == L'<' && (flags & D3DTEXT_TRANSFORM_TAGS)) return L'>';
    return 0;
}

uint32_t D3DFont_ColourTag(const wchar_t* begin, const wchar_t* end, uint32_t base_colour, uint32_t flags)
{
    uint32_t value = 0;
    if ((flags & D3DTEXT_FIXED_COLOUR) || begin == end || !read_hex(begin, end, value)) return base_colour;
    // Values below 0x1000000 count as having no alpha and become opaque, so [FF0000] reads as
    // 0xFFFF0000.
    if (value < 0x1000000) value |= 0xFF000000;
    // The tag's alpha is scaled by the base alpha, so fading the base fades tagged text too. With
    // 0x80 in both, 128 * 128 / 255 gives 64, or 0x40.
    const uint32_t alpha = (value >> 24) * (base_colour >> 24) / 255;
    return (alpha << 24) | (value & 0x00FFFFFF);
}

int D3DFont_IconTag(const wchar_t* begin, const wchar_t* end)
{
    uint32_t value = 0;
    // Larger numbers would turn negative as an int and could be mistaken for the -1 of a failed
    // read.
    if (!read_hex(begin, end, value) || value > 0x7FFFFFFF) return -1;
    return static_cast<int>(value);
}

// Reads "90:10,-5" as a quarter turn with dx 10 and dy -5, and "90:10" as dx 0 and dy 10. An
// inside without a leading number gives an inactive transform, like the empty tag.
D3DTextTransform D3DFont_TransformTag(const wchar_t* begin, const wchar_t* end)
{
    D3DTextTransform t;
    const wchar_t* p = begin;
    int angle = 0;
    if (begin == end || !read_int(p, end, angle)) return t;
    t.active = true;
    t.angle = static_cast<float>(angle) * 3.14159265358979f / 180.0f;
    while (p < end && *p == L' ') ++p;
    if (p < end && *p == L':') {
        ++p;
        int first = 0, second = 0;
        if (read_int(p, end, first)) {
            while (p < end && *p == L' ') ++p;
            if (p < end && *p == L',') {
                ++p;
                // The result is not checked: read_int sets 0 when no digits follow, so "0:5,"
                // moves by 5 along x only.
                read_int(p, end, second);
                t.dx_percent = static_cast<float>(first);
                t.dy_percent = static_cast<float>(second);
            } else {
                // A single distance moves along y.
                t.dy_percent = static_cast<float>(first);
            }
        }
    }
    return t;
}

wchar_t* StripTextMarkup(wchar_t* dest, size_t capacity, const wchar_t* begin, const wchar_t* end, uint32_t flags)
{
    if (!dest || capacity == 0) return dest;
    size_t used = 0;
    // Appends up to count characters, keeping one place free for the terminator, and tells whether
    // there is room for more.
    auto put = [&](const wchar_t* from, size_t count) {
        for (size_t i = 0; i < count && used + 1 < capacity; ++i) dest[used++] = from[i];
        return used + 1 < capacity;
    };
    if (begin) {
        const int length = end ? static_cast<int>(end - begin) : -1;
        ForEachGraphemeEx(
            begin, length, [&](const GraphemeSegment& g) { return put(begin + g.begin, size_t(g.end - g.begin)); },
            [&](const GraphemeSegment&) { return put(L"\n", 1); },
            [flags](int c) { return D3DFont_QualifySelector(flags, c); }, GRAPHEME::GroupCallback());
    }
    // In range even for a full buffer, as put stops at capacity - 1. A null begin ends up here
    // with an empty string.
    dest[used] = 0;
    return dest;
}
