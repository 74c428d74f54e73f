// What an action sends across the field, as the rules describe it: the acting unit's own travel to
// another cell before it strikes (`travel_t`), and units tossed or effects shot from one place to
// several cells (`projectile_t`). Plain values owned by the rules' data and shared with the action
// order; the presentation only reads them.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/targets.h"
#include "foundation/strings/shared_string.h"

namespace tovel::battle::act {

// The acting unit's travel: lifted at the strike start, flown to `to` over the travel delay, then
// set down at `final` (effect 0), set down with a landing sound (3) or taken off the field (any
// other value).
struct travel_t {
    uint32_t unit = 0;
    float distance = 0.0f; // cells; the strike waits pow(max(0, distance - 1), 2/3) x time_factor + 0.17 s
    stratum::grid_point_t from{0, 0};
    stratum::grid_point_t to{0, 0};
    stratum::grid_point_t final{0, 0};
    std::shared_ptr<void> keep; // alive until the travel's first commands have run
    float height = 0.0f;        // of the toss arc; 0.01 or less: carried without an arc
    float time_factor = 0.0f;
    double arc = 0.0;           // below 0.99 the actor settles after landing
    int32_t effect = 0;
    bool jump = false;
    tovel::shared_wstring log_text;
};

// An effect shot by a projectile entry.
struct projectile_effect {
    uint32_t flags = 0;
    int32_t kind_id = 0;
    int32_t effect_id = 0;
};

// One flying thing: a unit (payload_kind 0) or an effect (1).
struct projectile_entry {
    uint32_t unit = 0;
    std::shared_ptr<const projectile_effect> effect;
    uint8_t payload_kind = 0;
    int32_t start = 0;    // 1 the first hit, 2 the strike start, else the strike start before a travel
    int32_t high_arc = 0; // 1: a tossed unit flies longer and higher
    std::weak_ptr<void> watched; // the entry starts once this is gone
    std::shared_ptr<void> keep;  // alive until the flight has begun (landed, for effects and outcome 3)
    stratum::grid_point_t target{INT32_MIN, INT32_MIN};
    int32_t outcome = 0; // 1, 2 "ef093" (1 removes the unit); 3 a landing effect; else "sc033" (not 0: removed)
    tovel::shared_wstring log_text;
};

struct projectile_t {
    std::vector<projectile_entry> entries;
    float origin_x = 0.0f;
    float origin_y = 0.0f;
    grid_rect_t origin_area{0, 0, 1, 1};
};

} // namespace tovel::battle::act
