// The opening that the tests of turns, reactions and unit steps share: the effect fixture with a
// running battle, the rules' namespaces, the player's record id, the unit table that starts with
// the player, and conditions put straight into a unit's map (as a restored battle holds them,
// without the presentation of a condition taking hold).
#pragma once

#include <cstdint>
#include <vector>

#include "battle/unit/unit.h"
#include "data/passives.h"
#include "tests/battle/effect_test_support.h"

using namespace effect_test;
using namespace tovel::battle::logic;
namespace act = tovel::battle::act;
namespace unit = tovel::battle::unit;

namespace turn_test {

// The player's record in every unit table of these tests.
constexpr int32_t hero = 0x10000001;

// The condition's entry in the unit's map with its remaining turns; the entry as made, so a test
// can see whether its passive record was found.
inline tovel::data::condition_entry_t put_condition(unit::unit_t& u, int32_t id, double duration = 0.0)
{
    int32_t key = 0;
    const tovel::data::condition_entry_t entry = tovel::data::make_condition_entry(id, 0, duration, &key);
    u.condition_map_mut().insert({key, entry});
    u.invalidate_cache();
    return entry;
}

class TurnTest : public BattleEffectTest {
protected:
    // The unit table: the player first, then the other records; the level table beside it.
    void write_units(std::vector<info::unitinf_t> others)
    {
        others.insert(others.begin(), unit_record(hero, 1));
        write_table<info::unitinf_t>(L"btUnit", others);
        write_table<info::levelinf_t>(L"btLevel", level_table());
    }
};

} // namespace turn_test
