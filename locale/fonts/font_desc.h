// The font description of every font of the program, by role: which face, weight, character set,
// pitch and quality each role gets from the current language's font lists (each list names its
// faces in order of preference; the last one is taken without a test). Each role is built once,
// on first use, and kept for the run; users copy a description before changing its height.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "locale/fonts/d3d_font_desc.h"
#include "locale/language/localize_info.h"


// Normal and bold, antialiased; normal and bold, not antialiased. Index (bold ? 1 : 0) +
// (antialiased ? 0 : 2).
struct D3DFontDescSet {
    D3DFontDesc variants[4];
};

struct FontFaceChoice {
    std::wstring face;  // empty: let GDI choose from pitch, family and character set
    std::int32_t weight = 400;
    float scale = 1.0f;
};

FontFaceChoice ChooseFontFace(const INTERNATIONAL::FontFaceList& list);
// The two-choice form builds the antialiased variants from a and the others from b.
D3DFontDescSet BuildFontDescSet(std::uint8_t charset, std::uint8_t pitch_and_family, std::uint32_t flags,
                                const FontFaceChoice& a, const FontFaceChoice& b);
D3DFontDescSet BuildFontDescSetFromList(std::uint8_t charset, std::uint8_t pitch_and_family, std::uint32_t flags,
                                        const INTERNATIONAL::FontFaceList& list);

const D3DFontDesc* GetArialFontDesc();
const D3DFontDesc* BuildLanguageFontDesc();      // monospace
const D3DFontDesc* GetFixedFontDesc();           // console
const D3DFontDesc* GetDefaultMessageFontDesc();  // proportional
const D3DFontDesc* GetDefaultMenuFontDesc();     // condensed
const D3DFontDesc* GetDialogFontDesc();          // one description
const D3DFontDesc* GetMessageFontDesc();
// The message font of the language, or an upright 22-pixel font of GDI's choice without one.
const D3DFontDesc& MessageFontDescOrDefault();
const D3DFontDesc* GetMenuFontDesc();
const D3DFontDesc* GetInterfaceFontDesc();
// The "monostep" faces, null-terminated.
const wchar_t* const* GetMonostepFaceNames();
