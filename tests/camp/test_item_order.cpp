// The camp's item order: wearers first, identification, display order, stack sizes; the hand-written
// stable sort with a comparison that cycles; organize; the tool locator.
#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include "camp/core/item_order.h"
#include "data/game_state.h"

using tovel::camp::item_less;
using tovel::camp::item_order_context_t;
using tovel::data::item_t;
using tovel::info::unitinf_t;

namespace {

// Records live as long as the test: entries point at them.
struct records_t {
    // A deque keeps its elements in place when it grows at the end, so the pointers handed out by
    // make stay valid. A vector would move the records on growth and leave the info pointers of
    // earlier entries dangling.
    std::deque<unitinf_t> all;
    // The group goes to base_id and the display order key to file_order. With known false, bit 0
    // of item_flags stays clear.
    const unitinf_t* make(std::int32_t id, std::int32_t kind, std::int32_t group, std::int32_t order, bool known = true)
    {
        unitinf_t r;
        // Fields not set below must read as zero, since the comparison may look at more of the
        // record than a test sets.
        std::memset(&r, 0, sizeof r);
        r.id = id;
        r.kind = kind;
        r.base_id = group;
        r.file_order = order;
        r.item_flags = known ? 1 : 0;
        r.item.stack_limit = 99;
        all.push_back(r);
        return &all.back();
    }
};

// The tag is stored in rot, where the sort tests use it as the entry's identity: it tells apart
// entries with equal id and count, so a lost, doubled or swapped one shows.
item_t plain(const unitinf_t* r, std::int32_t count, float tag = 0.0f)
{
    item_t e;
    e.id = r->id;
    e.info = r;
    e.count = count;
    e.rot = tag;
    return e;
}

// An owner of 0 makes equipment that nobody wears; the refine tests rely on that to compare loose
// pieces.
item_t worn(const unitinf_t* r, std::int32_t owner, std::int32_t plus = 0)
{
    item_t e;
    e.id = r->id;
    e.info = r;
    e.flags = tovel::data::item_equipment;
    e.owner = owner;
    e.level = plus;
    return e;
}

// Takes a copy, so the caller's entry stays identified and one test can use both forms. The
// appraisal bits are cleared before the new state is set; the other flag bits, such as the
// equipment one, are carried over.
item_t unidentified(item_t e)
{
    e.flags = (e.flags & ~tovel::data::item_appraisal_mask) | tovel::data::item_unidentified;
    return e;
}

// Sets the player in two places: the returned context for item_less and the shared order player,
// which owner_key must get from outside its arguments. The shared value outlives a test, so a test
// that depends on it has to set it again.
item_order_context_t player(std::int32_t id)
{
    item_order_context_t c;
    c.player_id = id;
    tovel::camp::set_order_player(id);
    return c;
}

} // namespace

// The last check keeps the order strict: two stacks of 4 are equal, so neither comes before the
// other.
TEST(CampItemOrder, LargerStackOfTheSameItemComesFirst)
{
    records_t rec;
    auto* herb = rec.make(0x0A000001, 10, 1, 10);
    const auto ctx = player(7);
    EXPECT_TRUE(item_less(plain(herb, 5), plain(herb, 3), ctx));
    EXPECT_FALSE(item_less(plain(herb, 3), plain(herb, 5), ctx));
    EXPECT_FALSE(item_less(plain(herb, 4), plain(herb, 4), ctx));
}

TEST(CampItemOrder, IdentificationAndDisplayGroups)
{
    // The order keys work against the identification rule on purpose: b with 10 would precede a
    // with 20 by key alone, yet a wins because only it is identified. The third record has key 5
    // in another group, and there the key wins.
    records_t rec;
    auto* a = rec.make(0x0A000001, 10, 1, 20);
    auto* b = rec.make(0x0A000002, 10, 1, 10);
    auto* other_group = rec.make(0x0A000003, 10, 2, 5);
    const auto ctx = player(7);
    // Same group: the identified entry first whatever the order keys say.
    EXPECT_TRUE(item_less(plain(a, 1), unidentified(plain(b, 1)), ctx));
    EXPECT_FALSE(item_less(unidentified(plain(b, 1)), plain(a, 1), ctx));
    // Different groups: the order key decides even for an unidentified entry.
    EXPECT_TRUE(item_less(unidentified(plain(other_group, 1)), plain(a, 1), ctx));
    EXPECT_FALSE(item_less(plain(a, 1), unidentified(plain(other_group, 1)), ctx));
    // Different groups with the same order key and kind: the identified entry first.
    auto* same_key = rec.make(0x0A000004, 10, 2, 20);
    EXPECT_TRUE(item_less(plain(a, 1), unidentified(plain(same_key, 1)), ctx));
    EXPECT_FALSE(item_less(unidentified(plain(same_key, 1)), plain(a, 1), ctx));
    // With key, kind and identification all equal, the entry from group 1 is not placed before the
    // one from group 2.
    EXPECT_FALSE(item_less(unidentified(plain(a, 1)), unidentified(plain(same_key, 1)), ctx));
}

TEST(CampItemOrder, WornByThePlayerThenByOthersThenLoose)
{
    records_t rec;
    auto* sword = rec.make(0x07000001, 7, 3, 1);
    // Order key 0 is lower than the sword's 1, so the loose entry would come first if wearing did
    // not outrank the display order.
    auto* loose = rec.make(0x0A000001, 10, 1, 0);
    const auto ctx = player(0x01000001);
    const item_t mine = worn(sword, 0x01000001);
    const item_t theirs = worn(sword, 0x01000005);
    const item_t bag = plain(loose, 1);
    EXPECT_TRUE(item_less(mine, theirs, ctx));
    EXPECT_TRUE(item_less(theirs, bag, ctx));
    EXPECT_TRUE(item_less(mine, bag, ctx));
    EXPECT_FALSE(item_less(bag, mine, ctx));
    // The owner keys rise in the wanted order: 1 for the player's own, the wearer's id for others,
    // and 0xFFFFFFFE for an entry without an owner, which puts it behind both.
    EXPECT_EQ(tovel::camp::owner_key(bag), 0xFFFFFFFEu);
    EXPECT_EQ(tovel::camp::owner_key(theirs), 0x01000005u);
    EXPECT_EQ(tovel::camp::owner_key(mine), 0x00000001u);
}

TEST(CampItemOrder, HigherRefineValueFirstAmongLooseEquipment)
{
    records_t rec;
    auto* sword = rec.make(0x07000001, 7, 3, 1);
    const auto ctx = player(1);
    EXPECT_TRUE(item_less(worn(sword, 0, 3), worn(sword, 0, 1), ctx));
    item_t marked = worn(sword, 0, 1);
    marked.flags |= tovel::data::item_mark;
    // The mark counts as one more.
    EXPECT_TRUE(item_less(marked, worn(sword, 0, 1), ctx));
    EXPECT_FALSE(item_less(worn(sword, 0, 1), marked, ctx));
    // The marked piece counts as 1 + 1 = 2, which beats a plain 1 but still loses to 3.
    EXPECT_TRUE(item_less(worn(sword, 0, 3), marked, ctx));
}

// a < b (same group, only a identified), b < c and c < a (different groups: by order keys).
struct cycle_t {
    // The entries below point into these records, so the two have to live together; a copy of this
    // struct would still point at the records of the first one.
    records_t rec;
    item_t a, b, c;
    cycle_t()
    {
        // The keys are a 5, b 1 and c 3. Across groups that gives b before c (1 < 3) and c before
        // a (3 < 5), while identification puts a before b.
        a = plain(rec.make(0x0A000001, 10, 1, 5), 1);
        b = unidentified(plain(rec.make(0x0A000002, 10, 1, 1), 1));
        c = plain(rec.make(0x0A000003, 10, 2, 3), 1);
    }
};

TEST(CampItemOrder, TheOrderHasACycle)
{
    cycle_t cy;
    const auto ctx = player(1);
    EXPECT_TRUE(item_less(cy.a, cy.b, ctx));
    EXPECT_TRUE(item_less(cy.b, cy.c, ctx));
    EXPECT_TRUE(item_less(cy.c, cy.a, ctx));
}

// No arrangement satisfies a cyclic order, so only the set of entries is checked, not their
// sequence. The standard sorts require a consistent ordering and have undefined behaviour without
// one, hence the hand-written sort.
TEST(CampItemOrder, SortWithTheCycleKeepsEveryEntry)
{
    cycle_t cy;
    const auto ctx = player(1);
    for (std::size_t n : {3u, 32u, 33u, 34u, 200u, 500u}) {
        std::vector<item_t> entries;
        for (std::size_t i = 0; i < n; ++i) {
            item_t e = (i % 3 == 0) ? cy.a : (i % 3 == 1) ? cy.b : cy.c;
            e.rot = float(i);
            entries.push_back(e);
        }
        tovel::camp::sort_items(entries, ctx);
        ASSERT_EQ(entries.size(), n);
        std::vector<int> seen;
        for (const auto& e : entries)
            seen.push_back(int(e.rot));
        // The tags are distinct integers, so once sorted they must read 0 to n - 1. A dropped
        // entry leaves a gap and a doubled one repeats a number.
        std::sort(seen.begin(), seen.end());
        std::vector<int> expected(n);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(seen, expected) << "n = " << n;
    }
}

TEST(CampItemOrder, SortIsStableAndOrdered)
{
    records_t rec;
    auto* herb = rec.make(0x0A000001, 10, 1, 10);
    auto* stone = rec.make(0x0A000002, 10, 1, 20);
    const auto ctx = player(1);
    for (std::size_t n : {5u, 40u, 300u, 400u}) {
        std::vector<item_t> entries;
        // Every third entry is a stone and the counts run through 1 to 4, so entry 12 has the same
        // id and count as entry 0. From 40 entries up there are such ties, and only the tag shows
        // whether they kept their order.
        for (std::size_t i = 0; i < n; ++i)
            entries.push_back(plain((i * 7) % 3 ? herb : stone, std::int32_t((i * 5) % 4) + 1, float(i)));
        auto expected = entries;
        // All entries are identified and share one group, so the order reduces to key, then larger
        // stack. That has no cycle, which makes std::stable_sort a valid reference here.
        std::stable_sort(expected.begin(), expected.end(), [](const item_t& x, const item_t& y) {
            const int ox = x.info->file_order, oy = y.info->file_order;
            if (ox != oy)
                return ox < oy;
            return x.count > y.count;
        });
        tovel::camp::sort_items(entries, ctx);
        ASSERT_EQ(entries.size(), expected.size());
        for (std::size_t i = 0; i < n; ++i) {
            EXPECT_EQ(entries[i].id, expected[i].id) << i;
            EXPECT_EQ(entries[i].count, expected[i].count) << i;
            EXPECT_EQ(entries[i].rot, expected[i].rot) << "not stable at " << i << " of " << n;
        }
    }
}

// The sort works each entry's terms out once and the dear ones only when a comparison reaches
// them; it must place every bag as the hand-written sort asking item_less of each pair does.
TEST(CampItemOrder, SortPlacesABagAsTheOrderAskedPairByPair)
{
    records_t rec;
    std::vector<const unitinf_t*> kinds;
    // A fixed seed repeats the same bags on each run of a build, so a reported bag number can be
    // reproduced.
    std::mt19937 random(11);
    for (int i = 0; i < 24; ++i) {
        const std::int32_t kind = i % 4 == 0 ? 7 : i % 4 == 1 ? 8 : i % 4 == 2 ? 6 : 10;
        // Groups and order keys take only the values 0 to 2 and every fifth record is not known,
        // so ties and cross-group conflicts come up often. The cast is legal because the deque's
        // records are not const.
        unitinf_t* r = const_cast<unitinf_t*>(rec.make(0x0A000100 + i, kind, i % 3, int(random() % 3), i % 5 != 0));
        r->item.stack_limit = kind == 7 ? int(random() % 3) : 99;
        r->item.bonus_base = float(random() % 4);
        kinds.push_back(r);
    }
    for (std::size_t n : {2u, 31u, 33u, 90u, 200u}) {
        for (int bag = 0; bag < 20; ++bag) {
            std::vector<item_t> entries;
            for (std::size_t i = 0; i < n; ++i) {
                const unitinf_t* r = kinds[random() % kinds.size()];
                // About one piece of equipment in four is worn, by owner 1 or 2. Owner 1 is the
                // player set below, so a bag can mix own, foreign and loose pieces.
                item_t e = r->kind == 7 || r->kind == 8 ? worn(r, random() % 4 == 0 ? 1 + int(random() % 2) : 0, int(random() % 3))
                                                        : plain(r, 1 + int(random() % 5));
                if (random() % 6 == 0)
                    e = unidentified(e);
                if (e.is_equipment() && random() % 5 == 0)
                    e.flags |= tovel::data::item_mark;
                e.rot = float(i);
                entries.push_back(e);
            }
            const auto ctx = player(1);
            // Both sorts must start from the same arrangement: where the order cycles, the result
            // depends on the starting positions and on which pairs are compared. For the same
            // reason the reference is stable_sort_range and not a library sort.
            std::vector<item_t> asked = entries;
            tovel::camp::stable_sort_range(asked.data(), asked.data() + asked.size(),
                                           [&](const item_t& a, const item_t& b) { return item_less(a, b, ctx); });
            tovel::camp::sort_items(entries, ctx);
            ASSERT_EQ(entries.size(), asked.size());
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(entries[i].rot, asked[i].rot) << "bag " << bag << " of " << n << " entries differs at " << i;
        }
    }
}

TEST(CampItemOrder, OrganizeAnEmptyContainer)
{
    tovel::data::item_container_t container;
    const double stats[4] = {1, 2, 3, 4};
    tovel::camp::organize_items(container, 5, stats);
    EXPECT_EQ(container.size(), 0u);
    // The order player is recorded even when there is nothing to sort.
    EXPECT_EQ(tovel::camp::order_player(), 5);
}

TEST(CampItemOrder, OrganizeMergesAndSorts)
{
    records_t rec;
    auto* herb = rec.make(0x0A000001, 10, 1, 10);
    auto* stone = rec.make(0x0A000002, 10, 1, 5);
    tovel::data::item_container_t container;
    container.entries = {plain(herb, 2), plain(stone, 1), plain(herb, 3)};
    const double stats[4] = {0, 0, 0, 0};
    // The two herb stacks merge into 2 + 3 = 5, below the limit of 99, and the stone with key 5
    // moves ahead of the herb with key 10.
    tovel::camp::organize_items(container, 1, stats);
    ASSERT_EQ(container.size(), 2u);
    EXPECT_EQ(container.entries[0].id, stone->id);
    EXPECT_EQ(container.entries[1].id, herb->id);
    EXPECT_EQ(container.entries[1].count, 5);
}

TEST(CampToolRef, LocateTable)
{
    records_t rec;
    auto* tool = rec.make(0x0A000009, 10, 1, 1);
    auto* other = rec.make(0x0A000001, 10, 1, 2);
    auto& bag = tovel::data::bag();
    bag.reset();
    struct case_t {
        const char* name;
        std::vector<const unitinf_t*> bag;
        std::int32_t id, hint;
        bool copied;
        bool found;
        // An index of -1 does not mean failure by itself: a copied tool is found without a place
        // in the bag. Callers have to test the first member of the result before using the index.
        std::int32_t index;
    } cases[] = {
        {"copied tool", {other}, tool->id, 0, true, true, -1},
        {"no id", {tool}, 0, 0, false, false, -1},
        {"at the hint", {other, tool}, tool->id, 1, false, true, 1},
        {"moved up: wraps to the start", {tool, other}, tool->id, 1, false, true, 0},
        {"hint past the end", {other, tool}, tool->id, 9, false, true, 1},
        {"gone", {other, other}, tool->id, 0, false, false, -1},
    };
    for (const auto& c : cases) {
        auto& entries = bag.edit().entries;
        // The bag is shared by all cases, so entries of the previous one must go first or they
        // would shift the expected indices.
        entries.clear();
        for (auto* r : c.bag)
            entries.push_back(plain(r, 1));
        tovel::camp::tool_ref_t ref;
        ref.tool_id = c.id;
        ref.hint_index = c.hint;
        if (c.copied)
            ref.tool_item = std::make_shared<item_t>(plain(tool, 1));
        const auto got = ref.locate();
        EXPECT_EQ(got.first, c.found) << c.name;
        EXPECT_EQ(got.second, c.index) << c.name;
    }
    // The bag outlives this test but the records do not; entries left in it would keep pointers to
    // destroyed records.
    bag.reset();
}

// The stat comparison of two entries without a payload and without skill records: nothing unless
// both are identified; then a kind-7 entry goes after any other, then a kind-6 entry.
TEST(CampItemOrder, CompareStatsPutsKindSevenThenKindSixLast)
{
    records_t rec;
    auto* herb = rec.make(0x01000001, 1, 1, 1);
    auto* food = rec.make(0x06000001, 6, 1, 1);
    auto* jar = rec.make(0x07000002, 7, 1, 1);
    const auto ctx = player(1);
    struct Case {
        item_t a, b;
        // A result of 1 puts a after b, -1 puts it before, and 0 leaves the choice to other terms.
        // Stack size plays no part: 1 herb against 3 gives 0.
        int expected;
    } cases[] = {
        {plain(jar, 1), plain(herb, 1), 1},
        {plain(herb, 1), plain(jar, 1), -1},
        {plain(jar, 1), plain(food, 1), 1},
        {plain(food, 1), plain(herb, 1), 1},
        {plain(herb, 1), plain(food, 1), -1},
        {plain(herb, 1), plain(herb, 3), 0},
        {unidentified(plain(jar, 1)), plain(herb, 1), 0},
        {plain(herb, 1), unidentified(plain(jar, 1)), 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(tovel::camp::compare_stats(cases[i].a, cases[i].b, ctx), cases[i].expected) << "case " << i;
}
