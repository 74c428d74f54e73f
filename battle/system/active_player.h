// Switching the active party member: outside a battle only the active id (persistent integer 0)
// changes; in a battle the member takes the player's place through the player placement, once the
// battle is ready for the player's command (or when forced, or while the camp runs). The running
// camp's listeners learn the new id.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tovel::battle {

namespace unit {
class unit_t;
}
class system_t;

struct active_player_result_t {
    std::shared_ptr<unit::unit_t> unit;
    bool done = false;
};
struct active_player_change_t {
    std::shared_ptr<unit::unit_t> unit;
    bool done = false;
    int32_t id = 0;
};
struct activate_context_t {
    int32_t placement = 1;
    bool force = false;
};

// What the switch asks of the player placement (installed by it; unset: a battle refuses).
struct player_placement_hooks_t {
    // Places the member as the player where there is none, at the cell asked (placement mode 4,
    // flag 0). The switch asks for the unset cell (INT_MIN, INT_MIN): the placement chooses it,
    // so the new player never stands outside the floor.
    std::function<std::shared_ptr<unit::unit_t>(system_t& battle, int32_t id, int32_t x, int32_t y)> place;
    // Swaps the player for the member in the player's area and direction.
    std::function<std::shared_ptr<unit::unit_t>(system_t& battle, int32_t id, int32_t placement)> swap;
};
player_placement_hooks_t& player_placement_hooks();

active_player_result_t activate_player(const activate_context_t& context, int32_t id);
// Id 0 is refused; the camp's listeners learn an id that was switched to.
active_player_result_t set_active_player(int32_t id);
// The party member after (before) the active one in id order, wrapping; the first (last) when the
// active id is no member. Empty (id 0) without members or when that member is already active.
active_player_change_t next_active_player();
active_player_change_t previous_active_player();

} // namespace tovel::battle
