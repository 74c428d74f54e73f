// The makers of the camp's command menu and viewers.
#include "camp/core/openers.h"

#include "camp/core/system.h"
#include "camp/menus/command_menu.h"
#include "camp/viewers/balloon_viewer.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/status_viewer.h"

namespace tovel::camp {

// Builds the camp's command menu and viewers and hands each back as a shared pointer. The menu is
// anchored to the last node of the given path. The status and balloon makers delegate to functions
// beside their classes, while the money maker chooses a class by kind and registers the result
// itself.
std::shared_ptr<node_t> make_command_menu(system_t& system, const std::vector<std::weak_ptr<node_t>>& path)
{
    // An empty path or an expired last node gives a null anchor. The local shared pointer keeps
    // the node alive while make_node works with the raw pointer.
    std::shared_ptr<node_t> anchor = path.empty() ? nullptr : path.back().lock();
    return make_node<command_menu_t>(system, anchor.get());
}

std::shared_ptr<status_viewer_t> make_status_viewer(system_t& system) { return make_status_viewer_for(system); }

std::shared_ptr<money_viewer_t> make_money_viewer(system_t& system, std::int32_t kind, std::int32_t currency)
{
    std::shared_ptr<money_viewer_t> viewer;
    switch (kind) {
    case 0: viewer = std::make_shared<youkon_pool_viewer_t>(system); break;
    case 3: viewer = std::make_shared<dynamic_youkon_viewer_t>(system); break;
    // Currencies outside 0 to 2 fall back to mode 0, so kind 1 with currency 5 counts money.
    case 1: viewer = std::make_shared<dynamic_money_viewer_t>(system, currency < 0 || currency > 2 ? 0 : currency); break;
    default: viewer = std::make_shared<dynamic_money_viewer_t>(system, 0); break;
    }
    show_viewer(system, viewer);
    // Drawing alone would leave the amount standing still: advance() moves the count on, so the
    // viewer goes into the advance container too.
    system.advance_nodes().push(std::static_pointer_cast<advancer::node_t>(viewer));
    return viewer;
}

std::shared_ptr<balloon_viewer_t> make_balloon_viewer(system_t& system) { return make_balloon_viewer_for(system); }

} // namespace tovel::camp
