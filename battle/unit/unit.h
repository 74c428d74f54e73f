// The unit base class: a battle object that acts. The player, companions, enemies and other
// computer-controlled units derive from it and answer its virtual operations, through which the
// battle rules, the AI, the presentation and the battle system reach every unit.
//
// A unit covers size x size cells from its top-left cell (x, z); a negative x means it is not on
// the floor. Its generator is its own 64-bit xorshift, seeded from its serial, so draws repeat for
// a seed. Caches derived from game data (skill lists, attack record, passives) are dropped by
// invalidate_cache and rebuilt on the next request. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/random.h"
#include "battle/unit/cell_coord.h"
#include "battle/unit/object.h"
#include "battle/unit/side_flags.h"
#include "data/level.h"
#include "data/passives.h"

namespace tovel::battle::logic {
class log_t;
class ai_t;
class pc_t;
class warping_t;
} // namespace tovel::battle::logic

namespace tovel::battle::unit {

struct hug_t;

// The unit's own generator.
class has_seeds_t {
public:
    virtual ~has_seeds_t() = default;
    // Stirs the generator by the stir rule; units do nothing (the enemy overrides).
    virtual void stir() {}
    Xorshift::xorshift_t<64> seeds;
};

// The unit's top-left cell (x, z), kept as coordinates that count their changes (cell_coord.h),
// and the cell past its far corner.
class has_area_t {
public:
    cell_coord_t x = 0;
    cell_coord_t z = 0;
    int32_t x_end = 0;
    int32_t z_end = 0;
};

class has_dir_t {
public:
    int32_t dir = 0;
};

// What every unit is made from.
struct unit_init_t {
    system_t* owner = nullptr;
    int32_t serial = 0;
    const info::unitinf_t* data = nullptr;
    std::shared_ptr<void> pending;
    int32_t x = 0;
    int32_t z = 0;
    int32_t dir = 0;
    uint32_t seed_lo = 0;
    uint32_t seed_hi = 0;
    uint32_t type = 0;
    std::shared_ptr<logic::log_t> log;
    std::shared_ptr<logic::ai_t> ai;
    std::shared_ptr<logic::pc_t> pc;
    int32_t general = 0;
    std::shared_ptr<hug_t> hug;
    // The cell set a spawn was given with the unit (none for every other unit); it is read only
    // while the unit is being made.
    const std::vector<stratum::grid_point_t>* cells = nullptr;
};

// The generator start state of a new unit from its serial and four words of the battle system;
// the published default state when both halves come out 0.
void unit_seed_words(uint32_t serial, const uint32_t words[4], uint32_t& seed_lo, uint32_t& seed_hi);
// The init record of a unit made to replace source: its controllers, pending object, general
// value and link carry over.
void take_over_from(unit_init_t& init, const class unit_t& source);

// The stir rule: advances a generator by (clock() / 55 + counter) mod 13 steps, the program-wide
// counter then moving by one. The clock is the millisecond timer unless another is installed (a
// fixed clock and counter make every stir, and so every run, reproducible); null restores it.
void stir_generator(Xorshift::xorshift_t<64>& generator);
using stir_clock_t = std::function<uint32_t()>;
void set_stir_clock(stir_clock_t clock);
void set_stir_counter(uint32_t value);

// A unit's level change (set_level, gain_exp): the game data's record (code 2: a new best level).
using data::level_change_t;

struct range_limit_t {
    int32_t value = 0;
    bool unlimited = false;
};

// The link halves a unit holds: the record it owns as first end, the one it is second end of.
struct hug_holder_t {
    std::shared_ptr<hug_t> owned;
    std::weak_ptr<hug_t> second;
};

// The passives every unit of a battle receives: one record per passive kind.
using shared_passive_set_t = std::map<int32_t, const info::passiveinf_t*>;

// Which passive kinds a map holds, one bit a kind from 0 to 255, made with the map it tells of:
// a query for a kind the map lacks is answered without a search. A kind outside that range is
// searched for in the map itself.
struct passive_kinds_t {
    uint64_t words[4] = {0, 0, 0, 0};
    bool made = false;
    static bool covers(int32_t kind) { return uint32_t(kind) < 256; }
    // Whether the map held the kind; kind must be covered.
    bool has(int32_t kind) const { return (words[uint32_t(kind) >> 6] >> (uint32_t(kind) & 63)) & 1; }
    template <typename Map>
    static passive_kinds_t of(const Map& map)
    {
        passive_kinds_t out;
        for (const auto& entry : map)
            if (covers(entry.first))
                out.words[uint32_t(entry.first) >> 6] |= uint64_t(1) << (uint32_t(entry.first) & 63);
        out.made = true;
        return out;
    }
};

// A unit's skills: master entries that apply at its level, and how far they reach in cells.
struct skill_list_t {
    std::vector<data::skill_list_element_t> entries;
    int32_t reach = 0;
};

// A cached skill list with the entry that stands in for the replaced attack.
struct skill_cache_t {
    info::master_entry_t replacement{};
    int32_t flag = 0; // whether a kind-94 passive was present when the list was built
    std::unique_ptr<skill_list_t> list;
    // The stage-rank extra skill the list points at, kept with the list it belongs to.
    std::unique_ptr<info::master_entry_t> extra;
};

// The unit's plain attack: a skill id, its record (or null) and the skill it links to.
struct attack_record_t {
    int32_t skill_id = 0;
    const info::skillinf_t* skill = nullptr;
    int32_t linked_id = 0;
};

// Passive record -> multiplicity, in table order.
using passive_counts_t = data::passive_counts_t;

// What the battle rules see of the plain attack.
struct attack_view_t {
    bool flag = true;
    int32_t skill_id = 0;
    passive_counts_t area_boosts;
    uint8_t mark = 0;
    uint8_t plain = 1; // 0 for the player's fixed attack
};

// Four stats: maximum HP, then the three further stats of the unit record.
using stats_t = double[4];

// Results of the condition edits: whether anything changed and the map as it stood before.
struct condition_change_t {
    bool changed = false;
    std::vector<data::condition_entry_t> before;
};
struct condition_transfer_result_t {
    std::vector<int32_t> ids; // sorted, distinct
    std::vector<data::condition_entry_t> before;
    bool changed = false;
};

class ltrap_t;

// What a unit's turn-end advance of its conditions changed (the turn flow owns the record).
struct advance_conditions_result_t {
    virtual ~advance_conditions_result_t() = default;
    uint8_t changed = 0;
    std::vector<int32_t> before;         // condition ids before the removal, sorted
    std::vector<int32_t> expired_marked; // the player's ran-out conditions that companions share
};
// The player's advance also moves the floor's timed effects and the traps' lifetimes.
struct advance_conditions_result_ex : advance_conditions_result_t {
    uint8_t floor_changed = 0;
    uint32_t floor_bits = 0;
    uint8_t trap_expired = 0;
    std::vector<std::shared_ptr<ltrap_t>> expired_traps;
    std::vector<std::shared_ptr<ltrap_t>> aging_traps;
};

struct kind95_entry_t {
    int32_t param;
    float first;
    float second;
};

// The classes a unit can be of, most derived first answered (unit_class.h casts through it).
enum class unit_class_t : uint8_t { other, player, npc, valet, enemy };

class unit_t : public object_t, public has_area_t, public has_dir_t, public has_seeds_t {
public:
    explicit unit_t(const unit_init_t& init);
    ~unit_t() override;

    // The unit's class, each class answering for itself: the rules ask it for every unit many
    // times a turn, and a run-time type search compares the classes' names as text here.
    virtual unit_class_t unit_class() const { return unit_class_t::other; }

    // ---- object_t ----
    void save(encoder_t& out) const override;
    bool relink(const serial_map_t& serials) override;
    action_list_t actions(int32_t type) override;
    void offer_actions(action_list_t& list, int32_t type) override;
    bool can_act(int32_t type) override;
    const cell_pos_t* position_ref() const override;
    bool is_present() override { return true; }

    // ---- level and experience ----
    virtual int32_t level() const = 0;
    virtual int32_t level_for_stats() const { return level(); }
    virtual int32_t best_level() const = 0;
    virtual int32_t max_level() const = 0;
    virtual level_change_t set_level(int32_t level) = 0;
    virtual level_change_t gain_exp(int32_t amount) = 0;
    virtual int32_t clamp_exp(bool reset) = 0;
    virtual int32_t kind_id() const;
    virtual int32_t effective_kind_id() const { return kind_id(); }

    // ---- hit points ----
    // 0 below 1 HP; else the smaller of v and the HP.
    virtual double clamp_to_hp(double v) const;
    // 0 below 1 HP; else the smaller of HP and maximum HP.
    virtual double effective_hp() const;
    virtual double hp() const = 0;
    // The first computed stat; never below 1.
    virtual double max_hp() const;
    virtual double max_hp_again() const { return max_hp(); }
    // Stores the HP. The enemy reads cap and maximum (see enemy.h) and reports whether the value
    // exceeds the maximum; the party kinds store the value as given and report false.
    virtual bool set_hp_raw(double value, bool cap, double maximum) = 0;
    // set_hp_raw with the unit's maximum HP.
    bool set_hp(double value, bool cap = false) { return set_hp_raw(value, cap, max_hp()); }
    // Below 1 HP, or at most the btConfig 26 share (0.2) of the maximum.
    virtual bool is_hp_low() const;

    // ---- attack, range and stats ----
    // The plain attack as the rules see it; second: the skill record's second id, or 0.
    virtual void attack_view(attack_view_t& out, int32_t& second) const;
    void attack_view_copy(attack_view_t& out) const;
    virtual bool has_fixed_attack() const { return false; }
    // The element (0, 1 or 2) of the unit's own attacks, for attack rows that take it; -1 none.
    virtual int32_t attack_element() const { return -1; }
    virtual range_limit_t range_limit() const = 0;
    // Advances the carried conditions at turn end into the caller's record, whose fields are
    // empty: the turn end of every unit keeps its record on the stack, with no heap block a unit.
    // Only the player's advance fills the floor's and the traps' part; the others leave it empty.
    virtual void advance_conditions(advance_conditions_result_ex& out);
    // The kind-1 passive bonus over the base stats.
    virtual void passive_stat_bonus(stats_t& out, const stats_t& base) const;
    void equipment_stats_now(stats_t& out) const;
    virtual void equipment_stats(stats_t& out, const stats_t& base) const;
    virtual void add_equipment_stats(stats_t& inout, const stats_t& base) const;
    virtual std::vector<stratum::grid_no> memory_cells() const { return {}; }
    // Changes the unit's current record; true when anything changed (caches dropped).
    virtual bool set_data(const info::unitinf_t* record, bool form, bool hidden_flag, int32_t extra);
    virtual bool foe_exempt() const;
    virtual bool condition_exempt() const { return false; }
    virtual bool cannot_act() const { return foe_exempt(); }
    virtual bool is_blocked() const;
    virtual bool hide_test() const { return false; }
    virtual bool friend_exempt() const { return false; }
    // The controller's forced target; a unit without a kind-28 passive keeps it for one ask.
    std::shared_ptr<object_t> forced_target();

    // ---- passives and conditions ----
    // The passives of the unit's record, items and equipment (may be null).
    virtual data::passive_map_ptr passive_map() const = 0;
    // The same passives for a query that reads them and changes nothing: a unit that keeps its
    // map answers where it is kept and leaves hold empty; otherwise hold keeps passive_map's.
    virtual const data::passive_map_t* passive_map_in_place(data::passive_map_ptr& hold) const
    {
        hold = passive_map();
        return hold.get();
    }
    // The carried conditions for changing (the player's marks the party record stale).
    virtual data::condition_map_t& condition_map_mut() = 0;
    // The carried conditions (null when the unit has no record of them).
    virtual const data::condition_map_t* condition_map() const = 0;
    // Appends the non-zero parameters of the kind-32 passives.
    virtual void collect_kind32_values(std::vector<int32_t>& out) const;
    virtual void invalidate_cache();
    virtual int32_t reference_level() const { return best_level(); }
    virtual int32_t youriki_rank() const { return 0; }

    // Asked several times a unit's turn: a unit that keeps its own kinds and has its shared set
    // answers here from their bits and its carried conditions, the rest by has_passive_searched.
    bool has_passive(info::passive kind) const
    {
        const int32_t k = int32_t(kind);
        if (!passive_kinds_t::covers(k) || !own_kinds_.made || !shared_passives_)
            return has_passive_searched(kind);
        if (own_kinds_.has(k) || shared_kinds_.has(k))
            return true;
        const data::condition_map_t* conditions = condition_map();
        return conditions && data::conditions_hold_kind(*conditions, k);
    }
    passive_counts_t collect_passives(info::passive kind) const;
    // The predicate must be set.
    bool any_passive(info::passive kind, const data::passive_predicate_t& predicate) const;
    // Whether the unit carries the condition id.
    bool has_passive_id(int32_t condition_id) const;
    std::vector<data::condition_entry_t> copy_condition_list() const;
    // The battle's shared passives as this unit receives them, kept once found (a turn asks for
    // them in every passive query of every unit).
    const shared_passive_set_t& shared_passive_set() const
    {
        return shared_passives_ ? *shared_passives_ : find_shared_passive_set();
    }
    // The kinds of that set, kept with it.
    const passive_kinds_t& shared_passive_kinds() const
    {
        if (!shared_passives_)
            find_shared_passive_set();
        return shared_kinds_;
    }
    int32_t check_kind27() const;
    int32_t check_kind28() const;
    passive_counts_t kind86_passives(const info::skillinf_t* skill) const;
    std::vector<int32_t> sorted_kind32_values() const;
    std::pair<float, float> kind119_values() const;
    std::vector<kind95_entry_t> kind95_entries() const;

    // Gives the condition with its passive records; false when it has none.
    condition_change_t add_condition(const info::conditioninf_t& condition, double value);
    condition_transfer_result_t transfer_conditions(unit_t& source, bool take_marked_a, bool take_marked_b);
    condition_change_t clear_conditions();
    condition_change_t remove_flagged_conditions();
    condition_change_t remove_conditions_of(int32_t condition_id);
    condition_change_t consume_step_charge();
    // Replaces the carried conditions by the source's.
    void copy_conditions_from(const unit_t& source);

    // ---- skills, attack and stats ----
    // The skills the unit may use; never null. The reference holds until the caches drop.
    const skill_list_t& skill_list() const;
    const attack_record_t& attack_record() const;
    struct attack_summary_t {
        int32_t skill_id = 0;
        passive_counts_t area_boosts;
        uint8_t mark = 0;
    };
    attack_summary_t attack_summary() const;
    passive_counts_t attack_kind86() const;
    void base_stats(stats_t& out) const;
    void compute_stats(stats_t& out) const;

    // ---- helpers ----
    // A shared token while some holder keeps the unit revealed.
    std::shared_ptr<int32_t> acquire_reveal_token();
    // Takes whole units of btConfig 117 (10000) out of `general`.
    int32_t take_general_units();
    // The unit's own cell rectangle.
    stratum::grid_rect_t rect() const { return {x, z, x_end, z_end}; }
    // Places the unit with its top-left cell at (x, z).
    void move_to(int32_t new_x, int32_t new_z);
    // The side bytes of `type`: friendly (low byte) and hostile (second byte).
    uint8_t friendly_side() const { return uint8_t(type); }
    // Whether this unit is the player (a companion has bit 1 of the friendly byte instead).
    bool is_player() const { return is_player_type(type); }
    uint8_t hostile_side() const { return uint8_t(type >> 8); }

    Xorshift::xorshift_t<64>* rng;
    int32_t size;
    uint32_t type;
    std::shared_ptr<logic::log_t> log;
    std::shared_ptr<logic::ai_t> ai;
    std::shared_ptr<logic::pc_t> pc;
    hug_holder_t hug;
    // Position holders pushed by the battle rules; the last live one moves the effective rectangle.
    std::vector<std::weak_ptr<const cell_pos_t>> refs;
    int32_t general;
    uint8_t hidden = 0;
    // The DP-consumer byte: a companion copies it from its btUnit record (byte 73 bit 2) when it
    // is made. Such a unit lives on the party's DP and leaves the field when the DP runs out.
    uint8_t dp_consumer = 0;
    // The skill a DP-consuming unit is bound to (a kind-134 unit lets only its own skill through).
    int32_t linked_skill_id = 0;
    std::weak_ptr<int32_t> reveal_token;
    // The warpings made for this unit by the warp links it followed with, oldest first.
    std::vector<std::weak_ptr<logic::warping_t>> warpings;

protected:
    // Drops the cached skill lists, attack record, shared passive set and the kinds of the unit's
    // own passive map (invalidate_cache, which drops that map).
    void drop_unit_caches();
    // A unit that keeps its own passive map tells the kinds it holds as it makes it, and the
    // queries answer from them until the caches drop (the player's map is the party's: never).
    void keep_own_passive_kinds(const data::passive_map_t& map) const { own_kinds_ = passive_kinds_t::of(map); }

private:
    mutable cell_pos_t position_{};
    // Caches derived from the game data; rebuilt on request.
    mutable skill_cache_t skill_cache_inner_;
    mutable int32_t skill_depth_ = 0;
    mutable skill_cache_t skill_cache_outer_;
    mutable int32_t has_attack_passive_ = 0;
    mutable std::unique_ptr<attack_record_t> attack_record_;
    mutable std::shared_ptr<const shared_passive_set_t> shared_passives_;
    mutable passive_kinds_t shared_kinds_;
    mutable passive_kinds_t own_kinds_;
    const shared_passive_set_t& find_shared_passive_set() const;
    // has_passive by a search of the unit's map, its carried conditions and the shared set
    // (which makes the unit's kept map, its kinds and the set, where they are not made yet).
    bool has_passive_searched(info::passive kind) const;
    const shared_passive_set_t& keep_shared_passive_set(std::shared_ptr<const shared_passive_set_t> set) const;
    mutable uint32_t stats_key_type_ = 0;
    mutable int32_t stats_key_level_ = INT32_MIN;
    mutable double base_stats_[4] = {0, 0, 0, 0};
};

// Forgets the program-wide shared passive set, so the next request builds a fresh one (units keep
// theirs until their caches drop). The turn code calls it.
void reset_shared_passive_set();
// Inserts an entry for the condition's passive record; one condition keeps each kind once, with
// its longest value.
void condition_map_insert(data::condition_map_t& map, const info::conditioninf_t* condition,
                          const info::passiveinf_t& passive, double value);

// The centre of a target record's cell rectangle.
struct area_target_t {
    int32_t id;
    stratum::grid_rect_t rect;
};
stratum::grid_float_t area_centre(const area_target_t& target);

// A value scaled by a unit's level and its share of HP (an effect class uses it):
// parameters {top level, low, high, at full HP, at the threshold}.
struct level_hp_params_t {
    int32_t top_level;
    float low;
    float high;
    float at_full;
    float at_threshold;
};
double level_hp_scaled_value(const info::unitinf_t& unit, const level_hp_params_t& params, int32_t level, double hp,
                             double max_hp);

} // namespace tovel::battle::unit
