// The unit host of the battle system: what a unit asks of the battle it stands in (other objects
// by serial, the player, the party in order, the battle's generator) is answered from the
// system the unit belongs to. Installed at start-up with the battle's game-data hooks.
#pragma once

namespace tovel::battle::unit {
class unit_host_t;
}

namespace tovel::battle {

unit::unit_host_t& battle_unit_host();

} // namespace tovel::battle
