// The cell index of the lower objects on the floor (traps and items): entries {cell, object}
// sorted by cell, re-sorted lazily on the first query after something moved or was added, so the
// battle rules find what lies on a cell, in a rectangle or on a list of cells by binary search.
// Objects off the floor have cell -1 and sort last. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "battle/floor/grid_types.h"
#include "battle/unit/object.h"

namespace tovel::battle::unit {

class cell_index_t {
public:
    struct entry_t {
        uint32_t cell;
        std::shared_ptr<object_t> object;
    };
    using predicate_t = std::function<bool(const std::shared_ptr<object_t>&)>;
    using objects_t = std::vector<std::shared_ptr<object_t>>;
    using range_t = std::pair<std::vector<entry_t>::const_iterator, std::vector<entry_t>::const_iterator>;

    // Recomputes every entry's cell and sorts, when something changed since the last sort.
    void refresh();
    // Marks that objects moved (never 0 after the first change).
    void bump_version();
    bool add(const std::shared_ptr<object_t>& object);
    int32_t erase_serial(int32_t serial);
    // Takes out every entry without an object and every entry whose object the predicate accepts;
    // the accepted objects come back in cell order. The version moves on when an object went.
    objects_t take_if(const predicate_t& accept);
    // The entries of one cell (after refresh).
    range_t equal_range(uint32_t cell) const;

    bool any_at(uint32_t cell);
    bool any_at_if(uint32_t cell, const predicate_t& accept);
    bool any_in_rect(const stratum::grid_rect_t& rect);
    bool any_in_rect_if(const stratum::grid_rect_t& rect, const predicate_t& accept);
    bool any_in_area(const stratum::grid_rect_t& rect);
    bool any_entry_in_area_if(const stratum::grid_rect_t& rect, const predicate_t& accept);
    bool any_in_area_if(const stratum::grid_rect_t& rect, const predicate_t& accept);
    bool any_at_cells_if(const std::vector<uint32_t>& cells, const predicate_t& accept);

    void collect_in_rect(const stratum::grid_rect_t& rect, objects_t& out);
    void collect_at_cells(const std::vector<uint32_t>& cells, objects_t& out);
    // Each object once, in address order.
    objects_t objects_in_rect(const stratum::grid_rect_t& rect);
    objects_t objects_at_cells(const std::vector<uint32_t>& cells);
    // In entry order.
    objects_t objects_at_cell(uint32_t cell);
    objects_t objects_in_area(const stratum::grid_rect_t& rect);
    objects_t objects_in_area_if(const stratum::grid_rect_t& rect, const predicate_t& accept);

    const std::vector<entry_t>& entries() const { return entries_; }
    int32_t version() const { return version_; }

private:
    static uint32_t cell_of(const object_t& object);
    static bool single_cell(const stratum::grid_rect_t& rect);
    static uint32_t first_cell(const stratum::grid_rect_t& rect);
    // Calls visit(cell) for every position of the rectangle, rows first; stops when it returns true.
    template <typename Visit>
    static bool scan_rect(const stratum::grid_rect_t& rect, Visit visit);

    std::vector<entry_t> entries_;
    int32_t version_ = 0;
    int32_t sorted_version_ = 0;
};

} // namespace tovel::battle::unit
