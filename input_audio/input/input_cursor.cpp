// The mouse cursor record of a mode. The core that owns it moves the position and raises `stamp`;
// reading the position marks that stamp as seen.
#include "input_audio/input/input_state.h"

#include <limits>

namespace tovel::input_info {

input_inf_t::cursor_t::cursor_t()
    : x(std::numeric_limits<float>::quiet_NaN()), y(std::numeric_limits<float>::quiet_NaN())
{
}

void input_inf_t::cursor_t::update(int) { read_stamp = stamp; }

} // namespace tovel::input_info
