// The scene's table of host operations with its defaults, and the scene's connection to the
// script engine and the engine cores.
#include "script_scene/scene_host/scene_host.h"

#include "engine/core/script_link.h"
#include "locale/fonts/font_desc.h"
#include "script/bind/binding_package.h"
#include "script_scene/message/reading_modes.h"
#include "script_scene/system_flags.h"

namespace scene_host {

namespace {

// A function-local static is built on first use, so the table is ready whatever order other files
// initialise in.
functions_t& table()
{
    static functions_t functions;
    return functions;
}

std::int32_t& own_adv_effect()
{
    static std::int32_t value = 1;
    return value;
}

bool skip_switch() { return SystemFlag(kMsgSkipFlag) != 0; }

void reading_modes_off()
{
    SystemFlag(kMsgAutoMode) = 0;
    // The call toggles, so without this test it would turn skipping on when it was off.
    if (SystemFlag(kMsgSkipMode))
        ToggleSkipMode();
}

} // namespace

// Replaces the whole table: an entry left null returns to its default even if an earlier install
// had set it.
void install(const functions_t& functions) { table() = functions; }

settings_t& settings()
{
    static settings_t record;
    return record;
}

// Once a provider is installed, values written to settings() no longer show here.
const settings_t& current() { return table().settings ? table().settings() : settings(); }

// Returns a reference, so a write lands in the host's value or in the scene's own, whichever is in
// use.
std::int32_t& adv_effect() { return table().adv_effect ? table().adv_effect() : own_adv_effect(); }

const D3DFontDesc& message_font()
{
    return table().message_font ? table().message_font() : MessageFontDescOrDefault();
}

int channel_volume(channel_t channel) { return table().channel_volume ? table().channel_volume(channel) : 10000; }

bool save_load_menu_open() { return table().save_load_menu_open && table().save_load_menu_open(); }

bool can_toggle_system_menu() { return table().can_toggle_system_menu && table().can_toggle_system_menu(); }

bool quick_save_exists() { return table().quick_save_exists && table().quick_save_exists(); }

void reset()
{
    table() = functions_t{};
    settings() = settings_t{};
    // This value lives outside the table and the record, so it needs its own reset; a host's value
    // is left as it was.
    own_adv_effect() = 1;
}

void connect_scene()
{
    AddBindingDomain(OpenMessageBindings);
    tovel::core::script_link::reading_modes_t modes;
    modes.skip_switch = skip_switch;
    modes.modes_off = reading_modes_off;
    tovel::core::script_link::install_reading_modes(modes);
}

} // namespace scene_host
