// The message menu of _Message: a short text of several lines shown as a list menu that the
// player dismisses, recorded in the backlog.
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "input_audio/input/input_state.h"
#include "locale/fonts/font_desc.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/message/message_window.h"
#include "ui/legacy/menu.h"
#include "script_scene/message/script_input.h"

namespace {

void clean_input()
{
    ResetScriptWheel();
    if (DIApplication::Get())
        DIApplication::SyncKeyState(false);
}

// Returns 0 and keeps the menu while the backlog is open or input is held. Otherwise it deletes
// the menu and returns 1, after which the caller must not touch it. The previously active menu may
// have gone in the meantime, so it is checked before it is made active again.
int32_t close_menu(CMenu* menu, intptr_t previous)
{
    if (IsBacklogOpen() || GetScriptInputState().input_hold > 0)
        return 0;
    if (CMenu::Exists(menu))
        delete menu;
    auto* before = reinterpret_cast<CMenu*>(previous);
    if (before && CMenu::Exists(before))
        before->SetActive();
    return 1;
}

int32_t message_menu_callback(CMenu* menu, int32_t code, intptr_t argument, intptr_t user)
{
    switch (code) {
    case MENUCB_DECIDE:
    case MENUCB_CANCEL:
        return close_menu(menu, user);
    case MENUCB_PAGE_UP:
    case MENUCB_UP:
        // Going up from the first line opens the backlog; further down the key is left to the
        // menu.
        if (!IsBacklogOpen() && menu->selection == 0)
            ToggleBacklogFromCommand();
        return 0;
    case MENUCB_DOWN:
        // Down closes the menu once the last line is selected. With three lines, selections 0 and
        // 1 return here and selection 2 closes.
        if (menu->selection < int32_t(menu->ItemCount()) - 1)
            return 0;
        return close_menu(menu, user);
    case MENUCB_WHEEL:
        if (IsBacklogOpen() || argument == 0)
            return 0;
        // A negative argument acts like Up at the top and opens the backlog, a positive one
        // dismisses the menu from any line.
        if (argument < 0) {
            ToggleBacklogFromCommand();
            return 0;
        }
        return close_menu(menu, user);
    case MENUCB_DESTROY:
        clean_input();
        return 0;
    default:
        return 0;
    }
}

} // namespace

// Every group from an opening brace to the next closing brace goes; an opening brace without a
// closing one drops the rest.
std::wstring WithoutBracedGroups(const std::wstring& text)
{
    std::wstring out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(L'{', at);
        if (open == std::wstring::npos) {
            out.append(text, at, std::wstring::npos);
            break;
        }
        out.append(text, at, open - at);
        // Groups do not nest: the first closing brace ends the group, so "a{b{c}d}e" becomes
        // "ad}e". A closing brace without an opening one stays in the text.
        const size_t close = text.find(L'}', open + 1);
        if (close == std::wstring::npos)
            break;
        at = close + 1;
    }
    return out;
}

CMenu* ShowMessageMenu(int32_t y, const std::wstring& text, bool modal, const D3DFontDesc* font)
{
    // The line height is 1.2 times the text size, cut to a whole number: 24 gives 28.
    const int32_t h = int32_t(float(MessageBaseTextSize()) * 1.2f);
    auto* menu = new CMenu();
    // Remembered before the new menu becomes active and passed as the callback's user value, so
    // that close_menu can hand control back to it.
    CMenu* active = CMenu::GetActive();
    if (!menu->Create(y, h, message_menu_callback, reinterpret_cast<intptr_t>(active), modal ? MENU_MODAL : MENU_LOCKED))
        return nullptr;
    if (VisibleBattleRunning())
        menu->flags |= MENU_BACKDROP;
    D3DFontDesc description{};
    if (font)
        description = *font;
    else if (const D3DFontDesc* d = GetMessageFontDesc())
        description = *d;
    // Set after the font is chosen, so the message text size replaces the height of a font passed
    // in as well.
    description.logfont.lfHeight = MessageBaseTextSize();
    menu->SetFont(description);
    std::wstring log;
    size_t at = 0;
    while (at < text.size()) {
        // A slash breaks the line just as CR and LF do. The empty pieces between CR and LF or
        // between two slashes are dropped, so blank lines cannot be made this way.
        const size_t end = text.find_first_of(L"\r\n/", at);
        const std::wstring line = text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        at = end == std::wstring::npos ? text.size() : end + 1;
        if (line.empty())
            continue;
        CMenuItem item;
        if (line[0] == L'*') {
            item.flags = MENUITEM_SKIP | MENUITEM_NO_HIGHLIGHT;
            item.colour = 0xFF0090FF;
            item.text = line.substr(1);
        } else if (line[0] == L'+') {
            item.flags = MENUITEM_CENTRE | MENUITEM_NO_HIGHLIGHT;
            item.text = line.substr(1);
        } else {
            item.flags = MENUITEM_NO_HIGHLIGHT;
            item.text = line;
        }
        menu->AddItem(item);
        log += item.text + L"\n";
    }
    clean_input();
    menu->SetActive();
    // The backlog gets the lines without their marks and without braced groups, while the menu
    // items keep the braces.
    RecordLog(WithoutBracedGroups(log), L"", L"", L"");
    return menu;
}
