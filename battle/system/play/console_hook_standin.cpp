// The least body of the battle's developer console until the console is built: no listeners, and
// only its last duty, the cancel input that ends a battle made escapable with result 1 ("se002").
#include <cstdint>

#include "battle/system/play/console_hook.h"
#include "battle/system/play/main_object.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/sound/sound_play.h"

namespace tovel::battle {

namespace {

bool went_down(uint8_t now, uint8_t before)
{
    return (now & 0x80) != 0 && now != before;
}

// Escape, the right mouse button, or pad button 2 while the pad mode is 0.
bool cancel_input_went_down()
{
    const auto& s = ::input::GetInputState();
    if (went_down(s.keys[0x1B], s.prevKeys[0x1B]))
        return true;
    if (went_down(s.mouseNow.buttons[1], s.mousePrev.buttons[1]))
        return true;
    return ::input::input_device_mode() == 0 && went_down(s.pad.rgbButtons[1], s.padPrev.rgbButtons[1]);
}

} // namespace

void make_console_listeners(main_t&) {}

bool battle_debug_console(main_t& main, inputter::state_t& record)
{
    if (!record.input_enabled || data::latest_result().get().result != -1)
        return false;
    if (!main.system->first_flag || !cancel_input_went_down())
        return false;
    record.input_enabled = 0;
    sound::play(L"se002", 1.0f, 0.0f);
    data::latest_result().edit().result = 1;
    main.remove_self();
    return true;
}

} // namespace tovel::battle
