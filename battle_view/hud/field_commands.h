// The view's commands on the 3D field that outlive a single command: the lights it started (they
// let go of the 3D layer when the view goes, before the layer does) and the field-wide
// actor state of the time stop.
//
// Game thread only.
#pragma once

#include <functional>
#include <memory>

#include "battle_view/hud/view.h"

namespace tovel::Interface {

// Frees the slots of the lights the view started and detaches them from the 3D layer: a light that
// its core drops later never touches the layer again. The view runs it first when it goes.
void detach_lights(implement_t* view);

// The field-wide actor state: made from the view's token and the 3D layer's inversion state (each
// made anew when gone), taken by every live actor (inverted and frozen) and by every actor made
// while it lives; `keep` receives its one strong reference, so whoever keeps it decides how long
// the world stays stopped.
std::shared_ptr<driver::node_t> make_field_state_command(implement_t* view,
                                                         std::function<void(std::shared_ptr<void>& state)> keep);

} // namespace tovel::Interface
