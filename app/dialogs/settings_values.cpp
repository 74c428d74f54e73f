// The settings variables of the dialog pages, their registry loading and the derived values.
#include "app/dialogs/settings_values.h"

#include "foundation/settings/registry_settings.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

namespace {

MessageSettings g_message;
OtherSettings g_other;
VolumeSettings g_volume;
std::int32_t g_voice_skip = 0;
bool g_windowed = true;

constexpr AutoFeedSpeed kAutoFeedSpeeds[] = {
    {37, L"V.Slow", 2000, 100}, {38, L"Slow", 1500, 80}, {39, L"Normal", 1000, 60},
    {40, L"Fast", 700, 35},     {41, L"V.Fast", 300, 10},
};
static_assert(sizeof kAutoFeedSpeeds / sizeof kAutoFeedSpeeds[0] == kAutoFeedSpeedCount);

template <typename T>
void read_dword(const wchar_t* name, T& value)
{
    std::uint32_t v = 0;
    if (RegReadDword(L"main", name, &v))
        value = static_cast<T>(v);
}

// The shell's volume curve: a gain 0..1 to 0..10000 hundredths of a decibel above silence.
std::int32_t gain_to_volume(double gain)
{
    if (gain <= 0.0)
        return 0;
    double v = 10000.0 + 3320.0 * std::log10(gain);
    return static_cast<std::int32_t>(std::clamp(std::lround(v), 0L, 10000L));
}

std::int32_t scale_channel(double gain, std::int32_t volume, std::int32_t mute)
{
    if (g_volume.master_mute || mute)
        return gain_to_volume(0.0);
    double g = gain * volume * g_volume.master / 1000000.0;
    return gain_to_volume(std::clamp(g, 0.0, 1.0));
}

} // namespace

bool operator==(const WindowColorHsv& a, const WindowColorHsv& b)
{
    return a.hue == b.hue && a.saturation == b.saturation && a.value == b.value && a.alpha == b.alpha;
}

MessageSettings& GetMessageSettings() { return g_message; }
OtherSettings& GetOtherSettings() { return g_other; }
VolumeSettings& GetVolumeSettings() { return g_volume; }
std::int32_t& GetVoiceSkip() { return g_voice_skip; }
void SetSettingsWindowedMode(bool windowed) { g_windowed = windowed; }
bool IsSettingsWindowedMode() { return g_windowed; }

std::int32_t DefaultImageCache()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return status.ullTotalPhys >= 0x40000000ull ? 1 : 0;
}

void ResetSettingsValues()
{
    g_message = MessageSettings{};
    g_other = OtherSettings{};
    g_other.image_cache = DefaultImageCache();
    g_volume = VolumeSettings{};
    g_voice_skip = 0;
    g_windowed = true;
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
    read_dword(L"MsgAutoInterval", m.auto_interval);
    read_dword(L"MsgAutoUnit", m.auto_unit);
    read_dword(L"MsgAutoNoVoiceToSkip", m.auto_no_voice_to_skip);
    read_dword(L"MsgAlreadyColor", m.already_color);
    read_dword(L"MsgBtnAutoHide", m.button_auto_hide);
    unsigned char hsv[16];
    std::uint32_t size = 0;
    if (RegReadSetting(L"main", L"WndColorHSV", hsv, sizeof hsv, &size) && size == sizeof hsv) {
        auto le = [&](int i) {
            return static_cast<std::int32_t>(hsv[i] | hsv[i + 1] << 8 | hsv[i + 2] << 16 |
                                             static_cast<std::uint32_t>(hsv[i + 3]) << 24);
        };
        m.window_color_hsv = {std::clamp(le(0), 0, 359), std::clamp(le(4), 0, 255), std::clamp(le(8), 0, 255),
                              std::clamp(le(12), 0, 255)};
    }
    // The colour is always derived from the stored HSV, so the two cannot disagree.
    m.window_color = HsvToArgb(m.window_color_hsv);

    OtherSettings& o = g_other;
    read_dword(L"CursorAutoMove", o.cursor_auto_move);
    read_dword(L"CursorSpeed", o.cursor_speed);
    o.cursor_speed = std::clamp(o.cursor_speed, 1, 4);
    read_dword(L"BalloonEnable", o.balloon_enable);
    read_dword(L"BalloonTime", o.balloon_time);
    o.balloon_time = std::clamp(o.balloon_time, 0, 1500);
    read_dword(L"WindowDisguiseType", o.window_disguise);
    read_dword(L"FullScreenDisguiseType", o.fullscreen_disguise);
    read_dword(L"CursorImage", o.cursor_image);
    read_dword(L"TextureFilterMin", o.texture_filter_min);
    read_dword(L"TextureFilterMag", o.texture_filter_mag);
    read_dword(L"ShadowEnable", o.shadow);
    read_dword(L"GlareEnable", o.glare);
    read_dword(L"BumpEnable", o.bump);
    read_dword(L"ReflectLevel", o.reflect);
    read_dword(L"AdvEffectEnable", o.adv_effect);
    read_dword(L"EnableImageCache", o.image_cache);
    read_dword(L"LimitDifferenceCG", o.limit_difference_cg);
    read_dword(L"HSceneSkip", o.hscene_skip);
    read_dword(L"PauseInactive", o.pause_inactive);
    read_dword(L"BtlSkipEnable", o.battle_skip);
    read_dword(L"BtlTextVisible", o.battle_text_visible);
    read_dword(L"BtlReopen", o.battle_reopen);
    read_dword(L"BtlExclamation", o.battle_exclamation);
    read_dword(L"BtlSortMode", o.battle_sort_mode);

    VolumeSettings& v = g_volume;
    auto volume = [](const wchar_t* name, std::int32_t& value) {
        read_dword(name, value);
        value = std::clamp(value, 0, 100);
    };
    volume(L"MasterVolume", v.master);
    volume(L"MusicVolume", v.music);
    volume(L"SoundVolume", v.sound);
    volume(L"VoiceVolume", v.voice);
    volume(L"BackVolume", v.back);
    read_dword(L"MasterMute", v.master_mute);
    read_dword(L"MusicMute", v.music_mute);
    read_dword(L"SoundMute", v.sound_mute);
    read_dword(L"VoiceMute", v.voice_mute);
    read_dword(L"BackMute", v.back_mute);
    read_dword(L"VoicePower", v.voice_power);
    read_dword(L"VoiceSkip", g_voice_skip);
    ApplyChannelLevels();
}

std::uint32_t HsvToArgb(const WindowColorHsv& c)
{
    const std::int32_t h = c.hue, s = c.saturation, v = c.value;
    const std::uint32_t a = static_cast<std::uint32_t>(c.alpha) & 0xFF;
    if (s == 0) {
        std::uint32_t b = static_cast<std::uint32_t>(v) & 0xFF;
        return a << 24 | b << 16 | b << 8 | b;
    }
    const std::int32_t f = h % 60;
    const std::int32_t p = (255 - s) * v / 255;
    const std::int32_t q = (15300 - f * s) * v / 15300;
    const std::int32_t t = (15300 + (f - 60) * s) * v / 15300;
    std::int32_t r = 0, g = 0, b = 0;
    switch ((h / 60) % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    auto byte = [](std::int32_t x) { return static_cast<std::uint32_t>(x) & 0xFF; };
    return a << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

const AutoFeedSpeed& GetAutoFeedSpeed(int position)
{
    return kAutoFeedSpeeds[std::clamp(position, 0, kAutoFeedSpeedCount - 1)];
}

int FindAutoFeedSpeedPosition()
{
    for (int i = 0; i < kAutoFeedSpeedCount; ++i)
        if (kAutoFeedSpeeds[i].unit <= g_message.auto_unit)
            return i;
    for (int i = 0; i < kAutoFeedSpeedCount; ++i)
        if (kAutoFeedSpeeds[i].unit == 60)
            return i;
    return kAutoFeedSpeedCount / 2;
}

std::int32_t ScaleMusicVolume(double gain)
{
    if (g_volume.master_mute || g_volume.music_mute)
        return 0;
    double g = std::clamp(gain * g_volume.music * g_volume.master / 1000000.0, 0.0, 1.0);
    return std::clamp(static_cast<std::int32_t>(g * 10000.0), 0, 10000);
}

std::int32_t ScaleSoundVolume(double gain) { return scale_channel(gain, g_volume.sound, g_volume.sound_mute); }
std::int32_t ScaleVoiceVolume(double gain) { return scale_channel(gain, g_volume.voice, g_volume.voice_mute); }
std::int32_t ScaleBackVoiceVolume(double gain) { return scale_channel(gain, g_volume.back, g_volume.back_mute); }

void ApplyChannelLevels()
{
    g_volume.music_level = ScaleMusicVolume(100.0);
    g_volume.sound_effect_level = ScaleSoundVolume(100.0);
    g_volume.voice_level = ScaleVoiceVolume(100.0);
    g_volume.back_voice_level = ScaleBackVoiceVolume(100.0);
}
