// Records of units, skills, conditions, levels, masters and deviltry decoded from fixture tables,
// and the rules evaluated on them.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <tuple>

#include "data/file_loading.h"
#include "data/deviltry.h"
#include "data/numeric.h"
#include "data/info_rules.h"
#include "data/level.h"
#include "tests/data/data_test_support.h"

using namespace data_test;
using namespace tovel::data;
using tovel::info::unitinf_t;

namespace {

// The tables are shared by the whole process and read their files from the data folder, so each
// test gets its own folder and starts with reset tables. A test writes the tables it needs before
// its first lookup in them; a table it does not write has no file and behaves as empty.
class InfoRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = marovel::test::scratch_folder(L"info");
        tovel::data::set_data_folder(folder);
        // Records loaded by an earlier test would otherwise still answer lookups, although the
        // folder has changed.
        reset_tables();
    }
    void TearDown() override
    {
        // The fixture records are dropped as well as the folder, so code that runs later in the
        // process does not find them.
        reset_tables();
        tovel::data::reset_data_folder();
    }
    static void reset_tables()
    {
        // Walking the list of tables spares the fixture from naming them, so a newly added table
        // is reset too.
        tovel::fld_base_t::for_each_table([](tovel::fld_base_t& t) { t.reset(); });
    }
    // Writes the records in the given order, which matters to tests that check file order. T has
    // to have the layout of the data file, because its size goes into the header as the record
    // size. An example: btUnit with three records becomes btUnit.dat with a count of 3.
    template <typename T>
    void write_table(const wchar_t* name, const std::vector<T>& recs)
    {
        bytes_t b;
        for (const T& r : recs)
            put_record(b, r);
        write_file(folder + L"\\" + name + L".dat", fld1(b, sizeof(T), int32_t(recs.size())));
    }

    std::wstring folder;
};

// Starts from an all-zero record, so unnamed fields read as 0. The last argument goes in through
// stack_limit, but for kind 7 the same word is read as weapon type bits, as ItemCategories shows.
unitinf_t item(int32_t id, int32_t kind, int32_t base_id = 0, int32_t word24 = 0)
{
    unitinf_t u{};
    u.id = id;
    u.kind = kind;
    u.base_id = base_id;
    u.item.stack_limit = word24;
    return u;
}

// Flag 0x20 makes the skill an extra skill, which build_deviltry_skills places after the main
// skills and leaves out of the costs.
tovel::info::skillinf_t skill(int32_t id, int16_t cost, uint8_t flags = 0)
{
    tovel::info::skillinf_t s{};
    s.id = id;
    s.cost = cost;
    s.skill_flags = flags;
    return s;
}

// The skill id is stored twice, as the id of the record and inside its entry. The entry's
// remaining values are from 1, to 2 and weight 0.5.
tovel::info::deviltryinf_t deviltry(int32_t skill_id, uint16_t level_needed, uint16_t mark)
{
    tovel::info::deviltryinf_t d{};
    d.skill_id = skill_id;
    d.level_needed = level_needed;
    d.level_mark = mark;
    d.entry = {skill_id, 1, 2, 0.5f};
    return d;
}

} // namespace

TEST_F(InfoRecords, UnitRecordsDecodeAndKeepTheirFilePosition)
{
    unitinf_t a = item(0x21000005, 10);
    a.item.price_word = 0x001FFFFF; // bits 0-20 all set: -1 tens
    a.item.stack_init = 4;
    a.appraisal_sign = -3;
    unitinf_t b = item(0x21000002, 6);
    b.item.price_word = (1 << 21) | 5; // bit 21 is not part of the price
    unitinf_t v{};
    v.id = 0x10000001;
    v.kind = 1;
    v.unit.min_level = -1;
    v.unit.grow_id = 77;
    v.unit.base_stats[3] = 2.5f;
    v.file_order = 12345; // overwritten at load
    write_table<unitinf_t>(L"btUnit", {a, b, v});

    const unitinf_t* ra = tovel::tables::btUnit.find(0x21000005);
    const unitinf_t* rb = tovel::tables::btUnit.find(0x21000002);
    const unitinf_t* rv = tovel::tables::btUnit.find(0x10000001);
    ASSERT_TRUE(ra && rb && rv);
    // The price is the low 21 bits taken as a signed number, times ten. 0x1FFFFF is -1 and gives
    // -10; the second record holds 5 below its stray bit 21 and gives 50.
    EXPECT_EQ(ra->price(), -10);
    EXPECT_EQ(rb->price(), 50);
    EXPECT_EQ(ra->item.stack_init, 4);
    EXPECT_EQ(ra->appraisal_sign, -3);
    EXPECT_EQ(rv->unit.min_level, -1);
    EXPECT_EQ(rv->unit.grow_id, 77);
    EXPECT_EQ(rv->unit.base_stats[3], 2.5f);
    // file_order counts from 0 in the order written, not in the order of the ids: the unit
    // 0x10000001 has the smallest id and still gets 2. The value 12345 stored in the file does not
    // survive.
    EXPECT_EQ(ra->file_order, 0);
    EXPECT_EQ(rb->file_order, 1);
    EXPECT_EQ(rv->file_order, 2);
}

TEST_F(InfoRecords, ItemCategories)
{
    struct Case {
        unitinf_t record;
        int32_t category;
    };
    // The id is 1 throughout, so the answers rest on kind, base id and type bits. A weapon, kind
    // 7, gives the number of its lowest set bit plus one: 0x06 has bits 1 and 2 and gives 2, 0x10
    // has bit 4 and gives 5. Without type bits it gives 7 here, the same as kind 8. Kinds 10 and
    // 11 are told apart by base id, and a kind 10 item with base id 0 gives 13.
    const Case cases[] = {
        {item(1, 6), 6},
        {item(1, 8), 7},
        {item(1, 9), 8},
        {item(1, 7, 0, 0x06), 2}, // lowest weapon bit wins
        {item(1, 7, 0, 0x10), 5},
        {item(1, 7, 0x21000030, 0), 7},
        {item(1, 10, 0), 13},
        {item(1, 11, 0x21000081), 8},
        {item(1, 10, 0x21000065), 10},
        {item(1, 10, 0x21000063), 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(item_category(c.record), c.category) << c.record.kind << " " << c.record.base_id;
}

TEST_F(InfoRecords, RaceNumbersAndExpansionPrices)
{
    // Each row is a tag, a key and a value, and a lookup has to match both tag and key. The keys
    // are out of order and one is negative, so a lookup may not count on sorted rows.
    write_table<tovel::info::racenoinf_t>(L"btRaceNo", {{race_tag, 7, 22}, {0x00040021, 8, 33}, {race_tag, -5, 11}});
    EXPECT_EQ(race_number(7).value, 22);
    EXPECT_EQ(race_number(-5).value, 11);
    EXPECT_EQ(race_number(8).value, 0); // only under another tag
    // A failed lookup answers with a stand-alone record that carries the race tag and the value 0,
    // so callers can read it without a null check.
    EXPECT_EQ(race_number(9).tag, race_tag);

    // These rows have no key: the argument is the position in the file, and a position past the
    // end costs 0.
    write_table<tovel::info::expansioninf_t>(L"btExpansion", {{100}, {250}});
    EXPECT_EQ(expansion_price(0), 100);
    EXPECT_EQ(expansion_price(1), 250);
    EXPECT_EQ(expansion_price(2), 0);
}

TEST_F(InfoRecords, EffectKindConditionMaskAndRangeClass)
{
    tovel::info::conditioninf_t flagged{}, plain{};
    // The two conditions differ in id and in bit 0 of their flags, so the different answers for
    // effect kind 4 come from that bit.
    flagged.id = 0x24000002;
    flagged.condition_flags = 0x01;
    plain.id = 0x24000003;
    write_table<tovel::info::conditioninf_t>(L"btCondition", {plain, flagged});

    struct Case {
        effect_entry_view_t entry;
        bool expected;
    };
    // Kinds 2, 9 and 34 pass by themselves, while 1, 35 and 100 do not. Kind 4 looks up the
    // condition named in its second value and passes if the flag is set; an unknown condition,
    // 0x24000009, counts as not flagged. Kind 8 depends on its last two values: 0 and 0 fail, -1
    // and 5 pass.
    const Case cases[] = {
        {{2, 0, 0, 0}, true},  {{9, 0, 0, 0}, true},   {{34, 0, 0, 0}, true},
        {{1, 0, 0, 0}, false}, {{35, 0, 0, 0}, false}, {{100, 0, 0, 0}, false},
        {{4, 0x24000002, 0, 0}, true}, {{4, 0x24000003, 0, 0}, false}, {{4, 0x24000009, 0, 0}, false},
        {{8, 0, 0, 0}, false}, {{8, 0, -1, 5}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry_kind_check(c.entry), c.expected) << c.entry.effect_kind;

    struct Mask {
        uint8_t mask, s0, s1;
        bool expected;
    };
    // Bit 0 of the mask picks the wanted outcome: clear asks that the named state bits are off,
    // set asks that one is on. With 0x02 in the first state byte, 0x06 fails and 0x07 passes; with
    // 0 it is the other way round. 0x20 and 0x21 look at 0x08 of the first byte, and 0x11 finds
    // 0x02 in the second. 0x40 names no state bit, so even full state bytes count as no match.
    const Mask masks[] = {
        {0x06, 0x02, 0x00, false}, {0x07, 0x02, 0x00, true}, {0x06, 0x00, 0x00, true},
        {0x07, 0x00, 0x00, false}, {0x20, 0x08, 0x00, false}, {0x21, 0x08, 0x00, true},
        {0x40, 0xFF, 0xFF, true},  {0x41, 0xFF, 0xFF, false}, {0x00, 0xFF, 0xFF, true},
        {0x11, 0x00, 0x02, true},
    };
    for (const Mask& m : masks) {
        const uint8_t state[2] = {m.s0, m.s1};
        EXPECT_EQ(test_condition_mask(m.mask, state), m.expected) << int(m.mask);
    }

    tovel::info::skillinf_t s{};
    // Bit 0x02 outranks the others, so 0x06 gives 2 and not 1. Either 0x01 or 0x04 alone gives 1,
    // and no bit gives 0.
    for (auto [rc, expected] : {std::pair{0x02, 2}, {0x01, 1}, {0x04, 1}, {0x00, 0}, {0x06, 2}}) {
        s.range_class = uint8_t(rc);
        EXPECT_EQ(skill_range_class(s), expected);
    }
}

TEST_F(InfoRecords, LevelThresholdsAndLevelChanges)
{
    write_table<tovel::info::levelinf_t>(L"btLevel", {{0.0, 0}, {1.0, 0}, {2.0, 100}, {3.0, 250}});
    EXPECT_EQ(level_exp_threshold(0), 0);
    EXPECT_EQ(level_exp_threshold(1), 0);
    EXPECT_EQ(level_exp_threshold(2), 100);
    EXPECT_EQ(level_exp_threshold(3), 250);
    // A level past the end of the table has a threshold no experience can exceed, so the last
    // level's band has no reachable end.
    EXPECT_EQ(level_exp_threshold(4), INT32_MAX);

    level_record_t r{2, 2, 50};
    // The level asked for is 99 and the cap is 3, so the record goes from level 2 to 3. Its
    // experience, 50, lies below the new band and is raised to the threshold 250. The report holds
    // change 2 with the old and new level.
    level_change_t c = set_capped_level(r, 99, 3, 0);
    EXPECT_EQ(r.level, 3);
    EXPECT_EQ(r.exp, 250);
    EXPECT_EQ(r.best_level, 3);
    EXPECT_EQ((std::tuple{c.change, c.from, c.to}), (std::tuple{2, 2, 3}));

    // The cap of 2 now forces a drop. Experience is cut to 249, one below the threshold of level
    // 3, which is the top of the level 2 band. The report gives -1 with both levels at 3, so after
    // a drop the new level has to be read from the record.
    c = set_capped_level(r, 99, 2, 0);
    EXPECT_EQ(r.exp, 249);
    EXPECT_EQ((std::tuple{c.change, c.from, c.to}), (std::tuple{-1, 3, 3}));

    // 180 lies inside the band from 100 to 249, so it would be valid as it is. The last argument,
    // 1, still moves it to 100, and the change stays 0 because the level is the same.
    r.exp = 180;
    c = set_capped_level(r, 99, 2, 1); // same level, renormalise: to the band's lower bound
    EXPECT_EQ(r.exp, 100);
    EXPECT_EQ(c.change, 0);

    level_record_t capped{3, 3, 300};
    c = set_capped_level(capped, 0, 50, 0);
    // A request for level 0 is raised to level 1. Experience becomes 0 and not 99, the top of the
    // level 1 band, unlike the drop to level 2 above.
    EXPECT_EQ((std::tuple{capped.level, capped.exp}), (std::tuple{1, 0}));
    EXPECT_EQ((std::tuple{c.change, c.from, c.to}), (std::tuple{-1, 3, 3}));
    // The record is already at the lowest level, so a request for -4 changes nothing, and the
    // report is zero in its level fields too.
    level_record_t one{1, 1, 0};
    c = set_capped_level(one, -4, 50, 0);
    EXPECT_EQ((std::tuple{c.change, c.from, c.to}), (std::tuple{0, 0, 0}));

    level_record_t e{1, 1, 0};
    // 120 lies between the thresholds 100 and 250, so the level is 2 and the experience is kept as
    // given.
    set_level_from_exp(e, 120, 99);
    EXPECT_EQ((std::tuple{e.level, e.exp}), (std::tuple{2, 120}));
    // Negative experience is stored as 0, and the level follows it down from 2 to 1.
    set_level_from_exp(e, -5, 99);
    EXPECT_EQ((std::tuple{e.level, e.exp}), (std::tuple{1, 0}));
}

TEST_F(InfoRecords, MissingLevelTablePinsExperience)
{
    level_record_t r{2, 2, 50};
    // No table was written, so the threshold of level 2 is INT32_MAX, the answer for a level
    // outside the table. The experience, 50, is below that lower bound and is raised to it.
    normalise_level_exp(r, 0);
    EXPECT_EQ(r.exp, INT32_MAX);
}

TEST_F(InfoRecords, MasterRangesByLevelBandAndRank)
{
    tovel::info::masterinf_t m{};
    m.id = 0x10000001;
    // An entry holds a skill id, from, to and a weight. Here from and to bound a level band that
    // includes 5 and excludes 10.
    m.entries[0] = {0x22000010, 5, 10, 1.0f};
    // The band from 0 to 100 would fit the levels asked for below, so it is the skill id 0 that
    // keeps this entry out.
    m.entries[1] = {0, 0, 100, 1.0f}; // unused
    // With from at 0x7FFF the entry goes by rank and not by level: to then holds the rank needed,
    // here 3.
    m.entries[2] = {0x22000011, 0x7FFF, 3, 2.0f};
    write_table<tovel::info::masterinf_t>(L"btMaster", {m});

    // Reduces a result to its skill ids in list order and checks on the way that each element
    // starts enabled with the value 0.
    auto ids = [](const std::vector<skill_list_element_t>& v) {
        std::vector<int32_t> out;
        for (const auto& e : v) {
            out.push_back(e.entry->skill_id);
            EXPECT_TRUE(e.enabled);
            EXPECT_EQ(e.value, 0);
        }
        return out;
    };
    EXPECT_EQ(ids(collect_master_ranges(0x10000001, 5, 0)), (std::vector<int32_t>{0x22000010}));
    EXPECT_EQ(ids(collect_master_ranges(0x10000001, 9, 0)), (std::vector<int32_t>{0x22000010}));
    // Level 10 is just outside the first entry's band, and rank 0 is too low for the third, so
    // nothing is left.
    EXPECT_EQ(ids(collect_master_ranges(0x10000001, 10, 0)), (std::vector<int32_t>{}));
    EXPECT_EQ(ids(collect_master_ranges(0x10000001, 1, 3)), (std::vector<int32_t>{0x22000011}));
    // Level 50 is beyond the first entry's band, yet rank 0x7FFF brings that entry in, along with
    // the one that needs rank 3.
    EXPECT_EQ(ids(collect_master_ranges(0x10000001, 50, 0x7FFF)), (std::vector<int32_t>{0x22000010, 0x22000011}));
    // Id 0 and an id without a record both give an empty list, not an error.
    EXPECT_TRUE(collect_master_ranges(0, 5, 0).empty());
    EXPECT_TRUE(collect_master_ranges(0x10000002, 5, 0).empty());
    // The fields beside the pointer take five bytes without padding. Ordinary alignment would
    // round the size up, so the check stops the build if the packing is lost.
    static_assert(sizeof(skill_list_element_t) == sizeof(void*) + 5); // packed
}

TEST_F(InfoRecords, DeviltrySetsOrderCostsAndSlopes)
{
    // File order of the skills decides the display order of the main skills.
    write_table<tovel::info::skillinf_t>(
        L"btSkill", {skill(0x22000030, 30), skill(0x22000010, 10), skill(0x22000050, 99, 0x20)});
    tovel::info::deviltryinf_t extra = deviltry(0x22000050, 1, 0);
    tovel::info::deviltryinf_t dflt = deviltry(0x22000010, 1, 0);
    dflt.use_default_entry = 7;
    // The garbage shows that the entry is replaced as a whole: a field the loader left alone would
    // still hold -1 or 123.
    dflt.entry = {-1, -1, -1, 123.0f};
    write_table<tovel::info::deviltryinf_t>(
        L"btDeviltry", {dflt, deviltry(0x22000030, 1, 0), extra, deviltry(0x22000099, 1, 0), deviltry(0x22000030, 5, 0)});

    // At level 4 three of the five records remain. 0x22000099 has no skill record, and the second
    // record for 0x22000030 needs level 5.
    auto set4 = build_deviltry_skills(4);
    ASSERT_EQ(set4->skills.size(), 3u); // the unknown skill is skipped, the level-5 record too
    // Skill 0x22000030 comes first because btSkill lists it first, although its id is larger and
    // btDeviltry names 0x22000010 before it.
    EXPECT_EQ(set4->skills[0].entry->skill_id, 0x22000030);
    EXPECT_EQ(set4->skills[1].entry->skill_id, 0x22000010);
    EXPECT_EQ(set4->skills[2].entry->skill_id, 0x22000050); // extra last
    // The extra skill costs 99 but does not count, neither for the maximum nor as a key of the
    // slopes.
    EXPECT_EQ(set4->max_cost, 30);
    ASSERT_EQ(set4->cost_slopes.size(), 2u);
    // The slope is the rise in cost since the next cheaper skill, divided by the number of skills
    // at this cost: 10 - 0 over 1 is 10, and 30 - 10 over 1 is 20. Each is then moved to the next
    // float up. For positive floats that is the bit pattern plus one, so the patterns are compared
    // and a plain 10.0f would fail.
    EXPECT_EQ(std::bit_cast<uint32_t>(set4->cost_slopes.at(10)), std::bit_cast<uint32_t>(10.0f) + 1);
    EXPECT_EQ(std::bit_cast<uint32_t>(set4->cost_slopes.at(30)), std::bit_cast<uint32_t>(20.0f) + 1);

    // The default entry replaced the garbage in the loaded table.
    const tovel::info::master_entry_t* e = set4->skills[1].entry;
    // The default entry takes its skill id from the record itself and spans from 0 to 0x7FFF with
    // weight 1.
    EXPECT_EQ(e->skill_id, 0x22000010);
    EXPECT_EQ(e->from, 0);
    EXPECT_EQ(e->to, 0x7FFF);
    EXPECT_EQ(e->weight, 1.0f);
    // The flag was written as 7 and reads 0 once loaded, so a record handed out by the table
    // already has its final entry.
    EXPECT_EQ(tovel::tables::btDeviltry.find(0x22000010)->use_default_entry, 0);

    // Level 5 lets in the second record for 0x22000030. It is listed besides the first and not
    // merged with it, which makes four.
    auto set5 = build_deviltry_skills(5);
    EXPECT_EQ(set5->skills.size(), 4u);
    // Equal costs keep one key with the largest run.
    EXPECT_EQ(set5->cost_slopes.size(), 2u);
    // Two skills now cost 30, so the rise of 20 is spread over two: 20 / 2 is 10, moved one float
    // up. The run of one, which would give 20, is not kept.
    EXPECT_EQ(set5->cost_slopes.at(30), tovel::data::next_float_up(20.0f / 2.0f));

    deviltry_holder holder;
    // The holder takes over the set, so set4 must not be used after this line.
    replace_deviltry_skills(holder, std::move(set4));
    EXPECT_TRUE(holder);
    // Passing null releases the held set and leaves the holder empty.
    replace_deviltry_skills(holder, nullptr);
    EXPECT_FALSE(holder);
}

TEST_F(InfoRecords, MissingTablesGiveEmptyDeviltrySets)
{
    // The result is a real but empty set, not null, so a caller can read its fields even when no
    // table could be loaded.
    auto set = build_deviltry_skills(99);
    EXPECT_TRUE(set->skills.empty());
    EXPECT_EQ(set->max_cost, 0);
    EXPECT_TRUE(set->cost_slopes.empty());
}

// One flag of a record: the byte it sits in, its bit and what answers it.
template <typename Record>
struct flag_case_t {
    size_t offset;
    // The mask of the bit within that byte; its complement is used to set the other seven bits.
    uint8_t value;
    // A plain function pointer, so the lambdas in the case tables must not capture anything.
    bool (*read)(const Record&);
    const char* name;
};

// A record whose every byte holds its own offset, and the little-endian word at an offset of one.
template <typename Record>
Record filled_with_offsets()
{
    // A byte holds its offset modulo 256, so within the first 256 bytes no two places look alike.
    // The word at 36, for example, is made of 36, 37, 38 and 39 and reads 0x27262524.
    Record r{};
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        bytes[i] = uint8_t(i);
    return r;
}

template <typename Record>
int32_t word_in(const Record& r, size_t offset)
{
    int32_t v;
    // Copying the bytes avoids reading through a pointer of the wrong type and works at an offset
    // that is not aligned.
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
    return v;
}

// Each case sets its byte in a zeroed record: the other bits leave the flag clear, its own bit sets it.
template <typename Record, size_t N>
void expect_flags_read_their_bits(const flag_case_t<Record> (&cases)[N])
{
    // For offset 80 and value 0x20 the byte goes through 0, 0xDF and 0x20. A reader that tests
    // another bit of the byte fails at the second step, and one that reads another byte fails at
    // the third. The rest of the record stays zero, so a flag must not depend on a second field.
    for (const flag_case_t<Record>& c : cases) {
        Record r{};
        EXPECT_FALSE(c.read(r)) << c.name;
        // The complement is computed as an int, and the cast cuts it back to one byte.
        reinterpret_cast<uint8_t*>(&r)[c.offset] = uint8_t(~c.value);
        EXPECT_FALSE(c.read(r)) << c.name << ": the other bits";
        reinterpret_cast<uint8_t*>(&r)[c.offset] = c.value;
        EXPECT_TRUE(c.read(r)) << c.name;
    }
}

// The named fields and flags of the skill and unit records read the bytes the data files put there.
TEST(RecordFields, EachFlagReadsItsOwnByteAndBit)
{
    using tovel::info::skillinf_t;
    // Two names may answer from one bit: repositions and hands_over_to_move both read 0x20 of byte
    // 82. Changing such a bit in a record therefore changes both answers.
    const flag_case_t<skillinf_t> skill_cases[] = {
        {80, 0x20, [](const skillinf_t& s) { return s.is_extra_skill(); }, "is_extra_skill"},
        {82, 0x20, [](const skillinf_t& s) { return s.repositions(); }, "repositions"},
        {84, 0x80, [](const skillinf_t& s) { return s.is_special(); }, "is_special"},
        {72, 0x02, [](const skillinf_t& s) { return s.filter_names_player(); }, "filter_names_player"},
        {76, 0x01, [](const skillinf_t& s) { return s.forgotten_after_use(); }, "forgotten_after_use"},
        {76, 0x02, [](const skillinf_t& s) { return s.shows_misses_unaffected(); }, "shows_misses_unaffected"},
        {77, 0x20, [](const skillinf_t& s) { return s.walks_on_after_use(); }, "walks_on_after_use"},
        {78, 0x01, [](const skillinf_t& s) { return s.commander_skill(); }, "commander_skill"},
        {78, 0x02, [](const skillinf_t& s) { return s.prefers_facing(); }, "prefers_facing"},
        {78, 0x04, [](const skillinf_t& s) { return s.aims_at_own_passive_objects(); }, "aims_at_own_passive_objects"},
        {78, 0x08, [](const skillinf_t& s) { return s.gathers_at_own_passive_points(); }, "gathers_at_own_passive_points"},
        {78, 0x20, [](const skillinf_t& s) { return s.collects_area_boosts(); }, "collects_area_boosts"},
        {78, 0x40, [](const skillinf_t& s) { return s.charges_satiety(); }, "charges_satiety"},
        {78, 0x80, [](const skillinf_t& s) { return s.no_turn_to_face(); }, "no_turn_to_face"},
        {80, 0x01, [](const skillinf_t& s) { return s.spares_companions(); }, "spares_companions"},
        {80, 0x02, [](const skillinf_t& s) { return s.has_follow_up(); }, "has_follow_up"},
        {80, 0x10, [](const skillinf_t& s) { return s.held_while_opponent_seen(); }, "held_while_opponent_seen"},
        {80, 0x40, [](const skillinf_t& s) { return s.aims_nowhere(); }, "aims_nowhere"},
        {80, 0x04, [](const skillinf_t& s) { return s.full_shape(); }, "full_shape"},
        {80, 0x08, [](const skillinf_t& s) { return s.straight_lines_only(); }, "straight_lines_only"},
        {81, 0x02, [](const skillinf_t& s) { return s.stops_link(); }, "stops_link"},
        {81, 0x08, [](const skillinf_t& s) { return s.plans_move(); }, "plans_move"},
        {81, 0x10, [](const skillinf_t& s) { return s.registered_action(); }, "registered_action"},
        {81, 0x20, [](const skillinf_t& s) { return s.no_cue(); }, "no_cue"},
        {81, 0x40, [](const skillinf_t& s) { return s.spares_player(); }, "spares_player"},
        {81, 0x80, [](const skillinf_t& s) { return s.spares_user(); }, "spares_user"},
        {82, 0x01, [](const skillinf_t& s) { return s.no_dp_reward(); }, "no_dp_reward"},
        {82, 0x02, [](const skillinf_t& s) { return s.logs_throw_misses(); }, "logs_throw_misses"},
        {82, 0x04, [](const skillinf_t& s) { return s.conceals_user(); }, "conceals_user"},
        {82, 0x10, [](const skillinf_t& s) { return s.self_only_by_chance(); }, "self_only_by_chance"},
        {82, 0x20, [](const skillinf_t& s) { return s.hands_over_to_move(); }, "hands_over_to_move"},
        {82, 0x40, [](const skillinf_t& s) { return s.needs_full_hp(); }, "needs_full_hp"},
        {82, 0x80, [](const skillinf_t& s) { return s.strikes_twice(); }, "strikes_twice"},
        {83, 0x01, [](const skillinf_t& s) { return s.never_reflected(); }, "never_reflected"},
        {83, 0x02, [](const skillinf_t& s) { return s.flicks_weapon(); }, "flicks_weapon"},
        {83, 0x04, [](const skillinf_t& s) { return s.notes_affected(); }, "notes_affected"},
        {83, 0x08, [](const skillinf_t& s) { return s.previews_units_only(); }, "previews_units_only"},
        {83, 0x10, [](const skillinf_t& s) { return s.reverses_targets(); }, "reverses_targets"},
        {84, 0x01, [](const skillinf_t& s) { return s.announced_as_cast(); }, "announced_as_cast"},
        {84, 0x02, [](const skillinf_t& s) { return s.makes_noise(); }, "makes_noise"},
        {84, 0x04, [](const skillinf_t& s) { return s.stopped_by_unaffectable_source(); }, "stopped_by_unaffectable_source"},
        {84, 0x10, [](const skillinf_t& s) { return s.aims_at_allies(); }, "aims_at_allies"},
        {84, 0x20, [](const skillinf_t& s) { return s.aims_at_foes(); }, "aims_at_foes"},
        {84, 0x40, [](const skillinf_t& s) { return s.refines_targets(); }, "refines_targets"},
        {85, 0x01, [](const skillinf_t& s) { return s.announced_as_use(); }, "announced_as_use"},
        {85, 0x02, [](const skillinf_t& s) { return s.quiet_on_self(); }, "quiet_on_self"},
        {85, 0x04, [](const skillinf_t& s) { return s.is_item_use(); }, "is_item_use"},
        {85, 0x08, [](const skillinf_t& s) { return s.seal_group_b(); }, "seal_group_b"},
        {85, 0x10, [](const skillinf_t& s) { return s.tests_hit(); }, "tests_hit"},
        {85, 0x20, [](const skillinf_t& s) { return s.runs_before_main(); }, "runs_before_main"},
        {85, 0x80, [](const skillinf_t& s) { return s.barred_without_alternate(); }, "barred_without_alternate"},
        {86, 0x01, [](const skillinf_t& s) { return s.barred_with_alternate(); }, "barred_with_alternate"},
        {86, 0x08, [](const skillinf_t& s) { return s.repeat_variant(); }, "repeat_variant"},
        {86, 0x10, [](const skillinf_t& s) { return s.reveals_path(); }, "reveals_path"},
        {86, 0x20, [](const skillinf_t& s) { return s.not_decided_by_ai(); }, "not_decided_by_ai"},
        {86, 0x40, [](const skillinf_t& s) { return s.costs_only_on_effect(); }, "costs_only_on_effect"},
        {87, 0x02, [](const skillinf_t& s) { return s.starts_on_field(); }, "starts_on_field"},
        {87, 0x04, [](const skillinf_t& s) { return s.refused_while_linked(); }, "refused_while_linked"},
        {87, 0x40, [](const skillinf_t& s) { return s.commits_empty(); }, "commits_empty"},
        {87, 0x80, [](const skillinf_t& s) { return s.no_announce_line(); }, "no_announce_line"},
    };
    expect_flags_read_their_bits(skill_cases);
    // Either of byte 86's bits 1 and 2 starts a concealing side's action hidden.
    for (const uint8_t bits : {0x02, 0x04, 0x06}) {
        // A fresh record each round keeps bits of the previous round from answering. 0x06 covers
        // both bits set at once.
        skillinf_t s{};
        EXPECT_FALSE(s.starts_hidden());
        reinterpret_cast<uint8_t*>(&s)[86] = bits;
        EXPECT_TRUE(s.starts_hidden()) << int(bits);
    }
    // The two mode bits bar a skill outside their own mode; mode 0 bars nothing.
    struct mode_case_t {
        uint8_t bits;
        int32_t mode;
        bool barred;
    } mode_cases[] = {{0x00, 1, false}, {0x40, 0, false}, {0x40, 1, false}, {0x40, 2, true},
                      {0x80, 1, true},  {0x80, 2, false}, {0xC0, 1, true},  {0xC0, 2, true}};
    // 0x40 belongs to mode 1 and 0x80 to mode 2, and a set bit bars the skill in the other mode.
    // With both set, 0xC0, each bit bars the mode of the other, so the skill is refused in 1 and
    // in 2. With neither set it is allowed.
    for (const mode_case_t& c : mode_cases) {
        skillinf_t s{};
        reinterpret_cast<uint8_t*>(&s)[77] = c.bits;
        EXPECT_EQ(s.barred_in_mode(c.mode), c.barred) << int(c.bits) << " mode " << c.mode;
    }
    // Many bits carry several names, because a byte means different things for items, traps and
    // units: 0x04 of byte 71 answers no_shortcut_use, watched_trap and waits_longer alike. The
    // records tested here have kind 0, so the readers do not insist on a matching kind, and a
    // caller has to know what sort of record it holds before asking.
    const flag_case_t<unitinf_t> unit_cases[] = {
        {68, 0x01, [](const unitinf_t& u) { return u.identified_by_default(); }, "identified_by_default"},
        {68, 0x02, [](const unitinf_t& u) { return u.not_transferable(); }, "not_transferable"},
        {68, 0x04, [](const unitinf_t& u) { return u.locks_when_worn(); }, "locks_when_worn"},
        {68, 0x08, [](const unitinf_t& u) { return u.has_two_append_slots(); }, "has_two_append_slots"},
        {68, 0x20, [](const unitinf_t& u) { return u.shareable(); }, "shareable"},
        {68, 0x40, [](const unitinf_t& u) { return u.grants_by_possession(); }, "grants_by_possession"},
        {69, 0x02, [](const unitinf_t& u) { return u.always_appended(); }, "always_appended"},
        {69, 0x04, [](const unitinf_t& u) { return u.passives_go_to_wearer(); }, "passives_go_to_wearer"},
        {71, 0x04, [](const unitinf_t& u) { return u.no_shortcut_use(); }, "no_shortcut_use"},
        {72, 0x04, [](const unitinf_t& u) { return u.receives_no_shared_passives(); }, "receives_no_shared_passives"},
        {68, 0x80, [](const unitinf_t& u) { return u.throwable(); }, "throwable"},
        {69, 0x40, [](const unitinf_t& u) { return u.hp_fixed_at_one(); }, "hp_fixed_at_one"},
        {70, 0x02, [](const unitinf_t& u) { return u.inert(); }, "inert"},
        {70, 0x20, [](const unitinf_t& u) { return u.offers_action(); }, "offers_action"},
        {70, 0x20, [](const unitinf_t& u) { return u.voiced(); }, "voiced"},
        {70, 0x80, [](const unitinf_t& u) { return u.drops_nothing(); }, "drops_nothing"},
        {72, 0x40, [](const unitinf_t& u) { return u.never_physical(); }, "never_physical"},
        {72, 0x40, [](const unitinf_t& u) { return u.inflicts_by_second_category(); }, "inflicts_by_second_category"},
        {73, 0x02, [](const unitinf_t& u) { return u.takes_relation_variant(); }, "takes_relation_variant"},
        {73, 0x04, [](const unitinf_t& u) { return u.consumes_dp(); }, "consumes_dp"},
        {73, 0x04, [](const unitinf_t& u) { return u.takes_summoned_level(); }, "takes_summoned_level"},
        {73, 0x04, [](const unitinf_t& u) { return u.earns_no_youriki(); }, "earns_no_youriki"},
        {73, 0x40, [](const unitinf_t& u) { return u.no_bonus_drop(); }, "no_bonus_drop"},
        {75, 0x01, [](const unitinf_t& u) { return u.shows_all_conditions(); }, "shows_all_conditions"},
        {75, 0x04, [](const unitinf_t& u) { return u.no_stage_extra_skills(); }, "no_stage_extra_skills"},
        {75, 0x04, [](const unitinf_t& u) { return u.not_a_commander(); }, "not_a_commander"},
        {69, 0x08, [](const unitinf_t& u) { return u.treasure_candidate(); }, "treasure_candidate"},
        {69, 0x40, [](const unitinf_t& u) { return u.chooses_skills_freely(); }, "chooses_skills_freely"},
        {69, 0x40, [](const unitinf_t& u) { return u.kills_outright(); }, "kills_outright"},
        {69, 0x40, [](const unitinf_t& u) { return u.takes_extra_turns(); }, "takes_extra_turns"},
        {69, 0x80, [](const unitinf_t& u) { return u.uses_skill_sets(); }, "uses_skill_sets"},
        {70, 0x10, [](const unitinf_t& u) { return u.spreads(); }, "spreads"},
        {70, 0x40, [](const unitinf_t& u) { return u.immune_to_hazards(); }, "immune_to_hazards"},
        {71, 0x01, [](const unitinf_t& u) { return u.concealed_trap(); }, "concealed_trap"},
        {71, 0x04, [](const unitinf_t& u) { return u.watched_trap(); }, "watched_trap"},
        {72, 0x01, [](const unitinf_t& u) { return u.patrols_once(); }, "patrols_once"},
        {72, 0x02, [](const unitinf_t& u) { return u.picky_thief(); }, "picky_thief"},
        {73, 0x80, [](const unitinf_t& u) { return u.passes_inert_units(); }, "passes_inert_units"},
        {74, 0x01, [](const unitinf_t& u) { return u.queues_extra_turns(); }, "queues_extra_turns"},
        {74, 0x02, [](const unitinf_t& u) { return u.transform_target(); }, "transform_target"},
        {74, 0x10, [](const unitinf_t& u) { return u.swaps_undirected_skills(); }, "swaps_undirected_skills"},
        {74, 0x20, [](const unitinf_t& u) { return u.weighs_three_skills(); }, "weighs_three_skills"},
        {70, 0x01, [](const unitinf_t& u) { return u.fixture_object(); }, "fixture_object"},
        {70, 0x08, [](const unitinf_t& u) { return u.body_without_option(); }, "body_without_option"},
        {70, 0x10, [](const unitinf_t& u) { return u.has_second_actor_record(); }, "has_second_actor_record"},
        {74, 0x80, [](const unitinf_t& u) { return u.has_actor_records(); }, "has_actor_records"},
        {71, 0x02, [](const unitinf_t& u) { return u.vanishes_after_acting(); }, "vanishes_after_acting"},
        {71, 0x04, [](const unitinf_t& u) { return u.waits_longer(); }, "waits_longer"},
        {71, 0x04, [](const unitinf_t& u) { return u.allowed_when_restricted(); }, "allowed_when_restricted"},
        {71, 0x04, [](const unitinf_t& u) { return u.marked_for_throw(); }, "marked_for_throw"},
        {71, 0x08, [](const unitinf_t& u) { return u.never_treated(); }, "never_treated"},
        {71, 0x20, [](const unitinf_t& u) { return u.captured_by_group(); }, "captured_by_group"},
        {71, 0x40, [](const unitinf_t& u) { return u.unique_trap(); }, "unique_trap"},
        {71, 0x80, [](const unitinf_t& u) { return u.never_a_reward(); }, "never_a_reward"},
        {72, 0x80, [](const unitinf_t& u) { return u.boosts_stop_1014(); }, "boosts_stop_1014"},
        {73, 0x01, [](const unitinf_t& u) { return u.faces_sideways(); }, "faces_sideways"},
        {74, 0x40, [](const unitinf_t& u) { return u.no_kotodama(); }, "no_kotodama"},
        {70, 0x04, [](const unitinf_t& u) { return u.waits_for_dead_motion(); }, "waits_for_dead_motion"},
        {75, 0x02, [](const unitinf_t& u) { return u.reaches_far(); }, "reaches_far"},
        {72, 0x08, [](const unitinf_t& u) { return u.has_extra_reach(); }, "has_extra_reach"},
        {69, 0x20, [](const unitinf_t& u) { return u.dead_motion_exact(); }, "dead_motion_exact"},
        {72, 0x40, [](const unitinf_t& u) { return u.refine_shows_status_as_it_stands(); }, "refine_shows_status_as_it_stands"},
    };
    expect_flags_read_their_bits(unit_cases);
    // An attacker known only by its record: bytes 68 and 69 are its side bytes; the race is the
    // word at 28; a weapon's bit 4 of its type raises the third statistic, other kinds' never.
    {
        unitinf_t u{};
        auto* ub = reinterpret_cast<uint8_t*>(&u);
        ub[68] = 0x02;
        ub[69] = 0x05;
        // The race is little-endian: 0x01 in byte 28 is the lowest byte and 0x28 in byte 31 the
        // highest, which gives 0x28000001.
        ub[28] = 0x01;
        ub[31] = 0x28;
        ub[24] = 0x10;
        EXPECT_EQ(u.friendly_side(), 0x02);
        EXPECT_EQ(u.hostile_side(), 0x05);
        EXPECT_EQ(u.unit.race, 0x28000001);
        // The type bit is set already, but the kind is still 0, so the answer is no until the kind
        // becomes 7.
        EXPECT_FALSE(u.raises_third_stat());
        u.kind = 7;
        EXPECT_TRUE(u.raises_third_stat());
        // 0xEF sets each bit except bit 4, so a weapon with other type bits does not raise the
        // statistic.
        ub[24] = 0xEF;
        EXPECT_FALSE(u.raises_third_stat());
    }
    // The words each kind's rules read: every byte holds its offset, so a name that reads the
    // wrong place answers another number.
    {
        unitinf_t u = filled_with_offsets<unitinf_t>();
        auto* ub = reinterpret_cast<uint8_t*>(&u);
        // Captures the record by reference, so it reads the bytes as they are at the time of the
        // call.
        const auto word_at = [&](size_t offset) { return word_in(u, offset); };
        EXPECT_EQ(u.item_element(), word_at(4));
        EXPECT_EQ(u.burst_cue(), word_at(20));
        // The trap fields and the unit fields are two views of the same bytes: trap.action_id and
        // unit.step_frames both read the word at 24. Writing through one view changes the other.
        EXPECT_EQ(u.trap.subkind, word_at(20));
        EXPECT_EQ(u.trap.action_id, word_at(24));
        EXPECT_EQ(u.trap.effect_id, word_at(28));
        EXPECT_EQ(u.trap.level, word_at(32));
        EXPECT_EQ(u.trap.number, word_at(40));
        EXPECT_EQ(u.unit.step_frames, word_at(24));
        // This field and min_level are single bytes, so they equal their offsets. Both lie within
        // the word that trap.level reads at 32.
        EXPECT_EQ(u.unit.exp_halving, 32);
        EXPECT_EQ(u.unit.min_level, 33);
        // base_exp is not an integer field, so its bit pattern is compared with the word.
        EXPECT_EQ(std::bit_cast<int32_t>(u.unit.base_exp), word_at(60));
        // The halving count is signed: a negative count halves nothing.
        ub[32] = 0xFE;
        EXPECT_EQ(u.unit.exp_halving, -2);
    }

    // The costs are signed bytes; the effect's words and values follow its kind.
    skillinf_t s{};
    auto* bytes = reinterpret_cast<uint8_t*>(&s);
    // 0xFD is 253 as an unsigned byte and -3 as a signed one.
    bytes[4] = 0xFD;
    bytes[5] = 0x02;
    // Writing the lowest byte is enough for these words, because the record is zeroed and the
    // bytes are little-endian.
    bytes[28] = 14;
    bytes[32] = 0x14;
    bytes[36] = 7;
    bytes[40] = 3;
    const float values[3] = {2.0f, 0.5f, 1.5f};
    // The three floats land at 52, 56 and 60. They have exact binary forms, so comparing them for
    // equality is sound.
    std::memcpy(bytes + 52, values, sizeof values);
    EXPECT_EQ(s.mp_cost, -3);
    EXPECT_EQ(s.satiety_cost, 2);
    EXPECT_EQ(s.effect_kind, 14);
    EXPECT_EQ(s.effect_param, 0x14);
    // base_flags and effect_param read the same word at 32, so they cannot be set apart from each
    // other.
    EXPECT_EQ(s.base_flags(), 0x14);
    EXPECT_EQ(s.effect_param2, 7);
    EXPECT_EQ(s.effect_param3, 3);
    EXPECT_EQ(s.effect_value, 2.0f);
    EXPECT_EQ(s.effect_value2, 0.5f);
    EXPECT_EQ(s.effect_value3, 1.5f);
}

// Each effect kind's named parameter reads its own place in the record: every byte of the
// parameters holds its offset, so a name that reads the wrong word or byte answers another number.
TEST(RecordFields, EachEffectParameterReadsItsOwnPlace)
{
    using tovel::info::skillinf_t;
    skillinf_t s = filled_with_offsets<skillinf_t>();
    // Widening to 64 bits lets words, single bytes and float patterns share one table column.
    const auto word_at = [&](size_t offset) { return int64_t(word_in(s, offset)); };
    // Floats are compared by bit pattern, since the offsets packed into them do not form round
    // numbers.
    const auto bits = [](float f) { return int64_t(std::bit_cast<int32_t>(f)); };
    struct case_t {
        const char* name;
        // Holds the answer taken while the table is built, so the later changes to effect_param do
        // not reach these cases.
        int64_t read;
        int64_t expected;
    };
    // Indexed names step by their element size: attack_flags(2) is byte 32 + 2, set_skill_id(3)
    // the word at 32 + 12, trap_chance(3) the float at 52 + 12. Indexes past the end are handled
    // per name: attack_flags(4) gives 0, while combined_value(9) reads the word at 56 and not the
    // one at 44 + 36. ring_laying_text_id joins bytes 34 and 35 into 8994.
    const case_t cases[] = {
        {"throw_text_id", s.throw_text_id(), word_at(36)},
        {"attack_flags(2)", s.attack_flags(2), 34},
        {"attack_flags(4)", s.attack_flags(4), 0},
        {"attack_race", s.attack_race(), word_at(36)},
        {"critical_percent", s.critical_percent(), 40},
        {"miss_percent", s.miss_percent(), 41},
        {"kill_percent", s.kill_percent(), 42},
        {"finishing_blow_factor", bits(s.finishing_blow_factor()), word_at(60)},
        {"condition_duration(1)", s.condition_duration(1), word_at(40)},
        {"condition_duration(2)", s.condition_duration(2), word_at(44)},
        {"condition_table", s.condition_table(), word_at(48)},
        {"condition_text_number", bits(s.condition_text_number()), word_at(64)},
        {"greed_condition(0)", s.greed_condition(0), word_at(36)},
        {"amount_quantity", s.amount_quantity(), word_at(40)},
        {"e_summon_count", s.e_summon_count(), word_at(40)},
        {"e_summon_ring_distance", s.e_summon_ring_distance(), word_at(48)},
        {"decider_limit", s.decider_limit(), word_at(44)},
        {"y_summon_condition(1)", s.y_summon_condition(1), word_at(48)},
        {"z_summon_per_call", s.z_summon_per_call(), 36},
        {"z_summon_max_units", s.z_summon_max_units(), 37},
        {"z_summon_reference_count", s.z_summon_reference_count(), 39},
        {"z_summon_chance_at_zero", bits(s.z_summon_chance_at_zero()), word_at(56)},
        {"min_throw_distance", s.min_throw_distance(), word_at(48)},
        {"detection_reach", s.detection_reach(), word_at(40)},
        {"trap_count(3)", s.trap_count(3), 39},
        {"ring_laying_text_id", s.ring_laying_text_id(), 34 | 35 << 8},
        {"trap_chance(3)", bits(s.trap_chance(3)), word_at(64)},
        {"combine_high", bits(s.combine_high()), word_at(64)},
        {"combined_value(0)", s.combined_value(0), word_at(44)},
        {"combined_value(2)", s.combined_value(2), word_at(52)},
        {"combined_value(9)", s.combined_value(9), word_at(56)},
        {"set_skill_id(3)", s.set_skill_id(3), word_at(44)},
        {"level_change(2)", s.level_change(2), word_at(40)},
        {"message_selector", s.message_selector(), word_at(40)},
        {"element", s.element, word_at(68)},
        {"target_filter", s.target_filter, 72},
        {"presentation_id", s.presentation_id, word_at(8)},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(c.read, c.expected) << c.name;
    // The low half of the first word alone says whether a computer-controlled user lays traps.
    s.effect_param = 0x10000;
    // 0x10000 has a non-zero high half and a low half of 0. Testing the whole word would wrongly
    // answer yes here.
    EXPECT_FALSE(s.lays_for_ai());
    s.effect_param = 0x10001;
    EXPECT_TRUE(s.lays_for_ai());
    // The ring's text id is the signed high half.
    s.effect_param = int32_t(0xFFFE0001u);
    // The high half 0xFFFE is -2 as a signed 16-bit number, and the 1 in the low half plays no
    // part.
    EXPECT_EQ(s.ring_laying_text_id(), -2);
}
