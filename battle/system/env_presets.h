// Floor environment presets: what a floor's environment name says about its weather and its
// placed maps. A preset is 44 bytes: the terrain word at byte 0, the rain chance (float, byte 28)
// and the snow chance (float, byte 32), a flag byte at 40 (bit 3: wet ground), an option byte at
// 42 (bit 6: no weather on kept floors) and the selector byte at 43 (bits 0-4 choose the map
// position of a kept floor).
//
// The game's presets are the rows of the scenery field table btField, read as presets (the row's
// id is the terrain word, its further scenery values hold the chances, its flag word the three
// bytes); the shell switches to them at start-up. Tests install their own list by name. Either
// way an unknown or empty name gives the default preset (the one named ""; all zeros when there
// is none), and NaN chances are taken from the default.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovel::info {
struct floorinf_t;
}

namespace tovel::battle {

struct env_preset_t {
    int32_t terrain = 0;
    uint8_t reserved_4[24] = {};
    float rain_chance = 0.0f;
    float snow_chance = 0.0f;
    uint8_t reserved_36[4] = {};
    uint8_t flags = 0;
    uint8_t reserved_41 = 0;
    uint8_t options = 0;
    uint8_t selector = 0;
};
static_assert(sizeof(env_preset_t) == 44);

struct named_env_preset_t {
    std::string name;
    env_preset_t preset;
};

// Replaces the installed presets (names compare without case).
void install_env_presets(std::vector<named_env_preset_t> presets);
// From now on the presets are the btField rows, looked up when asked (a reloaded table counts).
void use_field_env_presets();
env_preset_t find_env_preset(const std::string& name);
// The preset of a floor row's environment name.
env_preset_t env_preset_of(const info::floorinf_t& row);

} // namespace tovel::battle
