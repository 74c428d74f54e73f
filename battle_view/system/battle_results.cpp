// The battle's gains told to the scripts: every distinct capture, youkon cell and kotodama gets a
// notice (a pop-up over its cell, after a battle-log line for youkon and kotodama) and sets
// "BtlArg0" and "BtlArg1" when its turn on the view comes (at once without a view).
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle_view/hud/interface.h"
#include "battle_view/hud/view.h"
#include "battle_view/hud/view_services.h"
#include "battle/logic/rules_state.h"
#include "battle_view/system/main_object.h"
#include "battle/system/system.h"
#include "data/battle_message.h"
#include "script/script_engine.h"

namespace tovel::battle {

namespace {

// The chain of one result step: a 0 s wait behind what the view already plays, then each entry's
// named light with its notice, in order (the notice runs at once without a view).
class light_chain_t {
public:
    explicit light_chain_t(system_t& battle) : view_(battle.view_ref)
    {
        if (view_)
            at_ = view_->get_shared_state()->push(view_->view->wait_time(0.0));
    }
    void light(const char* name, std::function<void()> notice)
    {
        ++logic::rules_state().order_serial;
        if (!view_) {
            notice();
            return;
        }
        at_ = at_->push(named_light(*view_, name, std::move(notice)));
    }
    void wait(double seconds)
    {
        if (view_)
            at_ = at_->push(view_->view->wait_time(seconds));
    }

private:
    Interface::interface_t* view_;
    std::shared_ptr<driver::node_t> at_;
};

// A notice's log line a quarter second after the notice, behind what the view plays then, and its
// HUD pop-up after the line (without a line, at once).
void log_line(system_t& battle, const std::wstring& line,
              const std::function<std::shared_ptr<driver::node_t>(Interface::implement_t&)>& popup)
{
    if (!battle.view_ref)
        return;
    Interface::interface_t& view = *battle.view_ref;
    driver::container_t* shared = view.get_shared_state();
    if (line.empty()) {
        shared->push(popup(*view.view));
        return;
    }
    shared->push(view.view->wait_time(0.25))
        ->push(view.log(logic::order_serial(), data::to_basic_wstring(line)))
        ->push(popup(*view.view));
}

// A result's cell number as the cell its pop-up rises over (unset off the floor).
stratum::grid_point_t result_cell(int32_t cell) { return stratum::cell_index_to_point(uint32_t(cell)); }

// An id's name coloured by its kind: skills "[40ff40]", companions "[ff80ff]", items "[ffff40]";
// other kinds plain.
std::wstring colored_id_name(int32_t id)
{
    const std::wstring name = battle_text_of(1, uint32_t(id));
    const uint32_t kind = uint32_t(id) >> 24;
    const wchar_t* colour = kind == 1 ? L"[40ff40]" : kind == 0x10 || kind == 0x12 ? L"[ff80ff]"
                            : kind >= 2 && kind <= 8                         ? L"[ffff40]"
                                                                              : nullptr;
    return colour && !name.empty() ? colour + name : name;
}

// Takes the first entry and every later equal one out of the list; the count taken.
template <class T> int32_t take_first(std::vector<T>& list, T& first)
{
    first = list.front();
    const auto n = std::count(list.begin(), list.end(), first);
    list.erase(std::remove(list.begin(), list.end(), first), list.end());
    return int32_t(n);
}

} // namespace

std::shared_ptr<driver::node_t> named_light(Interface::interface_t& view, const std::string& name,
                                            std::function<void()> done)
{
    if (view.view->scene_host)
        return view.request_scene(name, {}, std::move(done));
    // Without a scene host there is nothing to play: the light is over as soon as it is reached.
    return view.invoke([name, done = std::move(done)] {
        if (const auto& trace = Interface::view_services().trace)
            trace("light " + name);
        if (done)
            done();
    });
}

bool present_captures(system_t& battle)
{
    if (battle.capture_results.empty())
        return false;
    light_chain_t chain(battle);
    while (!battle.capture_results.empty()) {
        std::pair<int32_t, int32_t> entry;
        take_first(battle.capture_results, entry);
        const stratum::grid_point_t cell = result_cell(entry.second);
        chain.light("capture", [b = &battle, id = entry.first, cell] {
            Script::SetVar("BtlArg0", id);
            log_line(*b, {}, [&](Interface::implement_t& v) { return v.pop_actor_model(id, cell.x, cell.y); });
        });
        chain.wait(0.0);
    }
    return true;
}

bool present_youkon(system_t& battle)
{
    if (battle.capture_cells.empty())
        return false;
    system_t* b = &battle;
    light_chain_t chain(battle);
    while (!battle.capture_cells.empty()) {
        int32_t number = 0;
        const int32_t n = take_first(battle.capture_cells, number);
        const stratum::grid_point_t cell = result_cell(number);
        chain.light("youkon", [b, n, cell] {
            Script::SetVar("BtlArg1", n);
            data::battle_message_t m = data::expand_text_tags(n == 1 ? 212 : 213, 0);
            data::replace_text_tag(m, data::tag_num, std::to_wstring(uint32_t(n)).c_str(), nullptr);
            log_line(*b, m.text, [&](Interface::implement_t& v) { return v.pop_result_image(cell.x, cell.y); });
        });
    }
    return true;
}

bool present_kotodama(system_t& battle)
{
    if (battle.kotodama_results.empty())
        return false;
    system_t* b = &battle;
    light_chain_t chain(battle);
    while (!battle.kotodama_results.empty()) {
        std::pair<int32_t, int32_t> entry;
        take_first(battle.kotodama_results, entry);
        const int32_t id = entry.first;
        const stratum::grid_point_t cell = result_cell(entry.second);
        chain.light("kotodama", [b, id, cell] {
            Script::SetVar("BtlArg0", id == 0 ? 0 : id & 0xFFFF);
            Script::SetVar("BtlArg1", id == 0 ? 0 : (id >> 20) & 0xF);
            const data::battle_message_t m = data::expand_text_tags(211, 0);
            log_line(*b, m.text + colored_id_name(id),
                     [&](Interface::implement_t& v) { return v.pop_result_kind(uint32_t(id), cell.x, cell.y); });
        });
    }
    return true;
}

} // namespace tovel::battle
