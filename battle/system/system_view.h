// What the battle system asks of its view. The battle's view (battle_view/system) installs the
// maker at start-up; a program without it makes battles without a 3D layer and without a view
// (view_ref null), and every command of the battle then goes nowhere.
// Game thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace tovel::core {
class has_3d_t;
}
namespace tovel::Interface {
class interface_t;
class implement_t;
} // namespace tovel::Interface

namespace tovel::battle {

class system_t;

struct view_parts_t {
    // Owns the facade and its implementation; dropped by the battle's teardown.
    std::shared_ptr<void> owner;
    Interface::interface_t* facade = nullptr;
    Interface::implement_t* implementation = nullptr;
};

struct view_maker_t {
    // The 3D layer of a new battle.
    std::function<std::shared_ptr<core::has_3d_t>()> make_layer;
    // The view facade over the battle core and its 3D layer.
    std::function<view_parts_t(system_t& battle)> make_view;
    // Lets the 3D layer attach itself to the finished battle core.
    std::function<void(system_t& battle)> attach_layer;
    // The resources the battle's scene loaded (its field and models, its actors' puppet parts).
    std::function<void(system_t& battle, std::vector<std::shared_ptr<const void>>& out)> collect_resources;
};

view_maker_t& view_maker();

// The core's speed while the skip input is held: the battle's main object answers it while it
// lives (battle_view/system), 5.0 without an answer.
using skip_speed_query_t = std::function<double(system_t& battle)>;
skip_speed_query_t& skip_speed_query();

} // namespace tovel::battle
