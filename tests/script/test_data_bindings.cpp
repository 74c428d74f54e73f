// Script functions of the game data called from Lua: persistent values, the item selection, the
// equipment texts and the party operations, each with right and wrong arguments.
#include "tests/script/script_test_support.h"

#include <set>

#include "data/dungeon_record.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/valets.h"
#include "script/bind/binding_package.h"
#include "tests/data/game_state_support.h"
#include "tests/support/test_paths.h"

using script_test::ScriptEngineTest;
using namespace tovel::data;

namespace {

// Runs short Lua chunks against the live game data and then reads the same data through the C++
// accessors, so a binding is checked from both sides. The game data sits outside the fixture and
// is shared by the tests, which is why it is reset before and after each one. Tests that need
// their own tables write them into a scratch folder, point the game data at it and reset before
// the first script call. Rejected calls are checked through the failed run and the logged error
// text.
class DataBindings : public ScriptEngineTest {
protected:
    // The base fixture is set up first. The reset then gives the test empty lists and zero values
    // whatever ran earlier; several tests count entries from zero and rely on this.
    void SetUp() override
    {
        ScriptEngineTest::SetUp();
        reset_game_data();
    }
    // Undoes SetUp in reverse, with the base fixture last. The data folder is put back only if
    // this test replaced it through ScratchDataFolder.
    void TearDown() override
    {
        reset_game_data();
        if (own_data_folder_)
            tovel::data::reset_data_folder();
        ScriptEngineTest::TearDown();
    }
    // A scratch data folder for the tables a test writes; the game data reads from it until the
    // test ends.
    std::wstring ScratchDataFolder(const wchar_t* name)
    {
        const std::wstring folder = marovel::test::scratch_folder(name);
        tovel::data::set_data_folder(folder);
        // TearDown looks at this flag. Without it the scratch folder would stay in force and later
        // tests would read their tables from it.
        own_data_folder_ = true;
        return folder;
    }
    bool own_data_folder_ = false;
    // Runs a chunk whose asserts must hold.
    void Expect(const std::string& source) { EXPECT_TRUE(Run(source)) << source << "\n" << std::string(log_.begin(), log_.end()); }
};

TEST_F(DataBindings, PersistentValues)
{
    // An index that was never written reads as 0, or as an empty text for strings, and raises no
    // error. 100, 9 and 5 are such indices here.
    Expect("DAT_SetSigned(7, 5) assert(DAT_GetSigned(7) == 5) assert(DAT_GetSigned(100) == 0)");
    Expect("DAT_SetReal(2, 0.25) assert(DAT_GetReal(2) == 0.25) assert(DAT_GetReal(9) == 0)");
    Expect("DAT_SetString(1, 'camp') assert(DAT_GetString(1) == 'camp') assert(DAT_GetString(5) == '')");
    // Reading from C++ as well shows that the script wrote the shared arrays, not a copy private
    // to Lua.
    EXPECT_EQ(signed_value_at(7), 5);
    EXPECT_EQ(real_values().at(2), 0.25);
}

TEST_F(DataBindings, BadIndicesAreScriptErrors)
{
    // The indices fail in different ways: negative, fractional (0.5), and far too large (70000,
    // 1e12). The shortcut calls are refused too, one of them with slot 10.
    const char* cases[] = {
        "DAT_SetSigned(-1, 5)", "DAT_SetSigned(1e12, 5)", "DAT_GetSigned(0.5)", "DAT_SetReal(-3, 1)",
        "DAT_SetString(70000, 'x')", "DAT_GetString(-1)", "_BTL_SetShortcut(5, 1, 2)", "_BTL_SetShortcut(0, 10, 2)",
    };
    for (const char* c : cases) {
        EXPECT_FALSE(Run(c)) << c;
    }
    // A setter that enlarged its array before checking the index would still report an error, so
    // the size is checked separately.
    EXPECT_TRUE(signed_values().size() < 100u) << "no array grew";
    EXPECT_TRUE(LogHas(L"error in function 'DAT_SetSigned'"));
}

TEST_F(DataBindings, WrongArgumentTypesAreScriptErrors)
{
    // Three kinds of mistake are mixed here: a missing argument, one of the wrong type, and one
    // too many, such as BTL_ResetGameData(1). The bindings count their arguments, so a surplus one
    // is an error and is not ignored.
    const char* cases[] = {
        "DAT_GetSigned('x')",        "DAT_SetSigned(1)",           "DAT_GetReal()",
        "DAT_SetString(1, {})",      "DAT_SelectItem('a')",        "DAT_FindItem(1)",
        "DAT_CanAddItem(1)",         "DAT_AddStorage(1)",          "DAT_EraseItem2(1)",
        "DAT_CanAllStorage()",       "DAT_AllStorage('x')",        "DAT_SetSelectItemFlags()",
        "_DAT_MakeItem()",           "DAT_SetSelectEquopmentAutoLF()", "_DAT_GetSelectItemStackInit(1)",
        "_DAT_GetEquipName(10, 7)",  "_DAT_GetSelectItemLongName(1)", "_BTL_ResetStatus(1)",
        "BTL_ResetGameData(1)",      "_BTL_TestStatus(1, 2, 3)",   "BTL_IsExistPlayer()",
        "BTL_ResetActiveValets(1)",  "_BTL_SetShortcut(0, 1)",     "DAT_GetSelectItemGroup(1)",
        "BTL_AddExistPlayer()",      "BTL_AddExistPlayer('ten')",  "BTL_SetValetActive(1)",
        "BTL_SetValetActive(1, 1)",  "BTL_SetValetActive('a', true)", "BTL_ResetItem(1)",
    };
    for (const char* c : cases) {
        // The log is emptied for each case; otherwise the message of an earlier case would satisfy
        // the check below.
        ClearLog();
        EXPECT_FALSE(Run(c)) << c;
        EXPECT_TRUE(LogHas(L"error in function")) << c;
    }
}

// The steps build on each other: each works on the selection and the lists the previous one left.
// Group 0 means nothing is selected, 1 the bag and 2 the storage. Changing or moving a line
// changes what the later ones see.
TEST_F(DataBindings, ItemSelectionFromLua)
{
    Expect("assert(DAT_GetSelectItemGroup() == 0)");
    Expect("assert(_DAT_MakeItem(0) == false)");
    item_t potion;
    potion.id = 0x21000101;
    potion.flags = 0x10;
    // Two pieces, so that moving one leaves one behind and both sides can be counted afterwards.
    potion.count = 2;
    bag().edit().append_copy(potion);
    storage().edit().limit = 10;
    // With a single entry in the bag, -1 picks that entry. Positive positions start at 1, so 0 is
    // refused further down.
    Expect("assert(DAT_SelectItem(-1)) assert(DAT_GetSelectItemGroup() == 1)");
    // The CanAdd functions answer with a code, not a boolean: 0 means the item may be added.
    // Adding moves one piece, 2 becoming 1 in the bag and 1 in the storage, and the selection
    // follows it into the storage.
    Expect("assert(DAT_CanAddStorage() == 0) assert(DAT_AddStorage()) assert(DAT_GetSelectItemGroup() == 2)");
    EXPECT_EQ(bag().get().entries.at(0).count, 1);
    EXPECT_EQ(storage().get().entries.at(0).count, 1);
    // A failed selection also drops the previous one, so the group goes back to 0 and DAT_FindItem
    // has nothing to look for.
    Expect("assert(DAT_SelectItem(0) == false) assert(DAT_GetSelectItemGroup() == 0)");
    Expect("assert(DAT_FindItem() == false)");
    Expect("assert(DAT_SelectItem(1)) assert(DAT_FindStorage())");
    // Asking for 5 pieces when the bag holds 1 succeeds and empties it. The failed selection that
    // follows leaves nothing selected, which the next lines depend on.
    Expect("assert(DAT_EraseItem2(0x21000101, 5)) assert(DAT_SelectItem(1) == false)");
    // The bag is empty by now, and moving everything to the storage still counts as a success.
    Expect("assert(DAT_CanAllStorage(1) == 0) assert(DAT_AllStorage(0)) assert(DAT_AllStorage(2))");
    // From here to the add calls nothing is selected: the getters answer with an empty text or 0,
    // the setters with false, and DAT_CanAddItem with the code 2.
    Expect("assert(_DAT_GetSelectItemLongName() == '') assert(_DAT_GetSelectItemStackLimit() == 0)");
    Expect("assert(_DAT_GetEquipName(10, 7, false, true) == '')");
    Expect("assert(DAT_SetSelectItemFlags(32) == false) assert(DAT_SetSelectEquopmentAutoLF(1) == false)");
    Expect("assert(_DAT_GetSelectItemStaticFlags() == 0) assert(_DAT_GetSelectItemStackInit() == 0)");
    Expect("assert(DAT_CanAddItem() == 2) assert(DAT_AddItem() == false) assert(DAT_AddDelivery() == false)");
    // The storage still holds the piece moved earlier, so it can be selected. Asking whether it
    // may be delivered does not deliver it, so the delivery list stays empty.
    Expect("assert(DAT_SelectStorage(1)) assert(DAT_CanAddDelivery() == 0) assert(DAT_SelectDelivery(1) == false)");
    Expect("assert(DAT_FindDelivery() == false) assert(DAT_EraseItemDungeon(1, 0) == false)");
}

// "DAT_SetSelectEquopmentAutoLF" rolls with the scenario's "Difficulty": only the nightmare drop
// table holds an append row, so the sword gets its append only once the script asks for it.
TEST_F(DataBindings, EquipmentRerollTakesTheScenariosDifficulty)
{
    const std::wstring folder = ScratchDataFolder(L"data_bindings_reroll");
    constexpr int32_t sword_id = 0x21000001, floor_id = 0x40;
    data_test::bytes_t units;
    data_test::put_record(units, data_test::equipment(sword_id, 7));
    data_test::write_file(folder + L"\\btUnit.dat", data_test::fld1(units, sizeof(tovel::info::unitinf_t), 1));
    tovel::info::floorinf_t floor{};
    floor.id = floor_id;
    floor.floor_level = 5;
    data_test::bytes_t floors;
    data_test::put_record(floors, floor);
    data_test::write_file(folder + L"\\btFloorMarovel.dat", data_test::fld1(floors, sizeof(floor), 1));
    tovel::info::droppedinf_t append3{};
    append3.id = 3; // append 3 on a weapon
    append3.weight_range[0] = {1, 99, 100, 100};
    append3.dungeon_mask = 0x01;
    data_test::bytes_t drops;
    data_test::put_record(drops, append3);
    data_test::write_file(folder + L"\\btDroppednightmare.dat", data_test::fld1(drops, sizeof(append3), 1));
    // The tables are on disk before this reset, so the script calls below work with the rows
    // written above and not with what SetUp left loaded.
    reset_game_data();

    // The re-roll itself succeeds on difficulty 0. It returns true although no append comes out,
    // so the return value alone does not tell whether the sword gained one.
    Expect("SetVar('Difficulty', 0) assert(_DAT_MakeItem(0x21000001)) assert(DAT_SetSelectEquopmentAutoLF(0x40))");
    // Stops the test here when nothing is selected, since the following lines read through this
    // pointer.
    ASSERT_NE(selected_container_entry(), nullptr);
    EXPECT_EQ(selected_container_entry()->appends[0], 0) << "the normal table has no append row";
    // The sword is not made again: the same selected entry is rolled a second time, and only the
    // variable has changed in between.
    Expect("SetVar('Difficulty', 2) assert(DAT_SetSelectEquopmentAutoLF(0x40))");
    EXPECT_EQ(selected_container_entry()->appends[0], 3) << "the nightmare table's row";
    Expect("assert(DAT_SetSelectEquopmentAutoLF(0x41) == false, 'no such floor')");
    EXPECT_EQ(selected_container_entry()->appends[0], 3) << "a refused re-roll changes nothing";
}

// The run forgets the item kinds it met and identified: a kind identified before comes unknown
// again, and a save made after it keeps the forgetting.
TEST_F(DataBindings, ResetItemForgetsTheRunsItemKinds)
{
    // The kind reads state 2 once it has been asked for here, which gives the reset something to
    // forget.
    ASSERT_TRUE(dungeon_kind_allows(0x21000010));
    ASSERT_EQ(dungeon_kind_state(0x21000010).state, 2);
    // Asking for the blob encodes the record before the reset. If the reset left that encoding in
    // place, the next save would still carry the old kinds, and the last check would find them.
    ASSERT_FALSE(dungeon_record().blob().empty()) << "a save before it";
    Expect("BTL_ResetItem()");
    EXPECT_EQ(dungeon_kind_state(0x21000010).state, 0);
    EXPECT_EQ(dungeon_kind_state(0x21000010).forced, 0);
    const std::vector<uint8_t> saved = dungeon_record().blob();
    // Decoding into a fresh record checks the saved bytes themselves, apart from the state still
    // held in memory.
    dungeon_record_t loaded;
    loaded.set_blob(saved.data(), saved.data() + saved.size());
    EXPECT_TRUE(loaded.ensure_decoded().kind_states.get().empty()) << "the save after it is encoded again";
}

TEST_F(DataBindings, PartyOperationsFromLua)
{
    // The member is put into the set directly, so this test does not depend on a btUnit row for 10
    // as BTL_AddExistPlayer does.
    party_members().edit().insert(10);
    Expect("assert(BTL_IsExistPlayer(10)) assert(not BTL_IsExistPlayer(11))");
    Expect("assert(_BTL_ResetStatus(true)) assert(BTL_ResetGameData())");
    // The four values are joined with OR, so the check holds as soon as one of them is not zero
    // after the reset.
    EXPECT_NE(signed_value_at(8) | signed_value_at(9) | signed_value_at(10) | signed_value_at(11), 0);
    Expect("_BTL_TestStatus(0, 1, 20, 0.5, 0, 0, 60, 1, 1)");
    EXPECT_EQ(player_level().level, 1);
    EXPECT_EQ(party_condition().get().satiety, 60);
    Expect("BTL_ResetActiveValets() assert(_BTL_SetShortcut(10, 3, 7))");
    // A shortcut packs two numbers into 64 bits: the first argument in the upper half, the third
    // in the lower, stored at the slot given second. For (10, 3, 7) slot 3 holds 10 * 4294967296 +
    // 7 = 42949672967. The cast must come before the shift, as a 32-bit int cannot be shifted by
    // 32.
    EXPECT_EQ(shortcuts().get()[3], (int64_t(10) << 32) | 7);
}

// A companion joins the party a battle brings along and leaves it again; id 0 changes nothing.
TEST_F(DataBindings, SetValetActiveFromLua)
{
    Expect("BTL_SetValetActive(0x10000003, true) BTL_SetValetActive(0x10000002, true) BTL_SetValetActive(0, true)");
    EXPECT_EQ(active_valets().get(), (std::set<int32_t>{0x10000002, 0x10000003}));
    // Taking out a companion that was never active, 0x10000005, is no error and leaves the set as
    // it was.
    Expect("BTL_SetValetActive(0x10000002, false) BTL_SetValetActive(0x10000005, false)");
    EXPECT_EQ(active_valets().get(), (std::set<int32_t>{0x10000003}));
}

// A player character enters the party only by a player row of btUnit; id 0 and other rows never.
TEST_F(DataBindings, AddExistPlayerFromLua)
{
    Expect("assert(not BTL_AddExistPlayer(0)) assert(not BTL_IsExistPlayer(0))");
    Expect("assert(not BTL_AddExistPlayer(123456789)) assert(not BTL_IsExistPlayer(123456789))");
    const tovel::info::unitinf_t* player = tovel::tables::btUnit.find(10);
    // The outcome depends on the btUnit table in use, so both cases are covered: with a row 10 of
    // kind 0 the player joins, otherwise the call is refused and the party stays empty.
    if (player && player->kind == 0) {
        // Adding the same player twice answers true both times, but the party holds the id once.
        Expect("assert(BTL_AddExistPlayer(10)) assert(BTL_AddExistPlayer(10)) assert(BTL_IsExistPlayer(10))");
        EXPECT_EQ(party_members().get().size(), 1u);
    } else {
        Expect("assert(not BTL_AddExistPlayer(10))");
        EXPECT_TRUE(party_members().get().empty());
    }
}

} // namespace

// The youkon of the party and its companions from Lua: the pool stays within its limit, a
// companion's field rises only within what its total leaves it and costs the tuning table's price
// a point, and a companion not in the party reads 0 and takes nothing.
TEST_F(DataBindings, YoukonFromLua)
{
    const std::wstring folder = marovel::test::scratch_folder(L"data_bindings_youkon");
    tovel::data::set_data_folder(folder);
    // The folder is set directly here, so TearDown does not know about it. The destructor puts it
    // back on every way out, including the early return of a failed ASSERT.
    struct restore_t {
        ~restore_t() { tovel::data::reset_data_folder(); }
    } restore;
    data_test::bytes_t units;
    data_test::put_record(units, data_test::unit_record(0x10000001, 1));
    data_test::write_file(folder + L"\\btUnit.dat", data_test::fld1(units, sizeof(tovel::info::unitinf_t), 1));
    // The three settings show up below as the pool's limit (30), the total a companion may hold
    // (20) and the price of a point (7).
    data_test::write_file(folder + L"\\btConfig.dat", data_test::config_bytes({{189, 30}, {190, 20}, {191, 7}}, {}));
    reset_game_data();
    ASSERT_NE(add_valet(0x10000001, 1).record, nullptr);
    // With 15 of the 20 points placed in field 2, only 5 are left for the other fields. The limits
    // and prices below follow from this.
    find_valet(0x10000001)->youkon[2] = 15;

    Expect("assert(BTL_GetYoukonLimit() == 30) assert(BTL_SetYoukon(12) == 12) assert(BTL_GetYoukon() == 12)");
    // The return value is the change that took place, not the one asked for. 12 + 25 stops at 30,
    // a change of 18; 30 - 40 stops at 0, a change of -30.
    Expect("assert(BTL_AddYoukon(25) == 18) assert(BTL_AddYoukon(-40) == -30) assert(BTL_GetYoukon() == 0)");
    // Index 4 is not a field of its own: it reads the sum of the fields, and its limit is the
    // companion's total of 20.
    Expect("assert(_BTL_GetValetYoukon(0x10000001, 2) == 15) assert(_BTL_GetValetYoukon(0x10000001, 4) == 15)");
    Expect("assert(_BTL_GetValetYoukonLimit(0x10000001, 1) == 5) assert(_BTL_GetValetYoukonLimit(0x10000001, 4) == 20)");
    // The price counts the points that would really be added: 3 * 7 = 21. Asking for 9 is cut to
    // the 5 left, 5 * 7 = 35.
    Expect("assert(BTL_ComputeAddYoukonCost(0x10000001, 1, 3) == 21)");
    Expect("assert(BTL_ComputeAddYoukonCost(0x10000001, 1, 9) == 35) -- 5 points are left of the total");
    // The Set form charges for the rise from the current value: field 1 from 0 to 4 costs 4 * 7 =
    // 28. Lowering field 2 from 15 to 3 costs nothing and gives nothing back.
    Expect("assert(BTL_ComputeSetYoukonCost(0x10000001, 1, 4) == 28) assert(BTL_ComputeSetYoukonCost(0x10000001, 2, 3) == 0)");
    Expect("assert(BTL_ComputeAddYoukonCost(0x10000001, 2, -4) == 0) assert(BTL_ComputeAddYoukonCost(0x10000001, 1, 0) == 0)");
    Expect("assert(BTL_ComputeAddYoukonCost(0x10000009, 1, 3) == 0) assert(BTL_ComputeSetYoukonCost(0, 1, 3) == 0)");
    // Encodes the companions first, so that an encoded copy exists which the changes below have to
    // invalidate.
    valets().blob();
    // 9 is cut to the 5 points left. The second call finds the total of 20 used up and changes
    // nothing.
    Expect("assert(BTL_SetValetYoukon(0x10000001, 1, 9) == 5) assert(BTL_SetValetYoukon(0x10000001, 1, 9) == 0)");
    // Order matters: emptying field 2 frees 15 points, and only then can field 3 take 15 of the 40
    // asked for. The fields end as 5, 0 and 15.
    Expect("assert(BTL_AddValetYoukon(0x10000001, 2, -20) == -15) assert(BTL_AddValetYoukon(0x10000001, 3, 40) == 15)");
    Expect("assert(BTL_SetValetYoukon(0x10000009, 1, 2) == 0) assert(BTL_AddValetYoukon(0x10000009, 1, 2) == 0)");
    Expect("assert(_BTL_GetValetYoukon(0x10000009, 1) == 0) assert(_BTL_GetValetYoukonLimit(0x10000009, 1) == 0)");
    EXPECT_EQ(valet_youkon(0x10000001, 1), 5);
    EXPECT_EQ(valet_youkon(0x10000001, 2), 0);
    EXPECT_EQ(valet_youkon(0x10000001, 3), 15);
    EXPECT_FALSE(valets().blob_valid()) << "the change is saved with the next save";

    for (const char* c : {"BTL_ComputeAddYoukonCost(1, 2)", "BTL_SetValetYoukon('a', 1, 2)", "BTL_SetYoukon()",
                          "BTL_GetYoukon(1)", "_BTL_GetValetYoukon(1)", "BTL_AddValetYoukon(1, 2, {})"}) {
        ClearLog();
        EXPECT_FALSE(Run(c)) << c;
        EXPECT_TRUE(LogHas(L"error in function")) << c;
    }
}

// The companions' level, experience and build-up from a script, each read back: levels within
// the thresholds of btLevel, the changes as (change, from best, to best), an unknown companion
// that changes nothing, and wrong argument types.
TEST_F(DataBindings, ValetLevelsFromLua)
{
    const std::wstring folder = ScratchDataFolder(L"data_bindings_valet_levels");
    data_test::bytes_t units;
    tovel::info::unitinf_t orilan = data_test::unit_record(0x10000001, 1);
    orilan.unit.min_level = 3;
    tovel::info::unitinf_t odd = data_test::unit_record(0x10000002, 1);
    // A negative minimum comes back from the script as it stands; it is not raised to 0.
    odd.unit.min_level = -1;
    tovel::info::unitinf_t herb = data_test::plain_item(0x21000001, 5);
    herb.unit.min_level = 4;
    for (const tovel::info::unitinf_t& u : {orilan, odd, herb})
        data_test::put_record(units, u);
    data_test::write_file(folder + L"\\btUnit.dat", data_test::fld1(units, sizeof(tovel::info::unitinf_t), 3));
    data_test::bytes_t levels;
    // Row i holds the experience at which level i starts: 0 for levels 0 and 1, then 100 for level
    // 2, 200 for level 3, up to 900 for level 10.
    for (int i = 0; i <= 10; ++i)
        data_test::put_record(levels, tovel::info::levelinf_t{0.0, i <= 1 ? 0 : (i - 1) * 100});
    data_test::write_file(folder + L"\\btLevel.dat", data_test::fld1(levels, sizeof(tovel::info::levelinf_t), 11));
    reset_game_data();
    ASSERT_NE(add_valet(0x10000001, 99).record, nullptr);

    // The minimum level comes from the unit table, so it is also answered for 0x10000002, which
    // never joins the party. The current level and the remaining experience need a member and read
    // 0 for it.
    Expect("assert(BTL_GetValetMinLevel(0x10000001) == 3) assert(BTL_GetValetMinLevel(0x10000002) == -1)");
    Expect("assert(BTL_GetValetMinLevel(0x21000001) == 0, 'an item has no companion level')"
           "assert(BTL_GetValetMinLevel(0x10000009) == 0) assert(BTL_GetValetMinLevel(0) == 0)");
    // The companion starts at its minimum level 3 with 200 experience, so 300 - 200 = 100 are
    // missing to level 4.
    Expect("assert(BTL_GetValetLevel(0x10000001) == 3) assert(BTL_GetRemainExp(0x10000001) == 100)");
    Expect("assert(BTL_GetValetLevel(0x10000002) == 0) assert(BTL_GetRemainExp(0x10000002) == 0)");
    Expect("local c, f, t = BTL_SetValetLevel(0x10000001, 5) assert(c == 2 and f == 3 and t == 5)"
           "assert(BTL_GetValetLevel(0x10000001) == 5) assert(BTL_GetRemainExp(0x10000001) == 100)");
    // 250 lies between 200 and 300, which is level 3, with 50 to go. A fall is answered as -1
    // however deep it is, here from 5 to 3, while a rise gives the number of levels. The best
    // level stays 5.
    Expect("local c, f, t = BTL_SetValetExp(0x10000001, 250) assert(c == -1 and f == 5 and t == 5)"
           "assert(BTL_GetValetLevel(0x10000001) == 3) assert(BTL_GetRemainExp(0x10000001) == 50)");
    // 250 + 60 = 310 passes the threshold of 300: one level up, and 400 - 310 = 90 to the next.
    Expect("local c, f, t = BTL_AddValetExp(0x10000001, 60) assert(c == 1 and f == 5 and t == 5)"
           "assert(BTL_GetValetLevel(0x10000001) == 4) assert(BTL_GetRemainExp(0x10000001) == 90)");
    EXPECT_EQ(get_valet(0x10000001)->exp, 310);
    Expect("local c = BTL_SetValetLevel(0x10000001, 2, true) assert(c == -1) assert(BTL_GetRemainExp(0x10000001) == 100)");
    EXPECT_EQ(get_valet(0x10000001)->exp, 100) << "a reset starts the level at its threshold";
    // For an unknown id the three results are zeros and no error is raised; the check below makes
    // sure that no companion was created on the way.
    Expect("local c, f, t = BTL_SetValetLevel(0x10000009, 5) assert(c == 0 and f == 0 and t == 0)"
           "c, f, t = BTL_AddValetExp(0x10000009, 50) assert(c == 0 and t == 0)"
           "c = BTL_SetValetExp(0, 50) assert(c == 0)");
    EXPECT_FALSE(is_valet(0x10000009));

    Expect("assert(_BTL_IsValetAlive(0x10000001)) assert(not _BTL_IsValetAlive(0x10000009))");
    set_valet_condition(0x10000001, 0.0);
    Expect("assert(not _BTL_IsValetAlive(0x10000001), 'a fallen companion')");
    set_valet_condition(0x10000001, 12.5);
    Expect("assert(_BTL_IsValetAlive(0x10000001))");

    const std::vector<int32_t> costs = valet_build_up_values(0x10000001, false);
    // costs[1], the price of one level, is read below, so the list must reach that far.
    ASSERT_GE(costs.size(), 2u);
    // One coin short of the price, to test the exact border; the full price follows further down.
    set_signed_value(money, costs[1] - 1);
    Expect("local done, c = BTL_BuildUpValet(0x10000001, 1) assert(done == false and c == 0)");
    EXPECT_EQ(signed_value_at(money), costs[1] - 1) << "nothing is paid for a refused build-up";
    set_signed_value(money, costs[1]);
    // Paying the exact price leaves 0. The call reports a change of 1, yet the level still reads 2
    // afterwards and the best level stays 5.
    Expect("local done, c, f, t = BTL_BuildUpValet(0x10000001, 1) assert(done == true and c == 1 and f == 5 and t == 5)"
           "assert(BTL_GetValetLevel(0x10000001) == 2, 'the current level comes back')");
    EXPECT_EQ(signed_value_at(money), 0);
    EXPECT_EQ(valet_best_exp(*get_valet(0x10000001)), 100) << "what the build-up bought";
    Expect("assert(BTL_BuildUpValet(0x10000009, 1) == false) assert(BTL_BuildUpValet(0x10000001, 0) == false)");

    // The third argument of BTL_SetValetLevel is optional but must be a boolean: true is accepted
    // above, the number 3 is refused here.
    for (const char* c : {"BTL_GetValetLevel('a')", "BTL_GetRemainExp()", "BTL_SetValetLevel(1)",
                          "BTL_SetValetLevel(1, 2, 3)", "BTL_SetValetExp(1, 'x')", "BTL_AddValetExp(1)",
                          "BTL_BuildUpValet({}, 1)", "_BTL_IsValetAlive()", "BTL_GetValetMinLevel(1, 2)"}) {
        ClearLog();
        EXPECT_FALSE(Run(c)) << c;
        EXPECT_TRUE(LogHas(L"error in function")) << c;
    }
}
