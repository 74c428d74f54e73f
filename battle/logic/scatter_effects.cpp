/*
 * Throws a drawn number of objects onto floor cells around the acting unit and prepares the orders
 * that show it. scatter_any_t::compute groups the placement cells into buckets by distance, lets
 * the class adjust them, collects the blocked cells, then places one object per round from the
 * nearest bucket that still has cells. The classes supply the steps in between: bombs are spawned
 * as units, traps are added to the floor. The order of the steps matters, because blocked_cells
 * also removes cells from the buckets and gathers the foot cells that begin_objects sorts. Two
 * tests at the end count the objects of a kind already present.
 */
#include "battle/logic/scatter_effects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

#include "battle/act/log_orders.h"
#include "battle/act/suborders.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/rule_streams.h"
#include "battle/logic/step_tests.h"
#include "battle/logic/target_sets.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/names.h"
#include "data/battle_message.h"
#include "data/btText.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

using point_t = stratum::grid_point_t;

// Row first, then column: (9, 1) comes before (0, 2). The sorts and binary searches on cells in
// these classes must share this one order, or the searches miss cells.
bool before(point_t a, point_t b)
{
    return std::tie(a.y, a.x) < std::tie(b.y, b.x);
}
bool same(point_t a, point_t b)
{
    return a.x == b.x && a.y == b.y;
}

// Sorting first brings equal cells side by side, which std::unique needs to drop the duplicates.
// The result is ready for binary_search with the same order.
void sort_unique(std::vector<point_t>& cells)
{
    std::sort(cells.begin(), cells.end(), before);
    cells.erase(std::unique(cells.begin(), cells.end(), same), cells.end());
}

// The upper edges are exclusive: a rectangle with x0 4 and x1 7 holds the columns 4, 5 and 6.
bool inside(point_t c, const stratum::grid_rect_t& r)
{
    return c.x >= r.x0 && c.x < r.x1 && c.y >= r.y0 && c.y < r.y1;
}

void rect_points(const stratum::grid_rect_t& r, std::vector<point_t>& out)
{
    for (int32_t y = r.y0; y < r.y1; ++y)
        for (int32_t x = r.x0; x < r.x1; ++x)
            out.push_back({x, y});
}

// The result is not clipped to the floor, so a rectangle at the edge can grow to negative cells.
// The callers use it only to compare cells, not to index the floor.
stratum::grid_rect_t grown(const stratum::grid_rect_t& r, int32_t by)
{
    return {r.x0 - by, r.y0 - by, r.x1 + by, r.y1 + by};
}

// A bucket that loses its last cell stays in the map under its key, so code that walks the buckets
// has to skip empty ones.
void remove_from_buckets(scatter_buckets_t& buckets, const stratum::grid_rect_t& r)
{
    for (auto& [d, cells] : buckets)
        std::erase_if(cells, [&](point_t c) { return inside(c, r); });
}

// "<unit>" the acting unit, "<str>" the name of the thrown kind.
tovel::shared_wstring scatter_text(uint32_t id, const unit::unit_t& user, int32_t kind)
{
    data::battle_message_t m = data::expand_text_tags(id, 0);
    unit::tagged_name(m, user);
    const tovel::shared_wstring& name = data::battle_text_wide(data::get_battle_text(1, uint32_t(kind)));
    data::replace_text_tag(m, data::tag_str, name.c_str(), nullptr);
    return make_shared_wstring(m.text);
}

// The cast keeps just the ltrap_t objects and also drops null entries. The list holds its own
// references, so callers do not walk the cell index itself.
std::vector<std::shared_ptr<unit::object_t>> floor_traps(system_t& battle)
{
    std::vector<std::shared_ptr<unit::object_t>> out;
    for (const auto& e : battle.cell_index.entries())
        if (std::dynamic_pointer_cast<unit::ltrap_t>(e.object))
            out.push_back(e.object);
    return out;
}

} // namespace

// The origin is the middle of the user's rectangle, in cells: x0 4 and x1 5 give 4.5, and a unit
// two cells wide from 4 to 6 gives 5.0. Later calls return the same list, so the entries of one
// order share one origin.
act::action_t::throw_list_t& scatter_any_t::throws()
{
    if (!order->throws) {
        order->throws = std::make_unique<act::action_t::throw_list_t>();
        const stratum::grid_rect_t r = user->unit ? user->unit->rect() : stratum::grid_rect_t{0, 0, 0, 0};
        order->throws->origin_area = r;
        order->throws->origin[0] = float(r.x0 + r.x1) * 0.5f;
        order->throws->origin[1] = float(r.y0 + r.y1) * 0.5f;
    }
    return *order->throws;
}

// The picked cell is where the search starts. The object lands on the cell the search returns,
// which must be enterable for the record's kind and size; a size below 1 counts as 1.
cell_search_t scatter_any_t::find_landing(const info::unitinf_t& record, point_t cell, int32_t start)
{
    const int32_t size = std::max(1, record.size);
    return nearest_passable_neighbour(
        cell, start, spiral_offset,
        [&](point_t c) { return cell_enterable(*system, c, record.id, size, record.kind, false, nullptr); }, 0,
        nullptr);
}

void scatter_any_t::adjust_buckets(scatter_buckets_t&, xorshift32_t&) {}

bool scatter_any_t::compute(snapshot_list_t&)
{
    const int32_t kind = effect->thrown_unit_id();
    const info::unitinf_t* record = kind != 0 ? tables::btUnit.find(kind) : nullptr;
    // These checks come before any draw, so a scatter that cannot run leaves the stored stream
    // where it was.
    if (!record || record->id != kind || !system || !user->unit)
        return false;
    system_t& battle = *system;
    xorshift32_t draws = load_rule_engine(rule_stream::reinforcement_scatter);
    {
        // Only the stored copy moves, and by a single step. The many draws below use the local
        // engine, so the number of retries or objects in this scatter does not shift the stream
        // for the next one.
        xorshift32_t stored = draws;
        stored();
        store_rule_engine(rule_stream::reinforcement_scatter, stored);
    }
    const floor_cells_t* floor = battle.floor_view.cells;
    const int32_t w = floor ? floor->width() : 0, h = floor ? floor->height() : 0;
    const unit::unit_t& u = *user->unit;
    const stratum::grid_rect_t ur = u.rect();
    const int32_t minimum = effect->min_throw_distance();
    scatter_buckets_t buckets;
    for (int32_t i : battle.collect_placement_cells(nullptr)) {
        // Cell indices run row by row: on a floor 56 wide, index 115 is x 3, y 2.
        const point_t c = i >= 0 && i < w * h ? point_t{i % w, i / w} : point_t{INT_MIN, INT_MIN};
        const int32_t d = cell_or_area_distance(ur, c);
        // Cells nearer than the minimum are not dropped but join the bucket of the minimum. With a
        // minimum of 2, the distances 0, 1 and 2 all land in bucket 2 and are equally likely to be
        // drawn.
        buckets[std::max(d, minimum)].push_back(c);
    }
    adjust_buckets(buckets, draws);
    // adjust_buckets may have shuffled the cells. After this sort, the cell a draw selects depends
    // on which cells are in the bucket and not on the order they arrived in.
    for (auto& [d, cells] : buckets)
        std::sort(cells.begin(), cells.end(), before);
    // Has to follow the bucket building, since the call also takes cells out of the buckets, and
    // has to precede begin_objects, which sorts what scatter_foot_t gathers here.
    std::vector<point_t> blocked = blocked_cells(buckets);
    sort_unique(blocked);
    const int32_t lo = effect->thrown_min(), hi = effect->thrown_max();
    // When the limits are equal or reversed the upper one is used without a draw, and at least one
    // object is thrown: limits 0 and 0 still give 1.
    const int32_t n = std::max(1, lo >= hi ? hi : uniform_int_xorshift32(draws, lo, hi));
    begin_objects(n);
    for (int32_t round = 0; round < n; ++round) {
        // The map is ordered by distance, so the first bucket with cells is the nearest. Each
        // round searches from the start again, and farther cells are reached only once the nearer
        // ones are used up or fail.
        auto bucket = std::find_if(buckets.begin(), buckets.end(), [](const auto& b) { return !b.second.empty(); });
        bool done = false;
        while (!done && bucket != buckets.end()) {
            std::vector<point_t>& cells = bucket->second;
            size_t j = 0;
            // Blocked cells are avoided, not forbidden: after eight draws that all hit blocked
            // cells, the last one drawn is used anyway. This keeps a crowded bucket from looping
            // without end.
            for (int tries = 0; tries < 8; ++tries) {
                j = size_t(uniform_int_xorshift32(draws, 0, int32_t(cells.size()) - 1));
                if (!std::binary_search(blocked.begin(), blocked.end(), cells[j], before))
                    break;
            }
            // Copied by value, because the cell is erased from the bucket before the round ends.
            const point_t pick = cells[j];
            const cell_search_t landing = find_landing(*record, pick, 4);
            cells.erase(cells.begin() + std::ptrdiff_t(j));
            // The cell is already gone from the bucket, so a start without a landing is not tried
            // again, in this round or a later one. The round goes on with the next cell and moves
            // to a farther bucket once this one is empty.
            if (!landing.found) {
                if (cells.empty())
                    bucket = std::find_if(std::next(bucket), buckets.end(),
                                          [](const auto& b) { return !b.second.empty(); });
                continue;
            }
            const placed_t result = place_object(*record, landing.point);
            // Set before the result is checked, so a failed placement uses up its round instead of
            // trying another cell.
            done = true;
            if (!result.placed)
                break;
            // Cells around the new object leave the current bucket for good. In the other buckets
            // they remain, and only the blocked list steers later draws away from them.
            std::erase_if(cells, [&](point_t c) { return inside(c, result.blocked); });
            rect_points(result.blocked, blocked);
            sort_unique(blocked);
        }
    }
    finish_objects();
    return true;
}

void take_bomb_t::begin_objects(int32_t n)
{
    objects.reserve(size_t(n));
    token = std::make_shared<int32_t>(1);
}

// Each bomb gets a token of its own besides the one shared by the whole scatter. A failed spawn
// adds neither a throw entry nor an object, so the two lists stay in step.
scatter_any_t::placed_t take_bomb_t::place_object(const info::unitinf_t& record, point_t landing)
{
    auto own = std::make_shared<int32_t>(0);
    system_t::spawn_request_t request;
    request.record = &record;
    request.cell = landing;
    request.direction = 4;
    request.level_mode = 0;
    request.level = INT_MIN;
    // Its add-actor order shows it where it lands (held by the throw's tokens), so the spawn
    // makes no actor of its own.
    request.no_actor = true;
    auto unit = system->spawn_unit(request);
    if (!unit)
        return {};
    act::action_t::throw_entry_t entry;
    entry.unit = uint32_t(unit->serial);
    entry.cell = landing;
    entry.kind = 1;
    entry.shared_token = token;
    entry.own_token = own;
    throws().entries.push_back(std::move(entry));
    objects.push_back(unit);
    // The bomb blocks its own rectangle and one cell around it: a single cell at (5, 5) blocks the
    // nine cells from (4, 4) to (6, 6).
    return {{unit->x, unit->z}, grown(unit->rect(), 1), true};
}

// The log line appears only if the actor orders were pushed and the text is not empty. user->unit
// is used without a check here because compute has already returned for a null unit.
void take_bomb_t::finish_objects()
{
    const tovel::shared_wstring text = scatter_text(162, *user->unit, effect->thrown_unit_id());
    if (push_add_actor_orders(*this, objects, true, 0, false, token) && text.length() > 0)
        act::push_show_log_copy<4>(*order, text);
}

// Cells under living units leave the buckets altogether. Their cells also go into the blocked
// list, and for units with inert data the ring around them does too, but ring cells can still be
// drawn when nothing better turns up. Units below 1 HP do not count.
std::vector<point_t> take_bomb_t::blocked_cells(scatter_buckets_t& buckets)
{
    std::vector<point_t> out;
    for (const auto& [serial, u] : system->units) {
        if (!u || u->hp() < 1.0)
            continue;
        remove_from_buckets(buckets, u->rect());
        const bool wide = u->data && u->data->inert();
        rect_points(wide ? grown(u->rect(), 1) : u->rect(), out);
    }
    return out;
}

scatter_foot_t::scatter_foot_t(act::action_t& order, unit_snapshot_t& user, effect_shared_t* shared,
                               action_context_t& data, const info::skillinf_t* effect,
                               const info::skillinf_t* lead_effect)
    : scatter_any_t(order, user, shared, data, effect, lead_effect)
{
    // The record is read here already, so the constructor needs a non-null effect.
    foot_only = effect->thrown_unit_id() == 1014;
    throw_mode = foot_only ? 3 : 0;
}

// The binary search relies on the sort in begin_objects; before that step the answer can be wrong.
bool scatter_foot_t::on_foot_cell(point_t cell) const
{
    return foot_only && !foot_cells.empty() && std::binary_search(foot_cells.begin(), foot_cells.end(), cell, before);
}

void scatter_foot_t::begin_objects(int32_t n)
{
    placements.reserve(size_t(n));
    sort_unique(foot_cells);
    token = std::make_shared<int32_t>(0);
    auto discard = std::make_unique<act::discard_object_t<2>>();
    discard->object = token;
    order->suborders.push_back(std::move(discard));
    const float look = effect->foot_effect_id();
    // NaN counts as no effect and fractions are cut toward zero, so 0.5 also gives 0. With 0 no
    // throw_look is made and push_throw adds nothing, though traps are still placed.
    const int32_t k = std::isnan(look) ? 0 : int32_t(std::trunc(look));
    if (k != 0 && user->unit) {
        throw_look = std::make_shared<act::action_t::throw_look_t>();
        throw_look->effect_id = k;
        throw_look->race_id = user->unit->data ? user->unit->data->id : 0;
        throw_look->group = user->unit->type;
    }
}

void scatter_foot_t::push_throw(point_t cell, const stratum::grid_rect_t& area, const std::shared_ptr<int32_t>& own)
{
    if (!throw_look)
        return;
    act::action_t::throw_entry_t entry;
    entry.look = throw_look;
    entry.cell = cell;
    entry.blocked = area;
    entry.kind = 2;
    entry.shared_token = token;
    entry.own_token = own;
    entry.mode = throw_mode;
    throws().entries.push_back(std::move(entry));
}

scatter_any_t::placed_t scatter_foot_t::place_object(const info::unitinf_t& record, point_t landing)
{
    const stratum::grid_rect_t area{landing.x - 1, landing.y - 1, landing.x + 2, landing.y + 2};
    // A trap already lies here, so none is added: only the throw is shown, without a token of its
    // own. The area is still reported as placed, which steers later rounds away from it.
    if (on_foot_cell(landing)) {
        push_throw(landing, area, nullptr);
        return {landing, area, true};
    }
    // Made before the trap, because the callback passed to add_trap is bound to it. The same token
    // goes to the throw entry and to placements, from which finish_objects queues its discard.
    auto own = std::make_shared<int32_t>(0);
    auto trap = system->add_trap(record, landing, 0, 0, callback_held_by(own));
    if (!trap)
        return {};
    // The area is built around the cell the trap reports, and around the landing cell only if it
    // reports none.
    const unit::cell_pos_t* p = trap->position_ref();
    const point_t cell = p ? point_t{p->x, p->z} : landing;
    const stratum::grid_rect_t at{cell.x - 1, cell.y - 1, cell.x + 2, cell.y + 2};
    placements.push_back({trap, own});
    push_throw(cell, at, own);
    return {cell, at, true};
}

// Throws onto existing traps leave no placement, so a scatter that hit nothing else queues no
// discards here and writes no log line.
void scatter_foot_t::finish_objects()
{
    const tovel::shared_wstring text = scatter_text(297, *user->unit, effect->thrown_unit_id());
    for (const placement_t& p : placements) {
        auto discard = std::make_unique<act::discard_object_t<3>>();
        discard->object = p.token;
        order->suborders.push_back(std::move(discard));
    }
    if (!placements.empty() && text.length() > 0)
        act::push_show_log_copy<4>(*order, text);
}

// A foot cell is accepted as it is, without the search for an enterable neighbour, so the throw
// ends on the trap itself.
cell_search_t scatter_foot_t::find_landing(const info::unitinf_t& record, point_t cell, int32_t start)
{
    if (on_foot_cell(cell))
        return {cell, true};
    return scatter_any_t::find_landing(record, cell, start);
}

void scatter_foot_t::adjust_buckets(scatter_buckets_t& buckets, xorshift32_t& engine)
{
    if (buckets.empty())
        return;
    const int32_t smallest = buckets.begin()->first, largest = buckets.rbegin()->first;
    // Moves about a quarter of each bucket one step nearer, from the farthest down. Cells moved
    // into bucket k - 1 are there when its turn comes, so some travel several steps. The smallest
    // bucket only receives. Missing distances are created as empty buckets by the index operator,
    // which leaves references to other map entries valid.
    for (int32_t k = largest; k > smallest; --k) {
        std::vector<point_t>& cells = buckets[k];
        if (cells.empty())
            continue;
        // A bucket of 8 cells gives up 2; a bucket of 1 gives up none.
        const size_t q = size_t(round_half_even_double(double(cells.size()) * 0.25));
        if (q == 0)
            continue;
        // A full shuffle, so that the cells cut from the end are a random choice.
        for (size_t i = 1; i < cells.size(); ++i) {
            const uint32_t j = xorshift32_below(engine, uint32_t(i + 1));
            if (j != i)
                std::swap(cells[i], cells[j]);
        }
        std::vector<point_t>& nearer = buckets[k - 1];
        nearer.insert(nearer.end(), cells.end() - std::ptrdiff_t(q), cells.end());
        cells.resize(cells.size() - q);
    }
}

std::vector<point_t> scatter_foot_t::blocked_cells(scatter_buckets_t& buckets)
{
    std::vector<point_t> out;
    const int32_t kind = effect->thrown_unit_id();
    for (const auto& trap : floor_traps(*system)) {
        const unit::cell_pos_t* p = trap->position_ref();
        if (!p)
            continue;
        const point_t cell{p->x, p->z};
        // With foot_only, cells holding a trap of the thrown kind stay in the buckets and are
        // remembered as targets. Cells of the other traps are taken out.
        if (foot_only && trap->data && trap->data->id == kind) {
            foot_cells.push_back(cell);
            continue;
        }
        remove_from_buckets(buckets, {cell.x, cell.y, cell.x + 1, cell.y + 1});
        out.push_back(cell);
    }
    return out;
}

int32_t ai_test_take_bomb(unit::unit_t& user, unit::unit_t*, const info::skillinf_t& record)
{
    if (!user.owner)
        return 0;
    const int32_t kind = record.thrown_unit_id();
    int32_t count = 0;
    for (const auto& [serial, u] : user.owner->units)
        if (u && u->data && u->data->id == kind && second_flag_byte(*u) != 0 && u->hp() >= 1.0)
            ++count;
    // The limit itself is still allowed: with a limit of 3, three living bombs give 0 and a fourth
    // gives 2. A user without a battle gives 0.
    return count > record.decider_limit() ? 2 : 0;
}

int32_t ai_test_scatter_foot(unit::unit_t& user, unit::unit_t*, const info::skillinf_t& record)
{
    if (!user.owner)
        return 0;
    const int32_t kind = record.thrown_unit_id();
    int32_t count = 0;
    // Traps have no HP test here: one of the kind counts as long as it is in the cell index.
    for (const auto& trap : floor_traps(*user.owner))
        if (trap->data && trap->data->id == kind)
            ++count;
    return count > record.decider_limit() ? 2 : 0;
}

} // namespace tovel::battle::logic
