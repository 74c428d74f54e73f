// The save slots: writing and scanning, the autosave ring, the interrupt save, the memory
// variables of file 980, loads that refuse damaged files and change nothing, and start-up
// recovery.
#include "menus/save/save_slots.h"

#include "script/script_engine.h"
#include "tests/menus/save/save_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using save_test::exists;
using save_test::read_bytes;
using save_test::SaveFolder;

// Most tests here work in two steps: save_point makes the current save in memory, then
// SaveGameData writes it to a slot or autosave() puts one in the ring.
class SaveSlots : public SaveFolder {
protected:
    // Changes no slot file by itself. A failed ASSERT leaves only this helper, not the calling
    // test.
    void save_point(const wchar_t* caption, int32_t alpha)
    {
        Script::SetVar("Alpha", alpha);
        ASSERT_EQ(SaveGame(caption, "here", false, false, 0), 0);
    }
    // Gives the ring slot that was just written. It uses EXPECT because a gtest ASSERT cannot
    // stand in a function that returns a value.
    int autosave()
    {
        const int result = SaveGame(L"*", nullptr, true, false, 0);
        EXPECT_EQ(result, 0);
        return NewestAutoSaveSlot();
    }
};

// A slot is its id minus the base, from 0 to 110: save ids run from 40400 to 40510, load ids up to
// 40310. The file number is the slot plus one, so slot 110 is save111.
TEST_F(SaveSlots, IdsMapToSlotsAndFiles)
{
    EXPECT_EQ(SaveIdToSlot(40400), 0);
    EXPECT_EQ(SaveIdToSlot(40510), 110);
    EXPECT_EQ(SaveIdToSlot(40511), -1);
    EXPECT_EQ(SaveIdToSlot(40399), -1);
    EXPECT_EQ(LoadIdToSlot(40310), 110);
    EXPECT_EQ(LoadIdToSlot(40400), -1) << "a save id is not a load id";
    EXPECT_EQ(SaveSlotFilePath(0, L".dat"), folder_ + L"save001.dat") << "quick slot 0 is file 1";
    EXPECT_EQ(SaveSlotFilePath(110, L".bmp"), folder_ + L"save111.bmp");
    EXPECT_EQ(SaveSlotFilePath(112, L".body.bak"), folder_ + L"save112.body.bak") << "numbers above 111 as they are";
    EXPECT_EQ(SaveGameData(40399, true), 4);
    // One below the lowest load id: 40310 is slot 110, so slot 0 is 40200.
    EXPECT_EQ(LoadGameData(40199), 4);
}

TEST_F(SaveSlots, ANormalSlotIsWrittenScannedAndNotOverwrittenUnlessForced)
{
    save_point(L"Start", 1);
    ASSERT_EQ(SaveGameData(kSaveIdBase + 3, false), 0);
    EXPECT_TRUE(exists(folder_ + L"save004.dat"));
    EXPECT_TRUE(GetSaveSlotInfo(3).valid);
    const std::vector<uint8_t> first = read_bytes(folder_ + L"save004.dat");
    save_point(L"Later", 2);
    // Without force an occupied slot is refused with 5, and the comparison below shows that its
    // file was not touched.
    EXPECT_EQ(SaveGameData(kSaveIdBase + 3, false), 5);
    EXPECT_EQ(read_bytes(folder_ + L"save004.dat"), first);
    ASSERT_EQ(SaveGameData(kSaveIdBase + 3, true), 0);
    // Forgets the entries in memory, so what follows can only come from the files on disk.
    ResetSaveSlots();
    RescanSaveSlots(false);
    ASSERT_TRUE(GetSaveSlotInfo(3).valid);
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(3).header), L"Later");
    EXPECT_FALSE(GetSaveSlotInfo(2).valid);
    EXPECT_EQ(NewestSaveSlot(0, 100), 3);
    // A range without a save gives -1.
    EXPECT_EQ(NewestSaveSlot(100, 110), -1);
}

TEST_F(SaveSlots, ALoadRestoresTheVariablesAndASaveAfterItWritesTheLoadedBytes)
{
    save_point(L"Start", 41);
    ASSERT_EQ(SaveGameData(kSaveIdBase + 7, true), 0);
    const std::vector<uint8_t> written = read_bytes(folder_ + L"save008.dat");
    Script::SetVar("Alpha", 5);
    ASSERT_EQ(LoadGameData(kLoadIdBase + 7), 0);
    EXPECT_EQ(Script::GetVar("Alpha"), 41);
    // The load made the file's save the current one, so writing it to slot 8 without a new
    // SaveGame gives the same bytes as slot 7's file.
    ASSERT_EQ(SaveGameData(kSaveIdBase + 8, true), 0);
    EXPECT_EQ(read_bytes(folder_ + L"save009.dat"), written);
}

TEST_F(SaveSlots, AFixedSaveTimeIsTheFilesTimeAndTheCardsAfterARescan)
{
    save_point(L"Start", 1);
    // Taken after save_point and before the write, this is the time the write has to give the
    // file.
    const uint64_t expected = save_test::g_file_time;
    ASSERT_EQ(SaveGameData(kSaveIdBase + 3, false), 0);
    EXPECT_EQ(GetSaveSlotInfo(3).time, expected);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExW((folder_ + L"save004.dat").c_str(), GetFileExInfoStandard, &data));
    // The high half is widened to 64 bits before the shift; shifting the 32-bit value by 32 would
    // be undefined.
    EXPECT_EQ(uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime, expected);
    ResetSaveSlots();
    RescanSaveSlots(false);
    EXPECT_EQ(GetSaveSlotInfo(3).time, expected) << "a new start shows the same date";
}

TEST_F(SaveSlots, TheAutosaveRingStartsAt100WrapsAfter109AndWritesFile980)
{
    save_point(L"Ring", 1);
    EXPECT_EQ(autosave(), 100);
    EXPECT_TRUE(exists(folder_ + L"save101.dat"));
    // File 980 is a byte for byte copy of the autosave just written.
    EXPECT_EQ(read_bytes(folder_ + L"save980.dat"), read_bytes(folder_ + L"save101.dat"));
    for (int expected = 101; expected <= 109; ++expected)
        EXPECT_EQ(autosave(), expected);
    // The eleventh autosave: ten have filled 100 to 109, so this one replaces the oldest.
    EXPECT_EQ(autosave(), 100);
    // A new run finds the newest by time and goes on behind it.
    ResetSaveSlots();
    ScanSaveSlots();
    // Slot 100 was rewritten last, so it is the newest although 109 has the higher number, and the
    // next autosave goes to 101.
    EXPECT_EQ(NewestSaveSlot(100, 110), 100);
    EXPECT_EQ(NewestAutoSaveSlot(), 100);
    EXPECT_EQ(autosave(), 101);
}

TEST_F(SaveSlots, ANewRunContinuesTheRingBehindTheSlotWithTheLatestTime)
{
    save_point(L"Ring", 1);
    // Fills slots 100 to 103. By order of writing 103 would be the newest and the ring would go on
    // at 104.
    for (int i = 0; i < 4; ++i)
        autosave();
    // Slot 101 is made the newest file; slot 100, older, comes first in the ring.
    const std::wstring newest = SaveSlotFilePath(101, L".dat");
    // FILE_WRITE_ATTRIBUTES is all that SetFileTime needs; the contents are not opened for
    // writing.
    HANDLE file = CreateFileW(newest.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME later{};
    GetSystemTimeAsFileTime(&later);
    ULARGE_INTEGER t{{later.dwLowDateTime, later.dwHighDateTime}};
    // File times count units of 100 ns, so 36000000000 of them are 3600 seconds: one hour ahead.
    t.QuadPart += 36000000000ull;
    later = {t.LowPart, t.HighPart};
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &later));
    CloseHandle(file);
    ResetSaveSlots();
    ScanSaveSlots();
    EXPECT_EQ(NewestAutoSaveSlot(), 101);
    // The ring follows the time, not the highest filled slot: it goes on at 102, which already
    // holds an older autosave.
    EXPECT_EQ(autosave(), 102);
}

// Of equal latest times the first run of the ring wins: with 100, 101 and 103 at one time and 102
// older, the newest is 101 (not 103), and the ring goes on at 102.
TEST_F(SaveSlots, TheFirstRunOfTheLatestTimeIsTheNewestAutosave)
{
    save_point(L"Ring", 1);
    for (int i = 0; i < 4; ++i)
        autosave();
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Sets a slot file's last write time directly, so the test decides which files are equally old
    // instead of depending on how fast they were written.
    auto stamp = [](int slot, FILETIME time) {
        HANDLE file = CreateFileW(SaveSlotFilePath(slot, L".dat").c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
        CloseHandle(file);
    };
    ULARGE_INTEGER older{{now.dwLowDateTime, now.dwHighDateTime}};
    // One hour back, far more than any rounding of file times.
    older.QuadPart -= 36000000000ull;
    for (int slot : {100, 101, 103})
        stamp(slot, now);
    stamp(102, FILETIME{older.LowPart, older.HighPart});
    ResetSaveSlots();
    ScanSaveSlots();
    EXPECT_EQ(NewestAutoSaveSlot(), 101);
    // The same latest time further on alone: the slot that holds it is the newest.
    stamp(100, FILETIME{older.LowPart, older.HighPart});
    ResetSaveSlots();
    ScanSaveSlots();
    EXPECT_EQ(NewestAutoSaveSlot(), 103);
}

TEST_F(SaveSlots, AutosavesWithinASecondOfLoadingTheNewestRewriteIt)
{
    save_point(L"Ring", 1);
    autosave();
    const int newest = autosave();
    ASSERT_EQ(newest, 101);
    ASSERT_EQ(LoadGameData(kLoadIdBase + newest), 0);
    // The second counts from the load, not from the last autosave: the three autosaves come 0.5,
    // 0.9 and 1.1 seconds after it. The last is only 0.2 seconds behind the one before, yet it
    // moves on to 102.
    save_test::g_now += 0.5;
    EXPECT_EQ(autosave(), 101);
    save_test::g_now += 0.4;
    EXPECT_EQ(autosave(), 101) << "still within the second after the load";
    save_test::g_now += 0.2;
    EXPECT_EQ(autosave(), 102);
}

TEST_F(SaveSlots, TheInterruptSaveLoadsOnceAndAgainAfterARestart)
{
    Script::SetVar("Alpha", 3);
    // The interrupt save goes straight to slot 110, file 111, without a SaveGameData call.
    ASSERT_EQ(SaveGame(L"Suspend", "resume", true, true, 1), 0);
    ASSERT_TRUE(exists(folder_ + L"save111.dat"));
    EXPECT_TRUE(GetSaveSlotInfo(110).valid);
    // Cleared so that the 3 expected below can only come from the file.
    Script::SetVar("Alpha", 0);
    ASSERT_EQ(LoadGameData(40310), 0);
    EXPECT_EQ(Script::GetVar("Alpha"), 3);
    EXPECT_FALSE(exists(folder_ + L"save111.dat"));
    // Loading takes save111.dat away and leaves save311.dat in its place, so the second load finds
    // an empty slot and gives 1.
    EXPECT_TRUE(exists(folder_ + L"save311.dat"));
    EXPECT_FALSE(GetSaveSlotInfo(110).valid);
    EXPECT_EQ(LoadGameData(40310), 1);
    // A new start brings it back once more.
    ResetSaveSlots();
    // Puts file 311 back as 111 and fills the slot's entry too: the load below works without a
    // scan in between.
    EXPECT_TRUE(RestoreInterruptSave());
    EXPECT_TRUE(GetSaveSlotInfo(110).valid);
    EXPECT_FALSE(exists(folder_ + L"save311.dat"));
    EXPECT_EQ(LoadGameData(40310), 0);
    EXPECT_EQ(LoadGameData(40310), 1);
}

TEST_F(SaveSlots, MemoryVariablesComeFromFile980)
{
    AddMemoryVarName("MazeClear");
    AddMemoryVarName("Shared");
    Script::SetVar("MazeClear", 4);
    // Before the first autosave there is no file 980.
    EXPECT_FALSE(SaveMemoryVars(nullptr));
    // Without the file both calls fail, and the failed load leaves the variable at 4 instead of
    // clearing it.
    EXPECT_FALSE(LoadMemoryVars());
    EXPECT_EQ(Script::GetVar("MazeClear"), 4);
    save_point(L"Ring", 1);
    autosave();
    // "Shared" is not in the file: SaveMemoryVars adds it; before that a load reads 0.
    Script::SetVar("Shared", 9);
    // A registered name that the file lacks is set to 0, not skipped: the 9 set just before is
    // lost, while MazeClear comes back as the 4 it had at the autosave.
    ASSERT_TRUE(LoadMemoryVars());
    EXPECT_EQ(Script::GetVar("Shared"), 0);
    EXPECT_EQ(Script::GetVar("MazeClear"), 4);
    Script::SetVar("Shared", 9);
    Script::SetVar("MazeClear", 6);
    const std::vector<uint8_t> autosave_bytes = read_bytes(folder_ + L"save101.dat");
    // With nullptr the names registered through AddMemoryVarName are saved. File 980 now differs
    // from the autosave it was copied from.
    ASSERT_TRUE(SaveMemoryVars(nullptr));
    EXPECT_EQ(read_bytes(folder_ + L"save101.dat"), autosave_bytes) << "only file 980 changes";
    Script::SetVar("Shared", 0);
    Script::SetVar("MazeClear", 0);
    ASSERT_TRUE(LoadMemoryVars());
    EXPECT_EQ(Script::GetVar("Shared"), 9);
    EXPECT_EQ(Script::GetVar("MazeClear"), 6);
    EXPECT_FALSE(SaveMemoryVars(""));
    Script::SetVar("Alpha", 77);
    // A given name is saved even though this test never registered it.
    ASSERT_TRUE(SaveMemoryVars("Alpha"));
    Script::SetVar("Alpha", 1);
    SaveImage file980;
    // Alpha is read from the file itself, because it is not among the names registered here for
    // LoadMemoryVars.
    ASSERT_TRUE(ReadSaveFile(SaveFileNumberPath(kMemoryVarFileNumber).c_str(), 0, file980));
    Script::VarMap vars;
    // The variables stand at the start of the data, and the first directory entry gives their
    // length.
    ASSERT_TRUE(Script::SetData(vars, file980.data.data(), file980.directory[0].second));
    EXPECT_EQ(vars["Alpha"], 77u);
}

TEST_F(SaveSlots, ADamagedSlotScansEmptyAndItsLoadChangesNothing)
{
    save_point(L"Good", 12);
    ASSERT_EQ(SaveGameData(kSaveIdBase + 1, true), 0);
    std::vector<uint8_t> bytes = read_bytes(folder_ + L"save002.dat");
    // Cuts the file in half, so it still exists but is no longer a whole save.
    bytes.resize(bytes.size() / 2);
    ASSERT_TRUE(save_test::write_bytes(folder_ + L"save002.dat", bytes));
    ResetSaveSlots();
    RescanSaveSlots(false);
    EXPECT_FALSE(GetSaveSlotInfo(1).valid);
    Script::SetVar("Alpha", 5);
    // A copy, so that the comparison after the failed load is with the old bytes and not with the
    // same object.
    const SaveImage before = GetSaveImage(0);
    EXPECT_EQ(LoadGameData(kLoadIdBase + 1), 1);
    EXPECT_EQ(Script::GetVar("Alpha"), 5);
    EXPECT_EQ(GetSaveImage(0).data, before.data);
    // The damaged file stays as it was; neither the scan nor the load removes or rewrites it.
    EXPECT_EQ(read_bytes(folder_ + L"save002.dat"), bytes);
    EXPECT_EQ(LoadGameData(kLoadIdBase + 50), 1) << "an empty slot";
}

TEST_F(SaveSlots, AFailedWriteKeepsTheSlotAndItsEntry)
{
    save_point(L"Good", 1);
    ASSERT_EQ(SaveGameData(kSaveIdBase + 2, true), 0);
    const SaveSlotInfo before = GetSaveSlotInfo(2);
    // A folder in the place of the file: the write cannot replace it.
    ASSERT_TRUE(CreateDirectoryW((folder_ + L"save006.dat").c_str(), nullptr));
    // Slot 5 writes save006.dat and slot 102 writes save103.dat, so one folder blocks a normal
    // save and the other an autosave.
    ASSERT_TRUE(CreateDirectoryW((folder_ + L"save103.dat").c_str(), nullptr));
    EXPECT_EQ(SaveGameData(kSaveIdBase + 5, true), 2);
    EXPECT_FALSE(GetSaveSlotInfo(5).valid);
    // The result is 0 although nothing was written, so for an autosave slot only the entry shows
    // the failure.
    EXPECT_EQ(SaveGameData(kSaveIdBase + 102, true), 0) << "autosaves do not report";
    EXPECT_FALSE(GetSaveSlotInfo(102).valid) << "the entry stays as it was";
    EXPECT_EQ(GetSaveSlotInfo(2).time, before.time);
    RemoveDirectoryW((folder_ + L"save006.dat").c_str());
    RemoveDirectoryW((folder_ + L"save103.dat").c_str());
}

TEST_F(SaveSlots, StartUpRemovesStagingAndTemporaryFiles)
{
    save_point(L"Good", 1);
    ASSERT_EQ(SaveGameData(kSaveIdBase + 0, true), 0);
    // Two names carry the staging number 112; the third has the form of a Windows temporary file:
    // three letters, a hexadecimal number and .tmp.
    for (const wchar_t* name : {L"save112.body.bak", L"save112.a.snap.wrk", L"QUI1A2B.tmp"})
        ASSERT_TRUE(save_test::write_bytes(folder_ + name, {1, 2, 3}));
    // The clean-up runs although there is no interrupt save to bring back.
    RestoreInterruptSave();
    std::vector<std::wstring> left = files();
    // Sorted so that the comparison does not depend on the order in which the folder is listed.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::wstring>{L"save001.dat"});
}

} // namespace
