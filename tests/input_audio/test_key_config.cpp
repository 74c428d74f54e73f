// The key configuration: defaults and links, the shared-key tests frame by frame, the file
// round trip, partial and damaged files, key checks and labels.
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"
#include "input_audio/input/key_names.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/tlib/value_reader.h"
#include "data/values.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using tovel::data::KEYCFG;
using namespace marovel::test;

namespace {

constexpr int kSpace = 32, kTab = 9, kLeftShift = 160, kRightShift = 161;
// Slot indexes of the commands the tests use.
constexpr int kSlot3 = 2, kSlot5 = 4, kSlot6a = 5, kSlot6b = 6, kSlot7 = 7;

// A path that cannot be opened gives an empty vector and no error, so a caller that cuts the
// result must check its size first.
std::vector<std::uint8_t> read_bytes(const std::wstring& path)
{
    std::ifstream f(path.c_str(), std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void write_bytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream f(path.c_str(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::wstring fixture(const wchar_t* name) { return source_path(std::wstring(L"tests/input_audio/data/keyconfig/") + name); }

std::vector<std::int32_t> words_of(const KEYCFG& c)
{
    // Each slot becomes one number, the key in the low byte and the pad button in the byte above,
    // so comparing two vectors compares the bindings of all slots. Direction keys, diagonal keys
    // and links are not part of it and need checks of their own.
    std::vector<std::int32_t> w;
    for (int i = 0; i < KEYCFG::kSlotCount; ++i)
        w.push_back(c.slot(i).word());
    return w;
}

// Slot pairs linked for a kind, as {system slot, game slot}.
std::vector<std::pair<int, int>> links(const KEYCFG& c, std::int32_t kind)
{
    // Two slots are linked when their overlap lists hold an equal entry. System slots run from 0
    // up to kSystemSlots and game slots from there to kSlotCount, so a pair inside one group never
    // shows up here.
    std::vector<std::pair<int, int>> out;
    for (int s = 0; s < KEYCFG::kSystemSlots; ++s)
        for (const auto& link : c.slot(s).overlaps(kind))
            for (int g = KEYCFG::kSystemSlots; g < KEYCFG::kSlotCount; ++g)
                for (const auto& other : c.slot(g).overlaps(kind))
                    if (other == link)
                        out.emplace_back(s, g);
    return out;
}

// The input state, the configuration instance and the choice of pad button names are shared by the
// whole process, so the fixture resets them around the tests. A press, a hold or a release exists
// only as the difference between two successive calls of poll().
class KeyConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        input::ResetInputState();
        KEYCFG::reset_instance();
        folder = scratch_folder(L"key_config");
    }
    void TearDown() override
    {
        input::ResetInputState();
        KEYCFG::reset_instance();
        SelectPadButtonNames(false);
    }
    // One poll: what is held now; the previous tables are the last poll's.
    void poll(std::initializer_list<int> keys, std::initializer_list<int> buttons = {})
    {
        // The copy must come before the clearing, or a held key would look newly pressed. After
        // poll({32}) twice, keys[32] and prevKeys[32] are both 0x80, a hold; a following poll({})
        // leaves only prevKeys[32] set, which is the release.
        input::InputState& s = input::GetInputState();
        std::copy(std::begin(s.keys), std::end(s.keys), std::begin(s.prevKeys));
        std::copy(std::begin(s.pad.rgbButtons), std::end(s.pad.rgbButtons), std::begin(s.padPrev.rgbButtons));
        std::fill(std::begin(s.keys), std::end(s.keys), 0);
        std::fill(std::begin(s.pad.rgbButtons), std::end(s.pad.rgbButtons), 0);
        for (int k : keys)
            s.keys[k] = 0x80;
        for (int b : buttons)
            s.pad.rgbButtons[b] = 0x80;
    }
    std::wstring folder;
};

} // namespace

TEST_F(KeyConfig, DefaultsLinkOnlyTheSharedSystemAndGameKeys)
{
    KEYCFG c;
    // Pad buttons are stored as button index plus one, so 0 means none. Slot and id are different
    // numbers: slots 5 and 6 both carry id 6, and the ids jump from 14 at slot 14 to 100 at slot
    // 15.
    struct row_t {
        int slot;
        std::int32_t id, key, pad;
    };
    const row_t rows[] = {{0, 1, 162, 2},  {1, 2, 13, 1},  {2, 3, 32, 3},   {3, 4, 0, 0},   {4, 5, 160, 5},
                          {5, 6, 9, 4},    {6, 6, 9, 4},   {7, 7, 32, 3},   {8, 8, 36, 0},  {9, 9, 35, 6},
                          {10, 10, 33, 7}, {11, 11, 34, 0}, {12, 12, 45, 0}, {13, 13, 46, 0}, {14, 14, 0, 0},
                          {15, 100, 49, 0}, {23, 108, 57, 0}, {24, 109, 48, 0}};
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(KEYCFG::kSlotIds[size_t(r.slot)], r.id);
        EXPECT_EQ(c.slot(r.slot).key, r.key);
        EXPECT_EQ(c.slot(r.slot).pad, r.pad);
    }
    EXPECT_EQ(std::vector<int>(c.direction_keys, c.direction_keys + 4), (std::vector<int>{37, 38, 39, 40}));
    EXPECT_EQ(std::vector<int>(c.diagonal_keys, c.diagonal_keys + 4), (std::vector<int>{0, 0, 0, 0}));
    // Slot 3 and slot 7 share Space and pad button X; 6a and 6b are one command and stay apart.
    const std::vector<std::pair<int, int>> expected = {{kSlot3, kSlot7}};
    EXPECT_EQ(links(c, KEYCFG::kind_keyboard), expected);
    EXPECT_EQ(links(c, KEYCFG::kind_pad), expected);
    EXPECT_EQ(c.slot(kSlot3).key_overlaps.front()->code, kSpace);
    EXPECT_EQ(c.slot(kSlot3).pad_overlaps.front()->code, 3);

    KEYCFG empty{KEYCFG::empty};
    for (int i = 0; i < KEYCFG::kSlotCount; ++i) {
        EXPECT_EQ(empty.slot(i).word(), 0);
        EXPECT_TRUE(empty.slot(i).key_overlaps.empty());
    }
    EXPECT_EQ(empty.direction_keys[0], 0);
}

TEST_F(KeyConfig, SharedKeyFiresTheSystemCommandOnReleaseOnly)
{
    KEYCFG c;
    auto& system = c.slot(kSlot3);
    // A default-made enables_t lets both devices through. In braces the keyboard comes first and
    // the pad second.
    const KEYCFG::enables_t both;
    poll({kSpace});
    EXPECT_FALSE(system.test_binding(both, false).fired) << "not on the press";
    poll({kSpace});
    EXPECT_FALSE(system.test_binding(both, false).fired);
    poll({});
    // Both fields are read from one call, because firing puts the link back to state 0 and a
    // further call would start from there.
    const KEYCFG::test_result_t released = system.test_binding(both, false);
    EXPECT_TRUE(released.fired);
    EXPECT_TRUE(released.linked);
    EXPECT_EQ(system.key_overlaps.front()->state, 0) << "a fired link starts over";
    poll({});
    EXPECT_FALSE(system.test_binding(both, false).fired);
}

TEST_F(KeyConfig, GameCommandThatUsedThePressKeepsTheSystemCommandQuiet)
{
    KEYCFG c;
    auto& system = c.slot(kSlot3);
    auto& game = c.slot(kSlot7);
    const KEYCFG::enables_t both;
    std::vector<bool> system_fired, game_fired;
    for (auto held : {std::initializer_list<int>{kSpace}, {kSpace}, {kSpace}, {}, {}}) {
        poll(held);
        // On the first poll the game command sees the press, fires and marks the link as used,
        // which silences test_binding at the release in the fourth poll. In the second and third
        // polls the key is held but not newly pressed, so the game command does not fire again.
        game_fired.push_back(game.pressed_or_consume(both));
        system_fired.push_back(system.test_binding(both, false).fired);
    }
    EXPECT_EQ(game_fired, (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(system_fired, (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(system.key_overlaps.front()->state, 0) << "the consumed link is free again after the release";
}

TEST_F(KeyConfig, SharedPadButtonBehavesLikeTheSharedKey)
{
    KEYCFG c;
    auto& system = c.slot(kSlot3);
    const KEYCFG::enables_t both;
    const int x = 2; // button index of pad button X; stored as 3
    poll({}, {x});
    EXPECT_FALSE(system.test_binding(both, false).fired);
    poll({}, {x});
    EXPECT_FALSE(system.test_binding(both, false).fired);
    EXPECT_EQ(system.pad_overlaps.front()->state, 1);
    poll({}, {});
    EXPECT_TRUE(system.test_binding(both, false).fired);

    // The same press used by the game command: consumed, so no release fires.
    poll({}, {x});
    // Only the side effect counts here: the call registers the new press on the link before the
    // game command uses it one poll later.
    system.test_binding(both, false);
    poll({}, {x});
    c.slot(kSlot7).consume_held_both(both);
    EXPECT_EQ(system.pad_overlaps.front()->state, 2);
    poll({}, {});
    EXPECT_FALSE(system.test_binding(both, false).fired);

    // Without pad input allowed the button does nothing.
    poll({}, {x});
    poll({}, {});
    // The first call has the keyboard on and the pad off, so the released button does not count.
    // The second has both devices off and still fires, because its last argument overrides them.
    EXPECT_FALSE(system.test_binding({true, false}, false).fired);
    EXPECT_TRUE(system.test_binding({false, false}, true).fired) << "forced";
}

TEST_F(KeyConfig, UnsharedCommandFiresOnPressAndRightHandTwinCounts)
{
    KEYCFG c;
    auto& shift = c.slot(kSlot5); // left Shift, not shared
    const KEYCFG::enables_t both;
    // The slot is bound to 160 while 161 is held. Neither hand was down in the previous poll, so
    // it counts as a press as well as a hold.
    poll({kRightShift});
    EXPECT_TRUE(shift.is_key_held()) << "right Shift holds a binding to left Shift";
    EXPECT_TRUE(shift.is_key_pressed());
    EXPECT_TRUE(shift.test_binding(both, false).fired);
    poll({kRightShift});
    EXPECT_FALSE(shift.is_key_pressed());
    EXPECT_FALSE(shift.test_binding(both, false).fired);
    // Now 160 is held and 161 was held one poll ago. The press check takes either hand in the
    // previous table as already down, so moving between the Shift keys without a gap is one
    // continuous hold.
    poll({kLeftShift});
    EXPECT_FALSE(shift.is_key_pressed()) << "changing hands is no new press";
    // Left Shift is held and no pad button is, so the requested kind decides the first three
    // results. The last two show a keyboard that is turned off, and then the override that ignores
    // this.
    EXPECT_TRUE(shift.held_or_consume(KEYCFG::kind_keyboard, both, false));
    EXPECT_FALSE(shift.held_or_consume(KEYCFG::kind_pad, both, false));
    EXPECT_TRUE(shift.held_or_consume(KEYCFG::kind_both, both, false));
    EXPECT_FALSE(shift.held_or_consume(KEYCFG::kind_keyboard, {false, true}, false));
    EXPECT_TRUE(shift.held_or_consume(KEYCFG::kind_keyboard, {false, false}, true));
}

TEST_F(KeyConfig, OverlapStatesFollowHeldCodes)
{
    KEYCFG c;
    auto& game = c.slot(kSlot7);
    // Slot 3 shares this link, so a state set through slot 7 is what the system command sees.
    // State 0 is free, 1 is held and not yet used, and 2 is used by a game command.
    auto& link = *game.key_overlaps.front();
    poll({kSpace});
    game.update_overlaps(KEYCFG::kind_keyboard, true, false);
    EXPECT_EQ(link.state, 1);
    game.update_overlaps(KEYCFG::kind_keyboard, false, false);
    EXPECT_EQ(link.state, 0) << "a disabled device frees its links";
    game.update_overlaps(KEYCFG::kind_keyboard, true, false);
    game.consume_overlaps(KEYCFG::kind_keyboard, true);
    EXPECT_EQ(link.state, 1) << "keep";
    game.consume_overlaps(KEYCFG::kind_keyboard, false);
    EXPECT_EQ(link.state, 2);
    game.update_overlaps(KEYCFG::kind_keyboard, true, false);
    EXPECT_EQ(link.state, 2) << "held links keep their state";
    // The last argument starts the link over even though Space is still down, so the state goes
    // from 2 to 0.
    game.update_overlaps(KEYCFG::kind_keyboard, true, true);
    EXPECT_EQ(link.state, 0);
    game.set_overlap_state(KEYCFG::kind_both, 1);
    EXPECT_EQ(game.pad_overlaps.front()->state, 1);
    poll({});
    EXPECT_FALSE(game.held_any_or_consume({true, true}, false));
    game.consume_held(KEYCFG::kind_keyboard, {true, true});
    EXPECT_EQ(link.state, 0) << "not held: free";
}

TEST_F(KeyConfig, PadSideIsOffWhileATriggerIsHeld)
{
    EXPECT_TRUE(KEYCFG::make_enables(true).pad);
    EXPECT_FALSE(KEYCFG::make_enables(false).keyboard);
    // make_enables gets only a bool, so the trigger has to reach it through the shared input
    // state, which must be set before the call. The reset in SetUp is why the earlier check found
    // the pad side on.
    input::InputState& s = input::GetInputState();
    s.hasXInput = true;
    s.xinput.flags = 1u << 16;
    const KEYCFG::enables_t e = KEYCFG::make_enables(true);
    EXPECT_TRUE(e.keyboard);
    EXPECT_FALSE(e.pad);
}

TEST_F(KeyConfig, FileRoundTripKeepsEveryBinding)
{
    KEYCFG c;
    // The shift binds tighter than the or: 90 | 2 << 8 is 602, key 90 with pad button 2.
    c.slot(0).set_word(90 | 2 << 8);
    c.slot(kSlot7).set_word(kLeftShift | 9 << 8); // now shares left Shift with slot 5
    c.slot(14).set_word(70);
    const std::uint8_t wasd[4] = {65, 87, 68, 83}, diag[4] = {81, 69, 67, 90};
    std::copy(wasd, wasd + 4, c.direction_keys);
    std::copy(diag, diag + 4, c.diagonal_keys);
    const std::wstring path = folder + L"\\sub\\save910.dat";
    ASSERT_TRUE(KEYCFG::save_to(path, c)) << "the folder is made on the first save";

    // Loading fills the shared instance and not c, so the comparisons below set what went through
    // the file against the source object.
    ASSERT_TRUE(KEYCFG::load_from(path));
    KEYCFG& loaded = KEYCFG::instance();
    EXPECT_EQ(words_of(loaded), words_of(c));
    EXPECT_EQ(std::vector<int>(loaded.direction_keys, loaded.direction_keys + 4), std::vector<int>(wasd, wasd + 4));
    EXPECT_EQ(std::vector<int>(loaded.diagonal_keys, loaded.diagonal_keys + 4), std::vector<int>(diag, diag + 4));
    // Moving slot 7 from Space to left Shift ends its link with slot 3 and makes one with slot 5.
    // No pad link is left, because slot 7 now has button 9 while slot 3 has 3 and slot 5 has 5.
    EXPECT_EQ(links(loaded, KEYCFG::kind_keyboard), (std::vector<std::pair<int, int>>{{kSlot5, kSlot7}}));
    EXPECT_TRUE(links(loaded, KEYCFG::kind_pad).empty());

    // The stored value: three arrays of 27 entries, ids in their fixed order, second keys 0.
    const std::vector<std::uint8_t> bytes = read_bytes(path);
    EXPECT_EQ(bytes, KEYCFG::encode(c));
    const std::uint8_t* cursor = bytes.data();
    packed_value_t root = decode_value(cursor, bytes.data() + bytes.size(), false);
    ASSERT_TRUE(root.array() && root.array()->size() == 3);
    std::vector<std::int32_t> ids;
    for (const auto& v : *(*root.array())[0].array())
        ids.push_back(tovel::data::value_to_int(v, 0));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{-1, -2, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 14, 100, 101, 102,
                                              103, 104, 105, 106, 107, 108, 109}));
    // The fallback of 9 makes an entry that is not a number fail; a fallback of 0 would let it
    // pass.
    for (const auto& v : *(*root.array())[1].array())
        EXPECT_EQ(tovel::data::value_to_uint(v, 9u), 0u);
    // Entry 0, with id -1, packs the four direction keys into one word, the first in the low byte:
    // 65, 87, 68, 83 become 0x53445741.
    EXPECT_EQ(tovel::data::value_to_int((*(*root.array())[2].array())[0], 0), 65 | 87 << 8 | 68 << 16 | 83 << 24);
}

TEST_F(KeyConfig, BothSlotsOfCommandSixTakeTheFirstEntry)
{
    KEYCFG c;
    c.slot(kSlot6a).set_word(kTab);
    // Loading finds entries by id and not by position, and both slots have id 6. The file holds 9
    // and then 81 under that id, so both slots load the 9 and the 81 is lost. The round trip above
    // works because its two slots are equal.
    c.slot(kSlot6b).set_word(81);
    const std::wstring path = folder + L"\\six.dat";
    ASSERT_TRUE(KEYCFG::save_to(path, c));
    ASSERT_TRUE(KEYCFG::load_from(path));
    EXPECT_EQ(KEYCFG::instance().slot(kSlot6a).word(), kTab);
    EXPECT_EQ(KEYCFG::instance().slot(kSlot6b).word(), kTab);
}

TEST_F(KeyConfig, CommittedFilesLoadAsTheyWereSaved)
{
    ASSERT_TRUE(KEYCFG::load_from(fixture(L"valid.dat")));
    const KEYCFG& v = KEYCFG::instance();
    EXPECT_EQ(v.slot(0).key, 90);
    EXPECT_EQ(v.slot(0).pad, 2);
    EXPECT_EQ(v.slot(3).word(), 0);
    EXPECT_EQ(v.slot(14).key, 70);
    EXPECT_EQ(v.direction_keys[1], 87);
    EXPECT_EQ(v.diagonal_keys[3], 90);
    EXPECT_EQ(links(v, KEYCFG::kind_keyboard), (std::vector<std::pair<int, int>>{{kSlot3, kSlot7}}));
    EXPECT_EQ(links(v, KEYCFG::kind_pad), (std::vector<std::pair<int, int>>{{kSlot3, kSlot7}}));

    // A partial file: what it lacks stays empty, not default; the first of two entries counts,
    // entries under a second key and id 0 are not used.
    ASSERT_TRUE(KEYCFG::load_from(fixture(L"partial.dat")));
    const KEYCFG& p = KEYCFG::instance();
    EXPECT_EQ(p.slot(kSlot3).word(), 88 | 3 << 8);
    EXPECT_EQ(p.slot(kSlot7).word(), 88);
    // A zero proves something only where the default is not 0: slot 1 would otherwise hold 13 | 1
    // << 8 = 269, and slot 0 would hold 162 | 2 << 8 = 674.
    EXPECT_EQ(p.slot(1).word(), 0);
    EXPECT_EQ(p.slot(0).word(), 0);
    EXPECT_EQ(p.slot(kSlot6a).word(), 0);
    EXPECT_EQ(p.slot(15).word(), 97);
    EXPECT_EQ(p.direction_keys[0], 37);
    EXPECT_EQ(p.diagonal_keys[0], 0);
    // Slots 3 and 7 both loaded key 88, so they share a key link. Only slot 3 has a pad button, so
    // there is no pad link.
    EXPECT_EQ(links(p, KEYCFG::kind_keyboard), (std::vector<std::pair<int, int>>{{kSlot3, kSlot7}}));
    EXPECT_TRUE(links(p, KEYCFG::kind_pad).empty());
}

TEST_F(KeyConfig, DamagedFilesGiveDefaultsAndStayOnDisk)
{
    const std::vector<std::uint8_t> valid = read_bytes(fixture(L"valid.dat"));
    // The cuts below take the first 30 bytes and drop the last 20. Stopping here keeps those
    // iterators inside the vector, also when the fixture could not be read and the vector is
    // empty.
    ASSERT_GT(valid.size(), 40u);
    struct case_t {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<case_t> cases = {
        {"committed damaged file", read_bytes(fixture(L"damaged.dat"))},
        {"word array shorter than the ids", read_bytes(fixture(L"short_words.dat"))},
        {"empty file", {}},
        {"cut after the first array", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 30)},
        {"cut inside the third array", std::vector<std::uint8_t>(valid.begin(), valid.end() - 20)},
        {"not an encoded value", {'h', 'e', 'l', 'l', 'o', '\n'}},
    };
    // A root with only two arrays.
    {
        // The value is well formed, so it is the number of arrays that must get it rejected.
        encoder_t root = encoder_create_array(false);
        for (int n = 0; n < 2; ++n) {
            encoder_t a = pack_begin_array(root);
            pack_int(a, 1);
            pack_end_array(a);
        }
        cases.push_back({"two arrays", encoder_finish(root)});
    }
    // Three elements, the second not an array.
    {
        // Here the count of three is right and the type of the second element is what must be
        // rejected. Each inner array is closed before the root takes its next element.
        encoder_t root = encoder_create_array(false);
        {
            encoder_t a = pack_begin_array(root);
            pack_int(a, 1);
            pack_end_array(a);
        }
        pack_int(root, 0);
        {
            encoder_t a = pack_begin_array(root);
            pack_int(a, 269);
            pack_end_array(a);
        }
        cases.push_back({"scalar in place of an array", encoder_finish(root)});
    }
    const std::wstring log = folder + L"\\log.txt";
    ResetDebugLog(log.c_str());
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = folder + L"\\damaged.dat";
        write_bytes(path, c.bytes);
        // The instance may already hold the defaults, and then a failed load that left it alone
        // would pass the comparison below. The changed slot makes sure that loading really puts
        // them back.
        KEYCFG::instance().slot(0).set_word(0x55);
        EXPECT_FALSE(KEYCFG::load_from(path));
        EXPECT_EQ(words_of(KEYCFG::instance()), words_of(KEYCFG())) << "defaults";
        EXPECT_EQ(links(KEYCFG::instance(), KEYCFG::kind_keyboard).size(), 1u);
        EXPECT_EQ(read_bytes(path), c.bytes) << "the file is left as it was";
    }
    ResetDebugLog();
    const std::vector<std::uint8_t> raw = read_bytes(log);
    std::wstring text;
    // The log is read as 16-bit units, low byte first, so the bytes 0x4B 0x00 become K. The bound
    // i + 1 leaves out an odd last byte instead of reading past the end.
    for (size_t i = 0; i + 1 < raw.size(); i += 2)
        text += wchar_t(raw[i] | raw[i + 1] << 8);
    EXPECT_NE(text.find(L"KEYCFG::load: error: damaged key configuration, defaults used"), std::wstring::npos) << "logged";

    EXPECT_FALSE(KEYCFG::load_from(folder + L"\\missing.dat"));
    EXPECT_EQ(words_of(KEYCFG::instance()), words_of(KEYCFG()));
}

TEST_F(KeyConfig, FailedSaveReportsFailure)
{
    // The folder the file should go into is a file.
    write_bytes(folder + L"\\blocker", {1, 2, 3});
    // No folder can be made where a file has the name. The save must return false, and the file in
    // the way must keep its bytes.
    EXPECT_FALSE(KEYCFG::save_to(folder + L"\\blocker\\save910.dat", KEYCFG()));
    EXPECT_EQ(read_bytes(folder + L"\\blocker"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(KeyConfig, ConfigurationFileIsSaveNumber910)
{
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    const std::wstring path = KEYCFG::file_path();
    // The first check ties the path to the general name builder. The second pins folder and name
    // as text, which still catches a change that moves both sides of the first.
    EXPECT_EQ(path, std::wstring(CreateWriteFileName(WriteFolderTable, kWriteSave, 910)));
    EXPECT_NE(path.find(L"save\\save910.dat"), std::wstring::npos);
}

TEST_F(KeyConfig, CheckKeyFindsForbiddenKeysAndConflicts)
{
    KEYCFG c;
    // Result -1 means there is no key to check, 0 a key the command may not have, and 1 a
    // permitted key. With 1, ids lists the commands that already hold it, so an empty list means
    // the key is free.
    struct case_t {
        std::int32_t id, code, result;
        std::vector<std::int32_t> ids;
    };
    // The asking id selects the groups that are searched, so Space gives {3} to command 2, {7} to
    // command 7 and {3, 7} to id 200, which is no command. The asker's own binding is listed too:
    // command 7 asking for Space gets 7 back.
    const case_t cases[] = {
        {3, 0, -1, {}},
        {101, 8, 0, {}},    // Backspace is no number-slot key
        {101, 32, 0, {}},
        {3, 112, 0, {}},    // F1
        {3, 27, 0, {}},     // Escape
        {3, 1, 0, {}},      // a mouse button
        {3, 13, 1, {2}},    // Return is command 2's
        {7, 32, 1, {7}},    // game commands look at the game group only
        {2, 32, 1, {3}},    // system commands at the system group only
        {6, 13, 1, {}},     // command 6 sits in both groups and conflicts with none
        {200, 32, 1, {3, 7}},
        {3, 37, 1, {50}},   // the Left direction key
        {3, 161, 1, {5}},   // right Shift meets left Shift
        {100, 50, 1, {101}},
        {3, 71, 1, {}},
    };
    for (const case_t& k : cases) {
        SCOPED_TRACE(std::to_string(k.id) + " " + std::to_string(k.code));
        auto [result, ids] = c.check_key(k.id, k.code);
        EXPECT_EQ(result, k.result);
        EXPECT_EQ(ids, k.ids);
    }
    // Diagonal keys have the ids from 54 on, so index 2 is reported as 56. Key 71 was free in the
    // last case of the table.
    c.diagonal_keys[2] = 71;
    EXPECT_EQ(c.check_key(3, 71).second, (std::vector<std::int32_t>{56}));
}

TEST_F(KeyConfig, LabelsNameEachBoundKeyOnce)
{
    KEYCFG c;
    EXPECT_TRUE(c.binding_label(KEYCFG::kind_keyboard, 0).empty());
    // Id 50 stands for index 0 of direction_keys, which is 37 by default. Id 54 is the first
    // diagonal key, 0 by default, so its label is empty.
    EXPECT_EQ(std::wstring(c.binding_label(KEYCFG::kind_keyboard, 50).view()), key_name_text(37));
    EXPECT_TRUE(c.binding_label(KEYCFG::kind_keyboard, 54).empty()) << "no diagonal key bound";
    EXPECT_EQ(std::wstring(c.binding_label(KEYCFG::kind_pad, 6).view()), L"[ffff00]Y[]") << "two slots, one name";
    EXPECT_EQ(std::wstring(c.binding_label(KEYCFG::kind_keyboard, 3).view()), key_name_text(kSpace));
    EXPECT_TRUE(c.binding_label(KEYCFG::kind_pad, 100).empty()) << "number slots have no pad button";
    EXPECT_TRUE(c.binding_label(KEYCFG::kind_keyboard, 4).empty());

    // 81 | 1 << 8 is 337, so the two slots of command 6 now differ in key and in pad button. The
    // label then shows both names in slot order.
    c.slot(kSlot6b).set_word(81 | 1 << 8);
    EXPECT_EQ(std::wstring(c.binding_label(KEYCFG::kind_keyboard, 6).view()), key_name_text(kTab) + L" / " + key_name_text(81));
    EXPECT_EQ(std::wstring(c.binding_label(KEYCFG::kind_pad, 6).view()), L"[ffff00]Y[] / [67ff00]A[]");
    // The slots are told apart by address because both carry id 6. It works only while
    // binding_label hands the filter the configuration's own slots and not copies.
    auto game_only = [&c](const KEYCFG::overlapable_t& s) { return &s == &c.slot(kSlot6b); };
    EXPECT_EQ(std::wstring(c.binding_label(KEYCFG::kind_pad, 6, game_only).view()), L"[67ff00]A[]");
    SelectPadButtonNames(true);
    EXPECT_EQ(std::wstring(c.binding_label(KEYCFG::kind_pad, 6).view()), L"4 / 1");
}

TEST(KeyConfigHelpers, DirectionNames)
{
    // Directions count clockwise from north in steps of 45 degrees. -1 has a name of its own,
    // while 9 and -3 are shown with their number.
    const std::pair<int, const char*> cases[] = {{0, "North"}, {1, "NE"},     {2, "East"},    {3, "SE"},
                                                 {4, "South"}, {5, "SW"},     {6, "West"},    {7, "NW"},
                                                 {-1, "Unknown"}, {9, "DIR(9)"}, {-3, "DIR(-3)"}};
    for (const auto& [dir, name] : cases)
        EXPECT_EQ(tovel::data::direction_name(dir), name) << dir;
}

TEST(KeyConfigHelpers, TypedSequences)
{
    using tovel::data::typed_sequence_entered;
    std::string& typed = tovel::data::typed_characters();
    typed = "xxCheckVar";
    // The wanted text is compared with the end of the buffer, ignoring case. The last nine
    // characters are "xCheckVar", which is not "checkvars", and "check" occurs in the buffer but
    // not at its end. A miss leaves the buffer as it was.
    EXPECT_FALSE(typed_sequence_entered("checkvars")) << "longer than what was typed";
    EXPECT_FALSE(typed_sequence_entered("check"));
    EXPECT_EQ(typed, "xxCheckVar");
    EXPECT_TRUE(typed_sequence_entered("CHECKVAR"));
    EXPECT_TRUE(typed.empty());
    typed = "abc";
    // Null never matches but still empties the buffer, unlike an ordinary miss.
    EXPECT_FALSE(typed_sequence_entered(nullptr));
    EXPECT_TRUE(typed.empty());
}
