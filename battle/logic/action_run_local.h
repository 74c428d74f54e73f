// What the stages of one action run (action_run.h) share between action_run.cpp (stages 1 to 3)
// and action_run_finish.cpp (stage 4): the run's working state and the log helpers. Private to
// battle/logic. A run_t lives on run_action's stack for one run; game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/action_run.h"
#include "battle/logic/death_handler.h"
#include "battle/logic/effect.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle::logic::action_run_local {

using stratum::grid_point_t;
using stratum::grid_rect_t;
using unit_ptr = std::shared_ptr<unit::unit_t>;

inline bool any_friendly(const unit::unit_t& u)
{
    return first_flag_byte(u) != 0;
}

// Items of the two breakable kinds break when they land.
inline bool item_breakable(const unit::litem_t& item)
{
    return item.data && (item.data->base_id == 0x21000061 || item.data->base_id == 0x21000065);
}

inline tovel::shared_wstring finish(const data::battle_message_t& m)
{
    return make_shared_wstring(m.text);
}

inline void log_line(act::action_t& order, const tovel::shared_wstring& text)
{
    if (text.empty())
        return;
    tovel::shared_wstring taken = text;
    act::push_show_log<3>(order, taken);
}

struct chosen_area_t {
    bool chosen = false;
    grid_rect_t rect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    std::vector<grid_point_t> cells;
    std::vector<unit_ptr> units;
};

// One run's working state.
struct run_t {
    act::order_list_t& orders;
    std::shared_ptr<act::action_t> order_ref;
    act::action_t& order;
    unit::unit_t& user;
    unit_ptr user_ref;
    action_context_t& context;
    const run_options_t& options;
    uint8_t flags;
    system_t* battle = nullptr;
    std::shared_ptr<unit::player_unit_t> player;
    bool is_player = false;
    bool is_companion = false;
    const info::skillinf_t* display = nullptr;
    bool committed = false;
    bool user_in_refuge = false;
    int32_t phase = 1;
    int32_t result = 1;
    chosen_area_t area;
    bool throw_line = false;
    snapshot_list_t targets;
    unit_snapshot_t user_snapshot;
    effect_list_t effects;
    effect_shared_t shared;
    defeat_context_t defeats;
    unit_ptr first_target;
    int32_t x0 = 0, y0 = 0;
};

inline bool is_throw(const run_t& r)
{
    return r.context.record && effect_kind(*r.context.record) == 1;
}

// Stage 4: revealed cells, appraisal, the throw, costs and the used item, the planned move, the
// order appended to the caller's list and the hand-over. Returns the run's result.
int32_t finish_run(run_t& r);

} // namespace tovel::battle::logic::action_run_local
