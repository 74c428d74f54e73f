// Where the logical mouse cursor of a mode comes from: the system pointer's client pixel over the
// game area, mapped onto the logical screen, and the program-wide source it is read through.
// Plain types only: the engine installs a source that asks the window system.
// Main thread only.
#pragma once

#include <cstdint>

#include "input_audio/input/input_state.h"

namespace tovel::input_info {

// The logical screen the game area shows, letter-boxed in the window's client area.
constexpr float logical_screen_width = 1280.0f;
constexpr float logical_screen_height = 720.0f;

// The system pointer in client pixels of the main window, and the game area there.
struct pointer_t {
    std::int32_t x = 0, y = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct cursor_position_t {
    float x, y;
    bool inside;
};

// The centre of the pointer's client pixel in logical screen units; inside when the pixel lies in
// the game area. An empty game area leaves the client position (+ 0.5).
cursor_position_t map_pointer(const pointer_t& pointer);

// Puts the cursor at the pointer; its stamp moves only when the position or inside changed.
void place_cursor(input_inf_t::cursor_t& cursor, const pointer_t& pointer);

// Reads the system pointer; false when there is none to read (no main window yet).
using pointer_source_t = bool (*)(pointer_t& out);
// Where every cursor's update reads the system pointer from; null reads nothing, so cursors keep
// their place.
void set_pointer_source(pointer_source_t source);

} // namespace tovel::input_info
