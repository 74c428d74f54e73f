// Where the running battle's floor objects stand on the last drawn frame: each object's cell,
// what it is (stop, trap, item) and whether it shows (a concealed trap does not), with the point
// of its actor (the cell's ground point without one) projected through the camera of that frame.
// Read-back checks of drawn frames look at these points (battlesim play, the game's answers to a
// driver outside it, which may also hide the objects' actors and point the camera at a cell, so
// that a frame with the objects and one of the bare floor can be compared). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovel::Interface {
class implement_t;
}

namespace tovel::battle {

class system_t;
namespace unit {
class object_t;
}

struct object_point_t {
    int32_t serial = 0;
    // "stop", "trap", "item", or "object" for any other kind.
    const char* kind = "object";
    int32_t x = 0, z = 0;
    bool shown = true;
    // Back-buffer pixels; in_front is false when the point lies behind the eye or beyond the far
    // plane.
    int32_t screen_x = -1, screen_y = -1;
    bool in_front = false;
};

// The floor objects of the battle in serial order.
std::vector<std::shared_ptr<unit::object_t>> floor_objects(system_t& battle);
// "stop", "trap" or "item" by the object's class and row; `shown` is false for a concealed trap.
const char* object_kind(const unit::object_t& object, bool& shown);
// The cell's centre, projected through the viewport and matrices of the last drawn frame, lies
// inside the field's rectangle on the screen and in front of the eye (never before a frame is
// drawn).
bool cell_on_screen(int32_t x, int32_t z);
// Every floor object's point on the last drawn frame; `view` may be null (the cells' ground
// points then).
std::vector<object_point_t> floor_object_points(system_t& battle, Interface::implement_t* view);
// Writes the running battle's points to the log, one line each ("battle object 0xSERIAL KIND
// cell=(X,Z) shown=0|1 screen=(X,Y)", -1 for a point not in front), and answers how many; 0
// without a running battle. A driver outside the game asks for them through the main window.
uint32_t log_floor_object_points();
// Hides every floor object's actor (its opacity held at 0) or shows them again; answers how many
// it hid (0 when showing, or without a running battle).
uint32_t hide_floor_objects(bool hidden);
// Points the camera at the cell at once and lets go of the unit it followed; false without a
// running battle with a view.
bool look_at_floor_cell(int32_t x, int32_t z);

} // namespace tovel::battle
