// Shared between the font units: the font lock and the user-icon table.
#pragma once
#include <windows.h>

#include <map>
#include <memory>

#include "graphics/font.h"

namespace gfx {
CRITICAL_SECTION& font_lock();
// descent_adjust of a glyph object, computed through the GDI+ font cache when not yet known.
int32_t font_descent_adjust(D3DFont::SSharedObject& s);
// Copies pending glyph-cache changes from the system copy to the drawn texture.
void font_push_cache(D3DFont::SSharedObject& s);
// Icon atlases by id; guarded by the font lock.
std::map<int, std::shared_ptr<D3DFont_UserIcon>>& user_icon_table();
} // namespace gfx
