// The battle's view for the plain commands of filling a floor, the popups and the camera looks:
// each command becomes the facade's own (the camera channels as thin commands over the view's
// channel setters), and the dead time asks the facade for the death motion's length. The camera
// looks read the battle's camera from the view's 3D layer, the skip state from the core and the
// aspect ratios from the host.
#pragma once

#include "battle/system/system.h"

namespace tovel::Interface {
class interface_t;
class implement_t;
} // namespace tovel::Interface

namespace tovel::battle {

void connect_fill_view(system_t& battle, Interface::interface_t& facade);

// What the camera looks start from on this view: its 3D layer's camera (the default record
// without a layer), the skip state and the host's aspect ratios.
system_t::camera_state_t read_camera_state(const Interface::implement_t& view);

} // namespace tovel::battle
