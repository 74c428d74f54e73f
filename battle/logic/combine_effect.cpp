/*
 * Joins a hit unit with a partner, and answers whether a decider should try to. Both questions
 * find the partner through combine_partners. combine_applies then turns a number kept by a unit's
 * controller, hits taken or turns waited, into a chance with combine_chance and draws on the
 * turn_roll stream. combine_t::apply changes the field and queues sub-orders and log lines on the
 * running action; on success it marks the user's controller, which combine_applies reads later.
 */
#include "battle/logic/combine_effect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/direction.h"
#include "battle/logic/effect_memo.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/replacements.h"
#include "battle/logic/rule_records.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/step_tests.h"
#include "battle/system/system.h"
#include "battle/unit/enemy.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"
#include "data/battle_message.h"
#include "data/dungeon_record.h"
#include "data/formulas.h"

namespace tovel::battle::logic {

namespace {

constexpr int32_t hug_condition = 0x24000007;

bool merge_mode(const info::skillinf_t& record)
{
    return record.merges();
}

const info::unitinf_t* merged_record(const info::skillinf_t& record)
{
    const int32_t id = record.merged_unit_id();
    const info::unitinf_t* r = tables::btUnit.find(id);
    // A row whose own id differs from the id asked for counts as no record, so callers get null
    // for a missing row and for a mismatched one alike.
    return r && r->id == id ? r : nullptr;
}

// The direction from one unit's centre to another's; -1 when they share it.
int32_t facing_towards(const unit::unit_t& from, const unit::unit_t& to)
{
    const stratum::grid_float_t a = stratum::grid_cell_centre(from.rect());
    const stratum::grid_float_t b = stratum::grid_cell_centre(to.rect());
    return dir8_from_vector(b.x - a.x, b.y - a.y);
}

void drop_hug(act::action_t& order, unit::unit_t& u)
{
    // The edit's snapshot stands for the state before the removal and is set against the current
    // ids when the sub-orders are made. If no entry was removed, the unit's cache and the order
    // stay untouched.
    const data::condition_edit_t edit = data::remove_keyed_entries(u.condition_map_mut(), hug_condition);
    if (!edit.changed)
        return;
    u.invalidate_cache();
    emit_condition_change_orders(order, u, edit.snapshot, condition_ids(u), {}, 0, CL_TIMING(0));
}

void log_line(act::action_t& order, data::battle_message_t& m, bool at_start)
{
    tovel::shared_wstring line = make_shared_wstring(m.text);
    if (line.empty())
        return;
    if (at_start)
        act::push_show_log<0>(order, line);
    else
        act::push_show_log<6>(order, line);
}

void log_join(act::action_t& order, const unit::unit_t& named, const unit::unit_t& other)
{
    // Text 143 takes two names: the tagged name of the first unit, then the looked-up name of the
    // second in place of tag_str.
    data::battle_message_t m = data::expand_text_tags(143, 0);
    unit::tagged_name(m, named);
    const std::wstring other_name = other.lookup_name();
    data::replace_text_tag(m, data::tag_str, other_name.c_str(), nullptr);
    log_line(order, m, true);
}

bool draw_combine(double chance)
{
    // The engine state is loaded and stored back around the draw, so later draws on turn_roll
    // continue from here. Without the store the next one would repeat the same state.
    xorshift32_t engine = load_rule_engine(rule_stream::turn_roll);
    const bool yes = bernoulli_xorshift32(engine, chance);
    store_rule_engine(rule_stream::turn_roll, engine);
    return yes;
}

} // namespace

std::vector<std::shared_ptr<unit::unit_t>> combine_partners(const unit::unit_t& target,
                                                            const info::skillinf_t& record)
{
    if (!target.owner)
        return {};
    const int32_t type = record.partner_type();
    for (const auto& [serial, u] : target.owner->units) {
        if (!u || u.get() == &target || u->data_id() != type || u->hostile_side() == 0 || !unit_alive(*u))
            continue;
        // The first live match settles the search: if it is not an npc_unit_t the result is empty
        // and later units are not tried. The list therefore holds one unit at most.
        if (!dynamic_cast<unit::npc_unit_t*>(u.get()))
            return {};
        return {u};
    }
    return {};
}

double combine_chance(const info::skillinf_t& record, double value)
{
    const double from = record.combine_from(), to = record.combine_to();
    const double low = record.combine_low(), high = record.combine_high();
    // Equal input bounds would divide by zero, so they count as fully reached. With inputs 0 to 4
    // and chances 0.2 to 0.6, a value of 1 gives t = 0.25 and a chance of 0.3. Values past the
    // bounds extend the line: 6 gives 0.8.
    const double t = from == to ? 1.0 : (value - from) / (to - from);
    return low == high ? low : low + (high - low) * t;
}

int32_t combine_applies(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& record, int32_t option)
{
    // Refusing here comes before any draw or count, so a candidate that cannot combine leaves the
    // random stream and the controller as they were.
    if (candidate.hostile_side() == 0 || !merged_record(record))
        return applies;
    if (merge_mode(record)) {
        const std::vector<std::shared_ptr<unit::unit_t>> partners = combine_partners(candidate, record);
        if (partners.empty())
            return applies;
        auto* npc = dynamic_cast<unit::npc_unit_t*>(&candidate);
        // Without a controller there are no hits to read, so such a candidate is accepted without
        // a draw.
        if (!npc)
            return applies_marked;
        // The curve's input when merging is the hits of both units together: 2 on the candidate
        // and 3 on the partner give 5.
        double hits = get_ai(*npc).hits_taken;
        for (const auto& p : partners)
            if (auto* other = dynamic_cast<unit::npc_unit_t*>(p.get()))
                hits += get_ai(*other).hits_taken;
        return draw_combine(combine_chance(record, hits)) ? applies_marked : applies;
    }
    // When gathering, a nonzero option decides at once, without a draw and without counting a
    // turn.
    if (option != 0)
        return option == 1 ? applies_marked : applies;
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&user);
    if (!npc)
        return applies;
    ai_t& ai = get_ai(*npc);
    // apply sets the count to -1 after a success. The test stands before the increment, so a
    // negative count is not raised again here and the user keeps being refused.
    if (ai.combine_count < 0)
        return applies;
    const int32_t turn = user.owner ? user.owner->turn_count : 0;
    // The count rises once a turn however many candidates are asked about: the first question of
    // turn 7 takes it from 2 to 3, and later ones in that turn still use 3. Each question makes
    // its own draw, though.
    if (ai.combine_turn != turn) {
        ++ai.combine_count;
        ai.combine_turn = turn;
    }
    return draw_combine(combine_chance(record, double(ai.combine_count))) ? applies_marked : applies;
}

bool combine_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (subject.hit_state < 2 || !target.unit || !system)
        return false;
    unit::unit_t& hit = *target.unit;
    if (!unit_alive(hit) || unit_record_marked(hit) || hit.hostile_side() == 0)
        return false;
    const info::unitinf_t* merged = merged_record(*effect);
    if (!merged)
        return false;
    const std::vector<std::shared_ptr<unit::unit_t>> partners = combine_partners(hit, *effect);
    if (partners.empty())
        return false;
    // The hit unit is at index 0 and the partners follow, which the gathering loop relies on when
    // it starts at 1. These shared pointers also keep the units alive after remove_unit at the
    // end.
    std::vector<std::shared_ptr<unit::unit_t>> members{target.unit_ref ? target.unit_ref : nullptr};
    if (!members[0])
        members[0] = std::static_pointer_cast<unit::unit_t>(hit.shared_from_this());
    members.insert(members.end(), partners.begin(), partners.end());
    const bool merging = merge_mode(*effect);

    std::shared_ptr<unit::unit_t> made;
    std::unique_ptr<act::combine_placement> placement;
    if (merging) {
        // The merged unit is made on the target's cell before the members are changed, so a failed
        // spawn returns with their hugs, HP and conditions intact.
        made = spawn_at(*system, *merged, {hit.x, hit.z}, hit, std::make_shared<int32_t>(0));
        if (!made)
            return false;
        for (const auto& m : members)
            drop_hug(*order, *m);
        double sum = 0.0;
        // Each member's HP is rounded down before adding: 10.6 and 5.7 give 15, not 16. The floor
        // of 1 below keeps the new unit from starting at zero.
        for (const auto& m : members)
            sum += std::floor(m->effective_hp());
        made->set_hp(std::max(sum, 1.0), false);
        show_hp(*order, *made);
        bool changed = false;
        // The loop runs over a copy of each member's map. add_condition stands to the left of the
        // "or" so that it runs for every entry; the other way round, the first success would stop
        // the rest from being added.
        for (const auto& m : members)
            if (const data::condition_map_t* list = m->condition_map())
                for (const auto& [key, e] : data::condition_map_t(*list))
                    if (e.condition && e.id != hug_condition)
                        changed = made->add_condition(*e.condition, e.value).changed || changed;
        if (changed)
            push_actor_condition_so(*order, *made);
        // What the members carried goes on with the merged unit instead of leaving with them.
        if (auto* heir = dynamic_cast<unit::enemy_unit_t*>(made.get()))
            for (const auto& m : members)
                if (auto* carrier = dynamic_cast<unit::enemy_unit_t*>(m.get())) {
                    std::deque<data::item_t> carried;
                    carrier->clear_state_ids(carried);
                    for (const data::item_t& item : carried)
                        heir->add_item(item);
                }
    } else {
        placement = std::make_unique<act::combine_placement>();
        // These values stay when no free cell is found, and the partner then keeps its old place.
        // The names follow the sub-order's view: "unit" is the partner that moves, "partner" the
        // hit unit.
        placement->unit_cell = {INT_MIN, INT_MIN};
        placement->unit_direction = -1;
        placement->partner_cell = {hit.x, hit.z};
        placement->partner_direction = hit.dir;
        for (size_t i = 1; i < members.size(); ++i) {
            unit::unit_t& m = *members[i];
            const int32_t d = facing_towards(hit, m);
            const stratum::grid_point_t was{m.x, m.z};
            // The direction is taken before this move because it depends on where the partner
            // stands. During the search the partner is off the grid and does not occupy its old
            // cell.
            m.move_to(INT_MIN, INT_MIN);
            const stratum::grid_point_t step = stratum::dir_offset(uint32_t(d));
            // Two steps from the target towards the partner: a target at (10, 5) and a step of (1,
            // 0) aim at (12, 5). The search starts from that cell.
            const stratum::grid_point_t aim{hit.x + 2 * step.x, hit.z + 2 * step.y};
            const cell_search_t cell = nearest_passable_neighbour(
                aim, d, [](int k, int dd) { return spiral_offset(k, dd); },
                [&](stratum::grid_point_t c) { return cell_test_at_offset(m, c, 3); }, 0, nullptr);
            if (cell.found) {
                m.move_to(cell.point.x, cell.point.y);
                m.dir = d;
                placement->unit_cell = cell.point;
                placement->unit_direction = d;
                push_pending_weak(members[i]);
            } else {
                m.move_to(was.x, was.y);
            }
        }
    }

    for (size_t i = 0; i < partners.size(); ++i) {
        const unit::unit_t& p = *partners[i];
        auto so = std::make_unique<act::combine_t>();
        so->unit = uint32_t(p.serial);
        so->lead_value = p.data_id();
        // Measured after any gathering move, so it runs from the partner's present place.
        so->facing = facing_towards(p, hit);
        so->final_facing = hit.dir;
        so->partner = uint32_t(hit.serial);
        so->partner_value = hit.data_id();
        so->combined_value = effect->combined_value(i);
        // The first sub-order carries whichever of the two exists: made is null when gathering,
        // placement is null when merging. A unique_ptr can be handed over only once.
        if (i == 0) {
            so->keep = made;
            so->placement = std::move(placement);
        }
        order->suborders.push_back(std::move(so));
    }

    auto marker = std::make_unique<act::update_marker_t>();
    marker->set_state = false;
    marker->reveal = (data::dungeon_record().get().floor_flags & 1u) != 0;
    marker->delay = NAN;
    order->suborders.push_back(std::move(marker));

    if (user && user->unit)
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(user->unit))
            get_ai(*npc).combine_count = -1;

    if (merging) {
        for (const auto& p : partners)
            if (user && user->unit)
                log_join(*order, *user->unit, *p);
        data::battle_message_t m = data::expand_text_tags(144, 0);
        unit::tagged_name(m, *made);
        log_line(*order, m, false);
        // Removal comes last, after the sub-orders and log lines have read the members.
        for (const auto& member : members)
            system->remove_unit(uint32_t(member->serial));
    } else if (members.size() >= 2) {
        // Sorting makes the text independent of which unit was hit: with ids 205 and 130, 205 is
        // always the first name and 130 the second. Equal ids keep the hit unit in front.
        std::vector<std::shared_ptr<unit::unit_t>> sorted = members;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a->data_id() < b->data_id(); });
        log_join(*order, *sorted[1], *sorted[0]);
        data::battle_message_t m = data::expand_text_tags(172, 0);
        log_line(*order, m, false);
    }
    return true;
}

} // namespace tovel::battle::logic
