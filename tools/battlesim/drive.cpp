#include "tools/battlesim/drive.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "battle/act/orders.h"
#include "battle/system/active_player.h"
#include "battle_view/system/battle_play.h"
#include "battle_view/system/main_object.h"
#include "battle_view/system/view_link.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/player.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "engine/core/has_3d.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/key_config.h"
#include "tools/battlesim/commands.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/drive_pointer.h"
#include "tools/battlesim/drive_io.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/tokens.h"
#include "battle_view/hud/view_services.h"
#include "tools/battlesim/npc_decisions.h"
#include "tools/battlesim/play.h"
#include "tools/battlesim/present.h"
#include "tools/battlesim/probe.h"
#include "tools/battlesim/recording_actors.h"
#include "tools/battlesim/turns.h"
#include "ui/widget/menu.h"

namespace battlesim {

namespace {

using json = nlohmann::json;

int key_code(const std::string& name)
{
    static const std::map<std::string, int> names = {
        {"Left", 37},   {"Up", 38},     {"Right", 39},  {"Down", 40},  {"Return", 13}, {"Space", 32},
        {"Ctrl", 162},  {"Shift", 160}, {"Tab", 9},     {"Insert", 45}, {"Delete", 46}, {"Escape", 27},
        {"Apps", 93},   {"F2", 0x71},   {"Home", 36},   {"End", 35},   {"PageUp", 33}, {"PageDown", 34},
    };
    if (const auto it = names.find(name); it != names.end())
        return it->second;
    if (name.size() == 1 && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'A' && name[0] <= 'Z')))
        return name[0];
    return -1;
}

// The held buttons of one list (indices from 0 to limit - 1).
std::vector<int> buttons(const json& frame, const char* key, int limit, const std::string& where)
{
    std::vector<int> out;
    if (!frame.contains(key))
        return out;
    const json& list = frame[key];
    if (!list.is_array())
        throw scenario_error(where + "." + key + ": a list is expected");
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_number_integer() || list[i].get<int64_t>() < 0 || list[i].get<int64_t>() >= limit)
            throw scenario_error(where + "." + key + "[" + std::to_string(i) + "]: 0 to " + std::to_string(limit - 1) +
                                 " expected");
        out.push_back(list[i].get<int>());
    }
    return out;
}

// Follow-up skills the rules would queue after an action: {"follow_ups": [SKILL...],
// "handovers": [{"skill": SKILL, "priority": P}...]}.
void queue_follow_ups(tovel::battle::system_t& battle, const json& q, const std::string& where)
{
    if (!q.is_object())
        throw scenario_error(where + ": an object is expected");
    auto skill = [&](const json& v, const std::string& place) {
        const tovel::info::skillinf_t* record = tovel::tables::btSkill.find(int32_t(id_of(v, place)));
        if (!record)
            throw scenario_error(place + ": no btSkill record");
        return record;
    };
    if (q.contains("follow_ups")) {
        const json& list = q["follow_ups"];
        if (!list.is_array())
            throw scenario_error(where + ".follow_ups: a list is expected");
        for (size_t i = 0; i < list.size(); ++i)
            battle.follow_ups.push_back(
                {skill(list[i], where + ".follow_ups[" + std::to_string(i) + "]"), uint8_t(i == 0 ? 1 : 0)});
    }
    if (q.contains("handovers")) {
        const json& list = q["handovers"];
        if (!list.is_array())
            throw scenario_error(where + ".handovers: a list is expected");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string place = where + ".handovers[" + std::to_string(i) + "]";
            if (!list[i].is_object() || !list[i].contains("skill"))
                throw scenario_error(place + ": {\"skill\", \"priority\"} expected");
            auto entry = std::make_unique<tovel::battle::system_t::handover_entry_t>();
            entry->record = skill(list[i]["skill"], place + ".skill");
            entry->priority = optional_int(list[i], "priority", 0, place);
            battle.push_handover(std::move(entry));
        }
    }
}

// Gains the rules would have collected: {"captures": [[ID, CELL]...], "youkon": [CELL...],
// "kotodama": [[ID, CELL]...]}.
void add_gains(tovel::battle::system_t& battle, const json& g, const std::string& where)
{
    if (!g.is_object())
        throw scenario_error(where + ": an object is expected");
    auto pairs = [&](const char* key, std::vector<std::pair<int32_t, int32_t>>& out) {
        if (!g.contains(key))
            return;
        const json& list = g[key];
        if (!list.is_array())
            throw scenario_error(where + "." + key + ": a list is expected");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string place = where + "." + key + "[" + std::to_string(i) + "]";
            if (!list[i].is_array() || list[i].size() != 2 || !list[i][1].is_number_integer())
                throw scenario_error(place + ": [ID, CELL] expected");
            out.emplace_back(int32_t(id_of(list[i][0], place)), list[i][1].get<int32_t>());
        }
    };
    pairs("captures", battle.capture_results);
    pairs("kotodama", battle.kotodama_results);
    if (g.contains("youkon")) {
        const json& list = g["youkon"];
        if (!list.is_array())
            throw scenario_error(where + ".youkon: a list of cells is expected");
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i].is_number_integer())
                throw scenario_error(where + ".youkon[" + std::to_string(i) + "]: a cell is expected");
            battle.capture_cells.push_back(list[i].get<int32_t>());
        }
    }
}

// The party's costs as the menus show them: {"mp": N} sets the MP first, {"satiety": N} the
// satiety; {"dp": N} sets the DP gauge (0 or more) and prints it on a line of its own.
void party_costs(const json& p, const std::string& where, int64_t frame_number, std::ostream& out)
{
    if (!p.is_object())
        throw scenario_error(where + ": an object is expected");
    if (p.contains("mp"))
        tovel::battle::unit::set_party_mp(optional_int(p, "mp", 0, where));
    if (p.contains("satiety"))
        tovel::battle::unit::set_party_satiety(optional_int(p, "satiety", 0, where));
    if (p.contains("dp")) {
        const int32_t dp = optional_int(p, "dp", 0, where);
        if (dp < 0)
            throw scenario_error(where + ".dp: 0 or more expected");
        tovel::battle::unit::set_party_gauge(float(dp));
        out << "f" << frame_number << " party dp " << tovel::battle::unit::party_gauge_raw() << "\n";
    }
    out << "f" << frame_number << " party mp " << tovel::battle::unit::party_mp() << "/"
        << tovel::battle::unit::party_mp_max() << " satiety " << tovel::battle::unit::party_satiety()
        << " skill rows " << (tovel::data::skills_shown_free() ? "free" : "with costs") << "\n";
}

struct watch_t {
    int32_t pc = 0, en = 0, ack0 = 0, ack1 = 0;
    int32_t x = 0, y = 0, dir = -1;
    int32_t result = -1;
    bool player = false;
};

watch_t watch(tovel::battle::system_t& battle)
{
    watch_t w;
    w.pc = battle.pc_turns;
    w.en = battle.en_turns;
    w.ack0 = battle.acknowledged_turns[0];
    w.ack1 = battle.acknowledged_turns[1];
    if (auto p = battle.get_player()) {
        w.player = true;
        w.x = p->x;
        w.y = p->z;
        w.dir = p->dir;
    }
    w.result = tovel::data::latest_result().get().result;
    return w;
}

// The point the view's camera is heading for, as the drive prints it.
std::string camera_target(presenter_t& presenter)
{
    const auto& target = presenter.layer().implementation().scene.target_camera;
    char text[96];
    std::snprintf(text, sizeof text, "%.4f,%.4f,%.4f", double(target->x), double(target->y), double(target->z));
    return text;
}

// "units": true prints every unit of the battle in serial order: its record, cell, facing and HP;
// "bag": true the bag's entries and the items on the floor.
void print_units(tovel::battle::system_t& battle, int64_t frame_number, std::ostream& out)
{
    for (const auto& [serial, unit] : battle.units) {
        if (!unit)
            continue;
        char hp[32];
        std::snprintf(hp, sizeof hp, "%.17g", unit->hp());
        out << "f" << frame_number << " unit " << hex(serial) << " id=" << hex(unit->data ? uint32_t(unit->data->id) : 0)
            << " cell=(" << unit->x << "," << unit->z << ") facing=" << unit->dir << " hp=" << hp << "\n";
    }
}

// The battle lets go of the view before the view goes, on every way out.
struct view_link_t {
    tovel::battle::system_t* battle;
    bool linked = false;
    ~view_link_t()
    {
        tovel::Interface::view_services().trace = nullptr;
        if (linked)
            tovel::battle::disconnect_view(*battle);
        battle->view_ref = nullptr;
        release_io_holds();
    }
};

// The view a drive plays on: the drawn drive's, or with "view" one without a window. "linked"
// hooks the battle's placements and warnings to the view as the game does (a new player's actor,
// its panel's face); "actors" also stands every unit's actor on it first. False when the actors
// could not stand (the view stayed busy).
struct drive_view_t {
    std::unique_ptr<presenter_t> own;
    presenter_t* presenter = nullptr;
    bool actors = false;
};

bool set_up_view(const scenario_t& s, const std::string& json_text, const json& root, tovel::battle::system_t& battle,
                 const drawn_drive_t* drawn, view_link_t& view_link, drive_view_t& view,
                 const std::function<void()>& trace_view, std::ostream& out)
{
    if (drawn) {
        if (root.contains("view"))
            throw scenario_error("view: a drawn drive plays on its own view");
        view.presenter = &drawn->presenter;
        // Its first use stands the actors and runs the "lua" chunks; then the battle is hooked to
        // it as the game's view is.
        view.presenter->start();
        battle.view_ref = &view.presenter->facade();
        tovel::battle::connect_view(battle, view.presenter->facade());
        view_link.linked = true;
        trace_view();
        return true;
    }
    if (!root.contains("view"))
        return true;
    view.actors = root["view"].is_string() && root["view"].get<std::string>() == "actors";
    const bool linked = view.actors || (root["view"].is_string() && root["view"].get<std::string>() == "linked");
    if (!root["view"].is_boolean() && !linked)
        throw scenario_error("view: true, false, \"linked\" or \"actors\" is expected");
    if (!linked && !root["view"].get<bool>())
        return true;
    view.own = std::make_unique<presenter_t>();
    presenter_t* presenter = view.presenter = view.own.get();
    presenter->start();
    battle.view_ref = &presenter->facade();
    if (linked) {
        tovel::battle::connect_view(battle, presenter->facade());
        view_link.linked = true;
    }
    if (view.actors) {
        out << "-- actors\n";
        if (!stand_recording_actors(*presenter, battle, play_bodies(s, json_text, battle), out))
            return false;
        // The camera starts on the player, as a battle's start puts it.
        if (auto player = battle.get_player())
            presenter->facade().get_shared_state()->push(
                presenter->facade().look_at_unit(tovel::Interface::UNIT_ID(player->serial)));
    }
    trace_view();
    return true;
}

// "frame_seconds": the length of every frame, a sixtieth unless given; a loaded machine's game
// runs its frames at the longest length the game allows, a fifteenth.
double frame_seconds_of(const json& root)
{
    if (!root.contains("frame_seconds"))
        return 1.0 / 60.0;
    if (!root["frame_seconds"].is_number() || !(root["frame_seconds"].get<double>() > 0.0) ||
        root["frame_seconds"].get<double>() > 1.0)
        throw scenario_error("frame_seconds: more than 0 and at most 1 expected");
    return root["frame_seconds"].get<double>();
}

// "direction_keys", "diagonal_keys": the key configuration's direction sets (left, up, right,
// down; up-left, up-right, down-right, down-left), four key names each.
void set_direction_keys(const json& root)
{
    for (const char* member : {"direction_keys", "diagonal_keys"}) {
        if (!root.contains(member))
            continue;
        const json& names = root[member];
        if (!names.is_array() || names.size() != 4)
            throw scenario_error(std::string(member) + ": a list of four key names is expected");
        auto& config = tovel::data::KEYCFG::instance();
        uint8_t* keys = std::string(member) == "direction_keys" ? config.direction_keys : config.diagonal_keys;
        for (size_t k = 0; k < 4; ++k) {
            const int code = names[k].is_string() ? key_code(names[k].get<std::string>()) : -1;
            if (code < 0)
                throw scenario_error(std::string(member) + "[" + std::to_string(k) + "]: unknown key");
            keys[k] = uint8_t(code);
        }
    }
}

// "moves": true writes every step a player's command makes: the unit, its new cell, the step's
// kind (0 ordinary, 1 a computer unit's hurried step, 2 a step under a held input) and whether
// the presentation halts on it for what the player meets.
void trace_moves(const json& root, tovel::battle::main_t& main, const int64_t& frame_number, std::ostream& out)
{
    if (!root.contains("moves"))
        return;
    if (!root["moves"].is_boolean())
        throw scenario_error("moves: true or false is expected");
    if (root["moves"].get<bool>())
        main.trace_orders = [&](const tovel::battle::act::order_list_t& orders) {
            for (const auto& order : orders)
                if (const auto* move = dynamic_cast<const tovel::battle::act::move_t*>(order.get()))
                    out << "f" << frame_number << " move " << hex(move->target) << " to " << move->cell.x << ","
                        << move->cell.y << " kind " << move->speed_level << (move->hold_camera ? " halts" : "")
                        << "\n";
        };
}

// What a frame holds down: keys, pad and mouse buttons, and the wheel's movement in its first
// step (positive away from the player), for "count" steps.
struct frame_input_t {
    int32_t count = 1;
    std::vector<int> keys, pad, mouse;
    int32_t wheel = 0;
};

frame_input_t read_frame_input(const json& f, const std::string& where)
{
    frame_input_t in;
    in.count = optional_int(f, "count", 1, where);
    if (in.count < 1 || in.count > 100000)
        throw scenario_error(where + ".count: 1 to 100000 expected");
    if (f.contains("keys")) {
        if (!f["keys"].is_array())
            throw scenario_error(where + ".keys: a list of key names is expected");
        for (size_t k = 0; k < f["keys"].size(); ++k) {
            const json& name = f["keys"][k];
            const int code = name.is_string() ? key_code(name.get<std::string>()) : -1;
            if (code < 0)
                throw scenario_error(where + ".keys[" + std::to_string(k) + "]: unknown key");
            in.keys.push_back(code);
        }
    }
    in.pad = buttons(f, "pad", 6, where);
    in.wheel = optional_int(f, "wheel", 0, where);
    in.mouse = buttons(f, "mouse", 4, where);
    return in;
}

// "valet_call": the companion call the dungeon record holds, as a departing companion leaves it:
// [x, y, direction, level, best level, experience, id left out, btParam id].
void set_valet_call(const json& call, const std::string& where)
{
    if (!call.is_array() || call.size() != 8)
        throw scenario_error(where + ".valet_call: a list of eight numbers is expected");
    std::array<int32_t, 8> request{};
    for (size_t k = 0; k < request.size(); ++k)
        request[k] = call[k].is_number_integer() && call[k].get<int64_t>() < 0
                         ? int32_t(call[k].get<int64_t>())
                         : int32_t(id_of(call[k], where + ".valet_call[" + std::to_string(k) + "]"));
    tovel::data::dungeon_record().edit().extra_block = request;
}

// "answer": "yes" or "no", given to the newest box of the battle's input walk (a stop's question)
// as the player's choice of its first row or its cancel.
void answer_box(tovel::battle::system_t& battle, const json& given, const std::string& where, int64_t frame_number,
                std::ostream& out)
{
    const std::string answer = given.is_string() ? given.get<std::string>() : std::string();
    if (answer != "yes" && answer != "no")
        throw scenario_error(where + ".answer: \"yes\" or \"no\" is expected");
    tovel::widget::menu::menu_t* box = nullptr;
    battle.input_nodes().for_each([&box](tovel::inputter::node_t& node) {
        if (auto* menu = dynamic_cast<tovel::widget::menu::menu_t*>(&node))
            box = menu;
    });
    tovel::core::frame_record_t answered;
    answered.input_enabled = 1;
    answered.accept_input = 1;
    menu2::CMenu2Item* row = nullptr;
    any::CAny yes(int32_t(1));
    any::CAny* value = answer == "yes" ? &yes : nullptr;
    bool handled = false;
    if (box) {
        const auto hook = answer == "yes" ? box->decide_hook : box->cancel_hook;
        if (hook)
            hook(answered, row, value, handled);
    }
    out << "f" << frame_number << " answer " << answer << (box ? "" : " (no box)") << "\n";
}

// "throw_marked": bag indices; for each, whether the battle finds it marked for throwing and
// throwable now.
void print_throw_marked(tovel::battle::system_t& battle, const json& indices, const std::string& where,
                        int64_t frame_number, std::ostream& out)
{
    if (!indices.is_array())
        throw scenario_error(where + ".throw_marked: a list of bag indices is expected");
    for (const json& index : indices) {
        if (!index.is_number_integer())
            throw scenario_error(where + ".throw_marked: a list of bag indices is expected");
        const int32_t i = int32_t(index.get<int64_t>());
        out << "f" << frame_number << " throw marked " << i << ": " << (battle.can_throw_marked(i) ? "yes" : "no")
            << "\n";
    }
}

// What a frame sets or asks before its steps, in this order.
void apply_frame(const json& f, const std::string& where, tovel::battle::system_t& battle,
                 const std::weak_ptr<tovel::battle::main_t>& weak, tovel::input_info::input_inf_t::cursor_t& cursor,
                 int64_t frame_number, std::ostream& out)
{
    if (f.contains("type")) {
        if (!f["type"].is_string())
            throw scenario_error(where + ".type: a text is expected");
        for (char c : f["type"].get<std::string>())
            tovel::data::record_typed_character(c);
    }
    if (f.contains("hold")) {
        if (!f["hold"].is_number() || f["hold"].get<double>() < 0.0 || f["hold"].get<double>() > 60.0)
            throw scenario_error(where + ".hold: 0 to 60 seconds expected");
        if (auto m = weak.lock())
            m->hold_input(f["hold"].get<double>());
    }
    // What the scripts set on a running battle: the victory check's arming and the ending
    // without a defeat message.
    if (f.contains("victory_wait"))
        battle.victory_wait = optional_int(f, "victory_wait", 0, where);
    if (f.contains("finish_asap")) {
        if (!f["finish_asap"].is_boolean())
            throw scenario_error(where + ".finish_asap: true or false is expected");
        battle.finish_asap = f["finish_asap"].get<bool>();
    }
    if (f.contains("gains"))
        add_gains(battle, f["gains"], where + ".gains");
    if (f.contains("valet_call"))
        set_valet_call(f["valet_call"], where);
    // "switch_player": the party member the scripts make the active player (_BTL_SetActivePlayer).
    if (f.contains("switch_player")) {
        const uint32_t id = id_of(f["switch_player"], where + ".switch_player");
        tovel::battle::install_player_switch();
        const bool done = tovel::battle::set_active_player(int32_t(id)).done;
        out << "f" << frame_number << " switch player " << hex(id) << (done ? "" : " refused") << "\n";
    }
    if (f.contains("answer"))
        answer_box(battle, f["answer"], where, frame_number, out);
    if (f.contains("queue"))
        queue_follow_ups(battle, f["queue"], where + ".queue");
    if (f.contains("requests"))
        queue_requests(battle, f["requests"], where + ".requests");
    if (f.contains("throw_marked"))
        print_throw_marked(battle, f["throw_marked"], where, frame_number, out);
    read_pointer(f, cursor, where);
    run_io_frame(f, where, frame_number, out);
    if (f.contains("party"))
        party_costs(f["party"], where + ".party", frame_number, out);
    if (f.contains("release"))
        release_io_hold(f["release"], where + ".release", frame_number, out);
    if (f.value("units", false))
        print_units(battle, frame_number, out);
    if (f.value("bag", false))
        print_bag_and_floor(out, "f" + std::to_string(frame_number) + " ");
}

// The device tables of step n of a frame: what it holds down, the last step's as the previous.
void set_input_tables(::input::InputState& state, const frame_input_t& in, int32_t n)
{
    std::copy(std::begin(state.keys), std::end(state.keys), std::begin(state.prevKeys));
    std::fill(std::begin(state.keys), std::end(state.keys), uint8_t(0));
    for (int code : in.keys)
        state.keys[code] = 0x80;
    state.mousePrev = state.mouseNow;
    std::fill(std::begin(state.mouseNow.buttons), std::end(state.mouseNow.buttons), uint8_t(0));
    for (int b : in.mouse)
        state.mouseNow.buttons[b] = 0x80;
    state.mouseNow.wheel = n == 0 ? in.wheel : 0;
    state.padPrev = state.pad;
    std::fill(std::begin(state.pad.rgbButtons), std::end(state.pad.rgbButtons), uint8_t(0));
    for (int b : in.pad)
        state.pad.rgbButtons[b] = 0x80;
}

// One step of the battle's frame: the frame record read by the view's windows, then by the
// battle's own input walk, then the view's core advanced.
void step_battle(tovel::battle::system_t& battle, presenter_t* presenter,
                 const std::weak_ptr<tovel::battle::main_t>& weak, tovel::input_info::input_inf_t::cursor_t& cursor,
                 double frame_seconds)
{
    tovel::core::frame_record_t record;
    record.input_enabled = 1;
    record.accept_input = 1;
    record.time = frame_seconds;
    record.cursor = &cursor;
    // The battle's core turns the frame's tables into its logical input first, as every pass of
    // its step does.
    battle.update_logical_input();
    record.logical = &battle.logical_input();
    // The windows the battle opened on its view (the manual, the log history, boxes) read the
    // frame first, as the game's core walks them; then the battle's main object.
    if (presenter) {
        tovel::core::frame_record_t view_record = record;
        presenter->core().input_nodes().dispatch_input(view_record);
    }
    // The battle's own input walk: the boxes it opened (a stop's question), then its main object,
    // as the battle's core walks them.
    if (auto m = weak.lock())
        battle.input_nodes().dispatch_input(record);
    if (presenter)
        presenter->advance_core(frame_seconds);
}

// What a step changed that the drive prints: the turn counters, the player's cell, the asked-for
// figures, the camera's target (with actors standing) and the battle's result.
void print_step(const json& f, tovel::battle::system_t& battle, presenter_t* presenter, bool actors,
                int64_t frame_number, watch_t& seen, std::string& seen_target, std::ostream& out)
{
    const watch_t w = watch(battle);
    if (w.pc != seen.pc || w.en != seen.en || w.ack0 != seen.ack0 || w.ack1 != seen.ack1)
        out << "f" << frame_number << " turns player=" << w.pc << " enemy=" << w.en << " acknowledged=" << w.ack0
            << "," << w.ack1 << "\n";
    if (w.player != seen.player || w.x != seen.x || w.y != seen.y || w.dir != seen.dir) {
        if (w.player)
            out << "f" << frame_number << " player at " << w.x << "," << w.y << " facing " << w.dir << "\n";
        else
            out << "f" << frame_number << " no player\n";
    }
    // "skip_speed": true writes the factor the battle's core would run at while skip is held.
    if (f.value("skip_speed", false))
        out << "f" << frame_number << " skip speed " << battle.skip_speed() << "\n";
    // "tokens": true writes how many of the view's listed step tokens still live.
    if (f.value("tokens", false))
        out << "f" << frame_number << " listed tokens " << tovel::Interface::live_listed_tokens() << "\n";
    // "generators": true writes the battle's trap-laying and bomb streams as they stand.
    if (f.value("generators", false))
        out << "f" << frame_number << " generators rtrap " << hex(battle.generators.rtrap.hi)
            << hex(battle.generators.rtrap.lo).substr(2) << " rbomb " << hex(battle.generators.rbomb.hi)
            << hex(battle.generators.rbomb.lo).substr(2) << "\n";
    if (actors) {
        const std::string target = camera_target(*presenter);
        if (target != seen_target)
            out << "f" << frame_number << " camera target " << target << "\n";
        seen_target = target;
    }
    if (w.result != seen.result)
        out << "f" << frame_number << " result " << w.result << " value " << tovel::data::latest_result().get().value
            << "\n";
    seen = w;
}

} // namespace

std::string drive(const scenario_t& s, const std::string& json_text, std::ostream& out, uint32_t heap_noise_seed,
                  const drawn_drive_t* drawn)
{
    std::unique_ptr<heap_noise_t> noise = heap_noise_seed ? std::make_unique<heap_noise_t>(heap_noise_seed) : nullptr;
    const std::string probed = probe(s, out);
    if (!probed.empty())
        return probed;
    const json root = json::parse(json_text);
    tovel::battle::system_t* battle = tovel::battle::running_system();
    if (!battle)
        throw scenario_error("the battle did not start");
    const json frames = root.contains("frames") ? root["frames"] : json::array();
    if (!frames.is_array())
        throw scenario_error("frames: a list is expected");
    install_simple_decider();
    int64_t frame_number = 0;
    // Declared before the link, so that the battle lets go of the view before an own view goes.
    drive_view_t view;
    view_link_t view_link{battle};
    // The view's trace: a command may run as soon as it is queued, so the view writes what it
    // shows at once.
    const std::function<void()> trace_view = [&out, &frame_number] {
        tovel::Interface::view_services().trace = [&out, &frame_number](const std::string& line) {
            out << "f" << frame_number << " view " << line << "\n";
        };
    };
    if (!set_up_view(s, json_text, root, *battle, drawn, view_link, view, trace_view, out))
        return view_busy_invariant;
    presenter_t* presenter = view.presenter;
    const double frame_seconds = frame_seconds_of(root);
    // "lua": the script's set-up calls, run while the battle is still being set up as a script's
    // are (what they place takes part in the battle as the script's placements do).
    if (!s.lua.empty() && !drawn) {
        out << "-- lua\n";
        run_lua_chunks(s, out);
    }
    set_direction_keys(root);
    double now = 0.0;
    tovel::battle::set_main_clock([&now] { return now; });
    battle->setup_token.reset();
    battle->run_token.reset();
    std::shared_ptr<tovel::battle::main_t> main = tovel::battle::main_t::make(*battle);
    battle->main_ref = main;
    main->trace = [&](const std::string& event) { out << "f" << frame_number << " " << event << "\n"; };
    trace_moves(root, *main, frame_number, out);
    std::weak_ptr<tovel::battle::main_t> weak = main;
    main.reset();

    tovel::input_info::input_inf_t::cursor_t cursor;
    install_drive_ground();
    out << "-- drive\n";
    ::input::InputState& state = ::input::GetInputState();
    watch_t seen = watch(*battle);
    std::string seen_target = view.actors ? camera_target(*presenter) : std::string();
    for (size_t i = 0; i < frames.size() && !weak.expired(); ++i) {
        const std::string where = "frames[" + std::to_string(i) + "]";
        const json& f = frames[i];
        if (!f.is_object())
            throw scenario_error(where + ": an object is expected");
        const frame_input_t in = read_frame_input(f, where);
        apply_frame(f, where, *battle, weak, cursor, frame_number, out);
        for (int32_t n = 0; n < in.count && !weak.expired(); ++n) {
            ++frame_number;
            if (noise)
                noise->stir();
            set_input_tables(state, in, n);
            step_battle(*battle, presenter, weak, cursor, frame_seconds);
            now += frame_seconds;
            if (drawn && drawn->drawn)
                drawn->drawn(frame_number, frame_seconds);
            print_step(f, *battle, presenter, view.actors, frame_number, seen, seen_target, out);
        }
    }
    if (weak.expired())
        out << "f" << frame_number << " the main object is gone\n";
    out << "frames " << frame_number << " result " << tovel::data::latest_result().get().result << "\n";
    if (auto m = weak.lock())
        m->trace = nullptr;
    tovel::battle::set_main_clock(nullptr);
    remove_drive_ground();
    return {};
}

} // namespace battlesim
