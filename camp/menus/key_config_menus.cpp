// The key configuration's device choice and command lists.
#include "camp/menus/key_config_menus.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/shared_ops.h"
#include "camp/core/system.h"
#include "camp/menus/command_menu.h"
#include "camp/menus/config_menu.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/notices.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "foundation/strings/checked_format.h"
#include "input_audio/input/input_state.h"
#include "input_audio/input/key_config.h"
#include "input_audio/input/key_names.h"
#include "locale/language/localize_info.h"

namespace tovel::camp {

namespace {

using data::KEYCFG;

// A function-local static, created on first use and handed out by reference, so set_pad_found and
// pad_found work on the same flag.
bool& pad_flag()
{
    static bool found = false;
    return found;
}

// Empty until set_key_config_saver installs something. save_key_config tests for that on each
// save, so a hook can be installed, replaced or removed at any time.
std::function<bool(const KEYCFG&)>& saver()
{
    static std::function<bool(const KEYCFG&)> installed;
    return installed;
}

bool save_key_config(const KEYCFG& config) { return saver() ? saver()(config) : KEYCFG::save(config); }

// The value is stored as a std::int32_t inside the any. The decide and on_hover methods get it
// back through is_row_id and row_id, so rows built here need integer values that are distinct
// within their menu.
menu_row_t text_row(const std::wstring& label, const std::wstring& right, std::int32_t value)
{
    menu_row_t row;
    row.label = label;
    row.value_text = right;
    row.value = any::CAny(value);
    return row;
}

// The number of entries in a command's categorized list (the name counts as entry 0).
bool has_list_entry(std::int32_t command, std::uint32_t index)
{
    return data::get_battle_text_variant(command_name_table, std::uint32_t(command), index) != nullptr;
}

// Picks the balloon help for a row value of the command list: the reset row, the back row (0), or
// else a command. The returned handle goes to the caller to hold; it is null when there is no
// balloon viewer.
std::shared_ptr<void> command_help(system_t& system, std::int32_t device, std::int32_t v)
{
    balloon_viewer_t* viewer = system.balloon_viewer.get();
    if (!viewer)
        return nullptr;
    if (v == kc_reset_row)
        return viewer->show_battle_text_help(kc_text_reset);
    if (v == 0)
        return viewer->show_battle_text_help(back_row_id);
    // Entry 5 is preferred as the title, and a command without one falls back to its plain name,
    // entry 0.
    const std::wstring title = has_list_entry(v, 5) ? camp_text(v, 5, command_name_table) : camp_text(v, 0, command_name_table);
    std::wstring body;
    // Command 1 has no fixed description here: its text depends on whether command 4 is bound on
    // the same device. A command with no entry 1 is shown with an empty body.
    if (v == 1)
        body = camp_text(kc_is_bound(KEYCFG::instance(), device, 4) ? kc_text_walk_bound : kc_text_walk_unbound);
    else if (has_list_entry(v, 1))
        body = camp_text(v, 1, command_name_table);
    return viewer->show_text(title, body, 1, 1);
}

// Clears accept_input before the close is handled, so a node that tests it first, as the reception
// node's input does, ignores the rest of this input state.
void close_menu(menu_node_t& menu, inputter::state_t& state)
{
    play_camp_sound(L"se002");
    state.accept_input = 0;
    handle_result(menu, io_t::close, state);
}

} // namespace

// The order here is the order of the rows. Commands 50-57 and 100-109 are hidden for device 2, so
// the keyboard list has all 32 entries and the pad list 14.
const std::vector<kc_command_t>& kc_command_table()
{
    static const std::vector<kc_command_t> table = {
        {2, -1},   {3, -1},   {4, -1},   {51, 2},   {50, 2},   {53, 2},   {52, 2},   {54, 2},
        {57, 2},   {56, 2},   {55, 2},   {1, -1},   {5, -1},   {6, -1},   {7, -1},   {8, -1},
        {9, -1},   {10, -1},  {11, -1},  {12, -1},  {13, -1},  {14, -1},  {100, 2},  {101, 2},
        {102, 2},  {103, 2},  {104, 2},  {105, 2},  {106, 2},  {107, 2},  {108, 2},  {109, 2},
    };
    return table;
}

std::vector<std::int32_t> kc_commands_for(std::int32_t device)
{
    std::vector<std::int32_t> out;
    for (const auto& entry : kc_command_table())
        if (entry.hidden_for != device)
            out.push_back(entry.command);
    return out;
}

// Device 2 reads the pad label and any other device the keyboard label. A null label and an empty
// one both give the unbound text, so the list's right column is not left blank by a missing
// binding.
std::wstring kc_binding_label(const KEYCFG& config, std::int32_t device, std::int32_t command)
{
    const shared_wstring label = config.binding_label(device == 2 ? KEYCFG::kind_pad : KEYCFG::kind_keyboard, command);
    const std::wstring text = label ? std::wstring(label.view()) : std::wstring();
    return text.empty() ? camp_text(kc_text_unbound) : text;
}

// Works slot by slot on one field, key or pad, which is how the other device's bindings survive a
// reset. An unknown device is refused before anything is written.
bool copy_device_bindings(KEYCFG& into, const KEYCFG& defaults, std::int32_t device)
{
    if (device != 1 && device != 2)
        return false;
    for (int i = 0; i < KEYCFG::kSlotCount; ++i) {
        if (device == 1)
            into.slot(i).key = defaults.slot(i).key;
        else
            into.slot(i).pad = defaults.slot(i).pad;
    }
    // The four direction and four diagonal keys live outside the slots and belong to the keyboard,
    // so a pad reset leaves them alone.
    if (device == 1) {
        for (int i = 0; i < 4; ++i) {
            into.direction_keys[i] = defaults.direction_keys[i];
            into.diagonal_keys[i] = defaults.diagonal_keys[i];
        }
    }
    // The overlaps are rebuilt once, after all the copies, just as the assign functions do after
    // their slot writes.
    into.rebuild_overlaps();
    return true;
}

bool kc_is_bound(const KEYCFG& config, std::int32_t device, std::int32_t command)
{
    // Commands 50-53 index direction_keys and 54-57 diagonal_keys, both from 0: 52 reads
    // direction_keys[2] and 56 reads diagonal_keys[2]. The range test keeps both indexes within
    // 0-3.
    if (device == 1 && command >= 50 && command <= 57)
        return (command < 54 ? config.direction_keys[command - 50] : config.diagonal_keys[command - 54]) != 0;
    if (device != 1 && device != 2)
        return false;
    // A command without a slot counts as unbound, the same as a slot whose code is 0.
    const KEYCFG::overlapable_t* slot = config.find(command);
    return slot && slot->code(device == 2 ? KEYCFG::kind_pad : KEYCFG::kind_keyboard) != 0;
}

bool kc_assign_key(KEYCFG& config, std::int32_t command, std::int32_t code)
{
    // These commands have one byte each and no slot, so the code is stored as it comes and the
    // function returns before the slot search. Codes must fit 0-255; scan_keyboard passes 1-255
    // and clearing passes 0.
    if (command >= 50 && command <= 57) {
        (command < 54 ? config.direction_keys[command - 50] : config.diagonal_keys[command - 54]) = std::uint8_t(code);
        return true;
    }
    bool found = false;
    // The loop doesn't stop at the first match, because a command may fill several slots and all
    // of them must carry the same key.
    for (int i = 0; i < KEYCFG::kSlotCount; ++i)
        if (KEYCFG::kSlotIds[std::size_t(i)] == command) {
            config.slot(i).key = KEYCFG::normalise_key(code);
            found = true;
        }
    // Rebuilt after the last write, and skipped when no slot matched and nothing changed.
    if (found)
        config.rebuild_overlaps();
    return found;
}

bool kc_assign_button(KEYCFG& config, std::int32_t command, std::int32_t button)
{
    bool found = false;
    for (int i = 0; i < KEYCFG::kSlotCount; ++i)
        if (KEYCFG::kSlotIds[std::size_t(i)] == command) {
            // Buttons are stored one higher than their index so that 0 can mean none: -1 becomes
            // 0, button 0 becomes 1 and button 31 becomes 32. Code that compares with stored
            // values must add the same one, as scan_pad does.
            config.slot(i).pad = std::uint8_t(std::clamp(button + 1, 0, 255));
            found = true;
        }
    if (found)
        config.rebuild_overlaps();
    return found;
}

void set_pad_found(bool found) { pad_flag() = found; }
bool pad_found() { return pad_flag(); }
// Passing an empty function takes the hook out again, and saves go back to KEYCFG::save.
void set_key_config_saver(std::function<bool(const KEYCFG&)> installed) { saver() = std::move(installed); }

// ---- the shared base ----

key_config_base_t::key_config_base_t(const std::shared_ptr<node_t>& self, system_t& system,
                                     const std::vector<std::weak_ptr<node_t>>& path)
    : menu_node_t(self, system, path), keycfg(&KEYCFG::instance()),
      balloon_show(system.balloon_viewer ? system.balloon_viewer->show() : nullptr),
      position(anchor_position(parent(*this).get()))
{
}

key_config_base_t::~key_config_base_t() { balloon_show.reset(); }

// ---- the device choice ----

key_config_menu_t::key_config_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                                     const std::vector<std::weak_ptr<node_t>>& path)
    : key_config_base_t(self, system, path)
{
    // Called from the concrete class because a virtual call made in the base's constructor would
    // not reach this override.
    refresh();
}

void key_config_menu_t::refresh()
{
    place_menu_at(*this, position);
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            captions.push_back({camp_text(63), 0xFF00FFFFu});
            out.push_back(text_row(camp_text(kc_text_keyboard), L"", 1));
            out.push_back(text_row(camp_text(kc_text_pad), L"", 2));
            // add_command_row appends the back row itself, so the size before the call marks where
            // its rows begin. Whatever it added is then given the value -1, which decide treats as
            // closing and on_hover as the back help.
            const std::size_t before = out.size();
            add_command_row(*this, out, camp_in_battle(*system), back_row_id, true, 0xFFFFFFFFu);
            for (std::size_t i = before; i < out.size(); ++i)
                out[i].value = any::CAny(std::int32_t(-1));
            // A close button, where there is one, carries the same value as the back row and so
            // takes the same path through decide.
            if (close_button)
                close_button = -1;
        },
        20);
}

void key_config_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    // Holds a strong reference for the rest of the call, since closing the menu may drop the last
    // other one while this method is still running.
    const auto keep = weak_from_this().lock();
    settle_input();
    // A value that isn't a row id becomes 0, which is neither device and therefore closes the menu
    // like the back row.
    const std::int32_t v = is_row_id(value) ? row_id(value) : 0;
    if (v != 1 && v != 2) {
        close_menu(*this, state);
        return;
    }
    // Captured before the child is made, so that it describes this menu as it stood when the row
    // was chosen.
    const position_restorer_t::store_t kept = capture_store(*this);
    opened_child(*this, make_kc_targets_menu(*system, this, v) != nullptr, kept, state);
}

void key_config_menu_t::on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments)
{
    if (!system->balloon_viewer)
        return;
    // With no row under the cursor the value falls to -1, so the back help is shown. A value that
    // matches no case gives text 0 and attaches nothing.
    const std::int32_t v = value && is_row_id(*value) ? row_id(*value) : -1;
    const std::int32_t text = v == 1 ? kc_text_keyboard : v == 2 ? kc_text_pad : v == -1 ? back_row_id : 0;
    if (text != 0)
        attachments.push_back(system->balloon_viewer->show_battle_text_help(text));
}

// ---- the command list ----

kc_targets_menu_t::kc_targets_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                                     const std::vector<std::weak_ptr<node_t>>& path, std::int32_t device)
    : key_config_base_t(self, system, path), device(device)
{
    // Rows depend on the device, which the initializer list has already set by the time this runs.
    refresh();
}

void kc_targets_menu_t::refresh()
{
    place_menu_at(*this, position);
    layout.width = 380.0f;
    layout.visible_rows = 15;
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            captions.push_back({camp_text(device == 1 ? kc_text_keyboard : kc_text_pad), 0xFF00FFFFu});
            // Each command number doubles as its row value, and decide passes it on unchanged to
            // the reception node.
            for (const std::int32_t command : kc_commands_for(device))
                out.push_back(text_row(camp_text(command, 0, command_name_table), kc_binding_label(*keycfg, device, command),
                                       command));
            out.push_back(text_row(camp_text(kc_text_reset), L"", kc_reset_row));
            const std::size_t before = out.size();
            add_command_row(*this, out, camp_in_battle(*system), back_row_id, true, 0xFFFFFFFFu);
            // The back row is 0 here, not -1 as in the device choice. Commands are positive and
            // the reset row is INT32_MIN, so neither collides with it.
            for (std::size_t i = before; i < out.size(); ++i)
                out[i].value = any::CAny(std::int32_t(0));
            if (close_button)
                close_button = 0;
        },
        20);
}

void kc_targets_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool)
{
    const auto keep = weak_from_this().lock();
    settle_input();
    // Zero stands for the back row, the close button and any value that isn't a row id; all of
    // them close the list.
    const std::int32_t v = is_row_id(value) ? row_id(value) : 0;
    if (v == 0) {
        close_menu(*this, state);
        return;
    }
    // Tested before the child is opened, because any value that gets past this point is taken as a
    // command to bind.
    if (v == kc_reset_row) {
        reset_to_defaults();
        return;
    }
    const position_restorer_t::store_t kept = capture_store(*this);
    opened_child(*this, make_kc_reception_node(*system, this, device, v) != nullptr, kept, state);
}

void kc_targets_menu_t::on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments)
{
    if (!value || !system->balloon_viewer)
        return;
    if (auto handle = command_help(*system, device, is_row_id(*value) ? row_id(*value) : 0))
        attachments.push_back(std::move(handle));
}

// Only asks the question here; the bindings change in the callback, and only on yes. The callback
// may run after this method has returned, so it captures copies and a weak reference in place of
// the menu itself.
void kc_targets_menu_t::reset_to_defaults()
{
    play_camp_sound(L"se001");
    const std::wstring name = camp_text(device == 1 ? kc_text_keyboard : kc_text_pad);
    // The callback captures this shared list, so the reset help's handle lives as long as the
    // question's callback does.
    auto held = std::make_shared<std::vector<std::shared_ptr<void>>>();
    if (system->balloon_viewer)
        held->push_back(system->balloon_viewer->show_battle_text_help(kc_text_reset));
    std::weak_ptr<node_t> weak = weak_from_this();
    const std::wstring pattern = camp_text(kc_text_reset_question);
    // Runs when the question ends without a reset, and is passed to the closing notice otherwise.
    // It does nothing if the menu has gone in the meantime.
    auto after = [weak] {
        if (auto node = std::dynamic_pointer_cast<menu_node_t>(weak.lock()))
            node->notify_cursor();
    };
    ask_question(FormatTranslation(pattern.c_str(), L"%s", {name.c_str()}), L"",
                 [weak, held, name, after](bool yes) {
                     auto menu = std::dynamic_pointer_cast<kc_targets_menu_t>(weak.lock());
                     if (!menu || !yes) {
                         after();
                         return;
                     }
                     {
                         // A freshly constructed configuration is the source of the defaults. It
                         // is needed just for the copy, hence the inner scope.
                         const KEYCFG defaults;
                         if (!copy_device_bindings(*menu->keycfg, defaults, menu->device)) {
                             play_camp_sound(L"se003");
                             after();
                             return;
                         }
                     }
                     save_key_config(*menu->keycfg);
                     // Must follow the copy: rows hold their binding labels as text made when they
                     // were built, so the old labels would stay on show.
                     menu->relayout();
                     const std::wstring done = camp_text(kc_text_reset_done);
                     show_notice(FormatTranslation(done.c_str(), L"%s", {name.c_str()}), after);
                 });
}

// ---- the reception node ----

kc_reception_node_t::kc_reception_node_t(const std::shared_ptr<camp::node_t>& self, system_t& system,
                                         const std::vector<std::weak_ptr<camp::node_t>>& path, std::int32_t device,
                                         std::int32_t command)
    : key_config_base_t(self, system, path), device(device), command(command)
{
    // As a signed number this is -2147483644, four above the lowest possible value.
    priority = std::int32_t(0x80000004u);
    help = command_help(system, device, command);
    // All keys and buttons start as held. went_down lowers a flag once it sees that key or button
    // up, so the press that opened the node isn't taken as the one to bind.
    key_held.fill(1);
    button_held.fill(1);
    refresh();
}

kc_reception_node_t::~kc_reception_node_t() { help.reset(); }

void kc_reception_node_t::refresh()
{
    // Hover calls that arrive while the rows are being built find ready false and attach no help.
    ready = false;
    build();
    input::di_application().SyncKeyState(input::key_clear_switch != 0);
    ready = true;
}

void kc_reception_node_t::build()
{
    // The node opens at the toolkit's default place with the back row under the cursor.
    place_menu_at(*this, {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()});
    // Row 0 is the clear row and row 1 the back row, in the order they are pushed below.
    place.row = 1;
    build_menu(
        [&](rows_t& out, const position_restorer_t::store_t&) {
            const std::wstring name = camp_text(command, 0, command_name_table);
            const std::wstring pattern = camp_text(device == 1 ? kc_text_press_key : kc_text_press_button);
            captions.push_back({FormatTranslation(pattern.c_str(), L"%s", {name.c_str()}), 0xFF00FFFFu});
            // With nothing to clear, the row is grey and carries -66 in place of 66. decide
            // doesn't recognise the negative value and answers with the refusal sound, while
            // on_hover accepts both signs and still explains the row.
            const bool bound_now = kc_is_bound(*keycfg, device, command);
            menu_row_t clear = text_row(camp_text(kc_text_clear), L"", bound_now ? kc_row_clear : -kc_row_clear);
            clear.colour = bound_now ? 0xFFFFFFFFu : 0xFF808080u;
            out.push_back(std::move(clear));
            out.push_back(text_row(camp_text(kc_text_reception_back), L"", kc_row_back));
        },
        25);
}

// Returning 0 lets the input through to the menu and -1 swallows it. Pad and pointer input pass,
// so the rows stay usable with them.
std::int32_t kc_reception_node_t::on_input_id(std::int32_t input_id, bool, bool from_mouse)
{
    if (device != 1 || from_mouse)
        return 0;
    // Escape's cancel passes; every other key waits to be bound.
    if (input_id == 20 && (input::di_application().keys[0x1B] & 0x80) != 0)
        return 0;
    return -1;
}

void kc_reception_node_t::on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments)
{
    if (!value || !ready || !system->balloon_viewer)
        return;
    const std::int32_t v = is_row_id(*value) ? row_id(*value) : 0;
    if (v == kc_row_clear || v == -kc_row_clear) {
        // The cursor starts on the back row, whose help is muted so that the command's own help is
        // not covered at once. Visiting the clear row lifts the mute for good.
        back_help_muted = false;
        attachments.push_back(system->balloon_viewer->show_battle_text_help(kc_row_clear));
    } else if ((v == kc_row_back || v == -kc_row_back) && !back_help_muted) {
        attachments.push_back(system->balloon_viewer->show_battle_text_help(back_row_id));
    }
}

void kc_reception_node_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool from_mouse)
{
    // Keys pressed to be bound never choose a row: with the keyboard only a pointer choice counts.
    if (!from_mouse && device == 1)
        return;
    const auto keep = weak_from_this().lock();
    if (!is_row_id(value)) {
        play_camp_sound(L"se003");
        return;
    }
    const std::int32_t v = row_id(value);
    if (v == kc_row_back) {
        close_menu(*this, state);
        return;
    }
    if (v != kc_row_clear) {
        play_camp_sound(L"se003");
        return;
    }
    // None is written as key code 0 but as button -1, which kc_assign_button stores as 0. Clearing
    // then ends like a new binding: bound saves and closes.
    const bool cleared = device == 1 ? kc_assign_key(*keycfg, command, 0) : kc_assign_button(*keycfg, command, -1);
    bound(cleared, state);
}

// The common end of clearing and binding. The configuration is saved before the close is handled,
// and a failed assignment leaves the node open for another try.
bool kc_reception_node_t::bound(bool assigned, inputter::state_t& state)
{
    if (!assigned) {
        play_camp_sound(L"se003");
        return false;
    }
    save_key_config(*keycfg);
    play_camp_sound(L"se001");
    state.accept_input = 0;
    handle_result(*this, io_t::close, state);
    return true;
}

// Reads the devices only while input is still accepted and this node is the focused menu, so keys
// pressed in a notice or another menu on top of it are not bound.
bool kc_reception_node_t::input(inputter::state_t& state)
{
    if (!state.accept_input || !owned())
        return false;
    if (toolkit_menus() && !menu)
        return false;
    if (focused_menu().get() != this)
        return false;
    // A successful scan closes the node from inside the call, so a strong reference is kept until
    // the scan has returned.
    const auto keep = weak_from_this().lock();
    if (device == 1)
        return scan_keyboard(state);
    if (device == 2)
        return scan_pad(state);
    return false;
}

namespace {
// Whether a key or button counts as pressed this frame. One that counts on release first waits,
// while `held` is set, to be seen up once (it may still be down from the choice that opened the
// node).
bool went_down(bool now, bool before, bool on_release, std::uint8_t& held)
{
    // Ordinary codes count on the frame they go down and leave the held flag untouched.
    if (!on_release)
        return now && !before;
    // Example: a Space still down from opening the node reads down, down, up. That release only
    // clears the flag; the next down and up gives the press, on the frame of the release.
    if (held != 0) {
        if (!now)
            held = 0;
        return false;
    }
    return before && !now;
}
} // namespace

bool kc_reception_node_t::take_and_bind(const std::function<bool(std::int32_t, std::int32_t)>& assign,
                                        const std::vector<std::int32_t>& users, std::int32_t code, std::int32_t none,
                                        inputter::state_t& state)
{
    // The first assignment is a probe: if the command can't take the code, this returns before any
    // other command has lost its binding.
    if (!assign(command, code)) {
        play_camp_sound(L"se003");
        return false;
    }
    // The final assignment below comes after these removals, so the command keeps the code even if
    // it appears among the users itself.
    for (const std::int32_t user : users)
        assign(user, none);
    // Turning in place and walking never share a key or button.
    if (command == 3)
        assign(4, none);
    else if (command == 4)
        assign(3, none);
    return bound(assign(command, code), state);
}

bool kc_reception_node_t::scan_keyboard(inputter::state_t& state)
{
    const auto& d = input::di_application();
    auto down = [](const std::uint8_t* table, int code) { return (table[code] & 0x80) != 0; };
    // Escape closes on its release and is handled ahead of the loop, which skips it, so it can't
    // be bound to a command.
    if (d.prevKeys[0x1B] != 0 && d.keys[0x1B] == 0) {
        close_menu(*this, state);
        return true;
    }
    const auto assign = [this](std::int32_t id, std::int32_t code) { return kc_assign_key(*keycfg, id, code); };
    // Codes are tried in ascending order and the first one bound ends the scan. If 0x41 and 0x42
    // go down in the same frame and both are allowed, 0x41 is bound.
    for (int code = 1; code < 256; ++code) {
        if (code == 0x1B)
            continue;
        // A throwaway flag for codes that count on the press, since went_down takes one by
        // reference. Backspace (0x08) and Space (0x20) use their lasting entry in key_held.
        std::uint8_t not_held = 0;
        const bool on_release = code == 0x08 || code == 0x20;
        if (!went_down(down(d.keys, code), down(d.prevKeys, code), on_release,
                       on_release ? key_held[std::size_t(code)] : not_held))
            continue;
        // A negative kind is refused with a sound alone, and 0 with a sound and a notice naming
        // the key. Otherwise users lists the commands that must give the key up. A refusal goes on
        // to the next code and doesn't end the scan.
        const auto [kind, users] = keycfg->check_key(command, code);
        if (kind < 0) {
            play_camp_sound(L"se003");
            continue;
        }
        if (kind == 0) {
            const std::wstring pattern = camp_text(kc_text_key_refused);
            // The key's name as the battle texts show it: its spaces kept where the language
            // divides words with them.
            const shared_wstring name = data::key_name_text(
                make_shared_wstring(GetVirtualKeyName(code)), localize_info_instance().worddivider != 0);
            const std::wstring key(name.c_str(), std::size_t(name.length()));
            show_notice(FormatTranslation(pattern.c_str(), L"%s", {key.c_str()}));
            play_camp_sound(L"se003");
            continue;
        }
        if (take_and_bind(assign, users, code, 0, state))
            return true;
    }
    return false;
}

bool kc_reception_node_t::scan_pad(inputter::state_t& state)
{
    const auto& d = input::di_application();
    const auto assign = [this](std::int32_t id, std::int32_t button) { return kc_assign_button(*keycfg, id, button); };
    for (int b = 0; b < 32; ++b) {
        std::uint8_t not_held = 0;
        // Zero-based indexes: the second and third buttons wait for their release, the others
        // count on the press.
        const bool on_release = b == 1 || b == 2;
        if (!went_down((d.pad.rgbButtons[b] & 0x80) != 0, (d.padPrev.rgbButtons[b] & 0x80) != 0, on_release,
                       on_release ? button_held[std::size_t(b)] : not_held))
            continue;
        // The lookup takes the stored form, b + 1, while the assignment takes the plain index and
        // adds the one itself. For button 4 the users of 5 are cleared with -1, and then 4 is
        // assigned and stored as 5.
        if (take_and_bind(assign, keycfg->binding_users(KEYCFG::kind_pad, command, b + 1), b, -1, state))
            return true;
    }
    return false;
}

// ---- makers ----

std::shared_ptr<key_config_menu_t> make_key_config_menu(system_t& system, node_t* parent_node)
{
    auto made = make_node<key_config_menu_t>(system, parent_node);
    // A node that keep_made_node turns down is reported as null, which the callers' null tests
    // treat as nothing opened.
    return keep_made_node(made) ? made : nullptr;
}

std::shared_ptr<kc_targets_menu_t> make_kc_targets_menu(system_t& system, node_t* parent_node, std::int32_t device)
{
    auto made = make_node<kc_targets_menu_t>(system, parent_node, device);
    return keep_made_node(made) ? made : nullptr;
}

std::shared_ptr<kc_reception_node_t> make_kc_reception_node(system_t& system, node_t* parent_node, std::int32_t device,
                                                            std::int32_t command)
{
    auto made = make_node<kc_reception_node_t>(system, parent_node, device, command);
    // Checked before the push, so a rejected node never enters the input pass.
    if (!keep_made_node(made))
        return nullptr;
    // The node has two bases, menu and input; the cast picks the input one and shares ownership
    // with the returned pointer.
    system.input_nodes().push(std::static_pointer_cast<inputter::node_t>(made));
    return made;
}

std::shared_ptr<menu_node_t> make_key_config_for(system_t& system, node_t* parent_node)
{
    // Without a pad there is no device to choose, so the keyboard's list (device 1) opens
    // directly.
    if (pad_found())
        return make_key_config_menu(system, parent_node);
    return make_kc_targets_menu(system, parent_node, 1);
}

} // namespace tovel::camp
