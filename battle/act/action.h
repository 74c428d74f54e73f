// The action order: everything the screen must show of one action (a plain attack, a skill, an
// item): who acted, whom it reached and with what result, and the sub-orders that belong to it.
// This is the data the rules fill; the presentation's sequence builder reads it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "battle/act/flights.h"
#include "battle/act/order.h"
#include "battle/act/targets.h"
#include "data/info_records.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle {
class system_t;
}

namespace tovel::Interface {
class warp_t;
}

namespace tovel::battle::act {

// Presentation flags of an action block (one bit each).
enum action_block_flag : uint32_t {
    no_skip_stack = 1u << 0,
    prepare_voice = 1u << 1,
    look_at_player_target = 1u << 2,
    prepare_effect_11 = 1u << 3,
    camera_considered = 1u << 4,
    reset_hud_13 = 1u << 5,
    lead_full = 1u << 6,
    lead_half = 1u << 7,
    lead_quarter = 1u << 8,
    prepare_effect_10 = 1u << 9,
    alternate_motion_kind = 1u << 10,
    no_prepare_effect_11 = 1u << 11,
    late_popups = 1u << 12,
    opening_camera = 1u << 13,
    hit_camera = 1u << 14,
    no_prepare_effect = 1u << 15,
    release_without_hit_camera = 1u << 16,
    frame_all_units = 1u << 17,
    result_at_before = 1u << 18,
};

// One unit that an action defeats or that needs a defeat line (filled by the presentation's
// sequence builder).
struct defeat_entry {
    const unit_t* target = nullptr; // null for a unit pushed along
    uint32_t unit = 0;
    uint32_t kind_id = 0;
    const void* kind_record = nullptr;
    grid_rect_t rect;
    uint32_t flags = 0; // the unit's side flags (the player's unit: unit::is_player_type), bit 10 the result flag
    int32_t mode = 0;   // 1 plain, INT_MIN leaves without a death motion
    int32_t cause = 0;  // 2 defeated by another unit
    int32_t outcome = 0; // 0 kill, else seize and the other kinds
    bool late = false;  // moved by the action or pushed along: its line waits for the finish
    const unit_t* defeater = nullptr;
};

// A warp of the acting unit for the length of its action (a companion that acts from the place
// the unit it follows is about to take): where it stood and where it acts from, with facings.
// The rules hang it on the order; the presentation warps the actor out when the action starts
// and back once the action has played, and the user's step carries it.
struct warp_record_t {
    uint32_t unit = 0;
    stratum::grid_point_t from{INT32_MIN, INT32_MIN};
    int32_t from_facing = -1;
    stratum::grid_point_t to{INT32_MIN, INT32_MIN};
    int32_t to_facing = -1;
    // Set by the presentation: the number of this warp among the warp actions in a row, and the
    // actor's warp it made (shared by the start, the step and the return).
    mutable int32_t sequence = 0;
    mutable std::shared_ptr<Interface::warp_t> played;
};

struct action_t : busiable_t {
    // The battle, taken from the acting unit (not owned, not printed).
    const system_t* system = nullptr;
    uint32_t player_id = 0;
    grid_rect_t player_rect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    uint64_t serial = 0;
    uint32_t block_flags = 0;
    int32_t param = 0;
    uint8_t voice_flags = 0;
    user_t user;
    std::vector<unit_t> targets;
    // Filled by the presentation's sequence builder: targets hit twice or more, and the other
    // targets with a second hit (not printed).
    std::vector<const unit_t*> multi_hit_targets;
    std::vector<const unit_t*> other_hit_targets;
    std::vector<defeat_entry> defeats;
    // Units of the companion flash part.
    std::vector<uint32_t> companions;
    std::map<uint32_t, std::shared_ptr<subject_t>> subjects;
    uint32_t motion_id = 0;
    grid_rect_t actor_rect;
    int32_t hit_count = 0;
    bool always_speak = false;
    suborder_list_t suborders;
    double extra_wait = 0.0;
    std::set<std::pair<uint32_t, std::tuple<int32_t, int32_t, int32_t, int32_t>>> area_units;
    bool camera_moves = true;
    bool show_at_user = false;
    std::shared_ptr<std::vector<uint32_t>> popup_kinds;
    // Read by the motion parts.
    int32_t motion_words[4] = {0, 0, 0, 0};
    // Whether the action shows (not printed): a concealed actor's action starts hidden until the
    // actor is found close to an opponent.
    uint8_t visibility[2] = {0, 1};
    // A copy of the action's skill or item record (not printed); its first word is the action id.
    info::skillinf_t record{};
    uint32_t presentation_serial = 0;
    // The action's outcome: 0 nothing yet, 1 tried, 2 hit, 3 took hold.
    int32_t outcome = 0;
    // An attack of the action missed a target (printed only when set).
    bool missed = false;
    // Units the action moved that are neither subjects nor the user: serial -> {before, after}.
    std::map<uint32_t, std::pair<grid_rect_t, grid_rect_t>> moves;
    // Units that turned an effect back (serial and rectangle), announced once each.
    std::set<std::pair<uint32_t, std::tuple<int32_t, int32_t, int32_t, int32_t>>> reflections;

    // The pipeline's run flags (announce 1, final run 2, repeated 4) and how the target came.
    uint8_t run_flags = 0;
    bool target_fixed = false;
    bool from_source = false;
    // The chosen target area (printed when an area was chosen).
    grid_rect_t area_rect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    std::vector<stratum::grid_point_t> area_cells;
    // Ids of the items the action consumed (made on first use).
    std::shared_ptr<std::vector<int32_t>> consumed_items;
    // The flight of a thrown item: code 0 it came to rest on the landing cell, 1 it hit a
    // target, 2 no cell to land on, 3 it broke.
    struct throw_record_t {
        uint32_t item = 0;
        float angle = 0.0f;
        stratum::grid_point_t start{0, 0};
        stratum::grid_point_t target{0, 0};
        stratum::grid_point_t landing{INT32_MIN, INT32_MIN};
        int32_t code = 0;
        float params[2] = {0.0f, 0.0f};
        double flight = 1.0;
        bool strong_throw = false;
    };
    std::unique_ptr<throw_record_t> throw_record;
    // Follow-ups the presentation runs after the action: the serials of the units whose entries
    // they show (the unit held responsible for the user's fall).
    std::vector<uint32_t> follow_ups;
    // Items the action knocked onto the floor: each thrown from the origin to its cell. result 0
    // whole, 1 the whole stack broke (the object is gone), 2 part of the stack broke.
    struct item_drop_t {
        uint32_t object = 0;
        int32_t flag_a = 0;
        int32_t flag_b = 0;
        std::weak_ptr<void> floor_object;
        std::shared_ptr<int32_t> counter;
        stratum::grid_point_t cell;
        int32_t result = 0;
        tovel::shared_wstring text;
    };
    struct item_drop_list_t {
        std::vector<item_drop_t> items;
        float origin[2] = {0.0f, 0.0f};
        grid_rect_t origin_area;
    };
    // Made by the first drop of the action that places anything.
    std::unique_ptr<item_drop_list_t> drops;
    // Data ids of the units that appeared during the action, in order (made on first use).
    std::shared_ptr<std::vector<int32_t>> appeared_ids;
    // Objects thrown from the acting unit onto the floor: a unit (a bomb, by serial) or an
    // appearance (a trap), its landing cell and the area kept free around it (traps), kind 1 a
    // bomb or 2 a trap, the effect's shared token (weak), the object's own token and the throw
    // mode.
    struct throw_look_t {
        int32_t effect_id = 0;
        int32_t race_id = 0;
        uint32_t group = 0;
    };
    struct throw_entry_t {
        uint32_t unit = 0;
        std::shared_ptr<throw_look_t> look;
        stratum::grid_point_t cell;
        grid_rect_t blocked{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
        int32_t kind = 1;
        std::weak_ptr<int32_t> shared_token;
        std::shared_ptr<int32_t> own_token;
        int32_t mode = 0;
    };
    struct throw_list_t {
        grid_rect_t origin_area;
        float origin[2] = {0.0f, 0.0f};
        std::vector<throw_entry_t> entries;
    };
    // Made by the first throw of the action, from the user's rectangle and its centre.
    std::unique_ptr<throw_list_t> throws;

    // The actor's travel to another cell before it strikes, and what the action sends flying
    // (shared with the rules' data; null = none; not printed).
    std::shared_ptr<const travel_t> travel;
    std::shared_ptr<const projectile_t> projectile;
    // The acting unit's warp for the action; null = none (printed when set).
    std::shared_ptr<const warp_record_t> warp;
    // The puppets the motion parts preload: the first preload part moves the list out (the action
    // keeps an empty one); null = none (not printed).
    mutable std::unique_ptr<std::vector<int32_t>> preloads;

    explicit action_t(bool speak = false) : always_speak(speak) {}
    void print(order_printer_t& p) const override;
};

} // namespace tovel::battle::act
