/*
 * Passes the menu toolkit's requests on to the shell through one process-wide record of settings
 * and function pointers. Each helper checks its pointer before calling it. While the pointer is
 * null, the helper does nothing, gives a fixed answer, or asks the program clock or the input
 * object.
 */
#include "ui/ui_host.h"

#include "foundation/platform/clock.h"
#include "input_audio/input/input_state.h"

namespace ui {

host_t& host()
{
    static host_t h;
    return h;
}

void reset_host() { host() = host_t{}; }

bool pointer_position(POINT& out)
{
    if (host().pointer_position && host().pointer_position(out))
        return true;
    // The output is filled on failure too, since queue_pointer ignores the result.
    out = POINT{LONG(0x80000000), LONG(0x80000000)};
    return false;
}

void set_cursor_type(int shape)
{
    if (host().set_cursor_type)
        host().set_cursor_type(shape);
}

int requested_cursor_type() { return host().requested_cursor_type ? host().requested_cursor_type() : 0; }

void set_glide_target(int x, int y)
{
    if (host().set_glide_target)
        host().set_glide_target(x, y);
}

bool glide_pending() { return host().glide_pending && host().glide_pending(); }

double now_seconds() { return host().clock ? host().clock() : GetClockSeconds(); }

bool input_present() { return host().input_present ? host().input_present() : DIApplication::Get() != nullptr; }

bool pad_present()
{
    if (host().pad_present)
        return host().pad_present();
    DIApplication* d = DIApplication::Get();
    return d && (d->padDevice || d->hasXInput);
}

} // namespace ui
