// The battle main object's states: busy, ready, holding and the command phase; the defeat and
// victory checks of its refresh; the battle input clock; the system queries that ask it; the
// count of command phases that drivers outside the game wait on.
#include "battle_view/system/main_object.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "battle_view/hud/cockpit.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/radar.h"
#include "battle_view/hud/msgbox.h"
#include "battle_view/hud/view.h"
#include "battle_view/hud/view_services.h"
#include "battle/logic/action_entry.h"
#include "battle/logic/ai_steps.h"
#include "battle/logic/turn_flow.h"
#include "battle/system/console.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/console_hook.h"
#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "battle/system/system_view.h"
#include "battle/unit/unit.h"
#include "data/btText.h"
#include "data/dungeon_record.h"
#include "data/game_state.h"
#include "engine/core/core.h"
#include "engine/debugdraw/debug_draw.h"
#include "engine/driver/describe.h"
#include "engine/driver/driver.h"
#include "effect_engine/effect.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"
#include "input_audio/input/input_info.h"
#include "input_audio/input/input_state.h"
#include "input_audio/input/key_config.h"
#include "input_audio/sound/sound_play.h"

namespace tovel::battle {

namespace {

std::function<double()>& clock_provider()
{
    static std::function<double()> provider;
    return provider;
}

uint32_t& command_wait_count()
{
    static uint32_t count = 0;
    return count;
}

bool& next_command_phase_held()
{
    static bool held = false;
    return held;
}

} // namespace

double main_clock()
{
    const auto& provider = clock_provider();
    return provider ? provider() : GetClockSeconds();
}

void set_main_clock(std::function<double()> provider)
{
    clock_provider() = std::move(provider);
}

void reset_walk_timers();

void reset_main_input_state()
{
    clock_provider() = nullptr;
    reset_walk_timers();
    data::typed_characters().clear();
}

double next_double_up(double x)
{
    if (std::isnan(x) || x == std::numeric_limits<double>::infinity())
        return x;
    if (x == 0.0)
        return std::numeric_limits<double>::denorm_min();
    uint64_t bits = std::bit_cast<uint64_t>(x);
    bits = x > 0.0 ? bits + 1 : bits - 1;
    return std::bit_cast<double>(bits);
}

int32_t next_radar_mode(int32_t mode, int32_t amount)
{
    if (mode < 1 || mode > 3 || amount == 0)
        return mode;
    return amount > 0 ? mode % 3 + 1 : (mode + 1) % 3 + 1;
}

std::string id_text(int32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(id));
    return text;
}

std::wstring battle_text_of(uint32_t category, uint32_t id)
{
    return std::wstring(data::battle_text_wide(data::get_battle_text(category, id)).view());
}

int32_t stored_radar_mode()
{
    const auto& values = data::signed_values();
    const int32_t mode = values.size() > 5 ? values[5] : 0;
    return mode == 0 ? 2 : mode;
}

int32_t show_radar_mode(system_t& battle, int32_t mode)
{
    Interface::interface_t* facade = battle.view_ref;
    Interface::cockpit_t* cockpit = facade && facade->view ? facade->view->cockpit.get() : nullptr;
    if (!cockpit)
        return mode;
    cockpit->set_radar_mode(mode);
    return cockpit->radar ? cockpit->radar->mode : mode;
}

main_t::main_t(system_t& battle, int32_t* acknowledged)
    : keycfg(&data::KEYCFG::instance()), system(&battle), turn_ack(acknowledged)
{
}

main_t::~main_t()
{
    remove_input_overrides();
}

void main_t::update_input_overrides(const inputter::state_t& record)
{
    if (!record.input_enabled || !system->frame_flag()) {
        remove_input_overrides();
        return;
    }
    if (!skip_override) {
        const data::KEYCFG::overlapable_t& skip = keycfg->slot(0);
        skip_override = std::make_unique<input::key_binding_t>();
        skip_override->key = skip.key;
        skip_override->pad_button = int8_t(skip.pad);
        input::key_binding_stack().push_back(skip_override.get());
    }
    // The player's direction and diagonal keys stand for the direction keys of everything the
    // battle's core reads while the battle runs.
    if (direction_keys_handle == 0)
        direction_keys_handle = input_info::PushDirectionKeys(keycfg->direction_keys);
    if (diagonal_keys_handle == 0)
        diagonal_keys_handle = input_info::PushDiagonalKeys(keycfg->diagonal_keys);
}

void main_t::remove_input_overrides()
{
    for (int32_t* handle : {&direction_keys_handle, &diagonal_keys_handle}) {
        if (*handle != 0)
            input_info::RemoveKeySet(*handle);
        *handle = 0;
    }
    if (!skip_override)
        return;
    auto& stack = input::key_binding_stack();
    stack.erase(std::remove(stack.begin(), stack.end(), skip_override.get()), stack.end());
    skip_override.reset();
}

std::shared_ptr<main_t> main_t::make(system_t& battle)
{
    auto made = std::make_shared<main_t>(battle, battle.acknowledged_turns);
    made->self = made;
    // While the main object walks a plan, the turns it runs are the player's steps alone.
    logic::pending_prompt_query() = [](const system_t& asked) { return asked.is_auto_walking(); };
    logic::held_input_query() = [](const system_t& asked) {
        const auto main = asked.main_ref.lock();
        return main && main->input_held();
    };
    // Held skip runs the battle at 1.0 while it waits for the player's command.
    skip_speed_query() = main_skip_speed;
    // The decision slots look for an opponent only while the battle waits for the player's
    // command; until then a unit waits in the battle's waiting set.
    battle.idle_check = [&battle] { return battle.is_input_ready(); };
    core::own(battle.owned(), made);
    battle.input_nodes().push(std::static_pointer_cast<inputter::node_t>(made));
    make_console_listeners(*made);
    // A floor with a notice tells it at once (battle text 6).
    if (battle.current_floor_row() && battle.floor_info.mode == 1 && battle.view_ref) {
        const shared_wstring& text = data::battle_text_wide(data::get_battle_text(0, 6));
        if (!text.empty()) {
            battle.view_ref->get_shared_state()->push(battle.view_ref->log(0, text));
            made->open_modal(Interface::make_notice_msgbox(&battle, 0.0f, text, {}), false);
        }
    }
    return made;
}

bool main_t::is_busy()
{
    while (!open_menus.empty() && open_menus.back().expired())
        open_menus.pop_back();
    for (const auto& m : open_menus)
        if (!m.expired()) {
            // The player is answering a menu: that time is no presentation's.
            busy_since = std::numeric_limits<double>::quiet_NaN();
            return true;
        }
    if (Interface::interface_t* view = system->view_ref) {
        if (!view->view->get_shared_state()->empty() || !view->view->get_unit_sequences()->empty()) {
            note_long_presentation();
            return true;
        }
    }
    busy_since = std::numeric_limits<double>::quiet_NaN();
    long_presentation_logged = false;
    return false;
}

// A presentation that has kept the battle from its next command for a long while is written to the
// log once, with the steps it still waits on: the battle goes on drawing but takes no command.
void main_t::note_long_presentation()
{
    const double now = main_clock();
    if (std::isnan(busy_since) || now < busy_since) {
        busy_since = now;
        busy_frames = {};
    }
    if (long_presentation_logged || !(now - busy_since > long_presentation_seconds))
        return;
    long_presentation_logged = true;
    debug_printf("battle: the presentation has run for %.0f s without an end (%u frames, %u of them running, %u with "
                 "the window active; %.2f s of presentation time); it waits on:\n%s",
                 now - busy_since, unsigned(busy_frames.frames), unsigned(busy_frames.running),
                 unsigned(busy_frames.window_active), busy_frames.seconds, describe_waits().c_str());
}

namespace {

// Lines that repeat one after another told once, with their count ("x3").
std::string fold_repeats(const std::vector<std::string>& lines)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        while (j < lines.size() && lines[j] == lines[i])
            ++j;
        out += "  " + lines[i] + (j - i > 1 ? " x" + std::to_string(j - i) : "") + "\n";
        i = j;
    }
    return out;
}

// The core's running steps in their order: each one's type, and for a presentation step what it
// waits on.
std::string describe_core_steps(Interface::implement_t& view)
{
    if (!view.core)
        return "  no core\n";
    std::vector<std::string> lines;
    view.core->advance_nodes().for_each([&](advancer::node_t& node) {
        std::string line = readable_type_name(typeid(node));
        if (const auto* step = dynamic_cast<const driver::node_t*>(&node))
            line = driver::describe_step(*step);
        lines.push_back(std::move(line));
    });
    return lines.empty() ? "  none\n" : fold_repeats(lines);
}

// The effect engine's live effects by type, and how many of them an owner keeps.
std::string describe_live_effects()
{
    std::vector<std::string> lines;
    std::size_t kept = 0;
    for (std::uint32_t i = 0; i < g_effectSlots.count; ++i) {
        const CEffect* effect = g_effectSlots.entries[i];
        if (!effect)
            continue;
        kept += effect->m_holder ? 1 : 0;
        char line[160];
        std::snprintf(line, sizeof line, "%s, group %d, %.2f s%s", readable_type_name(typeid(*effect)).c_str(),
                      int(effect->m_group), effect->m_elapsed, effect->m_holder ? ", kept" : "");
        lines.emplace_back(line);
    }
    return std::to_string(lines.size()) + " live, " + std::to_string(kept) + " kept\n" + fold_repeats(lines);
}

} // namespace

std::string main_t::describe_waits()
{
    std::string out;
    char head[320];
    std::size_t menus = 0;
    for (const auto& m : open_menus)
        menus += m.expired() ? 0 : 1;
    std::snprintf(head, sizeof head,
                  "the battle: player turns %d (acknowledged %d), enemy turns %d (acknowledged %d), %s, %s, "
                  "held %.2f s more, %zu menus open, clock %.2f s\n",
                  int(system->pc_turns), int(turn_ack[0]), int(system->en_turns), int(turn_ack[1]),
                  command_phase ? "in the command phase" : "outside the command phase",
                  pending_step ? "a step pending" : "no step pending", hold_until - main_clock(), menus, main_clock());
    out += head;
    Interface::interface_t* view = system->view_ref;
    if (!view || !view->view)
        return out + "no view\n";
    out += "shared steps:\n" + driver::describe_waiting(*view->view->get_shared_state());
    out += "unit steps:\n" + driver::describe_waiting(*view->view->get_unit_sequences());
    out += "core steps:\n" + describe_core_steps(*view->view);
    out += "effects: " + describe_live_effects();
    return out;
}

std::string describe_running_battle_waits()
{
    system_t* battle = running_system();
    const std::shared_ptr<main_t> main = battle ? battle->main_ref.lock() : nullptr;
    return main ? main->describe_waits() : std::string();
}

void main_t::busy_frames_t::count(const inputter::state_t& record)
{
    ++frames;
    if (record.running)
        ++running;
    if (record.window_active)
        ++window_active;
    seconds += record.advance_time;
}

bool main_t::needs_step()
{
    if (pending_step)
        return true;
    return (system->pc_turns != turn_ack[0] || system->en_turns != turn_ack[1]) && !is_busy();
}

bool main_t::is_ready()
{
    return system->pc_turns == turn_ack[0] && system->en_turns == turn_ack[1] && !is_busy() &&
           main_clock() > hold_until;
}

bool main_t::is_idle()
{
    return command_phase || is_ready();
}

bool main_t::can_command(const inputter::state_t& record)
{
    return record.input_enabled != 0 && is_ready();
}

void main_t::hold_input(double seconds)
{
    if (std::isnan(seconds))
        return;
    const double until = main_clock() + seconds;
    if (std::isnan(hold_until) || until > hold_until)
        hold_until = until;
}

bool main_t::input_held() const
{
    // A NaN end holds nothing here (the comparison fails), though it keeps the battle unready.
    return main_clock() < hold_until || repeat_latch;
}

void main_t::consume_click(inputter::state_t& record, bool sound)
{
    if (sound)
        sound::play(L"se001", 1.0f, 0.0f);
    record.accept_input = 0;
    refresh(record);
}

bool main_t::open_modal(const std::shared_ptr<void>& node, bool sound)
{
    if (!node)
        return false;
    open_menus.push_back(node);
    if (sound)
        sound::play(L"se001", 1.0f, 0.0f);
    return true;
}

void main_t::update_phase_flags(inputter::state_t& record)
{
    const bool ready = can_command(record);
    const bool phase = ready && system->get_player() != nullptr && (command_phase || !next_command_phase_held());
    command_ready = ready;
    if (phase && !command_phase) {
        last_walk_time = 0.0;
        cancel_key = false;
        step_record.reset();
        // The units moved during the turn: what the pointer rests on is worked out again.
        hover.reset_cell();
        // Keys held as the command phase begins stop firing until they are let go.
        consume_all_bindings(!debug_takes_keyboard());
        if (!(::input::GetInputState().mouseNow.buttons[0] & 0x80))
            phase_mode = 0;
        if (system->stage_entry_flag) {
            system->stage_entry_flag = false;
            play_entry_voice();
        }
        ++command_wait_count();
    }
    command_phase = phase;
    undecided = data::latest_result().get().result == -1;
}

void main_t::play_entry_voice()
{
    data::dungeon_record_t& dungeon = data::dungeon_record();
    std::vector<unit::action_entry_t> lines;
    if (system->floor_info.mode == 3 && dungeon.get().entry_floor_serial != system->floor_info.floor_id) {
        dungeon.edit().entry_floor_serial = system->floor_info.floor_id;
        for (const auto& [serial, u] : system->units)
            if (u && u->data && u->data->voiced() && (u->hostile_side() & 0x04))
                u->offer_actions(lines, 1);
    } else if (dungeon.get().switch_a) {
        // A dungeon run asks for the player's line once: a fresh run record starts asking.
        dungeon.edit().switch_a = false;
        lines = system->player_voice_lines(1);
    }
    if (lines.empty())
        return;
    note("entry voice, " + std::to_string(lines.size()) + " lines");
    speak_voice_lines(*system, lines);
}

void main_t::refresh(inputter::state_t& record)
{
    const bool was_phase = command_phase;
    update_phase_flags(record);
    if (defeat_armed && command_ready && !command_phase && !system->get_player())
        defeat(record);
    if (system->victory_wait != 0 && command_phase && (!was_phase || system->victory_wait > 1))
        victory(record);
}

void main_t::defeat(inputter::state_t& record)
{
    defeat_armed = false;
    note("defeat");
    if (system->finish_asap) {
        remove_self();
        return;
    }
    // The defeat query: the fallen member's name in text 27; either answer ends the battle.
    const auto& values = data::signed_values();
    const std::wstring name = battle_text_of(1, uint32_t(values.empty() ? 0 : values[0]));
    const std::wstring question = format_checked(battle_text_of(0, 27), name, 0);
    const std::wstring caption = battle_text_of(0, 28);
    std::weak_ptr<main_t> weak = self;
    auto leave = [weak] {
        if (auto self = weak.lock())
            self->remove_self();
    };
    if (make_two_choice_query(question, caption, leave, {})) {
        note("defeat query");
    } else {
        // Without a box the question cannot be asked: the battle's input ends at once.
        note("defeat without a query box");
        remove_self();
        return;
    }
    update_phase_flags(record);
}

void main_t::victory(inputter::state_t& record)
{
    for (const auto& [serial, unit] : system->units)
        if (unit && unit->hp() >= 1.0 && (first_flag_byte(*unit) & 0x03) == 0 && unit->hostile_side() != 0) {
            system->victory_wait = 1;
            return;
        }
    system->victory_wait = 0;
    note("victory");
    // The win event follows two seconds after the last enemy fell; a battle that is to finish as
    // soon as possible ends its input once the event has played.
    std::function<void()> done;
    if (system->finish_asap) {
        std::weak_ptr<main_t> weak = self;
        done = [weak] {
            if (auto main = weak.lock(); main && main->system->main_ref.lock() == main)
                main->remove_self();
        };
    }
    if (Interface::interface_t* view = system->view_ref) {
        view->get_shared_state()->push(view->view->wait_time(2.0))->push(named_light(*view, "win_event", std::move(done)));
    } else if (done) {
        done();
        return;
    }
    update_phase_flags(record);
}

void main_t::remove_self()
{
    system_t* battle = system;
    battle->release_stepping_token();
    // May destroy this object: nothing is touched afterwards.
    suicide();
}

uint32_t command_waits() { return command_wait_count(); }

void hold_next_command_phase(bool held) { next_command_phase_held() = held; }

bool waiting_for_command()
{
    system_t* battle = running_system();
    const auto main = battle ? battle->main_ref.lock() : nullptr;
    return main && main->command_phase && data::latest_result().get().result == -1;
}

bool system_t::is_input_ready()
{
    auto main = main_ref.lock();
    return main && main->is_ready();
}

bool main_t::debug_takes_keyboard()
{
    const debugdraw::debug_t* debug = system ? system->node_state().debug : nullptr;
    return debug && debug->text_page_shown();
}

double main_skip_speed(system_t& battle)
{
    if (const auto& skip = Interface::view_services().skip_enabled; skip && skip())
        return 5.0;
    auto main = battle.main_ref.lock();
    return main && main->is_idle() ? 1.0 : 5.0;
}

bool system_t::is_auto_walking() const
{
    auto main = main_ref.lock();
    return main && main->auto_walk != nullptr;
}

} // namespace tovel::battle
