// What the scenario scene (message windows, backlog, script objects, voices, read history and the
// system flags) reads of the program that hosts it: the player's reading, sound and window
// settings, the message font, the channel volumes after ducking, and whether the top-level menus
// leave the button bar free. The scene owns the table; the application shell installs its
// providers at start-up, before the first scene. Until then (tools, the scene's own tests) each
// entry answers the default named beside it, and the settings come from a record the caller may
// write (settings()). The window layout, pause switches and cursor come from the engine's host
// record (engine/host/host.h). Main thread only.
#pragma once

#include <cstdint>

struct D3DFontDesc;
struct lua_State;

namespace scene_host {

// The player's settings as the scene reads them.
struct settings_t {
    // The message page's reading options.
    std::int32_t skip_unseen = 0;
    std::int32_t skip_low_cancel = 0;
    std::int32_t use_ruby = 1;
    std::int32_t text_speed = 8;
    std::uint32_t auto_interval = 1000;  // milliseconds
    std::uint32_t auto_unit = 60;        // milliseconds a text unit
    std::int32_t auto_no_voice_to_skip = 0;
    std::int32_t already_color = 0;
    std::int32_t button_auto_hide = 0;
    // The playing voice stops when the player advances.
    std::int32_t voice_skip = 0;
    // The voice channel's level 0-10000 (0: voices are not offered), the louder voice switch and
    // the background voices' mute.
    std::int32_t voice_level = 0;
    std::int32_t voice_power = 0;
    std::int32_t back_mute = 0;
    // The message window's colour, 0xAARRGGBB.
    std::uint32_t window_colour = 0x99FFFFFF;
    // Pixels of the message font: 25 at the logical screen size, scaled with the client size.
    std::int32_t message_font_size = 25;
    // The game pauses while its window is inactive.
    std::int32_t pause_inactive = 0;
};

// The sound channels whose volume the scene plays at.
enum class channel_t { sound, voice, back };

// The host's operations. A null entry keeps the default named beside it.
struct functions_t {
    // The current settings. Default: the record of settings().
    const settings_t& (*settings)() = nullptr;
    // The scene's own effects ("AdvEffect" of the other page): the setting itself, which the
    // system flag AdvEffectEnable reads and scripts may set. Default: a value of the scene's own,
    // 1 at the start.
    std::int32_t& (*adv_effect)() = nullptr;
    // The message font's description (the player's choice or the language default). Default: the
    // language's message font.
    const D3DFontDesc& (*message_font)() = nullptr;
    // The channel's effective volume 0-10000 after the ducks. Default: 10000.
    int (*channel_volume)(channel_t channel) = nullptr;
    // The save or load menu is open. Default: false.
    bool (*save_load_menu_open)() = nullptr;
    // The system menu may open or close now. Default: false.
    bool (*can_toggle_system_menu)() = nullptr;
    // The quick-save slot holds a save. Default: false.
    bool (*quick_save_exists)() = nullptr;
};
void install(const functions_t& functions);

// Calls through the installed table.
const settings_t& current();
std::int32_t& adv_effect();
const D3DFontDesc& message_font();
int channel_volume(channel_t channel);
bool save_load_menu_open();
bool can_toggle_system_menu();
bool quick_save_exists();

// The record current() answers while no settings provider is installed.
settings_t& settings();

// The defaults back in the table and in the record (tests).
void reset();

// What the scene offers the layers below it, at start-up (again is harmless): its script
// functions in the binding package, and the skip switch and reading modes the engine's cores
// read and its queued calls switch off.
void connect_scene();

// The scene's script functions: message windows, system flags, voices, the backlog, text timing
// and placement (script_scene/bind_message.cpp).
void OpenMessageBindings(lua_State* state);

} // namespace scene_host
