// The cell texts of the operation guide, the table of the game's controls: one row per action
// (the row ids are battle texts of text id 0), column 0 the action's name, column 1 a second
// text, column 2 the keyboard keys and column 3 the pad buttons bound to it, read from the key
// configuration. The scripts read the same cells through _BTL_GetInputKeyText.
//
// Game thread only.
#pragma once

#include <cstdint>

#include "foundation/strings/shared_string.h"

namespace tovel::Interface {

// The rows of the table in the order they are drawn: 323 is the header (column titles), 330 is
// kept in the texts but not drawn.
inline constexpr std::int32_t guide_rows[12] = {323, 324, 325, 326, 327, 328, 329, 331, 332, 333, 334, 335};

// The label of a binding of the key configuration for one device kind (1 keyboard, 2 pad); empty
// when nothing is bound.
shared_wstring binding_text(std::int32_t kind, std::int32_t code);

// The text of one cell (column 0 to 3). combine 1 or 2 adds the direction keys' row to the
// keyboard and pad cells of rows 328 and 329 (1: the direction row's name, 2: its keys of the
// same device); strip cuts everything from the first "/" on. An empty cell is "-".
shared_wstring guide_key_text(std::int32_t row, std::int32_t column, std::int32_t combine, bool strip);

} // namespace tovel::Interface
