// The least body of the battle's main object until the running battle is built: the escape input.
#include <memory>

#include "battle/system/play/main_object.h"
#include "battle/system/system.h"
#include "data/game_state.h"
#include "engine/core/core.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/sound/sound_play.h"

namespace tovel::battle {

namespace {

constexpr int escape_key = 0x1B;

bool went_down(uint8_t now, uint8_t before)
{
    return (now & 0x80) != 0 && now != before;
}

} // namespace

bool cancel_input_went_down()
{
    const auto& s = ::input::GetInputState();
    if (went_down(s.keys[escape_key], s.prevKeys[escape_key]))
        return true;
    if (went_down(s.mouseNow.buttons[1], s.mousePrev.buttons[1]))
        return true;
    return ::input::input_device_mode() == 0 && went_down(s.pad.rgbButtons[1], s.padPrev.rgbButtons[1]);
}

main_t::main_t(system_t& battle) : battle_(&battle) {}

std::shared_ptr<main_t> main_t::make(system_t& battle)
{
    auto made = std::make_shared<main_t>(battle);
    core::own(battle.owned(), made);
    battle.input_nodes().push(std::static_pointer_cast<inputter::node_t>(made));
    return made;
}

bool main_t::input(inputter::state_t& record)
{
    if (!record.input_enabled || data::latest_result().get().result != -1)
        return false;
    // Escape input: only a battle made escapable ends on it.
    if (!battle_->first_flag || !cancel_input_went_down())
        return false;
    record.input_enabled = 0;
    sound::play(L"se002", 1.0f, 0.0f);
    data::latest_result().edit().result = 1;
    remove_self();
    return true;
}

void main_t::remove_self()
{
    system_t* battle = battle_;
    battle->release_stepping_token();
    // May destroy this object: nothing is touched afterwards.
    suicide();
}

bool system_t::is_input_ready()
{
    auto main = main_ref.lock();
    return main && main->is_ready();
}

} // namespace tovel::battle
