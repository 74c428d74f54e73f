// Inline markup of drawn text: colour tags in square brackets ([RRGGBB], [AARRGGBB], [] for the
// base colour), icon tags in braces ({n}, hexadecimal) and, when enabled, transform tags in
// angle brackets (<a>, <a:d>, <a:x,y>, <> to end). Pure text logic, shared by drawing, measuring
// and the markup stripper; no device needed.
#pragma once
#include <cstddef>
#include <cstdint>

// The closing character of a tag opened by `opener` under the draw flags, or 0.
int D3DFont_QualifySelector(uint32_t flags, int opener);

// The colour a colour tag's inside [begin, end) selects, given the base colour and flags.
uint32_t D3DFont_ColourTag(const wchar_t* begin, const wchar_t* end, uint32_t base_colour, uint32_t flags);

// The icon number of an icon tag's inside, or -1 when it holds no hexadecimal number.
int D3DFont_IconTag(const wchar_t* begin, const wchar_t* end);

// A transform tag: angle in radians and the move in percent of the font height.
struct D3DTextTransform {
    bool active = false;
    float angle = 0;
    float dx_percent = 0, dy_percent = 0;
};
// Reads a transform tag's inside; an empty tag ends the transform (active false).
D3DTextTransform D3DFont_TransformTag(const wchar_t* begin, const wchar_t* end);

// Copies the displayable characters of a marked-up text into dest (at most capacity - 1 of
// them, terminated); tags are dropped and each line break is written as "\n". Returns dest.
wchar_t* StripTextMarkup(wchar_t* dest, size_t capacity, const wchar_t* begin, const wchar_t* end, uint32_t flags);
