// Casts of a unit to its class through unit_t::unit_class, for the rules that ask a unit's class
// on every turn: the same answers as a dynamic_cast to the class, a null pointer for a unit of
// another class.
#pragma once

#include "battle/unit/enemy.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet.h"

namespace tovel::battle::unit {

// Companions and enemies are computer-controlled units too.
constexpr bool is_npc_class(unit_class_t c)
{
    return c == unit_class_t::npc || c == unit_class_t::valet || c == unit_class_t::enemy;
}

inline npc_unit_t* as_npc(unit_t* u) { return u && is_npc_class(u->unit_class()) ? static_cast<npc_unit_t*>(u) : nullptr; }
inline const npc_unit_t* as_npc(const unit_t* u)
{
    return u && is_npc_class(u->unit_class()) ? static_cast<const npc_unit_t*>(u) : nullptr;
}
inline valet_unit_t* as_valet(unit_t* u)
{
    return u && u->unit_class() == unit_class_t::valet ? static_cast<valet_unit_t*>(u) : nullptr;
}
inline const valet_unit_t* as_valet(const unit_t* u)
{
    return u && u->unit_class() == unit_class_t::valet ? static_cast<const valet_unit_t*>(u) : nullptr;
}
inline enemy_unit_t* as_enemy(unit_t* u)
{
    return u && u->unit_class() == unit_class_t::enemy ? static_cast<enemy_unit_t*>(u) : nullptr;
}
inline const enemy_unit_t* as_enemy(const unit_t* u)
{
    return u && u->unit_class() == unit_class_t::enemy ? static_cast<const enemy_unit_t*>(u) : nullptr;
}
inline player_unit_t* as_player(unit_t* u)
{
    return u && u->unit_class() == unit_class_t::player ? static_cast<player_unit_t*>(u) : nullptr;
}
inline const player_unit_t* as_player(const unit_t* u)
{
    return u && u->unit_class() == unit_class_t::player ? static_cast<const player_unit_t*>(u) : nullptr;
}

} // namespace tovel::battle::unit
