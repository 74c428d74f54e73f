#include "battle/logic/npc_act.h"

#include <algorithm>
#include <climits>
#include <map>

#include "battle/act/action.h"
#include "battle/logic/cell_entry.h"
#include "battle/logic/controllers.h"
#include "battle/logic/decision_dispatch.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc.h"
#include "battle/unit/valet.h"

namespace tovel::battle::logic {

namespace {

// The game's deciders: the acting unit of the turn is the player; the reaction flag lets a
// companion decide first after an enemy's reaction.
int32_t decide_through_dispatch(const npc_decision_t& d)
{
    auto* player = dynamic_cast<unit::player_unit_t*>(d.acting.get());
    if (!player)
        return -1;
    return decide(d.orders, d.latest_action, d.unit, d.mode, *player, d.operation, d.primary, d.in_phase, d.reacted);
}

} // namespace

npc_decider_t& npc_decider()
{
    static npc_decider_t decider = decide_through_dispatch;
    return decider;
}

int32_t npc_act_step(turn_captures_t& captures, const std::shared_ptr<unit::unit_t>& unit, int32_t mode,
                     int32_t operation, bool primary, bool in_phase)
{
    captures.actor = unit;
    system_t& battle = *captures.battle;
    refresh_position_snapshot(captures.snapshot, battle);
    auto* npc = dynamic_cast<unit::npc_unit_t*>(unit.get());
    int32_t r = 0;
    if (npc) {
        const npc_decider_t& decider = npc_decider();
        if (decider) {
            npc_decision_t d{*captures.orders, captures.latest_action, *npc};
            d.mode = mode;
            d.acting = captures.acting;
            d.operation = operation;
            d.primary = primary;
            d.in_phase = in_phase;
            d.reacted = captures.reacted && (unit->friendly_side() & 2) != 0;
            r = decider(d);
        } else {
            r = -1;
        }
    }
    if (r != 0) {
        captures.reacted = false;
        if (npc) {
            ai_t& ai = get_ai(*npc);
            if (r > 0)
                ai.acted_mark = 1;
            else
                ai.gave_up_marks[0] = ai.gave_up_marks[1] = 1;
            ai.turn_over = false;
        }
        if (r > 0) {
            captures.last_actor = captures.actor;
            captures.acted = true;
        }
        captures.acted_set.insert(uint32_t(unit->serial));
    }
    // The actions walked their moves through the cell entry already; what is left to notice here
    // is the player pushed onto a trap away from the cell of its last pickup.
    const moved_units_t moved = collect_moved_units(captures.snapshot);
    bool player_moved = false;
    for (const auto& [serial, entry] : moved.units)
        if (entry.first->friendly_side() & 1)
            player_moved = true;
    if (player_moved) {
        if (const auto player = battle.get_player()) {
            const int32_t cell = unit_cell_index(*player);
            if (cell != battle.last_pickup_cell &&
                battle.cell_index.any_in_rect_if(player->rect(), [](const std::shared_ptr<unit::object_t>& o) {
                    return dynamic_cast<const unit::ltrap_t*>(o.get()) != nullptr;
                }))
                captures.stop = true;
        }
    }
    return r;
}

candidate_result_t act_candidate(turn_captures_t& captures, int32_t side, size_t count_before,
                                 const std::shared_ptr<unit::unit_t>& unit, int32_t operation, bool primary)
{
    const int32_t mode = (side == 1 || side == 3) ? 2 : (unit->check_kind27() != 0 ? 1 : 0);
    candidate_result_t out;
    out.result = npc_act_step(captures, unit, mode, operation, primary, true);
    out.added = count_before < captures.orders->size();
    return out;
}

bool haste_filter(std::vector<std::shared_ptr<unit::unit_t>>& held_back, const std::shared_ptr<unit::unit_t>& unit)
{
    const int32_t check = unit->check_kind27();
    if (check < 0)
        held_back.push_back(unit);
    return check > 0;
}

namespace {

int64_t squared_distance(const unit::unit_t& u, stratum::grid_point_t p)
{
    const int64_t dx = int64_t(u.x) - p.x, dy = int64_t(u.z) - p.y;
    return dx * dx + dy * dy;
}

int32_t unit_size(const unit::unit_t& u)
{
    return u.data ? u.data->size : 1;
}

} // namespace

void sort_valet_candidates(std::vector<std::weak_ptr<unit::unit_t>>& candidates, system_t& battle,
                           const std::shared_ptr<unit::unit_t>& acting)
{
    const stratum::grid_point_t at = acting ? stratum::grid_point_t{acting->x, acting->z} : stratum::grid_point_t{0, 0};
    std::map<const unit::unit_t*, uint8_t> priority;
    auto priority_of = [&](const std::shared_ptr<unit::unit_t>& u) {
        auto it = priority.find(u.get());
        if (it != priority.end())
            return it->second;
        const uint8_t p = (u != acting && u->x == at.x && u->z == at.y) ? 1 : 0;
        priority[u.get()] = p;
        return p;
    };
    auto position_of = [&](const std::shared_ptr<unit::unit_t>& u) {
        if (u->friendly_side() & 1)
            return -1;
        const int32_t key = battle.join_key_of(*u);
        return key < 0 ? INT_MAX : key;
    };
    std::sort(candidates.begin(), candidates.end(), [&](const auto& wa, const auto& wb) {
        const auto a = wa.lock(), b = wb.lock();
        if (!a || !b)
            return a && !b;
        if (!((a->friendly_side() & 2) && (b->friendly_side() & 2)))
            return false;
        const uint8_t pa = priority_of(a), pb = priority_of(b);
        if (pa != pb)
            return pa > pb;
        return position_of(a) < position_of(b);
    });
}

void sort_enemy_candidates(std::vector<std::weak_ptr<unit::unit_t>>& candidates, system_t& battle,
                           const std::shared_ptr<unit::unit_t>& acting)
{
    (void)battle;
    const stratum::grid_point_t at = acting ? stratum::grid_point_t{acting->x, acting->z} : stratum::grid_point_t{0, 0};
    const int32_t acting_room = acting ? room_index_at(unit_floor(*acting), at) : -1;
    std::map<const unit::unit_t*, int32_t> sees;
    auto sees_of = [&](const std::shared_ptr<unit::unit_t>& u) {
        auto it = sees.find(u.get());
        if (it != sees.end())
            return it->second;
        const int32_t v = acting && can_see_foe(*u, *acting) ? 1 : 0;
        sees[u.get()] = v;
        return v;
    };
    auto nearer = [&](const unit::unit_t& a, const unit::unit_t& b) {
        if (unit_size(a) != 1 || unit_size(b) != 1)
            return false;
        return squared_distance(a, at) < squared_distance(b, at);
    };
    std::sort(candidates.begin(), candidates.end(), [&](const auto& wa, const auto& wb) {
        const auto a = wa.lock(), b = wb.lock();
        if (!a || !b)
            return a && !b;
        if (a->hostile_side() && b->hostile_side() && ((a->hostile_side() ^ b->hostile_side()) & 1))
            return (a->hostile_side() & 1) != 0;
        const int32_t sa = unit_size(*a), sb = unit_size(*b);
        if (sa != sb)
            return sa < sb;
        if (rect_adjacent(a->rect(), b->rect())) {
            const int32_t ra = room_index_at(unit_floor(*a), {a->x, a->z});
            const int32_t rb = room_index_at(unit_floor(*b), {b->x, b->z});
            if (acting_room != -1 && ra == acting_room && rb == acting_room) {
                const int32_t va = sees_of(a), vb = sees_of(b);
                if (va != vb)
                    return va > vb;
            } else if (ra == -1 && rb == -1 && a->dir == b->dir) {
                switch (a->dir) {
                case 0:
                    return a->z < b->z;
                case 2:
                    return a->x > b->x;
                case 4:
                    return a->z > b->z;
                case 6:
                    return a->x < b->x;
                default:
                    break;
                }
            }
        }
        return nearer(*a, *b);
    });
}

} // namespace tovel::battle::logic
