// The in-game system menu.
#include "menus/toplevel/system_menu.h"

#include "menus/system_menus.h"

#include "graphics/d3d_app.h"
#include "locale/language/localized_texts.h"
#include "script_scene/system_flags.h"
#include "ui/menu2/menu2.h"

#include <windows.h>

#include <algorithm>

namespace {

// Builds the system menu's rows and turns the chosen one into an action. Each row carries one of
// these values, which on_decide reads back to open the save or load menu, close the layer or post
// a command to the main window. Posted commands can come back through handle_message, which passes
// them on, or clears the menus first for the settings. The screen mode label is chosen when the
// menu is built and again whenever the mode message arrives.
enum : std::int32_t {
    kRowSave = 1,
    kRowLoad = 2,
    kRowBack = 3,
    kRowScreenMode = 4,
    kRowSettings = 5,
    kRowTitle = 7,
    kRowExit = 8,
};

constexpr int kSwitchModeCommand = 41004;
constexpr int kReturnToTitleCommand = 41002;
constexpr int kSettingsCommand = 41050;

const wchar_t* text_or_empty(std::uint32_t index)
{
    const wchar_t* text = get_localized_text(LocalizedTextSystem, index);
    return text ? text : L"";
}

// A host without this entry counts as windowed, the same rule post_quit follows.
bool windowed() { return !toplevel_host().windowed || toplevel_host().windowed(); }

std::uint32_t mode_text() { return windowed() ? 123 : 122; }

void post(unsigned message, WPARAM wparam)
{
    if (HWND window = D3D_GetMainWindow())
        PostMessageW(window, message, wparam, 0);
}

} // namespace

system_menu_t::system_menu_t() : toplevel_menu_ex(1)
{
    menu_->SetWrap(false, true);
    // Saving and loading are greyed out while a save or load menu is already open, whatever the
    // script flags say.
    const bool menus_free = !is_save_load_menu_open();
    struct row_t {
        std::uint32_t text;
        std::int32_t value;
        bool enabled;
    } rows[] = {
        {120, kRowSave, menus_free && SystemFlag(kSaveEnable) != 0},
        {121, kRowLoad, menus_free && SystemFlag(kLoadEnable) != 0},
        {mode_text(), kRowScreenMode, true},
        {124, kRowSettings, true},
        {125, kRowTitle, SystemFlag(kRestartEnable) != 0},
        {126, kRowExit, true},
        {226, kRowBack, true},
    };
    static_assert(sizeof rows / sizeof rows[0] == 7);
    for (const row_t& row : rows) {
        const std::uint32_t colour = row.enabled ? 0xFFFFFFFFu : 0xFF808080u;
        // A disabled row gets value 0, which matches no row constant, so choosing it ends in the
        // default case with the refusal sound.
        menu_->AppendItem(menu2::CMenu2Item(menu2::ITEM_ALIGN_CENTRE, text_or_empty(row.text), colour,
                                            any::CAny(std::int32_t(row.enabled ? row.value : 0))));
    }
}

void system_menu_t::on_decide(menu2::CMenu2& menu, bool accepted, const menu2::GridT*, bool modifier)
{
    if (!accepted) {
        PlayToplevelSound(L"se002");
        close_system_menu(false);
        return;
    }
    const menu2::GridT cursor = menu.GetCursor();
    // An empty menu or a cursor outside the rows ends here without a sound.
    if (cursor.row < 0 || cursor.row >= menu.GetItemCount())
        return;
    const menu2::CMenu2Item* item = menu.GetItem({0, cursor.row});
    const any::kind_t kind = item ? item->value.kind() : any::KIND_EMPTY;
    // A missing item counts as empty and is refused here, so item is not null in the switch below.
    if (kind != any::KIND_INT && kind != any::KIND_UINT && kind != any::KIND_BOOL) {
        PlayToplevelSound(L"se003");
        return;
    }
    switch (item->value.as_int(0)) {
    case kRowSave:
    case kRowLoad: {
        const int mode = item->value.as_int(0) == kRowSave ? 1 : 0;
        // The system menu stays on the stack beneath the save or load menu, so nothing is closed
        // here.
        if (!open_system_save_load_menu(mode)) {
            PlayToplevelSound(L"se003");
            return;
        }
        PlayToplevelSound(L"se001");
        return;
    }
    case kRowBack:
        PlayToplevelSound(L"se002");
        close_system_menu(false);
        return;
    case kRowScreenMode:
        PlayToplevelSound(L"se001");
        post(WM_COMMAND, kSwitchModeCommand);
        return;
    case kRowSettings:
        PlayToplevelSound(L"se001");
        close_system_menu(false);
        // The menu closes before the command is posted, so this menu's hook is gone when it
        // arrives. With the modifier held, the command is 41051 instead of 41050.
        post(WM_COMMAND, kSettingsCommand + (modifier ? 1 : 0));
        return;
    case kRowTitle:
        // The return-to-title step plays its own sounds.
        post(WM_COMMAND, kReturnToTitleCommand);
        return;
    case kRowExit:
        post(WM_CLOSE, 0);
        return;
    default:
        PlayToplevelSound(L"se003");
        return;
    }
}

bool system_menu_t::handle_message(HWND__* window, unsigned message, std::uintptr_t wparam, std::intptr_t)
{
    if (message == WM_COMMAND) {
        const int id = LOWORD(wparam);
        if (id == kSwitchModeCommand) {
            // The label is refreshed by a message posted behind the command, not at once, and
            // returning true lets the command itself go on to be handled.
            if (window)
                PostMessageW(window, kToplevelModeMessage, 0, 0);
            return true;
        }
        if ((id >= 41011 && id <= 41015) || id == kSettingsCommand || id == kSettingsCommand + 1) {
            // The settings open once no menu is left: the command comes again.
            close_all_toplevel_menus();
            refresh_mouse_hover(window);
            if (window)
                PostMessageW(window, WM_COMMAND, WPARAM(id), 0);
            return false;
        }
        return true;
    }
    if (message == kToplevelModeMessage) {
        const wchar_t* text = text_or_empty(mode_text());
        for (std::int32_t row = 0; row < menu_->GetItemCount(); ++row) {
            menu2::CMenu2Item* item = menu_->GetItem({0, row});
            // The row is found by its value, not its position, and is left alone when its text is
            // already right.
            if (!item || item->value.as_int(0) != kRowScreenMode || item->text == text)
                continue;
            item->text = text;
            // The revision skips 0 when the count wraps around, so a changed item does not end up
            // with revision 0.
            item->revision = item->revision + 1 == 0 ? 1 : item->revision + 1;
            item->layout.reset();
        }
        menu_->state_flags |= menu2::STATE_ITEMS | menu2::STATE_VIEWPORT | menu2::STATE_FRAME;
        return true;
    }
    return true;
}

bool open_system_menu()
{
    // At most one system menu is opened this way; a second request changes nothing and returns
    // false.
    if (is_system_menu_open())
        return false;
    push_toplevel_menu(std::make_shared<system_menu_t>());
    return true;
}

bool is_system_menu_open()
{
    const auto& menus = toplevel_menus();
    // Searches the whole stack, since a message box or save menu may lie in front of the system
    // menu.
    return std::any_of(menus.begin(), menus.end(),
                       [](const auto& m) { return dynamic_cast<system_menu_t*>(m.get()) != nullptr; });
}
