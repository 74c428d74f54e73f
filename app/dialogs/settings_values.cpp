// The settings variables of the dialog pages, their registry loading and the derived values.
#include "app/dialogs/settings_values.h"
#include "script_scene/message/message_window.h"

#include "app/graphics_switches.h"
#include "app/shell_globals.h"
#include "app/volume.h"
#include "foundation/platform/modules.h"
#include "foundation/platform/startup_values.h"
#include "foundation/settings/registry_settings.h"
#include "graphics/image_cache.h"
#include "input_audio/sound/volume_curve.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace {

// Holds the current message, effect, battle and sound channel settings in globals, and derives
// from them the values that other modules use. LoadSettingsValues first resets everything to
// defaults, then overlays the stored registry values and applies the result. The getters hand out
// references, so a caller that changes a channel or image cache field must then call
// ApplyChannelLevels or ApplyImageCacheSetting for it to take effect. The channel volumes and the
// window colour live in shell::settings() instead and are only read or updated here.
MessageSettings g_message;
OtherSettings g_other;
ChannelSettings g_channels;
std::int32_t g_voice_skip = 0;

// Ordered from slowest to fastest, with the last number falling from 100 to 10.
// FindAutoFeedSpeedPosition takes the first match, so it relies on this order.
constexpr AutoFeedSpeed kAutoFeedSpeeds[] = {
    {37, L"V.Slow", 2000, 100}, {38, L"Slow", 1500, 80}, {39, L"Normal", 1000, 60},
    {40, L"Fast", 700, 35},     {41, L"V.Fast", 300, 10},
};
static_assert(sizeof kAutoFeedSpeeds / sizeof kAutoFeedSpeeds[0] == kAutoFeedSpeedCount);

// Leaves value untouched when the entry cannot be read, so the caller's default stands. That is
// why LoadSettingsValues resets before it reads.
template <typename T>
void read_dword(const wchar_t* name, T& value)
{
    std::uint32_t v = 0;
    if (RegReadDword(L"main", name, &v))
        value = static_cast<T>(v);
}

std::int32_t scale_channel(double gain, std::uint32_t volume, std::int32_t mute)
{
    if (g_channels.master_mute || mute)
        return GainToVolume(0.0);
    // Gain, channel volume and master volume are percentages, so 100 * 100 * 100 divided by
    // 1000000 is full level. Gain 100, volume 50 and master 80 give 0.4. Starting with the double
    // gain keeps the whole product in floating point.
    double g = gain * volume * shell::settings().MasterVolume / 1000000.0;
    return GainToVolume(std::clamp(g, 0.0, 1.0));
}

} // namespace

bool operator==(const WindowColorHsv& a, const WindowColorHsv& b)
{
    return a.hue == b.hue && a.saturation == b.saturation && a.value == b.value && a.alpha == b.alpha;
}

MessageSettings& GetMessageSettings() { return g_message; }
OtherSettings& GetOtherSettings() { return g_other; }
ChannelSettings& GetChannelSettings() { return g_channels; }
std::int32_t& GetVoiceSkip() { return g_voice_skip; }
bool IsSettingsWindowedMode() { return shell::state().windowed_style; }

WindowColorHsv GetWindowColor()
{
    const auto& hsv = shell::settings().WndColorHSV;
    return {hsv[0], hsv[1], hsv[2], hsv[3]};
}

void SetWindowColor(const WindowColorHsv& color)
{
    auto& s = shell::settings();
    s.WndColorHSV[0] = color.hue;
    s.WndColorHSV[1] = color.saturation;
    s.WndColorHSV[2] = color.value;
    s.WndColorHSV[3] = color.alpha;
    // The ARGB colour is a derived copy of the four HSV numbers; both are updated together, before
    // the message window is told to apply them.
    s.WndColor = HsvToArgb(color);
    ApplyMessageWindowColour();
}

std::int32_t DefaultImageCache() { return LargeMemoryFlag(); }

std::int32_t DefaultTextureFilterMin() { return GetBestTextureFilter(); }

void ResetSettingsValues()
{
    g_message = MessageSettings{};
    g_other = OtherSettings{};
    // Must follow the assignment above, which would overwrite this run-time default with the
    // struct's own.
    g_other.image_cache = DefaultImageCache();
    g_channels = ChannelSettings{};
    g_voice_skip = 0;
    ApplyChannelLevels();
}

void LoadSettingsValues()
{
    ResetSettingsValues();
    MessageSettings& m = g_message;
    read_dword(L"MsgSkipUnseen", m.skip_unseen);
    read_dword(L"MsgSkipLowCancel", m.skip_low_cancel);
    read_dword(L"MsgUseRuby", m.use_ruby);
    read_dword(L"TextSpeed", m.text_speed);
    // Limits a stored number outside the range: 0xFFFFFFFF arrives as -1 and becomes 0, while 40
    // becomes 12.
    m.text_speed = std::clamp(m.text_speed, 0, 12);
    read_dword(L"MsgAutoInterval", m.auto_interval);
    read_dword(L"MsgAutoUnit", m.auto_unit);
    read_dword(L"MsgAutoNoVoiceToSkip", m.auto_no_voice_to_skip);
    read_dword(L"MsgAlreadyColor", m.already_color);
    read_dword(L"MsgBtnAutoHide", m.button_auto_hide);

    OtherSettings& o = g_other;
    read_dword(L"ShadowEnable", o.shadow);
    read_dword(L"GlareEnable", o.glare);
    read_dword(L"BumpEnable", o.bump);
    read_dword(L"ReflectLevel", o.reflect);
    read_dword(L"AdvEffectEnable", o.adv_effect);
    read_dword(L"EnableImageCache", o.image_cache);
    read_dword(L"LimitDifferenceCG", o.limit_difference_cg);
    read_dword(L"HSceneSkip", o.hscene_skip);
    read_dword(L"BtlSkipEnable", o.battle_skip);
    read_dword(L"BtlReopen", o.battle_reopen);
    read_dword(L"BtlExclamation", o.battle_exclamation);
    read_dword(L"BtlSortMode", o.battle_sort_mode);
    o.battle_sort_mode = std::clamp(o.battle_sort_mode, 0, 3);

    ChannelSettings& v = g_channels;
    read_dword(L"MasterMute", v.master_mute);
    read_dword(L"MusicMute", v.music_mute);
    read_dword(L"SoundMute", v.sound_mute);
    read_dword(L"VoiceMute", v.voice_mute);
    read_dword(L"BackMute", v.back_mute);
    read_dword(L"VoicePower", v.voice_power);
    read_dword(L"VoiceSkip", g_voice_skip);
    // The reset has already published levels for the default mutes, so they are computed again now
    // that the stored ones are known. The volumes in shell::settings() are used as they stand at
    // this moment.
    ApplyChannelLevels();
    ApplyImageCacheSetting();
}

void ApplyImageCacheSetting()
{
    SetImageCacheEnabled(g_other.image_cache != 0);
    // Switching the cache off also drops the images it already holds.
    if (g_other.image_cache == 0)
        ClearFileImageCache();
}

// Takes hue in degrees and the other parts as 0 to 255, in integer arithmetic that rounds down.
// Hue 90 with saturation, value and alpha 255 lies in sector 1 with f = 30: p is 0, q is 7650 *
// 255 / 15300 = 127, and the result is 0xFF7FFF00.
std::uint32_t HsvToArgb(const WindowColorHsv& c)
{
    const std::int32_t h = c.hue, s = c.saturation, v = c.value;
    const std::uint32_t a = static_cast<std::uint32_t>(c.alpha) & 0xFF;
    // Grey needs no hue. The formulas below would give the same colour, since p, q and t all equal
    // v at saturation 0.
    if (s == 0) {
        std::uint32_t b = static_cast<std::uint32_t>(v) & 0xFF;
        return a << 24 | b << 16 | b << 8 | b;
    }
    const std::int32_t f = h % 60;
    const std::int32_t p = (255 - s) * v / 255;
    // 15300 is 60 * 255, the largest product of f and s, so q falls from v towards p across a
    // sector while t rises from p towards v.
    const std::int32_t q = (15300 - f * s) * v / 15300;
    const std::int32_t t = (15300 + (f - 60) * s) * v / 15300;
    std::int32_t r = 0, g = 0, b = 0;
    // The remainder makes hue 360 the same red as hue 0.
    switch ((h / 60) % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    // Keeps the low byte only, so a component above 255 wraps instead of saturating and cannot
    // spill into its neighbour.
    auto byte = [](std::int32_t x) { return static_cast<std::uint32_t>(x) & 0xFF; };
    return a << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

const AutoFeedSpeed& GetAutoFeedSpeed(int position)
{
    return kAutoFeedSpeeds[std::clamp(position, 0, kAutoFeedSpeedCount - 1)];
}

int FindAutoFeedSpeedPosition()
{
    // Picks the first speed whose unit does not exceed the current one, so a value between two
    // rows goes to the faster: 70 passes 100 and 80 and stops at 60, position 2.
    for (int i = 0; i < kAutoFeedSpeedCount; ++i)
        if (kAutoFeedSpeeds[i].unit <= g_message.auto_unit)
            return i;
    // Reached only when the current unit is below the smallest in the table, such as 5; the row
    // with unit 60, Normal, is then used.
    for (int i = 0; i < kAutoFeedSpeedCount; ++i)
        if (kAutoFeedSpeeds[i].unit == 60)
            return i;
    return kAutoFeedSpeedCount / 2;
}

std::int32_t ScaleMusicVolume(double gain)
{
    const auto& shell_settings = shell::settings();
    if (g_channels.master_mute || g_channels.music_mute)
        return 0;
    double g = std::clamp(gain * shell_settings.MusicVolume * shell_settings.MasterVolume / 1000000.0, 0.0, 1.0);
    // Music is scaled linearly to 0 to 10000 and does not pass through GainToVolume as the other
    // channels do. Gain 100, music 50 and master 100 give 5000.
    return std::clamp(static_cast<std::int32_t>(g * 10000.0), 0, 10000);
}

std::int32_t ScaleSoundVolume(double gain)
{
    return scale_channel(gain, shell::settings().SoundVolume, g_channels.sound_mute);
}
std::int32_t ScaleVoiceVolume(double gain)
{
    return scale_channel(gain, shell::settings().VoiceVolume, g_channels.voice_mute);
}
std::int32_t ScaleBackVoiceVolume(double gain)
{
    return scale_channel(gain, shell::settings().BackVolume, g_channels.back_mute);
}

// Has to run again after a change to a mute, a channel volume or the master volume, because the
// levels are stored results. Each is computed for a gain of 100, the channel at its fullest.
void ApplyChannelLevels()
{
    g_channels.music_level = ScaleMusicVolume(100.0);
    g_channels.sound_effect_level = ScaleSoundVolume(100.0);
    g_channels.voice_level = ScaleVoiceVolume(100.0);
    g_channels.back_voice_level = ScaleBackVoiceVolume(100.0);
    EffectiveVolumes published;
    published.music = g_channels.music_level;
    published.sound = g_channels.sound_effect_level;
    published.voice = g_channels.voice_level;
    // The voice player has no setting of its own and follows the voice channel.
    published.voice_player = g_channels.voice_level;
    published.back = g_channels.back_voice_level;
    SetEffectiveVolumes(published);
    // Sounds and voices started from now on play at these levels.
    ::sound::Levels& levels = ::sound::levels();
    levels.effectLevel = g_channels.sound_effect_level;
    levels.voiceLevel = g_channels.voice_level;
    levels.voicePower = g_channels.voice_power != 0;
    levels.voicePowerFactor = g_channels.voice_power_gain;
}

void InstallSoundLevelHooks()
{
    ::sound::Levels& levels = ::sound::levels();
    levels.duck = DuckVolume;
    // AddVolumeDuck may return no value, which the hook reports as 0.
    levels.addDuck = [](double level, bool music, bool others) { return AddVolumeDuck(level, music, others).value_or(0); };
    levels.eraseDuck = EraseVolumeDuck;
    levels.setDuckLevel = SetVolumeDuckLevel;
    levels.duckedMusicVolume = GetDuckedMusicVolume;
    // Fills in the levels as well, so the sound code has current numbers along with the hooks.
    ApplyChannelLevels();
}
