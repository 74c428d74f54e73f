// The makers of the camp's viewers and of the first menus that the facilities open. The screens
// and panels they make are built by the camp's menu and viewer code; until a screen exists its
// maker answers empty, and the facility that asked plays "se003".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tovel::camp {

class system_t;
class node_t;
class status_viewer_t;
class money_viewer_t;
class balloon_viewer_t;

// The command menu of a command facility (path: the nodes that open it, empty for the first).
std::shared_ptr<node_t> make_command_menu(system_t& system, const std::vector<std::weak_ptr<node_t>>& path);
// The shortcuts menu of one shortcut slot.
std::shared_ptr<node_t> make_shortcuts_menu(system_t& system, std::int32_t slot);

std::shared_ptr<status_viewer_t> make_status_viewer(system_t& system);
// kind: 0 the camp's youkon pool, 1 a shop's money (currency mode), 2 the storage's money, 3 the
// barn's youkon.
std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system, std::int32_t kind, std::int32_t currency);
std::shared_ptr<balloon_viewer_t> make_balloon_viewer(system_t& system);

} // namespace tovel::camp
