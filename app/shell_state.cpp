// The shell's operations behind the engine's host table.
#include "app/shell_state.h"

#include "app/cursor.h"
#include "app/frame_step.h"
#include "app/graphics_switches.h"

namespace tovel::shell {

// The leading :: in the body picks the global function; without it the call would find this one
// again and recurse without end.
void ApplyTextureFilter(std::int32_t min_kind, std::int32_t mag_kind, std::int32_t last_sampler)
{
    ::ApplyTextureFilter(min_kind, mag_kind, last_sampler);
}

void PollPadSystemButton() { ::PollPadSystemButton(); }

void SetCursorType(std::int32_t shape) { ::SetCursorType(shape); }
std::int32_t current_cursor_type() { return RequestedCursorType(); }

void clear_pending_settings() {}

void install_host_functions()
{
    host::functions_t functions;
    functions.apply_texture_filter = &ApplyTextureFilter;
    functions.poll_pad_system_button = &PollPadSystemButton;
    functions.set_cursor_type = &SetCursorType;
    functions.current_cursor_type = &current_cursor_type;
    functions.clear_pending_settings = &clear_pending_settings;
    host::install(functions);
}

void reset_shell_state()
{
    // The operations go in after the reset, so they are in place whatever the reset did to the
    // host's table.
    host::reset();
    install_host_functions();
}

} // namespace tovel::shell
