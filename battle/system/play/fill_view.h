// The battle's view for the plain commands of filling a floor, the popups and the camera looks:
// each command becomes the facade's own (the camera channels as thin commands over the view's
// channel setters), and the dead time asks the facade for the death motion's length.
#pragma once

namespace tovel::Interface {
class interface_t;
}

namespace tovel::battle {

class system_t;

void connect_fill_view(system_t& battle, Interface::interface_t& facade);

} // namespace tovel::battle
