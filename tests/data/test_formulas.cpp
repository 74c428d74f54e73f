// Game-data formulas: weighted and decaying chances from the tuning table, carried-condition map
// edits, the equipment requirement test and the stat sums of items.
#include <gtest/gtest.h>

#include <deque>

#include "data/formulas.h"
#include "data/game_state.h"
#include "data/item_container.h"
#include "data/passives.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
using namespace tovel::data;

namespace {

// A generator that hands out the given words, then zeros; it counts the words taken.
struct scripted_words_t {
    std::deque<uint32_t> words;
    int taken = 0;
    random_words_t fn()
    {
        return [this] {
            ++taken;
            if (words.empty())
                return 0u;
            uint32_t w = words.front();
            words.pop_front();
            return w;
        };
    }
};

// A plain xorshift32 word source, so long runs give the same draws every time.
random_words_t xorshift_words(uint32_t state)
{
    return [state]() mutable {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
}

class Formulas : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"formulas"; }
};

} // namespace

TEST_F(Formulas, WeightedConfigValueWithoutValuesDrawsNothing)
{
    scripted_words_t g;
    EXPECT_EQ(choose_weighted_config_value(false, g.fn()), 0);
    write_config({{131, 0}, {133, 0}}, {{130, 5.0f}, {132, 5.0f}});
    EXPECT_EQ(choose_weighted_config_value(false, g.fn()), 0);
    EXPECT_EQ(g.taken, 0);
}

TEST_F(Formulas, WeightedConfigValuePicksByWeightInEntryOrder)
{
    // Pairs (value 131 + 2k, weight 130 + 2k): 5 weighs 1, 7 weighs 3; value 0 at k = 2 is unused.
    write_config({{131, 5}, {133, 7}, {135, 0}, {149, 40}, {151, 41}}, {{130, 1.0f}, {132, 3.0f}, {134, 9.0f},
                                                                       {148, 0.0f}, {150, 2.0f}});
    struct row_t {
        uint32_t high; // second word: u = high / 2^32 when the first word is 0
        int32_t expected;
    } rows[] = {{0x00000000u, 5}, {0x3FFFFFFFu, 5}, {0x40000000u, 5}, {0x40000100u, 7}, {0xFFFFFFFFu, 7}};
    for (const row_t& r : rows) {
        scripted_words_t g{{0u, r.high}};
        EXPECT_EQ(choose_weighted_config_value(false, g.fn()), r.expected) << std::hex << r.high;
        EXPECT_EQ(g.taken, 2);
    }
    // The alternative set: the weight-0 pair is never chosen past the first.
    scripted_words_t g{{0u, 0x80000000u}};
    EXPECT_EQ(choose_weighted_config_value(true, g.fn()), 41);
}

TEST_F(Formulas, DecayingChanceClampsOutsideItsRange)
{
    // Defaults: y falls from 12 at x = 1 to 6 at x = 55; beyond the ends it stays there.
    auto hits = [](int32_t n, double x) {
        random_words_t g = xorshift_words(2463534242u);
        int count = 0;
        for (int i = 0; i < 3000; ++i)
            count += roll_decaying_chance(n, g, x) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(hits(0, 1000.0), hits(0, 55.0));
    EXPECT_EQ(hits(0, -1000.0), hits(0, 1.0));
    EXPECT_NEAR(hits(0, 55.0), 3000 / 6, 60);
    EXPECT_NEAR(hits(0, 1.0), 3000 / 12, 45);
    EXPECT_NEAR(hits(1, 55.0), 3000 / 36, 25);
    // A chance of 1 or more is true without looking at the draw; equal ends give y0.
    write_config({{124, 5}, {125, 5}}, {{126, 0.5f}, {127, 0.5f}});
    random_words_t all_ones = [] { return 0xFFFFFFFFu; };
    EXPECT_TRUE(roll_decaying_chance(3, all_ones, -7.0));
}

namespace {

tovel::info::passiveinf_t passive_rec(int32_t id, uint8_t flags = 0)
{
    tovel::info::passiveinf_t p{};
    p.id = id;
    p.passive_flags = flags;
    return p;
}

tovel::info::conditioninf_t condition_rec(int32_t id, uint8_t keep_flags)
{
    tovel::info::conditioninf_t c{};
    c.id = id;
    c.condition_keep_flags = keep_flags;
    return c;
}

std::vector<int32_t> ids_of(const condition_map_t& map)
{
    std::vector<int32_t> out;
    for (const auto& [key, e] : map)
        out.push_back(e.id);
    return out;
}

} // namespace

TEST_F(Formulas, ConditionEditsRemoveMissingRecordsAndSnapshotBeforeTheFirstChange)
{
    const auto pa = passive_rec(0x24000015), pb = passive_rec(0x24000012, 0x01), pc = passive_rec(0x24000003);
    const auto ca = condition_rec(0x24000015, 0x02), cb = condition_rec(0x24000012, 0x00);
    auto make = [&] {
        condition_map_t m;
        m.insert({4, {0x24000015, 1, &pa, &ca, 0.5}});
        m.insert({4, {0x24000012, 1, &pb, &cb, 0.95}});
        m.insert({2, {0x24000003, 1, &pc, nullptr, 2.0}});
        m.insert({0, {0x24000009, 1, nullptr, nullptr, 1.0}});
        return m;
    };
    const std::vector<int32_t> all{0x24000003, 0x24000009, 0x24000012, 0x24000015};

    condition_map_t m = make();
    condition_edit_t e = remove_keyed_entries(m, 0x24000012);
    EXPECT_TRUE(e.changed);
    EXPECT_EQ(e.snapshot, all);
    EXPECT_EQ(ids_of(m), (std::vector<int32_t>{0x24000003, 0x24000015}));
    e = remove_keyed_entries(m, 0x24000012);
    EXPECT_FALSE(e.changed);
    EXPECT_TRUE(e.snapshot.empty());

    m = make();
    e = remove_flagged_entries(m);
    EXPECT_EQ(ids_of(m), (std::vector<int32_t>{0x24000003, 0x24000015}));

    m = make();
    e = remove_unkept_entries(m);
    EXPECT_EQ(ids_of(m), (std::vector<int32_t>{0x24000015})) << "only a condition with bit 1 stays";

    // Charges: 0.5 - 1 = -0.5 is gone; 0.95 - 1 = -0.05 stays.
    m = make();
    e = decrement_keyed_charges(m, 0x24000015);
    EXPECT_TRUE(e.changed);
    EXPECT_EQ(e.snapshot, all);
    EXPECT_EQ(ids_of(m), (std::vector<int32_t>{0x24000003, 0x24000012}));
    m = make();
    decrement_keyed_charges(m, 0x24000012);
    ASSERT_EQ(m.count(4), 2u);
    for (const auto& [key, entry] : m) {
        if (entry.id == 0x24000012) {
            EXPECT_NEAR(entry.value, -0.05, 1e-12);
        }
    }
}

TEST_F(Formulas, TransferMovesMarkedConditionsUnlessExcluded)
{
    const auto p = passive_rec(0x24000001);
    const auto moved = condition_rec(0x24000001, 0x40), excluded = condition_rec(0x24000002, 0x44),
               plain = condition_rec(0x24000003, 0x02);
    condition_map_t source, target;
    source.insert({7, {0x24000001, 2, &p, &moved, 3.0}});
    source.insert({7, {0x24000002, 1, &p, &excluded, 4.0}});
    source.insert({8, {0x24000003, 1, &p, &plain, 5.0}});
    target.insert({1, {0x24000009, 1, &p, &plain, 1.0}});

    condition_transfer_t t = transfer_marked_entries(source, target, true);
    EXPECT_TRUE(t.moved);
    EXPECT_EQ(t.target_snapshot, (std::vector<int32_t>{0x24000009}));
    EXPECT_EQ(t.source_snapshot, (std::vector<int32_t>{0x24000001, 0x24000002, 0x24000003}));
    EXPECT_EQ(ids_of(source), (std::vector<int32_t>{0x24000002, 0x24000003}));
    auto it = target.find(7);
    ASSERT_NE(it, target.end());
    EXPECT_EQ(it->second.level, 2);
    EXPECT_EQ(it->second.value, 3.0);
    EXPECT_EQ(it->second.condition, &moved);

    // Without the option the bit-2 condition moves too; then nothing is left to move.
    t = transfer_marked_entries(source, target, false);
    EXPECT_TRUE(t.moved);
    EXPECT_EQ(ids_of(source), (std::vector<int32_t>{0x24000003}));
    t = transfer_marked_entries(source, target, false);
    EXPECT_FALSE(t.moved);
    EXPECT_TRUE(t.target_snapshot.empty() && t.source_snapshot.empty());
}

// The chance with streak correction: sure chances draw nothing, a long enough streak (as the
// remap says) forces the outcome away from the last one, everything else is the draw; the state
// counts the run of equal outcomes.
TEST_F(Formulas, StreakCorrectedChance)
{
    // A remap that calls for a correction from a streak of 2 and leaves the chance as it is.
    const streak_remap_fn from_two = [](double&, uint32_t streak) { return streak >= 2; };
    struct row_t {
        const char* name;
        streak_state_t before;
        double p;
        std::deque<uint32_t> words; // the draw's two words (low, high): high 0 draws 0, all ones near 1
        streak_remap_fn remap;
        bool result;
        streak_state_t after;
        int drawn;
    } rows[] = {
        {"never", {false, 0}, 0.0, {}, from_two, false, {false, 1}, 0},
        {"always, after a run of misses", {false, 4}, 1.0, {}, from_two, true, {true, 1}, 0},
        {"a low chance after two hits", {true, 2}, 0.3, {}, from_two, false, {false, 1}, 0},
        {"a high chance after two misses", {false, 2}, 0.7, {}, from_two, true, {true, 1}, 0},
        {"an even chance turns the outcome", {true, 3}, 0.5, {}, from_two, false, {false, 1}, 0},
        {"a low chance after misses draws", {false, 2}, 0.3, {0u, 0u}, from_two, true, {true, 1}, 2},
        {"a high chance after hits draws", {true, 2}, 0.7, {0xFFFFFFFFu, 0xFFFFFFFFu}, from_two, false, {false, 1}, 2},
        {"a short streak draws", {true, 1}, 0.3, {0u, 0x40000000u}, from_two, true, {true, 2}, 2},
        {"no remap, the draw alone", {true, 9}, 0.5, {0u, 0x7FFFFFFFu}, nullptr, true, {true, 10}, 2},
    };
    for (const row_t& r : rows) {
        scripted_words_t g{r.words};
        streak_state_t state = r.before;
        EXPECT_EQ(roll_with_streak(state, r.p, g.fn(), r.remap), r.result) << r.name;
        EXPECT_EQ(state.last, r.after.last) << r.name;
        EXPECT_EQ(state.streak, r.after.streak) << r.name;
        EXPECT_EQ(g.taken, r.drawn) << r.name;
    }
}

TEST_F(Formulas, RequirementTriples)
{
    struct row_t {
        int32_t actual[3];
        int32_t required[3];
        bool passes;
    } rows[] = {
        {{1, 2, 3}, {1, -5, 0}, true},  {{1, 2, 3}, {-1, 0, 0}, false}, {{1, 2, 3}, {0, 0, 0}, true},
        {{1, 2, 3}, {2, 0, 0}, false},  {{0, 0, 0}, {-7, -7, -7}, true}, {{0, 0, 0}, {INT32_MIN, 0, 0}, false},
    };
    for (const row_t& r : rows)
        EXPECT_EQ(check_direction3(r.actual, r.required), r.passes)
            << r.required[0] << "," << r.required[1] << "," << r.required[2];
}

namespace {

class ItemStats : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"itemstats"; }
    static constexpr int32_t sword_id = 0x21000001, mail_id = 0x21000002, ring_id = 0x21000003, herb_id = 0x21000004;
    void SetUp() override
    {
        GameStateTest::SetUp();
        tovel::info::unitinf_t sword = equipment(sword_id, 7);
        sword.item.bonus_base = 4.0f;
        sword.item.bonus_selector = 0xE; // slot 0: present, scaled, stat 2
        sword.item.bonus_values[0] = 10.0f;
        tovel::info::unitinf_t mail = equipment(mail_id, 8);
        mail.item.bonus_base = 2.0f;
        tovel::info::unitinf_t ring = equipment(ring_id, 9);
        ring.item.bonus_base = 100.0f;  // accessories have no base
        ring.item.bonus_selector = 0x90; // slot 1: present, stat 1
        ring.item.bonus_values[1] = 3.0f;
        write_table<tovel::info::unitinf_t>(L"btUnit", {sword, mail, ring, plain_item(herb_id, 9)});

        auto p = [](int32_t id, int32_t kind, float value, float value2, int32_t r1 = 0, int32_t r2 = 0) {
            tovel::info::passiveinf_t r = passive(id, kind, value);
            r.value2 = value2;
            r.param = r1;
            r.param2 = r2;
            return r;
        };
        write_table<tovel::info::passiveinf_t>(
            L"btPassive",
            {
                p(sword_id, 66, 1.5f, 0.0f),                 // weapon passive sum
                p(sword_id, 60, 10.0f, 0.0f, sword_id),      // needs this sword worn
                p(sword_id, 60, 100.0f, 0.0f, -sword_id),    // needs it not worn
                p(mail_id, 67, 9.0f, 0.25f),                 // armour passive sum (second value)
                p(mail_id, 60, 1.0f, 0.5f),                  // always: 0.5 x base[1] + 1
            });
    }
    item_t worn(int32_t id, int32_t owner, int32_t level = 0)
    {
        item_t i(tovel::tables::btUnit.find(id), 2);
        i.owner = owner;
        i.level = level;
        return i;
    }
};

} // namespace

TEST_F(ItemStats, ContributionsOfAWeapon)
{
    const double mult[4] = {1.0, 1.0, 1.5, 1.0};
    double base = 0.0, stats[4] = {0, 0, 0, 0}, psum = 0.0, lsum = 0.0;
    item_stat_contributions(worn(sword_id, 10, 3), base, stats, psum, lsum, mult, nullptr);
    EXPECT_EQ(base, 4.0);
    EXPECT_EQ(stats[2], 15.0) << "nibble 0xE scales bonus value 10 by the stat-2 multiplier 1.5";
    EXPECT_EQ(psum, 1.5);
    EXPECT_EQ(lsum, 3.0);

    double out[4];
    item_stat_breakdown(worn(mail_id, 10, -2), mult, out);
    EXPECT_EQ(out[0], -2.0);
    EXPECT_EQ(out[1], 0.25);
    EXPECT_EQ(out[3], 2.0);
}

TEST_F(ItemStats, AccessoriesHaveNoBreakdownButTheirBonusCounts)
{
    const double mult[4] = {1.0, 1.0, 1.0, 1.0};
    double out[4] = {7, 7, 7, 7};
    item_stat_breakdown(worn(ring_id, 10), mult, out);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 0.0);
    EXPECT_EQ(out[3], 0.0);
    double stats[4] = {0, 0, 0, 0};
    add_item_stats(worn(ring_id, 10), stats, mult, nullptr);
    EXPECT_EQ(stats[1], 3.0);
    EXPECT_EQ(stats[0] + stats[2] + stats[3], 0.0) << "no base and no passive sums for kind 9";
}

TEST_F(ItemStats, SumFollowsTheRequirementsOfWhatIsWorn)
{
    item_container_t bag;
    bag.entries.push_back(worn(sword_id, 10));
    bag.entries.push_back(worn(mail_id, 10));
    const double base[4] = {0.0, 20.0, 1.5, 0.0}; // also the bonus multipliers
    double totals[4];
    sum_item_stats(totals, base, 10, bag, nullptr, false);
    // Second total: the worn sword's passive sum (1.5) and base (4) go to stat 1, its scaled bonus
    // to stat 2; the mail adds its base and passive sum to stat 2; the kind-60 passives add
    // 10 (sword worn) and 0.5 x 20 + 1 (always), but not 100 (sword not worn).
    EXPECT_EQ(totals[1], 1.5 + 4.0 + 10.0 + 11.0);
    EXPECT_EQ(totals[2], 15.0 + 2.0 + 0.25);

    // Previewing the mail alone on a unit that wears nothing: the sword-not-worn passive is not
    // the mail's, so only the always-on one counts.
    item_container_t other;
    item_t mail = worn(mail_id, 0);
    other.entries.push_back(mail);
    sum_item_stats(totals, base, 11, other, &other.entries[0], true);
    EXPECT_EQ(totals[1], 11.0);
    sum_item_stats(totals, base, 0, bag, nullptr, false);
    EXPECT_EQ(totals[1], 0.0) << "unit 0 collects nothing";
}

// The passive kinds an item's own records may carry, and whether a map holds a kind.
TEST(PassiveKinds, ItemKindsAndMapMembership)
{
    for (int32_t kind : {2, 3, 22, 23, 32, 50, 55, 56, 62, 63, 95})
        EXPECT_TRUE(is_item_passive_kind(kind)) << kind;
    for (int32_t kind : {0, 1, 4, 24, 60, 94, 96, -2})
        EXPECT_FALSE(is_item_passive_kind(kind)) << kind;
    passive_map_t map;
    EXPECT_FALSE(int_hash_contains(60, map));
    map.emplace(60, std::pair<passive_t, uint32_t>{passive_t{}, 2u});
    EXPECT_TRUE(int_hash_contains(60, map));
    EXPECT_FALSE(int_hash_contains(61, map));
}

namespace {

// The item side of a unit's passive map as the battle and the camp read it: items in the bag,
// the map fetched through the unit's id.
class ItemPassives : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"itempassives"; }
    static constexpr int32_t player = 10, companion = 11;
    static constexpr int32_t herb_id = 0x21000011, charm_id = 0x21000012, blade_id = 0x21000013,
                             mail_id = 0x21000014, plain_mail_id = 0x21000015;
    static constexpr int32_t shared_kind = 50, own_kind = 55;
    void SetUp() override
    {
        GameStateTest::SetUp();
        const uint8_t by_possession = 0x41, shareable = 0x21, two_slots = 0x09;
        write_table<tovel::info::unitinf_t>(
            L"btUnit", {plain_item(herb_id, 9, by_possession), equipment(charm_id, 9, by_possession),
                        equipment(blade_id, 7, shareable), equipment(mail_id, 8, two_slots),
                        equipment(plain_mail_id, 8)});
        std::vector<tovel::info::passiveinf_t> records = {passive(herb_id, 2), passive(charm_id, 2),
                                                          passive(blade_id, own_kind), passive(blade_id, shared_kind),
                                                          passive(mail_id, 3)};
        records[3].passive_flags = 0x02;
        // One record under every append id of both kinds, the mark ids and the no-passive id.
        for (uint32_t mark : {0x800000u, 0x400000u}) {
            for (uint32_t base : {0x24010002u, 0x24000001u, 0x24000002u, 0x24000003u, 0x24000004u, 0x24000006u,
                                  0x24000005u, 0x24000008u, 0x24010001u})
                records.push_back(passive(int32_t(mark | base), 95));
        }
        records.push_back(passive(-1, 95));
        write_table<tovel::info::passiveinf_t>(L"btPassive", records);
        set_signed_value(active_player_id, player);
    }
    item_t item(int32_t id, int32_t owner = 0, int32_t count = 1)
    {
        item_t i(tovel::tables::btUnit.find(id), 2);
        i.owner = owner;
        i.count = count;
        return i;
    }
    void put(const item_t& i)
    {
        bag().edit().append_copy(i);
        on_items_changed();
    }
    // How many times the unit's map holds the records of a passive id, multiplicities summed.
    static uint32_t held(int32_t unit, int32_t passive_id)
    {
        uint32_t n = 0;
        for (const auto& [kind, entry] : *passives_of_unit_id(unit))
            if (entry.first.id == passive_id)
                n += entry.second;
        return n;
    }
};

} // namespace

TEST_F(ItemPassives, AStackGrantsByItsCountAndEquipmentByOne)
{
    put(item(herb_id, 0, 5));
    put(item(charm_id, companion));
    EXPECT_EQ(held(player, herb_id), 5u) << "a stack of 5 counts five times";
    EXPECT_EQ(held(player, charm_id), 1u) << "equipment counts once, whoever wears it";
    EXPECT_EQ(held(companion, charm_id), 1u);
    EXPECT_EQ(held(companion, herb_id), 5u);
    EXPECT_EQ(count_passives_of_kind(2, *active_player()).size(), 2u);
}

TEST_F(ItemPassives, AWornShareableWeaponGivesOthersOnlyItsSharedRecords)
{
    put(item(blade_id, companion));
    EXPECT_EQ(held(companion, blade_id), 2u) << "the wearer has every record";
    ASSERT_EQ(held(player, blade_id), 1u);
    EXPECT_TRUE(int_hash_contains(shared_kind, *active_player()));
    EXPECT_FALSE(int_hash_contains(own_kind, *active_player()));

    bag().edit().entries.clear();
    put(item(blade_id, 0));
    EXPECT_EQ(held(player, blade_id), 0u) << "an unworn weapon gives nobody anything";
    EXPECT_EQ(held(companion, blade_id), 0u);
}

TEST_F(ItemPassives, AppendsAddTheirPassivesPerSlot)
{
    item_t mail = item(mail_id, player);
    mail.appends[0] = mail.appends[1] = 4;
    put(mail);
    EXPECT_EQ(held(player, 0x24400002), 2u) << "two equal appends count twice";
    EXPECT_EQ(held(player, mail_id), 1u);
    EXPECT_EQ(held(companion, 0x24400002), 0u) << "appends reach only the wearer";

    // Every append number on a one-slot weapon and armour piece, worn by the player.
    struct row_t {
        int32_t append;
        uint32_t base; // 0: no passive
    } rows[] = {{1, 0x24010002}, {2, 0},          {3, 0x24000001}, {4, 0x24000002}, {5, 0x24000003},
                {6, 0x24000004}, {7, 0x24000006}, {8, 0x24000005}, {9, 0x24000008}};
    for (const auto& [id, mark] : {std::pair{blade_id, 0x800000u}, std::pair{plain_mail_id, 0x400000u}}) {
        for (const row_t& r : rows) {
            bag().edit().entries.clear();
            item_t piece = item(id, player);
            piece.appends[0] = r.append;
            put(piece);
            uint32_t from_appends = 0;
            for (const auto& [kind, entry] : *active_player())
                if (kind == 95)
                    from_appends += entry.second;
            if (r.base == 0) {
                EXPECT_EQ(from_appends, 0u) << "append 2 adds nothing";
                EXPECT_EQ(held(player, -1), 0u);
            } else {
                EXPECT_EQ(from_appends, 1u) << std::hex << id << " append " << r.append;
                EXPECT_EQ(held(player, int32_t(mark | r.base)), 1u) << std::hex << id << " append " << r.append;
            }
        }
        bag().edit().entries.clear();
        item_t marked = item(id, player);
        marked.flags |= item_mark;
        put(marked);
        EXPECT_EQ(held(player, int32_t(mark | 0x24010001u)), 1u) << "the bit-9 mark";
    }
}
