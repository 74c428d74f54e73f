// Motion records: the timed parts of an attack or skill presentation, loaded from the "btMotion"
// data file. A record holds small immutable parts (steps, effects, sounds, shakes...), each
// placed at a time relative to one of the anchor times of the action's timing record. The action
// sequence builder looks a record up, fills the timing record, runs the prepare pass (parts that
// move anchors) and then the emit pass (parts that queue commands on the two tracks).
//
// Game thread only; the table is built on the first lookup and never changes afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/memory/pre_shared.h"
#include "foundation/strings/shared_string.h"

namespace tovel::driver {
class node_t;
}

namespace tovel::battle::act {

struct action_t;
struct execute_context_t;
struct motion_t;

// The anchor times of one action presentation, seconds from the origin of both tracks.
struct timing_t {
    double t0 = 0.0;  // the actor motion's strike start; anchor of group 0x200
    double t1 = 0.0;  // the first hit; anchor of group 0x400
    double t2 = 0.0;  // the last hit; anchor of group 0x1000
    double t3 = 0.0;  // the end of the actor's motion; anchor without a group
    double t4 = 0.0;  // the fifth motion timing value (a flag in its low byte)
    double t5 = 0.0;  // the strike start before a travel delay
    double t6 = 0.0;  // the targets' reaction moment; anchor of group 0x800
    double t7 = 0.0;
    double t8 = 0.0;  // the finish of the whole action
    double t9 = 0.0;
    double t10 = 0.0; // the travel delay
    bool stepped = false;
    // A two-phase motion: an optional lead motion, then the main one.
    struct delay_t {
        tovel::shared_u8string lead_name;
        int32_t lead_kind = 0;
        double main_start = 0.0;
        double hold = 0.0;
    };
    std::shared_ptr<delay_t> delay;
};

// The moment of a timed sub-order's timing point: 0 the origin, 1 t0, 2 t5, 3 t1, 4 t6, 5 t2,
// 6 t3, 7 t8, 8 t8 + 1/30; any other point the origin.
double timing_point_time(const timing_t& timing, int32_t point);

// Where a part appends its commands: the node of its time on track A (the user's sequence) and on
// track B (the shared sequence).
struct track_cursors {
    std::shared_ptr<driver::node_t> a;
    std::shared_ptr<driver::node_t> b;
};

// One part of a motion record.
class part_t : public noncopyable {
public:
    virtual ~part_t() = default;
    virtual bool is_damage() const { return false; }
    virtual bool is_valets_flash() const { return false; }
    virtual bool needs_prepare() const { return false; }
    // Moves anchors of the timing record before anything is emitted.
    virtual void prepare(execute_context_t&, const action_t&, double /*time*/, timing_t&) const {}
    // Queues the part's commands at its absolute time.
    virtual void emit(track_cursors& cursors, execute_context_t& context, const action_t& action, double time,
                      timing_t& timing, const motion_t& motion, bool secondary) const = 0;
};

using part_ptr = std::shared_ptr<const part_t>;
// Timing group -> time -> parts in file order.
using part_map = std::map<int32_t, std::map<double, std::vector<part_ptr>>>;

// Bits of a part's flags word.
enum motion_flag_bit : uint32_t {
    group_bits = 0x1f00,
    list_multi = 1u << 16,
    list_unlisted = 1u << 17,
    list_moved = 1u << 19,
    list_unmoved = 1u << 20,
    list_listed = 1u << 26,
    condition_bits = 0x1fff0000,
};

struct motion_t {
    tovel::shared_u8string name;
    int32_t motion_kind = -1;
    uint32_t header_flags = 0;
    double header_time = 0.0;
    int32_t header_group = 0;
    part_map parts_always;
    part_map parts_multi;
    part_map parts_listed;
    part_map parts_unlisted;
    part_map parts_moved;
    part_map parts_unmoved;
    bool has_prepare = false;
    bool has_damage = false;
    bool has_valets_flash = false;
    int32_t options = 0;
};

// The motion table, keyed by (action id, kind id).
using motion_key_t = uint64_t;
using motion_table_t = std::map<motion_key_t, motion_t>;
motion_key_t motion_key(int32_t action_id, int32_t kind_id);

// The record of an action for a unit kind: the kind's own record, else the action's generic one
// (kind 0); null when neither exists. Loads the table on first use.
const motion_t* find_motion(int32_t action_id, int32_t kind_id);

// The first of 0x100, 0x200, 0x400, 0x800, 0x1000 set in `flags` that differs from `current`;
// 0 when none.
int32_t next_group(uint32_t flags, int32_t current);
// The absolute time of `time` in `group`: the group's anchor plus the time; with two groups the
// time is the fraction of the way from the first anchor to the second.
double resolve_time(const timing_t& timing, int32_t group, double time);

// The three part maps an action runs, in order: always; multi, unlisted or listed; moved or
// unmoved.
std::vector<const part_map*> chosen_part_maps(const motion_t& motion, const action_t& action);

// The header rule of the prepare pass: a header later than t3 raises t3, and (unless its
// condition is not met) t2 and t8.
void apply_motion_header(const motion_t& motion, const action_t& action, timing_t& timing);

} // namespace tovel::battle::act
