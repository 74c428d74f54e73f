// What the font layer needs to make a font: the GDI description, how to space it and a height
// scale. The language data builds these for each role; the graphics font layer takes them.
#pragma once

#include <windows.h>

#include <cstdint>

struct D3DFontDesc {
    LOGFONTW logfont{};
    std::uint32_t flags = 0;  // 2 proportional, 4 let the font layer decide from the pitch
    float scale = 0;          // > 0: the height is multiplied by it
};
static_assert(sizeof(D3DFontDesc) == 100);
