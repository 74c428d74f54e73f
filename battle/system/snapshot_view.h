// What the battle snapshot and its restore ask of the battle's view. The battle's view
// (battle/system/play) installs the hooks at start-up; without them (a program without the view)
// the snapshot writes an empty marker set and the restore queues nothing on a view.
// Game thread only.
#pragma once

#include <functional>
#include <set>

#include "foundation/tlib/value_encoder.h"

class packed_value_t;

namespace tovel::battle {

class system_t;

struct snapshot_view_hooks_t {
    // Writes "marker" (the HUD's ended-marker set) into the snapshot object.
    std::function<void(system_t& battle, encoder_t& snapshot)> save_marker;
    // Takes the HUD's marker set out of the view (the view keeps an empty set).
    std::function<void(system_t& battle, const packed_value_t& snapshot)> take_marker;
    // Queues the actors, the camera, the links of holding units and the HUD of a restored battle.
    std::function<void(system_t& battle, bool stw)> present_restore;
};

snapshot_view_hooks_t& snapshot_view_hooks();

} // namespace tovel::battle
