// What an actor carries besides its body: the marker (whether the unit is marked on the radar and
// by its footer, with the blockers that delay it and the hiders that hide it); the condition icons
// are battle_view/actor/icons.h, the footer battle_view/actor/footer.h, the auras battle_view/actor/auras.h. The
// actor owns them; the marker is embedded in the actor.
//
// Game thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle_view/hud/view.h"
#include "foundation/strings/shared_string.h"

namespace tovel::Interface {

class actor_t;

// Drops expired entries from the back of a list of owners, stopping at the first live one.
inline void drop_expired_back(std::vector<std::weak_ptr<void>>& list)
{
    while (!list.empty() && list.back().expired())
        list.pop_back();
}

// The program-wide marker hold: while set, markers keep their watcher instead of ending.
bool& marker_hold_flag();
// Footers kept waiting while these tokens live (the footer hold command).
std::vector<std::weak_ptr<void>>& gauge_hold_list();

class marker_t {
public:
    class watcher_t;

    void update(implement_t* view);
    void reset(implement_t* view);

    std::int32_t initial_kind = 0;
    std::int32_t kind = 0;
    bool shown = false;
    bool in_set = false;
    bool ended = false;
    std::vector<std::weak_ptr<void>> blockers;
    std::vector<std::weak_ptr<void>> hiders;
    std::int32_t cell[2] = {INT_MIN, INT_MIN};
    std::int32_t room = -2;
    UNIT_ID unit = 0;
    std::weak_ptr<actor_t> self;
    std::weak_ptr<watcher_t> watcher;
};

} // namespace tovel::Interface
