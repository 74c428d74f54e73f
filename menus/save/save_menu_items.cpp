// The window menu's Save and Load items: every slot's time and caption (the suspend data's item
// keeps its label), grey where nothing can be done, the newest player slot and the newest autosave
// as the default items.
#include "menus/save/save_menu_items.h"
#include "menus/save/save_slots.h"
#include "menus/system_menus.h"

#include "locale/language/localized_texts.h"
#include "locale/resource_ids.h"

#include <windows.h>

#include <string>

namespace {

HMENU g_menu = nullptr;
std::wstring (*g_time_text)(uint64_t) = nullptr;

} // namespace

std::wstring SaveTimeText(uint64_t time)
{
    if (g_time_text)
        return g_time_text(time);
    FILETIME utc{DWORD(time & 0xFFFFFFFF), DWORD(time >> 32)}, local{};
    SYSTEMTIME st{};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st))
        return std::wstring();
    wchar_t date[128] = {}, clock[128] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, clock, 128);
    return std::wstring(date) + L" " + clock;
}

namespace {

bool is_slot_command(UINT id)
{
    return (id >= UINT(kSaveIdBase) && id < UINT(kSaveIdBase + kSaveSlotCount)) ||
           (id >= UINT(kLoadIdBase) && id < UINT(kLoadIdBase + kSaveSlotCount));
}

// No slot item of the menu or of any menu below it stays the default (other menus keep theirs).
void clear_defaults(HMENU menu, int depth)
{
    if (!menu || depth > 5)
        return;
    const int count = GetMenuItemCount(menu);
    bool holds_slots = false;
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            clear_defaults(sub, depth + 1);
        else if (is_slot_command(GetMenuItemID(menu, i)))
            holds_slots = true;
    }
    if (holds_slots)
        SetMenuDefaultItem(menu, UINT(-1), FALSE);
}

// The item's state, and its text unless `text` is null.
void set_item(HMENU menu, UINT id, const std::wstring* text, bool enabled, bool is_default)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE;
    if (text) {
        info.fMask |= MIIM_STRING;
        info.dwTypeData = const_cast<wchar_t*>(text->c_str());
    }
    info.fState = (enabled ? MFS_ENABLED : MFS_GRAYED) | (is_default ? MFS_DEFAULT : 0);
    SetMenuItemInfoW(menu, id, FALSE, &info);
}

} // namespace

void UpdateSaveMenuItems(HMENU menu)
{
    if (menu)
        g_menu = menu;
    menu = g_menu;
    RescanSaveSlots(false);
    if (!menu || !IsMenu(menu))
        return;
    const int newest_normal = NewestSaveSlot(0, kNormalSlotCount);
    const int newest_auto = NewestSaveSlot(kAutoSlotFirst, kAutoSlotEnd);
    clear_defaults(menu, 0);
    const wchar_t* empty_text = get_localized_text(LocalizedTextSystem, 6);
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        const SaveSlotInfo& info = GetSaveSlotInfo(slot);
        const std::wstring text = info.valid
                                      ? SaveTimeText(info.time) + L" " + SaveHeaderCaption(info.header)
                                      : std::wstring(empty_text ? empty_text : L"No");
        const bool is_default = slot < kNormalSlotCount ? slot == newest_normal : slot == newest_auto;
        set_item(menu, UINT(kSaveIdBase + slot), &text, slot < kAutoSlotFirst, is_default);
        // The suspend data's item keeps its own label ("&Suspend Data"): a time or "No" there
        // would not say which save it loads.
        set_item(menu, UINT(kLoadIdBase + slot), slot == kInterruptSlot ? nullptr : &text, info.valid, is_default);
    }
    MENUITEMINFOW exit_item{};
    exit_item.cbSize = sizeof exit_item;
    exit_item.fMask = MIIM_BITMAP;
    exit_item.hbmpItem = HBMMENU_POPUP_CLOSE;
    SetMenuItemInfoW(menu, IDM_EXIT, FALSE, &exit_item);
}

void SetSaveMenuTimeTextForTests(std::wstring (*text)(uint64_t time)) { g_time_text = text; }
