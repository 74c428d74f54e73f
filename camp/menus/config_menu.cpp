// The configuration hub and the battle options menu.
#include "camp/menus/config_menu.h"

#include <windows.h>

#include <climits>
#include <limits>

#include "camp/core/battle_options.h"
#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/facility.h"
#include "camp/core/shared_ops.h"
#include "camp/core/system.h"
#include "camp/menus/command_menu.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/key_config_menus.h"
#include "camp/viewers/balloon_viewer.h"
#include "engine/host/host.h"
#include "locale/language/localized_texts.h"

namespace tovel::camp {

namespace {

// The battle option texts: help of the toggles, the mode help and the mode names.
constexpr std::uint32_t help_skip = 10;
constexpr std::uint32_t help_visible = 11;
constexpr std::uint32_t help_modes = 14;
constexpr std::uint32_t help_exclamation = 16;
constexpr std::uint32_t mode_names = 17;

// A text that is not found comes back as an empty string, so callers can join and parse the result
// without testing for a null pointer.
std::wstring option_text(std::uint32_t index)
{
    const wchar_t* text = get_localized_text(LocalizedTextApp, index);
    return text ? std::wstring(text) : std::wstring();
}

// The observer sits in a function-local static, built at the first call, so that
// set_window_command_observer and post_window_command share one slot whatever the order of
// start-up.
std::function<void(std::int32_t)>& command_observer()
{
    static std::function<void(std::int32_t)> observer;
    return observer;
}

bool is_line_break(wchar_t c) { return c == L'\r' || c == L'\n'; }
bool is_space(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f' || is_line_break(c); }

// Every run of line breaks as "/{00}".
std::wstring join_lines(const std::wstring& text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        if (!is_line_break(text[i])) {
            out += text[i++];
            continue;
        }
        // The whole run is consumed before one marker is written, so a Windows line end counts
        // once: "a\r\n\r\nb" becomes "a/{00}b".
        while (i < text.size() && is_line_break(text[i]))
            ++i;
        out += L"/{00}";
    }
    return out;
}

// Asked once, in the constructors. The result is kept in the menu's position, so later refreshes
// put the menu back in the same place.
std::pair<float, float> placed_beside(node_t& node) { return anchor_position(parent(node).get()); }

// Keeps the balloon up while the menu lives (nothing without a balloon viewer).
std::shared_ptr<void> balloon_hold(system_t& system)
{
    return system.balloon_viewer ? system.balloon_viewer->show() : nullptr;
}

// The row's value is a plain int32 id. decide and on_hover read it back with is_row_id and row_id,
// so a row built here must carry a number that both of them know.
menu_row_t option_row(const std::wstring& text, std::int32_t value, std::uint32_t colour = 0xFFFFFFFFu)
{
    menu_row_t row;
    row.label = text;
    row.value = any::CAny(value);
    row.colour = colour;
    return row;
}

} // namespace

// ---- texts ----

std::wstring option_row_text(const std::wstring& label, bool on, bool indented)
{
    // With the label "A" a plain row that is on reads "{00} A`{20}", and an indented one "{00}{00}
    // A`{00}{20}". A row that is off simply lacks the part from the backquote on.
    std::wstring text = std::wstring(indented ? L"{00}" : L"") + L"{00} " + label;
    if (on)
        text += indented ? L"`{00}{20}" : L"`{20}";
    return text;
}

std::wstring option_help_body(const std::wstring& text) { return join_lines(L"{00}" + text); }

std::wstring sort_mode_help_body(const std::wstring& help, std::int32_t mode)
{
    // Each run of tabs followed by the rest of its line is one description.
    std::vector<std::wstring> descriptions;
    // End of the last description found. The search for the closing note never goes back before
    // it, so a description cannot be taken for the note.
    std::size_t after_last = 0;
    for (std::size_t i = 0; i < help.size();) {
        if (help[i] != L'\t') {
            ++i;
            continue;
        }
        while (i < help.size() && help[i] == L'\t')
            ++i;
        // A description ends at a line break or at the next tab, so "\tA\tB" gives two
        // descriptions, A for mode 0 and B for mode 1. Tabs with no text behind them add nothing
        // and do not shift the numbering.
        std::size_t end = i;
        while (end < help.size() && help[end] != L'\t' && !is_line_break(help[end]))
            ++end;
        if (end > i) {
            descriptions.push_back(help.substr(i, end - i));
            after_last = end;
        }
        i = end;
    }
    std::wstring body;
    // A mode without a description leaves the body empty. The closing note may still follow and is
    // then the whole body.
    if (mode >= 0 && std::size_t(mode) < descriptions.size())
        body = L"{00}" + descriptions[std::size_t(mode)];
    if (mode != 2) {
        // The closing note: the last line with text, from its first character that is not a tab,
        // when at least two characters long and followed by nothing but blanks.
        std::size_t last = help.size();
        // With "Head\n\tA\n\tB\nNote\n" the scan starts behind B, drops the last line break and
        // finds "Note". Mode 0 then gives "{00}A/{00}Note", since the joining "\n" is turned into
        // a marker at the end.
        while (last > after_last && is_space(help[last - 1]))
            --last;
        if (last > after_last) {
            std::size_t line_start = last;
            while (line_start > after_last && !is_line_break(help[line_start - 1]))
                --line_start;
            // Runs forward again from the trimmed end to the line break, so blanks behind the note
            // on its own line are kept.
            std::size_t line_end = last;
            while (line_end < help.size() && !is_line_break(help[line_end]))
                ++line_end;
            std::size_t first = line_start;
            while (first < line_end && help[first] == L'\t')
                ++first;
            if (line_end - first >= 2) {
                if (!body.empty())
                    body += L"\n";
                body += help.substr(first, line_end - first);
            }
        }
    }
    return join_lines(body);
}

void set_window_command_observer(std::function<void(std::int32_t)> observer) { command_observer() = std::move(observer); }

void post_window_command(std::int32_t command)
{
    // An observer takes the place of the message: while one is set, nothing is posted. Setting an
    // empty function restores the posting.
    if (command_observer()) {
        command_observer()(command);
        return;
    }
    // PostMessageW only queues the command, so the window handles it after the calling menu has
    // finished its own work. Without a main window the command is dropped.
    if (host::record.main_window)
        PostMessageW(reinterpret_cast<HWND>(host::record.main_window), WM_COMMAND, WPARAM(command), 0);
}

// ---- shared by the configuration screens ----

bool camp_in_battle(const system_t& system) { return system.io_raw && system.io_raw->is_battle(); }

void place_menu_at(menu_node_t& menu, const std::pair<float, float>& position)
{
    // INT_MIN is a power of two and converts to float exactly, so the comparison is reliable. One
    // unset coordinate is enough to make both NaN; a menu is never placed by half.
    const bool placed = position.first != float(INT_MIN) && position.second != float(INT_MIN);
    menu.layout.x = placed ? position.first : std::numeric_limits<float>::quiet_NaN();
    menu.layout.y = placed ? position.second : std::numeric_limits<float>::quiet_NaN();
}

bool keep_made_node(const std::shared_ptr<menu_node_t>& made)
{
    // A missing grid menu counts as a failure only while toolkit_menus() holds; otherwise a node
    // without one is kept. The node is removed here, so a caller that gets false has nothing to
    // clean up.
    if (made && toolkit_menus() && !made->menu) {
        remove_node(*made);
        return false;
    }
    return made != nullptr;
}

// The caller captures the store before it makes the child, so that it describes this menu as the
// player left it. When no child was made, the input stays accepted and neither the place nor the
// rows change.
void opened_child(menu_node_t& menu, bool made, const position_restorer_t::store_t& kept, inputter::state_t& state)
{
    if (!made) {
        play_camp_sound(L"se003");
        return;
    }
    menu.place = kept;
    state.accept_input = 0;
    // The cursor can be negative or lie past the rows, for instance when there are none; then no
    // row takes the opened colour.
    if (menu.cursor >= 0 && std::size_t(menu.cursor) < menu.rows.size())
        menu.rows[std::size_t(menu.cursor)].colour = 0xFF40FF80u;
    reset_appearance_color(menu);
    play_camp_sound(L"se001");
}

// ---- the hub ----

config_menu_t::config_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                             const std::vector<std::weak_ptr<node_t>>& path)
    : menu_node_t(self, system, path), balloon_show(balloon_hold(system)), position(placed_beside(*this))
{
    // Needs position, which the initialiser list has set by now. A virtual call in a constructor
    // runs this class's refresh, not one of a derived class.
    refresh();
}

config_menu_t::~config_menu_t() { balloon_show.reset(); }

void config_menu_t::refresh()
{
    place_menu_at(*this, position);
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            captions.push_back({camp_text(config_text_menu), 0xFF00FFFFu});
            // Each id serves twice, as the index of the row's text and as the value that decide
            // switches on.
            for (const std::int32_t id : {std::int32_t(config_text_keys), std::int32_t(config_text_options),
                                          std::int32_t(config_text_system), std::int32_t(config_text_leave)})
                out.push_back(option_row(camp_text(id), id));
            add_command_row(*this, out, camp_in_battle(*system), back_row_id, true, 0xFFFFFFFFu);
        },
        20);
}

void config_menu_t::on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments)
{
    // 0 stands for "no row" and for a value that is no id, so no row with help may use 0 as its
    // id.
    const std::int32_t v = value && is_row_id(*value) ? row_id(*value) : 0;
    if (v != 0 && system->balloon_viewer)
        attachments.push_back(system->balloon_viewer->show_battle_text_help(v));
}

void config_menu_t::leave(inputter::state_t& state, bool from_mouse)
{
    auto* camp = dynamic_cast<camp_t*>(system->facility_raw);
    // A null facility or one that is no camp fails the cast and takes the path to the battle
    // below. The result is stored before close_all is handled, so it is in place when the menus
    // close.
    if (camp && camp->skip_script) {
        camp->result = 3;
        play_camp_sound(L"se001");
        state.accept_input = 0;
        handle_result(*this, io_t::close_all, state);
        return;
    }
    // A missing io counts as a refusal, which only plays the sound and leaves the menu and the
    // input as they were. Any other answer is passed on to handle_result.
    const std::int32_t result = system->io_raw ? system->io_raw->hand_to_battle(state, from_mouse ? 1 : 0) : io_t::refused;
    if (result == io_t::refused) {
        play_camp_sound(L"se003");
        return;
    }
    state.accept_input = 0;
    handle_result(*this, result, state);
}

void config_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool from_mouse)
{
    // Closing can remove this node from the tree. The local pointer keeps the object alive until
    // decide returns.
    const auto keep = weak_from_this().lock();
    settle_input();
    if (!is_row_id(value)) {
        play_camp_sound(L"se003");
        return;
    }
    switch (row_id(value)) {
    case back_row_id:
        play_camp_sound(L"se002");
        state.accept_input = 0;
        handle_result(*this, io_t::close, state);
        return;
    case config_text_keys: {
        const position_restorer_t::store_t kept = capture_store(*this);
        opened_child(*this, make_key_config_for(*system, this) != nullptr, kept, state);
        return;
    }
    case config_text_options: {
        const position_restorer_t::store_t kept = capture_store(*this);
        opened_child(*this, keep_made_node(make_any_config_menu(*system, this)), kept, state);
        return;
    }
    // The menu stays open and the input stays accepted, because the command is only posted here.
    case config_text_system: post_window_command(system_menu_command); return;
    case config_text_leave: leave(state, from_mouse); return;
    default: play_camp_sound(L"se003"); return;
    }
}

// ---- the battle options ----

any_config_menu_t::any_config_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                                     const std::vector<std::weak_ptr<node_t>>& path)
    : menu_node_t(self, system, path), balloon_show(balloon_hold(system)), position(placed_beside(*this))
{
    refresh();
}

// Ends the subscription made in refresh. The back row may have dropped it already, and resetting
// an empty pointer does nothing.
any_config_menu_t::~any_config_menu_t()
{
    settings_token.reset();
    balloon_show.reset();
}

void any_config_menu_t::refresh()
{
    place_menu_at(*this, position);
    layout.width = 398.0f;
    // Three toggles, the header and four modes make 8 rows. Outside a battle the back command is a
    // ninth row; over a battle add_command_row turns it into the close button. A new row must be
    // counted here too.
    layout.visible_rows = camp_in_battle(*system) ? 8 : 9;
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            captions.push_back({camp_text(config_text_options), 0xFF00FFFFu});
            const std::pair<std::int32_t, battle_option> toggles[] = {{config_text_skip, battle_option::skip},
                                                                      {config_text_visible, battle_option::text_visible},
                                                                      {config_text_exclamation, battle_option::exclamation}};
            for (const auto& [id, option] : toggles)
                out.push_back(option_row(option_row_text(camp_text(id), battle_option_value(option) != 0, false), id));
            // The header is given no value, so it is not one of the ids that decide and on_hover
            // act on.
            menu_row_t header;
            header.label = option_row_text(camp_text(config_text_sort_header), false, false);
            header.colour = 0xFF8CFF8Cu;
            out.push_back(std::move(header));
            const std::int32_t mode_now = battle_option_value(battle_option::sort_mode);
            // Mode m is stored as -1 - m, so modes 0 to 3 become -1 to -4. That keeps them apart
            // from the positive text ids and from 0, and the same formula turns them back.
            for (std::int32_t mode = 0; mode < 4; ++mode)
                out.push_back(option_row(option_row_text(option_text(mode_names + std::uint32_t(mode)), mode_now == mode, true),
                                         -1 - mode));
            add_command_row(*this, out, camp_in_battle(*system), back_row_id, true, 0xFFFFFFFFu);
        },
        20);
    // refresh can run many times in the menu's life, but one subscription is enough. The callback
    // holds a weak pointer, because the menu owns the token and a shared one could keep the menu
    // alive through its own subscription.
    if (!settings_token) {
        std::weak_ptr<node_t> weak = weak_from_this();
        settings_token = subscribe_settings_changed([weak] {
            if (auto node = weak.lock())
                node->relayout();
        });
    }
}

void any_config_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    const auto keep = weak_from_this().lock();
    settle_input();
    const std::int32_t v = is_row_id(value) ? row_id(value) : 0;
    // A negative id is a mode: -3 gives -1 - (-3) = 2. Choosing the mode already in force stores
    // it again and sounds the same.
    if (v < 0) {
        change_battle_option(battle_option::sort_mode, -1 - v);
        relayout();
        play_camp_sound(L"se001");
        return;
    }
    // Any stored value other than 0 counts as on and goes to 0. The relayout comes after the
    // change, because the rows read their marks from the stored options.
    auto toggle = [&](battle_option option) {
        change_battle_option(option, battle_option_value(option) == 0 ? 1 : 0);
        relayout();
        play_camp_sound(L"se001");
    };
    switch (v) {
    case config_text_skip: toggle(battle_option::skip); return;
    case config_text_visible: toggle(battle_option::text_visible); return;
    case config_text_exclamation: toggle(battle_option::exclamation); return;
    case back_row_id:
        // Dropped before closing, so a settings change on the way out does not lay out a menu that
        // is going away.
        settings_token.reset();
        play_camp_sound(L"se002");
        state.accept_input = 0;
        handle_result(*this, io_t::close, state);
        return;
    default: play_camp_sound(L"se003"); return;
    }
}

void any_config_menu_t::on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments)
{
    const std::int32_t v = value && is_row_id(*value) ? row_id(*value) : 0;
    if (v == 0 || !system->balloon_viewer)
        return;
    // An id of -2 is mode 1: the title is text 17 + 1 = 18, and the body is the second description
    // of the mode help.
    if (v < 0) {
        const std::int32_t mode = -1 - v;
        attachments.push_back(system->balloon_viewer->show_text(option_text(mode_names + std::uint32_t(mode)),
                                                                sort_mode_help_body(option_text(help_modes), mode)));
        return;
    }
    std::uint32_t help = 0;
    switch (v) {
    case config_text_skip: help = help_skip; break;
    case config_text_visible: help = help_visible; break;
    case config_text_exclamation: help = help_exclamation; break;
    // The remaining ids, such as the back row, have no option text and show the help of their own
    // id. The return keeps help = 0 from being looked up below.
    default: attachments.push_back(system->balloon_viewer->show_battle_text_help(v)); return;
    }
    attachments.push_back(system->balloon_viewer->show_text(camp_text(v), option_help_body(option_text(help))));
}

// ---- makers ----

std::shared_ptr<config_menu_t> make_config_menu(system_t& system, node_t* parent_node)
{
    return make_node<config_menu_t>(system, parent_node);
}

std::shared_ptr<any_config_menu_t> make_any_config_menu(system_t& system, node_t* parent_node)
{
    return make_node<any_config_menu_t>(system, parent_node);
}

bool open_config_menu(node_t& node, inputter::state_t& state)
{
    // On failure accept_input is left alone, so the caller can still answer the same input itself.
    if (!keep_made_node(make_config_menu(*node.system, &node)))
        return false;
    state.accept_input = 0;
    return true;
}

} // namespace tovel::camp
