// A unit's reach and the shape variant of its skills.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/logic/range_reach.h"
#include "battle/logic/rules_state.h"
#include "data/btConfig.h"
#include "data/file_loading.h"
#include "data/info_records.h"
#include "tests/support/test_paths.h"

using namespace tovel::battle::logic;

namespace {

// Builds a record that is zero except for the raw byte at offset 80, which holds the flags tested
// here.
tovel::info::skillinf_t skill_with_flags(uint8_t byte80)
{
    tovel::info::skillinf_t s{};
    reinterpret_cast<uint8_t*>(&s)[80] = byte80;
    return s;
}

} // namespace

TEST(RangeReach, VariantBySkillFlagsThenBySide)
{
    auto full = skill_with_flags(4), straight = skill_with_flags(8), plain = skill_with_flags(0);
    // Flag 4 forces variant 0 and flag 8 forces variant 1, whatever the pair says. Without either,
    // only the pair {0, 1} gives 1, and a null record gives 0 even then.
    EXPECT_EQ(range_variant_for(&full, {0, 1}), 0);
    EXPECT_EQ(range_variant_for(&straight, {1, 0}), 1);
    EXPECT_EQ(range_variant_for(&plain, {1, 0}), 0);
    EXPECT_EQ(range_variant_for(&plain, {0, 2}), 0);
    EXPECT_EQ(range_variant_for(&plain, {0, 1}), 1);
    EXPECT_EQ(range_variant_for(nullptr, {0, 1}), 0);
}

TEST(RangeReach, WithoutSkillsTheBaseReachAndTheBonus)
{
    // No tuning table: the defaults 184 (3), 186 (2), 187 (20).
    std::wstring folder = marovel::test::scratch_folder(L"range_reach");
    tovel::data::set_data_folder(folder);
    // Drops any table loaded earlier, so that the defaults apply.
    tovel::config::unload_config();
    reset_rules_state();
    tovel::info::unitinf_t unit{};
    unit.size = 1;
    EXPECT_EQ(unit_strike_reach({}, unit, {0, 1}), 3);
    reinterpret_cast<uint8_t*>(&unit)[72] = 8;
    // The bonus is added to the base: 3 + 2.
    EXPECT_EQ(unit_strike_reach({}, unit, {0, 1}), 5);
    reinterpret_cast<uint8_t*>(&unit)[75] = 2;
    // This value replaces the sum, since byte 72 is still set and the result is 20, not 25.
    EXPECT_EQ(unit_strike_reach({}, unit, {0, 1}), 20);
    // Restores the shared configuration, folder and rules state for later tests.
    tovel::config::unload_config();
    tovel::data::reset_data_folder();
    reset_rules_state();
}
