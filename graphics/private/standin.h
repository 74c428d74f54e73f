// STAND-IN: small private copies of localisation services the graphics layer calls (grapheme
// walking and the current language's fields). They live in their own namespace so that they
// never clash with the real services, and are removed once the localisation folder has them.
#pragma once
#include <windows.h>

#include <functional>

namespace graphics_standin {

struct GraphemeSegment { int begin; int end; };
using GraphemeCallback = std::function<bool(const GraphemeSegment&)>;
using GroupSelector = std::function<int(int)>;
using GroupCallback = std::function<bool(int, const GraphemeSegment&)>;
// Walks text by graphemes (a base character with its combining marks) and reports line breaks
// (CR, LF, CR LF) and bracketed groups picked by the selector; a doubled opener is text.
int ForEachGraphemeEx(const wchar_t* text, int length, const GraphemeCallback& grapheme,
                      const GraphemeCallback& line_break, const GroupSelector& selector,
                      const GroupCallback& group);

// The current language record's fields the font layer reads.
LANGID localize_langid();
UINT localize_codepage();
float localize_glyph_offset_factor();

} // namespace graphics_standin
