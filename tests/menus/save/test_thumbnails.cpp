// Thumbnails and the slot operations: the record inside the BMP, captions made plain, copy, swap
// and delete, a failing step rolled back, and an operation stopped at every step recovered at the
// next start with every slot holding its old or its new bytes exactly.
#include "menus/save/thumbnails.h"

#include "menus/save/save_slots.h"
#include "script/script_engine.h"
#include "tests/menus/save/save_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using save_test::exists;
using save_test::read_bytes;
using save_test::SaveFolder;

// A small BMP: 24-bit, or 8-bit with its 1024-byte palette.
std::vector<uint8_t> make_bmp(int bits, uint8_t shade)
{
    const uint32_t width = 4, height = 2;
    const uint32_t row = ((width * uint32_t(bits) + 31) / 32) * 4;
    const uint32_t palette = bits <= 8 ? 4u << bits : 0;
    const uint32_t offset = 54 + palette;
    std::vector<uint8_t> b(offset + row * height, shade);
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(b.size()), 4);
    put(6, 0, 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    put(30, 0, 4);
    put(34, row * height, 4);
    put(38, 2835, 4);
    put(42, 2835, 4);
    put(46, 0, 4);
    put(50, 0, 4);
    return b;
}

class Thumbnails : public SaveFolder {
protected:
    // A slot with a save and a thumbnail whose bytes tell them apart.
    void fill(int slot, int32_t value)
    {
        Script::SetVar("Alpha", value);
        ASSERT_EQ(SaveGame((L"Slot " + std::to_wstring(slot)).c_str(), "here", false, false, 0), 0);
        ASSERT_EQ(SaveGameData(kSaveIdBase + slot, true), 0);
        const std::vector<uint8_t> bmp = make_bmp(24, uint8_t(value));
        ASSERT_TRUE(WriteThumbnailFile(SaveSlotFilePath(slot, L".bmp"), slot, L"Caption", bmp.data(), bmp.size(),
                                       false));
    }
    // A fresh folder with slots 5 and 7 filled.
    void fresh_two_slots()
    {
        clear_folder();
        ResetSaveSlots();
        fill(5, 5);
        fill(7, 7);
    }
    // Slots 5 and 7 afresh (their files into `before`), then `run` with its step `fail` failing and
    // every file its rollback puts back failing too; the rollback keeps failing afterwards while
    // `still_failing`. Whether the operation was done.
    bool fail_twice(bool (*run)(), int fail, bool still_failing, std::map<std::wstring, std::vector<uint8_t>>& before)
    {
        fresh_two_slots();
        before = snapshot();
        SetSlotOperationFailureForTests(fail);
        SetSlotRollbackFailureForTests(true);
        const bool done = run();
        SetSlotOperationFailureForTests(0);
        SetSlotRollbackFailureForTests(still_failing);
        return done;
    }
    // Every slot's files as they are now.
    std::map<std::wstring, std::vector<uint8_t>> snapshot()
    {
        std::map<std::wstring, std::vector<uint8_t>> out;
        for (const std::wstring& name : files())
            out[name] = read_bytes(folder_ + name);
        return out;
    }
};

TEST_F(Thumbnails, TheRecordSitsAfterTheHeadersAndPaletteAndNamesItsSlot)
{
    for (int bits : {24, 8}) {
        const std::vector<uint8_t> bmp = make_bmp(bits, 0x40);
        const std::wstring path = SaveSlotFilePath(3, L".bmp");
        ASSERT_TRUE(WriteThumbnailFile(path, 3, L"{A/B} [tag]hi\r\n", bmp.data(), bmp.size(), true)) << bits;
        const std::vector<uint8_t> file = read_bytes(path);
        const size_t at = 54 + (bits == 8 ? 1024 : 0);
        ASSERT_EQ(file.size(), bmp.size() + kThumbnailRecordSize);
        EXPECT_EQ(std::string(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at) + 4), "QWSS");
        ThumbnailContents read;
        ASSERT_EQ(LoadThumbnailFile(3, 0, read), 0) << bits;
        EXPECT_EQ(read.bmp, bmp) << "the plain BMP comes back";
        EXPECT_EQ(read.caption, L"A hi");
        EXPECT_TRUE(read.mosaic);
        // The same file under another slot's name is not that slot's.
        ASSERT_TRUE(save_test::write_bytes(SaveSlotFilePath(4, L".bmp"), file));
        EXPECT_EQ(LoadThumbnailFile(4, 0, read), 1);
    }
}

// Pixels that start past the palette (a gap the BMP allows), inside it, or none at all.
TEST_F(Thumbnails, PicturesWithAGapBeforeThePixelsReadBackAndPicturesWithoutPixelsAreRefused)
{
    std::vector<uint8_t> gap = make_bmp(24, 0x21);
    gap.insert(gap.begin() + 54, 20, 0xEE);
    gap[10] = 54 + 20;
    const std::vector<uint8_t> file = BuildThumbnailFile(6, L"gap", gap.data(), gap.size(), false);
    ThumbnailContents read;
    ASSERT_TRUE(ParseThumbnailFile(file, 6, 0, read));
    EXPECT_EQ(read.bmp, gap);
    EXPECT_EQ(read.caption, L"gap");

    std::vector<uint8_t> inside = make_bmp(8, 0x21);
    inside[10] = 54 + 16;
    inside[11] = 0;
    EXPECT_TRUE(BuildThumbnailFile(6, L"x", inside.data(), inside.size(), false).empty());

    // Without pixels there is nothing to write, and a file with none is not read.
    std::vector<uint8_t> no_pixels = make_bmp(24, 0x21);
    std::vector<uint8_t> built = BuildThumbnailFile(6, L"x", no_pixels.data(), no_pixels.size(), false);
    no_pixels.resize(54);
    no_pixels.push_back(0);
    no_pixels[10] = 55;
    EXPECT_TRUE(BuildThumbnailFile(6, L"x", no_pixels.data(), no_pixels.size(), false).empty());
    built.resize(54 + kThumbnailRecordSize);
    EXPECT_FALSE(ParseThumbnailFile(built, 6, 0, read));
}

TEST_F(Thumbnails, DamagedRecordsAreNotShown)
{
    const std::vector<uint8_t> bmp = make_bmp(24, 1);
    const std::vector<uint8_t> good = BuildThumbnailFile(5, L"c", bmp.data(), bmp.size(), false);
    ThumbnailContents out;
    ASSERT_TRUE(ParseThumbnailFile(good, 5, 0, out));
    struct Case {
        const char* name;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"magic", 54, 'X'}, {"size", 58, 131}, {"version", 62, 4}, {"caption (CRC)", 80, 'z'},
        {"pixel offset inside the record", 10, 60},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(ParseThumbnailFile(bad, 5, 0, out)) << c.name;
    }
    std::vector<uint8_t> short_file(good.begin(), good.begin() + 54);
    EXPECT_FALSE(ParseThumbnailFile(short_file, 5, 0, out));
    EXPECT_TRUE(BuildThumbnailFile(5, L"c", bmp.data(), 54, false).empty());
}

TEST_F(Thumbnails, CaptionsAreMadePlain)
{
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"plain", L"plain"},
        {L"{A/B} [tag]hi\r\n", L"A hi"},
        {L"x{nobase}y", L"xy"},
        {L"x{A/B", L"xA"},
        {L"x{Ay", L"xAy"},
        {L"a[open", L"a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainCaption(c.in), c.out) << c.in;
}

TEST_F(Thumbnails, CopyAndSwapMoveSavesThumbnailsAndEntries)
{
    fill(5, 5);
    fill(7, 7);
    const auto five = read_bytes(SaveSlotFilePath(5, L".dat"));
    const auto seven = read_bytes(SaveSlotFilePath(7, L".dat"));
    ASSERT_TRUE(SwapSaveSlots(7, 5));
    EXPECT_EQ(read_bytes(SaveSlotFilePath(7, L".dat")), five);
    EXPECT_EQ(read_bytes(SaveSlotFilePath(5, L".dat")), seven);
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(7).header), L"Slot 5");
    ThumbnailContents thumb;
    ASSERT_EQ(LoadThumbnailFile(7, 0, thumb), 0) << "re-tagged for its new slot";
    EXPECT_EQ(thumb.bmp, make_bmp(24, 5));
    // Swapping with an empty slot moves the save.
    ASSERT_TRUE(SwapSaveSlots(9, 5));
    EXPECT_FALSE(exists(SaveSlotFilePath(5, L".dat")));
    EXPECT_FALSE(GetSaveSlotInfo(5).valid);
    EXPECT_EQ(read_bytes(SaveSlotFilePath(9, L".dat")), seven);
    // A copy from a slot without a thumbnail leaves the target without one.
    ASSERT_TRUE(DeleteThumbnail(9));
    ASSERT_TRUE(CopySaveSlot(7, 9));
    EXPECT_EQ(read_bytes(SaveSlotFilePath(7, L".dat")), seven);
    EXPECT_FALSE(exists(SaveSlotFilePath(7, L".bmp")));
    EXPECT_FALSE(CopySaveSlot(100, 7)) << "only normal targets";
    EXPECT_FALSE(CopySaveSlot(3, 50)) << "an empty source";
    EXPECT_FALSE(SwapSaveSlots(60, 61)) << "two empty slots";
    ASSERT_TRUE(DeleteSaveSlot(7));
    EXPECT_FALSE(exists(SaveSlotFilePath(7, L".dat")));
    EXPECT_FALSE(GetSaveSlotInfo(7).valid);
    EXPECT_EQ(files(), std::vector<std::wstring>{L"save010.dat"}) << "no staging file is left";
}

struct Operation {
    const char* name;
    bool (*run)();
    int held; // a slot whose old bytes the operation's backups keep
};
const Operation kOperations[] = {
    {"copy", [] { return CopySaveSlot(7, 5); }, 7},
    {"swap", [] { return SwapSaveSlots(7, 5); }, 7},
    {"swap with an empty slot", [] { return SwapSaveSlots(9, 5); }, 9},
};

TEST_F(Thumbnails, AFailingStepLeavesEverySlotExactlyAsBefore)
{
    for (const Operation& op : kOperations) {
        for (int fail = 1;; ++fail) {
            fresh_two_slots();
            const auto before = snapshot();
            const SaveSlotInfo five = GetSaveSlotInfo(5), seven = GetSaveSlotInfo(7);
            SetSlotOperationFailureForTests(fail);
            const bool done = op.run();
            SetSlotOperationFailureForTests(0);
            // Past the last step that can fail, the operation is done.
            if (done) {
                EXPECT_GT(fail, 3) << op.name;
                break;
            }
            EXPECT_EQ(snapshot(), before) << op.name << " failing at step " << fail;
            EXPECT_EQ(GetSaveSlotInfo(5).time, five.time) << op.name << " " << fail;
            EXPECT_EQ(GetSaveSlotInfo(7).time, seven.time) << op.name << " " << fail;
            EXPECT_FALSE(GetSaveSlotInfo(9).valid) << op.name << " " << fail;
        }
    }
}

TEST_F(Thumbnails, AFailedRollbackKeepsMarkerAndBackupsForTheNextStart)
{
    const std::wstring marker = SaveSlotFilePath(kStagingFileNumber, L".undo");
    for (const Operation& op : kOperations) {
        int past_marker = 0;
        for (int fail = 1;; ++fail) {
            std::map<std::wstring, std::vector<uint8_t>> before;
            if (fail_twice(op.run, fail, false, before))
                break;
            if (!exists(marker))
                continue;
            ++past_marker;
            // The marker stands, and so do the backups it restores from.
            bool backup_kept = false;
            for (const std::wstring& name : files())
                backup_kept = backup_kept || name.find(L".bak") != std::wstring::npos;
            EXPECT_TRUE(backup_kept) << op.name << " failing at step " << fail;
            // A new start puts every slot back byte for byte.
            ResetSaveSlots();
            RestoreInterruptSave();
            EXPECT_EQ(snapshot(), before) << op.name << " failing at step " << fail;
            EXPECT_FALSE(exists(marker)) << op.name << " " << fail;
        }
        EXPECT_GT(past_marker, 0) << op.name;
    }
}

// After a copy or swap whose rollback failed, the game runs on: its marker and backups hold the
// old bytes of the slots it protected until they are put back. A later copy or swap first tries
// that rollback again; while the disk still fails nothing may overwrite those backups, write to a
// held slot or delete it, and the next start still puts every slot back byte for byte.
TEST_F(Thumbnails, AnUnsettledRollbackKeepsItsSlotsUntilItIsPutBack)
{
    const std::wstring marker = SaveSlotFilePath(kStagingFileNumber, L".undo");
    // The files of slots 5, 7 and 9 (and the staging files): slot 3 is free for the later steps.
    std::wstring free_slot = SaveSlotFilePath(3, L"");
    free_slot = free_slot.substr(free_slot.rfind(L'\\') + 1);
    auto held_files = [this, &free_slot] {
        auto all = snapshot();
        for (auto it = all.begin(); it != all.end();)
            it = it->first.rfind(free_slot, 0) == 0 ? all.erase(it) : std::next(it);
        return all;
    };
    for (const bool disk_still_fails : {true, false}) {
        for (const Operation& op : kOperations) {
            int past_marker = 0;
            for (int fail = 1;; ++fail) {
                std::map<std::wstring, std::vector<uint8_t>> before;
                const bool done = fail_twice(op.run, fail, disk_still_fails, before);
                const std::string what = std::string(op.name) + " failing at step " + std::to_string(fail) +
                                         (disk_still_fails ? ", the disk still failing" : ", the disk mended");
                if (done) {
                    SetSlotRollbackFailureForTests(false);
                    break;
                }
                if (!exists(marker)) {
                    SetSlotRollbackFailureForTests(false);
                    continue;
                }
                ++past_marker;
                if (disk_still_fails) {
                    const auto standing = snapshot();
                    EXPECT_FALSE(CopySaveSlot(3, 5)) << what;
                    EXPECT_FALSE(SwapSaveSlots(3, 5)) << what;
                    EXPECT_FALSE(DeleteSaveSlot(op.held)) << what;
                    Script::SetVar("Alpha", 99);
                    ASSERT_EQ(SaveGame(L"Later", "here", false, false, 0), 0);
                    EXPECT_EQ(SaveGameData(kSaveIdBase + op.held, true), 2) << what << ": a held slot";
                    EXPECT_EQ(snapshot(), standing) << what;
                    EXPECT_EQ(SaveGameData(kSaveIdBase + 3, true), 0) << what << ": a slot it does not hold";
                    SetSlotRollbackFailureForTests(false);
                    // A new start.
                    ResetSaveSlots();
                    RestoreInterruptSave();
                    EXPECT_EQ(held_files(), before) << what;
                } else {
                    // The next copy puts the held slots back first, then copies.
                    EXPECT_TRUE(CopySaveSlot(3, 5)) << what;
                    EXPECT_EQ(held_files(), before) << what;
                    EXPECT_EQ(read_bytes(SaveSlotFilePath(3, L".dat")), read_bytes(SaveSlotFilePath(5, L".dat")))
                        << what;
                    ResetSaveSlots();
                    RestoreInterruptSave();
                    EXPECT_EQ(held_files(), before) << what << ", after a new start";
                }
                EXPECT_FALSE(exists(marker)) << what;
            }
            EXPECT_GT(past_marker, 0) << op.name;
        }
    }
}

// A start that finds the undo marker but cannot read it yet (another program holds it) leaves the
// marker and its backups alone; the start after it puts the slots back.
TEST_F(Thumbnails, AMarkerThatCannotBeReadKeepsItsBackups)
{
    const std::wstring marker = SaveSlotFilePath(kStagingFileNumber, L".undo");
    for (const Operation& op : kOperations) {
        std::map<std::wstring, std::vector<uint8_t>> before;
        for (int fail = 1; fail < 20 && !exists(marker); ++fail)
            fail_twice(op.run, fail, false, before);
        ASSERT_TRUE(exists(marker)) << op.name;
        const auto standing = snapshot();
        HANDLE held = CreateFileW(marker.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE) << op.name;
        ResetSaveSlots();
        RestoreInterruptSave();
        CloseHandle(held);
        EXPECT_EQ(snapshot(), standing) << op.name << ": nothing is touched";
        ResetSaveSlots();
        RestoreInterruptSave();
        EXPECT_EQ(snapshot(), before) << op.name;
        EXPECT_FALSE(exists(marker)) << op.name;
        clear_folder();
    }
}

TEST_F(Thumbnails, AnOperationStoppedAtAnyStepRecoversToOldOrNewBytes)
{
    for (const Operation& op : kOperations) {
        for (int stop = 1;; ++stop) {
            fresh_two_slots();
            const auto before = snapshot();
            SetSlotOperationStopForTests(0);
            ASSERT_TRUE(op.run()) << op.name;
            const auto after = snapshot();
            const int steps = SlotOperationStepsForTests();
            if (stop > steps)
                break;
            fresh_two_slots();
            SetSlotOperationStopForTests(stop);
            op.run();
            SetSlotOperationStopForTests(0);
            // A new start.
            ResetSaveSlots();
            RestoreInterruptSave();
            const auto now = snapshot();
            EXPECT_TRUE(now == before || now == after) << op.name << " stopped before step " << stop;
            for (const auto& [name, bytes] : now)
                EXPECT_EQ(name.find(L"save112"), std::wstring::npos) << op.name << " " << stop;
        }
    }
}

} // namespace
