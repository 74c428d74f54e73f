// The scene's host providers, read from the shell's settings, volumes and menus.
#include "app/scene_host_link.h"

#include "app/dialogs/message_font.h"
#include "app/dialogs/settings_values.h"
#include "app/shell_globals.h"
#include "app/volume.h"
#include "menus/system_menus.h"
#include "script_scene/message/message_fonts.h"
#include "script_scene/scene_host/scene_host.h"

namespace shell {

namespace {

// Filled again on every read: the settings dialog's pages and the tests change the values in
// place.
const scene_host::settings_t& current_settings()
{
    // A static because a reference is returned: the object outlives the call, but each call hands
    // out the same one. A caller still holding the reference sees its values change at the next
    // read, so it must copy what it wants to compare.
    static scene_host::settings_t out;
    const MessageSettings& m = GetMessageSettings();
    out.skip_unseen = m.skip_unseen;
    out.skip_low_cancel = m.skip_low_cancel;
    out.use_ruby = m.use_ruby;
    out.text_speed = m.text_speed;
    out.auto_interval = m.auto_interval;
    out.auto_unit = m.auto_unit;
    out.auto_no_voice_to_skip = m.auto_no_voice_to_skip;
    out.already_color = m.already_color;
    out.button_auto_hide = m.button_auto_hide;
    out.voice_skip = GetVoiceSkip();
    const ChannelSettings& c = GetChannelSettings();
    out.voice_level = c.voice_level;
    out.voice_power = c.voice_power;
    out.back_mute = c.back_mute;
    out.window_colour = HsvToArgb(GetWindowColor());
    out.message_font_size = state().message_font_size;
    out.pause_inactive = settings().PauseInactive != 0;
    return out;
}

// Gives a reference into the settings, so a write through it changes the player's value at once,
// with no setter in between.
std::int32_t& adv_effect() { return GetOtherSettings().adv_effect; }

int channel_volume(scene_host::channel_t channel)
{
    const EffectiveVolumes volumes = GetEffectiveVolumes();
    switch (channel) {
    case scene_host::channel_t::voice: return DuckVolume(volumes.voice);
    case scene_host::channel_t::back: return DuckVolume(volumes.back);
    // Sound leaves the switch and shares the return below with a channel value that matches no
    // case, so every input gets a volume.
    case scene_host::channel_t::sound: break;
    }
    return DuckVolume(volumes.sound);
}

} // namespace

void InstallSceneHost()
{
    // Functions are handed over, not values, so each read asks the shell again and a changed
    // setting needs no second installation.
    scene_host::functions_t functions;
    functions.settings = current_settings;
    functions.adv_effect = adv_effect;
    functions.message_font = CurrentMessageFont;
    functions.channel_volume = channel_volume;
    functions.save_load_menu_open = is_save_load_menu_open;
    functions.can_toggle_system_menu = can_toggle_system_menu;
    functions.quick_save_exists = quick_save_exists;
    scene_host::install(functions);
    SetMessageFontListener(RecreateMessageFont);
}

} // namespace shell
