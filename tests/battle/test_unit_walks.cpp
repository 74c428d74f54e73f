// The walk protocol over the battle's unit map: expired entries, nested walks, units ended by a
// body, and the first accepted unit.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/logic/unit_walks.h"

using namespace tovel::battle::logic;

namespace {

// Derives from enable_shared_from_this because the walks hand units back as shared pointers, as
// with picked and the collected list below.
struct fake_unit_t : std::enable_shared_from_this<fake_unit_t> {
    explicit fake_unit_t(uint32_t k) : key(k) {}
    uint32_t key;
};

// The strong references live in owned, while map only observes them. Dropping a unit from owned
// therefore leaves an expired entry under its key until a walk erases it. Every walk on one
// registry must share the same depth, since that is how a walk knows whether another is still
// running.
struct registry_t {
    std::vector<std::shared_ptr<fake_unit_t>> owned;
    unit_map_t<fake_unit_t> map;
    int32_t depth = 0;

    void add(uint32_t key)
    {
        owned.push_back(std::make_shared<fake_unit_t>(key));
        map[key] = owned.back();
    }
    void end(uint32_t key)
    {
        std::erase_if(owned, [key](const auto& u) { return u->key == key; });
    }
};

} // namespace

TEST(UnitWalks, OnlyTheOutermostWalkErasesExpiredEntries)
{
    registry_t r;
    for (uint32_t k : {1u, 2u, 3u})
        r.add(k);
    r.owned.clear();
    int visits = 0;
    r.depth = 1; // as if nested
    for_each_unit_apply(r.map, r.depth, [&](fake_unit_t&) { ++visits; });
    EXPECT_EQ(r.map.size(), 3u);
    EXPECT_EQ(r.depth, 1);
    r.depth = 0;
    // The same walk at depth 0 is the outermost, so it erases all three entries. The visit count
    // stays 0 because expired units never reach the body.
    for_each_unit_apply(r.map, r.depth, [&](fake_unit_t&) { ++visits; });
    EXPECT_TRUE(r.map.empty());
    EXPECT_EQ(visits, 0);
    EXPECT_EQ(r.depth, 0);
}

TEST(UnitWalks, ABodyMayEndUnitsAndStartAnotherWalk)
{
    registry_t r;
    for (uint32_t k : {1u, 2u, 3u, 4u})
        r.add(k);
    std::vector<uint32_t> seen, nested;
    for_each_unit_apply(r.map, r.depth, [&](fake_unit_t& u) {
        seen.push_back(u.key);
        if (u.key == 1) {
            // Both walks skip unit 2, yet its entry must outlast the nested walk because the outer
            // one is still iterating the map. The outer walk erases it at its end, taking the size
            // from 4 to 3.
            r.end(2); // ends a later unit while it walks
            for_each_unit_apply(r.map, r.depth, [&](fake_unit_t& v) { nested.push_back(v.key); });
            EXPECT_EQ(r.map.size(), 4u); // the nested walk left the expired entry
        }
    });
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(nested, (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_EQ(r.map.size(), 3u);
    EXPECT_EQ(r.depth, 0);
}

TEST(UnitWalks, FirstAcceptedUnitIsTheSmallestKey)
{
    registry_t r;
    for (uint32_t k : {5u, 3u, 9u})
        r.add(k);
    uint32_t best = UINT32_MAX;
    std::shared_ptr<fake_unit_t> picked;
    EXPECT_FALSE(first_accepted_unit(r.map, r.depth, best, [](fake_unit_t&) { return 1; }, picked));
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->key, 3u);
    EXPECT_EQ(best, 3u);

    best = UINT32_MAX;
    picked.reset();
    // Key 3 answers 2 and is passed over, then key 5 answers 0, which yields true with nothing
    // picked.
    EXPECT_TRUE(first_accepted_unit(r.map, r.depth, best, [](fake_unit_t& u) { return u.key == 5 ? 0 : 2; }, picked));
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(r.depth, 0);

    std::vector<std::shared_ptr<fake_unit_t>> all;
    collect_all_units(r.map, r.depth, all);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->key, 3u);
}
