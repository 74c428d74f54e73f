// A program killed at any step of saving: a save over an occupied slot, an autosave (with its copy
// in file 980), a copy and a swap run one after another, stopped before step N for every N until
// they finish. After each stop a new start's recovery and scan find every file with its bytes from
// before or after the operation that was running (a copy or swap all of them from one side), and
// no staging or temporary file.
#include "foundation/files/safe_save.h"
#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"
#include "script/script_engine.h"
#include "tests/menus/save/save_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using save_test::read_bytes;
using Snapshot = std::map<std::wstring, std::vector<uint8_t>>;

class SaveKill : public save_test::SaveFolder {
protected:
    void TearDown() override
    {
        SetSafeSaveStopForTests(0);
        SaveFolder::TearDown();
    }
    Snapshot snapshot()
    {
        Snapshot out;
        for (const std::wstring& name : files())
            out[name] = read_bytes(folder_ + name);
        return out;
    }
    void setup_slots()
    {
        clear_folder();
        ResetSaveSlots();
        ResetSaveImages();
        for (int slot : {5, 7, 9}) {
            Script::SetVar("Alpha", slot);
            ASSERT_EQ(SaveGame(L"Before", "here", false, false, 0), 0);
            ASSERT_EQ(SaveGameData(kSaveIdBase + slot, true), 0);
        }
        ASSERT_EQ(SaveGame(L"Ring", "here", true, false, 0), 0);
        ResetSaveSlots();
        Script::SetVar("Alpha", 99);
        ASSERT_EQ(SaveGame(L"After", "there", false, false, 0), 0);
    }
    // The operations in order; each gives whether it finished.
    static void run_all()
    {
        SaveGameData(kSaveIdBase + 5, true);
        SaveGame(L"After", "there", true, false, 0);
        CopySaveSlot(7, 5);
        SwapSaveSlots(9, 7);
    }
};

TEST_F(SaveKill, EveryStopLeavesOldOrNewBytesAndNoStagingFile)
{
    // The run without a stop: the files at each boundary and the step count reached there.
    setup_slots();
    std::vector<Snapshot> boundaries{snapshot()};
    std::vector<int> counts{0};
    SetSafeSaveStopForTests(0);
    auto mark = [&] {
        boundaries.push_back(snapshot());
        counts.push_back(SafeSaveStepsForTests());
    };
    SaveGameData(kSaveIdBase + 5, true);
    mark();
    SaveGame(L"After", "there", true, false, 0);
    mark();
    ASSERT_TRUE(CopySaveSlot(7, 5));
    mark();
    ASSERT_TRUE(SwapSaveSlots(9, 7));
    mark();
    const int total = counts.back();
    ASSERT_GT(total, 20);
    for (int stop = 1; stop <= total; ++stop) {
        setup_slots();
        SetSafeSaveStopForTests(stop);
        run_all();
        SetSafeSaveStopForTests(0);
        ResetSaveSlots();
        RestoreInterruptSave();
        RescanSaveSlots(true);
        // The operation that was running when the program stopped.
        size_t op = 1;
        while (op + 1 < counts.size() && counts[op] < stop)
            ++op;
        const Snapshot now = snapshot();
        const Snapshot& before = boundaries[op - 1];
        const Snapshot& after = boundaries[op];
        std::map<std::wstring, bool> names;
        for (const auto* s : {&now, &before, &after})
            for (const auto& [name, bytes] : *s)
                names[name] = true;
        for (const auto& [name, unused] : names) {
            EXPECT_EQ(name.find(L"save112"), std::wstring::npos) << "stop " << stop;
            EXPECT_NE(name.substr(0, 3), L"QUI") << "stop " << stop;
            auto value = [&](const Snapshot& s) -> std::optional<std::vector<uint8_t>> {
                const auto found = s.find(name);
                return found == s.end() ? std::nullopt : std::optional(found->second);
            };
            EXPECT_TRUE(value(now) == value(before) || value(now) == value(after))
                << "stop " << stop << " (operation " << op << "): " << std::string(name.begin(), name.end());
        }
        // A copy or a swap is all or nothing over its slots.
        if (op >= 3) {
            EXPECT_TRUE(now == before || now == after) << "stop " << stop << " (operation " << op << ")";
        }
        for (int slot : {5, 7, 9})
            EXPECT_TRUE(GetSaveSlotInfo(slot).valid) << "stop " << stop << " slot " << slot;
    }
}

} // namespace
