// Walks over the battle's units. The battle keeps its units in an ordered map from a key to a
// weak reference; a walk visits the entries in key order and runs a body on each unit that still
// exists. A body may end units or start another walk, so every walk follows one protocol: it
// holds a strong reference while the body runs, counts itself in the map's walk depth, and only
// the outermost walk (depth 0 on entry) erases the entries of units that are gone; a nested walk
// steps past them, so it never invalidates the position of the walk around it.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tovel::battle::logic {

template <typename Unit>
using unit_map_t = std::map<uint32_t, std::weak_ptr<Unit>>;

// Counts a walk in the depth for its lifetime (every exit, exceptions included).
class walk_scope_t {
public:
    explicit walk_scope_t(int32_t& depth) : depth_(depth), outermost_(depth == 0) { ++depth_; }
    ~walk_scope_t() { --depth_; }
    walk_scope_t(const walk_scope_t&) = delete;
    walk_scope_t& operator=(const walk_scope_t&) = delete;
    bool outermost() const { return outermost_; }

private:
    int32_t& depth_;
    bool outermost_;
};

// Runs body(key, unit&) on every unit that exists, in key order, until it returns true; the
// result tells whether it stopped.
template <typename Unit, typename Body>
bool walk_units(unit_map_t<Unit>& units, int32_t& depth, Body body)
{
    walk_scope_t scope(depth);
    for (auto it = units.begin(); it != units.end();) {
        std::shared_ptr<Unit> unit = it->second.lock();
        if (!unit) {
            it = scope.outermost() ? units.erase(it) : std::next(it);
            continue;
        }
        // The key is kept so that an entry erased by the body does not lose the position.
        const uint32_t key = it->first;
        if (body(key, *unit))
            return true;
        it = units.upper_bound(key);
    }
    return false;
}

// Calls op on every unit.
template <typename Unit, typename Op>
void for_each_unit_apply(unit_map_t<Unit>& units, int32_t& depth, Op op)
{
    walk_units(units, depth, [&](uint32_t, Unit& u) {
        op(u);
        return false;
    });
}

// Shared references to every unit, in key order.
template <typename Unit>
void collect_all_units(unit_map_t<Unit>& units, int32_t& depth, std::vector<std::shared_ptr<Unit>>& out)
{
    walk_units(units, depth, [&](uint32_t, Unit& u) {
        out.push_back(u.shared_from_this());
        return false;
    });
}

// Calls op(context, data id) for every live unit (at least 1 HP).
template <typename Unit, typename Context, typename Op>
void for_each_live_unit_data_id(unit_map_t<Unit>& units, int32_t& depth, Context& context, Op op)
{
    walk_units(units, depth, [&](uint32_t, Unit& u) {
        if (u.hp() >= 1.0)
            op(context, u.data ? u.data->id : 0);
        return false;
    });
}

// Plain pointers to every unit, in key order; valid while the caller keeps the units alive.
template <typename Unit>
void collect_all_unit_pointers(unit_map_t<Unit>& units, int32_t& depth, std::vector<Unit*>& out)
{
    walk_units(units, depth, [&](uint32_t, Unit& u) {
        out.push_back(&u);
        return false;
    });
}

// The unit with the smallest key whose test answers 1, asking only units below best_key; a test
// answer of 0 stops the walk (the result is then true). best_key and result follow the pick.
template <typename Unit, typename Test>
bool first_accepted_unit(unit_map_t<Unit>& units, int32_t& depth, uint32_t& best_key, Test test,
                         std::shared_ptr<Unit>& result)
{
    return walk_units(units, depth, [&](uint32_t key, Unit& u) {
        if (key >= best_key)
            return false;
        const int answer = test(u);
        if (answer == 1) {
            result = u.shared_from_this();
            best_key = key;
        }
        return answer == 0;
    });
}

} // namespace tovel::battle::logic
