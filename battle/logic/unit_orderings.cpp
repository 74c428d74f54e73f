#include "battle/logic/unit_orderings.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "battle/logic/action_context.h"
#include "battle/logic/candidate_filters.h"
#include "battle/logic/controllers.h"
#include "battle/logic/grid_geometry.h"
#include "battle/logic/range_floor.h"
#include "battle/logic/relations.h"
#include "battle/logic/rule_records.h"
#include "battle/system/system.h"
#include "battle/unit/cell_coord.h"
#include "battle/unit/npc.h"
#include "battle/unit/unit.h"
#include "data/info_records.h"

namespace tovel::battle::logic {

namespace {

stratum::grid_point_t origin(const unit::unit_t& u)
{
    return {u.x, u.z};
}

bool same_cell(const stratum::grid_point_t& a, const stratum::grid_point_t& b)
{
    return a.x == b.x && a.y == b.y;
}

int64_t squared(const stratum::grid_point_t& a, const stratum::grid_point_t& b)
{
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Both live: 0 and the comparison goes on; else 1 (a first) or -1 (not less).
int expired_order(const unit::unit_t* a, const unit::unit_t* b)
{
    if (a && b)
        return 0;
    return a && !b ? 1 : -1;
}

bool is_displaced(unit::unit_t& u, companion_order_t& c)
{
    auto [it, fresh] = c.displaced.try_emplace(&u, false);
    if (!fresh)
        return it->second;
    const stratum::grid_point_t at = origin(u);
    bool displaced = same_cell(at, c.reference_cell) && &u != c.reference_unit;
    if (!displaced && c.battle)
        for (const auto& [serial, other] : c.battle->units)
            if (other && other.get() != &u && unit_alive(*other) && same_cell(origin(*other), at)) {
                displaced = true;
                break;
            }
    it->second = displaced;
    return displaced;
}

// The cells a unit covers along each axis: units of one size act together, the smaller first.
int32_t category(const unit::unit_t& u)
{
    return u.data ? u.data->size : 1;
}

int32_t hostile_score(unit::unit_t& u, hostile_order_t& c)
{
    auto it = c.scores.find(&u);
    if (it != c.scores.end())
        return it->second;
    const int32_t s = c.score_source ? c.score_source(u) : 0;
    c.scores.emplace(&u, s);
    return s;
}

// Facing 0 up, 2 right, 4 down, 6 left: the unit further ahead first; 0 no answer.
int corridor_order(const unit::unit_t& a, const unit::unit_t& b)
{
    if (a.dir != b.dir)
        return 0;
    int32_t ka = 0, kb = 0;
    switch (a.dir) {
    case 0: ka = -a.z; kb = -b.z; break;
    case 2: ka = a.x; kb = b.x; break;
    case 4: ka = a.z; kb = b.z; break;
    case 6: ka = -a.x; kb = -b.x; break;
    default: return 0;
    }
    if (ka == kb)
        return -1;
    return ka > kb ? 1 : -1;
}

} // namespace

bool turn_key_less(const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b)
{
    if ((a.second == 0) == (b.second == 0))
        return a.first < b.first;
    return a.second == 0;
}

bool companion_makes_way(system_t& battle, const unit::unit_t& mover, unit::unit_t& other)
{
    if (!(other.friendly_side() & 0x02) || mover.friendly_side() == 0 || unit_is_linked(other) ||
        get_controller(other).moved)
        return false;
    if (auto* npc = dynamic_cast<unit::npc_unit_t*>(&other); npc && get_ai(*npc).turn_over)
        return false;
    return turn_key_less(battle.turn_order_key(mover), battle.turn_order_key(other));
}

bool companion_less(unit::unit_t* a, unit::unit_t* b, companion_order_t& c)
{
    if (int e = expired_order(a, b); e != 0 || !a)
        return e > 0;
    if (!(a->friendly_side() & 2) || !(b->friendly_side() & 2))
        return false;
    const bool da = is_displaced(*a, c);
    const bool db = is_displaced(*b, c);
    if (da != db)
        return da;
    if (!c.battle)
        return false;
    return turn_key_less(c.battle->turn_order_key(*a), c.battle->turn_order_key(*b));
}

void order_companion_places(const std::vector<unit::unit_t*>& units, companion_order_t& context,
                            std::vector<uint32_t>& order)
{
    order.resize(units.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = uint32_t(i);
    stable_insertion_sort(order, [&](uint32_t a, uint32_t b) { return companion_less(units[a], units[b], context); });
}

namespace {

// What a hostile comparison reads of a unit, read once for a whole sort: the insertion sort
// compares a list of n units up to n^2 / 2 times. The room is looked up on the first comparison
// that needs it. The unit is held by the sort's caller for as long as the key: nothing in a sort
// frees a unit.
struct hostile_key_t {
    unit::unit_t* unit = nullptr;
    // The side, the size and whether the unit is there, as one number that orders them the way
    // the comparison's first steps do (see lead_key); 0 until made.
    uint64_t lead = 0;
    int64_t reference_distance = 0;
    stratum::grid_rect_t rect{};
    stratum::grid_point_t at{};
    uint8_t side = 0;
    int32_t category = 1;
    int32_t room = -2;  // -2 until looked up; -1 outside rooms
};

// Made for every unit of every sort, in place.
[[gnu::always_inline]] inline hostile_key_t hostile_key(unit::unit_t* u, const hostile_order_t& c)
{
    hostile_key_t k;
    k.unit = u;
    if (u) {
        k.side = u->hostile_side();
        k.category = category(*u);
        k.rect = u->rect();
        k.at = origin(*u);
        k.reference_distance = squared(k.at, c.reference_point);
    }
    return k;
}

// For a list whose live units all have a second side: the first steps of the comparison (the
// live unit first, the second side's bit 0 first, the smaller size first) as one number, so that
// two units whose numbers differ are ordered by them, and two with equal numbers are both gone or
// of one side bit and one size. A unit without a second side is ordered by the side of none of
// its pairs, which no number can say: such a list compares step by step.
uint64_t lead_key(const hostile_key_t& k)
{
    if (!k.unit)
        return uint64_t(1) << 33;
    const uint64_t later_side = (k.side & 1) ? 0 : 1;
    return (later_side << 32) | (uint32_t(k.category) ^ 0x80000000u);
}

int32_t key_room(hostile_key_t& k)
{
    if (k.room == -2)
        k.room = room_index_at(unit_floor(*k.unit), k.at);
    return k.room;
}

// Two touching units: in the reference room the one whose score is higher, in a corridor the one
// further ahead; 1 a first, -1 not, 0 when neither says.
int touching_order(hostile_key_t& a, hostile_key_t& b, hostile_order_t& c)
{
    const int32_t ra = key_room(a);
    const int32_t rb = key_room(b);
    if (c.reference_room != -1 && ra == c.reference_room && rb == c.reference_room) {
        const int32_t ka = hostile_score(*a.unit, c);
        const int32_t kb = hostile_score(*b.unit, c);
        if (ka != 0 || kb != 0)
            return ka > kb ? 1 : -1;
    } else if (ra == -1 && rb == -1) {
        return corridor_order(*a.unit, *b.unit);
    }
    return 0;
}

// Units as far from the reference point: the one nearer to another unit first (the other units
// leave out the pair). b is not further from the others once one unit is as near to b as a's
// nearest, so b's search ends there; with no other unit, or none measured nearer than INT_MAX,
// neither is nearer.
bool nearer_to_others(const hostile_key_t& a, const hostile_key_t& b, const hostile_order_t& c)
{
    if (!c.battle)
        return false;
    const unit_origins_t& origins = current_unit_origins(*c.battle);
    const int64_t best_a = nearest_other_unit(origins, a.at, a.unit, b.unit);
    return best_a < INT_MAX && !other_unit_within(origins, b.at, a.unit, b.unit, best_a);
}

// What is left of the comparison after its first steps, for two live units of one side bit and
// one size: touching units first, then, for size 1, the distances.
inline bool hostile_less_after_lead(hostile_key_t& a, hostile_key_t& b, hostile_order_t& c)
{
    if (rect_adjacent(a.rect, b.rect))
        if (const int o = touching_order(a, b, c); o != 0)
            return o > 0;
    if (a.category != 1)
        return false;
    if (a.reference_distance != b.reference_distance)
        return a.reference_distance < b.reference_distance;
    return nearer_to_others(a, b, c);
}

// The whole comparison, step by step.
bool hostile_less_keyed(hostile_key_t& a, hostile_key_t& b, hostile_order_t& c)
{
    if (!a.unit || !b.unit)
        return a.unit && !b.unit;
    if (a.side && b.side && (a.side & 1) != (b.side & 1))
        return (a.side & 1) != 0;
    if (a.category != b.category)
        return a.category < b.category;
    return hostile_less_after_lead(a, b, c);
}

} // namespace

bool hostile_less(const std::weak_ptr<unit::unit_t>& wa, const std::weak_ptr<unit::unit_t>& wb, hostile_order_t& c)
{
    const std::shared_ptr<unit::unit_t> ua = wa.lock();
    const std::shared_ptr<unit::unit_t> ub = wb.lock();
    hostile_key_t a = hostile_key(ua.get(), c);
    hostile_key_t b = hostile_key(ub.get(), c);
    return hostile_less_keyed(a, b, c);
}

namespace {

// The comparison's second number of a unit whose lead is made: units of one lead that touch no
// other unit of their lead are ordered by it (the distance for size 1; larger units of one lead
// are equal), and ties of it are decided by the comparison itself.
int64_t distance_key(const hostile_key_t& k)
{
    return k.unit && k.category == 1 ? k.reference_distance : 0;
}

// A place of the list with the two numbers a sort of the places orders it by.
struct keyed_place_t {
    uint64_t lead = 0;
    int64_t second = 0;
    uint32_t place = 0;
};

bool keyed_place_less(const keyed_place_t& a, const keyed_place_t& b)
{
    if (a.lead != b.lead)
        return a.lead < b.lead;
    if (a.second != b.second)
        return a.second < b.second;
    return a.place < b.place;
}

// A run of places of one lead and distance key in the sorted order, of more than one place.
struct tie_run_t {
    size_t first = 0;
    size_t count = 0;
};

// The storage of the hostile sorts, kept from one sort to the next (a turn sorts its hostile
// candidates at every phase): a sort made while another runs has its own.
struct hostile_sort_storage_t {
    std::vector<hostile_key_t> keys;
    std::vector<keyed_place_t> by_key;
    std::vector<uint32_t> counts;
    std::vector<uint64_t> packed;
    std::vector<tie_run_t> ties;
    bool busy = false;
};

// Whether two live units of one lead touch (the touching step may then decide them): the live
// places ordered by left edge, each unit against those whose left edge is not past its right
// edge and one cell more. The left edges lie on the floor, so a count of the places at each
// edge orders them in two walks; edges spread wider than the list apart are sorted instead.
// The edges' span and the count of live places are made with the keys; by_x and counts are
// scratch.
struct left_edges_t {
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    size_t live = 0;
    void add(const hostile_key_t& k)
    {
        if (!k.unit)
            return;
        lo = std::min<int64_t>(lo, k.rect.x0);
        hi = std::max<int64_t>(hi, k.rect.x0);
        ++live;
    }
};

bool any_touching_in_a_lead(const std::vector<hostile_key_t>& keys, const left_edges_t& edges,
                            std::vector<keyed_place_t>& by_x, std::vector<uint32_t>& counts)
{
    const int64_t lo = edges.lo, hi = edges.hi;
    const size_t live = edges.live;
    if (live < 2)
        return false;
    by_x.resize(live);
    const uint64_t span = uint64_t(hi - lo) + 1;
    if (span <= 4 * uint64_t(keys.size()) + 64) {
        counts.assign(size_t(span) + 1, 0);
        for (const hostile_key_t& k : keys)
            if (k.unit)
                ++counts[size_t(k.rect.x0 - lo) + 1];
        for (size_t e = 1; e < counts.size(); ++e)
            counts[e] += counts[e - 1];
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i].unit)
                by_x[counts[size_t(keys[i].rect.x0 - lo)]++] = {keys[i].lead, keys[i].rect.x0, uint32_t(i)};
    } else {
        size_t n = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i].unit)
                by_x[n++] = {keys[i].lead, keys[i].rect.x0, uint32_t(i)};
        std::sort(by_x.begin(), by_x.end(), [](const keyed_place_t& a, const keyed_place_t& b) {
            return a.second != b.second ? a.second < b.second : a.place < b.place;
        });
    }
    for (size_t i = 0; i < by_x.size(); ++i) {
        const hostile_key_t& a = keys[by_x[i].place];
        for (size_t j = i + 1; j < by_x.size(); ++j) {
            const hostile_key_t& b = keys[by_x[j].place];
            if ((long long)b.rect.x0 >= (long long)a.rect.x1 + 1)
                break;
            if (b.lead == a.lead && rect_adjacent(a.rect, b.rect))
                return true;
        }
    }
    return false;
}

// The places in the order of their lead, distance key and place, when every live unit has one
// lead (one side bit and one size, as a room of one kind of foe has): each place is then one
// number, the units that are gone after the live ones, which sorts in single compares. ties
// takes the runs of live units of one distance key (the units that are gone are equal to each
// other, so their run stays as it is). False, and order untouched, when the leads differ or a
// number does not fit.
bool order_by_one_lead(const std::vector<hostile_key_t>& keys, std::vector<uint64_t>& packed, std::vector<uint32_t>& order,
                       std::vector<tie_run_t>& ties)
{
    constexpr int place_bits = 21;
    constexpr int64_t largest_distance = (int64_t(1) << (63 - place_bits)) - 1;
    if (keys.size() >= (size_t(1) << place_bits))
        return false;
    const hostile_key_t* first_live = nullptr;
    packed.resize(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const hostile_key_t& k = keys[i];
        if (!k.unit) {
            packed[i] = (uint64_t(1) << 63) | i;
            continue;
        }
        if (!first_live)
            first_live = &k;
        const int64_t d = distance_key(k);
        if (k.lead != first_live->lead || d < 0 || d > largest_distance)
            return false;
        packed[i] = (uint64_t(d) << place_bits) | i;
    }
    std::sort(packed.begin(), packed.end());
    ties.clear();
    constexpr uint64_t gone = uint64_t(1) << 63;
    size_t first = 0;
    for (size_t i = 0; i < packed.size(); ++i) {
        order[i] = uint32_t(packed[i] & ((uint64_t(1) << place_bits) - 1));
        if (i > 0 && !(packed[i] & gone) && (packed[i] >> place_bits) == (packed[i - 1] >> place_bits))
            continue;
        if (i - first > 1)
            ties.push_back({first, i - first});
        first = i;
    }
    if (packed.size() - first > 1 && !(packed[first] & gone))
        ties.push_back({first, packed.size() - first});
    return true;
}

} // namespace

void order_hostile_places(const std::vector<unit::unit_t*>& units, hostile_order_t& context,
                          std::vector<uint32_t>& order)
{
    static hostile_sort_storage_t kept;
    hostile_sort_storage_t own;
    hostile_sort_storage_t& s = kept.busy ? own : kept;
    // However the sort ends, the storage keeps no unit and is free for the next sort.
    struct release_t {
        hostile_sort_storage_t& s;
        explicit release_t(hostile_sort_storage_t& storage) : s(storage) { s.busy = true; }
        ~release_t()
        {
            s.keys.clear();
            s.busy = false;
        }
    } release(s);
    // The sort moves the units' places, not the units and their keys: each step of an insertion
    // sort shifts a run of places, up to n^2 / 2 shifts a sort.
    std::vector<hostile_key_t>& keys = s.keys;
    keys.clear();
    keys.reserve(units.size());
    bool all_sided = true;
    left_edges_t edges;
    for (unit::unit_t* u : units) {
        hostile_key_t& k = keys.emplace_back(hostile_key(u, context));
        // The lead is read only when every live unit has a second side.
        k.lead = lead_key(k);
        all_sided = all_sided && (!k.unit || k.side != 0);
        edges.add(k);
    }
    order.resize(units.size());
    const auto places_in_turn = [&] {
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = uint32_t(i);
    };
    if (all_sided) {
        // The same answers as the step-by-step comparison, the first steps in one test.
        const auto less = [&](uint32_t ia, uint32_t ib) {
            hostile_key_t& a = keys[ia];
            hostile_key_t& b = keys[ib];
            if (a.lead != b.lead)
                return a.lead < b.lead;
            return a.unit && hostile_less_after_lead(a, b, context);
        };
        if (any_touching_in_a_lead(keys, edges, s.by_key, s.counts)) {
            places_in_turn();
            stable_insertion_sort(order, less);
        } else {
            // No touching step: two units of different leads or distance keys are ordered by
            // them, so the insertion sort leaves the runs of one key in the keys' order, and
            // each run in the order its own insertion sort gives: a sort of the keys, then the
            // insertion sort within each run of equal keys.
            if (order_by_one_lead(keys, s.packed, order, s.ties)) {
                for (const tie_run_t& run : s.ties)
                    stable_insertion_sort(order.data() + run.first, run.count, less);
                return;
            }
            std::vector<keyed_place_t>& by_key = s.by_key;
            by_key.resize(keys.size());
            for (size_t i = 0; i < keys.size(); ++i)
                by_key[i] = {keys[i].lead, distance_key(keys[i]), uint32_t(i)};
            std::sort(by_key.begin(), by_key.end(), keyed_place_less);
            for (size_t i = 0; i < by_key.size(); ++i)
                order[i] = by_key[i].place;
            for (size_t first = 0; first < order.size();) {
                const hostile_key_t& k = keys[order[first]];
                size_t last = first + 1;
                while (last < order.size() && keys[order[last]].lead == k.lead &&
                       distance_key(keys[order[last]]) == distance_key(k))
                    ++last;
                if (last - first > 1)
                    stable_insertion_sort(order.data() + first, last - first, less);
                first = last;
            }
        }
    } else {
        places_in_turn();
        stable_insertion_sort(order, [&](uint32_t a, uint32_t b) {
            return hostile_less_keyed(keys[a], keys[b], context);
        });
    }
}

const unit_origins_t& current_unit_origins(system_t& battle)
{
    unit_origins_t& o = battle.unit_origins;
    if (o.made && o.made->cell_changes == unit::unit_cell_changes && o.made->units_revision == battle.units_revision &&
        o.made->unit_count == battle.units.size())
        return o;
    o.by_column.clear();
    o.by_column.reserve(battle.units.size());
    for (const auto& [serial, u] : battle.units)
        if (u)
            o.by_column.push_back({u.get(), u->x, u->z});
    std::sort(o.by_column.begin(), o.by_column.end(), [](const unit_origins_t::entry_t& a, const unit_origins_t::entry_t& b) {
        return a.x != b.x ? a.x < b.x : a.z < b.z;
    });
    o.made = unit_origins_t::made_t{unit::unit_cell_changes, battle.units_revision, battle.units.size()};
    return o;
}

namespace {

// Walks the units out from the cell's column, the nearer column first, while the column alone is
// within reach(): visit(entry, squared distance) for each unit other than the two; visit
// returns true to stop. reach is asked again at every step, as the visits may narrow it.
template <typename Reach, typename Visit>
void walk_out_from_column(const unit_origins_t& origins, stratum::grid_point_t at, const unit::unit_t* one,
                          const unit::unit_t* two, Reach reach, Visit visit)
{
    // Read once: the visits ask whether a unit is alive, which the compiler cannot see through.
    const unit_origins_t::entry_t* const units = origins.by_column.data();
    const size_t count = origins.by_column.size();
    size_t right = size_t(std::lower_bound(units, units + count, at.x,
                                           [](const unit_origins_t::entry_t& e, int32_t x) { return e.x < x; }) -
                          units);
    size_t left = right;
    constexpr int64_t none = INT64_MAX;
    for (;;) {
        const int64_t to_left = left > 0 ? int64_t(at.x) - units[left - 1].x : none;
        const int64_t to_right = right < count ? int64_t(units[right].x) - at.x : none;
        const int64_t dx = std::min(to_left, to_right);
        if (dx == none || !reach(dx * dx))
            return;
        const unit_origins_t::entry_t& e = to_left <= to_right ? units[--left] : units[right++];
        if (e.unit == one || e.unit == two)
            continue;
        const int64_t dz = int64_t(e.z) - at.y;
        if (visit(*e.unit, dx * dx + dz * dz))
            return;
    }
}

} // namespace

int64_t nearest_other_unit(const unit_origins_t& origins, stratum::grid_point_t at, const unit::unit_t* one,
                           const unit::unit_t* two)
{
    int64_t best = INT_MAX;
    walk_out_from_column(
        origins, at, one, two, [&](int64_t column) { return column < best; },
        [&](const unit::unit_t& u, int64_t d) {
            if (d < best && unit_alive(u))
                best = d;
            return false;
        });
    return best;
}

bool other_unit_within(const unit_origins_t& origins, stratum::grid_point_t at, const unit::unit_t* one,
                       const unit::unit_t* two, int64_t squared_distance)
{
    bool found = false;
    walk_out_from_column(
        origins, at, one, two, [&](int64_t column) { return column <= squared_distance; },
        [&](const unit::unit_t& u, int64_t d) {
            found = d <= squared_distance && unit_alive(u);
            return found;
        });
    return found;
}

namespace {

// A hostile phase's order around the acting unit, scored by whether a unit sees the acting unit,
// else whether it sees any foe at all.
hostile_order_t phase_hostile_order(system_t& battle, const std::shared_ptr<unit::unit_t>& acting)
{
    const stratum::grid_point_t at = acting ? origin(*acting) : stratum::grid_point_t{0, 0};
    hostile_order_t c;
    c.battle = &battle;
    c.reference_room = acting ? room_index_at(unit_floor(*acting), at) : -1;
    c.reference_point = at;
    c.score_source = [&battle, &acting](unit::unit_t& u) {
        if (acting && can_see_foe(u, *acting))
            return 1;
        std::vector<std::shared_ptr<unit::unit_t>> seen;
        return collect_units_in_view(battle, u, seen) ? 1 : 0;
    };
    return c;
}

companion_order_t phase_companion_order(system_t& battle, const std::shared_ptr<unit::unit_t>& acting)
{
    companion_order_t c;
    c.battle = &battle;
    c.reference_cell = acting ? origin(*acting) : stratum::grid_point_t{-1, -1};
    c.reference_unit = acting.get();
    return c;
}

} // namespace

void order_phase_places(const std::vector<unit::unit_t*>& units, int32_t side, system_t& battle,
                        const std::shared_ptr<unit::unit_t>& acting, std::vector<uint32_t>& order)
{
    if (units.size() < 2) {
        order.resize(units.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = uint32_t(i);
        return;
    }
    if (side <= 1) {
        companion_order_t c = phase_companion_order(battle, acting);
        order_companion_places(units, c, order);
        return;
    }
    hostile_order_t c = phase_hostile_order(battle, acting);
    order_hostile_places(units, c, order);
}

void stable_partition_by_side(std::vector<std::shared_ptr<unit_snapshot_t>>& entries)
{
    std::stable_partition(entries.begin(), entries.end(), [](const std::shared_ptr<unit_snapshot_t>& t) {
        return t && t->unit && (t->unit->friendly_side() & 0x02);
    });
}

std::shared_ptr<unit::unit_t> find_blocking_unit(system_t& battle, const blocking_search_t& search)
{
    const stratum::grid_rect_t& r = search.rect;
    for (const auto& [serial, u] : battle.units) {
        if (!u || u.get() == search.moving)
            continue;
        if (search.moving && companion_makes_way(battle, *search.moving, *u))
            continue;
        const bool overlaps = u->x < r.x1 && r.x0 < u->x_end && u->z < r.y1 && r.y0 < u->z_end;
        if (overlaps && (!search.test || search.test(*u)))
            return u;
    }
    return nullptr;
}

} // namespace tovel::battle::logic
