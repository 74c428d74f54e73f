// A warping moves one unit to another grid position for the length of one skill action and puts
// it back afterwards: the companion that follows a unit with a planned move acts from the
// followed unit's planned position. The pipeline restores the unit at the end of the action;
// whatever it did not restore is restored when the last shared reference goes. A warping holds
// only weak references, so it keeps no unit alive.
//
// Game thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

namespace tovel::battle::unit {
class unit_t;
}

namespace tovel::battle::act {
struct warp_record_t;
}

namespace tovel {

// A grid position with a facing; INT_MIN coordinates and facing -1 are unset.
template <typename T>
struct horizontal_t {
    T x = INT_MIN;
    T y = INT_MIN;
    T facing = -1;
};

namespace stratum {
template <typename Edge>
struct both_edge_t {
    virtual ~both_edge_t() = default;
    Edge first;
    Edge second;
};
} // namespace stratum

} // namespace tovel

namespace tovel::battle::logic {

using warp_edge_t = horizontal_t<int32_t>;

struct warp_locate_t : stratum::both_edge_t<warp_edge_t> {};

class warping_t : public warp_locate_t {
public:
    // Moves the warped unit to second at once.
    warping_t(const warp_edge_t& from, const warp_edge_t& to, const std::shared_ptr<unit::unit_t>& located,
              const std::shared_ptr<unit::unit_t>& warped);
    ~warping_t() override;
    warping_t(const warping_t&) = delete;
    warping_t& operator=(const warping_t&) = delete;

    // Sets the warped unit's rectangle (keeping its size) and facing; nothing else changes.
    void place(const warp_edge_t& edge);
    // Puts the warped unit back (onto a hugged unit, to its hug place, or to first); once.
    void restore();
    std::shared_ptr<unit::unit_t> located() const { return located_unit.lock(); }

    std::weak_ptr<unit::unit_t> located_unit;
    std::weak_ptr<unit::unit_t> warped_unit;
};

// The presentation's record of a warping for the order of the warped unit's action: from where
// it stood to where it acts. The order keeps only the positions, so a warping ends with its
// action as before.
std::shared_ptr<const act::warp_record_t> warp_record_of(const warping_t& warping, uint32_t unit);

} // namespace tovel::battle::logic
