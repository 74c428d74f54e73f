// The message font cache: the current message window's own font, and up to four further fonts
// for text whose style differs from it (backlog records keep the style of the window that showed
// them). Fonts are D3DFont handles; each entry holds one reference.
//
// Main thread only.
#pragma once

#include "locale/fonts/d3d_font_desc.h"

struct D3DFont;

// Equal flags, height, weight, italic, underline, strike-out and face; a height of 0 in a stands
// for the current window font's height.
bool FontStyleEquals(const D3DFontDesc& a, const D3DFontDesc& b);
// Gives the current window a font from the default message style when it has none.
void EnsureMessageFont();
// After the player changed the message font: the current window gets the new font (the old one
// stays when the new one cannot be made).
void RecreateMessageFont();
// A new font (one reference for the caller) of a style that differs from the window font's; null
// when the window has no font or the style is the window font's.
D3DFont* CreateStyleFont(const D3DFontDesc& style);
// A cached font of the style (borrowed), marked used now; null when none.
D3DFont* FindCachedFont(const D3DFontDesc& style);
// Adds a font to the cache (the cache takes the caller's reference).
void AddCachedFont(D3DFont* font, const D3DFontDesc& style);
// Releases the least recently used fonts until at most four stay.
void TrimFontCache();
void ReleaseFontCache();
size_t FontCacheSize();
// Clock seconds the cache marks uses with (tests give their own).
void SetFontCacheClock(double (*clock)());
