// What a battle (system.h) shares with those that install its seams: the hook sets its view, its
// floor maker and the script fill in, and the plain values they carry. system_t names each under
// its own scope (system_t::placement_hooks_t); include system.h, not this header. Unset hooks show
// nothing and answer as a battle without a view. Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/strings/shared_string.h"

namespace tovel::battle::unit {
class object_t;
class player_unit_t;
class unit_t;
} // namespace tovel::battle::unit

namespace tovel::battle {

// What whoever puts a unit or an object on the floor hands its new actor: run on the actor once
// the view reaches it, and while it lives the actor stays faded out. The view holds it only
// weakly, so a callback gone by then runs nothing and hides nothing.
using actor_callback_t = std::shared_ptr<std::function<void()>>;
// A callback that runs nothing and lives exactly as long as the owner (a spawn or laying counter
// that the action's orders hold until the new actors may show).
actor_callback_t callback_held_by(const std::shared_ptr<void>& owner);

// How floors are made. generate: a floor of the generation style and rank, reporting its map
// position; build_at: the floor of a map position; finish: the floor's environment and the
// field renderer. Unset members: generate and build_at use the battle's own floor holder
// (no field), finish does nothing.
struct floor_loader_t {
    std::function<bool(int32_t style, int32_t rank, int32_t& x, int32_t& z)> generate;
    std::function<bool(int32_t x, int32_t z)> build_at;
    std::function<void(const std::string& name, int32_t version, bool environment)> finish;
};

// The script's answers: BTL_GetOpenedKotodama(group) and BTL_GetStageRank(floor). A new
// battle asks the script state of the running scenario (none: no answer); a script call may
// put its own state in for its length. Unset: no answer.
struct script_queries_t {
    std::function<std::optional<int32_t>(int32_t group)> opened_kotodama;
    std::function<std::optional<int32_t>(int32_t rank)> stage_rank;
};

// Where announcements go: a log line (the battle text's message) and the miasma overlay.
// Unset hooks show nothing.
struct warning_hooks_t {
    std::function<void(const std::wstring& line)> log;
    std::function<void(int32_t level, bool quiet)> miasma;
};

// What the rules ask of the battle's view while an action runs; unset hooks answer as a
// battle without a view (no actor is fading, a fade shows nothing).
struct view_hooks_t {
    std::function<bool(uint32_t serial)> is_actor_fading;
    // A colour fade of the unit's actor that lives as long as the owner.
    std::function<void(uint32_t serial, const std::shared_ptr<int32_t>& owner)> fade_out_actor;
    // The player's equipment came off outside a menu's own change (a throw): his sight and HP
    // panel follow.
    std::function<void()> refresh_player_gauges;
    // The centre of the cell lies inside the field as the view last drew it (unset: no view, so
    // no cell is in sight).
    std::function<bool(int32_t x, int32_t z)> cell_on_screen;
};

// What settling a party member's conditions changed (system_t::place_unit_conditions).
struct condition_settlement_t {
    bool look_changed = false;    // the record or its form changed: the body is shown again
    bool conditions_changed = false;
};

// A new player unit's hold on another unit (serials, 0 for none): the unit the previous player
// held goes on being held, by the new player's actor (holder, held); a hold that could not
// carry over is let go (released: the held unit's serial).
struct player_link_t {
    int32_t holder = 0;
    int32_t held = 0;
    int32_t released = 0;
};

// What the view learns of a placement: the new player with the mode, the player units it
// replaced and the hold it took over, and the companions that came along. Unset hooks show
// nothing.
struct placement_hooks_t {
    std::function<void(const std::shared_ptr<unit::player_unit_t>& player, int32_t mode,
                       const std::vector<std::shared_ptr<unit::unit_t>>& retired, const player_link_t& link)>
        player_made;
    std::function<void(const std::shared_ptr<unit::player_unit_t>& player)> first_placement;
    // A trap, fixed object or item was put on the floor (its actor is queued); while the
    // callback lives the actor stays faded out, and the callback then runs on it (null: it
    // shows at once).
    std::function<void(const std::shared_ptr<unit::object_t>& object, const actor_callback_t& callback)>
        object_added;
    // A unit spawned or added by the script, or a companion a placement brought along (its
    // actor is queued; a callback and its fade as spawn_request_t says).
    std::function<void(const std::shared_ptr<unit::unit_t>& unit, const actor_callback_t& callback, bool fade)>
        unit_added;
    // An enemy placed before the battle starts disguised as another kind: its body and
    // footer become those of the disguise.
    std::function<void(unit::unit_t& unit, int32_t body_id, const tovel::shared_wstring& name)> disguised;
    // A party member's conditions were settled after its placement.
    std::function<void(unit::unit_t& unit, const condition_settlement_t& settled)> conditions_settled;
};

// What the floor hook, the popups and the camera looks ask of the view: plain commands in the
// order the view is to run them. Unset hooks show nothing.
struct fill_command_t {
    std::string name;
    std::vector<double> values;
    std::wstring text;
    std::shared_ptr<int32_t> owner;
    int32_t container = 2;
    // Played after everything the container holds now, rather than beside it.
    bool after_queued = false;
};

struct look_request_t {
    int32_t framing = 0;
    double x = 0, y = 0, z = 0;
    double yaw = __builtin_nan(""), pitch = __builtin_nan(""), distance = __builtin_nan("");
    double fov = __builtin_nan(""), intensity = __builtin_nan(""), time = __builtin_nan("");
};

// What the camera looks read of the view: skipping, the camera's orbit, eye-to-target
// distance, saved orbit, default distance transition and the aspect ratios.
struct camera_state_t {
    bool skipping = false;
    double yaw = 0.0, pitch = 0.0, distance = 0.0;
    double eye_distance = 0.0;
    double saved_yaw = 0.0, saved_pitch = 0.0, saved_distance = 0.0;
    double default_time = 1.0;
    double display_aspect = 16.0 / 9.0, screen_aspect = 16.0 / 9.0;
};

} // namespace tovel::battle
