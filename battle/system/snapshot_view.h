// What the battle snapshot and its restore ask of the battle's view. The battle's view
// (battle_view/system) installs the hooks at start-up; without them (a program without the view)
// the snapshot writes an empty marker set and the restore queues nothing on a view.
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "foundation/tlib/value_encoder.h"

class packed_value_t;

namespace tovel::battle {

class system_t;

struct snapshot_view_hooks_t {
    // Writes "marker" (the HUD's ended-marker set) into the snapshot object.
    std::function<void(system_t& battle, encoder_t& snapshot)> save_marker;
    // Takes the HUD's marker set out of the view (the view keeps an empty set).
    std::function<void(system_t& battle, const packed_value_t& snapshot)> take_marker;
    // Loads the bodies of the unit ids the floor spawns, ahead of their first appearance.
    std::function<void(system_t& battle, const std::vector<int32_t>& ids)> preload_puppets;
    // Queues the actors of a restored battle (hidden units faded out, the player's actor kept by
    // the view, holding units linked once both actors exist, companions with their cockpit
    // panels), the time stop's display when `stw`,
    // and the player's subject, face and conditions. With `placement` (the player's placement was
    // still to finish) also the player's panels, the loss display and the darkness.
    std::function<void(system_t& battle, bool stw, bool placement)> present_restore;
};

snapshot_view_hooks_t& snapshot_view_hooks();

} // namespace tovel::battle
