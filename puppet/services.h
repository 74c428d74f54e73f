// The services puppets use of the sound and effect modules, as one table of functions: the game
// fills it with the sound player and the effect spawner, tests with recorders. An empty entry does
// nothing (an effect spawn then makes no effect).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tovel::puppet {

// The effect spawn record as the effect body fills it: effect id, delay, position, second
// position, direction, size (the first of three scale components) and three parameters.
struct effect_request_t {
    std::int32_t id = 0;
    double delay = 0.0;
    float position[3] = {0, 0, 0};
    float source[3] = {0, 0, 0};
    float yaw = 0.0f;
    float scale[3] = {0, 0, 0};
    std::int32_t param_int = 0;
    float param_a = 0.0f;
    float param_b = 0.0f;
};

// A spawned effect kept by an effect body: registered and marked so the effect engine does not
// delete it when it ends; destroying the handle takes it out of the engine and deletes it, unless
// the release of every effect at a scene's end deleted it first.
class spawned_effect_t {
public:
    virtual ~spawned_effect_t() = default;
    virtual void set_position(const float position[3]) = 0;
    virtual void set_size(float size) = 0;
};

struct services_t {
    // A sound effect by name at a volume; it plays on by itself.
    std::function<void(const wchar_t* name, float volume)> play_sound;
    // One smoke puff (size, colour 0xA0F0F0F0) at a point, and the default smoke burst; both are
    // spawned with the effect engine's spawn-class switch set.
    std::function<void(const float position[3], float size)> smoke_puff;
    std::function<void(const float position[3], float size)> smoke_burst;
    // An effect by id; `class_switch` is the spawn-class switch to hold during the spawn.
    std::function<std::unique_ptr<spawned_effect_t>(const effect_request_t& request, bool class_switch)> spawn_effect;
};

services_t& services();
// The game's defaults: sounds through the sound module, effects through the spawner by effect id,
// smoke puffs and bursts through the smoke effects.
void reset_services();

} // namespace tovel::puppet
