// The "me" menu of the title's galleries.
#include "menus/title/title_me_menu.h"

#include "foundation/files/folders.h"
#include "locale/fonts/font_desc.h"
#include "menus/title/title_draw.h"
#include "menus/title/title_names.h"
#include "menus/title/title_state.h"
#include "script_scene/message/button_bar.h"
#include "ui/legacy/menu.h"
#include "ui/ui_host.h"

namespace tovel::title {

namespace {

// Keeps the one "me" menu of the title and turns its callback events into a chosen row. OpenMeMenu
// fills the rows from the seen bits, the callback passes decide and cancel to MeMenuEvent, and the
// choice then waits in chosen until the title reads it. A menu that closes inside its own callback
// moves from menu to closed, and CollectMeMenu or ResetMeMenu deletes it later. item_index
// outlives the menu so that MeMenuName can still find the entry.
struct MeMenuState {
    CMenu* menu = nullptr;
    CMenu* closed = nullptr;  // closed from its callback, deleted at the next safe point
    int32_t count = 0;
    int32_t chosen = -1;
    bool key_held = false;
    int32_t item_index = -1;
};
MeMenuState g_me;

void delete_menu(CMenu*& menu)
{
    // A pointer whose menu no longer exists is just cleared, which avoids a second delete.
    if (menu && CMenu::Exists(menu))
        delete menu;
    menu = nullptr;
}

// Inside the callback the menu cannot delete itself: it is set aside for the title's update.
void close_from_callback()
{
    if (g_me.menu) {
        // An earlier menu still waiting here is deleted first, or its pointer would be lost.
        delete_menu(g_me.closed);
        g_me.closed = g_me.menu;
        g_me.menu = nullptr;
        if (CMenu::GetActive() == g_me.closed)
            CMenu::ReleaseActive();
    }
    g_me.count = 0;
    g_me.chosen = -1;
    g_me.key_held = true;
}

std::int32_t callback(CMenu*, std::int32_t code, std::intptr_t argument, std::intptr_t)
{
    if (code != MENUCB_DECIDE && code != MENUCB_CANCEL)
        return 0;
    int32_t row = int32_t(argument);
    bool selectable = true;
    // A row without an item stays selectable; only MENUITEM_SKIP, set for unseen scenes in
    // OpenMeMenu, refuses it.
    if (code == MENUCB_DECIDE && row >= 0 && g_me.menu) {
        if (CMenuItem* item = g_me.menu->GetItem(row))
            selectable = !(item->flags & MENUITEM_SKIP);
    }
    return MeMenuEvent(code, row, selectable);
}

}  // namespace

int32_t MeMenuEvent(int32_t event, int32_t row, bool row_selectable)
{
    if (row < 0)
        return 0;
    TitleStateData* t = TitleState();
    if (event == MENUCB_DECIDE) {
        if (!row_selectable) {
            PlaySystemSound(L"se003");
            return 0;
        }
        close_from_callback();
        // Must follow close_from_callback, which resets the choice to -1.
        g_me.chosen = row;
        PlaySystemSound(L"se001");
        if (t)
            t->left_down = true;  // the click that chose the row does not act on the title
        return 1;
    }
    if (event == MENUCB_CANCEL) {
        // The close leaves the choice at -1, so a cancel is never taken for a chosen row.
        close_from_callback();
        PlaySystemSound(L"se002");
        if (t)
            t->right_down = true;
        return 1;
    }
    return 0;
}

void ResetMeMenu()
{
    // Deletes the open menu at once, so this must not run inside the menu's callback.
    delete_menu(g_me.menu);
    delete_menu(g_me.closed);
    g_me.count = 0;
    g_me.chosen = -1;
    g_me.key_held = true;
}

void CollectMeMenu() { delete_menu(g_me.closed); }

bool OpenMeMenu(int32_t item_index, const std::vector<std::wstring>& entry_texts)
{
    const TitleNameState& names = TitleNames();
    // Stored before the checks because an entry with a single name returns early, and MeMenuName
    // still needs to know which entry it was.
    g_me.item_index = item_index;
    if (item_index < 0 || size_t(item_index) >= names.names.size())
        return false;
    std::vector<std::string> tokens = SplitTitleName(names.names[size_t(item_index)]);
    if (tokens.size() < 2) {
        g_me.chosen = 0;
        return true;
    }
    if (size_t(item_index) >= names.seen.size())
        return false;
    uint8_t bits = names.seen[size_t(item_index)];
    CloseTitleBalloon();
    ResetMeMenu();
    // Each name owns one bit of the entry's seen byte, so further names would have no state to
    // show. The previous menu is already gone by now.
    if (tokens.size() > size_t(kMaxNamesPerEntry))
        return false;
    // The fraction is cut off: a font size of 24 gives 28.8 and so rows 28 high.
    int32_t row_height = int32_t(float(ui::host().menu_font_size) * 1.2f);
    CMenu* menu = CMenu::Create(new CMenu(), MENU_UNSET, row_height, callback, 0, 0x80000000u);
    if (!menu)
        return false;
    g_me.menu = menu;
    menu->SetFrame(CreateFileName(ReadFolderTable, kReadBitmap, L"frame.png"));
    if (const D3DFontDesc* desc = GetMenuFontDesc()) {
        D3DFontDesc font = *desc;
        font.logfont.lfHeight = ui::host().menu_font_size;
        menu->SetFont(font);
    }
    for (size_t k = 0; k < tokens.size(); ++k) {
        CMenuItem row;
        // A missing text still adds a row, because the row number is also the name's position and
        // its seen bit.
        row.text = k < entry_texts.size() ? entry_texts[k] : std::wstring();
        // With bits 5 and three names, rows 0 and 2 are white and selectable, while row 1 is grey
        // and skipped.
        bool seen = (bits >> k) & 1u;
        row.colour = seen ? 0xFFFFFFFF : 0xFF808080;
        row.flags = seen ? 0 : MENUITEM_SKIP;
        menu->AddItem(row);
    }
    g_me.count = int32_t(tokens.size());
    menu->SetActive();
    return true;
}

int32_t MeMenuChoice() { return g_me.chosen; }
bool MeMenuOpen() { return g_me.menu && CMenu::Exists(g_me.menu); }
bool MeMenuKeyHeld() { return g_me.key_held; }
void ClearMeMenuKeyHeld() { g_me.key_held = false; }

std::string MeMenuName(int32_t k)
{
    const TitleNameState& names = TitleNames();
    if (g_me.item_index < 0 || size_t(g_me.item_index) >= names.names.size() || k < 0)
        return std::string();
    // Splitting the list again gives the same order as the rows, so the chosen row can be passed
    // straight in as k.
    std::vector<std::string> tokens = SplitTitleName(names.names[size_t(g_me.item_index)]);
    return size_t(k) < tokens.size() ? tokens[size_t(k)] : std::string();
}

}  // namespace tovel::title
