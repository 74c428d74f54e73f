// The battle's gains told to the scripts: every distinct capture, youkon cell and kotodama gets a
// notice on the battle log and sets "BtlArg0" and "BtlArg1" when its turn on the view comes (at
// once without a view).
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/hud/interface.h"
#include "battle/hud/view.h"
#include "battle/logic/rules_state.h"
#include "battle/system/play/main_object.h"
#include "battle/system/system.h"
#include "data/battle_message.h"
#include "script/script_engine.h"

namespace tovel::battle {

namespace {

// Runs the notice when the view reaches it (at once without a view), after the view's running
// commands.
void queue_notice(system_t& battle, std::function<void()> notice)
{
    ++logic::rules_state().order_serial;
    if (!battle.view_ref) {
        notice();
        return;
    }
    Interface::interface_t& view = *battle.view_ref;
    view.get_shared_state()->push(view.view->wait_time(0.0))->push(view.invoke(std::move(notice)));
}

void log_line(system_t& battle, const std::wstring& line)
{
    if (battle.view_ref && !line.empty())
        battle.view_ref->get_shared_state()->push(
            battle.view_ref->log(logic::order_serial(), data::to_basic_wstring(line)));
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

bool present_captures(system_t& battle)
{
    if (battle.capture_results.empty())
        return false;
    while (!battle.capture_results.empty()) {
        std::pair<int32_t, int32_t> entry;
        take_first(battle.capture_results, entry);
        queue_notice(battle, [id = entry.first] { Script::SetVar("BtlArg0", id); });
    }
    return true;
}

bool present_youkon(system_t& battle)
{
    if (battle.capture_cells.empty())
        return false;
    system_t* b = &battle;
    while (!battle.capture_cells.empty()) {
        int32_t cell = 0;
        const int32_t n = take_first(battle.capture_cells, cell);
        queue_notice(battle, [b, n] {
            Script::SetVar("BtlArg1", n);
            data::battle_message_t m = data::expand_text_tags(n == 1 ? 212 : 213, 0);
            data::replace_text_tag(m, data::tag_num, std::to_wstring(uint32_t(n)).c_str(), nullptr);
            log_line(*b, m.text);
        });
    }
    return true;
}

bool present_kotodama(system_t& battle)
{
    if (battle.kotodama_results.empty())
        return false;
    system_t* b = &battle;
    while (!battle.kotodama_results.empty()) {
        std::pair<int32_t, int32_t> entry;
        take_first(battle.kotodama_results, entry);
        const int32_t id = entry.first;
        queue_notice(battle, [b, id] {
            Script::SetVar("BtlArg0", id == 0 ? 0 : id & 0xFFFF);
            Script::SetVar("BtlArg1", id == 0 ? 0 : (id >> 20) & 0xF);
            const data::battle_message_t m = data::expand_text_tags(211, 0);
            log_line(*b, m.text + battle_text_of(1, uint32_t(id)));
        });
    }
    return true;
}

} // namespace tovel::battle
