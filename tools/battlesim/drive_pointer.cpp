/*
 * Puts a pointer given in floor cells on the screen, reads the ground under a screen point back
 * with the inverse scale, and turns lists of skills into requests on the battle's two action
 * queues. The cursor and the ground callback agree because both use pixels_per_cell. The callback
 * is handed to the battle as a whole and stays until remove_drive_ground clears it.
 */
#include "tools/battlesim/drive_pointer.h"

#include <limits>
#include <memory>

#include "battle/floor/grid_types.h"
#include "battle_view/system/floor_pick.h"
#include "battle/system/system.h"
#include "data/info_records.h"
#include "tools/battlesim/decision_support.h"
#include "tools/battlesim/scenario.h"

namespace battlesim {

void install_drive_ground()
{
    tovel::battle::set_ground_provider([](float x, float y, float out[3]) {
        // Divides where read_pointer multiplies: cell 5 is put at x = 160, and 160 / 32 gives 5
        // again.
        const tovel::stratum::world_point_t w =
            tovel::stratum::grid_float_to_world(x / pixels_per_cell, y / pixels_per_cell);
        out[0] = w.x;
        out[1] = w.y;
        out[2] = w.z;
        return true;
    });
}

void remove_drive_ground()
{
    tovel::battle::set_ground_provider(nullptr);
}

void read_pointer(const nlohmann::json& frame, tovel::input_info::input_inf_t::cursor_t& cursor,
                  const std::string& where)
{
    if (!frame.contains("pointer"))
        return;
    const nlohmann::json& p = frame["pointer"];
    if (p.is_null()) {
        // Off the screen: the pick finds no cell.
        cursor.x = cursor.y = std::numeric_limits<float>::quiet_NaN();
        cursor.inside = false;
        return;
    }
    // The type tests come first because get on a text would throw the library's own error without
    // the place. The range is tested on 64 bits, so 4294967296 is refused instead of narrowing to
    // 0.
    if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer() ||
        p[0].get<int64_t>() < 0 || p[0].get<int64_t>() > 255 || p[1].get<int64_t>() < 0 || p[1].get<int64_t>() > 255)
        throw scenario_error(where + ".pointer: [x, y] cells from 0 to 255 or null expected");
    cursor.x = float(p[0].get<int>()) * pixels_per_cell;
    cursor.y = float(p[1].get<int>()) * pixels_per_cell;
    cursor.inside = true;
    // Grows for each placed pointer, even on the same cell; null and a missing key leave it alone.
    ++cursor.stamp;
}

void queue_requests(tovel::battle::system_t& battle, const nlohmann::json& requests, const std::string& where)
{
    if (!requests.is_object())
        throw scenario_error(where + ": an object is expected");
    // "queued" is handled before "command", whatever their order in the scenario.
    for (const char* kind : {"queued", "command"}) {
        if (!requests.contains(kind))
            continue;
        const nlohmann::json& list = requests[kind];
        const std::string place = where + "." + kind;
        if (!list.is_array())
            throw scenario_error(place + ": a list is expected");
        auto& queue = std::string(kind) == "queued" ? battle.queued_actions : battle.command_actions;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = place + "[" + std::to_string(i) + "]";
            const tovel::info::skillinf_t* record = tovel::tables::btSkill.find(int32_t(id_of(list[i], at)));
            if (!record)
                throw scenario_error(at + ": no btSkill record");
            auto request = std::make_shared<tovel::battle::system_t::action_request_t>();
            request->record = record;
            queue.push_back(std::move(request));
        }
    }
}

} // namespace battlesim
