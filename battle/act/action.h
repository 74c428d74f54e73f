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

#include "battle/act/order.h"
#include "battle/act/targets.h"
#include "data/info_records.h"

namespace tovel::battle {
class system_t;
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
        bool has128 = false;
    };
    std::unique_ptr<throw_record_t> throw_record;
    // Follow-ups the presentation runs after the action: the serials of the units whose entries
    // they show (the unit held responsible for the user's fall).
    std::vector<uint32_t> follow_ups;

    explicit action_t(bool speak = false) : always_speak(speak) {}
    void print(order_printer_t& p) const override;
};

} // namespace tovel::battle::act
