// camptool: the camp's menus driven without a window, for reviewers and modders.
//
//   camptool run [--data FOLDER] STATE.json SCRIPT.json
//       sets the game data from STATE.json (statetool JSON), opens the facility SCRIPT.json names
//       and plays its steps at 1/60 s a frame; after each step it prints the menu chain (caption,
//       rows with label, value, colour and enabled, the cursor), the viewers' texts and the sounds
//       played; at the end the script variable "Result" and the game data as statetool JSON.
//   camptool sort [--data FOLDER] STATE.json
//       prints the bag in the camp's item order.
//
// SCRIPT.json: {"facility": {"kind": K, "argument": A} | {"opener": 1 or 10, "index": N} |
// {"test": "chain"} | {"test": "commands", "ids": [...], "disabled": [...]}, "lua": CHUNK, "steps": ["up", "down", "left", "right", "page", "decide", "ctrl+decide",
// "cancel", "click", "close", {"digit": N}, {"wait": SECONDS}, {"input": ID}, {"key-down": VK}, {"key-up": VK},
// {"button-down": B}, {"button-up": B}, ...], "answers": ["yes", "no", ...], "sort_mode": M}.
// "click" decides the cursor row as a pointer choice, "close" presses the close button; the key and button steps put a virtual key
// or a pad button (0-based) down or up for one frame of the device tables.
// "lua" runs a chunk whose globals answer the game's script hooks (DAT_GetStorageSettings).
// {"input": ID} hands a toolkit input id to the focused menu (13 add all, 14 take back all);
// {"shortcut": SLOT} presses the shortcut input of slot 0-9 on it.
// "vars": {"NAME": N, ...} sets script variables and "system_flags": {"INDEX": V, ...} the
// scripts' system flags before the facility opens; "hold-left" and "hold-right" turn pages as a
// held key does (stopping at the ends). The test facility "commands" lists "ids" (those in
// "disabled" grey). Kinds are those of
// _DAT_Camp (1-8). Questions take the next answer ("no" when none is left);
// notices are printed and closed; "sort_mode" stands for the setting BtlSortMode (2 unless given).
// The test facility "chain" opens a command menu whose rows open a second menu, whose rows open a
// third; each row's value is the result code the row answers (100: opens the next menu).
// "battle": {"tests": {"NAME": true, ...}, "results": {"NAME": R, ...}, "underfoot": ITEM,
// "object": ID, "in_battle": B, "valet_skills": [[SKILL, USABLE], ...]} opens the facility over a recording data interface in battle
// mode (with "in_battle" false, in the camp's): the named tests answer true (others false), every
// battle action is printed and answers its result (6 unless given; -1 in the camp), a skill's
// targets asked for a lit row are printed and answer a caption, and the
// underfoot item (statetool item JSON) or floor object lies at the feet. The "commands" facility
// offers what the data interface says lies underfoot.
// With "count_items": true a run prints the item counts per id of the bag, the storage, the
// delivery list and the floor at the start and says at the end whether every count is the same.
// "options": {"BtlSkipEnable": V, ...} starts the battle options at these values (the others at
// their defaults) with the registry under a test key, emptied of the four options first; the run
// then ends with the options and the registry values. Window commands posted are printed.
// "keys": {"COMMAND": [KEY, PAD], ...} starts from the default key configuration with these
// bindings changed (KEY a virtual-key code, PAD a button number + 1, 0 none); "pad": true says a
// pad was found. Each save of the key configuration prints its file image.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <lua.hpp>
#include <nlohmann/json.hpp>

#include "camp/core/battle_options.h"
#include "camp/core/buildup_effect.h"
#include "camp/core/camp_io.h"
#include "camp/core/camp_sound.h"
#include "camp/core/facility.h"
#include "camp/core/item_order.h"
#include "camp/core/node.h"
#include "camp/core/system.h"
#include "camp/menus/command_menu.h"
#include "camp/menus/config_menu.h"
#include "camp/menus/distribute.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/key_config_menus.h"
#include "camp/menus/notices.h"
#include "camp/menus/shortcuts.h"
#include "camp/menus/youriki.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/captions.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/status_viewer.h"
#include "camp/viewers/valet_parts.h"
#include "data/dungeon_record.h"
#include "data/file_loading.h"
#include "data/game_data_chunk.h"
#include "data/game_state.h"
#include "data/item_names.h"
#include "data/script_hooks.h"
#include "foundation/settings/registry_settings.h"
#include "foundation/settings/registry_test_key.h"
#include "engine/process/mode_process.h"
#include "input_audio/input/key_config.h"
#include "input_audio/input/input_state.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"
#include "tools/camptool/recording_io.h"
#include "tools/statetool/state_json.h"

namespace {

using nlohmann::ordered_json;
namespace camp = tovel::camp;
using camptool::hex32;
using camptool::number_of;
using camptool::recording_io_t;

constexpr double frame_time = 1.0 / 60.0;
constexpr std::int32_t opens_next = 100;

std::string narrow(const std::wstring& w)
{
    std::string out;
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    out.resize(std::size_t(n));
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::vector<std::uint8_t> read_file(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + narrow(path));
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ordered_json read_json(const std::wstring& path)
{
    const auto bytes = read_file(path);
    return ordered_json::parse(bytes.begin(), bytes.end());
}

// ---- the test facility: a three-level chain ----

class chain_menu_t : public camp::menu_node_t {
public:
    chain_menu_t(const std::shared_ptr<camp::node_t>& self, camp::system_t& system,
                 const std::vector<std::weak_ptr<camp::node_t>>& path, int level)
        : menu_node_t(self, system, path), level(level)
    {
        title = L"level " + std::to_wstring(level);
        refresh();
    }
    void refresh() override
    {
        build_menu([this](rows_t& rows, const camp::position_restorer_t::store_t&) {
            // Level 1 is the command menu; each level opens the next from its first row.
            std::vector<std::pair<std::wstring, std::int32_t>> spec;
            if (level < 3)
                spec.push_back({L"open level " + std::to_wstring(level + 1), opens_next});
            spec.push_back({L"stay", 0});
            spec.push_back({L"rebuild", 1});
            spec.push_back({L"close", 2});
            if (level >= 2)
                spec.push_back({L"close with parent", 3});
            if (level >= 3) {
                spec.push_back({L"down to above the command menu", 4});
                spec.push_back({L"down to the command menu", 5});
            }
            spec.push_back({L"close everything", 6});
            spec.push_back({L"refused", -1});
            for (const auto& [label, code] : spec) {
                camp::menu_row_t row;
                row.label = label;
                row.value_text = std::to_wstring(code);
                row.value = any::CAny(code);
                row.enabled = code >= 0;
                row.colour = code == opens_next ? camp::row_yellow : camp::row_white;
                rows.push_back(std::move(row));
            }
            ++builds;
        });
    }
    void decide(const camp::menu_row_t& row, const any::CAny& value, tovel::inputter::state_t& state, bool) override
    {
        const std::int32_t code = value.as_int();
        if (!row.enabled) {
            camp::play_camp_sound(L"se003");
            return;
        }
        camp::play_camp_sound(L"se001");
        if (code == opens_next) {
            camp::make_node<chain_menu_t>(*system, this, level + 1);
            state.accept_input = 0;
            return;
        }
        camp::handle_result(*this, code, state);
    }
    bool is_command_menu() const override { return level == 1; }
    std::wstring caption() const override { return title; }

    int level;
    int builds = 0;
};

class chain_facility_t : public camp::facilitator_t {
public:
    chain_facility_t()
    {
        skip_script = 1;
        step_battle = 0;
    }
    ~chain_facility_t() override { Script::SetVar("Result", 42); }
    void start(camp::system_t& system) override
    {
        if (!camp::make_node<chain_menu_t>(system, nullptr, 1))
            camp::play_camp_sound(L"se003");
    }
};

// A command facility listing the given commands (disabled ones grey), for the commands no
// facility lists outside a battle (the title command).
class commands_facility_t : public camp::command_facilitator_t {
public:
    commands_facility_t(std::vector<std::int32_t> ids, std::vector<std::int32_t> disabled)
        : ids(std::move(ids)), disabled(std::move(disabled))
    {
        skip_script = 1;
        step_battle = 0;
    }
    void add_commands(const camp::command_request_t& request) override
    {
        lists = {};
        if (request.io) {
            camp::underfoot_t below = request.io->get_underfoot();
            if (below.item.id != 0)
                lists.items.push_back(below.item);
            lists.objects = std::move(below.objects);
        }
        for (const std::int32_t id : ids) {
            const bool on = std::find(disabled.begin(), disabled.end(), id) == disabled.end();
            if (request.add)
                request.add(id, on, camp::row_white);
        }
    }
    camp::underfoot_lists_t* underfoot() override
    {
        return lists.items.empty() && lists.objects.empty() ? nullptr : &lists;
    }
    std::vector<std::int32_t> ids, disabled;
    camp::underfoot_lists_t lists;
};

// ---- opening and driving ----

std::vector<std::int32_t> ids_of(const ordered_json& a)
{
    std::vector<std::int32_t> ids;
    auto one = [&ids](const ordered_json& v) {
        if (v.is_number())
            ids.push_back(std::int32_t(v.get<std::int64_t>()));
        else if (v.is_string())
            ids.push_back(std::int32_t(std::stoll(v.get<std::string>(), nullptr, 0)));
    };
    if (a.is_array())
        for (const auto& v : a)
            one(v);
    else
        one(a);
    return ids;
}

bool open_facility(const ordered_json& f)
{
    if (f.contains("test") && f["test"] == "commands")
        return camp::run_with_io(std::make_shared<commands_facility_t>(ids_of(f.value("ids", ordered_json::array())),
                                                                       ids_of(f.value("disabled", ordered_json::array()))));
    if (f.contains("test"))
        return camp::run_with_io(std::make_shared<chain_facility_t>());
    if (f.contains("opener"))
        return camp::open_camp_facility(f["opener"].get<std::int32_t>(), f.value("index", 0)) != nullptr;
    const std::int32_t kind = f.value("kind", 0);
    const ordered_json argument = f.contains("argument") ? f["argument"] : ordered_json();
    auto shop = [&](std::int32_t mode) {
        auto s = std::make_shared<camp::shop_t>(mode);
        auto stock = camp::build_shop_stock(ids_of(argument), mode);
        s->stock = std::move(stock.stock);
        s->expansion_limit = stock.expansion_limit;
        s->expansion_record = std::move(stock.expansion_record);
        return s;
    };
    switch (kind) {
    case 1: return camp::run_with_io(camp::make_camp(0));
    case 2: return camp::run_with_io(shop(0));
    case 6: return camp::run_with_io(shop(2));
    case 3: return camp::run_with_io(std::make_shared<camp::refinery_t>());
    case 4: return camp::run_with_io(std::make_shared<camp::storage_t>());
    case 5: return camp::run_with_io(std::make_shared<camp::delivery_t>());
    case 8: return camp::run_with_io(std::make_shared<camp::workshop_t>());
    case 7: {
        std::wstring name;
        if (argument.is_string())
            for (char c : argument.get<std::string>())
                name.push_back(wchar_t(static_cast<unsigned char>(c)));
        return camp::run_barn(name.empty() ? nullptr : name.c_str());
    }
    default: throw std::runtime_error("unknown facility kind " + std::to_string(kind));
    }
}

CProcess* camp_body() { return tovel::process::immediate::camp_owner().body; }

void run_frame()
{
    // The shell polls the devices once a frame; a core takes input only after a fresh poll.
    ++tovel::input::di_application().pollCount;
    if (CProcess* body = camp_body()) {
        body->Update(frame_time);
        if (CProcess* again = camp_body())
            again->Draw();
    }
}


std::string value_text(const any::CAny& value)
{
    if (const camp::row_value_t* body = camp::row_value(value))
        return body->data ? "data" : "text " + std::to_string(body->text_id);
    if (const auto* rank = dynamic_cast<const camp::youriki_rank_value_t*>(value.body())) {
        const auto& s = rank->skill;
        return "rank " + std::to_string(s.target) + " (+" + std::to_string(s.gain) + ") state " +
               std::to_string(s.state) + " needs " + std::to_string(s.required) + " costs " + std::to_string(s.cost) +
               " skill 0x" + hex32(std::uint32_t(s.skill_id));
    }
    if (const auto* request = dynamic_cast<const camp::shortcut_request_t*>(value.body()))
        return "request " + std::to_string(request->text_id) + " for " + std::to_string(request->unit);
    if (camp::is_row_id(value))
        return std::to_string(camp::row_id(value));
    if (value.kind() == any::KIND_BOOL)
        return value.as_int() != 0 ? "true" : "false";
    return "-";
}

void print_viewer(const camp::base_viewer_t* viewer)
{
    if (!viewer)
        return;
    const auto lines = viewer->lines();
    std::printf("viewer %s: %s\n", narrow(viewer->name()).c_str(), lines.empty() ? "hidden" : "shown");
    for (const auto& line : lines)
        std::printf("  \"%s\" colour %s\n", narrow(line.text).c_str(), hex32(line.colour).c_str());
}

// The distribute menu's grid: cursor, pending steps, and per row the cells with text or a value
// (column: text, kind and state).
void print_grid(const camp::distribute_menu_t& grid)
{
    std::printf("  grid cursor %d,%d pending %d %d %d header \"%s\" \"%s\"\n", grid.grid_column, grid.grid_row,
                grid.pending[1], grid.pending[2], grid.pending[3], narrow(grid.name_header).c_str(),
                narrow(grid.total_header).c_str());
    for (std::int32_t r = 0; r < camp::distribute_menu_t::grid_rows; ++r) {
        std::string line;
        for (std::int32_t c = 0; c < camp::distribute_menu_t::columns; ++c) {
            const auto& cell = grid.cell(c, r);
            if (cell.text.empty() && !cell.has_datum)
                continue;
            line += " " + std::to_string(c) + ":\"" + narrow(cell.text) + "\"";
            if (cell.has_datum)
                line += " k" + std::to_string(cell.datum.kind) + " s" + std::to_string(cell.datum.state);
            line += " " + hex32(cell.colour);
        }
        std::printf("  grid row %d:%s\n", r, line.c_str());
    }
}

void print_chain(std::vector<std::wstring>& sounds, std::vector<std::string>& events)
{
    auto top = camp::focused_menu();
    if (!camp_body()) {
        std::printf("camp: ended\n");
    } else if (!top) {
        std::printf("camp: no menu\n");
    } else {
        for (const auto& weak : top->path) {
            auto node = weak.lock();
            auto* menu = dynamic_cast<camp::menu_node_t*>(node.get());
            if (!menu || !menu->owned())
                continue;
            std::printf("menu \"%s\" cursor %d%s\n", narrow(menu->caption()).c_str(), menu->cursor,
                        menu == top.get() ? " (focus)" : "");
            if (!std::isnan(menu->layout.x))
                std::printf("  at %g,%g width %g rows %d\n", double(menu->layout.x), double(menu->layout.y),
                            double(menu->layout.width), menu->layout.visible_rows);
            for (const auto& caption : menu->captions)
                std::printf("  caption \"%s\" colour %s\n", narrow(caption.text).c_str(), hex32(caption.colour).c_str());
            if (auto* list = dynamic_cast<camp::itemlike_menu_t*>(menu))
                std::printf("  sort row %s, page buttons %s\n", list->sort_row_shown ? "shown" : "hidden",
                            list->page_buttons ? "shown" : "hidden");
            if (auto* grid = dynamic_cast<camp::distribute_menu_t*>(menu))
                print_grid(*grid);
            for (std::size_t i = 0; i < menu->rows.size(); ++i) {
                const auto& row = menu->rows[i];
                std::printf("  %c %zu \"%s\" right \"%s\" value %s colour %s %s\n",
                            std::int32_t(i) == menu->cursor ? '>' : ' ', i, narrow(row.label).c_str(),
                            narrow(row.value_text).c_str(), value_text(row.value).c_str(), hex32(row.colour).c_str(),
                            row.enabled ? "enabled" : "disabled");
            }
            if (menu->close_button)
                std::printf("  close button value %d\n", *menu->close_button);
        }
    }
    if (auto system = camp::current_system()) {
        print_viewer(system->status_viewer.get());
        print_viewer(system->money_viewer.get());
        print_viewer(system->balloon_viewer.get());
        print_viewer(static_cast<camp::base_viewer_t*>(static_cast<camp::captions_panel_t*>(system->captions.get())));
        print_viewer(camp::shown_youkon_panel().get());
        print_viewer(camp::shown_youriki_panel().get());
        print_viewer(camp::shown_shortcut_panel().get());
        if (auto* youkon = dynamic_cast<camp::dynamic_youkon_viewer_t*>(system->money_viewer.get());
            youkon && youkon->marked_race() != 0)
            std::printf("  race marked %d\n", youkon->marked_race());
        if (auto effects = camp::camp_effects())
            std::printf("effect layer: %.3f s\n", effects->countdown);
    }
    for (const auto& e : events)
        std::printf("%s\n", e.c_str());
    events.clear();
    std::string played;
    for (const auto& s : sounds)
        played += (played.empty() ? "" : " ") + narrow(s);
    std::printf("sounds: %s\n", played.empty() ? "-" : played.c_str());
    sounds.clear();
}

std::string step_name(const ordered_json& step)
{
    if (step.is_string())
        return step.get<std::string>();
    if (step.contains("digit"))
        return "digit " + std::to_string(step["digit"].get<int>());
    if (step.contains("wait"))
        return "wait " + step["wait"].dump();
    if (step.contains("input"))
        return "input " + std::to_string(step["input"].get<int>());
    if (step.contains("shortcut"))
        return "shortcut " + std::to_string(step["shortcut"].get<int>());
    for (const char* edge : {"key-down", "key-up", "button-down", "button-up"})
        if (step.contains(edge))
            return std::string(edge) + " " + std::to_string(step[edge].get<int>());
    return step.dump();
}

// Plays one step on the focused menu; a held camp core refuses the key.
void play_step(const ordered_json& step)
{
    const std::string name = step_name(step);
    if (step.is_object() && step.contains("wait")) {
        const double seconds = step["wait"].get<double>();
        for (double t = 0.0; t < seconds && camp_body(); t += frame_time)
            run_frame();
        return;
    }
    // A key or pad button goes down or up for one frame, as one poll of the devices sees it.
    for (const char* edge : {"key-down", "key-up", "button-down", "button-up"}) {
        if (!step.is_object() || !step.contains(edge))
            continue;
        auto& d = tovel::input::di_application();
        const int code = step[edge].get<int>();
        const bool key = edge[0] == 'k';
        const std::uint8_t byte = (edge[key ? 4 : 7] == 'd') ? 0x80 : 0;
        if (code < 0 || code >= (key ? 256 : 128))
            throw std::runtime_error("no such key or button in " + name);
        std::memcpy(d.prevKeys, d.keys, sizeof d.keys);
        d.padPrev = d.pad;
        (key ? d.keys[code] : d.pad.rgbButtons[code]) = byte;
        run_frame();
        std::memcpy(d.prevKeys, d.keys, sizeof d.keys);
        d.padPrev = d.pad;
        return;
    }
    auto system = camp::current_system();
    auto top = camp::focused_menu();
    if (system && system->shared_state().input_hold > 0.0) {
        std::printf("input held (%.3f s)\n", system->shared_state().input_hold);
    } else if (top) {
        tovel::inputter::state_t state;
        state.accept_input = 1;
        auto& keys = tovel::input::di_application().keys;
        if (name == "up" || name == "down") {
            // A menu that moves its own cursor answers the arrow itself.
            if (top->on_input_id(name == "up" ? 1 : 2, false, false) == 0)
                top->move_cursor(name == "up" ? -1 : +1);
        } else if (step.is_object() && step.contains("input")) {
            top->on_input_id(step["input"].get<std::int32_t>(), false, false);
        } else if (step.is_object() && step.contains("shortcut")) {
            if (!top->on_shortcut(step["shortcut"].get<std::int32_t>(), state))
                std::printf("shortcut not taken\n");
        }
        else if (name == "left" || name == "right")
            top->on_input_id(name == "left" ? 3 : 4, false, false);
        else if (name == "hold-left" || name == "hold-right")
            top->on_input_id(name == "hold-left" ? 3 : 4, true, false);
        else if (name == "page")
            top->move_cursor(+10);
        else if (name.rfind("digit ", 0) == 0)
            top->set_cursor(step["digit"].get<int>());
        else if (name == "decide" || name == "ctrl+decide") {
            const bool ctrl = name == "ctrl+decide";
            if (ctrl)
                keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
            if (const camp::menu_row_t* row = top->cursor_row())
                top->decide(*row, row->value, state, false);
            if (ctrl)
                keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
        } else if (name == "click") {
            // A choice made with the pointer.
            if (const camp::menu_row_t* row = top->cursor_row())
                top->decide(*row, row->value, state, true);
        } else if (name == "cancel")
            top->cancel(state, false);
        else if (name == "close") {
            // The close button pressed with the pointer.
            if (!top->press_close_button(state, true))
                std::printf("no close button\n");
        } else
            throw std::runtime_error("unknown step " + name);
    }
    run_frame();
}

std::shared_ptr<recording_io_t>& battle_io()
{
    static std::shared_ptr<recording_io_t> io;
    return io;
}

// The articles per item id in the bag, the storage, the delivery list and on the floor.
std::map<std::int32_t, std::int64_t> item_counts()
{
    std::map<std::int32_t, std::int64_t> counts;
    auto add = [&counts](const tovel::data::item_t& e) {
        if (e.id != 0)
            counts[e.id] += e.stack_count();
    };
    for (auto* part : {&tovel::data::bag(), &tovel::data::storage(), &tovel::data::delivery_box()})
        for (const auto& e : part->get().entries)
            add(e);
    if (battle_io())
        add(battle_io()->floor.item);
    return counts;
}

std::string counts_text(const std::map<std::int32_t, std::int64_t>& counts)
{
    std::string out;
    for (const auto& [id, n] : counts)
        out += (out.empty() ? "" : ", ") + ("0x" + hex32(std::uint32_t(id))) + " x" + std::to_string(n);
    return out.empty() ? "none" : out;
}

constexpr camp::battle_option kOptions[] = {camp::battle_option::skip, camp::battle_option::text_visible,
                                            camp::battle_option::exclamation, camp::battle_option::sort_mode};

std::int32_t option_values[4] = {};

// The options at their defaults, then as the script says; the registry under a test key without them.
void start_options(const ordered_json& given)
{
    SetRegistryProductKeyForTests(L"marovel_4_camptool");
    for (const camp::battle_option option : kOptions) {
        const auto& info = camp::battle_option_info(option);
        RegDeleteSetting(L"main", info.registry_name);
        option_values[int(option)] = given.value(narrow(info.registry_name), info.default_value);
    }
    camp::set_battle_option_store({[](camp::battle_option option) { return option_values[int(option)]; },
                                   [](camp::battle_option option, std::int32_t value) { option_values[int(option)] = value; }});
}

void print_options()
{
    std::printf("options:");
    for (const camp::battle_option option : kOptions) {
        const auto& info = camp::battle_option_info(option);
        std::uint32_t stored = 0;
        const bool exists = RegReadDword(L"main", info.registry_name, &stored);
        std::printf(" %s %d (registry %s)", narrow(info.registry_name).c_str(), option_values[int(option)],
                    exists ? std::to_string(stored).c_str() : "unset");
    }
    std::printf("\n");
    for (const camp::battle_option option : kOptions)
        RegDeleteSetting(L"main", camp::battle_option_info(option).registry_name);
    SetRegistryProductKeyForTests(nullptr);
}

void load_state(const std::wstring& path)
{
    tovel::data::reset_game_data();
    statetool::make_state_json(read_json(path));
}

int run(const std::wstring& state_path, const std::wstring& script_path)
{
    load_state(state_path);
    const ordered_json script = read_json(script_path);
    std::vector<std::wstring> sounds;
    camp::set_camp_sound_observer([&sounds](const wchar_t* s) { sounds.push_back(s); });
    camp::set_toolkit_menus(false);
    std::vector<std::string> events;
    std::vector<std::string> answers;
    for (const auto& a : script.value("answers", ordered_json::array()))
        answers.push_back(a.get<std::string>());
    std::size_t next_answer = 0;
    camp::set_notice_observer([&](const camp::notice_t& box, std::int32_t& answer) {
        if (box.kind == 0) {
            events.push_back("notice: \"" + narrow(box.text) + "\"");
            answer = 1;
            return true;
        }
        const std::string given = next_answer < answers.size() ? answers[next_answer++] : "no";
        events.push_back("question: \"" + narrow(box.text) + "\" \"" + narrow(box.second) + "\" answered " + given);
        answer = given == "yes" ? 1 : 0;
        return true;
    });
    camp::set_return_title_observer([&events] { events.push_back("call: return_title"); });
    camp::set_pillar_observer([&events](const float* at, float size, std::uint32_t colour) {
        char line[160];
        std::snprintf(line, sizeof line, "effect: pillar at %.2f,%.2f,%.2f size %.2f colour %s", double(at[0]),
                      double(at[1]), double(at[2]), double(size), hex32(colour).c_str());
        events.push_back(line);
    });
    if (script.contains("system_flags"))
        for (const auto& [index, value] : script["system_flags"].items())
            SystemFlag(std::stoi(index)) = value.get<std::int32_t>();
    // "lua": a chunk whose globals answer the game's script hooks (the storage settings).
    std::unique_ptr<lua_State, void (*)(lua_State*)> lua(nullptr, lua_close);
    if (script.contains("lua")) {
        lua.reset(luaL_newstate());
        luaL_openlibs(lua.get());
        if (luaL_dostring(lua.get(), script["lua"].get<std::string>().c_str()) != 0)
            throw std::runtime_error(std::string("lua: ") + lua_tostring(lua.get(), -1));
        tovel::data::set_script_state(lua.get());
        tovel::data::request_storage_settings_refetch();
    }
    if (script.contains("vars"))
        for (const auto& [name, value] : script["vars"].items())
            Script::SetVar(name, value.get<std::int32_t>());
    if (script.contains("sort_mode")) {
        const std::int32_t mode = script["sort_mode"].get<std::int32_t>();
        camp::set_sort_setting_reader([mode] { return mode; });
    } else {
        camp::set_sort_setting_reader([] { return 2; });
    }
    if (script.contains("battle")) {
        battle_io() = std::make_shared<recording_io_t>(script["battle"], events);
        camp::battle_io_maker() = []() -> camp::io_ptr { return battle_io(); };
    }
    tovel::data::KEYCFG::reset_instance();
    if (script.contains("keys"))
        for (const auto& [command, binding] : script["keys"].items())
            if (auto* slot = tovel::data::KEYCFG::instance().find(std::stoi(command))) {
                slot->key = binding.at(0).get<std::uint8_t>();
                slot->pad = binding.at(1).get<std::uint8_t>();
            }
    tovel::data::KEYCFG::instance().rebuild_overlaps();
    camp::set_pad_found(script.value("pad", false));
    camp::set_key_config_saver([&events](const tovel::data::KEYCFG& config) {
        std::string bytes;
        for (const std::uint8_t b : tovel::data::KEYCFG::encode(config)) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", unsigned(b));
            bytes += hex;
        }
        events.push_back("key file saved: " + bytes);
        return true;
    });
    const bool options = script.contains("options");
    if (options)
        start_options(script["options"]);
    camp::set_window_command_observer(
        [&events](std::int32_t command) { events.push_back("window command: " + std::to_string(command)); });
    const bool count_items = script.value("count_items", false);
    const auto counts_before = item_counts();
    if (count_items)
        std::printf("items: %s\n", counts_text(counts_before).c_str());
    const bool started = open_facility(script.value("facility", ordered_json::object()));
    std::printf("== open: %s\n", started ? "started" : "not started");
    run_frame();
    print_chain(sounds, events);
    int n = 0;
    for (const auto& step : script.value("steps", ordered_json::array())) {
        std::printf("== step %d: %s\n", ++n, step_name(step).c_str());
        play_step(step);
        print_chain(sounds, events);
    }
    camp::release_camp();
    tovel::data::set_script_state(nullptr);
    sounds.clear();
    const auto counts_after = item_counts();
    if (count_items && counts_after == counts_before)
        std::printf("items: conserved\n");
    else if (count_items)
        std::printf("items changed: %s\n", counts_text(counts_after).c_str());
    camp::battle_io_maker() = nullptr;
    battle_io().reset();
    const auto& vars = Script::Vars();
    std::printf("== end\nResult: %s\n", vars.count("Result") ? std::to_string(Script::GetVar("Result")).c_str() : "unset");
    if (options)
        print_options();
    std::printf("%s\n", statetool::print_state_json().dump(1).c_str());
    camp::set_window_command_observer(nullptr);
    camp::set_key_config_saver(nullptr);
    camp::set_pad_found(false);
    camp::set_battle_option_store({});
    camp::set_camp_sound_observer(nullptr);
    camp::set_notice_observer(nullptr);
    camp::set_return_title_observer(nullptr);
    camp::set_pillar_observer(nullptr);
    camp::set_sort_setting_reader(nullptr);
    return 0;
}

int sort(const std::wstring& state_path)
{
    load_state(state_path);
    camp::camp_io_t io;
    camp::item_order_context_t context;
    context.player_id = tovel::data::signed_value_at(tovel::data::active_player_id);
    const camp::stats_t stats = io.get_player_base_stats();
    for (int i = 0; i < 4; ++i)
        context.stats[i] = stats.v[i];
    std::vector<tovel::data::item_t> entries = tovel::data::bag().get().entries;
    camp::sort_items(entries, context);
    std::printf("bag in item order (player 0x%s):\n", hex32(std::uint32_t(context.player_id)).c_str());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        std::printf("%2zu 0x%s flags 0x%03X", i, hex32(std::uint32_t(e.id)).c_str(), unsigned(e.flags));
        if (e.is_equipment())
            std::printf(" owner 0x%s plus %d", hex32(std::uint32_t(e.owner)).c_str(), e.level);
        else
            std::printf(" count %d", e.count);
        std::printf(" \"%s\"\n", narrow(std::wstring(tovel::data::compose_text_plain(e).view())).c_str());
    }
    return 0;
}

int usage()
{
    std::fputs("usage: camptool run [--data FOLDER] STATE.json SCRIPT.json | camptool sort [--data FOLDER] STATE.json\n",
               stderr);
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == L"--data") {
            tovel::data::set_data_folder(args[i + 1]);
            args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
            break;
        }
    }
    tovel::data::set_dungeon_clock([] { return 0.0; });
    try {
        if (args.size() == 3 && args[0] == L"run")
            return run(args[1], args[2]);
        if (args.size() == 2 && args[0] == L"sort")
            return sort(args[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "camptool: %s\n", e.what());
        return 1;
    }
    return usage();
}
