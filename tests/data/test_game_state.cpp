// The persistent game state and the game-data chunk: lazy parts, persistent integers, saved
// layouts, chunk round trips, determinism and refused chunks.
#include <gtest/gtest.h>

#include <tuple>

#include "data/battle_record.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/passives.h"
#include "tests/data/game_state_support.h"

using namespace data_test;
using namespace tovel::data;

namespace {

class GameState : public GameStateTest {
protected:
    std::wstring scratch_name() const override { return L"gamestate"; }
};

// Encodes the state as it stands into a fresh buffer, so two results can be compared byte for
// byte.
std::vector<uint8_t> save_chunk()
{
    std::vector<uint8_t> image;
    encode_game_data(image);
    return image;
}

// Encodes an array built by f.
template <typename F>
std::vector<uint8_t> array_blob(F f)
{
    // f gets the open root and has to end the nested arrays it starts, because the root is
    // finished right after the call. An f that writes nothing yields an encoded empty array.
    encoder_t root = encoder_create_array(true);
    f(root);
    return encoder_finish(root);
}

// Gives a part a blob and decodes it.
template <typename Part>
const typename Part::value_type& decoded_from(Part& part, const std::vector<uint8_t>& blob)
{
    // Decoding happens in get(), while the caller's blob is still alive. The result is a
    // reference: the level and shortcut checks copy it, the valet check keeps it.
    part.set_blob(blob.data(), blob.data() + blob.size());
    return part.get();
}

} // namespace

TEST_F(GameState, ResetGivesTheNewGameValues)
{
    EXPECT_EQ(signed_value_at(13), 1);
    EXPECT_EQ(signed_value_at(5), 2);
    EXPECT_EQ(signed_value_at(14), 1) << "no script state: MP maximum 1";
    EXPECT_EQ(bag().get().limit, 3);
    EXPECT_EQ(delivery_box().get().limit, -1);
    // A reset leaves -1 here, but decoding an empty array gives 0, as
    // ShortLayoutsKeepTheirDefaults shows, so the two starting points are not interchangeable.
    EXPECT_EQ(latest_result().get().result, -1);
    EXPECT_EQ(player_level().level, 1);
    // Absence has to be asked through the _if_exists accessors, since a plain party_condition()
    // call brings the record into being.
    EXPECT_EQ(party_condition_if_exists(), nullptr);
    EXPECT_EQ(dungeon_record_if_exists(), nullptr);
    EXPECT_EQ(battle_record_if_exists(), nullptr);
}

TEST_F(GameState, PersistentIntegersGrowAndShrink)
{
    int32_t generation = item_state_generation();
    set_signed_value(0, 0);
    EXPECT_EQ(item_state_generation(), generation) << "no change, no notification";
    set_signed_value(0, 10);
    EXPECT_NE(item_state_generation(), generation);

    reset_game_data();
    // A reset leaves non-zero entries such as index 13, so the list is emptied before the exact
    // comparison. Writing index 7 then grows it to eight entries, with zeros in the gap.
    signed_values_part().edit().clear();
    set_signed_value(7, 5);
    EXPECT_EQ(signed_values(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 5}));
    set_signed_value(3, 0);
    EXPECT_EQ(signed_values().size(), 8u);
    // Zeroing the last non-zero entry trims the whole run of trailing zeros, so the list drops
    // from eight entries to none.
    set_signed_value(7, 0);
    EXPECT_TRUE(signed_values().empty());
    EXPECT_EQ(signed_value_at(-1), 0);
    EXPECT_EQ(signed_value_at(1000000), 0);
}

TEST_F(GameState, ShortLayoutsKeepTheirDefaults)
{
    auto empty = array_blob([](encoder_t&) {});
    level_record_t level = decoded_from(player_level_part(), empty);
    EXPECT_EQ((std::tuple{level.level, level.best_level, level.exp}), (std::tuple{1, 1, 0}));
    latest_result_t r = decoded_from(latest_result(), empty);
    EXPECT_EQ((std::tuple{r.result, r.value, r.flags, r.boss_alive}), (std::tuple{0, 0, 0u, false}));

    // Encodes [[1, 2], [3, 4]]. The first pair fills slots 0 and 1 while slot 2 stays 0, so the
    // second pair does not run on into the slots after the first.
    auto shortcut = array_blob([](encoder_t& a) {
        for (int pair : {0, 1}) {
            encoder_t inner = pack_begin_array(a);
            pack_int(inner, 1 + 2 * pair);
            pack_int(inner, 2 + 2 * pair);
            pack_end_array(inner);
        }
    });
    shortcuts_t s = decoded_from(shortcuts(), shortcut);
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[1], 2);
    EXPECT_EQ(s[2], 0);

    // Encodes one array per column, [[5, 0, 7], [10, 20, 30]], where equal positions belong
    // together. Id 0 marks an unused row, which is dropped with its level 20, and id 7 still pairs
    // with 30 because positions are not closed up.
    auto columns = array_blob([](encoder_t& a) {
        encoder_t ids = pack_begin_array(a);
        for (int id : {5, 0, 7})
            pack_int(ids, id);
        pack_end_array(ids);
        encoder_t levels = pack_begin_array(a);
        for (int l : {10, 20, 30})
            pack_int(levels, l);
        pack_end_array(levels);
    });
    const valet_map_t& v = decoded_from(valets(), columns);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v.at(5).level, 10);
    EXPECT_EQ(v.at(7).level, 30);
    EXPECT_EQ(v.at(7).best_level, 1) << "a short column leaves the default";
}

TEST_F(GameState, ChunkRoundTripKeepsEveryPart)
{
    set_signed_value(3, 1200);
    real_values_for_write() = {0.0, 2.5};
    text_values_for_write() = {tovel::shared_string("camp"), tovel::shared_string()};
    player_level_for_write() = {7, 9, 1234};
    party_members().edit() = {10};
    // The record carries its own id besides the map key, so both are set to 20.
    valet_record_t& valet = valets().edit()[20];
    valet.id = 20;
    valet.level = 4;
    valet.youkon[2] = 3;
    capture_attempts().edit()[30] = 2;
    shortcuts().edit()[9] = -5;
    inheritance_map().edit()[40].youriki = 6;
    item_t potion;
    potion.id = 0x21000010;
    potion.count = 3;
    bag().edit().append_copy(potion);
    party_condition().edit().satiety = 50;
    dungeon_record().edit().music_no = 12;
    battle_record().queue = {1, 2};
    set_dungeon_globals(1, 2, 77, true);

    std::vector<uint8_t> first = save_chunk();
    std::vector<uint8_t> second = save_chunk();
    EXPECT_EQ(first, second) << "an unchanged second save writes the same bytes";

    // The reset clears the values set above, so what is read from here on comes out of the chunk.
    reset_game_data();
    ASSERT_TRUE(decode_game_data(first.data(), first.size()));
    EXPECT_FALSE(valets().decoded()) << "nothing decodes before its first use";
    // This save comes before the field checks on purpose of order: those reads would decode the
    // parts, and here valets is still undecoded when it is written back.
    EXPECT_EQ(save_chunk(), first) << "load then save gives the loaded bytes";

    EXPECT_EQ(signed_value_at(3), 1200);
    EXPECT_EQ(real_values(), (std::vector<double>{0.0, 2.5}));
    EXPECT_EQ(text_value_at(0), tovel::shared_string("camp"));
    EXPECT_EQ(player_level().exp, 1234);
    EXPECT_EQ(party_members().get().count(10), 1u);
    EXPECT_EQ(valets().get().at(20).youkon[2], 3);
    EXPECT_EQ(capture_attempts().get().at(30), 2);
    EXPECT_EQ(shortcuts().get()[9], -5);
    EXPECT_EQ(inheritance_map().get().at(40).youriki, 6);
    ASSERT_EQ(bag().get().size(), 1u);
    EXPECT_EQ(bag().get().entries[0].count, 3);
    // The pointer is checked before the plain accessor is used, because that accessor would create
    // a missing record and hide its loss.
    ASSERT_NE(party_condition_if_exists(), nullptr);
    EXPECT_EQ(party_condition().get().satiety, 50);
    ASSERT_NE(dungeon_record_if_exists(), nullptr);
    EXPECT_EQ(dungeon_record().get().music_no, 12);
    ASSERT_NE(battle_record_if_exists(), nullptr);
    EXPECT_EQ(battle_record().queue, (std::deque<uint32_t>{1, 2}));
    EXPECT_EQ(dungeon_globals().dungeon_kind, 1);
    EXPECT_EQ(dungeon_globals().maze_rank, 2);
    EXPECT_EQ(dungeon_globals().effective_maze_rank, 0);
    EXPECT_EQ(dungeon_globals().floor_argument, 77);
}

TEST_F(GameState, ChunkWithoutRecordsRestoresNone)
{
    // The call alone creates the record, so its result is not needed.
    party_condition();
    std::vector<uint8_t> image = save_chunk();
    reset_game_data();
    // Created after the save, this record is in the state but not in the image, and the load has
    // to remove it.
    dungeon_record();
    ASSERT_TRUE(decode_game_data(image.data(), image.size()));
    EXPECT_NE(party_condition_if_exists(), nullptr);
    EXPECT_EQ(dungeon_record_if_exists(), nullptr) << "the restore resets first";
    EXPECT_EQ(battle_record_if_exists(), nullptr);
}

TEST_F(GameState, InfOnlyInMazeGivesRankOne)
{
    // A chunk with one member, an array of one flag. The rank becomes 1 from the flag alone, and
    // the absent entries after it read as 0.
    encoder_t root = encoder_create_object(true);
    encoder_put_key(root, "inf");
    encoder_t inf = pack_begin_array(root);
    pack_put_bool(inf, true);
    pack_end_array(inf);
    std::vector<uint8_t> bytes = encoder_finish(root);
    ASSERT_TRUE(decode_game_data(bytes.data(), bytes.size()));
    EXPECT_EQ(dungeon_globals().maze_rank, 1);
    EXPECT_EQ(dungeon_globals().dungeon_kind, 0);
    EXPECT_EQ(dungeon_globals().floor_argument, 0);
    EXPECT_EQ(signed_value_at(14), 1);
}

TEST_F(GameState, DamagedChunksAreRefusedAndChangeNothing)
{
    // 999 is a marker: a refused chunk has to leave it in place.
    set_signed_value(3, 999);
    std::vector<uint8_t> good = save_chunk();

    // The root object is well formed and its one member is either an empty array or the number 5,
    // so a refusal depends on the member's type and not on broken encoding.
    auto with_member = [](const char* key, bool as_array) {
        encoder_t root = encoder_create_object(true);
        encoder_put_key(root, key);
        if (as_array) {
            encoder_t a = pack_begin_array(root);
            pack_end_array(a);
        } else {
            pack_int(root, 5);
        }
        return encoder_finish(root);
    };
    encoder_t array_root = encoder_create_array(true);
    pack_int(array_root, 1);
    std::vector<uint8_t> not_object = encoder_finish(array_root);

    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"array root", not_object},
        {"inf not an array", with_member("inf", false)},
        {"part as an array", with_member("ivalue", true)},
        {"record as a number", with_member("status", false)},
        {"dung2 as a number", with_member("dung2", false)},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 3)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(decode_game_data(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(signed_value_at(3), 999) << c.name;
    }
    // Every single byte flipped: either refused with nothing changed, or accepted and usable.
    for (size_t i = 0; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        // XOR with 0xFF changes all eight bits, so the byte is sure to differ from the good one.
        bad[i] ^= 0xFF;
        // An accepted chunk from an earlier round may have replaced the marker, so it is set again
        // each time.
        set_signed_value(3, 999);
        if (!decode_game_data(bad.data(), bad.size())) {
            EXPECT_EQ(signed_value_at(3), 999) << "byte " << i;
            continue;
        }
        // Every part decodes without failing.
        signed_values();
        // Parts decode on first use, so damage inside one can surface here even after the chunk
        // was accepted.
        valets().get();
        bag().get();
        save_chunk();
    }
}

TEST_F(GameState, BattleSaverFailureLeavesTheMemberOut)
{
    set_battle_saver([](encoder_t&) { return false; });
    std::vector<uint8_t> image = save_chunk();
    // The saver stays registered until replaced, so it is cleared before it can affect a later
    // save.
    set_battle_saver(nullptr);
    const uint8_t* cursor = image.data();
    packed_value_t root = decode_value(cursor, image.data() + image.size(), false);
    EXPECT_EQ(root.find("battle"), nullptr);
    // The other members are still written: a failing saver costs its own member and not the whole
    // save.
    EXPECT_NE(root.find("result"), nullptr);

    set_battle_saver([](encoder_t& o) {
        encoder_put_key(o, "x");
        pack_int(o, 1);
        return true;
    });
    image = save_chunk();
    set_battle_saver(nullptr);
    ASSERT_TRUE(decode_game_data(image.data(), image.size()));
    EXPECT_FALSE(battle_resume_image().empty());
}

TEST_F(GameState, AppendedChunkIsRecordedInTheTable)
{
    std::vector<uint8_t> image = {1, 2, 3};
    std::vector<uint32_t> table;
    ASSERT_TRUE(append_game_data_chunk(image, table));
    ASSERT_EQ(table.size(), 2u);
    // The table gains an offset and a length. The image held 3 bytes, so the chunk starts at 3,
    // and offset plus length is the new image size.
    EXPECT_EQ(table[0], 3u);
    EXPECT_EQ(table[0] + table[1], image.size());
}

namespace {
// The hooks are not unregistered by the test, so they write to variables that outlive its body.
// Starting at -1 tells a hook that did not run from one that saw 0.
int32_t g_money_seen_by_release = -1;
int32_t g_money_seen_by_reset = -1;
} // namespace

TEST_F(GameState, ReleaseHooksRunBeforeThePartsAreReset)
{
    // The two hooks record the same value at different moments: this one still reads 777, while
    // the reset hook reads the 0 left by the reset.
    add_game_data_release_hook([] { g_money_seen_by_release = signed_value_at(money); });
    add_game_data_reset_hook([] { g_money_seen_by_reset = signed_value_at(money); });
    set_signed_value(money, 777);
    reset_game_data();
    EXPECT_EQ(g_money_seen_by_release, 777) << "a running mode ends while its data is still there";
    EXPECT_EQ(g_money_seen_by_reset, 0);
}
