// The shortcut inputs from the key configuration and the pad.
#include "camp/core/shortcut_input.h"

#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "input_audio/input/key_config.h"

namespace tovel::camp {

namespace {

// The key configuration's slots of the ten shortcut bindings.
constexpr int first_shortcut_binding = 15;
constexpr std::int32_t slot_count = 10;

// The poll whose shortcut presses are held; 0 (never a poll's count) for none.
std::int32_t held_poll = 0;

std::int32_t current_poll() { return input::di_application().pollCount; }

} // namespace

void hold_shortcuts_this_poll() { held_poll = current_poll(); }

std::int32_t pad_shortcut_slot(std::int32_t flag_code)
{
    if (flag_code != 1 && flag_code != 2)
        return -1;
    const ::input::InputState& s = ::input::GetInputState();
    static constexpr std::int32_t slots[2][6] = {{0, 1, 2, 3, 4, 4}, {5, 6, 7, 8, 9, 9}};
    for (int button = 0; button < 6; ++button) {
        const std::uint8_t now = s.pad.rgbButtons[button];
        if ((now & 0x80) != 0 && now != s.padPrev.rgbButtons[button])
            return slots[flag_code - 1][button];
    }
    return -1;
}

std::int32_t shortcut_slot_pressed()
{
    if (held_poll != 0 && held_poll == current_poll())
        return -1;
    const std::int32_t flag_code = input::input_device_mode();
    data::KEYCFG& config = data::KEYCFG::instance();
    data::KEYCFG::enables_t enables;
    enables.pad = flag_code == 0;
    for (std::int32_t slot = 0; slot < slot_count; ++slot)
        if (config.slot(first_shortcut_binding + slot).test_binding(enables, false).fired)
            return slot;
    const DIApplication* device = DIApplication::Get();
    const bool has_pad = device && device->padDevice;
    if (has_pad || ::input::GetInputState().hasXInput)
        return pad_shortcut_slot(flag_code);
    return -1;
}

} // namespace tovel::camp
