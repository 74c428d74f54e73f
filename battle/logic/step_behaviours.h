// The two step reactions of computer-controlled units: the side step (passive kind 157) and the
// back step (passive kind 158). Once per battle turn a behaviour tries a random trial with the
// strength of the unit's passives of its kind and, when it succeeds, looks for the unit that
// triggered the reaction; the enemy decider takes that trigger and carries the reaction out.
//
// Every ai_t controller owns one behaviour of each kind. A behaviour holds no data while its unit
// has no passive of its kind, and then does nothing. The generators of the trials are shared by
// all units: one per generator key, in the rules' state (rules_state.h), seeded on first use from
// the persistent integers 8 to 11 and dropped with the rules' state. Triggers are weak
// references: a trigger that has left the battle counts as none. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/floor/grid_types.h"
#include "data/info_records.h"

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::logic {

class bs_step_t {
public:
    // What a behaviour keeps between observations.
    class data_t {
    public:
        virtual ~data_t() = default;
        // Whether the unit reacts to the opponent at all this turn.
        virtual bool applicable(unit::unit_t& self, unit::unit_t& opponent) = 0;
        // 1: other triggers the reaction; 0: no reaction; -1: not this one, look further.
        virtual int check(unit::unit_t& self, unit::unit_t& other) = 0;

        // The per-turn trial and trigger search (once per battle turn).
        void observe(unit::unit_t& self, unit::unit_t& opponent, int32_t rng_key);

        int32_t turn = -1;
        std::weak_ptr<unit::unit_t> target;
        double chance = 0.0;
        bool pending = false;
    };

    bs_step_t(int32_t key, info::passive kind) : rng_key(key), passive_kind(kind) {}
    virtual ~bs_step_t() = default;
    bs_step_t(const bs_step_t&) = delete;
    bs_step_t& operator=(const bs_step_t&) = delete;

    // Builds the data when the unit has a passive of the kind (the enemy decider calls it while
    // refresh_pending is set).
    void refresh(unit::unit_t& self);
    // The observation of this turn; nothing without data.
    void observe(unit::unit_t& self, unit::unit_t& opponent);
    // The trigger (pending or not), then forgets it; empty without data.
    std::shared_ptr<unit::unit_t> take_target();
    // A pending trigger stays for one more decision; an older one is dropped.
    void expire();

    bool refresh_pending = true;
    std::unique_ptr<data_t> data;
    int32_t rng_key;
    info::passive passive_kind;

protected:
    virtual std::unique_ptr<data_t> make_data(unit::unit_t& self, info::passive kind) = 0;
};

class side_step_t : public bs_step_t {
public:
    class data_t : public bs_step_t::data_t {
    public:
        bool applicable(unit::unit_t& self, unit::unit_t& opponent) override;
        int check(unit::unit_t& self, unit::unit_t& other) override;
    };
    side_step_t() : bs_step_t(1, info::passive::side_step) {}

protected:
    std::unique_ptr<bs_step_t::data_t> make_data(unit::unit_t& self, info::passive kind) override;
};

class back_step_t : public bs_step_t {
public:
    class data_t : public bs_step_t::data_t {
    public:
        bool applicable(unit::unit_t& self, unit::unit_t& opponent) override;
        int check(unit::unit_t& self, unit::unit_t& other) override;
        std::vector<int32_t> guard_ids; // ascending, no repeats
        bool scan_pending = false;
    };
    back_step_t() : bs_step_t(0, info::passive::back_step) {}

protected:
    std::unique_ptr<bs_step_t::data_t> make_data(unit::unit_t& self, info::passive kind) override;
};

// The direction (0-7) pointing from a straight away from b, or -1 (equal centres, unset cells).
int direction_away(const stratum::grid_rect_t& a, const stratum::grid_rect_t& b);

} // namespace tovel::battle::logic
