/*
 * Keeps one shared services record, built on first use; a reset assigns over it, so references
 * already handed out stay valid.
 */
#include "battle/hud/view_services.h"

namespace tovel::Interface {

view_services_t& view_services()
{
    static view_services_t services;
    return services;
}

void reset_view_services() { view_services() = view_services_t{}; }

} // namespace tovel::Interface
