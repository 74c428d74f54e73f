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
#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/logic/random.h"
#include "battle/unit/object.h"

namespace tovel::battle::logic {
class log_t;
class ai_t;
class pc_t;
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

class has_area_t {
public:
    int32_t x = 0;
    int32_t z = 0;
    int32_t x_end = 0;
    int32_t z_end = 0;
    int32_t* pos_x = &x;
    int32_t* pos_z = &z;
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
};

// The generator start state of a new unit from its serial and four words of the battle system;
// the published default state when both halves come out 0.
void unit_seed_words(uint32_t serial, const uint32_t words[4], uint32_t& seed_lo, uint32_t& seed_hi);
// The init record of a unit made to replace source: its controllers, pending object, general
// value and link carry over.
void take_over_from(unit_init_t& init, const class unit_t& source);

// The stir rule: advances a generator by (clock() / 55 + counter) mod 13 steps, the program-wide
// counter then moving by one. The clock is the millisecond timer unless a test installs another.
void stir_generator(Xorshift::xorshift_t<64>& generator);
using stir_clock_t = uint32_t (*)();
void set_stir_clock(stir_clock_t clock);
void set_stir_counter(uint32_t value);

// A unit's level change (set_level, gain_exp).
struct level_change_t {
    int32_t old_level = 0;
    int32_t new_level = 0;
    int32_t old_exp = 0;
    int32_t new_exp = 0;
};

struct range_limit_t {
    int32_t value = 0;
    bool unlimited = false;
};

// The link halves a unit holds: the record it owns as first end, the one it is second end of.
struct hug_holder_t {
    std::shared_ptr<hug_t> owned;
    std::weak_ptr<hug_t> second;
};

class unit_t : public object_t, public has_area_t, public has_dir_t, public has_seeds_t {
public:
    explicit unit_t(const unit_init_t& init);
    ~unit_t() override;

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
    // The first stat; never below 1.
    virtual double max_hp() const = 0;
    virtual double max_hp_again() const { return max_hp(); }
    virtual void set_hp_raw(double value) = 0;
    virtual void set_hp(double value) = 0;
    // Below 1 HP, or at most the btConfig 26 share (0.2) of the maximum.
    virtual bool is_hp_low() const;

    virtual bool has_fixed_attack() const { return false; }
    virtual range_limit_t range_limit() const = 0;
    virtual std::vector<stratum::grid_no> memory_cells() const { return {}; }
    // Changes the unit's current record; true when anything changed (caches dropped).
    virtual bool set_data(const info::unitinf_t* record, bool form, bool hidden_flag, int32_t extra);
    virtual bool foe_exempt() const;
    virtual bool condition_exempt() const { return false; }
    virtual bool cannot_act() const { return foe_exempt(); }
    virtual bool is_blocked() const;
    virtual bool hide_test() const { return false; }
    virtual bool friend_exempt() const { return false; }
    // Whether the unit carries condition id.
    virtual bool has_condition(int32_t condition_id) const { return false; }
    virtual void invalidate_cache();
    virtual int32_t reference_level() const { return best_level(); }
    virtual int32_t youriki_rank() const { return 0; }

    // ---- helpers ----
    // A shared token while some holder keeps the unit revealed.
    std::shared_ptr<int32_t> acquire_reveal_token();
    // Takes whole units of btConfig 117 (10000) out of `general`.
    int32_t take_general_units();
    // The unit's own cell rectangle.
    stratum::grid_rect_t rect() const { return {x, z, x_end, z_end}; }
    // Places the unit with its top-left cell at (x, z).
    void move_to(int32_t new_x, int32_t new_z);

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
    std::weak_ptr<int32_t> reveal_token;

private:
    mutable cell_pos_t position_{};
};

} // namespace tovel::battle::unit
