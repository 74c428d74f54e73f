// The program-wide settings that the settings dialog's pages edit beside those the shell keeps in
// shell::settings() (volumes, window colour, cursor, tooltips, disguise, texture filters, pause
// when inactive, unit information), which the pages edit in place: the message reading options,
// the other settings, the mute switches and channel levels, and the per-voice values. The
// start-up reads them from the registry (LoadSettingsValues, after the shell's own settings);
// the pages change them while the dialog is open and store them.
#pragma once

#include <cstdint>

struct WindowColorHsv {
    std::int32_t hue = 0;
    std::int32_t saturation = 0;
    std::int32_t value = 255;
    std::int32_t alpha = 153;
};
bool operator==(const WindowColorHsv& a, const WindowColorHsv& b);

struct MessageSettings {
    std::int32_t skip_unseen = 0;        // MsgSkipUnseen
    std::int32_t skip_low_cancel = 0;    // MsgSkipLowCancel
    std::int32_t use_ruby = 1;           // MsgUseRuby
    std::int32_t text_speed = 8;         // TextSpeed
    std::uint32_t auto_interval = 1000;  // MsgAutoInterval
    std::uint32_t auto_unit = 60;        // MsgAutoUnit
    std::int32_t auto_no_voice_to_skip = 0;  // MsgAutoNoVoiceToSkip
    std::int32_t already_color = 0;      // MsgAlreadyColor
    std::int32_t button_auto_hide = 0;   // MsgBtnAutoHide
};

// The message window's colour, kept by the shell as "WndColorHSV" and "WndColor" (always the
// ARGB form of the HSV value).
WindowColorHsv GetWindowColor();
void SetWindowColor(const WindowColorHsv& color);

struct OtherSettings {
    std::int32_t shadow = 1, glare = 1, bump = 1, reflect = 1;
    std::int32_t adv_effect = 1;
    std::int32_t image_cache = 1;
    std::int32_t limit_difference_cg = 0;
    std::int32_t hscene_skip = 1;
    std::int32_t battle_skip = 0;
    std::int32_t battle_reopen = 1;
    std::int32_t battle_exclamation = 1;
    std::int32_t battle_sort_mode = 2;
};

// The sound page's switches beside the five volumes of shell::settings(), and the channel levels
// derived from both.
struct ChannelSettings {
    std::int32_t master_mute = 0, music_mute = 0, sound_mute = 0, voice_mute = 0, back_mute = 0;
    std::int32_t voice_power = 0;      // VoicePower
    float voice_power_gain = 2.0f;     // VoicePowerGain
    // Effective levels 0-10000 that the sound layer reads.
    std::int32_t music_level = 0, sound_effect_level = 0, voice_level = 0, back_voice_level = 0;
};

MessageSettings& GetMessageSettings();
OtherSettings& GetOtherSettings();
ChannelSettings& GetChannelSettings();
// "VoiceSkip" of section "main": the playing voice stops when the player advances.
std::int32_t& GetVoiceSkip();

// Back to the compiled-in defaults (tests, and before LoadSettingsValues); the shell's own
// settings are left alone.
void ResetSettingsValues();
// Reads every value above from the registry; a missing value keeps its default. The channel
// levels are then computed from them and the shell's volumes and published.
void LoadSettingsValues();

// EnableImageCache's default: on with at least 1 GiB of physical memory.
std::int32_t DefaultImageCache();
// Hands EnableImageCache to the picture loader; switching it off drops what the cache holds.
void ApplyImageCacheSetting();
// Whether the game runs in a window (the pause-when-inactive switch is only offered then): the
// main window's style.
bool IsSettingsWindowedMode();

// 0xAARRGGBB of a hue (0-359), saturation, value and alpha (0-255).
std::uint32_t HsvToArgb(const WindowColorHsv& color);
// The default minification filter: the best one the device offers, linear without a device.
std::int32_t DefaultTextureFilterMin();

// The automatic-feed rows of the message page.
struct AutoFeedSpeed {
    int label_text;           // localised text index
    const wchar_t* label;     // English fallback
    std::uint32_t interval;   // MsgAutoInterval
    std::uint32_t unit;       // MsgAutoUnit
};
constexpr int kAutoFeedSpeedCount = 5;
const AutoFeedSpeed& GetAutoFeedSpeed(int position);
int FindAutoFeedSpeedPosition();

// Channel levels 0-10000 from a gain where 100.0 is the full setting.
std::int32_t ScaleMusicVolume(double gain);
std::int32_t ScaleSoundVolume(double gain);
std::int32_t ScaleVoiceVolume(double gain);
std::int32_t ScaleBackVoiceVolume(double gain);
// Recomputes the four levels from the volumes and mutes and publishes them to the sound layer
// (SetEffectiveVolumes and the levels sounds and voices are played at).
void ApplyChannelLevels();
// Connects the sound layer to the player's settings: ducking, then the current levels (the
// per-character voice volumes come from the script engine's voice table). Called once at start-up.
void InstallSoundLevelHooks();
