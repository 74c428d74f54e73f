// The battle view: `implement_t` is the implementation object behind the battle's view facade. It
// owns the field actors (the actor table, battle_view/actor/actor_table.cpp), the preloaded bodies, the
// camera's look target, the marker context and two driver containers in which the actor commands
// play beside the presentation's sequences. `interface_t` is the facade the battle system and the
// presentation talk to: every actor method returns a driver node and pushes nothing (see
// battle_view/actor/commands.h).
//
// The HUD's own overlays (log, panels, radar, message boxes) are the cockpit's (cockpit.h).
//
// Lifetime: one implementation per battle view, made with the battle core and its 3D layer and
// destroyed before them. Everything runs on the game thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/driver/driver.h"
#include "engine/graphic/shared_values.h"
#include "engine/node/nodes.h"
#include "foundation/strings/shared_string.h"

class encoder_t;
class packed_value_t;

namespace tovel::core {
class core_t;
class has_3d_t;
class has_adv_t;
} // namespace tovel::core

namespace tovel::puppet {
class puppet_t;
}

namespace tovel::stratum {
class implement_t;
}

namespace tovel::Interface {

class actor_t;
class action_informer_t;
class residuum_t;
class callback_t;
class cockpit_t;
class interface_t;
class odd_t;
class wait_watch_t;
struct actor_init_t;

using UNIT_ID = std::int32_t;
using u8string_t = basic_string_t<char8_t>;
using vec3 = graphic::vec3_t;

// A hidden, loaded body and its opacity handle (the preload map and `load_actor_puppet`).
using puppet_pair_t = std::pair<std::shared_ptr<puppet::puppet_t>, std::shared_ptr<double>>;

// The view's field light as the model actors see it.
struct light_state_t {
    bool on = false;
    std::int32_t index = -1;
    std::uint32_t ambient = 0;
};

// What markers read of the view: the units whose marker ended (kept with battle snapshots under
// "marker" as an ascending array of unit ids, whose encoded copy is rebuilt only when stale) and
// the detection flags (bits 1 to 6).
struct marker_context_t {
    std::set<UNIT_ID> ended;
    std::vector<std::uint8_t> encoded;
    bool encoded_stale = true;
    std::uint32_t detection = 0;
};

// The ended-marker set of a "marker" blob: false (and an empty set) for bytes that are not one
// array of unit ids.
bool decode_marker_set(const std::vector<std::uint8_t>& bytes, std::set<UNIT_ID>& out);
std::vector<std::uint8_t> encode_marker_set(const std::set<UNIT_ID>& units);

class implement_t : public noncopyable {
public:
    implement_t(core::core_t& core, core::has_3d_t* layer3d);
    ~implement_t();

    core::core_t* core = nullptr;
    core::has_3d_t* layer3d = nullptr;
    // Made in this order with the advance-order keys 0x80000002 and 0x80000003.
    std::unique_ptr<driver::container_t> drivers[2];
    marker_context_t markers;
    // Bit 0: the radar is fully revealed. `revealed_seen` is that bit as the last marker and radar
    // refresh found it; the radar changes only when the bit differs from it.
    std::uint32_t settings = 0;
    bool revealed_seen = false;
    // The floor whose radar the marker refresh updates; when null, the running battle's floor.
    stratum::implement_t* floor = nullptr;
    // True while the view or its core tears down (the warp's return warp is skipped then).
    bool tearing_down = false;

    // ---- sequences (battle_view/hud/implement.cpp)
    // The container of the commands that belong to single units (gathered by unit), and the
    // battle-wide one. Pushing into either starts a node at once.
    driver::container_t* get_unit_sequences() const { return drivers[0].get(); }
    driver::container_t* get_shared_state() const { return drivers[1].get(); }

    // ---- waits and keepers (battle_view/hud/waits.cpp)
    // A wait of `seconds` counted on running frames; 0 or less finishes at its first such frame.
    std::shared_ptr<driver::node_t> wait_time(double seconds);
    // Finishes on a running frame once the object is gone (an empty reference: at once).
    std::shared_ptr<wait_watch_t> wait_watch(const std::shared_ptr<void>& watched);
    std::shared_ptr<wait_watch_t> wait_watch(std::weak_ptr<void> watched);
    // The same wait, of the class the unit gathers take for every unit.
    std::shared_ptr<odd_t> odd(const std::shared_ptr<void>& watched);
    std::shared_ptr<driver::node_t> waits_watch(std::vector<std::weak_ptr<const void>> watched);
    // Finishes on a frame with input enabled once the scene host has no request left.
    std::shared_ptr<driver::node_t> wait_adv();
    // Commands that hold objects until they run, then drop them.
    std::shared_ptr<callback_t> callback(std::shared_ptr<void> object);
    std::shared_ptr<callback_t> callback(std::vector<std::shared_ptr<void>> objects);
    std::shared_ptr<callback_t> callback(std::function<void()> action);

    // ---- HUD commands on the cockpit (battle_view/hud/facade_commands.cpp); each acts when it runs
    // MP: maximum' = max(maximum, 0), current' = min(max(current, 0), maximum').
    std::shared_ptr<driver::node_t> set_mp(std::int32_t current, std::int32_t maximum, bool immediate);
    std::shared_ptr<driver::node_t> set_pc_face(std::int32_t info_id);
    std::shared_ptr<driver::node_t> set_valet_state(std::int32_t character, std::int32_t level);
    std::shared_ptr<driver::node_t> set_valet_level(UNIT_ID unit, std::int32_t level);
    std::shared_ptr<driver::node_t> update_dp_values(std::int32_t value, bool immediate);
    std::shared_ptr<driver::node_t> show_caption(basic_string_t<wchar_t> first, basic_string_t<wchar_t> second,
                                                 std::weak_ptr<void> owner);
    std::shared_ptr<driver::node_t> set_darkness(std::int32_t key, float level);
    std::shared_ptr<driver::node_t> show_miasma(std::int32_t level, bool immediate);
    std::shared_ptr<driver::node_t> show_alert(bool on);
    std::shared_ptr<driver::node_t> show_anacoustic(bool on);
    std::shared_ptr<driver::node_t> clear_radar_switch(std::int32_t index);
    // Marks the radar cells of the indices; an index off the floor is skipped.
    std::shared_ptr<driver::node_t> touch_radar(std::vector<std::int32_t> cells);
    std::shared_ptr<driver::node_t> set_marker_state(std::int32_t value);
    // x = 109 + 22 (index / 2) + 11 r, y = 9 + 12 r with r = index % 2.
    std::shared_ptr<driver::node_t> flash_mp(std::int32_t index);
    // 0: keep "MusicNo" in the dungeon record and fade the music out; 1: stop it; 2: stop it and
    // play the stored number again.
    std::shared_ptr<driver::node_t> music_command(std::int32_t mode);
    // The exclamation over a cell.
    std::shared_ptr<driver::node_t> pop_exclamation(std::int32_t x, std::int32_t y);
    // Image 1014 over a cell; the element icon of a value (1015 + ((value >> 20) & 15)) over a cell.
    std::shared_ptr<driver::node_t> pop_result_image(std::int32_t x, std::int32_t y);
    std::shared_ptr<driver::node_t> pop_result_kind(std::uint32_t value, std::int32_t x, std::int32_t y);
    // The HUD puppet of a model or sprite actor record over a cell.
    std::shared_ptr<driver::node_t> pop_actor_model(std::int32_t info_id, std::int32_t x, std::int32_t y);
    std::shared_ptr<driver::node_t> pop_image(std::int32_t info_id, std::int32_t x, std::int32_t y,
                                              std::int32_t curve, UNIT_ID effect_unit);
    std::shared_ptr<driver::node_t> attach_to_actor(UNIT_ID unit, std::shared_ptr<void> object);

    // ---- camera and lights (battle_view/hud/camera_light.cpp)
    std::shared_ptr<driver::node_t> release_look_target();
    std::shared_ptr<driver::node_t> snap_camera();
    // Nothing when a coordinate is NaN; a NaN speed takes the default speeds.
    std::shared_ptr<driver::node_t> look_at(float x, float y, float z, float speed);
    std::shared_ptr<driver::node_t> shake_camera(float value, double time);
    // The look point with a speed an axis: nothing when a coordinate is NaN; all speeds NaN take
    // the default speeds, some NaN take their own axis's default.
    std::shared_ptr<driver::node_t> look_at_point(const vec3& point, const vec3& speeds);
    // The three orbit channels, each on its own (set_axis, set_angle, set_distance), at one speed
    // or one speed each.
    std::shared_ptr<driver::node_t> orbit_to(float axis, float angle, float distance, float speed);
    std::shared_ptr<driver::node_t> orbit_to(float axis, float angle, float distance, const vec3& speeds);
    // The three orbit values as one eye glide (set_orbit).
    std::shared_ptr<driver::node_t> orbit_direct(float axis, float angle, float distance, float glide);
    std::shared_ptr<driver::node_t> orbit_direct(float axis, float angle, float distance, const vec3& glide);
    // Field of view and aspect (or the field of view alone) at one speed.
    std::shared_ptr<driver::node_t> lens_to(float fov, float aspect, float speed);
    std::shared_ptr<driver::node_t> lens_to(float fov, float speed);
    // Takes every actor out of the marked set and updates its marker.
    std::shared_ptr<driver::node_t> clear_actor_marks();
    // The immediate setters: a value sets the channel's override; NaN after an override restores
    // the default once, NaN without one changes nothing.
    void set_axis(float value, float speed);
    void set_angle(float value, float speed);
    void set_distance(float value, float speed);
    void set_fov(float value, float speed);
    void set_aspect(float value, float speed);
    // The orbit as one eye glide: nothing when a value is NaN. One glide value serves all three
    // axes, NaN taking the default look speeds; of three, NaN ones take the default eye position's
    // component (all NaN: the default look speeds).
    void set_orbit(float axis, float angle, float distance, float glide);
    void set_orbit(float axis, float angle, float distance, const vec3& glide);
    // Looks at the unit's actor (clears the look target without one).
    void look_at_unit(UNIT_ID unit);
    // The look point at once or at the default speeds.
    void move_look_point(const vec3& point, float speed);

    // ---- sound and the core's stack (battle_view/hud/scene_commands.cpp)
    std::shared_ptr<driver::node_t> play_se(std::wstring name, float volume);
    std::shared_ptr<driver::node_t> stack_on_core_unless(bool flag, std::weak_ptr<void> node);
    std::shared_ptr<driver::node_t> mark_core_stack();
    void register_prerun_actor(const std::shared_ptr<actor_t>& actor);
    // A restored battle's effects run ahead one second, so that the pre-run actors' auras are
    // already going when the battle shows; logs "battle: effects run ahead 1 s, N pre-run auras"
    // once a call.
    void fast_forward();
    // The unit's valet panel slides out (immediate when not 0) and the others close up.
    void remove_valet(UNIT_ID unit, std::int32_t immediate);
    light_state_t dark_light_state() const;
    // Updates every actor's marker; when the reveal bit of `settings` changed, the whole radar is
    // revealed, or (bit off and not `keep_revealed`) its seen marks are cleared, and it redraws.
    void refresh_markers_and_radar(bool keep_revealed);
    // `floor`, else the loaded floor of the running battle, else null.
    stratum::implement_t* radar_floor() const;
    // While `owner` lives, the footers of marker kinds 12 and 13 wait with their gauge hidden.
    void hold_gauge_footers(const std::weak_ptr<void>& owner);
    // Clears the ended set, marks exactly the actors of `units` as in the set, updates their
    // markers, then refreshes markers and radar.
    void refresh_markers(const std::set<UNIT_ID>& units, bool keep_revealed);
    // Writes "marker" (the ended set, encoded) into a battle snapshot.
    void save_marker_state(encoder_t& snapshot);
    // Takes the ended set out of a decoded battle snapshot (an object): a missing entry gives an
    // empty set, a damaged one an empty set and one log line. The view keeps the snapshot's bytes
    // as its encoded copy and an empty set marked stale.
    std::set<UNIT_ID> take_marker_state(const packed_value_t& snapshot);

    // ---- the actor table (battle_view/actor/actor_table.cpp)
    std::shared_ptr<actor_t> add_actor(const std::shared_ptr<actor_init_t>& init);
    void erase_actor(UNIT_ID unit);
    action_informer_t* find_informer(UNIT_ID unit);
    void preload_actor_puppet(std::int32_t info_id);
    void preload_actor_puppets(const std::vector<std::int32_t>& ids);
    void set_look_target(UNIT_ID unit);
    bool look_target_free();
    std::pair<float, float> look_target_screen_offset() const;
    // An actor's screen offset from the camera's look point in back-buffer pixels: (0, 0) without
    // the actor or a 3D layer, or when it stands on the look point.
    std::pair<float, float> screen_offset_of(const actor_t* actor) const;
    void follow_look_target();

    std::map<UNIT_ID, std::shared_ptr<actor_t>> actors;
    std::int32_t actors_changed = 0;
    // The actors found or added last, one place for each value of a unit's low bits: a unit
    // asked for again while its actor lives is answered without the map. Adding and erasing an
    // actor keep its place; a place whose unit is 0 is empty.
    struct recent_t {
        UNIT_ID unit = 0;
        std::weak_ptr<actor_t> actor;
    };
    static constexpr std::uint32_t recent_places = 64;
    recent_t recent[recent_places];
    recent_t& recent_place(UNIT_ID unit) { return recent[std::uint32_t(unit) % recent_places]; }
    std::shared_ptr<std::map<UNIT_ID, residuum_t>> residue;
    std::unique_ptr<std::map<std::int32_t, std::shared_ptr<puppet_pair_t>>> preload;
    std::weak_ptr<actor_t> look_target;
    std::vector<std::weak_ptr<void>> look_holds;
    std::int32_t look_state = 0;
    bool lead_active = false;
    vec3 lead_offset{0, 0, 0};
    vec3 last_target_position{0, 0, 0};
    // The actors whose auras take part in the fast-forward of effects.
    std::vector<std::weak_ptr<actor_t>> prerun_actors;
    // The battle's scene host (the core's), the HUD holder and the facade (set by the facade).
    core::has_adv_t* scene_host = nullptr;
    std::shared_ptr<cockpit_t> cockpit;
    interface_t* facade = nullptr;
    // The value the marker orders set (read by the marker code).
    std::int32_t marker_state = 0;
    // The actor the camera snaps to when it has no look target.
    std::weak_ptr<actor_t> camera_subject;
    // Axis, angle, distance, field of view, aspect hold a value a command set.
    bool camera_overrides[5] = {false, false, false, false, false};
    // The field-wide actor state every actor made later takes along.
    std::shared_ptr<void> field_state;
    // Alive while the view is; the warp executor looks at it before its return warp.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

private:
    class advance_t;
    std::shared_ptr<advance_t> advance_;
};

std::shared_ptr<actor_t> find_actor_by_unit(implement_t* view, UNIT_ID unit);

// y = a (x + k)^2 + b (x + k) + c through three points; the abscissas are shifted by whole units k
// while one of them is 0. A singular system gives zeros.
struct parabola_t {
    float a = 0.0f, b = 0.0f, c = 0.0f, k = 0.0f;
    float at(double x) const;
};
parabola_t parabola_through(const double x[3], const double y[3]);

} // namespace tovel::Interface
