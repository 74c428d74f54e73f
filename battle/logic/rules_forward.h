// The names the battle rules' headers share without their definitions: the records, the
// battle, its presentation orders and its units.
#pragma once

namespace tovel::info {
struct passiveinf_t;
struct skillinf_t;
struct unitinf_t;
} // namespace tovel::info
namespace tovel::data {
struct item_t;
}
namespace tovel::battle {
class system_t;
}
namespace tovel::battle::act {
struct action_t;
struct subject_t;
struct unit_t;
} // namespace tovel::battle::act
namespace tovel::battle::unit {
class object_t;
class unit_t;
class player_unit_t;
class npc_unit_t;
class valet_unit_t;
class litem_t;
} // namespace tovel::battle::unit
