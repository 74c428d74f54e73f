// Stand-in for the input layer until the devices are read: the state block exists and counts
// polls, but nothing fills it from a device.
#include "input_audio/input/input_state.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <windows.h>

void DIApplication::Poll(std::uint32_t)
{
    std::memcpy(previous_pad, pad, sizeof pad);
    ++poll_counter;
}

void DIApplication::SyncKeyState(bool clear)
{
    if (clear)
        std::memset(keys, 0, sizeof keys);
}

bool DIApplication::pad_went_down(int index) const
{
    if (index < 0 || index >= 128)
        return false;
    return (pad[index] & 0x80) && !(previous_pad[index] & 0x80);
}

namespace tovel::input {

std::int32_t key_clear_switch = 0;

DIApplication& di_application()
{
    static DIApplication app;
    return app;
}

int input_device_mode() { return 0; }

std::vector<key_binding_t*>& key_binding_stack()
{
    static std::vector<key_binding_t*> stack;
    return stack;
}

std::uint8_t key_twin(std::uint8_t key)
{
    switch (key) {
    case VK_CONTROL: return VK_LCONTROL;
    case VK_SHIFT: return VK_LSHIFT;
    case VK_MENU: return VK_LMENU;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
    }
}

void reset_input_state()
{
    di_application() = DIApplication{};
    key_binding_stack().clear();
    key_clear_switch = 0;
}

} // namespace tovel::input

namespace tovel::input_info {

input_inf_t::cursor_t::cursor_t()
    : x(std::numeric_limits<float>::quiet_NaN()), y(std::numeric_limits<float>::quiet_NaN())
{
}

void input_inf_t::cursor_t::update(int) { read_stamp = stamp; }

} // namespace tovel::input_info
