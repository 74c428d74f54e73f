/*
 * Brings new units into a running battle and decides whether computer-controlled units should try
 * to. The summoning effects share one path: choose unit records, choose cells and facings, spawn
 * without an actor, then announce the units through add-actor orders and a log line. Random
 * choices come from a copy of the user's controller generator or from a stored rule stream, so the
 * order of draws matters for repeatable results. The one-time summon also writes a counter in the
 * dungeon run record that its decision test reads. The decision tests return 0 for use and 2 for
 * refuse.
 */
#include "battle/floor/grid_types.h"
#include "battle/logic/reinforcements.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "battle/act/action.h"
#include "battle/act/log_orders.h"
#include "battle/act/unit_order_makers.h"
#include "battle/logic/condition_add.h"
#include "battle/logic/condition_changes.h"
#include "battle/logic/controllers.h"
#include "battle/logic/direction.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/rules_state.h"
#include "battle/logic/sighting.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/trig.h"
#include "battle/system/system.h"
#include "battle/unit/names.h"
#include "battle/unit/npc.h"
#include "battle/unit/player.h"
#include "data/battle_message.h"
#include "data/bt_param.h"
#include "data/dungeon.h"
#include "data/dungeon_record.h"
#include "data/info_records.h"
#include "data/tuning.h"

namespace tovel::battle::logic {

namespace {

using unit_list_t = std::vector<std::shared_ptr<unit::unit_t>>;
using point_t = stratum::grid_point_t;

const info::unitinf_t* unit_record(int32_t id)
{
    // Id 0 means no unit. The id is compared again so that a record found under another id is not
    // accepted.
    const info::unitinf_t* r = id != 0 ? tables::btUnit.find(id) : nullptr;
    return r && r->id == id ? r : nullptr;
}

bool skipped_by_counts(const unit::unit_t& u)
{
    return u.data && u.data->inert();
}

// The common start: a hit, living target that the counts do not skip.
bool common_start(const act::subject_t& subject, const unit_snapshot_t& target)
{
    return subject.hit_state >= 2 && target.unit && target.unit->hp() >= 1.0 && !skipped_by_counts(*target.unit);
}

// The user's controller, for the effects that draw from it.
ai_t* user_ai(action_t& effect)
{
    // The cast gives null for a missing user or one that is not an npc_unit_t. Effects that test
    // the result may therefore dereference the user's unit afterwards.
    auto* npc = dynamic_cast<unit::npc_unit_t*>(effect.user->unit);
    return npc ? &get_ai(*npc) : nullptr;
}

// A copy of the controller's draw generator; the stored one moves one step.
xorshift64_t draw_copy(ai_t& ai)
{
    // However many values an effect takes from the copy, the stored generator moves by exactly
    // one, so failed picks do not shift the controller's later draws.
    xorshift64_t copy = ai.rng[2];
    ai.rng[2]();
    return copy;
}

// The first cell around the origin (spiral order from the direction) where the record's unit
// may stand.
cell_search_t placement_search(system_t& battle, const info::unitinf_t& record, point_t origin, int32_t direction)
{
    // A record size below 1 is treated as one cell.
    const int32_t size = std::max(1, record.size);
    return nearest_passable_neighbour(
        origin, direction, spiral_offset,
        [&](point_t c) { return cell_enterable(battle, c, record.id, size, record.kind, false, nullptr); }, 0, nullptr);
}

std::shared_ptr<unit::unit_t> spawn(system_t& battle, const info::unitinf_t& record, point_t cell, int32_t facing,
                                    int32_t level, bool strong)
{
    system_t::spawn_request_t request;
    request.record = &record;
    request.cell = cell;
    request.direction = facing;
    request.level_mode = 1;
    request.level = level;
    request.strong = strong;
    request.no_actor = true; // the summon's add-actor orders show it
    return battle.spawn_unit(request);
}

// The log line after the announcement; nothing without new units or with an empty text.
void announce(action_t& effect, const unit_list_t& units, bool quiet, int32_t mode, const tovel::shared_wstring& text)
{
    // The orders that show the units are pushed before the line, and the text is tested only when
    // there were units.
    if (push_add_actor_orders(effect, units, quiet, mode, true, nullptr) && text.length() > 0)
        act::push_show_log_copy<4>(*effect.order, text);
}

tovel::shared_wstring plain_text(uint32_t id)
{
    return make_shared_wstring(data::expand_text_tags(id, 0).text);
}

struct centre_t {
    float x, y;
};
centre_t centre_of(const stratum::grid_rect_t& r)
{
    // The far edges are exclusive, so a one-cell unit at (3, 5) has its centre at (3.5, 5.5).
    return {float(r.x0 + r.x1) * 0.5f, float(r.y0 + r.y1) * 0.5f};
}

int32_t count_hostiles_with_flag1(system_t& battle)
{
    int32_t n = 0;
    for (const auto& [serial, u] : battle.units)
        if (u && u->hp() >= 1.0 && !skipped_by_counts(*u) && (second_flag_byte(*u) & 0x01))
            ++n;
    return n;
}

// Weighted ids of the skill's btParam "deliverable" list number index (split weights).
std::vector<weighted_entry_t> listed_ids(const info::skillinf_t& record, uint32_t index)
{
    // Bit 23 of the skill id is cleared for the lookup, so ids that differ only in that bit share
    // one parameter entry.
    const data::weighted_id_list_t list =
        data::deliverable_list(data::find_bt_param(record.id & ~0x800000), index, true);
    std::vector<weighted_entry_t> out;
    for (const data::weighted_id_t& e : list.entries)
        out.push_back({e.weight, e.id});
    return out;
}

void shuffle_points(xorshift64_t& engine, std::vector<point_t>& cells)
{
    // The generator's shuffle works on integers, so the indices are shuffled and the cells are
    // then gathered in that order.
    std::vector<int> order(cells.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    shuffle_ints_xorshift64(engine, order);
    std::vector<point_t> out;
    out.reserve(cells.size());
    for (int i : order)
        out.push_back(cells[size_t(i)]);
    cells.swap(out);
}

void append_grown_rect_cells(const stratum::grid_rect_t& r, int32_t grow, std::vector<point_t>& out)
{
    // The unit's own cells are included: a one-cell unit grown by 1 gives 9 cells, grown by 2 it
    // gives 25. Neighbouring units can add the same cell twice, which sort_cells removes.
    for (int32_t y = r.y0 - grow; y < r.y1 + grow; ++y)
        for (int32_t x = r.x0 - grow; x < r.x1 + grow; ++x)
            out.push_back({x, y});
}

void sort_cells(std::vector<point_t>& cells)
{
    // Sorts by row, then column. The set difference in z_summon_t::apply relies on this same
    // order, and unique needs equal cells side by side.
    std::sort(cells.begin(), cells.end(), [](point_t a, point_t b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    cells.erase(std::unique(cells.begin(), cells.end(), [](point_t a, point_t b) { return a.x == b.x && a.y == b.y; }),
                cells.end());
}

// The level offset of the difficulty's table for the floor level (0 without an entry).
int32_t difficulty_offset(const system_t& battle, bool second)
{
    if (!battle.difficulty)
        return 0;
    static const int16_t none = 0;
    return data::threshold_lookup(battle.floor_info.depth,
                                  second ? battle.difficulty->threshold_table_b : battle.difficulty->threshold_table_a,
                                  none);
}

// The angle key of a ring cell: its angle from the user's facing, a cell on the negative side
// just before its mirror image.
float ring_key(point_t cell, centre_t centre, int32_t facing)
{
    constexpr float two_pi = 6.2831855f;
    constexpr float pi = 3.1415927f;
    // The quarter turn makes 0 point towards smaller y, matching facing 0, and angles grow
    // clockwise with y running down.
    const float a = fmod_positive(float(exact_atan2(float(cell.y) + 0.5f - centre.y, float(cell.x) + 0.5f - centre.x)) +
                                      1.5707964f,
                                  two_pi);
    const float f = facing > 7 ? NAN : fmod_positive(float(facing) * two_pi * 0.125f, two_pi);
    float raised = a < f ? a + two_pi : a;
    const float d = fmod_positive(raised - f + pi, two_pi) - pi;
    const float m = std::fabs(d);
    // The two tiny shifts keep mirrored cells apart as map keys. For facing 0, the cells
    // diagonally ahead on both sides are pi/4 away; the one on the negative side gets the next
    // smaller float and the other the next larger, so both survive and the negative side comes
    // first.
    return d >= 0.0f ? std::nextafter(m, INFINITY) : std::nextafter(m, 0.0f);
}

} // namespace

bool push_add_actor_orders(action_t& effect, const unit_list_t& units, bool quiet, int32_t mode, bool flag,
                           const std::shared_ptr<int32_t>& token)
{
    if (units.empty())
        return false;
    act::action_t& order = *effect.order;
    // Handles are kept weakly: one released before the second loop gives null from lock, and the
    // unit is then shown in the caller's mode.
    std::map<const unit::unit_t*, std::weak_ptr<int32_t>> hidden;
    system_t* battle = effect.system;
    auto player = battle ? battle->get_player() : nullptr;
    if (player) {
        pc_t& pc = get_pc(*player);
        if (pc.current_room)
            for (const auto& u : units) {
                if (!u)
                    continue;
                // Each unit gets its own collector. Its removal orders are pushed here, ahead of
                // all add-actor orders, so what stood for a hidden unit is handled before the unit
                // appears.
                scoped_t collector;
                refresh_sighting_of(collector, *player, *u, *pc.current_room, 0);
                for (const scoped_t::hidden_t& h : collector.hidden)
                    if (h.id == u->serial && !h.handle.expired())
                        hidden[u.get()] = h.handle;
                push_remove_objects_orders(order, *battle, collector, 1, 0, false);
            }
    }
    for (const auto& u : units) {
        if (!u)
            continue;
        if (auto* npc = dynamic_cast<unit::npc_unit_t*>(u.get())) {
            ai_t& ai = get_ai(*npc);
            // Unless the arrival is quiet, the new unit is marked as having used its turn, so
            // these flags keep it from counting as ready to act.
            if (!quiet)
                ai.acted = ai.stepped = ai.moved_this_turn = ai.turn_over = true;
            ai.spawned = true;
        }
        const auto seen = hidden.find(u.get());
        const std::shared_ptr<int32_t> handle = seen != hidden.end() ? seen->second.lock() : nullptr;
        // A live handle from the sighting pass replaces the mode with 4 and is attached as the
        // fade owner, which keeps it alive as long as the order holds it.
        act::add_actor_t& so = act::make_add_actor_so(order.suborders, u, u->serial, u->max_hp(),
                                                      u->clamp_to_hp(u->max_hp()), u->sorted_kind32_values(),
                                                      aura_entries(*u), handle ? 4 : mode, flag, token);
        so.fade_owner = handle;
        if (!order.appeared_ids)
            order.appeared_ids = std::make_shared<std::vector<int32_t>>();
        order.appeared_ids->push_back(u->data_id());
        push_pending_weak(u);
    }
    return true;
}

// The reserves are requested around the target's first cell and in its facing. The effect succeeds
// even when none could be made; announce then pushes nothing.
bool call_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    if (!common_start(subject, target) || !system)
        return false;
    const tovel::shared_wstring text = plain_text(94);
    const unit::unit_t& t = *target.unit;
    const unit_list_t units = system->make_reserves({t.x, t.z}, t.dir, effect->reserve_count(), 1, true,
                                                    effect->reserve_factor());
    announce(*this, units, effect->quiet_arrival(), 1, text);
    if (data->call_mark != 0)
        subject.trigger_types.push_back(13);
    return true;
}

bool e_summon_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    ai_t* ai = user_ai(*this);
    if (!common_start(subject, target) || !system || !ai)
        return false;
    system_t& battle = *system;
    const unit::unit_t& u = *user->unit;
    const int32_t n = effect->e_summon_count(), d = effect->e_summon_ring_distance(), id = effect->e_summon_unit_id();
    // Bounds the picks, because an id without a record uses up an attempt: for 3 units there are
    // at most 16.
    const int32_t attempts = 2 * n + 10;
    std::vector<const info::unitinf_t*> list;
    // A positive id repeats one record n times. -1 uses the list at the controller's summon index,
    // -2 walks through the lists pick by pick, and other values draw from the floor's spawn table.
    if (id > 0) {
        if (const info::unitinf_t* r = unit_record(id))
            list.assign(size_t(std::max(n, 0)), r);
    } else if (id == -1 || id == -2) {
        const packed_value_t& entry = data::find_bt_param(effect->id & ~0x800000);
        const packed_value_t* deliverable = entry.find("deliverable");
        const packed_value_t::array_t* lists = deliverable ? deliverable->array() : nullptr;
        std::vector<weighted_entry_t> candidates;
        if (id == -1)
            candidates = listed_ids(*effect, uint32_t(ai->summon_index));
        else if (lists && !lists->empty())
            candidates = listed_ids(*effect, 0);
        if (!candidates.empty()) {
            xorshift64_t draws = draw_copy(*ai);
            for (int32_t i = 0; i < attempts && int32_t(list.size()) < n; ++i) {
                // Once the lists run out, the last one loaded stays in use: with two lists, the
                // third pick again comes from the second.
                if (id == -2 && lists && i < int32_t(lists->size()))
                    candidates = listed_ids(*effect, uint32_t(i));
                if (candidates.empty())
                    continue;
                const double total = sum_weights(candidates.data(), candidates.data() + candidates.size(), 0.0);
                if (const info::unitinf_t* r = unit_record(weighted_pick_xorshift64_total(draws, candidates, total)))
                    list.push_back(r);
            }
        }
    } else {
        race_table_t& table = battle.floor_spawn_table();
        for (int32_t i = 0; i < attempts && int32_t(list.size()) < n; ++i)
            if (const info::unitinf_t* r = unit_record(spawn_table_pick(table, 0)))
                list.push_back(r);
    }
    // Advances before the empty test, so a call that found no record still moves on to the next
    // list.
    ai->summon_index += 1;
    if (list.empty())
        return false;
    unit_list_t anchors;
    if (auto player = battle.get_player())
        anchors.push_back(player);
    for (const auto& v : battle.find_units(false))
        anchors.push_back(v);
    if (anchors.empty())
        return false;
    struct spot_t {
        point_t cell;
        int32_t facing;
    };
    std::vector<spot_t> spots;
    for (const auto& a : anchors)
        for (int32_t i = 0; i < 8; ++i) {
            const point_t step = dir_step(i);
            // Two distances in eight directions give 16 spots around an anchor. Turning the
            // direction by 4 makes the arrival face back towards the anchor.
            for (int32_t reach : {d, d + 1})
                spots.push_back({{a->x + step.x * reach, a->z + step.y * reach}, stratum::rotate_dir(uint32_t(i), 4)});
        }
    // Sorting gives the later shuffle a fixed starting order and lets unique drop repeats. The
    // same cell with two different facings stays as two spots.
    std::sort(spots.begin(), spots.end(), [](const spot_t& a, const spot_t& b) {
        return std::tie(a.cell.y, a.cell.x, a.facing) < std::tie(b.cell.y, b.cell.x, b.facing);
    });
    spots.erase(std::unique(spots.begin(), spots.end(),
                            [](const spot_t& a, const spot_t& b) {
                                return a.cell.x == b.cell.x && a.cell.y == b.cell.y && a.facing == b.facing;
                            }),
                spots.end());
    const info::unitinf_t& first = *list.front();
    // The filter tests the first record only. Units of other sizes get their own test in
    // placement_search, which may move them to a nearby cell.
    std::erase_if(spots, [&](const spot_t& s) {
        return !cell_enterable(battle, s.cell, first.id, std::max(1, first.size), first.kind, false, nullptr);
    });
    // With no usable spot, the user's own cells become the starting points, facing the first
    // anchor whose centre differs from the user's, or 4 without one. placement_search then looks
    // outwards from there.
    if (spots.empty()) {
        int32_t facing = 4;
        const centre_t uc = centre_of(u.rect());
        for (const auto& a : anchors) {
            const centre_t ac = centre_of(a->rect());
            if (ac.x != uc.x || ac.y != uc.y) {
                facing = dir8_from_vector(ac.x - uc.x, ac.y - uc.y);
                break;
            }
        }
        for (int32_t y = u.z; y < u.z_end; ++y)
            for (int32_t x = u.x; x < u.x_end; ++x)
                spots.push_back({{x, y}, facing});
    }
    // The padding loop below would not end with an empty list, so this test must stay ahead of it.
    if (spots.empty())
        return false;
    {
        xorshift32_t placement = load_rule_engine(rule_stream::reinforcement_scatter);
        auto shuffled = [&](std::vector<spot_t> s) {
            std::vector<word_triple_t> words;
            // Cells and facings travel through the shuffle as unsigned words and are cast back
            // afterwards, so negative coordinates survive.
            for (const spot_t& e : s)
                words.push_back({{uint32_t(e.cell.x), uint32_t(e.cell.y), uint32_t(e.facing)}});
            shuffle_triples_xorshift32(placement, words);
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = {{int32_t(words[i].w[0]), int32_t(words[i].w[1])}, int32_t(words[i].w[2])};
            return s;
        };
        const std::vector<spot_t> base = shuffled(spots);
        spots = base;
        // Each round appends a newly shuffled copy of the base until every unit has a spot: 5
        // spots for 12 units grow to 15. The placement loop indexes spots by unit number and
        // depends on this.
        while (spots.size() < list.size()) {
            const std::vector<spot_t> more = shuffled(base);
            spots.insert(spots.end(), more.begin(), more.end());
        }
        // The stream is stored back after the last shuffle, so its next user continues from there
        // and does not repeat these values.
        store_rule_engine(rule_stream::reinforcement_scatter, placement);
    }
    int32_t v = effect->e_summon_level();
    // Zero or a negative level is relative to the floor depth: -2 at depth 9 gives 7. With a
    // factor of 1.5 that is 10.5, which rounds half to even and gives 10.
    if (v <= 0)
        v += battle.floor_info.depth;
    const double scaled = round_half_even_double(double(v) * double(effect->e_summon_level_factor()));
    const int32_t level = int32_t(std::clamp(std::isnan(scaled) ? 1.0 : scaled, 1.0, 99.0));
    const float second_factor = effect->e_summon_second_table();
    const bool second =
        second_flag_byte(u) != 0 && !std::isnan(second_factor) && second_factor > 0.5f && battle.has_live_top();
    unit_list_t made;
    for (size_t k = 0; k < list.size(); ++k) {
        // A unit without a free cell is left out and the others go on. The effect still returns
        // true when none was placed.
        const cell_search_t found = placement_search(battle, *list[k], spots[k].cell, spots[k].facing);
        if (!found.found)
            continue;
        if (auto unit = spawn(battle, *list[k], found.point, spots[k].facing, level, second))
            made.push_back(unit);
    }
    announce(*this, made, false, 1, plain_text(94));
    return true;
}

bool y_summon_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    ai_t* ai = user_ai(*this);
    if (!common_start(subject, target) || !system || !ai)
        return false;
    system_t& battle = *system;
    const unit::unit_t& u = *user->unit;
    {
        data::dungeon_run_t& record = data::dungeon_record().edit();
        // Counted before anything can fail, so even a summon that yields no unit uses up the
        // chance: ai_test_y_summon refuses once the count is 1. The mark that forces the choice is
        // cleared with it.
        record.summon_count += 1;
        record.summon_mark = false;
    }
    const int32_t n = effect->summon_count();
    std::vector<const info::unitinf_t*> list;
    race_table_t& table = battle.floor_spawn_table();
    for (int32_t i = 0; i < 2 * n + 10 && int32_t(list.size()) < n; ++i)
        if (const info::unitinf_t* r = unit_record(spawn_table_pick(table, 0)))
            list.push_back(r);
    // Ordering by id makes the shuffled result depend on which units were picked, not on the order
    // of the picks.
    std::stable_sort(list.begin(), list.end(), [](const auto* a, const auto* b) { return a->id < b->id; });
    if (list.empty())
        return false;
    struct slot_t {
        point_t cell;
        int32_t offset;
    };
    const centre_t centre = centre_of(u.rect());
    std::map<float, point_t> ring;
    // Walks the rectangle one cell larger on each side and keeps its border: 8 cells around a
    // one-cell user, 12 around a two-by-two one. The map orders them by angle from the user's
    // facing, nearest first.
    for (int32_t y = u.z - 1; y <= u.z_end; ++y)
        for (int32_t x = u.x - 1; x <= u.x_end; ++x)
            if (x < u.x || x >= u.x_end || y < u.z || y >= u.z_end)
                ring.emplace(ring_key({x, y}, centre, u.dir), point_t{x, y});
    std::vector<slot_t> queue;
    for (const auto& [key, cell] : ring)
        queue.push_back({cell, angle_to_dir8(key)});
    std::vector<const info::conditioninf_t*> conditions;
    for (size_t i = 0; i < 2; ++i) {
        // Ids of 0 or INT_MIN and ids without a matching record are passed over, so there may be
        // no condition at all.
        const int32_t id = effect->y_summon_condition(i);
        const info::conditioninf_t* c = id != 0 && id != INT_MIN ? tables::btCondition.find(id) : nullptr;
        if (c && c->id == id)
            conditions.push_back(c);
    }
    // Starts from the user's level and takes off the difficulty offset, from the second table when
    // bit 0x02 is set, and the mutant offset when bit 0x04 or 0x08 is set. The result is kept at 1
    // or above.
    int32_t level = u.level() - difficulty_offset(battle, (second_flag_byte(u) & 0x02) != 0);
    if (second_flag_byte(u) & 0x0C)
        level -= tuning::mutant_level_offset();
    level = std::max(level, 1);
    xorshift64_t draws = draw_copy(*ai);
    std::vector<int> order(list.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // The copies are taken before the shuffle, so each refill is shuffled from the same base
    // order.
    const std::vector<int> order_copy = order;
    const std::vector<slot_t> queue_copy = queue;
    shuffle_ints_xorshift64(draws, order);
    size_t front = 0;
    unit_list_t made;
    for (int32_t k = 0; k < n; ++k) {
        // Records are used up from the back before they repeat: 2 records for 5 units are dealt as
        // 2, 2 and 1, with a new shuffle for each round.
        if (order.empty()) {
            order = order_copy;
            shuffle_ints_xorshift64(draws, order);
        }
        if (front >= queue.size()) {
            queue = queue_copy;
            front = 0;
        }
        const info::unitinf_t& record = *list[size_t(order.back())];
        order.pop_back();
        const slot_t slot = queue[front];
        const int32_t start = stratum::rotate_dir(uint32_t(u.dir), slot.offset);
        const cell_search_t found = placement_search(battle, record, slot.cell, start);
        if (found.found) {
            // The unit looks away from the user's centre, judged from the cell it really got and
            // not from the slot.
            const int32_t facing =
                dir8_from_vector(float(found.point.x) + 0.5f - centre.x, float(found.point.y) + 0.5f - centre.y);
            if (auto unit = spawn(battle, record, found.point, facing, level, false)) {
                for (const info::conditioninf_t* c : conditions)
                    add_condition_to_unit(*unit, *unit, *c, 0, effect->summon_condition_duration(), 0);
                // A hit state of 2 is the least that common_start accepts, so the new unit counts
                // as hit.
                find_or_add_subject(*unit).hit_state = 2;
                made.push_back(unit);
            }
        }
        // The slot is used up even when nothing could be placed from it, so a blocked cell does
        // not hold back the next unit.
        ++front;
    }
    announce(*this, made, true, 2, plain_text(94));
    return true;
}

bool z_summon_t::apply(act::subject_t& subject, unit_snapshot_t& target)
{
    ai_t* ai = user_ai(*this);
    if (!common_start(subject, target) || !system || !ai)
        return false;
    system_t& battle = *system;
    const int32_t n = count_hostiles_with_flag1(battle);
    // The call fills up to the maximum but adds no more than its own share: a maximum of 6 with 4
    // present and 3 per call gives 2.
    const int32_t count = std::min(effect->z_summon_max_units() - n, effect->z_summon_per_call());
    const info::unitinf_t* record = unit_record(effect->z_summon_unit_id());
    if (count <= 0 || !record)
        return false;
    std::vector<point_t> near_party, guard;
    for (const auto& [serial, w] : battle.units) {
        if (!w || skipped_by_counts(*w) || w->hp() < 1.0)
            continue;
        // Builds two areas: the cells within 1 of units with the first flag byte set, and those
        // within 2 of units with bit 0x02 in the second. Arrivals go into the second area outside
        // the first.
        if (first_flag_byte(*w))
            append_grown_rect_cells(w->rect(), 1, near_party);
        if (second_flag_byte(*w) & 0x02)
            append_grown_rect_cells(w->rect(), 2, guard);
    }
    sort_cells(near_party);
    sort_cells(guard);
    if (guard.empty())
        return false;
    std::vector<point_t> cells;
    std::set_difference(guard.begin(), guard.end(), near_party.begin(), near_party.end(), std::back_inserter(cells),
                        [](point_t a, point_t b) { return std::tie(a.y, a.x) < std::tie(b.y, b.x); });
    // When the party's surroundings cover the whole guarded area, arrivals next to the party are
    // accepted.
    if (cells.empty())
        cells = guard;
    xorshift64_t draws = draw_copy(*ai);
    shuffle_points(draws, cells);
    std::vector<int> facings;
    // Facings are added in full sets of eight, so 10 units get 16 and each direction is about
    // equally likely. There are enough for every unit.
    while (int32_t(facings.size()) < count)
        for (int d = 0; d < 8; ++d)
            facings.push_back(d);
    shuffle_ints_xorshift64(draws, facings);
    const int32_t level = target.unit->level();
    unit_list_t made;
    for (int32_t k = 0; k < count && !cells.empty(); ++k) {
        std::shared_ptr<unit::unit_t> unit;
        // A cell leaves the list once tried, whether or not it worked, so the loop ends and no
        // cell is used twice.
        while (!cells.empty() && !unit) {
            const point_t cell = cells.back();
            cells.pop_back();
            if (!cell_enterable(battle, cell, record->id, std::max(1, record->size), 1, false, nullptr))
                continue;
            const int32_t facing = facings.empty() ? user->unit->dir : facings.back();
            unit = spawn(battle, *record, cell, facing, level, false);
        }
        // No unit here means the cells have run out, so further rounds would fail as well.
        if (!unit)
            break;
        // A facing is used up only by a unit that was made; failed cells leave it for the next
        // try.
        if (!facings.empty())
            facings.pop_back();
        find_or_add_subject(*unit).hit_state = 2;
        made.push_back(unit);
    }
    if (made.empty())
        return false;
    const int32_t text_id = effect->z_summon_text_id();
    // Text 94 stands in when the effect names none. The name in the line is that of the first new
    // unit, so the list must not be empty here.
    data::battle_message_t m = data::expand_text_tags(uint32_t(text_id != 0 ? text_id : 94), 0);
    unit::tagged_name(m, *made.front());
    announce(*this, made, true, 5, make_shared_wstring(m.text));
    return true;
}

int32_t ai_test_e_summon(unit::unit_t& user, unit::unit_t*, const info::skillinf_t& record)
{
    const int32_t limit = record.decider_limit();
    // The largest int32_t means no limit, and a user outside a battle is not limited either.
    if (limit == 0x7FFFFFFF || !user.owner)
        return 0;
    int32_t count = 0;
    for (const auto& [serial, u] : user.owner->units)
        if (u && second_flag_byte(*u) != 0 && !skipped_by_counts(*u) && u->hp() >= 1.0)
            ++count;
    // The limit itself is still allowed: with a limit of 5, five living units pass and six refuse.
    return count > limit ? 2 : 0;
}

int32_t ai_test_y_summon(unit::unit_t& user, unit::unit_t*, const info::skillinf_t& record)
{
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&user);
    if (!npc || rules_state().floor_no_summon)
        return 2;
    const data::dungeon_run_t& run = data::dungeon_record().get();
    if (run.summon_count >= 1)
        return 2;
    // The mark forces the summon without looking at HP or drawing.
    if (run.summon_mark)
        return 0;
    const double top = std::max(1.0, user.max_hp());
    const double r = user.clamp_to_hp(top) / top;
    // The chance depends on the share of HP left: one value below a third, another below two
    // thirds, and refusal above that, so half HP uses the second.
    double p = 0.0;
    if (r < 0.3333333333)
        p = record.y_summon_chance_below_one_third();
    else if (r < 0.6666666666)
        p = record.y_summon_chance_below_two_thirds();
    else
        return 2;
    // Certain outcomes return before the draw and leave the generator untouched. The draw uses
    // generator 3, apart from generator 2 that the effects copy.
    if (p <= 0.0)
        return 2;
    if (p >= 1.0)
        return 0;
    return p > xorshift64_canonical(get_ai(*npc).rng[3]) ? 0 : 2;
}

int32_t ai_test_z_summon(unit::unit_t& user, unit::unit_t*, const info::skillinf_t& record)
{
    auto* npc = dynamic_cast<unit::npc_unit_t*>(&user);
    if (!npc || !user.owner)
        return 2;
    const int32_t n = count_hostiles_with_flag1(*user.owner);
    const float at_zero = record.z_summon_chance_at_zero();
    if (n <= 0 && at_zero >= 1.0f)
        return 0;
    if (n > record.z_summon_max_units())
        return 2;
    const int32_t m = record.z_summon_reference_count();
    // t is 1 with no units present and 0 at the reference count m: one unit with m 4 gives 0.75.
    // An m of 0 would divide by zero, so t is set to 1.
    const double t = m == 0 ? 1.0 : double(n - m) / double(0 - m);
    double p = record.z_summon_chance_at_reference();
    // Runs on a line between the two chances: 0.2 at the reference and 0.8 at zero give 0.65 for t
    // 0.75. Above the reference t is negative and the line continues, so 6 units with m 4 give
    // -0.1, which refuses.
    if (record.z_summon_chance_at_reference() != at_zero)
        p = p + (double(at_zero) - p) * t;
    if (p >= 1.0)
        return 0;
    if (p <= 0.0)
        return 2;
    return p > xorshift64_canonical(get_ai(*npc).rng[3]) ? 0 : 2;
}

} // namespace tovel::battle::logic
