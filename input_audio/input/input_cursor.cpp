// The mouse cursor record of a mode. The core that owns it moves the position and raises `stamp`;
// reading the position marks that stamp as seen.
#include "input_audio/input/input_cursor.h"

#include <cmath>
#include <limits>

namespace tovel::input_info {

namespace {

pointer_source_t pointer_source = nullptr;

bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

} // namespace

void set_pointer_source(pointer_source_t source) { pointer_source = source; }

cursor_position_t map_pointer(const pointer_t& p)
{
    const bool inside = p.left <= p.x && p.x < p.right && p.top <= p.y && p.y < p.bottom;
    const float cx = static_cast<float>(p.x) + 0.5f, cy = static_cast<float>(p.y) + 0.5f;
    const std::int64_t width = std::int64_t(p.right) - p.left, height = std::int64_t(p.bottom) - p.top;
    if (width <= 0 || height <= 0)
        return {cx, cy, inside};
    return {(cx - static_cast<float>(p.left)) * logical_screen_width / static_cast<float>(width),
            (cy - static_cast<float>(p.top)) * logical_screen_height / static_cast<float>(height), inside};
}

void place_cursor(input_inf_t::cursor_t& cursor, const pointer_t& pointer)
{
    const cursor_position_t at = map_pointer(pointer);
    if (same(at.x, cursor.x) && same(at.y, cursor.y) && at.inside == cursor.inside)
        return;
    cursor.x = at.x;
    cursor.y = at.y;
    cursor.inside = at.inside;
    // The stamp wraps past its largest value to 1, never back to a value a fresh reader holds.
    cursor.stamp = cursor.stamp == std::numeric_limits<std::int32_t>::max() ? 1 : cursor.stamp + 1;
}

input_inf_t::cursor_t::cursor_t()
    : x(std::numeric_limits<float>::quiet_NaN()), y(std::numeric_limits<float>::quiet_NaN())
{
}

// `how` is 0 in a frame pass and -1 when the registry reads the position, which also marks the
// stamp as seen.
void input_inf_t::cursor_t::update(int how)
{
    pointer_t pointer;
    if (pointer_source && pointer_source(pointer))
        place_cursor(*this, pointer);
    if (how == -1)
        read_stamp = stamp;
}

} // namespace tovel::input_info
