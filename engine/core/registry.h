// The registry of live cores and the mouse cursor. The most recently raised core is on top; its
// logical cursor answers where the mouse is. Once per frame pass the registry picks the cursor
// shape: the newest live request's shape, else the arrow once the mouse has moved, else none.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/host/host.h"
#include "engine/core/frame_record.h"
#include "input_audio/input/frame_input.h"
#include "input_audio/input/input_cursor.h"

namespace tovel::core {

class core_t;

struct cursor_position_t {
    float x;
    float y;
    bool inside;
};

// Moves a listed core to the top; false when it is not listed.
bool core_registry_raise(const core_t& core);
// Raises the core, or lists it on top when it is not listed yet.
void core_registry_enter(const std::shared_ptr<core_t>& core);
// The current game core: the most recently raised live one; empty when none lives.
std::shared_ptr<core_t> core_registry_top();
// The top core's cursor; with no live core, the system pointer over the game area.
cursor_position_t core_registry_cursor_position();
// Reads the system pointer in client pixels of the main window (screen pixels while there is no
// main window) with the game area; false when there is no main window. Every core's cursor
// reads through it.
bool core_registry_read_pointer(input_info::pointer_t& out);
// Keeps one reading of the system pointer while it lives (a core step holds one): the first read
// asks the system and the later ones, a boosted step's extra passes and the registry's own, get
// the same point, as asking costs Wine several server round trips. It is the frame's reading
// (tovel::input::FrameInput): a hold begun or ended drops it, so a step run inside another's
// pass, and the outer one after it, read afresh.
class pointer_hold_t {
public:
    pointer_hold_t() = default;
    pointer_hold_t(const pointer_hold_t&) = delete;
    pointer_hold_t& operator=(const pointer_hold_t&) = delete;

private:
    tovel::input::FrameInput frame_;
};
// Moves the system pointer to a screen pixel (SetCursorPos); the next read asks the system again.
// The game moves the pointer only through this.
bool core_registry_move_pointer(int screen_x, int screen_y);
// A cursor shape request; it holds while the caller keeps the token.
std::shared_ptr<CSRTYPE> core_registry_push_cursor_type(CSRTYPE shape);
void core_registry_refresh_cursor();
// Picks the cursor shape for a frame pass of a core.
void core_registry_update_cursor(const frame_record_t& record);

// For tests: the shape last set, whether a request decides it, whether a position is parked.
std::int32_t core_registry_shape();
bool core_registry_requested();
bool core_registry_parked();
// Forgets every core and the cursor state (tests).
void core_registry_reset();

} // namespace tovel::core
