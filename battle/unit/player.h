// The player's unit and the party resources. The player is the one unit whose state outlives the
// battle: its HP, MP, satiety, deviltry gauge and carried conditions live in the party condition
// record, its level and experience in the player level record, its passives in the active
// player's map. The unit reads and writes those records (marking them stale for the next save)
// and keeps only caches of its own, so destroying it loses nothing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "battle/unit/unit.h"

namespace tovel::battle::unit {

// A run of party units standing next to each other, and where a unit stands in it.
struct chain_segment_t {
    std::vector<std::shared_ptr<unit_t>> units;
    int32_t index = -1;
};

// The party chain a unit belongs to (the player and the companions).
class has_unit_chain_t {
public:
    virtual ~has_unit_chain_t() = default;
    // The battle's previous unit before this one; empty for the player.
    virtual std::shared_ptr<unit_t> previous_in_chain(int32_t key, int32_t flags) = 0;
    // The shared object the battle keeps for this unit under a key.
    virtual std::shared_ptr<void> chain_lookup(int32_t key) = 0;
    virtual chain_segment_t chain_segment() = 0;
};

// The party in chain order (the player while alive, then the other party units), cut down to the
// run of adjacent units around u; {empty, -1} when u is not in the party.
chain_segment_t chain_segment_of(const unit_t& u);

class player_unit_t : public unit_t, public has_unit_chain_t {
public:
    explicit player_unit_t(const unit_init_t& init);
    ~player_unit_t() override;

    unit_class_t unit_class() const override { return unit_class_t::player; }

    int32_t level() const override;
    int32_t best_level() const override;
    int32_t max_level() const override;
    level_change_t set_level(int32_t level) override;
    level_change_t gain_exp(int32_t amount) override;
    int32_t clamp_exp(bool reset) override;
    int32_t effective_kind_id() const override;

    // The corridor scope the player stands in goes with its actor too.
    void post_to_actor() override;

    double hp() const override;
    bool set_hp_raw(double value, bool cap, double maximum) override;

    void attack_view(attack_view_t& out, int32_t& second) const override;
    bool has_fixed_attack() const override;
    // The unit's advance, then the turn counters, the traps and the timed floor effects.
    void advance_conditions(advance_conditions_result_ex& out) override;
    range_limit_t range_limit() const override;
    void passive_stat_bonus(stats_t& out, const stats_t& base) const override;
    void equipment_stats(stats_t& out, const stats_t& base) const override;
    void add_equipment_stats(stats_t& inout, const stats_t& base) const override;
    bool set_data(const info::unitinf_t* record, bool form, bool hidden_flag, int32_t extra) override;

    data::passive_map_ptr passive_map() const override;
    const data::passive_map_t* passive_map_in_place(data::passive_map_ptr& hold) const override;
    data::condition_map_t& condition_map_mut() override;
    const data::condition_map_t* condition_map() const override;
    void collect_kind32_values(std::vector<int32_t>& out) const override;
    void invalidate_cache() override;

    std::shared_ptr<unit_t> previous_in_chain(int32_t key, int32_t flags) override;
    std::shared_ptr<void> chain_lookup(int32_t key) override;
    chain_segment_t chain_segment() override;

    // The attack the worn equipment fixes through a kind-58 passive; 0x22FFFFFF for none.
    int32_t fixed_attack_id() const;
    // The kind-16 passive flags of the party, computed once until the items change.
    int32_t kind16_flags() const;
    // Sets the level (capped by btConfig 6); a new best level drops the caches.
    level_change_t set_player_level(int32_t level);

    // Emptied at the start of every player action; the rules fill it during the action.
    std::set<int32_t> action_hits;
    // Set while a DP change lists the deviltry skills not yet usable (dp_pending).
    uint8_t dp_busy = 0;
    std::vector<const info::skillinf_t*> dp_pending;

private:
    struct equip_cache_t {
        int32_t generation = 0;
        double base[4] = {0, 0, 0, 0};
        double totals[4] = {0, 0, 0, 0};
    };
    const equip_cache_t& equipment_totals(const stats_t& base) const;
    void drop_for_new_best_level();

    mutable std::unique_ptr<equip_cache_t> equip_cache_;
};

// The player's HP: below 1 is stored as 1 while the difficulty's HP floor is on.
void set_player_hp(double value);

// Party resources over the party condition record. A reading is capped by its maximum and is
// never below 0 (unless the cap itself is negative); setters store as given.
int32_t party_mp();
int32_t party_mp_max();
void set_party_mp(int32_t value);
int32_t clamp_to_party_mp(int32_t value);
int32_t party_satiety();
int32_t party_satiety_max();
void set_party_satiety(int32_t value);
int32_t clamp_to_party_satiety(int32_t value);
float party_gauge_max();
void set_party_gauge(float value);
float clamp_to_party_gauge(float value);
// The stored values as they are.
int32_t party_mp_raw();
int32_t party_satiety_raw();
float party_gauge_raw();

struct party_status_max_t {
    double hp;
    int32_t mp;
    int32_t satiety;
    float gauge;
};
party_status_max_t party_status_max(const unit_t& unit);

} // namespace tovel::battle::unit
