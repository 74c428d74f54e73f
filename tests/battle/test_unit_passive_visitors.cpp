// Passive visitors that read a unit's own passive list and side.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "battle/logic/unit_passive_visitors.h"
#include "data/info_records.h"
#include "tests/battle/plain_unit.h"

using namespace tovel::battle::logic;
using battle_test::plain_unit_t;

namespace {

// The p28 value is copied as raw bytes to byte offset 28, so this helper depends on the layout of
// passiveinf_t: moving a field there would send the value elsewhere.
tovel::info::passiveinf_t record(int32_t p16, int32_t p20, int32_t p24 = 0, int32_t p28 = 0, float f32 = 0.0f)
{
    tovel::info::passiveinf_t r{};
    r.param = p16;
    r.param2 = p20;
    r.param3 = p24;
    std::memcpy(reinterpret_cast<uint8_t*>(&r) + 28, &p28, 4);
    r.value = f32;
    return r;
}

// Each id goes in under key 0, so the visitors have to find it by the id in the entry. Callers
// pass one id or none.
std::shared_ptr<plain_unit_t> holding(std::initializer_list<int32_t> ids, uint32_t type = 0)
{
    tovel::battle::unit::unit_init_t init;
    init.type = type;
    auto u = std::make_shared<plain_unit_t>(init);
    u->type = type;
    for (int32_t id : ids)
        u->conditions.insert({0, {id, 1, nullptr, nullptr, 1.0}});
    return u;
}

} // namespace

TEST(UnitPassiveVisitors, SumsFollowTheUnitsOwnList)
{
    auto u = holding({0x24000001});
    double total = 0.0;
    passive_visitor_t v = passive_sum_visitor(*u, total);
    // A record counts when param is zero or held and param2 is zero or not held. The total runs
    // 1.5, 3.0, 3.0, 3.0, 4.5, 4.5, and the visitor returns false for counted rows too.
    struct row_t {
        int32_t p16, p20;
        bool counted;
    } rows[] = {{0, 0, true}, {0x24000001, 0, true}, {0x24000002, 0, false}, {0, 0x24000001, false},
                {0, 0x24000002, true}, {0x24000001, 0x24000001, false}};
    double expected = 0.0;
    for (const row_t& r : rows) {
        EXPECT_FALSE(v(record(r.p16, r.p20, 0, 0, 1.5f)));
        expected += r.counted ? 1.5 : 0.0;
        EXPECT_EQ(total, expected) << std::hex << r.p16 << " " << r.p20;
    }
}

TEST(UnitPassiveVisitors, OwnListTestAndSets)
{
    auto u = holding({0x24000001});
    // Once param2 matches 7, param3 says whether the id in param should be held (1) or absent (0).
    passive_visitor_t test = own_list_visitor(*u, 7);
    EXPECT_FALSE(test(record(0x24000001, 8, 1))) << "another id is skipped";
    EXPECT_TRUE(test(record(0x24000001, 7, 1)));
    EXPECT_FALSE(test(record(0x24000001, 7, 0)));
    EXPECT_TRUE(test(record(0x24000002, 7, 0)));

    std::set<int32_t> s1, s2, s3;
    passive_visitor_t k87 = condition_ban_visitor(*u, s1, s2);
    k87(record(0x24000001, 100, 1, 1)); // held, wanted held: first set
    k87(record(0x24000001, 101, 1, 0)); // held, wanted held: second set
    k87(record(0x24000001, 102, 0, 1)); // held, wanted not held: nothing
    k87(record(0x24000002, 103, 0, 0)); // not held, wanted not held: second set
    EXPECT_EQ(s1, (std::set<int32_t>{100}));
    EXPECT_EQ(s2, (std::set<int32_t>{101, 103}));
    // The roles are swapped here: param is the id collected and param2 the condition tested. A
    // param3 of 0 collects when it is held, 1 when it is not.
    passive_visitor_t k165 = condition_gate_visitor(*u, s3);
    k165(record(200, 0x24000001, 0));
    k165(record(201, 0x24000001, 1));
    k165(record(202, 0x24000002, 1));
    EXPECT_EQ(s3, (std::set<int32_t>{200, 202}));
}

TEST(UnitPassiveVisitors, Sides)
{
    EXPECT_EQ(unit_side(*holding({}, 0x0001)), 0);
    EXPECT_EQ(unit_side(*holding({}, 0x0100)), 1);
    // 0x0300 also contains the 0x0100 bit, so that bit alone cannot tell side 1 from side 2.
    EXPECT_EQ(unit_side(*holding({}, 0x0300)), 2);
}
