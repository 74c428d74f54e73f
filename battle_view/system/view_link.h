// The battle system on its view: the actor-creation commands of units and floor objects with
// their follow-ups, and the hooks through which a battle shows its placements and turn warnings
// on the view facade.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tovel::driver {
class node_t;
}
namespace tovel::Interface {
class interface_t;
struct unit_actor_init_t;
struct valet_spec_t;
} // namespace tovel::Interface
namespace tovel::battle::unit {
class object_t;
class player_unit_t;
class unit_t;
class valet_unit_t;
} // namespace tovel::battle::unit

namespace tovel::battle {

class system_t;
struct actor_record_t;
using actor_callback_t = std::shared_ptr<std::function<void()>>;

// What the view makes a unit's or object's actor from: the record's body, kind, size, scale,
// aura, cell and facing.
std::shared_ptr<Interface::unit_actor_init_t> make_actor_init(const actor_record_t& record);

// The actor-creation command of a unit (mode 0 while the battle is set up, 1 restoring, 2 in
// play) with its follow-ups behind it (queue_unit_followups); a zero wait when the view makes
// no actor.
std::shared_ptr<driver::node_t> make_unit_actor_command(Interface::interface_t& facade, unit::unit_t& unit,
                                                        int32_t mode);
// What a new unit's actor shows, each command after the one before: a companion's cockpit panel
// (set-up only), its condition icons, the proximity aura inside the tracked area, the footer with
// its name and HP gauge, its actor records, and in play, for a unit of the other side, what the
// player's sight makes of it. Returns the last node pushed.
std::shared_ptr<driver::node_t> queue_unit_followups(Interface::interface_t& facade,
                                                     const std::shared_ptr<driver::node_t>& node, unit::unit_t& unit,
                                                     int32_t mode);
// A companion's cockpit panel: its row id, its level, its order key, its HP.
Interface::valet_spec_t valet_cockpit_spec(const system_t& battle, const unit::valet_unit_t& companion);
// The actor-creation command of a floor object (mode as for a unit) with its follow-ups behind
// it: a concealable trap's show or hide, its footer with its name, and the sight follow-ups.
std::shared_ptr<driver::node_t> make_object_actor_command(Interface::interface_t& facade,
                                                          const unit::object_t& object, int32_t mode);
// In play (mode 2), with the player present: the player's sight worked out again behind the node,
// fading the units it shows or hides and updating the radar and the markers. Returns the last
// node (the node itself when nothing was pushed).
std::shared_ptr<driver::node_t> queue_sight_followups(Interface::interface_t& facade,
                                                      const std::shared_ptr<driver::node_t>& node, system_t* battle,
                                                      int32_t mode);

// The drop of a placed object's actor: behind `node` (nothing without one) the actor is lifted to
// 2.0 at once; on the battle-wide sequence it then falls with gravity once the lift is done, the
// watched object (a node or any other; may be null) is released and the delay is over. The
// object's grid position is not changed.
void relocate_unit(Interface::interface_t& facade, const std::shared_ptr<driver::node_t>& node,
                   const unit::object_t& object, const std::shared_ptr<void>& watched, double delay);

// Objects placed from now on get their actors on the unit sequences, and an object the rules
// relocate (a dropped item) lands behind its actor's creation, or at once when that has played or
// was not made here. The landing hook goes when the battle lets its view go.
void connect_object_actors(system_t& battle, Interface::interface_t& facade);

// Units spawned or added from now on get their actors: set up with the battle while its set-up
// lasts, else in play; a unit given a callback comes in behind what the view plays now, faded
// out while the callback lives, and the callback then runs on its actor (follow_new_actor).
void connect_unit_actors(system_t& battle, Interface::interface_t& facade);

// Behind a new actor's creation node: with a callback, the actor's fade that lasts while the
// callback lives (coming back gradually or at once), then the callback run on the actor. The
// last node pushed; the creation node itself without a callback.
std::shared_ptr<driver::node_t> follow_new_actor(Interface::interface_t& facade,
                                                 const std::shared_ptr<driver::node_t>& creation, int32_t serial,
                                                 const actor_callback_t& callback, bool gradual);

// Links the actors of a holding unit and the unit it holds, made only after both creation
// commands have run: behind the holder's creation node, after a stopper that awaits the held
// unit's; behind the one node there is when only one is given; on the unit sequences when none.
void link_restored_actors(Interface::interface_t& facade, int32_t holder, int32_t held,
                          const std::shared_ptr<driver::node_t>& holder_node,
                          const std::shared_ptr<driver::node_t>& held_node);

// The player's panels as the first placement of a battle (or a restore that places) leaves them:
// the cockpit's panels with the party's values, the radar's switches and its marks. An MP point
// the battle's start gave back shows one lower first, then rises with a flash and a sound. Ends
// with the party gauge's refresh.
void finish_player_placement(system_t& battle, Interface::interface_t& facade, const unit::player_unit_t& player);

// The party gauge (the DP panel's value) and the companions' panel layout, queued on the view's
// command container: the gauge and then the layout with a player; the layout alone without one
// while the party has companions. Nothing in a special-mode dungeon.
void refresh_party_gauge(system_t& battle, Interface::interface_t& facade);

// What the rules ask of the view while an action runs: whether a unit's actor is fading, and a
// colour fade of an actor that lasts as long as its owner (queued on the battle-wide sequence).
// The hooks hold the facade; the battle drops them when it releases its view.
void connect_rules_view_hooks(system_t& battle, Interface::interface_t& facade);

// Installs the battle's placement and warning hooks on the facade (the rules' view hooks and the
// objects' actors with their landing too), and lets objects attach
// presentation objects to their actors while the view lives. A new player's actor follows
// the unit sequences; in mode 1 (the active player switched) the old player swaps out and its
// actor goes once the swap has played and 1/6 s more, in mode 5 at once. The first placement
// sets up the player's panels.
void connect_view(system_t& battle, Interface::interface_t& facade);
// Undoes connect_view before the facade goes: the battle's placement, warning and view hooks, the
// landing, the plain commands with their camera reads and the death motion's length.
void disconnect_view(system_t& battle);

} // namespace tovel::battle
