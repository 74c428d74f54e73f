// A battle unit for tests: HP, passives and carried conditions as the test sets them, level 1.
#pragma once

#include "battle/unit/unit.h"

namespace battle_test {

// A unit with plain HP and level answers.
class plain_unit_t : public tovel::battle::unit::unit_t {
public:
    using tovel::battle::unit::unit_t::unit_t;
    int32_t level() const override { return 1; }
    int32_t best_level() const override { return 1; }
    int32_t max_level() const override { return 99; }
    tovel::battle::unit::level_change_t set_level(int32_t) override { return {}; }
    tovel::battle::unit::level_change_t gain_exp(int32_t) override { return {}; }
    int32_t clamp_exp(bool) override { return 0; }
    double hp() const override { return hp_value; }
    double max_hp() const override { return 100.0; }
    bool set_hp_raw(double v, bool, double) override
    {
        hp_value = v;
        return false;
    }
    tovel::battle::unit::range_limit_t range_limit() const override { return {}; }
    tovel::data::passive_map_ptr passive_map() const override { return passives; }
    tovel::data::condition_map_t& condition_map_mut() override { return conditions; }
    const tovel::data::condition_map_t* condition_map() const override { return &conditions; }

    double hp_value = 10.0;
    tovel::data::passive_map_ptr passives;
    tovel::data::condition_map_t conditions;
};

} // namespace battle_test
