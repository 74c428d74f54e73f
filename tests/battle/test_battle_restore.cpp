// The battle snapshot and its restore: the keys written and read back with their defaults, a
// snapshot restored and saved again is a fixpoint, saved ids are translated through the restore's
// id map, and damaged snapshots are refused before anything changes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/logic/controllers.h"
#include "battle/logic/range_floor.h"
#include "battle/system/battle_restore.h"
#include "battle/system/running_battle.h"
#include "battle/system/snapshot.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/player.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/values.h"
#include "foundation/tlib/value_format.h"
#include "tests/battle/battle_test_support.h"
#include "tests/battle/unit_test_support.h"
#include "tests/data/game_state_support.h"

using namespace tovel::battle;

namespace {

// The hand-written unit records further down spell this id in decimal, as "race": 268435457, so
// changing it here means changing it there too.
constexpr int32_t player_id = 0x10000001;
constexpr int32_t enemy_id = 0x11000001;
constexpr int32_t trap_id = 0x01000001;

using binaries_t = std::map<std::string, std::vector<uint8_t>>;

// A snapshot from JSON members, with binary members appended.
std::vector<uint8_t> snapshot_bytes(const std::string& json_text, const binaries_t& binaries = {})
{
    // The ordered variant keeps members in the order of the text; the default JSON object would
    // sort them by key, and the encoded bytes would no longer follow what the test wrote.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(json_text);
    encoder_t root = encoder_create_object(true);
    for (auto it = j.begin(); it != j.end(); ++it) {
        encoder_put_key(root, it.key().c_str());
        battle_test::encode_json(root, it.value());
    }
    // JSON has no binary form, so raw byte members come separately and follow the JSON ones. A
    // name given in both would be written twice, since nothing here checks for duplicates.
    for (const auto& [key, bytes] : binaries) {
        encoder_put_key(root, key.c_str());
        encoder_put_binary(root, bytes.data(), bytes.data() + bytes.size());
    }
    return encoder_finish(root);
}

// The image is a complete root object, so it can be handed straight to restore, or compared byte
// for byte with another save.
std::vector<uint8_t> stored(system_t& battle)
{
    encoder_t root = encoder_create_object(true);
    battle.store_snapshot(root);
    return encoder_finish(root);
}

// Encodes the game data as they stand, so two calls with equal results show that nothing saved has
// changed in between. While a battle runs the image also holds a "battle" member, so compare
// images taken in the same state.
std::vector<uint8_t> chunk()
{
    std::vector<uint8_t> image;
    tovel::data::encode_game_data(image);
    return image;
}

// Gives each test the data hooks, a fixed clock and three unit rows, and ends whatever battle the
// test leaves running. Tests can therefore stop with a restored battle still in place.
class BattleRestore : public data_test::GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"battle_restore"; }
    void SetUp() override
    {
        GameStateTest::SetUp();
        install_battle_data_hooks();
        // A constant clock keeps the time the controllers read from differing between one save and
        // the next, which the byte comparisons depend on.
        logic::set_controller_clock([] { return 0.0; });
        // The rows must exist before a test places anything: the trap calls dereference the result
        // of btUnit.find without a check.
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{unit_test::unit_record(player_id, 0),
                                                                   unit_test::unit_record(enemy_id, 1),
                                                                   unit_test::unit_record(trap_id, 3)});
        // Floor type 1: the restore makes a plain floor (style 2) of the saved rank.
        tovel::data::set_signed_value(6, 0x10001);
    }
    void TearDown() override
    {
        // The battle ends while the fixed clock and the test's game state are still there; only
        // then is the clock handed back and the base fixture taken down.
        end_battle();
        logic::set_controller_clock(nullptr);
        GameStateTest::TearDown();
    }

    // A fresh battle on the plain floor of rank 3.
    system_t& floor_battle()
    {
        // The load is checked with EXPECT because a fatal gtest assertion returns void, which a
        // function returning a reference cannot do. Callers check the number of open cells before
        // they index into them.
        system_t& b = begin_battle(false, false);
        EXPECT_TRUE(b.load_stratum_by_rank(2, 3, "plain", 1, false));
        return b;
    }

    // The passable cells of the battle's floor, in cell order.
    static std::vector<tovel::stratum::grid_point_t> open_cells(const system_t& b)
    {
        std::vector<tovel::stratum::grid_point_t> out;
        const logic::floor_cells_t* f = b.floor_view.cells;
        // The null test sits in the loop condition, so a battle without a floor gives an empty
        // list. Rows are the outer loop: (1, 0) comes before (0, 1).
        for (int32_t y = 0; f && y < f->height(); ++y)
            for (int32_t x = 0; x < f->width(); ++x)
                if (f->cell({x, y}).passable)
                    out.push_back({x, y});
        return out;
    }

    // Places a unit directly from its table row. Bit 0 of the type picks the class: 0x01 makes a
    // player unit, while 0x0100 and 0x0300 make enemy units. The caller shares ownership of the
    // result, so tests that keep it reset it before ending the battle.
    std::shared_ptr<unit::unit_t> add(system_t& b, int32_t id, tovel::stratum::grid_point_t cell, uint32_t type)
    {
        unit::unit_init_t init;
        init.owner = &b;
        // The serial comes from the battle's own counter and advances it, so a test can choose the
        // next serial by setting the counter first: 7 gives 0x20000007.
        init.serial = int32_t(take_serial(b.serial_counter));
        init.data = tovel::tables::btUnit.find(id);
        // The grid's second coordinate goes into the unit's z.
        init.x = cell.x;
        init.z = cell.y;
        init.dir = 2;
        init.type = type;
        std::shared_ptr<unit::unit_t> u;
        if (type & 1)
            u = std::make_shared<unit::player_unit_t>(init);
        else
            u = std::make_shared<unit::enemy_unit_t>(init, unit::enemy_init_t{});
        u->set_hp(u->max_hp());
        b.add_unit(u);
        return u;
    }

    // Restores the bytes as BTL_RestoreData does, into a battle of begin_battle.
    std::string restore(const std::vector<uint8_t>& bytes, std::map<int32_t, int32_t>* ids = nullptr)
    {
        // The blob has to be filled first, and making a battle empties it again, as the last test
        // shows. An empty result means success and any other text is the reason for a refusal.
        // When ids is given, it receives the map from saved serials to new ones.
        pending_battle_blob() = bytes;
        restore_steps_t steps;
        steps.make_battle = [] { return &begin_battle(false, false); };
        steps.drop_battle = [] { end_battle(); };
        return restore_pending(steps, ids);
    }
};

// The eight elements are read by position: the two turn counts, the two flags, the ex count, the
// two acknowledged counts and the tw count. In the third case an array and an object stand where
// numbers belong and count as missing, so both turn counts fall back to 1, while the 0 and 1 after
// them still set the flags.
TEST_F(BattleRestore, TurnCountsComeBackWithTheirDefaults)
{
    struct case_t {
        const char* snapshot;
        int32_t pc, en;
        bool flag_1, flag_2;
        int32_t ex, acknowledged_0, acknowledged_1, tw;
        bool wake;
    } cases[] = {
        {R"({"turn": [], "general": []})", 1, 1, true, true, 0, 0, 0, 0, true},
        {R"({"turn": [5, 4, false, true, 9, 3, 2, 1]})", 5, 4, false, true, 9, 3, 2, 1, false},
        {R"({"turn": [[2], {"a": 1}, 0, 1]})", 1, 1, false, true, 0, 0, 0, 0, true},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.snapshot);
        // A fatal assertion is needed here, because a refused restore leaves no battle and the
        // next line dereferences it.
        ASSERT_EQ(restore(snapshot_bytes(c.snapshot)), "");
        system_t& b = *running_system();
        EXPECT_EQ(b.pc_turns, c.pc);
        EXPECT_EQ(b.en_turns, c.en);
        EXPECT_EQ(b.turn_flag_1, c.flag_1);
        EXPECT_EQ(b.turn_flag_2, c.flag_2);
        EXPECT_EQ(b.ex_turns, c.ex);
        EXPECT_EQ(b.acknowledged_turns[0], c.acknowledged_0);
        EXPECT_EQ(b.acknowledged_turns[1], c.acknowledged_1);
        EXPECT_EQ(b.tw_turns, c.tw);
        // The wake is expected where both turn counts are 1, and not for counts of 5 and 4.
        EXPECT_EQ(b.first_round_wake, c.wake);
        EXPECT_EQ(b.last_player_cell, -1);
        EXPECT_TRUE(b.units.empty());
        EXPECT_EQ(b.get_player(), nullptr) << "no units: no player";
    }
}

// The eighth element feeds two places: the state word keeps the number itself, while signed value
// 25 becomes just 0 or 1. So 7 gives a word of 7 and a value of 1.
TEST_F(BattleRestore, TheFormsOfGeneralElementEight)
{
    struct case_t {
        const char* element;
        int32_t word;
        int32_t integer25;
    } cases[] = {{"true", 1, 1}, {"7", 7, 1}, {"0", 0, 0}, {"false", 0, 0}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.element);
        // Starting from 5, which no case expects, shows that the restore really writes the value,
        // even where the outcome is 0.
        tovel::data::set_signed_value(25, 5);
        ASSERT_EQ(restore(snapshot_bytes(std::string(R"({"general": [0, 0, 0, 0, 0, false, false, )") + c.element +
                                         "]}")),
                  "");
        EXPECT_EQ(running_system()->battle_state.state_word_1, c.word);
        EXPECT_EQ(tovel::data::signed_value_at(25), c.integer25);
    }
}

// The two arrays are matched by index and the longer one is cut: 1 pairs with 16, 2 with 32, and
// the 3 has no partner and is dropped.
TEST_F(BattleRestore, SourceSwitchesTakeThePairsBothArraysHold)
{
    ASSERT_EQ(restore(snapshot_bytes(R"({"gacnd": [[1, 2, 3], [16, 32]], "general": [0, 0, 0, 0, 4]})")), "");
    const battle_state_t& s = running_system()->battle_state;
    ASSERT_EQ(s.source_switches.size(), 2u);
    EXPECT_EQ(s.source_switches[0], (std::pair<int32_t, uint32_t>{1, 16}));
    EXPECT_EQ(s.source_switches[1], (std::pair<int32_t, uint32_t>{2, 32}));
    EXPECT_EQ(s.switch_words[2], 4u);
    // 0x34 is 4 | 16 | 32, the fifth general element joined with both masks. The comparison is
    // masked, so other bits in word 0 do not matter.
    EXPECT_EQ(s.switch_words[0] & 0x34u, 0x34u) << "word 0 unites word 2 and every mask";
}

// Zeros are dropped while the queue is read, but translation comes later and can put a zero back.
// That is why [0, 5, 0] ends as a queue of one 0, and not as an empty one.
TEST_F(BattleRestore, QueuedIdsSkipZerosAndUnrestoredIdsBecomeZero)
{
    ASSERT_EQ(restore(snapshot_bytes(R"({"hi": [0, 5, 0]})")), "");
    ASSERT_NE(running_system()->hi, nullptr);
    EXPECT_EQ(*running_system()->hi, (std::deque<int32_t>{0})) << "5 was queued, and no unit 5 was restored";
    ASSERT_EQ(restore(snapshot_bytes(R"({"hi": [0, 0]})")), "");
    // With nothing left to queue the pointer stays null, so code using the queue must test the
    // pointer and not just its size.
    EXPECT_EQ(running_system()->hi, nullptr);
}

TEST_F(BattleRestore, SeedsOfAnotherLengthKeepTheInitialisedSeeds)
{
    for (size_t n : {size_t(15), size_t(17)}) {
        SCOPED_TRACE(n);
        begin_battle(false, false);
        // The expected seeds come from a fresh battle, which relies on every new battle starting
        // from the same seeds.
        const xorshift128_t initial = running_system()->seed;
        end_battle();
        // Both lengths hold enough bytes for the first word, so a partial read would show as x =
        // 0xABABABAB.
        ASSERT_EQ(restore(snapshot_bytes("{}", {{"seeds", std::vector<uint8_t>(n, 0xAB)}})), "");
        const xorshift128_t s = running_system()->seed;
        EXPECT_EQ(s.x, initial.x);
        EXPECT_EQ(s.w, initial.w);
    }
    std::vector<uint8_t> sixteen(16);
    for (size_t i = 0; i < 16; ++i)
        sixteen[i] = uint8_t(i + 1);
    // Sixteen bytes make exactly four 32-bit words. The last four are 0D 0E 0F 10, which read
    // little-endian as 0x100F0E0D.
    ASSERT_EQ(restore(snapshot_bytes("{}", {{"seeds", sixteen}})), "");
    EXPECT_EQ(running_system()->seed.x, 0x04030201u) << "little-endian, first word first";
    EXPECT_EQ(running_system()->seed.w, 0x100F0E0Du);
}

TEST_F(BattleRestore, AlertRecordsTakeTheirDefaults)
{
    ASSERT_EQ(restore(snapshot_bytes(R"({"alert": [3], "anacoustic": [], "loss": [], "dkfh": [0.5]})")), "");
    const battle_state_t& s = running_system()->battle_state;
    ASSERT_TRUE(s.alert.has_value());
    EXPECT_EQ(s.alert->value, 3);
    EXPECT_EQ(s.alert->level, 1.0f);
    EXPECT_EQ(s.alert->extra, 0);
    EXPECT_FALSE(s.anacoustic.has_value()) << "an empty array restores nothing";
    EXPECT_FALSE(s.loss.has_value());
    ASSERT_TRUE(s.dkfh.has_value());
    // 0.5 has an exact binary form, so plain equality is enough after the trip through the
    // encoding.
    EXPECT_EQ(s.dkfh->first, 0.5f);
    EXPECT_EQ(s.dkfh->second, 0.5f) << "the second darkness defaults to the first";
}

TEST_F(BattleRestore, IntegralFloatsAreWrittenAsIntegersAndReadBackAsFloats)
{
    system_t& b = begin_battle(false, false);
    // The level 2.0 and the second darkness 3.0 have no fraction and 1.5 has one, so a single save
    // covers both ways of writing a float.
    b.battle_state.alert = battle_state_t::alert_t{4, 2.0f, 1};
    b.battle_state.dkfh = std::pair{1.5f, 3.0f};
    const std::vector<uint8_t> bytes = stored(b);
    const uint8_t* cursor = bytes.data();
    const packed_value_t root = decode_value(cursor, bytes.data() + bytes.size(), false);
    const packed_value_t::array_t* alert = tovel::data::find_array_member(root, "alert");
    ASSERT_TRUE(alert && alert->size() == 3);
    // The low four bits of an element's first byte hold its type; the bits above them carry the
    // size class.
    EXPECT_EQ(*(*alert)[1].element() & 0x0F, encoded_int);
    const packed_value_t::array_t* dkfh = tovel::data::find_array_member(root, "dkfh");
    ASSERT_TRUE(dkfh && dkfh->size() == 2);
    EXPECT_EQ(*(*dkfh)[0].element() & 0x0F, encoded_float);
    EXPECT_EQ(*(*dkfh)[1].element() & 0x0F, encoded_int);
    end_battle();
    ASSERT_EQ(restore(bytes), "");
    EXPECT_EQ(running_system()->battle_state.alert->level, 2.0f);
    EXPECT_EQ(running_system()->battle_state.dkfh->second, 3.0f);
}

TEST_F(BattleRestore, MapPositionsTakeOneOrTwoBytes)
{
    for (int16_t x : {int16_t(300), int16_t(100), int16_t(0)}) {
        SCOPED_TRACE(x);
        system_t& b = begin_battle(false, false);
        // The descriptor is set by hand with no floor loaded, because this test looks at the
        // written bytes and restores nothing.
        b.floor_descriptor = system_t::floor_descriptor_t{2, 1, 0, x, 7, "env"};
        const std::vector<uint8_t> bytes = stored(b);
        const uint8_t* cursor = bytes.data();
        const packed_value_t root = decode_value(cursor, bytes.data() + bytes.size(), false);
        const packed_value_t* stratum = root.find("stratum");
        ASSERT_TRUE(stratum && stratum->is_object());
        const packed_value_t* written = stratum->find("x");
        ASSERT_NE(written, nullptr);
        const uint8_t type = *written->element();
        EXPECT_EQ(type & 0x0F, encoded_int);
        // 300 does not fit in one byte and takes class 2, 100 takes class 1, and 0 has class 0.
        EXPECT_EQ((type >> 4) & 7, x == 300 ? 2 : x == 100 ? 1 : 0) << "the size class";
        // The fallback of -1 differs from all three positions, so a key that was not found could
        // not pass as a match.
        EXPECT_EQ(read_short_by_key(*stratum, "x", -1), x);
        EXPECT_EQ(read_int_by_key(*stratum, "type", 0), 2);
        EXPECT_EQ(read_string_value(stratum->find("name")), "env");
        end_battle();
    }
}

TEST_F(BattleRestore, APlayerWithoutACellCheckWritesMinusOneUnsigned)
{
    system_t& b = begin_battle(false, false);
    ASSERT_EQ(b.last_player_cell, -1);
    const std::vector<uint8_t> bytes = stored(b);
    const uint8_t* cursor = bytes.data();
    const packed_value_t root = decode_value(cursor, bytes.data() + bytes.size(), false);
    const packed_value_t::array_t* general = tovel::data::find_array_member(root, "general");
    ASSERT_TRUE(general && general->size() == 12);
    EXPECT_EQ(*(*general)[0].element() & 0x0F, encoded_uint);
    // The 32 bits of -1 read as unsigned are 0xFFFFFFFF, and the restore below has to turn them
    // back into -1, not into a huge cell index.
    EXPECT_EQ(tovel::data::value_to_uint((*general)[0], 0), 0xFFFFFFFFu);
    end_battle();
    b.last_player_cell = 0;
    ASSERT_EQ(restore(bytes), "");
    EXPECT_EQ(running_system()->last_player_cell, -1);
    // A saved cell past the floor is no cell.
    ASSERT_EQ(restore(snapshot_bytes(R"({"general": [123456789]})")), "");
    EXPECT_EQ(running_system()->last_player_cell, -1);
    // The stratum member gives this restore a floor to check the cell index against.
    ASSERT_EQ(restore(snapshot_bytes(R"({"general": [5], "stratum": {"type": 1, "name": "plain", "rank": 3}})")), "");
    EXPECT_EQ(running_system()->last_player_cell, 5) << "a cell of the floor stays";
}

// The player the battle places draws from a live generator (an all-zero state would draw 0 for
// ever, and a load would read it as missing), and a save and its restore keep that state exactly.
TEST_F(BattleRestore, APlacedPlayerKeepsItsGeneratorThroughASave)
{
    system_t& b = floor_battle();
    const auto cells = open_cells(b);
    ASSERT_FALSE(cells.empty());
    auto placed = b.make_player_unit(player_id, cells[0], 2, 5);
    ASSERT_NE(placed, nullptr);
    // The state is copied out here because the unit is released before the battle ends, and the
    // restored player is a different object.
    const uint64_t state = placed->seeds.state();
    EXPECT_NE(state, 0u);
    const std::vector<uint8_t> bytes = stored(b);
    placed.reset();
    end_battle();
    ASSERT_EQ(restore(bytes), "");
    ASSERT_NE(running_system()->get_player(), nullptr);
    EXPECT_EQ(running_system()->get_player()->seeds.state(), state);
}

// A battle with a player, an enemy and a trap on the plain floor, the enemy's serial queued.
TEST_F(BattleRestore, ARestoreSavedAgainIsAFixpointAndIdsFollowTheMap)
{
    system_t& b = floor_battle();
    const auto cells = open_cells(b);
    ASSERT_GE(cells.size(), 3u);
    // At 40 the player's serial becomes 0x20000028, well away from the numbers a fresh battle
    // gives out. Without this the old and new serials could coincide, and a missing translation
    // would go unnoticed.
    b.serial_counter = 40; // the restore numbers from its own counter
    auto player = add(b, player_id, cells[0], 0x01);
    auto enemy = add(b, enemy_id, cells[1], 0x0300); // a top unit
    auto trap = b.add_trap(*tovel::tables::btUnit.find(trap_id), cells[2], 0, 1);
    ASSERT_NE(trap, nullptr);
    // The second id belongs to no unit in this battle, so the restore has nothing to translate it
    // to.
    b.hi = std::make_unique<std::deque<int32_t>>(std::deque<int32_t>{enemy->serial, 0x20000999});
    b.lyki = {enemy->serial};
    b.battle_state.alert = battle_state_t::alert_t{2, 0.5f, 3};
    b.battle_state.stw = 2;
    b.ex_turns = 7;
    b.floor_weather = 0x201;
    const std::vector<uint8_t> s1 = stored(b);
    // The serial is kept as a plain number because the enemy handle is released before the lookup
    // in the map.
    const int32_t old_enemy = enemy->serial;
    player.reset();
    enemy.reset();
    trap.reset();
    end_battle();

    std::map<int32_t, int32_t> ids;
    ASSERT_EQ(restore(s1, &ids), "");
    system_t& r = *running_system();
    ASSERT_EQ(r.units.size(), 2u);
    // The trap is not among the units; it comes back through the cell index, which is why the two
    // counts are checked separately.
    ASSERT_EQ(r.cell_index.entries().size(), 1u);
    // Presence is asserted first because operator[] on the map would insert a 0 for a missing id
    // and hide the failure.
    ASSERT_TRUE(ids.count(old_enemy));
    const int32_t new_enemy = ids[old_enemy];
    EXPECT_NE(new_enemy, old_enemy);
    ASSERT_NE(r.hi, nullptr);
    EXPECT_EQ(*r.hi, (std::deque<int32_t>{new_enemy, 0})) << "an id the restore did not make becomes 0";
    EXPECT_EQ(r.lyki, (std::set<int32_t>{old_enemy})) << "the kept ids are not translated";
    ASSERT_NE(r.get_player(), nullptr);
    EXPECT_EQ(r.get_player()->x, cells[0].x);
    EXPECT_EQ(r.ex_turns, 7);
    EXPECT_EQ(r.floor_weather, 0x201u);
    EXPECT_EQ(r.battle_state.stw, 2);
    EXPECT_TRUE(r.has_live_top()) << "the restored top unit counts again";
    ASSERT_TRUE(r.floor_descriptor.has_value());
    EXPECT_EQ(r.floor_descriptor->name, "plain");
    const std::vector<uint8_t> s2 = stored(r);
    end_battle();
    // The queued 0 is dropped by the next restore; from then on every save is the same.
    ASSERT_EQ(restore(s2), "");
    // The enemy was added after the player, so it is the last entry of units, and the queue must
    // now hold just its newest serial.
    EXPECT_EQ(*running_system()->hi, (std::deque<int32_t>{running_system()->units.rbegin()->second->serial}));
    const std::vector<uint8_t> s3 = stored(*running_system());
    end_battle();
    ASSERT_EQ(restore(s3), "");
    EXPECT_EQ(stored(*running_system()), s3) << "the save after restoring a restored save is the same";
    end_battle();

    // Without ids the restore cannot make, the first restore's save is the fixpoint already.
    system_t& clean = floor_battle();
    // The cells found on the first floor are reused, which holds because floor_battle loads the
    // same style, rank and name each time. The list is a copy, so it outlives that battle.
    add(clean, player_id, cells[0], 0x01);
    auto queued = add(clean, enemy_id, cells[1], 0x0100);
    clean.hi = std::make_unique<std::deque<int32_t>>(std::deque<int32_t>{queued->serial});
    const std::vector<uint8_t> c1 = stored(clean);
    queued.reset();
    end_battle();
    ASSERT_EQ(restore(c1), "");
    const std::vector<uint8_t> c2 = stored(*running_system());
    end_battle();
    ASSERT_EQ(restore(c2), "");
    // The comparison is with c2, a save made after a restore, and not with c1, which came from a
    // battle built by hand.
    EXPECT_EQ(stored(*running_system()), c2);
}

TEST_F(BattleRestore, MarkersKeepOnlyTheRestoredUnits)
{
    // A snapshot of one unit saved as 0x20000007 and the marker set {7, 9} in saved unit ids.
    system_t& b = floor_battle();
    const auto cells = open_cells(b);
    ASSERT_GE(cells.size(), 1u);
    // Fixes the serial the player gets, so that the marker set below can name it and also name one
    // that has no unit.
    b.serial_counter = 7;
    auto player = add(b, player_id, cells[0], 0x01);
    ASSERT_EQ(player->serial, 0x20000007);
    const std::vector<uint8_t> markers = encode_id_set({0x20000007, 0x20000009});
    encoder_t w = encoder_create_object(true);
    encoder_put_key(w, "stratum");
    {
        encoder_t o = pack_begin_object(w);
        encoder_put_key(o, "type");
        pack_int(o, 1);
        encoder_put_key(o, "name");
        encoder_put_string(o, "plain");
        encoder_put_key(o, "rank");
        pack_int(o, 3);
        pack_end_object(o);
    }
    // The markers are written before the units they refer to, so the expected result also shows
    // that translation does not depend on the units coming first in the bytes.
    encoder_put_key(w, "marker");
    encoder_put_binary(w, markers.data(), markers.data() + markers.size());
    encoder_put_key(w, "units");
    {
        encoder_t units = pack_begin_array(w);
        encoder_t record = pack_begin_object(units);
        // The record comes from the unit's own save, so it stays in step with the real format.
        // Nested writers must be closed from the inside out before the parent goes on.
        player->save(record);
        pack_end_object(record);
        pack_end_array(units);
    }
    const std::vector<uint8_t> bytes = encoder_finish(w);
    player.reset();
    end_battle();

    std::map<int32_t, int32_t> ids;
    ASSERT_EQ(restore(bytes, &ids), "");
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_TRUE(ids.count(0x20000007));
    ASSERT_NE(running_system()->aux_id_set, nullptr);
    EXPECT_EQ(*running_system()->aux_id_set, (std::set<int32_t>{ids[0x20000007]})) << "9 was never restored";
}

// ---- refusals ----

// Damaged copies of a good snapshot: each is refused, leaves no battle and changes nothing the
// game data would save.
TEST_F(BattleRestore, DamagedSnapshotsAreRefusedAndChangeNothing)
{
    system_t& b = floor_battle();
    const auto cells = open_cells(b);
    ASSERT_GE(cells.size(), 2u);
    add(b, player_id, cells[0], 0x01);
    add(b, enemy_id, cells[1], 0x0100);
    b.add_trap(*tovel::tables::btUnit.find(trap_id), cells[1], 0, 1);
    const std::vector<uint8_t> good = stored(b);
    end_battle();
    // This is the control: if the good snapshot failed to restore, the refusals below would prove
    // nothing about the damage.
    ASSERT_EQ(restore(good), "") << "the undamaged snapshot restores";
    end_battle();

    // Supplies a valid floor around the given units, so that a refusal comes from the units and
    // not from a missing stratum.
    const auto units_json = [&](const std::string& units) {
        return snapshot_bytes(R"({"stratum": {"type": 1, "ver": 1, "name": "plain", "rank": 3}, "units": )" + units +
                              "}");
    };
    // A record that is good in itself: serial 0x20000001, the player's row, and a cell known to be
    // passable. Cases built with it differ from a valid snapshot in one respect.
    const std::string player_record =
        R"({"unit": 536870913, "race": 268435457, "x": )" + std::to_string(cells[0].x) + R"(, "z": )" +
        std::to_string(cells[0].y) + R"(, "type": 1})";
    struct damaged_t {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<damaged_t> damaged;
    // Cuts: every length short of the whole, in steps.
    for (size_t n = 1; n < good.size(); n += 1 + good.size() / 23)
        damaged.push_back({"cut at " + std::to_string(n), std::vector<uint8_t>(good.begin(), good.begin() + n)});
    // The steps above can miss the length one short of the whole. For 230 bytes the step is 11 and
    // the last cut is at 221, not 229.
    damaged.push_back({"cut by one", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    // The root's type byte flipped to an array, a number and a string.
    for (uint8_t type : {uint8_t(encoded_array), uint8_t(encoded_int), uint8_t(encoded_string)}) {
        std::vector<uint8_t> flipped = good;
        size_t root = 0;
        // The root's type byte is not at offset 0 when a string pool comes first. Reading the pool
        // moves the cursor to its end, and the distance covered is the root's offset.
        if (flipped[0] == 0x00) { // a pool in front: skip its entries
            const uint8_t* cursor = flipped.data();
            read_string_pool(cursor, flipped.data() + flipped.size());
            root = size_t(cursor - flipped.data());
        }
        // Just the low four bits change, so the size bits stay as written and the rest of the
        // bytes no longer suit the declared type.
        flipped[root] = uint8_t((flipped[root] & 0xF0) | type);
        damaged.push_back({"root type " + std::to_string(type), flipped});
    }
    // A string whose length runs past the end.
    {
        encoder_t w = encoder_create_object(false);
        encoder_put_key(w, "name");
        // The length is pushed by hand, since encoder_put_string would write one that matches its
        // text. The four bytes read little-endian as 0x7FFFFFFF, and no text follows.
        encoder_put_type(w, encoded_string, 3);
        for (uint8_t v : {0xFF, 0xFF, 0xFF, 0x7F})
            w.state()->output.push_back(v);
        damaged.push_back({"huge length", encoder_finish(w)});
    }
    // The valid record comes first, so the whole snapshot must be refused even though its first
    // unit could be restored.
    damaged.push_back({"units holding a number", units_json("[" + player_record + ", 5]")});
    damaged.push_back({"units holding an array", units_json("[[1, 2]]")});
    damaged.push_back({"a unit outside the grid", units_json(R"([{"unit": 536870913, "race": 268435457, "x": 5000,
                                                              "z": 2, "type": 1}])")});
    // The tables hold no row with id 7, so there is nothing to build the unit from.
    damaged.push_back({"a unit of no record", units_json(R"([{"unit": 536870913, "race": 7, "x": 1, "z": 1}])")});
    damaged.push_back({"units without stratum", snapshot_bytes("{\"units\": [" + player_record + "]}")});
    damaged.push_back({"units on a floor of kind 3",
                       snapshot_bytes(R"({"stratum": {"type": 3}, "units": [)" + player_record + "]}")});
    damaged.push_back({"lowers holding a text", snapshot_bytes(R"({"lowers": ["x"]})")});
    {
        // Nesting beyond the limit.
        std::string deep = "{\"turn\": ";
        // One level more than the limit, inside the root object, so the nesting is too deep
        // whether or not the root counts as a level.
        for (size_t i = 0; i < snapshot_depth_limit + 1; ++i)
            deep += "[";
        // The brackets are balanced because the JSON parser would otherwise throw before any
        // snapshot was made.
        for (size_t i = 0; i < snapshot_depth_limit + 1; ++i)
            deep += "]";
        damaged.push_back({"deep nesting", snapshot_bytes(deep + "}")});
    }

    // A restore leaves 0 or 1 in this value, so 3 is distinct from anything a partly applied
    // snapshot could write there.
    tovel::data::set_signed_value(25, 3);
    begin_battle(false, false); // what making a battle writes is written before the comparison
    end_battle();
    // Taken with no battle running. A refusal also leaves none, so neither image holds a "battle"
    // member and the two can be compared whole.
    const std::vector<uint8_t> before = chunk();
    for (const damaged_t& d : damaged) {
        SCOPED_TRACE(d.name);
        begin_battle(false, false); // a battle runs when the load is asked for
        const std::string why = restore(d.bytes);
        // Any reason will do; the wording is left open so that messages can change without
        // touching this test.
        EXPECT_NE(why, "");
        EXPECT_EQ(running_system(), nullptr) << "a refusal leaves no battle";
        // A refused snapshot is used up and is not kept for another attempt.
        EXPECT_TRUE(pending_battle_blob().empty());
        EXPECT_EQ(chunk(), before) << "the game data are as before";
    }
}

TEST_F(BattleRestore, NoPendingSnapshotChangesNothing)
{
    system_t& b = begin_battle(false, false);
    pending_battle_blob().clear();
    // The steps are built by hand because the fixture's restore would fill the blob first.
    restore_steps_t steps;
    steps.make_battle = [] { return &begin_battle(false, false); };
    steps.drop_battle = [] { end_battle(); };
    EXPECT_EQ(restore_pending(steps), "no saved battle");
    // With nothing pending the running battle is left alone, unlike a refused snapshot, which ends
    // it. The same pointer shows that it was not replaced either.
    EXPECT_EQ(running_system(), &b);
}

TEST_F(BattleRestore, TheGameDataCarryTheRunningBattle)
{
    {
        const std::vector<uint8_t> none = chunk();
        const uint8_t* cursor = none.data();
        const packed_value_t root = decode_value(cursor, none.data() + none.size(), false);
        EXPECT_EQ(root.find("battle"), nullptr) << "no battle: no member";
    }
    system_t& b = begin_battle(false, false);
    b.ex_turns = 11;
    const std::vector<uint8_t> image = chunk();
    end_battle();
    // Loading the game data starts no battle; it just puts the snapshot in the pending blob, to be
    // restored as a separate step.
    ASSERT_TRUE(tovel::data::decode_game_data(image.data(), image.size()));
    ASSERT_FALSE(pending_battle_blob().empty()) << "the load keeps the snapshot";
    // A copy is taken because the restore empties the blob it works from.
    const std::vector<uint8_t> pending = pending_battle_blob();
    ASSERT_EQ(restore(pending), "");
    EXPECT_EQ(running_system()->ex_turns, 11);
    end_battle();
    // The image is loaded again to refill the blob, which the restore above has used up.
    ASSERT_TRUE(tovel::data::decode_game_data(image.data(), image.size()));
    begin_battle(false, false);
    EXPECT_TRUE(pending_battle_blob().empty()) << "a new battle empties the pending snapshot";
}

} // namespace
