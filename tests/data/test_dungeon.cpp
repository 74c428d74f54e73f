// Floors, difficulties, the dungeon globals, the dungeon run record and the battle record.
#include <gtest/gtest.h>

#include <cmath>

#include "data/battle_record.h"
#include "data/btConfig.h"
#include "data/drops.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
using namespace tovel::data;
using tovel::info::difficultyinf_t;
using tovel::info::floorinf_t;

namespace {

// Supplies only the scratch folder's name; the set-up and clean-up come from GameStateTest. Tests
// that need tables write them themselves.
class Dungeon : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"dungeon"; }
};

// Fields not passed in stay zero through the value initialisation, so a test sets just what it is
// about.
floorinf_t floor_record(int32_t id, int32_t serial, uint8_t type = 0)
{
    floorinf_t f{};
    f.id = id;
    f.serial = serial;
    f.floor_type = type;
    return f;
}

difficultyinf_t difficulty(int32_t id)
{
    difficultyinf_t d{};
    d.id = id;
    return d;
}

std::vector<uint8_t> encode(dungeon_run_t& v) { return encode_dungeon_record(v); }

dungeon_run_t decode(const std::vector<uint8_t>& bytes)
{
    // The starting record uses a seed that the encoding tests do not use. Streams that match the
    // original must therefore have come from the bytes, and fields the bytes lack show the
    // defaults of this seed.
    dungeon_run_t v = make_default_dungeon_record({9, 9, 9, 9});
    const uint8_t* cursor = bytes.data();
    packed_value_t root = decode_value(cursor, bytes.data() + bytes.size(), false);
    decode_dungeon_record(v, root);
    return v;
}

} // namespace

TEST_F(Dungeon, DungeonGlobalsFollowKindStageAndFlag)
{
    // In these cases a kind other than 0 decides the rank, so (3, 7) gives 3, and kind 0 falls
    // back to the stage, so (0, 2) gives 2. The flag takes two off the effective rank but stops at
    // 0: 3 becomes 1, and 2 and 0 become 0.
    const struct {
        int32_t kind, stage;
        bool flag;
        int32_t rank, effective;
    } cases[] = {
        {1, 0, false, 1, 1},
        {0, 0, true, 0, 0},
        {3, 7, true, 3, 1},
        {0, 2, false, 2, 2},
        {2, 2, true, 2, 0},
    };
    for (const auto& c : cases) {
        set_dungeon_globals(c.kind, c.stage, 5, c.flag);
        EXPECT_EQ(dungeon_globals().maze_rank, c.rank) << c.kind << "/" << c.stage;
        EXPECT_EQ(dungeon_globals().effective_maze_rank, c.effective) << c.kind << "/" << c.stage;
        EXPECT_EQ(dungeon_globals().floor_argument, 5);
    }
    EXPECT_STREQ(dungeon_kind_name(2).c_str(), "_rouge");
    // A kind without a name is printed as its number.
    EXPECT_STREQ(dungeon_kind_name(9).c_str(), "9");
}

TEST_F(Dungeon, FloorsBySerialAndBoss)
{
    // The rows are deliberately out of id order, with the type 3 floor first, so taking the first
    // match for a serial would return 0x30 instead of 0x10.
    write_table<floorinf_t>(L"btFloorMarovel", {floor_record(0x30, 0x25100008, 3), floor_record(0x10, 0x25100008),
                                                floor_record(0x20, 0x25100008), floor_record(0x40, 0x25100009)});
    ASSERT_NE(find_floor_by_serial(0x25100008), nullptr);
    EXPECT_EQ(find_floor_by_serial(0x25100008)->id, 0x10) << "the lowest id of the dungeon";
    // 0x20 is no serial here but a row's id, and the lookup accepts that as well.
    EXPECT_EQ(find_floor_by_serial(0x20)->id, 0x20);
    EXPECT_EQ(find_floor_by_serial(0x25FFFFFF), nullptr);
    // Starting from floor 0x10, the search covers the rows that share its serial and finds the one
    // of type 3. Floor 0x40 has no such row beside it and gives 0.
    EXPECT_EQ(find_boss_floor(0x10), 0x30);
    EXPECT_EQ(find_boss_floor(0x40), 0);
}

TEST_F(Dungeon, FloorRatesAreCappedAtLoad)
{
    floorinf_t f = floor_record(1, 0x25000001);
    f.rate_flags = 1;
    f.rates[0] = 0.5f;
    f.rates[1] = 0.2f;
    f.rates[2] = 0.3f;
    floorinf_t lone = floor_record(2, 0x25000001);
    lone.rate_flags = 1;
    lone.rates[2] = 0.9f;
    write_table<floorinf_t>(L"btFloorMarovel", {f, lone});
    // No btConfig: entry 100 is missing and nothing changes.
    EXPECT_FLOAT_EQ(find_floor(1)->rates[2], 0.3f);

    // The first hundred elements are null, so that the three numbers land at 100, 101 and 102.
    std::vector<uint8_t> config = [] {
        encoder_t root = encoder_create_array(true);
        for (int i = 0; i < 100; ++i)
            pack_put_null(root);
        pack_int(root, 3);
        pack_float(root, 0.1f);
        pack_float(root, 1.0f);
        return encoder_finish(root);
    }();
    write_file(folder + L"\\btConfig.dat", config);
    // The cap is applied while the floors load, so the new config has no effect on rows already in
    // memory. The row is looked up again after the reset for the same reason.
    reset_game_data();
    const floorinf_t* capped = find_floor(1);
    // The third rate falls from 0.3 to 0.1, and the 0.2 taken off is shared equally by the other
    // two: 0.5 + 0.1 and 0.2 + 0.1. A proportional split would give about 0.64 and 0.26.
    EXPECT_NEAR(capped->rates[0], 0.6f, 1e-6);
    EXPECT_NEAR(capped->rates[1], 0.3f, 1e-6);
    EXPECT_NEAR(capped->rates[2], 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(find_floor(2)->rates[2], 0.9f) << "the only positive rate stays";
}

TEST_F(Dungeon, DifficultyNearestMatch)
{
    // The address is compared, so it must be the shared default row itself and not an equal copy.
    EXPECT_EQ(find_difficulty_or_default(3), &default_difficulty()) << "empty table";
    write_table<difficultyinf_t>(L"btDifficulty", {difficulty(-2), difficulty(-1), difficulty(0), difficulty(1),
                                                   difficulty(2)});
    EXPECT_EQ(find_difficulty_or_default(5)->id, 2);
    EXPECT_EQ(find_difficulty_or_default(-5)->id, -2);
    write_table<difficultyinf_t>(L"btDifficulty", {difficulty(1), difficulty(2)});
    // A negative id that is absent takes the lowest row, even when that row is positive. For an
    // absent 0 the default row is used.
    EXPECT_EQ(find_difficulty_or_default(-1)->id, 1);
    EXPECT_EQ(find_difficulty_or_default(0), &default_difficulty());
    EXPECT_FLOAT_EQ(default_difficulty().multipliers[3], 1.0f);
    write_table<difficultyinf_t>(L"btDifficulty", {difficulty(2), difficulty(3)});
    // Here 2 would be closer to 1, yet the answer is 3: an absent positive id takes the highest
    // row.
    EXPECT_EQ(find_difficulty_or_default(1)->id, 3);
}

TEST_F(Dungeon, ThresholdLookupStopsAtZero)
{
    tovel::info::threshold_entry_t table[6] = {{5, 1}, {10, 2}, {0, 9}, {20, 4}, {0, 0}, {0, 0}};
    const int16_t def = -7;
    // The first entry whose limit is not below the value wins: 5 is too small for 7, so the entry
    // of limit 10 gives 2.
    EXPECT_EQ(threshold_lookup(7, table, def), 2);
    // The limit 0 in the third place ends the table, so the entry of limit 20 is never reached and
    // 11 gets the default.
    EXPECT_EQ(threshold_lookup(11, table, def), -7);
    EXPECT_EQ(threshold_lookup(-3, table, def), 1);
}

TEST_F(Dungeon, FreshRecordsFollowTheSeed)
{
    dungeon_run_t a = make_default_dungeon_record({1, 2, 3, 4});
    dungeon_run_t b = make_default_dungeon_record({1, 2, 3, 4});
    dungeon_run_t c = make_default_dungeon_record({5, 6, 7, 8});
    EXPECT_EQ(a.streams, b.streams);
    EXPECT_NE(a.streams, c.streams);
    // A stream step consists of shifts and xors, so a state of 0 would stay 0 and produce nothing
    // but zeros.
    for (uint32_t s : a.streams)
        EXPECT_NE(s, 0u);
    EXPECT_EQ(a.position[0], INT32_MIN);
    EXPECT_EQ(a.tail_count, 4);
}

TEST_F(Dungeon, SavedRecordComesBackAndStirsByTheClock)
{
    dungeon_run_t v = make_default_dungeon_record({1, 2, 3, 4});
    // The values are picked to expose lossy encoding: unsigned numbers with the top bit set,
    // negative numbers, and 0.1, which a float cannot hold exactly.
    v.lead_word = 0xFFFFFFF0u;
    v.count_b = 0x80000000u;
    v.position[0] = 3;
    v.position[1] = -4;
    // Key 0 is not expected back after loading, while key 5 is.
    v.pair_map[0] = {1, 2};
    v.pair_map[5] = {0xFFFFFFFFu, -9};
    v.extra_block = extra_block_defaults;
    (*v.extra_block)[7] = 42;
    v.real_value = 0.1;
    v.floor_flags = 0x200;
    // This and count_i are moved away from their defaults, 1 and 0. Getting the defaults back
    // shows that the two fields are not part of the saved record.
    v.switch_b = 0;
    v.count_i = 8;
    v.kind_states.edit()[0x21000010] = {2, 1};

    set_dungeon_clock([] { return 0.0; });
    dungeon_run_t back = decode(encode(v));
    EXPECT_EQ(back.streams, v.streams) << "clock 0 stirs nothing";
    EXPECT_EQ(back.lead_word, v.lead_word);
    EXPECT_EQ(back.count_b, v.count_b);
    EXPECT_EQ(back.position[1], -4);
    EXPECT_EQ(back.pair_map.count(0), 0u);
    EXPECT_EQ(back.pair_map.at(5).second, -9);
    ASSERT_TRUE(back.extra_block.has_value());
    EXPECT_EQ((*back.extra_block)[7], 42);
    EXPECT_EQ(back.real_value, 0.1);
    EXPECT_EQ(back.floor_flags, 0x200u);
    EXPECT_EQ(back.switch_b, 1) << "not saved";
    EXPECT_EQ(back.count_i, 0) << "not saved";
    EXPECT_EQ(back.kind_states.get().at(0x21000010).forced, 1);

    set_dungeon_clock([] { return 0.8; }); // t = 8: one step of stream 3, eight of stream 4
    dungeon_run_t stirred = decode(encode(v));
    // Copies, because run_stream_next advances the state it is given and v must still hold the
    // saved values for the comparison.
    uint32_t s3 = v.streams[3], s4 = v.streams[4];
    run_stream_next(s3);
    for (int i = 0; i < 8; ++i)
        run_stream_next(s4);
    EXPECT_EQ(stirred.streams[3], s3);
    EXPECT_EQ(stirred.streams[4], s4);
    // Stream 5 comes back as saved: the clock does not touch it.
    EXPECT_EQ(stirred.streams[5], v.streams[5]);
}

TEST_F(Dungeon, ShortSavedRecordKeepsLaterDefaults)
{
    // The array stops after three elements. The first is the lead word, the null is passed over,
    // and the third is the first stream.
    encoder_t root = encoder_create_array(true);
    pack_uint(root, 7);
    pack_put_null(root);
    pack_uint(root, 1234);
    std::vector<uint8_t> bytes = encoder_finish(root);
    dungeon_run_t v = decode(bytes);
    // Must use the same seed as decode(), or the comparison of streams[1] would fail.
    dungeon_run_t fresh = make_default_dungeon_record({9, 9, 9, 9});
    EXPECT_EQ(v.lead_word, 7u);
    EXPECT_EQ(v.streams[0], 1234u);
    EXPECT_EQ(v.streams[1], fresh.streams[1]);
    EXPECT_EQ(v.tail_count, 4);
}

TEST_F(Dungeon, OldKindStatesLoad)
{
    // The older layout is a flat run of kind and value in turn, where the value is a bool or a
    // number. True loads as state 2, false as state 1 and -2 as state 2, with forced set to 1 in
    // each. The pair with kind 0 is dropped, so four pairs give three entries.
    encoder_t root = encoder_create_array(true);
    pack_int(root, 11);
    pack_put_bool(root, true);
    pack_int(root, 12);
    pack_put_bool(root, false);
    pack_int(root, 13);
    pack_int(root, -2);
    pack_int(root, 0);
    pack_int(root, 1);
    std::vector<uint8_t> bytes = encoder_finish(root);
    kind_states_part_t part;
    // The part is given a pointer range into bytes. That vector is declared earlier and so
    // outlives the part, whenever the decoding happens.
    part.set_blob(bytes.data(), bytes.data() + bytes.size());
    const kind_states_t& m = part.get();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ((std::pair{m.at(11).state, m.at(11).forced}), (std::pair<uint8_t, uint8_t>{2, 1}));
    EXPECT_EQ((std::pair{m.at(12).state, m.at(12).forced}), (std::pair<uint8_t, uint8_t>{1, 1}));
    EXPECT_EQ((std::pair{m.at(13).state, m.at(13).forced}), (std::pair<uint8_t, uint8_t>{2, 1}));
}

TEST_F(Dungeon, KindAllowsMarksTheRecordStale)
{
    dungeon_record_t& r = dungeon_record();
    // Building the blob makes it valid, which gives the next call something to invalidate.
    r.blob();
    ASSERT_TRUE(r.blob_valid());
    // The first query for a kind answers true and also changes its stored state, so the bytes
    // built before no longer match the record.
    EXPECT_TRUE(dungeon_kind_allows(0x21000010));
    EXPECT_FALSE(r.blob_valid()) << "no save may lose the change";
    r.blob();
    // The second query refuses and changes nothing, so the blob rebuilt just before stays valid.
    EXPECT_FALSE(dungeon_kind_allows(0x21000010));
    EXPECT_TRUE(r.blob_valid());
    EXPECT_FALSE(dungeon_kind_allows(0));
    EXPECT_EQ(dungeon_kind_state(0x21000010).state, 2);
}

TEST_F(Dungeon, RollsDrawOnceOrNotAtAll)
{
    uint32_t s = 2463534242u;
    EXPECT_TRUE(roll_chance(s, 1.0));
    EXPECT_TRUE(roll_chance(s, 2.5));
    EXPECT_FALSE(roll_chance(s, 0.0));
    EXPECT_FALSE(roll_chance(s, -1.0));
    EXPECT_FALSE(roll_chance(s, std::nan("")));
    // Chances of 1 and above, of 0 and below, and NaN are settled without a draw. An extra draw
    // would shift each later result of the stream.
    EXPECT_EQ(s, 2463534242u);
    uint32_t two[2] = {11, 22};
    // The flag selects which of the two streams is drawn from. With false the first one advances
    // and the second must stay as it was.
    roll_chance_of(two, 0.5, false);
    EXPECT_NE(two[0], 11u);
    EXPECT_EQ(two[1], 22u);
}

TEST_F(Dungeon, GoldenRunStreams)
{
    // The first outputs of a stream: fixed for every build.
    uint32_t s = 1;
    uint32_t outputs[4];
    for (uint32_t& o : outputs)
        o = run_stream_next(s);
    // From state 1 the shifts give 1 ^ (1 << 13) = 8193, then no change from the right shift, then
    // 8193 ^ (8193 << 5) = 270369. The output drops the lowest bit, which leaves 135184.
    EXPECT_EQ(outputs[0], 270369u >> 1);
    uint32_t again = 1;
    EXPECT_EQ(run_stream_next(again), outputs[0]);
    dungeon_run_t golden = make_default_dungeon_record({1, 2, 3, 4});
    dungeon_run_t twin = make_default_dungeon_record({1, 2, 3, 4});
    EXPECT_EQ(run_stream_canonical(golden.streams[7]), run_stream_canonical(twin.streams[7]));
}

TEST_F(Dungeon, BattleRecordRoundTrip)
{
    battle_record_t r;
    r.last_satiety = 40;
    r.pairs = {{3, 4}, {0, 5}};
    // The middle value, 0xFFFFFFFF, does not survive the round trip: only 7 and 8 come back.
    r.queue = {7, 0xFFFFFFFFu, 8};
    r.choices[9] = {1, -1};
    r.reserves.emplace(2, std::make_unique<reserve_t<2>>());
    r.reserves.emplace(3, std::make_unique<reserve_t<3>>());
    r.reserves.begin()->second->values[0] = 55;
    record_choice(r, 12, 13);
    record_choice(r, 14, 15);
    // Each recorded choice advances the counter by one, and the later call also decides last_id
    // and last_value.
    EXPECT_EQ(r.step_counter, 2);
    encoder_t root = encoder_create_array(true);
    write_battle_record(root, r);
    std::vector<uint8_t> bytes = encoder_finish(root);
    const uint8_t* cursor = bytes.data();
    packed_value_t tree = decode_value(cursor, bytes.data() + bytes.size(), false);
    // The record is written as a single element of the root array, hence index 0.
    std::unique_ptr<battle_record_t> back = read_battle_record((*tree.array())[0]);
    EXPECT_EQ(back->last_satiety, 40);
    EXPECT_EQ(back->pairs.size(), 1u) << "a row with a 0 first value is skipped";
    EXPECT_EQ(back->queue, (std::deque<uint32_t>{7, 8}));
    EXPECT_EQ(back->choices.at(9).second, -1);
    EXPECT_EQ(back->last_id, 14u);
    EXPECT_EQ(back->last_value, 15);
    ASSERT_EQ(back->reserves.size(), 2u);
    EXPECT_EQ(back->reserves.begin()->second->values[0], 55);
    // The cast holds only because the entries are ordered by key, which puts the one of key 3
    // last. Nothing here sets extra, so -1 is its initial value carried through the save.
    EXPECT_EQ(static_cast<reserve_t<3>&>(*back->reserves.rbegin()->second).extra[1], -1);
    EXPECT_EQ(find_choice_entry(back->choices, 4), nullptr);
    // Entry 9 already exists with first value 1, so this call has to replace it.
    set_choice_entry(back->choices, 9, 3, 4);
    EXPECT_EQ(find_choice_entry(back->choices, 9)->first, 3u);
}

namespace {
// The rates are percentages, applied from level "from" to level "to". The default mask of 0x01
// enables the row in the tests below.
tovel::info::droppedinf_t drop(int32_t id, int16_t from, int16_t to, int16_t rate_from, int16_t rate_to,
                               uint8_t mask = 0x01)
{
    tovel::info::droppedinf_t d{};
    d.id = id;
    d.weight_range[0] = {from, to, rate_from, rate_to};
    d.dungeon_mask = mask;
    return d;
}
} // namespace

TEST_F(Dungeon, DropWeightsInterpolate)
{
    tovel::info::droppedinf_t row = drop(0x21000001, 1, 10, 100, 0);
    row.weight_range[1] = {11, 20, 50, 50};
    EXPECT_DOUBLE_EQ(drop_weight(row, 1), 1.0);
    // Level 6 lies 5/9 of the way from 1 to 10, so the rate is 100 * (1 - 5/9) = 44.4 percent.
    EXPECT_NEAR(drop_weight(row, 6), 0.4444444, 1e-6);
    EXPECT_DOUBLE_EQ(drop_weight(row, 10), 0.0);
    EXPECT_DOUBLE_EQ(drop_weight(row, 11), 0.5);
    // Level 21 lies past both ranges and weighs nothing, instead of keeping the last rate.
    EXPECT_DOUBLE_EQ(drop_weight(row, 21), 0.0);
    // A one-level range takes t = 1: the rate at its upper end.
    EXPECT_DOUBLE_EQ(drop_weight(drop(1, 5, 5, 30, 90), 5), 0.9);
    // A negative rate is cut to 0, so it cannot lower the total of a list.
    EXPECT_DOUBLE_EQ(drop_weight(drop(1, 1, 9, -50, -50), 3), 0.0);
}

TEST_F(Dungeon, DifficultyRowsOverrideKindRows)
{
    write_table<tovel::info::droppedinf_t>(L"btDropped", {drop(0x21000001, 1, 10, 50, 50), drop(0x21000002, 1, 10, 20, 20),
                                                          drop(0x01000001, 1, 10, 10, 10), drop(0x26000005, 1, 10, 10, 10)});
    // The first row is enabled with rate 0, and the second has mask 0x10, which does not enable it
    // here. One thus hides its kind row, and the other leaves its kind row in force despite its
    // own rate of 70.
    write_table<tovel::info::droppedinf_t>(L"btDroppedeasy", {drop(0x21000001, 1, 10, 0, 0), drop(0x21000002, 1, 10, 70, 70, 0x10)});
    drop_candidates_t easy = collect_drop_entries(3, 1);
    ASSERT_EQ(easy.entries.size(), 1u) << "the enabled difficulty row of weight 0 hides the kind row";
    EXPECT_EQ(easy.entries[0].id, 0x21000002);
    EXPECT_DOUBLE_EQ(easy.entries[0].weight, 0.2) << "the disabled difficulty row leaves the kind row";
    EXPECT_EQ(collect_drop_entries(3, -1).entries.size(), 1u) << "-1 uses the same table";
    // The rows 0x01000001 and 0x26000005 are handed out through separate collectors and do not
    // appear among the ordinary drops.
    EXPECT_EQ(collect_trap_candidates(3, 0).entries.size(), 1u);
    EXPECT_EQ(collect_stopper_candidates(3, 0, 0).entries.size(), 1u);
    EXPECT_TRUE(collect_stopper_candidates(3, 1, 0).entries.empty());
    // Difficulty 0 reads the kind rows alone: 0.5 + 0.2. The other two rows add nothing to this
    // total.
    EXPECT_DOUBLE_EQ(collect_drop_entries(3, 0).total, 0.7);
}

TEST_F(Dungeon, FixedListsNeedAStep)
{
    // The rates are 0 on purpose: a fixed item is listed by its level range and step, not by its
    // weight.
    tovel::info::droppedinf_t every_third = drop(0x21000001, 1, 10, 0, 0);
    every_third.fixed_from = 2;
    every_third.fixed_to = 8;
    every_third.fixed_step = 3;
    tovel::info::droppedinf_t no_step = drop(0x21000002, 1, 10, 0, 0);
    no_step.fixed_from = 1;
    no_step.fixed_to = 10;
    write_table<tovel::info::droppedinf_t>(L"btDropped", {every_third, no_step});
    // Steps of 3 from 2 reach 2, 5 and 8, so level 5 lists the item and level 6 does not. The
    // second row covers both levels, but its step is 0 and it is never listed.
    EXPECT_EQ(list_fixed_items(5, 0), (std::vector<int32_t>{0x21000001}));
    EXPECT_TRUE(list_fixed_items(6, 0).empty());
    EXPECT_TRUE(list_fixed_items(11, 0).empty());
}

TEST_F(Dungeon, DropIdTexts)
{
    write_texts(L"btText", {{1, {{5, {"Stopper"}}}}, {0, {{268, {"a", "b", "c", "d", "e", "Marked"}}}}});
    // The text is found by the low part of the id: 0x26000005 leads to entry 5.
    EXPECT_EQ(std::wstring(drop_id_text(0x26000005).c_str()), L"Stopper");
    // Without a text, the id itself is shown as eight hex digits.
    EXPECT_EQ(std::wstring(drop_id_text(0x21000009).c_str()), L"0x21000009");
    // Restriction 19 takes the last of the six strings of entry 268, while -1 has a fixed word. A
    // number with no string falls back to hex, so 50 becomes 0x00000032.
    EXPECT_EQ(std::wstring(restriction_text(19).c_str()), L"Marked");
    EXPECT_EQ(std::wstring(restriction_text(-1).c_str()), L"seal");
    EXPECT_EQ(std::wstring(restriction_text(50).c_str()), L"0x00000032");
}
