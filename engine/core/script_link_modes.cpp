// The reading modes as the game cores see them: the scene's skip switch, and the queued script
// calls that start with the automatic and skip modes off. The scene installs both.
#include "engine/core/script_link.h"

namespace tovel::core::script_link {

namespace {
reading_modes_t g_modes;
} // namespace

void install_reading_modes(const reading_modes_t& modes) { g_modes = modes; }

bool skip_switch() { return g_modes.skip_switch && g_modes.skip_switch(); }

void reading_modes_off()
{
    if (g_modes.modes_off)
        g_modes.modes_off();
}

} // namespace tovel::core::script_link
