// The set of the units done with a turn: every serial a battle hands out, the first ones held as
// bits and any other in its sorted array, answers once in and counts once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/logic/npc_act.h"
#include "battle/system/battle_state.h"

namespace {

using tovel::battle::logic::serial_set_t;

TEST(SerialSet, EachSerialCountsOnceWhereverItIsKept)
{
    int32_t counter = 1;
    const uint32_t first = tovel::battle::take_serial(counter);
    struct case_t {
        const char* name;
        uint32_t serial;
    };
    const case_t cases[] = {
        {"the battle's first serial", first},
        {"the last of the first 512 object serials", tovel::battle::first_object_serial + 511},
        {"the first past them", tovel::battle::first_object_serial + 512},
        {"an object serial far on", tovel::battle::first_object_serial + 0xFFFFFFu},
        {"one under the object serials", tovel::battle::first_object_serial - 1},
        {"serial 0", 0u},
        {"the largest serial", 0xFFFFFFFFu},
    };
    serial_set_t set;
    size_t in = 0;
    for (const case_t& c : cases) {
        EXPECT_EQ(set.count(c.serial), 0u) << c.name << ": not in before its insert";
        EXPECT_TRUE(set.insert(c.serial)) << c.name;
        EXPECT_FALSE(set.insert(c.serial)) << c.name << ": a second insert";
        ++in;
        EXPECT_EQ(set.size(), in) << c.name;
        // Every serial put in before is still in; none of the others is.
        for (const case_t& other : cases)
            EXPECT_EQ(set.count(other.serial), &other <= &c ? 1u : 0u) << c.name << " then " << other.name;
    }
    // The neighbours of the serials in are not.
    for (const uint32_t near : {first + 1, tovel::battle::first_object_serial + 510,
                                tovel::battle::first_object_serial + 513, 1u, 0xFFFFFFFEu})
        EXPECT_EQ(set.count(near), 0u) << near;
}

} // namespace
