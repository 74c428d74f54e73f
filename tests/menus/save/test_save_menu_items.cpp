// The window menu's slot items on a real menu: texts, grey items and the default items.
#include "menus/save/save_menu_items.h"

#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"
#include "menus/system_menus.h"
#include "script/script_engine.h"
#include "tests/menus/save/save_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Holds a real menu tree whose item ids are a base plus the slot number, so a test calls
// UpdateSaveMenuItems and reads the result back by id through text() and state().
class SaveMenuItems : public save_test::SaveFolder {
protected:
    void SetUp() override
    {
        SaveFolder::SetUp();
        // A fixed time text keeps the expected item texts independent of the clock.
        SetSaveMenuTimeTextForTests([](uint64_t) { return std::wstring(L"DATE TIME"); });
        // Like the game's: File > Load > groups of slot items, Load > Auto > ring and suspend data,
        // File > Save > groups.
        bar_ = CreateMenu();
        HMENU file = CreatePopupMenu(), load = CreatePopupMenu(), save = CreatePopupMenu();
        HMENU load_group = CreatePopupMenu(), auto_group = CreatePopupMenu(), save_group = CreatePopupMenu();
        for (int slot = 0; slot < 100; ++slot) {
            AppendMenuW(load_group, MF_STRING, UINT_PTR(kLoadIdBase + slot), L"x");
            AppendMenuW(save_group, MF_STRING, UINT_PTR(kSaveIdBase + slot), L"x");
        }
        // The ring slots 100 to 109 appear under Load only; no item in this menu carries a save id
        // for them.
        for (int slot = 100; slot < 110; ++slot)
            AppendMenuW(auto_group, MF_STRING, UINT_PTR(kLoadIdBase + slot), L"x");
        AppendMenuW(auto_group, MF_STRING, UINT_PTR(kLoadIdBase + 110), L"&Suspend Data");
        AppendMenuW(load, MF_POPUP, UINT_PTR(load_group), L"Load Items");
        AppendMenuW(load, MF_POPUP, UINT_PTR(auto_group), L"Auto");
        AppendMenuW(save, MF_POPUP, UINT_PTR(save_group), L"Save Items");
        AppendMenuW(file, MF_POPUP, UINT_PTR(load), L"&Load");
        AppendMenuW(file, MF_POPUP, UINT_PTR(save), L"&Save");
        AppendMenuW(file, MF_STRING, 41003, L"E&xit");
        AppendMenuW(bar_, MF_POPUP, UINT_PTR(file), L"&File");
        // A stale default from an earlier call.
        SetMenuDefaultItem(load_group, UINT(kLoadIdBase + 4), FALSE);
    }
    void TearDown() override
    {
        // DestroyMenu is recursive, so the popups attached with MF_POPUP go with the bar and need
        // no handles of their own.
        DestroyMenu(bar_);
        SetSaveMenuTimeTextForTests(nullptr);
        SaveFolder::TearDown();
    }
    // MF_BYCOMMAND also searches the submenus, so the bar's handle reaches every nested item. An
    // id that is not in the menu gives an empty string.
    std::wstring text(UINT id)
    {
        wchar_t buffer[256] = {};
        GetMenuStringW(bar_, id, buffer, 256, MF_BYCOMMAND);
        return buffer;
    }
    // For an id that is not in the menu GetMenuState returns -1, which has every flag bit set.
    UINT state(UINT id) { return GetMenuState(bar_, id, MF_BYCOMMAND); }
    HMENU bar_ = nullptr;
};

TEST_F(SaveMenuItems, EmptySlotsReadNoAndNothingIsTheDefault)
{
    UpdateSaveMenuItems(bar_);
    EXPECT_EQ(text(kLoadIdBase + 0), L"No");
    EXPECT_EQ(text(kSaveIdBase + 99), L"No");
    // An empty slot cannot be loaded but can be saved to, so only its load item is grey.
    EXPECT_TRUE(state(kLoadIdBase + 0) & MF_GRAYED);
    EXPECT_FALSE(state(kSaveIdBase + 0) & MF_GRAYED);
    EXPECT_EQ(text(kLoadIdBase + kInterruptSlot), L"&Suspend Data") << "the suspend data keeps its label";
    EXPECT_TRUE(state(kLoadIdBase + kInterruptSlot) & MF_GRAYED);
    // Load item 4 was made the default in SetUp: the update has to clear a default even when there
    // is no newest slot to replace it.
    for (UINT id : {UINT(kLoadIdBase + 4), UINT(kLoadIdBase + 0), UINT(kSaveIdBase + 0)})
        EXPECT_FALSE(state(id) & MF_DEFAULT) << id;
}

TEST_F(SaveMenuItems, FilledSlotsShowTimeAndCaptionAndTheNewestIsTheDefault)
{
    Script::SetVar("Alpha", 1);
    ASSERT_EQ(SaveGame(L"Forest", "here", false, false, 0), 0);
    ASSERT_EQ(SaveGameData(kSaveIdBase + 2, true), 0);
    // Slots 2 and 6 are written from the same save, so their captions match and only the later
    // write makes 6 the newest.
    ASSERT_EQ(SaveGameData(kSaveIdBase + 6, true), 0);
    ASSERT_EQ(SaveGame(L"Ring", "here", true, false, 0), 0);
    UpdateSaveMenuItems(bar_);
    EXPECT_EQ(text(kLoadIdBase + 2), L"DATE TIME Forest");
    EXPECT_EQ(text(kSaveIdBase + 2), L"DATE TIME Forest");
    EXPECT_FALSE(state(kLoadIdBase + 2) & MF_GRAYED);
    // Windows keeps one default item per popup, so the load group, the save group and the ring
    // each have their own: 6, 6 and 100.
    EXPECT_TRUE(state(kLoadIdBase + 6) & MF_DEFAULT) << "the newest player slot";
    EXPECT_TRUE(state(kSaveIdBase + 6) & MF_DEFAULT);
    EXPECT_FALSE(state(kLoadIdBase + 2) & MF_DEFAULT);
    EXPECT_FALSE(state(kLoadIdBase + 4) & MF_DEFAULT) << "the stale default is gone";
    EXPECT_TRUE(state(kLoadIdBase + 100) & MF_DEFAULT) << "the newest autosave";
    EXPECT_EQ(text(kLoadIdBase + 100), L"DATE TIME Ring");
    // With no handle the remembered menu is refreshed.
    ASSERT_TRUE(DeleteSaveSlot(6));
    UpdateSaveMenuItems(nullptr);
    EXPECT_EQ(text(kLoadIdBase + 6), L"No");
    // With slot 6 deleted, slot 2 is the only player slot left and takes the default back.
    EXPECT_TRUE(state(kLoadIdBase + 2) & MF_DEFAULT);
}

} // namespace
