/*
 * Warps units and keeps the party together while doing so. compute widens and orders the target
 * list, is_hit turns guarded units away, and apply finds a destination for one target at a time: a
 * cell beside a party member handled earlier, else one drawn from the cells that mode_cells names
 * and enterable_cells narrows, else a placement. warp_relocate then moves the unit and fills the
 * order. The order set by compute matters, because party_handled_ lets each member look only at
 * those handled before it. warp_wanted stands apart and only judges whether a warp is worth using.
 */
#include "battle/floor/grid_types.h"
#include "battle/logic/warp_effect.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/battle_walks.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/effect_quantities.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/passive_visitors.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/formulas.h"
#include "data/info_records.h"
#include "data/passives.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t link_condition = 0x24000007;

// The test goes by the unit's record, not by its present rectangle. Without a record it asks for
// id 0, kind 0 and one cell; a recorded size below 1 also counts as 1.
bool record_enterable(system_t& battle, const unit::unit_t& unit, stratum::grid_point_t cell)
{
    const info::unitinf_t* r = unit.data;
    return cell_enterable(battle, cell, r ? r->id : 0, r ? std::max(1, r->size) : 1, r ? r->kind : 0, false, nullptr);
}

// Hands out owning pointers in walk order; compute derives the companions' ranks from that order.
std::vector<std::shared_ptr<unit::unit_t>> live_companions(system_t& battle)
{
    std::vector<std::shared_ptr<unit::unit_t>> out;
    walk_units(battle.ordered_units, battle.walk_depth, [&](uint32_t, unit::unit_t& u) {
        if (is_alive(u))
            out.push_back(std::static_pointer_cast<unit::unit_t>(u.shared_from_this()));
        return false;
    });
    return out;
}

// A diagonal step counts as one: from cell (5, 2) to a single-cell unit at (1, 1) the distance is
// max(4, 1) = 4. Larger units are measured against their whole rectangle.
int32_t distance_to(const stratum::grid_point_t& c, const unit::unit_t& u)
{
    const stratum::grid_rect_t r = u.rect();
    if (r.is_single_cell())
        return std::max(std::abs(c.x - r.x0), std::abs(c.y - r.y0));
    return cell_rect_distance(c.x, c.y, r);
}

// Takes units off the grid for the length of a scope. The destructor restores them, so each return
// path of enterable_cells puts them back. Only the position fields are written, without move_to.
// keep owns the units, so the raw pointers that key saved stay valid until then.
struct lifted_t {
    std::map<unit::unit_t*, std::pair<stratum::grid_point_t, stratum::grid_rect_t>> saved;
    std::vector<std::shared_ptr<unit::unit_t>> keep;

    void lift(const std::shared_ptr<unit::unit_t>& u)
    {
        // A second lift of the same unit must do nothing: it would save the off-grid place over
        // the real one, and put_back would then leave the unit there.
        if (!u || saved.count(u.get()))
            return;
        saved[u.get()] = {{u->x, u->z}, u->rect()};
        keep.push_back(u);
        u->x = -1;
        u->z = -1;
        // The end lies size cells beyond the start at -1, so a unit of size 2 runs from -1 to 1.
        u->x_end = u->size - 1;
        u->z_end = u->size - 1;
    }
    void put_back()
    {
        for (auto& [u, place] : saved) {
            u->x = place.first.x;
            u->z = place.first.y;
            u->x_end = place.second.x1;
            u->z_end = place.second.y1;
        }
        saved.clear();
    }
    ~lifted_t() { put_back(); }
};

// The order of the tests decides: the first flag wins when a unit has both.
std::wstring side_colour(const unit::unit_t& u)
{
    if (first_flag_byte(u))
        return L"[80ffff]";
    if (second_flag_byte(u))
        return L"[ff8000]";
    return L"[]";
}

} // namespace

// Having the guard passive is not enough to escape: the unit is spared only when any_passive also
// finds one that satisfies param_set_visitor.
bool warp_t::is_hit(unit_snapshot_t& target)
{
    if (target.excluded || !target.unit)
        return false;
    unit::unit_t& u = *target.unit;
    if (!u.has_passive(info::passive::warp_guard))
        return true;
    return !u.any_passive(info::passive::warp_guard, param_set_visitor());
}

// One party member among the targets brings in the others. With the targets foe, companion B and a
// living party of player, A and B, in that walk order, the list becomes player, A, B, foe. The
// result is whether at least one target is alive.
bool warp_t::compute(snapshot_list_t& targets)
{
    const bool party = std::any_of(targets.begin(), targets.end(),
                                   [](const snapshot_ptr& t) { return t && t->unit && first_flag_byte(*t->unit); });
    if (party && system) {
        std::map<int32_t, std::shared_ptr<unit::unit_t>> by_serial;
        const std::shared_ptr<unit::player_unit_t> player = system->get_player();
        if (player && is_alive(*player))
            by_serial[player->serial] = player;
        const std::vector<std::shared_ptr<unit::unit_t>> companions = live_companions(*system);
        for (const auto& c : companions)
            by_serial[c->serial] = c;
        // Members that are already targets leave the map, so nobody is added twice; the rest are
        // appended in serial order and ranked afterwards.
        for (const snapshot_ptr& t : targets)
            if (t && t->unit)
                by_serial.erase(t->unit->serial);
        for (const auto& [serial, u] : by_serial)
            targets.push_back(make_unit_snapshot(u));
        std::map<const unit::unit_t*, int32_t> rank;
        if (player && is_alive(*player))
            rank[player.get()] = 1;
        // emplace does not replace an existing rank, so the player's 1 cannot be overwritten by
        // this count.
        int32_t next = 2;
        for (const auto& c : companions)
            rank.emplace(c.get(), next++);
        // Targets without a rank, such as foes, get INT32_MAX and go last; the stable sort keeps
        // their order among themselves.
        std::stable_sort(targets.begin(), targets.end(), [&](const snapshot_ptr& a, const snapshot_ptr& b) {
            auto of = [&](const snapshot_ptr& s) {
                const auto it = s && s->unit ? rank.find(s->unit) : rank.end();
                return it == rank.end() ? INT32_MAX : it->second;
            };
            return of(a) < of(b);
        });
    }
    return std::any_of(targets.begin(), targets.end(),
                       [](const snapshot_ptr& t) { return t && t->unit && is_alive(*t->unit); });
}

namespace {

// Traps under the player that a warp leaves are looked at again when it next scans its room.
void note_traps_under_player(system_t& battle, unit::unit_t& u)
{
    auto* as_player = dynamic_cast<unit::player_unit_t*>(&u);
    if (!u.is_player() || !as_player)
        return;
    pc_t& pc = get_pc(*as_player);
    for (const auto& o : battle.cell_index.objects_in_rect(u.rect())) {
        auto* trap = dynamic_cast<unit::ltrap_t*>(o.get());
        if (!trap || trap->ext != 0)
            continue;
        // The set is made only when a trap with ext 0 needs it, and a serial noted twice is held
        // once.
        if (!pc.room_scan_extra)
            pc.room_scan_extra = std::make_unique<std::set<int32_t>>();
        pc.room_scan_extra->insert(trap->serial);
    }
}

// A party member warps next to the latest party member this warp moved that has a free cell
// beside it; none when there is no such cell.
std::optional<stratum::grid_point_t> cell_beside_party(system_t& battle, unit::unit_t& u,
                                                       const std::vector<int32_t>& earlier)
{
    // The list of earlier members is empty for the first one handled, who therefore gets no cell
    // here and goes on to the ordinary destination.
    const std::shared_ptr<unit::player_unit_t> player = battle.get_player();
    // Four of the eight direction steps make a half-turn, so the search is given the direction
    // opposite to the moving unit's facing, not the anchor's.
    const int32_t d = stratum::rotate_dir(uint32_t(u.dir), 4);
    const logic::floor_cells_t* floor = battle.floor_view.cells;
    // The player's cell is handed to the search only while it lies in a room; otherwise the search
    // gets a null pointer.
    const bool aim_player = player && floor && !cell_outside_rooms(*floor, {player->x, player->z});
    const stratum::grid_point_t player_cell =
        player ? stratum::grid_point_t{player->x, player->z} : stratum::grid_point_t{};
    // Runs from the latest member back to the first and passes over serials whose unit is no
    // longer in the battle.
    for (auto it = earlier.rbegin(); it != earlier.rend(); ++it) {
        const auto found = battle.units.find(uint32_t(*it));
        if (found == battle.units.end() || !found->second)
            continue;
        const unit::unit_t& anchor = *found->second;
        const cell_search_t cell = nearest_passable_neighbour(
            {anchor.x, anchor.z}, d, [](int i, int dd) { return spiral_offset(i, dd); },
            [&](stratum::grid_point_t c) { return record_enterable(battle, u, c); }, 0,
            aim_player ? &player_cell : nullptr);
        if (cell.found)
            return cell.point;
    }
    return std::nullopt;
}

// The cells the warp's mode names: a special trap (mode 1) or every trap of kind 4 (mode 2),
// those more than three, else more than six, cells away when there are several.
std::vector<stratum::grid_point_t> mode_cells(system_t& battle, const unit::unit_t& u, int32_t mode)
{
    // A mode other than 1 or 2 leaves this list empty, which in the end sends warp_destination to
    // its placement search.
    std::vector<stratum::grid_point_t> candidates;
    if (mode == 1) {
        const system_t::special_trap_t special = battle.find_any_special_trap();
        if (special.trap)
            if (const unit::cell_pos_t* p = special.trap->position_ref())
                candidates.push_back({p->x, p->z});
    } else if (mode == 2) {
        for (const auto& e : battle.cell_index.entries()) {
            if (!e.object || !e.object->data || e.object->data->kind != 4 ||
                !dynamic_cast<unit::ltrap_t*>(e.object.get()))
                continue;
            if (const unit::cell_pos_t* p = e.object->position_ref())
                candidates.push_back({p->x, p->z});
        }
    }
    // The wider limit is tried first: distances 2, 5 and 9 leave only 9, distances 2 and 5 leave
    // only 5, and distances 1 and 3 keep both. A single candidate stays however near it is.
    if (candidates.size() >= 2) {
        for (int32_t k = 2; k >= 1; --k) {
            std::vector<stratum::grid_point_t> far;
            for (const auto& c : candidates)
                if (distance_to(c, u) > 3 * k)
                    far.push_back(c);
            if (!far.empty()) {
                candidates.swap(far);
                break;
            }
        }
    }
    return candidates;
}

// The candidates the unit may enter, with the player's companions and partner lifted off the
// floor; else the enterable cells up to three rings around them; else the unit's own cell when
// it lay in those rings.
std::vector<stratum::grid_point_t> enterable_cells(system_t& battle, unit::unit_t& u,
                                                   const std::vector<stratum::grid_point_t>& candidates)
{
    const stratum::grid_point_t own{u.x, u.z};
    // The lift lasts until the function returns, so it covers both the test of the candidates and
    // the ring search.
    lifted_t lifted;
    if (u.is_player()) {
        for (const auto& c : live_companions(battle))
            lifted.lift(c);
        if (auto linked = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_link_first(u)))
            lifted.lift(linked);
    }
    std::vector<stratum::grid_point_t> kept;
    // The unit's own cell is accepted without a test, since the unit itself stands there.
    for (const auto& c : candidates)
        if (c == own || record_enterable(battle, u, c))
            kept.push_back(c);
    if (!kept.empty() || candidates.empty())
        return kept;
    auto less = [](const stratum::grid_point_t& a, const stratum::grid_point_t& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    };
    std::set<stratum::grid_point_t, decltype(less)> visited(less);
    std::vector<stratum::grid_point_t> results;
    bool own_blocked = false;
    // Each pass covers the full square of radius r around every candidate, and visited leaves out
    // cells that were already tested. The search ends with the first radius that gives a cell, but
    // only after all candidates have been gone through at that radius, so none of them is
    // favoured.
    for (int32_t r = 1; r <= 3 && results.empty(); ++r) {
        for (const auto& c : candidates)
            for (int32_t y = c.y - r; y <= c.y + r; ++y)
                for (int32_t x = c.x - r; x <= c.x + r; ++x) {
                    const stratum::grid_point_t p{x, y};
                    if (!visited.insert(p).second)
                        continue;
                    const bool ok = record_enterable(battle, u, p);
                    if (ok)
                        results.push_back(p);
                    else if (p == own)
                        own_blocked = true;
                }
    }
    if (!results.empty()) {
        // Sorting by row and then by column keeps the later draw independent of the order in which
        // the candidates were found.
        std::sort(results.begin(), results.end(), less);
        results.erase(std::unique(results.begin(), results.end()), results.end());
        return results;
    }
    // The own cell was reached and refused. As the only result it makes warp_destination return it
    // without a draw, so the unit stays where it is.
    if (own_blocked)
        return {own};
    return {};
}

// One candidate, drawn when there are several; without any, a placement near the unit.
stratum::grid_point_t warp_destination(system_t& battle, const unit::unit_t& u,
                                       const std::vector<stratum::grid_point_t>& candidates)
{
    // A single candidate takes no number from the warp stream.
    if (candidates.size() == 1)
        return candidates[0];
    if (candidates.size() >= 2) {
        // The engine is a local copy and must be stored back, or the next warp would repeat this
        // draw. A draw of 17 among 5 candidates picks index 17 % 5 = 2.
        xorshift32_t engine = load_rule_engine(rule_stream::warp);
        const uint32_t draw = engine();
        store_rule_engine(rule_stream::warp, engine);
        return candidates[draw % candidates.size()];
    }
    // The unit keeps its own cell when it has no record or no placement is found. The rectangle
    // grown by three cells on each side is tried first, the plain one only if that fails, and
    // picked is read only after a success.
    stratum::grid_point_t destination{u.x, u.z};
    if (u.data) {
        const stratum::grid_rect_t r = u.rect();
        const stratum::grid_rect_t grown{r.x0 - 3, r.y0 - 3, r.x1 + 3, r.y1 + 3};
        stratum::grid_point_t picked;
        if (battle.pick_placement(*u.data, battle.collect_placement_cells(&grown), 8, picked) ||
            battle.pick_placement(*u.data, battle.collect_placement_cells(&r), 8, picked))
            destination = picked;
    }
    return destination;
}

// The log line of the warp.
void log_warp(act::action_t& order, const info::skillinf_t& effect, const unit::unit_t& u, const unit::unit_t* acting)
{
    // Texts 155 and 219 need the acting unit itself, an effect that is not quiet and variant 2 or
    // 3. An acting unit that misses these falls through to 136 if it has the second flag, and the
    // remaining cases use 137 with the name in its side colour.
    const int32_t variant = effect.warp_variant();
    data::battle_message_t m;
    if (&u == acting && !effect.quiet_on_self() && (variant == 2 || variant == 3)) {
        m = data::expand_text_tags(variant == 2 ? 155 : 219, 0);
        unit::tagged_name(m, u);
    } else if (&u == acting && second_flag_byte(u)) {
        m = data::expand_text_tags(136, 0);
        unit::tagged_name(m, u);
    } else {
        m = data::expand_text_tags(137, 0);
        const std::wstring name = u.lookup_name();
        const std::wstring colour = side_colour(u);
        data::replace_text_tag(m, data::tag_unit, name.c_str(), colour.c_str());
    }
    shared_wstring line = make_shared_wstring(m.text);
    act::push_show_log<3>(order, line);
}

} // namespace

// Handles one target and returns false, with nothing changed, when a precondition fails. A party
// member set down beside another returns before log_warp, so a log line is written only for a unit
// that got a destination of its own.
bool warp_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (subject.hit_state < 2 || !target.unit || !is_alive(*target.unit) || target.excluded || !system)
        return false;
    unit::unit_t& u = *target.unit;
    system_t& battle = *system;
    // Comes before the relocation because it reads the rectangle the unit is about to leave.
    note_traps_under_player(battle, u);

    if (first_flag_byte(u)) {
        // The copy is taken before the unit's own serial is added; otherwise the unit would be the
        // first anchor tried for itself.
        const std::vector<int32_t> earlier = party_handled_;
        party_handled_.push_back(u.serial);
        if (const std::optional<stratum::grid_point_t> beside = cell_beside_party(battle, u, earlier)) {
            warp_relocate(*this, subject, target, *beside);
            return true;
        }
    }

    const std::vector<stratum::grid_point_t> candidates =
        enterable_cells(battle, u, mode_cells(battle, u, effect->warp_cells()));
    warp_relocate(*this, subject, target, warp_destination(battle, u, candidates));
    log_warp(*order, *effect, u, user->unit);
    return true;
}

// True means that there was a unit, even if no condition came off. warp_relocate relies on this to
// decide whether to try the other end of the link.
bool release_link_condition(act::action_t& order, unit::unit_t* unit)
{
    if (!unit)
        return false;
    // The removal comes first, so condition_ids below already lists what is left, while the
    // earlier state comes from the edit's snapshot.
    const data::condition_edit_t edit = data::remove_keyed_entries(unit->condition_map_mut(), link_condition);
    if (edit.changed)
        emit_condition_change_orders(order, *unit, edit.snapshot, condition_ids(*unit), {}, 0, -1);
    return true;
}

void warp_relocate(warp_t& warp, act::subject_t& subject, unit_snapshot_t& target, stratum::grid_point_t position)
{
    unit::unit_t& u = *target.unit;
    act::action_t& order = *warp.order;
    const std::shared_ptr<unit::unit_t> owner = std::dynamic_pointer_cast<unit::unit_t>(unit::lock_link_first(u));
    // The second end is tried only when the first lookup finds no unit; an owner without the
    // condition still ends the search.
    if (!release_link_condition(order, owner.get()))
        release_link_condition(order, std::dynamic_pointer_cast<unit::unit_t>(unit::lock_second_end(u.hug)).get());
    // Must be read before move_to, because report_unit_moved needs the place that was left.
    const stratum::grid_rect_t old_rect = u.rect();
    // A warp onto the same cell moves nothing and drops no unit cells; for the player it sets
    // current_room to -1 instead.
    if (position.x != u.x || position.y != u.z) {
        u.move_to(position.x, position.y);
        if (u.owner)
            u.owner->drop_unit_cells();
    } else if (auto* p = dynamic_cast<unit::player_unit_t*>(&u)) {
        pc_t& pc = get_pc(*p);
        if (pc.current_room)
            *pc.current_room = -1;
    }
    // Read after the move; it equals the old rectangle when the unit stayed in place.
    subject.rect_after = u.rect();
    const std::shared_ptr<unit::unit_t> self = std::static_pointer_cast<unit::unit_t>(u.shared_from_this());
    push_pending_weak(self);
    report_unit_moved(order, u, old_rect);
    settle_linked_unit_with(order, u);
    if (second_flag_byte(u)) {
        // Both suborders share this number, which lives as long as one of them holds it. The hide
        // order is queued ahead of the discard order for the same object.
        auto marker = std::make_shared<int32_t>(0);
        auto hide = std::make_unique<act::hide_marker_t>();
        hide->unit = uint32_t(u.serial);
        hide->object = marker;
        order.suborders.push_back(std::move(hide));
        auto discard = std::make_unique<act::discard_object_t<6>>();
        discard->object = marker;
        order.suborders.push_back(std::move(discard));
    }
    if (warp.data->call_mark != 0 && warp.effect->warp_variant() == 1)
        subject.trigger_types.push_back(13);
}

// Across sides, a user outside the party always agrees, while a party user first checks conditions
// in the battle and on the player. Within one side a target low on HP is enough; failing that,
// both units need bit 0x02 and the player must be low on HP.
bool warp_wanted(unit::unit_t& user, unit::unit_t& target)
{
    if (unit_is_protected(target))
        return false;
    system_t* battle = user.owner;
    const bool user_party = first_flag_byte(user) != 0;
    const bool target_party = first_flag_byte(target) != 0;
    if (user_party != target_party) {
        if (!user_party)
            return true;
        if (battle && any_unit_in_condition(battle->ordered_units, battle->walk_depth, 0x24000012, 0x24000021, false))
            return false;
        const std::shared_ptr<unit::player_unit_t> player = battle ? battle->get_player() : nullptr;
        // A missing player, also when the user has no battle, counts as yes here, whereas the
        // same-side case below answers no without one.
        if (!player || player->is_hp_low())
            return true;
        return !carries_flagged_condition(*player, 51, 7);
    }
    if (target.is_hp_low())
        return true;
    if ((first_flag_byte(user) & 0x02) && (first_flag_byte(target) & 0x02) && battle) {
        const std::shared_ptr<unit::player_unit_t> player = battle->get_player();
        return player && player->is_hp_low();
    }
    return false;
}

int32_t ai_test_warp(unit::unit_t& user, unit::unit_t& target)
{
    return warp_wanted(user, target) ? 0 : 2;
}

} // namespace tovel::battle::logic
