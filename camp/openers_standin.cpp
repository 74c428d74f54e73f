// STAND-IN: the camp's shortcuts menu is not built yet. Its maker answers empty: the shortcut
// facility plays "se003" and closes. The shortcuts menu's own code moves its maker out of this file.
#include "camp/core/openers.h"

namespace tovel::camp {

std::shared_ptr<node_t> make_shortcuts_menu(system_t&, std::int32_t) { return {}; }

} // namespace tovel::camp
