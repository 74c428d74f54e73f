// STAND-IN: the camp's command menu, shortcuts menu and viewers are not built yet. Their makers
// answer empty: a facility whose first menu does not come up plays "se003", and the camp shows
// no panels. Each camp screen's own code moves its maker out of this file.
#include "camp/core/openers.h"

namespace tovel::camp {

std::shared_ptr<node_t> make_command_menu(system_t&, const std::vector<std::weak_ptr<node_t>>&) { return {}; }
std::shared_ptr<node_t> make_shortcuts_menu(system_t&, std::int32_t) { return {}; }
std::shared_ptr<status_viewer_t> make_status_viewer(system_t&) { return {}; }
std::shared_ptr<money_viewer_t> make_money_viewer(system_t&, std::int32_t, std::int32_t) { return {}; }
std::shared_ptr<balloon_viewer_t> make_balloon_viewer(system_t&) { return {}; }

} // namespace tovel::camp
