// Choices: list menus of the subclass CSelectMenu placed over the message window, built by _param
// and _select, with marks for the default row, hot keys, centred, unselectable and undecidable
// rows. The decision reaches the script in "Result" and "Code", the choice history, the backlog
// and the seen-choice record. During a load replay a choice is answered from the history.
#include "app/process/scene.h"
#include "app/process/script_process_local.h"

#include "foundation/files/folders.h"
#include "input_audio/input/input_state.h"
#include "locale/fonts/font_desc.h"
#include "locale/language/localized_texts.h"
#include "engine/core/core.h"
#include "engine/core/registry.h"
#include "engine/host/host.h"
#include "foundation/log/debug_log.h"
#include "script/LuaScript.h"
#include "script_scene/backlog/backlog.h"
#include "script_scene/history/read_history.h"
#include "script/host/host_services_local.h"
#include "script_scene/message/button_bar.h"
#include "script_scene/message/message_fonts.h"
#include "script_scene/message/message_window.h"
#include "script_scene/message/reading_modes.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script_scene/system_flags.h"
#include "app/dialogs/settings_values.h"
#include "ui/legacy/menu.h"
#include "ui/ui_host.h"
#include "engine/process/mode_process.h"
#include "script_scene/message/script_input.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Keeps the menu under construction in g_menu, shows it, and answers its callback codes until it
// is destroyed. AddChoiceItem and ShowChoice both obtain the menu through ensure_menu, so marked
// rows and plain texts can end up in the same list. ShowChoice then lets go of g_menu, and from
// there select_callback works on the pointer it is passed, while g_choice_open stays 1 until
// MENUCB_DESTROY arrives. The position has to be set before the menu is created, because creation
// takes it over. ChoiceHotKeyStep joins the normal path by sending MENUCB_DECIDE itself, so both
// kinds of decision leave the same records.
class CSelectMenu : public CMenu {
public:
    struct HotKey {
        // Row the key decides; a negative value means the row under the cursor at the moment of
        // the press.
        int32_t index = 0;
        // Key state byte seen in the last frame. The start value -1 has the high bit set and so
        // counts as held: a key already down when the menu appears must be released once before it
        // can decide.
        int8_t previous = -1;
    };
    // Stays null until a row brings a hot key, and ChoiceHotKeyStep then returns at once.
    std::unique_ptr<std::map<uint8_t, HotKey>> hot_keys;
};

CMenu* g_menu = nullptr;  // being built
int32_t g_choice_id = 0;
int32_t g_cancel_allowed = 0;
uint8_t g_choice_open = 0;
// Row marked with '!', or -1 for none; a later mark replaces an earlier one, and ShowChoice uses
// it up.
int32_t g_default_item = -1;
std::string g_hover_function;
// Fractions of the game area, with 0.5 for the centre. They apply to the next menu created and go
// back to 0.5 there, even when the creation fails.
float g_pending_x = 0.5f, g_pending_y = 0.5f;
uint32_t g_pending_colour = 0xFFFFFFFF;
std::map<const CMenu*, std::pair<float, float>> g_positions;

// A row with any of these bits is refused by the hot keys and drawn with style bit 0x800.
constexpr uint32_t kMarkedFlags = 0x19;

// The product is cut, not rounded: a text size of 28 gives 33.6 and so 33.
int32_t row_height() { return int32_t(1.2 * MessageBaseTextSize()); }

void after_decision_input()
{
    ResetScriptWheel();
    if (DIApplication::Get())
        DIApplication::SyncKeyState(false);
}

const wchar_t* localized(int index, const wchar_t* fallback)
{
    const wchar_t* t = get_localized_text(LocalizedTextSystem, index);
    return t ? t : fallback;
}

// Reads back the two script variables, so both must be set before the call. ShowChoice finds the
// pair again by its position in the history during a load replay.
void record_decision()
{
    ChoiceHistory().push_back({Script::GetVar("Result"), Script::GetVar("Code")});
}

int32_t select_callback(CMenu* menu, int32_t code, intptr_t argument, intptr_t);

// Checks the pointer against the existing menus, so it must be asked before a kept menu pointer is
// dereferenced.
bool menu_listed(const CMenu* menu) { return menu && CMenu::Exists(menu); }

// Copies the chosen font into the caller's storage and returns its address, so that storage must
// outlive the use. Kinds repeat every 16, so 17 acts like 1. A null result makes
// create_select_menu fall back to the message font.
const D3DFontDesc* menu_font_style(int32_t kind, D3DFontDesc& out)
{
    switch (kind % 16) {
    case 1:
        GetCurrentWindowFontStyle(out);
        return &out;
    case 2:
        if (const D3DFontDesc* d = GetDefaultMenuFontDesc()) {
            out = *d;
            return &out;
        }
        return nullptr;
    case 3:
        if (const D3DFontDesc* d = BuildLanguageFontDesc()) {
            out = *d;
            return &out;
        }
        return nullptr;
    default:
        return nullptr;
    }
}

CMenu* create_select_menu(const D3DFontDesc* style)
{
    // Cleared for each new menu, which is why ShowChoice stores its hover function after
    // ensure_menu and not before.
    g_hover_function.clear();
    auto* menu = new CSelectMenu();
    if (!menu->Create(MENU_UNSET, row_height(), select_callback, 0, 0)) {
        g_pending_x = g_pending_y = 0.5f;
        g_pending_colour = 0xFFFFFFFF;
        return nullptr;
    }
    if (CoreBackdropOn())
        menu->flags |= MENU_BACKDROP;
    // Kept per menu because place_menu runs again after each added row, long after the pending
    // values have been reset.
    g_positions[menu] = {g_pending_x, g_pending_y};
    g_pending_x = g_pending_y = 0.5f;
    D3DFontDesc font{};
    if (style) {
        font = *style;
    } else if (const D3DFontDesc* d = GetMessageFontDesc()) {
        font = *d;
    }
    // The height of the given font is overridden, so the text keeps to the size from which
    // row_height is worked out.
    font.logfont.lfHeight = MessageBaseTextSize();
    menu->SetFont(font);
    menu->colour = g_pending_colour;
    ShowEnterCursor(false);
    return menu;
}

void ensure_menu()
{
    // The default row is forgotten only when a new menu is made, since its number belongs to the
    // rows of one menu. g_menu can still be null afterwards, so callers test it.
    if (!menu_listed(g_menu)) {
        g_menu = create_select_menu(nullptr);
        g_default_item = -1;
    }
}

// The menu is centred on the screen, moved by its position fractions of the letter box the
// game's picture fills. Its rows stop short of the text band above the message window: the band's
// limit is a row of the back buffer, so the room is counted down to it from the box's top row.
void place_menu()
{
    CMenu* menu = g_menu;
    if (!menu_listed(menu))
        return;
    // The window is laid out before the button bar's band limit is read below.
    if (!CurrentMessageWindowLaidOut())
        CreateMessageFrame();
    const ui::host_t& screen = ui::host();
    const tovel::host::int_rect_t& area = tovel::host::record.game_area;
    const int32_t top = area.top;
    int32_t bottom = area.bottom;
    if (IsMessageWindowReady() && GetButtonBar().text_band_limit > 0)
        bottom = GetButtonBar().text_band_limit;
    const int32_t h = std::max(1, row_height());
    // With the box from 0 to 720 and rows of 36, 720 / 36 - 4 leaves room for 16 rows; a band
    // limit of 500 leaves 13 - 4 = 9. A menu with fewer items takes its own count, and the inner
    // maximum keeps one row of room however small the space is.
    const int32_t rows = std::min<int32_t>(int32_t(menu->ItemCount()), std::max(1, (bottom - top) / h - 4));
    menu->width = MENU_UNSET;
    menu->height = h * rows;
    // This first pass is needed for content_width, which the centring reads; the second one at the
    // end takes up the final position.
    menu->Layout();
    float fx = 0.5f, fy = 0.5f;
    if (auto it = g_positions.find(menu); it != g_positions.end()) {
        fx = it->second.first;
        fy = it->second.second;
    }
    // On a screen and box 720 high, a menu of 108 starts at 306 when fy is 0.5; with fy at 0.75 it
    // moves down by 180 to 486.
    menu->y = int32_t(float(area.bottom - area.top) * (fy - 0.5f)) +
              int32_t((uint32_t(screen.screen_height) - uint32_t(menu->height)) / 2);
    menu->x = int32_t(float(area.right - area.left) * (fx - 0.5f)) +
              int32_t((uint32_t(screen.screen_width) - uint32_t(menu->content_width)) / 2);
    menu->Layout();
}

void destroy_menu(CMenu* menu)
{
    if (menu_listed(menu))
        delete menu;
}

// A decision and an accepted cancel delete the menu, so nothing may touch it after destroy_menu in
// those branches.
int32_t select_callback(CMenu* menu, int32_t code, intptr_t argument, intptr_t)
{
    switch (code) {
    case MENUCB_DECIDE: {
        const int32_t index = int32_t(argument);
        // No row to decide: the menu stays open and nothing is recorded.
        if (index < 0)
            return 0;
        // The item belongs to the menu, so its value and text are used before destroy_menu.
        const CMenuItem* item = menu->GetItem(index);
        std::wstring script;
        GetScriptFrameName(0, script);
        MarkChoiceSeen(script, g_choice_id, item ? item->value : 0, menu->selection);
        Script::SetVar("Result", index);
        Script::SetVar("Code", item ? item->value : 0);
        record_decision();
        if (item && !item->text.empty())
            RecordLog(item->text, localized(128, L"Select"), L"", L"");
        PlaySystemSound(L"se001");
        destroy_menu(menu);
        return 1;
    }
    case MENUCB_CANCEL:
        // A refused cancel leaves the menu, the variables and the history as they were.
        if (!g_cancel_allowed)
            return 0;
        Script::SetVar("Result", -1);
        Script::SetVar("Code", -1);
        record_decision();
        RecordLog(localized(129, L"Cancel"), localized(128, L"Select"), L"", L"");
        PlaySystemSound(L"se002");
        destroy_menu(menu);
        after_decision_input();
        return 1;
    case MENUCB_SELECT:
        // The script function gets the callback's argument and the value of the current item, or 0
        // when there is none.
        if (!g_hover_function.empty()) {
            ScriptContext* context = GetScriptContext();
            const CMenuItem* item = menu->GetItem(-1);
            if (context && context->state) {
                ScriptValues args;
                args.AddNumber(double(argument));
                args.AddNumber(item ? item->value : 0);
                CallScriptFunction(context->state, context->error_handler, g_hover_function.c_str(), nullptr, 0,
                                   &args);
            }
        }
        return 1;
    case MENUCB_ROW_DRAW: {
        const auto* row = reinterpret_cast<const CMenuRowDraw*>(argument);
        // The font style is shared by all rows of the menu, so the bit has to be cleared for a
        // normal row as well as set for a marked one; MENUCB_AFTER_DRAW removes what the last row
        // left.
        uint32_t& style = menu->font_desc.flags;
        if (row && row->item && (row->item->flags & kMarkedFlags))
            style |= 0x800;
        else
            style &= ~0x800u;
        style &= ~7u;
        return 0;
    }
    case MENUCB_FRAME: {
        HWND main = static_cast<HWND>(tovel::host::record.main_window);
        BYTE state[256] = {};
        // Without the main window in front no hot key step runs, so keys typed into another window
        // decide nothing.
        if (!main || GetForegroundWindow() != main || !GetKeyboardState(state))
            return 0;
        return ChoiceHotKeyStep(menu, state);
    }
    case MENUCB_AFTER_DRAW:
        menu->font_desc.flags &= ~(0x800u | 7u);
        return 0;
    case MENUCB_DESTROY:
        g_choice_open = 0;
        MessageWindowLineCount(CurrentMessageWindowIndex()) = -1;
        g_positions.erase(menu);
        // A shown menu has already left g_menu, so this matches a menu destroyed while it is still
        // being built.
        if (menu == g_menu)
            g_menu = nullptr;
        after_decision_input();
        ClearCurrentSpeakerName();
        return 0;
    default:
        return 0;
    }
}

} // namespace

bool CoreBackdropOn()
{
    const std::shared_ptr<tovel::core::core_t> core = tovel::core::core_registry_top();
    return core && core->background();
}

bool VisibleBattleRunning()
{
    const auto* body = tovel::process::stepping::battle_owner().body;
    return body && body->visible;
}

int32_t ChoiceHotKeyStep(CMenu* menu, const uint8_t* state)
{
    auto* select = dynamic_cast<CSelectMenu*>(menu);
    if (!select || !select->hot_keys)
        return 0;
    int32_t taken = -2;
    // The loop goes on after a hit so that the previous state of the remaining keys stays current.
    // When two keys go down in the same frame, the lower key code wins.
    for (auto& [key, hot] : *select->hot_keys) {
        const int8_t now = int8_t(state[key]);
        // A press counts on the change from up to down. A key seen as 0 and then as 0x80 has
        // previous 0 and decides; held on, it has previous -128 and does not decide again.
        if (taken == -2 && (now & 0x80) && hot.previous >= 0) {
            const int32_t row = hot.index < 0 ? menu->selection : hot.index;
            const CMenuItem* item = menu->GetItem(row);
            if (item && !(item->flags & kMarkedFlags))
                taken = row;
        }
        hot.previous = now;
    }
    if (taken < 0)
        return 0;
    // The cursor is moved first because the decision stores menu->selection in the seen-choice
    // record. MoveCursor takes a distance, not a row number.
    menu->MoveCursor(taken - menu->selection);
    return select_callback(menu, MENUCB_DECIDE, taken, 0);
}

// Works while a menu is being built; before that, and once ShowChoice has released the menu, it
// returns false and leaves width alone.
bool MeasureWithChoiceFont(const std::wstring& text, int& width)
{
    CMenu* menu = menu_listed(g_menu) ? g_menu : nullptr;
    if (!menu || !menu->font)
        return false;
    width = text.empty() ? 0 : int(menu->font->measure_range(text.c_str(), int(text.size()), 0, 1.0f, 1.0f).cx);
    return true;
}

CMenu* CurrentChoiceMenu() { return menu_listed(g_menu) ? g_menu : nullptr; }

bool IsChoiceOpen() { return g_choice_open != 0; }

// Discards the menu under construction. A menu already shown is no longer in g_menu and is not
// affected.
void ClearChoiceMenu()
{
    destroy_menu(g_menu);
    g_default_item = -1;
    g_menu = nullptr;
}

void NewChoiceMenu(int32_t kind)
{
    ClearChoiceMenu();
    D3DFontDesc style{};
    g_menu = create_select_menu(menu_font_style(kind, style));
    g_default_item = -1;
}

// Has no effect on a menu that already exists; call it before NewChoiceMenu or the first row.
void SetChoiceMenuPosition(float x, float y)
{
    g_pending_x = x;
    g_pending_y = y;
}

void SetChoiceMenuColour(uint32_t argb) { g_pending_colour = argb; }

void AddChoiceItem(const std::wstring& text, int32_t value, const std::wstring& balloon)
{
    // In a plain replay rows are dropped, because ShowChoice answers from the history without a
    // menu. In a seeking replay the first row asks for the stop and the menu is built as usual.
    ReplayState& replay = GetReplayState();
    if (replay.replaying && replay.seeking)
        replay.stop = true;
    else if (replay.replaying)
        return;
    ensure_menu();
    if (!g_menu)
        return;
    uint32_t flags = 0;
    uint32_t colour = 0xFFFFFFFF;
    bool is_default = false;
    wchar_t hot = 0;
    bool hot_shown = false;
    size_t i = 0;
    // Marks may stand in any order and end at the first character that is none. "!&1Yes" makes the
    // row the default, takes 1 as hot key and shows " Yes(1) "; "&-1Yes" keeps the key but shows "
    // Yes ".
    while (i < text.size() && text[i] < 0x41) {
        const wchar_t c = text[i];
        if (c == L'!') {
            is_default = true;
            ++i;
        } else if (c == L'&') {
            ++i;
            bool shown = true;
            if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
                shown = text[i] == L'+';
                ++i;
            }
            if (i >= text.size())
                break;
            // A character outside ASCII is skipped without becoming a hot key.
            if (text[i] < 0x80) {
                hot = text[i];
                hot_shown = shown;
            }
            ++i;
        } else if (c == L'*') {
            colour = 0xFF0090FF;
            flags |= MENUITEM_SKIP;
            ++i;
        } else if (c == L'+') {
            flags |= MENUITEM_CENTRE;
            ++i;
        } else if (c == L'@') {
            colour = 0xFF0090FF;
            flags |= MENUITEM_NO_DECIDE;
            ++i;
        } else {
            break;
        }
    }
    // An empty text, or one made of marks alone, throws away the whole menu, including the rows
    // added before it.
    if (i >= text.size()) {
        ClearChoiceMenu();
        return;
    }
    const std::wstring body = text.substr(i);
    auto* select = dynamic_cast<CSelectMenu*>(g_menu);
    CMenuItem item;
    item.flags = flags;
    if (hot && hot_shown && iswprint(hot) && select)
        item.text = L" " + body + L"(" + std::wstring(1, hot) + L") ";
    else
        item.text = L" " + body + L" ";
    item.colour = colour;
    item.balloon = balloon;
    item.value = value;
    const int32_t row = g_menu->AddItem(item);
    if (is_default)
        g_default_item = row;
    if (hot && select) {
        if (!select->hot_keys)
            select->hot_keys = std::make_unique<std::map<uint8_t, CSelectMenu::HotKey>>();
        // Upper-case letters and digits equal their Windows virtual key codes, which index the
        // keyboard state. A digit is also entered for the number pad: '1' is 0x31, and 0x31 + 0x30
        // is 0x61, VK_NUMPAD1. emplace keeps the first row when a key is given twice.
        const uint8_t key = uint8_t(towupper(hot));
        select->hot_keys->emplace(key, CSelectMenu::HotKey{row, -1});
        if (hot >= L'0' && hot <= L'9')
            select->hot_keys->emplace(uint8_t(hot + 0x30), CSelectMenu::HotKey{row, -1});
    }
    place_menu();
}

void ShowChoice(int32_t id, bool cancel_allowed, int32_t default_row, const std::vector<std::string>& texts)
{
    RequestSaveSnapshot();
    ReplayState& replay = GetReplayState();
    if (replay.replaying && replay.seeking) {
        replay.stop = true;
    } else if (replay.replaying) {
        auto& history = ChoiceHistory();
        // When the history is too short, Result and Code keep their old values and the error is
        // logged. The index advances either way, so the next choice reads the next entry.
        if (replay.index < history.size()) {
            Script::SetVar("Result", history[replay.index].first);
            Script::SetVar("Code", history[replay.index].second);
        } else {
            debug_printf("Script Loading Error. select(%d)", id);
        }
        ++replay.index;
        return;
    }
    ensure_menu();
    if (!g_menu)
        return;
    g_choice_open = 1;
    g_cancel_allowed = cancel_allowed ? 1 : 0;
    size_t first = 0;
    // A first text such as "$on_row" names the hover function and makes no row; the texts after it
    // still get values from 0.
    if (!texts.empty() && !texts[0].empty() && texts[0][0] == '$') {
        g_hover_function = texts[0].substr(1);
        first = 1;
    }
    int32_t value = 0;
    // The limit counts the hover name too, so 16 rows fit without it and 15 with it. The first
    // empty text ends the list.
    for (size_t i = first; i < texts.size() && i < 16; ++i) {
        if (texts[i].empty())
            break;
        std::wstring wide = script_host::utf8_to_wide(texts[i]);
        if (wide.size() > 4094)
            wide.resize(4094);
        CMenuItem item;
        item.text = L" " + wide + L" ";
        item.value = value++;
        g_menu->AddItem(item);
    }
    g_choice_id = id;
    g_menu->SetActive();
    place_menu();
    // A default_row of 0 or less counts as not given, and the row marked with '!' is used instead.
    if (default_row > 0)
        g_menu->MoveCursor(default_row - g_menu->selection);
    else if (g_default_item >= 0)
        g_menu->MoveCursor(g_default_item - g_menu->selection);
    g_default_item = -1;
    // Released here so that the next row command starts a new menu and does not add to the one on
    // screen.
    g_menu = nullptr;
    ActivateMessageWindowNow();
    if (!GetMessageSettings().skip_low_cancel) {
        SystemFlag(kMsgSkipMode) = 0;
        SystemFlag(kMsgSkipFlag) = 0;
    }
    FlushMessageQueue();
}

// Resets the state kept here without deleting a menu, unlike ClearChoiceMenu.
void ResetChoices()
{
    g_menu = nullptr;
    g_choice_open = 0;
    g_cancel_allowed = 0;
    g_default_item = -1;
    g_hover_function.clear();
    g_pending_x = g_pending_y = 0.5f;
    g_pending_colour = 0xFFFFFFFF;
    g_positions.clear();
}
