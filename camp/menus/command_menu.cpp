// The command menu: rows from the facility, and what each command does.
#include "camp/menus/command_menu.h"

#include <windows.h>

#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "camp/core/camp_sound.h"
#include "camp/core/camp_text.h"
#include "camp/core/system.h"
#include "camp/core/item_order.h"
#include "camp/core/shared_ops.h"
#include "camp/menus/belongings.h"
#include "camp/menus/buildup_menu.h"
#include "camp/menus/config_menu.h"
#include "camp/menus/delivery_menu.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/lower_menu.h"
#include "camp/menus/notices.h"
#include "camp/menus/record_menu.h"
#include "camp/menus/refine_menu.h"
#include "camp/menus/shop.h"
#include "camp/menus/shortcuts_menu.h"
#include "camp/menus/skill_menus.h"
#include "camp/menus/skill_target.h"
#include "camp/menus/storage_menus.h"
#include "camp/menus/tool_target.h"
#include "camp/menus/youkon.h"
#include "camp/menus/youriki.h"
#include "camp/viewers/balloon_viewer.h"
#include "data/btText.h"
#include "data/game_state.h"
#include "engine/host/host.h"
#include "menus/save/save_image.h"
#include "menus/system_menus.h"
#include "script/LuaScript.h"
#include "script_scene/system_flags.h"

#include <lua.hpp>

namespace tovel::camp {

namespace {

// Turns the facility's commands into menu rows and runs the chosen one. The facility adds rows
// through a callback, a row's value carries its command id with the sign telling enabled from
// disabled, and decide reads that sign before dispatching. Save and load first try to end a
// scenario-run camp through end_camp_with and open their own menus when it declines. Leaving for
// the title goes through a question, battle cleanup and a notice to return_to_title, which tries
// an observer, a script function and a window message in that order.
enum title_text : std::int32_t {
    title_question = 31,
    title_second = 32,
    title_notice = 33,
};
constexpr std::int32_t restart_command = 41036;
// The tools the appraise and transfer commands use (found in the bag by id).
constexpr std::int32_t appraise_tool_id = 0x06200008;
constexpr std::int32_t transfer_tool_id = 0x0620001F;

// Index 0 gives a command's label; index 3 gives the notice decide shows for a disabled row.
std::wstring text_of(std::int32_t id, std::uint32_t index) { return camp_text(id, index); }

std::function<void()>& title_observer()
{
    static std::function<void()> observer;
    return observer;
}

} // namespace

// Setting an empty function restores the normal way to the title, because return_to_title tests
// the observer before calling it.
void set_return_title_observer(std::function<void()> observer) { title_observer() = std::move(observer); }

void return_to_title()
{
    // An observer replaces the whole route: neither the script nor the window is told.
    if (title_observer()) {
        title_observer()();
        return;
    }
    bool called = false;
    if (ScriptContext* context = GetScriptContext(); context && context->state) {
        lua_getglobal(context->state, "return_title");
        const bool defined = lua_isfunction(context->state, -1);
        // lua_getglobal pushed one value whether or not the function exists; popping it keeps the
        // Lua stack balanced before the call by name.
        lua_pop(context->state, 1);
        if (defined)
            called = CallScriptFunction(context->state, context->error_handler, "return_title", nullptr, 0, nullptr);
    }
    // Reached without a script context, without a return_title function, or when the call reports
    // failure. The message is posted, not sent, so this returns before the window handles it.
    if (!called && host::record.main_window)
        PostMessageW(reinterpret_cast<HWND>(host::record.main_window), WM_COMMAND, restart_command, 0);
}

void add_command_row(menu_node_t& menu, menu_node_t::rows_t& rows, bool in_battle, std::int32_t text_id, bool enabled,
                     std::uint32_t colour)
{
    // Over a battle back never becomes a row: enabled, it sets the menu's close button; disabled,
    // it is dropped.
    if (text_id == cmd_back && in_battle) {
        if (enabled)
            menu.close_button = cmd_back;
        return;
    }
    menu_row_t row;
    row.label = text_of(text_id, 0);
    // The sign carries the state. Command 34 is stored as 34 when enabled and as -34 when
    // disabled; decide turns -34 back into 34 to find the notice. Ids must therefore be positive.
    row.value = any::CAny(enabled ? text_id : -text_id);
    row.colour = enabled ? colour : 0xFF808080u;
    row.enabled = enabled;
    rows.push_back(std::move(row));
}

// Without a facility no row is added and the menu stays empty.
void command_row_builder(command_menu_t& menu, menu_node_t::rows_t& rows)
{
    if (!menu.facility)
        return;
    command_request_t request;
    request.io = menu.io;
    // True for two members or more, not for exactly two.
    request.party_of_two = data::party_members().get().size() >= 2;
    const bool in_battle = menu.io && menu.io->is_battle();
    // Captures menu and rows by reference, so the callback is valid during this build and must not
    // be kept by the facility.
    request.add = [&menu, &rows, in_battle](std::int32_t id, bool enabled, std::uint32_t colour) {
        add_command_row(menu, rows, in_battle, id, enabled, colour);
    };
    menu.facility->add_commands(request);
}

// The cast gives null when the system's facility is not a command_facilitator_t, so the other
// methods test facility before using it.
command_menu_t::command_menu_t(const std::shared_ptr<node_t>& self, system_t& system,
                               const std::vector<std::weak_ptr<node_t>>& path)
    : menu_node_t(self, system, path), facility(dynamic_cast<command_facilitator_t*>(system.facility_raw))
{
    if (facility && facility->is_plain_facility() && system.balloon_viewer)
        balloon_show = system.balloon_viewer->show();
    layout.x = 70.0f;
    layout.y = 133.0f;
    refresh();
}

// Releases the balloon before the remaining members and the base menu are destroyed.
command_menu_t::~command_menu_t() { balloon_show.reset(); }

void command_menu_t::refresh()
{
    // Cleared ahead of the build, so the facility adds its commands without the earlier underfoot
    // state.
    if (facility)
        facility->clear_underfoot();
    build_menu([this](rows_t& rows, const position_restorer_t::store_t&) { command_row_builder(*this, rows); }, 25);
}

void command_menu_t::on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>& attachments)
{
    if (!facility || !facility->is_plain_facility() || !value || !is_row_id(*value) || !system->balloon_viewer)
        return;
    const std::int32_t v = row_id(*value);
    // Disabled rows pass too, with their negative id; only 0 is left out.
    if (v != 0)
        attachments.push_back(system->balloon_viewer->show_battle_text_help(v));
}

void command_menu_t::decide(const menu_row_t&, const any::CAny& value, inputter::state_t& state, bool from_mouse)
{
    // A command may close this menu; the reference keeps the object alive until decide returns.
    const auto keep = weak_from_this().lock();
    settle_input();
    // A value that is no row id becomes 0 and takes the refusal path below, like a disabled row.
    const std::int32_t v = is_row_id(value) ? row_id(value) : 0;
    if (v < 1) {
        play_camp_sound(L"se003");
        show_notice(text_of(v < 0 ? -v : 0, 3));
        return;
    }
    switch (v) {
    case cmd_belongings:
    case cmd_belongings_shop: open_belongings(*this, state, v); break;
    case cmd_stock:
    case cmd_trade_stock: open_stock_list(*this, state); break;
    case cmd_buy_list: open_sale_list(*this, state); break;
    case cmd_youkon: open_youkon_list(*this, state); break;
    case cmd_load: load(state); break;
    case cmd_save: save(state); break;
    case cmd_title: ask_title(state); break;
    case cmd_back: cancel(state, from_mouse); break;
    case cmd_underfoot: open_lower_menu(state); break;
    case cmd_refine: open_refine_list(*this, state); break;
    case cmd_entrust: open_submenu(*this, state, std::make_unique<entrust_menu_t::plugin_t>(*system), confirm_row); break;
    case cmd_withdraw: open_submenu(*this, state, std::make_unique<withdraw_menu_t::plugin_t>(*system), confirm_row); break;
    case cmd_delivery: open_submenu(*this, state, std::make_unique<delivery_menu_t::plugin_t>(*system), confirm_row); break;
    case cmd_appraise_tool: open_tool_menu(*this, state, 1, tool_ref_t{appraise_tool_id, 0, nullptr}, false); break;
    case cmd_summon: open_summon2_menu(*this, state, summon_skill_id); break;
    case cmd_transfer_tool: open_tool_menu(*this, state, 6, tool_ref_t{transfer_tool_id, 0, nullptr}, false); break;
    case cmd_buildup: open_buildup_list(*this, state); break;
    case cmd_shortcuts: open_shortcuts_menu(*this, state); break;
    case cmd_skills:
    case cmd_valet_skills:
    case cmd_reposition: open_skill_list(*this, state, v); break;
    case cmd_youriki: open_youriki_list(*this, state); break;
    case cmd_records:
        // Silent when nothing opens.
        if (open_record_menu(*this, state))
            play_camp_sound(L"se001");
        break;
    case cmd_config:
        // Silent when nothing opens.
        if (open_config_menu(*this, state))
            play_camp_sound(L"se001");
        break;
    default: play_camp_sound(L"se003"); break;
    }
}

void command_menu_t::open_lower_menu(inputter::state_t& state)
{
    // Null when there is no facility or it has no underfoot lists; both are refused with the same
    // sound.
    underfoot_lists_t* lists = facility ? facility->underfoot() : nullptr;
    if (!lists) {
        play_camp_sound(L"se003");
        return;
    }
    // Captured before the lower menu is made and written to place on success alone, so a refusal
    // leaves the stored position as it was.
    const position_restorer_t::store_t kept = capture_store(*this);
    auto made = make_lower_menu(*this, *lists);
    // With toolkit menus a node can exist without its menu. Such a node is removed, or it would
    // stay behind with nothing to show.
    if (!made || (toolkit_menus() && !made->menu)) {
        if (made)
            remove_node(*made);
        play_camp_sound(L"se003");
        return;
    }
    place = kept;
    state.accept_input = 0;
    play_camp_sound(L"se001");
}

// True means the menus were told to close and the caller must return at once; false means nothing
// was changed and the caller opens its own menu.
bool command_menu_t::end_camp_with(std::int32_t result, inputter::state_t& state)
{
    // A camp the scenario runs hands save and load back to it; over a battle the scenario waits
    // beneath the battle and would never see the result, so the menus open here.
    auto* camp = dynamic_cast<camp_t*>(facility);
    if (!camp || !camp->skip_script || (io && io->is_battle()))
        return false;
    // Set before the close, so the result is in place when the camp ends: 1 from save, 2 from
    // load.
    camp->result = result;
    play_camp_sound(L"se001");
    state.accept_input = 0;
    handle_result(*this, io_t::close_all, state);
    return true;
}

void command_menu_t::load(inputter::state_t& state)
{
    if (end_camp_with(2, state))
        return;
    if (open_load_menu(false)) {
        state.accept_input = 0;
        play_camp_sound(L"se001");
    } else {
        play_camp_sound(L"se003");
    }
}

void command_menu_t::save(inputter::state_t& state)
{
    // Needs both a battle io and a running battle; if either is absent, the ordinary save below is
    // used.
    battle::system_t* battle = io && io->is_battle() ? battle::running_system() : nullptr;
    if (battle) {
        // The battle's named snapshot ("*", at the battle's resume label), unless the battle
        // disabled saving; it clears the battle-started byte.
        battle::mark_battle_dirty(true, false, true);
    } else {
        // The flag gates the save alone; the battle-changed state is cleared either way.
        if (SystemFlagOn(kSaveEnable))
            SaveGame(nullptr, nullptr, false, true, 0);
        battle::clear_battle_changed();
    }
    // Comes after the snapshot, so a scenario-run camp that ends here has already gone through
    // that step.
    if (end_camp_with(1, state))
        return;
    if (open_save_menu(false, false)) {
        state.accept_input = 0;
        play_camp_sound(L"se001");
    } else {
        play_camp_sound(L"se003");
    }
}

void leave_battle_for_title()
{
    // The battle comes back from the load menu's Suspend page.
    battle::interrupt_save_battle();
    // Cleared after the interrupt save, not before it.
    battle::clear_battle_changed();
}

void command_menu_t::ask_title(inputter::state_t& state)
{
    std::weak_ptr<node_t> weak = weak_from_this();
    // The call returns whether the question opened; the answer arrives later in the callback. A no
    // changes nothing.
    const bool opened = ask_question(text_of(title_question, 0), text_of(title_second, 0), [weak](bool yes) {
        if (!yes)
            return;
        leave_battle_for_title();
        // The return runs from the notice's own callback, after the battle has been left.
        show_notice(text_of(title_notice, 0), [] { return_to_title(); });
    });
    if (opened) {
        state.accept_input = 0;
        play_camp_sound(L"se001");
    } else {
        play_camp_sound(L"se003");
    }
}

} // namespace tovel::camp
