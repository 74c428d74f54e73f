/*
 * Answers which objects lie on a cell, in a rectangle or on a list of cells, from one vector of
 * entries kept sorted by cell. Adding an object or reporting a move changes the version; the next
 * query sees that it differs from the sorted one, recomputes the cells and sorts before its binary
 * searches. An object that moves without a version change is still found at its old cell.
 * Predicates that run directly on the entries must not change the index, as that would invalidate
 * the iterators in use.
 */
#include "battle/unit/cell_index.h"

#include <algorithm>

namespace tovel::battle::unit {

uint32_t cell_index_t::cell_of(const object_t& object)
{
    // An object without a position gets the largest unsigned value, which places it behind the
    // cells of the floor.
    const cell_pos_t* p = object.position_ref();
    return p ? uint32_t(stratum::grid_cell_index(uint32_t(p->x), uint32_t(p->z))) : 0xFFFFFFFFu;
}

// The far edges are exclusive: x 3 to 4 and y 7 to 8 is one cell. An empty rectangle gives 0 and
// takes the scanning path, which then visits nothing.
bool cell_index_t::single_cell(const stratum::grid_rect_t& r)
{
    return int64_t(r.x1 - int64_t(r.x0)) * (r.y1 - int64_t(r.y0)) == 1;
}

uint32_t cell_index_t::first_cell(const stratum::grid_rect_t& r)
{
    return uint32_t(stratum::grid_cell_index(uint32_t(r.x0), uint32_t(r.y0)));
}

template <typename Visit>
bool cell_index_t::scan_rect(const stratum::grid_rect_t& r, Visit visit)
{
    for (int64_t y = r.y0; y < r.y1; ++y)
        for (int64_t x = r.x0; x < r.x1; ++x)
            if (visit(uint32_t(stratum::grid_cell_index(uint32_t(x), uint32_t(y)))))
                return true;
    return false;
}

void cell_index_t::refresh()
{
    if (version_ == sorted_version_)
        return;
    sorted_version_ = version_;
    for (entry_t& e : entries_)
        e.cell = e.object ? cell_of(*e.object) : 0xFFFFFFFFu;
    // Stable, so entries of one cell keep their earlier order among themselves.
    std::stable_sort(entries_.begin(), entries_.end(), [](const entry_t& a, const entry_t& b) { return a.cell < b.cell; });
}

void cell_index_t::bump_version()
{
    if (++version_ == 0)
        version_ = 1;
}

// Appends without looking for an earlier entry, so an object added twice has two entries. A null
// object is accepted and counts as off the floor.
bool cell_index_t::add(const std::shared_ptr<object_t>& object)
{
    entries_.push_back({object ? cell_of(*object) : 0xFFFFFFFFu, object});
    bump_version();
    return true;
}

// Removal keeps the order of the remaining entries, so no new sort is needed and the version stays
// as it is. Returns the number of entries removed, 0 for an unknown serial.
int32_t cell_index_t::erase_serial(int32_t serial)
{
    const size_t before = entries_.size();
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const entry_t& e) { return e.object && e.object->serial == serial; }),
                   entries_.end());
    return int32_t(before - entries_.size());
}

cell_index_t::objects_t cell_index_t::take_if(const predicate_t& accept)
{
    refresh();
    objects_t taken;
    std::vector<entry_t> kept;
    kept.reserve(entries_.size());
    // Entries are moved out while the loop runs, so a predicate that queried this index would meet
    // emptied ones.
    for (entry_t& e : entries_) {
        if (!e.object)
            continue;
        if (accept(e.object))
            taken.push_back(std::move(e.object));
        else
            kept.push_back(std::move(e));
    }
    entries_.swap(kept);
    if (!taken.empty())
        bump_version();
    return taken;
}

// Valid on sorted entries only, hence the refresh at the start of the callers. The comparator
// needs both argument orders because the search compares entry with cell and cell with entry.
cell_index_t::range_t cell_index_t::equal_range(uint32_t cell) const
{
    struct less_t {
        bool operator()(const entry_t& e, uint32_t c) const { return e.cell < c; }
        bool operator()(uint32_t c, const entry_t& e) const { return c < e.cell; }
    };
    return std::equal_range(entries_.cbegin(), entries_.cend(), cell, less_t{});
}

bool cell_index_t::any_at(uint32_t cell)
{
    refresh();
    range_t r = equal_range(cell);
    return r.first != r.second;
}

bool cell_index_t::any_at_if(uint32_t cell, const predicate_t& accept)
{
    refresh();
    range_t r = equal_range(cell);
    return std::any_of(r.first, r.second, [&](const entry_t& e) { return accept(e.object); });
}

bool cell_index_t::any_in_rect(const stratum::grid_rect_t& rect)
{
    refresh();
    return scan_rect(rect, [&](uint32_t cell) {
        range_t r = equal_range(cell);
        return r.first != r.second;
    });
}

// One binary search per position, ending at the first accepted entry.
bool cell_index_t::any_in_rect_if(const stratum::grid_rect_t& rect, const predicate_t& accept)
{
    refresh();
    return scan_rect(rect, [&](uint32_t cell) {
        range_t r = equal_range(cell);
        return std::any_of(r.first, r.second, [&](const entry_t& e) { return accept(e.object); });
    });
}

bool cell_index_t::any_in_area(const stratum::grid_rect_t& rect)
{
    return single_cell(rect) ? any_at(first_cell(rect)) : any_in_rect(rect);
}

bool cell_index_t::any_entry_in_area_if(const stratum::grid_rect_t& rect, const predicate_t& accept)
{
    return single_cell(rect) ? any_at_if(first_cell(rect), accept) : any_in_rect_if(rect, accept);
}

// A larger rectangle is first copied into a list without repeats, so the predicate sees each
// object once and works on the copy. For a single cell it runs on the entries themselves.
bool cell_index_t::any_in_area_if(const stratum::grid_rect_t& rect, const predicate_t& accept)
{
    if (single_cell(rect))
        return any_at_if(first_cell(rect), accept);
    const objects_t objects = objects_in_rect(rect);
    return std::any_of(objects.begin(), objects.end(), accept);
}

bool cell_index_t::any_at_cells_if(const std::vector<uint32_t>& cells, const predicate_t& accept)
{
    if (cells.size() == 1)
        return any_at_if(cells.front(), accept);
    const objects_t objects = objects_at_cells(cells);
    return std::any_of(objects.begin(), objects.end(), accept);
}

void cell_index_t::collect_in_rect(const stratum::grid_rect_t& rect, objects_t& out)
{
    refresh();
    scan_rect(rect, [&](uint32_t cell) {
        range_t r = equal_range(cell);
        for (auto it = r.first; it != r.second; ++it)
            out.push_back(it->object);
        return false;
    });
}

// A cell listed twice yields its objects twice; callers that need each object once must remove the
// repeats.
void cell_index_t::collect_at_cells(const std::vector<uint32_t>& cells, objects_t& out)
{
    refresh();
    for (uint32_t cell : cells) {
        range_t r = equal_range(cell);
        for (auto it = r.first; it != r.second; ++it)
            out.push_back(it->object);
    }
}

namespace {

void unique_by_address(cell_index_t::objects_t& objects)
{
    // Sorting by address brings equal pointers together, as `std::unique` drops only neighbours.
    // The resulting order says nothing about cells and can differ between runs.
    std::sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a.get() < b.get(); });
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

} // namespace

cell_index_t::objects_t cell_index_t::objects_in_rect(const stratum::grid_rect_t& rect)
{
    objects_t out;
    collect_in_rect(rect, out);
    unique_by_address(out);
    return out;
}

cell_index_t::objects_t cell_index_t::objects_at_cells(const std::vector<uint32_t>& cells)
{
    objects_t out;
    out.reserve(cells.size());
    collect_at_cells(cells, out);
    unique_by_address(out);
    return out;
}

cell_index_t::objects_t cell_index_t::objects_at_cell(uint32_t cell)
{
    refresh();
    objects_t out;
    range_t r = equal_range(cell);
    for (auto it = r.first; it != r.second; ++it)
        out.push_back(it->object);
    return out;
}

// The order depends on the size: entry order for a single cell, address order otherwise.
cell_index_t::objects_t cell_index_t::objects_in_area(const stratum::grid_rect_t& rect)
{
    return single_cell(rect) ? objects_at_cell(first_cell(rect)) : objects_in_rect(rect);
}

cell_index_t::objects_t cell_index_t::objects_in_area_if(const stratum::grid_rect_t& rect, const predicate_t& accept)
{
    objects_t all = objects_in_area(rect);
    objects_t out;
    for (auto& o : all)
        if (accept(o))
            out.push_back(o);
    return out;
}

} // namespace tovel::battle::unit
