// The save and load menus without a device: the cards (numbering, captions, marks, which are
// enabled under each tool), the start page, page turning, the tools and the drag acting on the
// slot files, the hotkeys, the mode switch and which menus may open or close together.
#include "menus/toplevel/save_load_menu.h"
#include "tests/menus/save/save_fixture.h"
#include "tests/menus/toplevel/toplevel_fixture.h"
#include "tests/locale/language_test_support.h"

#include "menus/save/save_bindings.h"
#include "menus/save/save_menu_items.h"
#include "menus/save/thumbnails.h"
#include "menus/toplevel/system_menu.h"
#include "script/engine_functions.h"
#include "ui/menu2/menu2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using toplevel_test::g_keys;
using toplevel_test::g_sounds;

// Stands in for the real date text, so that no test depends on the time zone or the locale. The
// leading T lets a test recognise that a date came through this function.
std::wstring fixed_time(uint64_t time) { return L"T" + std::to_wstring(time % 1000); }

// Joins a toplevel stack without a device to a private save folder, so the menus work on real slot
// files. Tests call the menu's methods directly or set keys and the pointer and run a frame, then
// check both the menu's state and what the slots hold.
class SaveLoadMenu : public toplevel_test::ToplevelTest, protected save_test::save_folder_t {
protected:
    // The base comes first, then the save folder and the script state, since fill() saves script
    // state into that folder. Saving, loading and restarting all start out enabled; tests that
    // need a refusal switch a flag off themselves.
    void SetUp() override
    {
        ToplevelTest::SetUp();
        set_up(test_folder_name("menu_"));
        Script::Initialize();
        SystemFlag(kSaveEnable) = 1;
        SystemFlag(kLoadEnable) = 1;
        SystemFlag(kRestartEnable) = 1;
        // Only the images listed here exist, each with its size. Removing a name is how a test
        // makes an image missing.
        ui_test::world_t::pictures = {{L"new", SIZE{40, 16}},  {L"quick", SIZE{40, 16}},
                                      {L"save", SIZE{120, 40}}, {L"load", SIZE{120, 40}},
                                      {L"bin", SIZE{64, 64}},   {L"thumbnail_empty", SIZE{320, 180}}};
        SetSaveMenuTimeTextForTests(fixed_time);
    }
    void TearDown() override
    {
        // Open menus go first, while the save folder and the base fixture they work with still
        // exist. The time function is a global hook and must be taken out, or it would carry over
        // into other tests.
        ResetToplevelForTests();
        SetSaveMenuTimeTextForTests(nullptr);
        tear_down();
        ToplevelTest::TearDown();
    }
    // Writes a save with that caption into a slot (later writes are newer).
    void fill(int slot, const wchar_t* caption)
    {
        // Saving takes two steps: SaveGame prepares the data and SaveGameData writes it to the
        // slot. The interrupt slot needs kind 1. The order of fill() calls decides which slot is
        // the newest. A failing ASSERT leaves only this helper, not the test that called it.
        const int kind = slot == kInterruptSlot ? 1 : 0;
        ASSERT_EQ(SaveGame(caption, "here", false, false, kind), 0);
        ASSERT_EQ(SaveGameData(kSaveIdBase + slot, true), 0) << slot;
    }
    // Looks at the front of the stack each time, so it must be called again after a mode switch
    // and is null while no save or load menu is there.
    save_load_menu_t* menu() { return front_menu<save_load_menu_t>(); }
    // Only mode 1 opens the save menu; any other value opens the load menu. The sounds of opening
    // are cleared, so tests see just those of their own actions.
    save_load_menu_t* open(int mode)
    {
        EXPECT_TRUE(mode == 1 ? open_save_menu(true, true) : open_load_menu(true));
        g_sounds.clear();
        return menu();
    }
    // A slot without a card gives "?", which no expected caption matches, so a missing card cannot
    // pass for an empty one.
    std::wstring header(int slot) { return menu()->card(slot) ? menu()->card(slot)->texts[kCardHeader].text : L"?"; }
    // False for a slot without a card as well as for a disabled card.
    bool enabled(int slot) { return menu()->card(slot) && menu()->card(slot)->enabled; }
    // Answers the question box on top of the stack.
    void answer(int result)
    {
        // Finishes the box directly with the given result, without keys or cursor, so a test can
        // give any answer at once.
        auto* box = front_menu<messagebox_t>();
        ASSERT_NE(box, nullptr) << "no question";
        box->finish(result);
    }
    // Holds the button rows after the text lines, since rows() lists both, and is empty when no
    // question is open. That lets callers check the size before indexing.
    std::vector<std::wstring> question_lines()
    {
        std::vector<std::wstring> lines;
        if (front_menu<messagebox_t>())
            lines = rows();
        return lines;
    }
    // One frame of the menus' own work (keys, pointer, drag).
    void frame() { menu2::CAdvancables::GetInstance().AdvanceAll(1.0 / 60.0); }
    bool file(int slot) { return save_test::exists(SaveSlotFilePath(slot, L".dat")); }
};

TEST_F(SaveLoadMenu, CardsAreNumberedDownTheLeftColumnFirst)
{
    fill(2, L"Third");
    fill(6, L"Seventh");
    save_load_menu_t* m = open(1);
    ASSERT_NE(m, nullptr);
    menu2::CMenu2* grid = m->page_grid(0);
    ASSERT_NE(grid, nullptr);
    // Indexed by column first, as the grid's cells are: slot = 5 x column + row on page 0, so {1,
    // 2} is slot 7.
    const std::int32_t expected[2][5] = {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}};
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 5; ++row) {
            const menu2::CMenu2Item* item = grid->GetItem({column, row});
            ASSERT_NE(item, nullptr);
            // The default of -1 is no slot number, so an item without a value fails here and
            // cannot pass as slot 0.
            EXPECT_EQ(item->value.as_int(-1), expected[column][row]);
        }
    // Slots count from 0 but the cards show them from 1, in three digits.
    EXPECT_EQ(m->card(0)->texts[kCardNumber].text, L"001");
    EXPECT_EQ(m->card(9)->texts[kCardNumber].text, L"010");
    EXPECT_EQ(header(2), L"Third");
    EXPECT_EQ(header(6), L"Seventh");
    EXPECT_EQ(header(3), L"No data");
    EXPECT_TRUE(m->card(2)->valid);
    EXPECT_FALSE(m->card(3)->valid);
    // rfind with position 0 tests for a prefix: it can match only at the very start.
    EXPECT_TRUE(m->card(2)->texts[kCardDate].text.rfind(L"T", 0) == 0) << "dates come through the seam";
    EXPECT_TRUE(m->card(3)->texts[kCardDate].text.empty());
    EXPECT_NE(m->card(3)->thumbnail, nullptr) << "an empty card shows thumbnail_empty";
}

TEST_F(SaveLoadMenu, MarksQuickAndNewestAndLabelsOnlyWithoutImages)
{
    fill(3, L"Older");
    fill(57, L"Newest");
    // Slots 0 and 101 are written after 57 on purpose. If write time alone decided, one of them
    // would be the newest.
    fill(0, L"Quick, later still");
    fill(101, L"Ring");
    save_load_menu_t* m = open(0);
    EXPECT_EQ(m->newest_slot(), 57) << "the quick slot never counts as the newest";
    EXPECT_EQ(m->newest_auto_slot(), 101);
    // The menu opens on the newest numbered save: 57 / 10 is page 5. The autosave ring has its own
    // newest and does not draw the menu to page 10.
    EXPECT_EQ(m->current_page(), 5);
    m->show_page(0);
    EXPECT_EQ(m->card(0)->mark, kMarkQuick);
    EXPECT_EQ(m->card(3)->mark, kMarkPlain);
    EXPECT_EQ(m->card(0)->texts[kCardLabel].text, L"") << "the mark image shows instead";
    m->show_page(5);
    EXPECT_EQ(m->card(57)->mark, kMarkNew);
    m->show_page(10);
    EXPECT_EQ(m->card(101)->mark, kMarkNew);
    close_all_toplevel_menus();

    // The menu is closed before the images are removed and opened again afterwards, so its cards
    // are built without them and must fall back to words.
    ui_test::world_t::pictures.erase(L"new");
    ui_test::world_t::pictures.erase(L"quick");
    m = open(0);
    EXPECT_EQ(m->card(57)->texts[kCardLabel].text, L"New");
    m->show_page(0);
    EXPECT_EQ(m->card(0)->texts[kCardLabel].text, L"Quick");
    EXPECT_EQ(m->card(3)->texts[kCardLabel].text, L"");
}

TEST_F(SaveLoadMenu, StartPage)
{
    save_load_menu_t* m = open(1);
    EXPECT_EQ(m->current_page(), 0) << "no saves at all";
    EXPECT_EQ(header(0), L"No data");
    close_all_toplevel_menus();

    fill(0, L"Only the quick save");
    EXPECT_EQ(open(1)->current_page(), 0);
    close_all_toplevel_menus();

    fill(23, L"Page three");
    // Writing slot 0 last makes it the most recent file, yet the page still follows slot 23, and
    // 23 / 10 is page 2.
    fill(0, L"Quick again");
    EXPECT_EQ(open(1)->current_page(), 2) << "slot 0 is never the newest";
    close_all_toplevel_menus();

    // The interrupt save does count when it is the latest. Slot 110 lies on page 11, which only
    // the load menu has; the save menu is held to its last page, 9.
    fill(kInterruptSlot, L"Suspended");
    EXPECT_EQ(open(0)->current_page(), 11) << "the load menu's Suspend page";
    EXPECT_EQ(menu()->tabs, 12);
    close_all_toplevel_menus();
    EXPECT_EQ(open(1)->current_page(), 9) << "the save menu has ten pages";
}

TEST_F(SaveLoadMenu, EnabledCardsPerTool)
{
    // valid says that the slot holds a readable save and usable is what the menu's own mode
    // allows. Without a tool only usable decides; with a tool the slot's range and its data do.
    struct row_t {
        int tool, slot;
        bool valid, usable, enabled;
    } rows[] = {
        {kToolNone, 5, false, true, true},       {kToolNone, 5, true, false, false},
        {kToolCopySource, 5, true, true, true},  {kToolCopySource, 105, true, true, true},
        {kToolCopySource, 110, true, true, false}, {kToolCopySource, 5, false, true, false},
        {kToolMoveSource, 99, true, true, true}, {kToolMoveSource, 100, true, true, false},
        {kToolDelete, 99, true, true, true},     {kToolDelete, 110, true, true, true},
        {kToolDelete, 104, true, true, false},   {kToolDelete, 4, false, true, false},
        {kToolCopyTarget, 4, false, true, true}, {kToolCopyTarget, 4, true, true, true},
        {kToolCopyTarget, 100, false, true, false}, {kToolMoveTarget, 99, false, false, true},
        {kToolMoveTarget, 110, true, true, false},
    };
    // The rows sit on the borders: slot 99 can be moved and 100 cannot, 110 can be deleted but not
    // copied, and 104 can be copied from but not deleted. As a target, a slot below 100 is enabled
    // even when it is empty or not usable.
    for (const row_t& r : rows)
        EXPECT_EQ(SaveCardEnabled(r.tool, r.slot, r.valid, r.usable), r.enabled)
            << "tool " << r.tool << " slot " << r.slot << " valid " << r.valid;
}

TEST_F(SaveLoadMenu, SaveMenuNeverEnablesAutoCardsTheLoadMenuDoesWithData)
{
    fill(4, L"Four");
    fill(102, L"Ring");
    fill(kInterruptSlot, L"Suspended");
    save_load_menu_t* m = open(0);
    m->show_page(0);
    EXPECT_TRUE(enabled(4));
    EXPECT_FALSE(enabled(5)) << "an empty slot cannot be loaded";
    m->show_page(10);
    EXPECT_TRUE(enabled(102));
    EXPECT_FALSE(enabled(103));
    m->show_page(11);
    EXPECT_TRUE(enabled(kInterruptSlot));
    // Page 11 has ten cells like the others but only its first stands for a slot, so the rest are
    // neither enabled nor numbered.
    EXPECT_FALSE(enabled(111)) << "the cells after slot 110 are blank";
    EXPECT_TRUE(m->card(111)->texts[kCardNumber].text.empty());
    close_all_toplevel_menus();

    m = open(1);
    m->show_page(0);
    EXPECT_TRUE(enabled(5)) << "an empty slot can be saved into";
    // Autosave cards are kept out of the save menu by having no page at all, so there is no grid
    // to ask for.
    EXPECT_EQ(m->page_grid(10), nullptr) << "the save menu has no Auto page";
}

TEST_F(SaveLoadMenu, PageTurningWrapsOrStopsAndHotkeysCountAfterRelease)
{
    // The last argument marks a repeated input. A first press wraps from page 0 to 9, while a held
    // key stays at 0 and does not race round the pages.
    EXPECT_EQ(TurnPage(0, -1, 10, false), 9);
    EXPECT_EQ(TurnPage(0, -1, 10, true), 0);
    EXPECT_EQ(TurnPage(9, 1, 10, false), 0);
    EXPECT_EQ(TurnPage(11, 1, 12, true), 11);
    // The first and last page are special step values and not distances, so the result does not
    // depend on the page the turn starts from.
    EXPECT_EQ(TurnPage(4, save_load_menu_t::kLastPage, 12, false), 11);
    EXPECT_EQ(TurnPage(4, save_load_menu_t::kFirstPage, 12, false), 0);

    g_keys['3'] = true; // held while the menu opens
    save_load_menu_t* m = open(0);
    frame();
    EXPECT_EQ(m->current_page(), 0) << "a key held at opening counts only after its release";
    g_keys['3'] = false;
    frame();
    g_keys['3'] = true;
    frame();
    // The digit keys follow the tab numbers, which count from 1: '3' is index 2, and '0' further
    // down is the tenth tab, index 9.
    EXPECT_EQ(m->current_page(), 2);
    g_keys['3'] = false;
    g_keys[VK_OEM_MINUS] = true;
    frame();
    EXPECT_EQ(m->current_page(), 10) << "minus is the eleventh tab";
    g_keys[VK_OEM_MINUS] = false;
    frame();
    m->show_page(11);
    // The cursor is put on a cell other than the first, so that carrying it over to the new page
    // can be told from a reset.
    m->page_grid(11)->SetCursor({1, 2}, false);
    m->turn_page(1, false, false);
    EXPECT_EQ(m->current_page(), 0) << "wraps to the first page";
    EXPECT_EQ(m->page_grid(0)->GetCursor(), (menu2::GridT{1, 2})) << "the cursor keeps its cell";
    m->turn_page(-1, true, false);
    EXPECT_EQ(m->current_page(), 0) << "a repeated input stops at the ends";
    close_all_toplevel_menus();

    m = open(1);
    // One frame with no key down comes first. Otherwise '0' would count as held since the opening
    // and be ignored.
    frame();
    g_keys['0'] = true;
    frame();
    g_keys['0'] = false;
    frame();
    EXPECT_EQ(m->current_page(), 9);
    g_keys[VK_OEM_MINUS] = true;
    frame();
    EXPECT_EQ(m->current_page(), 9) << "the save menu has no eleventh tab";
}

TEST_F(SaveLoadMenu, CopyToolChoosesSourceThenTarget)
{
    fill(1, L"Source");
    fill(3, L"Target");
    save_load_menu_t* m = open(1);
    m->show_page(0);
    m->choose_tool(kToolCopySource);
    EXPECT_EQ(m->tool(), kToolCopySource);
    EXPECT_EQ(m->message_text(), L"Select the data you want to copy.");
    EXPECT_FALSE(enabled(2)) << "an empty card cannot be a source";
    // The same call has a different meaning in each state: as a source it only records the slot
    // and moves on to choosing a target. The file work happens at the second choice.
    m->choose_slot(1);
    EXPECT_EQ(m->tool(), kToolCopyTarget);
    EXPECT_EQ(m->acting_slot(), 1);
    EXPECT_EQ(m->message_text(), L"Please select a destination for copying.");
    EXPECT_TRUE(enabled(2)) << "an empty card is a destination";

    // Onto itself: the tool ends without a question.
    g_sounds.clear();
    // Source and target are the same, so there is nothing to copy. The tool ends with the cancel
    // sound instead of going back to choosing a source.
    m->choose_slot(1);
    EXPECT_EQ(m->tool(), kToolNone);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se002"}));
    EXPECT_EQ(front_menu<messagebox_t>(), nullptr);

    // Onto an empty slot: copied at once, back to choosing a source.
    m->choose_tool(kToolCopySource);
    m->choose_slot(1);
    m->choose_slot(2);
    EXPECT_TRUE(file(2));
    // After a copy the tool returns to choosing a source, so another copy can start without
    // picking the tool again.
    EXPECT_EQ(m->tool(), kToolCopySource);
    EXPECT_EQ(header(2), L"Source");

    // Onto a filled slot: asked first; N keeps it.
    m->choose_slot(1);
    m->choose_slot(3);
    // The slot about to be overwritten is named first and the source second, both with the number
    // shown on the card: slot 3 reads 004. The size check keeps the index of 2 within the vector.
    const std::vector<std::wstring> lines = question_lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], L"004 \"Target\"");
    EXPECT_EQ(lines[2], L"002 \"Source\"");
    answer(IDNO);
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(3).header), L"Target");
    // No second choice of a source is needed: answering No left the tool at its target step with
    // slot 1 still remembered.
    m->choose_slot(3);
    answer(IDYES);
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(3).header), L"Source");
    EXPECT_EQ(m->tool(), kToolCopySource);
}

TEST_F(SaveLoadMenu, AFailedCopyKeepsTheToolAndTheSource)
{
    fill(1, L"Source");
    save_load_menu_t* m = open(1);
    m->show_page(0);
    m->choose_tool(kToolCopySource);
    m->choose_slot(1);
    // The failure is switched on only around the copy itself and off again at once, because it is
    // a global setting that would affect later file work too.
    SetSlotOperationFailureForTests(1);
    g_sounds.clear();
    m->choose_slot(2);
    SetSlotOperationFailureForTests(0);
    EXPECT_EQ(g_sounds.back(), L"se003");
    // The state from before the attempt remains, so the user can try the same or another target at
    // once. The failed target must not be left with a partial save that counts as valid.
    EXPECT_EQ(m->tool(), kToolCopyTarget);
    EXPECT_EQ(m->acting_slot(), 1);
    EXPECT_FALSE(GetSaveSlotInfo(2).valid);
    EXPECT_TRUE(GetSaveSlotInfo(1).valid);
}

TEST_F(SaveLoadMenu, MoveExchangesWithoutAskingAndRefusesAutoTargets)
{
    fill(1, L"One");
    fill(8, L"Eight");
    save_load_menu_t* m = open(1);
    m->show_page(0);
    m->choose_tool(kToolMoveSource);
    EXPECT_EQ(m->message_text(), L"Select the data you want to move.");
    m->choose_slot(1);
    EXPECT_EQ(m->message_text(), L"Please select a destination.");
    // The target is filled, but the two saves change places and neither is lost. That is why a
    // move needs no question where a copy does.
    m->choose_slot(8);
    EXPECT_EQ(front_menu<messagebox_t>(), nullptr) << "no question";
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(1).header), L"Eight");
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(8).header), L"One");
    EXPECT_EQ(m->tool(), kToolMoveSource);
}

TEST_F(SaveLoadMenu, DeleteAsksAndTheKeyWorksOnSlot110)
{
    fill(4, L"Doomed");
    fill(kInterruptSlot, L"Suspended");
    save_load_menu_t* m = open(0);
    m->show_page(0);
    m->choose_tool(kToolDelete);
    EXPECT_EQ(m->message_text(), L"Select the data you want to delete.");
    g_sounds.clear();
    // Slot 5 has no data, so the buzzer sounds and no question opens; the next choice of slot 4
    // goes straight on.
    m->choose_slot(5);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se003"})) << "an empty card";
    m->choose_slot(4);
    const std::vector<std::wstring> lines = question_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], L"005 \"Doomed\"");
    answer(IDNO);
    EXPECT_TRUE(file(4));
    m->choose_slot(4);
    answer(IDYES);
    EXPECT_FALSE(file(4));
    EXPECT_EQ(m->tool(), kToolDelete) << "the tool stays";
    // The tool buttons work as toggles, so the same call that chose Delete now ends it.
    m->choose_tool(kToolDelete);
    EXPECT_EQ(m->tool(), kToolNone) << "choosing the active tool clears it";

    // The Delete key on the interrupt save.
    m->show_page(11);
    // The interrupt slot is the first cell of page 11. The Delete key acts on the cell under the
    // cursor, so the cursor has to be placed there first.
    m->page_grid(11)->SetCursor({0, 0}, false);
    // No frame has run since the menu opened, so a key down in the first one looks the same as a
    // key held since the opening. The release and the second press make sure that the press
    // counts.
    g_keys[VK_DELETE] = true;
    frame();
    g_keys[VK_DELETE] = false;
    frame();
    g_keys[VK_DELETE] = true;
    frame();
    g_keys[VK_DELETE] = false;
    // The key needs no tool chosen beforehand: it switches to Delete and asks in one go.
    EXPECT_EQ(m->tool(), kToolDelete);
    answer(IDYES);
    EXPECT_FALSE(GetSaveSlotInfo(kInterruptSlot).valid);
    EXPECT_FALSE(file(kInterruptSlot));
}

TEST_F(SaveLoadMenu, CancelStepsBackThroughTheTools)
{
    fill(1, L"One");
    save_load_menu_t* m = open(1);
    m->show_page(0);
    m->choose_tool(kToolCopySource);
    m->choose_slot(1);
    // Cancel goes back one step at a time: from target to source, and from source to no tool.
    // Delete has a single step, so one cancel ends it.
    m->cancel();
    EXPECT_EQ(m->tool(), kToolCopySource);
    m->cancel();
    EXPECT_EQ(m->tool(), kToolNone);
    m->choose_tool(kToolMoveSource);
    m->choose_slot(1);
    m->cancel();
    EXPECT_EQ(m->tool(), kToolMoveSource);
    m->cancel();
    m->choose_tool(kToolDelete);
    m->cancel();
    EXPECT_EQ(m->tool(), kToolNone);
    // Checked before the last cancel to show that none of the earlier ones closed the menu.
    EXPECT_EQ(ToplevelMenuCount(), 1);
    m->cancel();
    EXPECT_EQ(ToplevelMenuCount(), 0) << "with no tool, cancel closes the menu";
}

TEST_F(SaveLoadMenu, DraggingMovesCopiesAutosavesAndTheBinTakesNormalSlotsOnly)
{
    // DragTool chooses the tool for a drag from the active tool and the slot. Autosaves are copied
    // so that the ring keeps its file, and an active copy tool makes the drag a copy. With Delete
    // active, a card dragged onto another is still moved.
    EXPECT_EQ(DragTool(kToolNone, 4), kToolMoveTarget);
    EXPECT_EQ(DragTool(kToolNone, 104), kToolCopyTarget) << "an autosave dragged is copied";
    EXPECT_EQ(DragTool(kToolCopySource, 4), kToolCopyTarget);
    EXPECT_EQ(DragTool(kToolDelete, 4), kToolMoveTarget);

    fill(1, L"One");
    fill(7, L"Seven");
    fill(103, L"Ring");
    save_load_menu_t* m = open(0);
    m->show_page(0);
    EXPECT_FALSE(m->begin_drag(kInterruptSlot)) << "the interrupt save cannot be dragged";
    ASSERT_TRUE(m->begin_drag(1));
    g_sounds.clear();
    // The buzzer is the only effect: the drag of slot 1 goes on, as the drop on slot 7 right after
    // it shows.
    m->cancel();
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se003"})) << "no cancel during a drag";
    m->drop_on_slot(7);
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(7).header), L"One");
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(1).header), L"Seven");
    EXPECT_EQ(m->tool(), kToolNone) << "the tool before the drag comes back";

    m->show_page(10);
    ASSERT_TRUE(m->begin_drag(103));
    // The carried slot is remembered by number and not by its card, so the page may change between
    // picking up and dropping.
    m->show_page(0);
    m->drop_on_slot(5);
    EXPECT_TRUE(GetSaveSlotInfo(5).valid);
    EXPECT_TRUE(GetSaveSlotInfo(103).valid) << "copied, not moved";

    ASSERT_TRUE(m->begin_drag(103));
    g_sounds.clear();
    // The bin refuses an autosave before any question is asked, in line with the Delete tool,
    // which does not enable slots 100 to 109 either.
    m->drop_on_bin();
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se003"}));
    EXPECT_TRUE(GetSaveSlotInfo(103).valid);

    ASSERT_TRUE(m->begin_drag(5));
    m->drop_on_bin();
    // Dropping on the bin only opens the Delete question. The tool shows Delete while the question
    // waits and returns to none once it is answered.
    EXPECT_EQ(m->tool(), kToolDelete);
    answer(IDYES);
    EXPECT_FALSE(GetSaveSlotInfo(5).valid);
    EXPECT_EQ(m->tool(), kToolNone);

    ASSERT_TRUE(m->begin_drag(1));
    g_sounds.clear();
    m->drop_elsewhere();
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se002"}));
    // A drag source of -1 means that nothing is carried.
    EXPECT_EQ(m->drag_source(), -1);
}

TEST_F(SaveLoadMenu, ThePointerDragsACardAfterSixteenPixels)
{
    fill(0, L"Zero");
    fill(9, L"Nine");
    save_load_menu_t* m = open(1);
    m->show_page(0);
    // Card of slot 0 at (255, 115), 450 x 110; slot 9 in the right column's last row.
    set_pointer(300, 150);
    // The button goes down at (300, 150), inside the card of slot 0, and distance counts from
    // there. (310, 155) is about 11 pixels away and starts nothing; (320, 160) is about 22 away
    // and does.
    g_keys[VK_LBUTTON] = true;
    frame();
    set_pointer(310, 155);
    frame();
    EXPECT_EQ(m->drag_source(), -1) << "not yet 16 pixels";
    set_pointer(320, 160);
    frame();
    EXPECT_EQ(m->drag_source(), 0);
    // The right column starts at 255 + 450 = 705 and the last row at 115 + 440 = 555, so (805,
    // 605) is well inside the card of slot 9.
    set_pointer(255 + 450 + 100, 115 + 4 * 110 + 50);
    frame();
    // Letting the button go is the drop. No tool was active, so the drag is a move and the two
    // filled slots exchange their saves.
    g_keys[VK_LBUTTON] = false;
    frame();
    EXPECT_EQ(m->drag_source(), -1);
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(9).header), L"Zero");
    EXPECT_EQ(SaveHeaderCaption(GetSaveSlotInfo(0).header), L"Nine");
}

TEST_F(SaveLoadMenu, ModeSwitchFollowsTheSystemFlags)
{
    fill(12, L"Twelve");
    SystemFlag(kLoadEnable) = 0;
    save_load_menu_t* m = open(1);
    // The switch is offered although loading is off: the system flag is looked at only when the
    // mode is chosen, and then a notice explains the refusal.
    EXPECT_TRUE(m->switch_allowed()) << "asked for by the script";
    m->choose_mode(0);
    EXPECT_EQ(front_menu<messagebox_t>() != nullptr, true);
    // The notice has no button row, as an MB_OK box has none, so this one line is everything
    // rows() returns.
    EXPECT_EQ(question_lines(), (std::vector<std::wstring>{L"No loading allowed."}));
    answer(IDOK);
    EXPECT_EQ(menu(), m) << "the save menu stays";

    SystemFlag(kLoadEnable) = 1;
    m->show_page(1);
    m->page_grid(1)->SetCursor({1, 1}, false);
    m->choose_mode(0);
    // Looked up anew because the front menu is now the load menu; m must not be used from here on.
    // The count of 1 shows that it replaced the save menu and was not stacked on it.
    save_load_menu_t* load = menu();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->mode(), 0u);
    EXPECT_EQ(ToplevelMenuCount(), 1);
    EXPECT_EQ(load->current_page(), 1) << "the page the save menu showed";
    EXPECT_EQ(load->page_grid(1)->GetCursor(), (menu2::GridT{1, 1}));
    EXPECT_EQ(load->layer(), 0);
    // Page 3 is shown first and the Auto page second. The save menu has no page 10, so it falls
    // back to the last page that both menus share.
    load->show_page(3);
    load->show_page(10);
    load->choose_mode(1);
    save_load_menu_t* save = menu();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->mode(), 1u);
    EXPECT_EQ(save->current_page(), 3) << "the last numbered page the load menu showed";
}

TEST_F(SaveLoadMenu, OpeningAndClosingWithTheSystemLayer)
{
    // The second argument asks for the mode switch. It is false here, so switch_allowed() must be
    // false for a menu opened by a script, whatever the system flags say.
    EXPECT_TRUE(open_save_menu(true, false));
    EXPECT_FALSE(open_save_menu(true, false)) << "a script's save menu is open";
    EXPECT_FALSE(open_load_menu(true));
    EXPECT_FALSE(can_toggle_system_menu());
    EXPECT_TRUE(is_save_load_menu_open());
    EXPECT_TRUE(is_script_save_load_menu_open());
    EXPECT_NE(find_script_save_load_menu(1), nullptr);
    EXPECT_EQ(find_script_save_load_menu(0), nullptr);
    EXPECT_FALSE(menu()->switch_allowed()) << "not asked for and not of the system layer";

    // The system menu's Save is allowed beside it and closes with the system layer.
    ASSERT_TRUE(open_system_menu());
    ASSERT_TRUE(open_system_save_load_menu(1));
    // The three are the script's save menu, the system menu and the system menu's own save menu.
    EXPECT_EQ(ToplevelMenuCount(), 3);
    EXPECT_TRUE(menu()->switch_allowed()) << "the system layer may switch when loading is allowed";
    EXPECT_TRUE(close_system_menu(false));
    // Closing the system layer takes two of the three menus with it. Menus of layer 0 belong to
    // the script and must outlive it.
    EXPECT_EQ(ToplevelMenuCount(), 1) << "the script's save menu stays";
    EXPECT_EQ(menu()->layer(), 0);
    close_all_toplevel_menus();
    EXPECT_FALSE(is_save_load_menu_open());
}

TEST_F(SaveLoadMenu, SavingFromTheSystemMenuClosesTheLayer)
{
    ASSERT_TRUE(open_system_menu());
    ASSERT_TRUE(open_system_save_load_menu(1));
    save_load_menu_t* m = menu();
    m->show_page(0);
    // The game data must be prepared before a slot is chosen, because choosing one writes what
    // SaveGame has set up.
    ASSERT_EQ(SaveGame(L"Now", "here", false, false, 0), 0);
    // Slot 7 is empty, so the save is written at once, without a question about overwriting.
    m->choose_slot(7);
    EXPECT_TRUE(file(7));
    EXPECT_FALSE(is_system_menu_open()) << "the system layer closed";
    EXPECT_FALSE(is_save_load_menu_open());
    auto* notice = front_menu<messagebox_t>();
    // The notice is opened along with the closing of the layer, so it has to survive that closing.
    ASSERT_NE(notice, nullptr) << "the notice shows";
}

TEST_F(SaveLoadMenu, TheLoadMenuAsksAndLoads)
{
    Script::SetVar("Alpha", 5);
    fill(7, L"Seven");
    // The variable is changed after saving, so finding 5 at the end proves that the value came
    // from slot 7.
    Script::SetVar("Alpha", 9);
    save_load_menu_t* m = open(0);
    EXPECT_EQ(m->current_page(), 0);
    m->choose_slot(7);
    // The slot is remembered while the question is open; nothing is loaded until Yes is answered,
    // which also closes the menus.
    EXPECT_EQ(m->loading_slot(), 7);
    answer(IDYES);
    EXPECT_EQ(Script::GetVar("Alpha"), 5);
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(SaveLoadMenu, RefusalsPlayTheBuzzerAndChangeNothing)
{
    fill(1, L"One");
    save_load_menu_t* m = open(1);
    menu2::CMenu2& tabs = *m->grid();
    // The menu's own grid is the row of tabs, addressed as {page, 0}. The save menu has pages 0 to
    // 9, so column 12 has no page behind it.
    const menu2::GridT past{12, 0};
    g_sounds.clear();
    m->on_decide(tabs, true, &past, false);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se003"})) << "a tab past the last page";
    EXPECT_EQ(m->current_page(), 0);
    const menu2::GridT third{2, 0};
    g_sounds.clear();
    // The same call with a tab that exists turns to page 2 with the decide sound, so the refusal
    // above was due to the column alone.
    m->on_decide(tabs, true, &third, false);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se001"}));
    EXPECT_EQ(m->current_page(), 2);

    // Choosing the menu's own mode with no tool, a tool while a card is carried.
    g_sounds.clear();
    m->choose_mode(1);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se003"}));
    m->show_page(0);
    ASSERT_TRUE(m->begin_drag(1));
    g_sounds.clear();
    // A tool cannot be changed while a card is carried, since the drag has set aside the earlier
    // tool and will bring it back at the drop.
    m->choose_tool(kToolDelete);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se003"}));
    EXPECT_EQ(m->tool(), kToolNone);
    m->drop_elsewhere();

    // Choosing the own mode while a tool is active clears the tool.
    m->choose_tool(kToolMoveSource);
    g_sounds.clear();
    // With a tool active this call has something to do, so it sounds as a decision and not as a
    // refusal like the same call above.
    m->choose_mode(1);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se001"}));
    EXPECT_EQ(m->tool(), kToolNone);

    // A move to an autosave slot ends the tool with the buzzer.
    m->choose_tool(kToolMoveSource);
    // The move tool is already at its target step with slot 1 when the drag begins. After the
    // refused drop both the step and the source must return, not just the tool's first step.
    m->choose_slot(1);
    g_sounds.clear();
    ASSERT_TRUE(m->begin_drag(1));
    m->drop_on_slot(104);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se003"}));
    EXPECT_TRUE(GetSaveSlotInfo(1).valid);
    EXPECT_FALSE(GetSaveSlotInfo(104).valid);
    EXPECT_EQ(m->tool(), kToolMoveTarget) << "the tool before the drag comes back";
    EXPECT_EQ(m->acting_slot(), 1) << "with its source";
}

TEST_F(SaveLoadMenu, ScriptsOpenTheMenusWithCheckedArguments)
{
    // A static initialiser runs once in the process, so the bindings are not installed again if
    // the test is repeated.
    static const bool installed = (InstallSaveBindings(), true);
    (void)installed;
    lua_State* L = state();
    ASSERT_NE(L, nullptr);
    RegisterScriptFunctions(L);
    auto run = [L](const char* code) {
        // The stack is emptied before every run, so index -1 is this run's result or its error
        // message. Failing to compile and failing to run end in the same "error: " text, and a nil
        // result reads as "false".
        lua_settop(L, 0);
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            return std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
        return std::string(lua_toboolean(L, -1) ? "true" : "false");
    };
    EXPECT_NE(run("return _SaveMenu('yes')").find("error in function '_SaveMenu'"), std::string::npos);
    EXPECT_NE(run("return _LoadMenu(1)").find("error in function '_LoadMenu'"), std::string::npos);
    // Arguments are checked before anything opens, so a rejected call leaves no menu behind.
    EXPECT_EQ(ToplevelMenuCount(), 0);
    EXPECT_EQ(run("return _SaveMenu(true)"), "true");
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->mode(), 1u);
    EXPECT_EQ(menu()->layer(), 0);
    EXPECT_TRUE(menu()->switch_allowed());
    // An open menu is an ordinary refusal and returns false, whereas a wrong argument type raises
    // a script error.
    EXPECT_EQ(run("return _LoadMenu()"), "false") << "a script's menu is open";
    close_all_toplevel_menus();
    EXPECT_EQ(run("return _LoadMenu()"), "true");
    EXPECT_EQ(menu()->mode(), 0u);
    // Leaving the argument out means the same as false: the player cannot switch modes.
    EXPECT_FALSE(menu()->switch_allowed());
}

} // namespace

// A save file cut short shows as damaged on its card, in the game's language: the English text
// without a language file, the language file's save text where it has one.
TEST_F(SaveLoadMenu, ADamagedCardSpeaksTheGamesLanguage)
{
    const std::wstring data = SaveSlotFilePath(2, L".dat");
    // The file is written directly and not through fill(), so the folder has to be made here
    // first.
    std::filesystem::create_directories(std::filesystem::path(data).parent_path());
    // The length is given because the data contains zero bytes; built from the literal alone, the
    // string would end at the first of them.
    marovel::test::write_bytes(data, std::string("ZF\x10\x27\x00\x00\x78\x9c\x63\x60\x60\x60", 12));
    struct case_t {
        const char* name;
        std::optional<std::string> translated;
        std::wstring shown;
    };
    for (const case_t& c : std::vector<case_t>{{"no language file", std::nullopt, L"Damaged data"},
                                               {"a translated save text", "Kaputt", L"Kaputt"}}) {
        const std::wstring folder = marovel::test::scratch_folder(L"damaged_card_language");
        nlohmann::json document = marovel::test::english_document();
        // Replaces the saveload part of the English document with a single text. The entry is
        // added only for the translated case, so the other pass shows what appears without it.
        if (c.translated)
            document["saveload"] = {{"62", *c.translated}};
        marovel::test::write_document(folder, L"lang_en-US.bin", document);
        // The language is set before the menu opens, so that the cards are filled with its texts.
        marovel::test::use_language_folder(folder);
        // The 2 is a mode here and not a slot: anything other than 1 opens the load menu. The
        // damaged file happens to be in slot 2 as well.
        ASSERT_NE(open(2), nullptr) << c.name;
        EXPECT_EQ(header(2), c.shown) << c.name;
        // An empty neighbour keeps its usual text, so the damaged text belongs to the broken file
        // and not to every slot without a valid save.
        EXPECT_EQ(header(3), L"No data") << c.name;
        // Drops the menu so that the next pass builds its cards again in the new language.
        ResetToplevelForTests();
    }
    // The language is shared by the whole process, so it is put back for the tests that follow.
    marovel::test::restore_language_state();
}
