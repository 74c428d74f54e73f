// The point of the ground under a screen point, for pointing at the floor with the mouse. Plain
// types only, so game logic can ask without the Direct3D headers.
#pragma once

namespace tovel::graphics {

// The point where the line through the screen point (viewport pixels) meets the ground plane
// y = 0: the point is unprojected at depth 0 and at depth 1 with the device's viewport and the
// current view-projection; when the line runs parallel to the ground the depth-1 point is taken.
// False (out untouched) without a device.
bool ground_point_under(float x, float y, float out[3]);

} // namespace tovel::graphics
