// Where every unit of a battle stood at one moment, to find afterwards the units that moved
// (battle/logic/turn_support.h walks it). A battle keeps one from each turn to the next, so that
// a turn that starts where the last one left every unit finds its entries made.
//
// Game thread only. The entries hold weak references: a unit that left is skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tovel::battle {
class system_t;
namespace unit {
class unit_t;
}
} // namespace tovel::battle

namespace tovel::battle::logic {

class floor_cells_t;

// Where every unit of the unit map stood, by serial order, with the map's state when taken.
struct unit_position_snapshot_t {
    struct entry_t {
        std::weak_ptr<unit::unit_t> unit;
        uint32_t serial = 0;
        int32_t cell = -1;
        // The unit the reference names, read while the reference has not expired.
        const unit::unit_t* named = nullptr;
    };
    std::vector<entry_t> entries;
    // What the entries were last made to match: the battle, the count of unit cell changes, the
    // revision and size of the battle's unit set and its floor's size. While all of them hold,
    // every entry names a unit of the battle where it stands, and the walks skip their work.
    struct taken_t {
        const system_t* battle = nullptr;
        uint64_t cell_changes = 0;
        uint32_t units_revision = 0;
        size_t unit_count = 0;
        const floor_cells_t* floor = nullptr;
        int32_t width = 0, height = 0;
    };
    std::optional<taken_t> taken;
};

// The battle's units by the column they stand in (then the row), for the questions of which unit
// stands nearest a cell: a search goes out from the cell's column both ways and stops where the
// column alone is further than the nearest found. Made again once a unit came, went or moved;
// whether a unit is still alive is asked when it is met, as a unit falls without moving.
struct unit_origins_t {
    struct entry_t {
        const unit::unit_t* unit = nullptr;
        int32_t x = 0, z = 0;
    };
    std::vector<entry_t> by_column;
    // The count of unit cell changes and the revision and size of the unit set they were made at.
    struct made_t {
        uint64_t cell_changes = 0;
        uint32_t units_revision = 0;
        size_t unit_count = 0;
    };
    std::optional<made_t> made;
};

} // namespace tovel::battle::logic
