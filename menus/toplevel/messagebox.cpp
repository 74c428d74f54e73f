// The in-game message box.
#include "menus/toplevel/messagebox.h"
#include "menus/toplevel/toplevel_local.h"

#include "graphics/d3d_app.h"
#include "input_audio/input/device_tables.h"
#include "locale/language/localized_texts.h"
#include "script_scene/system_flags.h"
#include "ui/menu2/menu2.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using toplevel_local::advance_key;
using toplevel_local::key_down;
constexpr std::uint8_t kPressed = toplevel_local::kKeyPressed, kReleased = toplevel_local::kKeyReleased,
                       kUnseen = toplevel_local::kKeyUnseen;

struct hotkey_t {
    std::int32_t result;
    int key;
    std::uint8_t state;
};

hotkey_t g_hotkeys[] = {
    {IDABORT, 'A', kUnseen}, {IDRETRY, 'R', kUnseen}, {IDIGNORE, 'I', kUnseen},   {IDYES, 'Y', kUnseen},
    {IDNO, 'N', kUnseen},    {IDHELP, 'H', kUnseen},  {IDTRYAGAIN, 'T', kUnseen}, {IDCONTINUE, 'C', kUnseen},
};
static_assert(sizeof g_hotkeys / sizeof g_hotkeys[0] == 8);
std::uint8_t g_space = kUnseen;
bool (*g_key_source)(int) = nullptr;


struct button_t {
    std::uint32_t text;
    std::int32_t result;
};

// The buttons of a style's button kind (bits 0-3).
std::vector<button_t> buttons_of(std::uint32_t kind)
{
    switch (kind) {
    case MB_OK: return {};
    case MB_OKCANCEL: return {{130, IDOK}, {129, IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{135, IDABORT}, {131, IDRETRY}, {132, IDIGNORE}};
    case MB_YESNOCANCEL: return {{5, IDYES}, {6, IDNO}, {129, IDCANCEL}};
    case MB_YESNO: return {{5, IDYES}, {6, IDNO}};
    case MB_RETRYCANCEL: return {{131, IDRETRY}, {129, IDCANCEL}};
    case MB_CANCELTRYCONTINUE: return {{129, IDCANCEL}, {133, IDTRYAGAIN}, {134, IDCONTINUE}};
    default: return {{130, IDOK}};
    }
}

const wchar_t* text_or_empty(std::uint32_t index)
{
    const wchar_t* text = get_localized_text(LocalizedTextSystem, index);
    return text ? text : L"";
}

std::uint32_t dimmed_full(std::uint32_t c) { return ((c >> 1) & 0x7F7F7F) | 0xFF000000; }

} // namespace

void toplevel_local::reset_messagebox_keys()
{
    for (hotkey_t& hotkey : g_hotkeys)
        hotkey.state = kUnseen;
    g_space = kUnseen;
}

void SetMessageBoxKeySource(bool (*source)(int)) { g_key_source = source; }

bool toplevel_local::key_down(int vk)
{
    if (g_key_source)
        return g_key_source(vk);
    return (input::GetInputState().keys[vk & 0xFF] & 0x80) != 0;
}

bool toplevel_local::mouse_left_down()
{
    if (g_key_source)
        return g_key_source(VK_LBUTTON);
    return (input::GetInputState().mouseNow.buttons[0] & 0x80) != 0;
}

unsigned char toplevel_local::advance_key(unsigned char state, bool down)
{
    if (down)
        return state == kKeyPressed || state == kKeyHeld || state == kKeyUnseen ? kKeyHeld : kKeyPressed;
    return state == kKeyPressed || state == kKeyHeld ? kKeyReleased : kKeyUp;
}

messagebox_t::messagebox_t(std::uint8_t layer, const wchar_t* text, const wchar_t* caption, std::uint32_t style,
                           callback_t callback)
    : toplevel_menu_ex(layer), callback_(std::move(callback))
{
    const std::uint32_t kind = style & MB_TYPEMASK;
    ok_only_ = kind == MB_OK;
    silent_ = (style & kMessageBoxSilent) != 0;
    cancel_is_no_ = kind == MB_YESNOCANCEL || kind == MB_YESNO;
    cancel_allowed_ = kind == MB_OK || kind == MB_OKCANCEL || kind == MB_RETRYCANCEL || kind == MB_CANCELTRYCONTINUE;
    toplevel_local::reset_messagebox_keys();

    if (SystemFlag(kDisableSystemMenu)) {
        native_ = 1;
        menu_->SetVisible(false);
        menu_->SetInputEnabled(false);
        const toplevel_host_t& host = toplevel_host();
        if (host.enable_dialog_box)
            host.enable_dialog_box(true);
        HWND window = D3D_GetMainWindow();
        const wchar_t* shown_caption = caption ? caption : GetInformationCaption();
        const UINT native_style = style & ~kMessageBoxSilent;
        native_result_ = host.message_box ? host.message_box(window, text ? text : L"", shown_caption, native_style)
                                          : MessageBoxW(window, text ? text : L"", shown_caption, native_style);
        if (host.enable_dialog_box)
            host.enable_dialog_box(false);
        if (window)
            PostMessageW(window, kToplevelNativeMessage, 0, 0);
        return;
    }

    menu_->SetWrap(false, true);
    const std::wstring all = text ? std::wstring(text) : std::wstring(L" ");
    const std::uint32_t colour = ok_only_ ? 0xFFFFFFFFu : 0xFF7FF4FFu;
    const std::uint32_t line_flags = ok_only_ ? 0x402u : 0x41Au;
    std::size_t start = 0;
    while (start <= all.size()) {
        std::size_t end = all.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos)
            end = all.size();
        std::wstring line = all.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        const std::size_t pluses = line.find_first_not_of(L'+');
        const bool centred = pluses != 0;
        line.erase(0, pluses == std::wstring::npos ? line.size() : pluses);
        menu2::CMenu2Item item(line_flags | (centred ? menu2::ITEM_ALIGN_CENTRE : 0u), line, colour, any::CAny());
        item.colours[2] = dimmed_full(colour);
        menu_->AppendItem(std::move(item));
    }
    if (ok_only_) {
        menu_->decide_without_cell = true;
        menu_->show_cursor = false;
        return;
    }
    const std::vector<button_t> buttons = buttons_of(kind);
    const std::int32_t first = menu_->GetItemCount();
    for (const button_t& button : buttons)
        menu_->AppendItem(menu2::CMenu2Item(menu2::ITEM_ALIGN_CENTRE, text_or_empty(button.text), 0xFFFFFFFFu,
                                            any::CAny(std::int32_t(button.result))));
    const std::int32_t last = menu_->GetItemCount() - 1;
    const std::int32_t shift = std::int32_t((style & MB_DEFMASK) >> 8);
    menu_->SetCursor({0, std::clamp(first + shift, first, last)}, true);
}

messagebox_t::~messagebox_t() = default;

void messagebox_t::finish(std::int32_t result)
{
    std::shared_ptr<toplevel_menu_t::caller_t> hold = acquire_toplevel_caller();
    resync_toplevel_input();
    if (!silent_ && (result == IDCANCEL || result == IDNO))
        PlayToplevelSound(L"se002");
    callback_t callback = callback_;
    std::shared_ptr<toplevel_menu_t> keep = weak_from_this().lock();
    close(false);
    if (callback)
        callback(result);
    keep.reset();
    hold.reset();
}

void messagebox_t::on_decide(menu2::CMenu2& menu, bool accepted, const menu2::GridT*, bool)
{
    if (ok_only_) {
        finish(IDOK);
        return;
    }
    if (!accepted) {
        if (cancel_is_no_)
            finish(IDNO);
        else if (cancel_allowed_)
            finish(IDCANCEL);
        return;
    }
    if (native_)
        return;
    const menu2::GridT cursor = menu.GetCursor();
    if (cursor.row < 0 || cursor.row >= menu.GetItemCount())
        return;
    const menu2::CMenu2Item* item = menu.GetItem(cursor);
    finish(item ? item->value.as_int(0) : 0);
}

bool messagebox_t::handle_message(HWND__*, unsigned message, std::uintptr_t, std::intptr_t)
{
    if (message == kToplevelNativeMessage) {
        if (!native_)
            return true;
        finish(native_result_);
        return false;
    }
    if (message != kToplevelStepMessage)
        return true;
    for (hotkey_t& hotkey : g_hotkeys)
        hotkey.state = advance_key(hotkey.state, key_down(hotkey.key));
    g_space = advance_key(g_space, key_down(VK_SPACE));
    if (native_)
        return true;
    for (const hotkey_t& hotkey : g_hotkeys) {
        if (hotkey.state != kPressed)
            continue;
        const std::int32_t column = menu_->GetCursor().column;
        const std::int32_t count = menu_->GetItemCount();
        for (std::int32_t row = 0; row < count; ++row) {
            const menu2::CMenu2Item* item = menu_->GetItem({column, row});
            if (item && item->value.as_int(-1) == hotkey.result && item->value.kind() != any::KIND_EMPTY) {
                finish(hotkey.result);
                return false;
            }
        }
    }
    if (g_space == kPressed) {
        pressed_row_ = menu_->GetCursor().row;
    } else if (g_space == kReleased) {
        const std::int32_t pressed = pressed_row_;
        pressed_row_ = -1;
        const menu2::GridT cursor = menu_->GetCursor();
        if (pressed >= 0 && cursor.row == pressed) {
            const menu2::CMenu2Item* item = menu_->GetItem(cursor);
            const std::int32_t value = item ? item->value.as_int(0) : 0;
            if (value != 0) {
                finish(value);
                return false;
            }
        }
    }
    return true;
}

bool is_messagebox_open()
{
    const auto& menus = toplevel_menus();
    return std::any_of(menus.begin(), menus.end(),
                       [](const auto& m) { return dynamic_cast<messagebox_t*>(m.get()) != nullptr; });
}

bool is_end_messagebox_open()
{
    const auto& menus = toplevel_menus();
    return std::any_of(menus.begin(), menus.end(),
                       [](const auto& m) { return dynamic_cast<end_messagebox_t*>(m.get()) != nullptr; });
}
