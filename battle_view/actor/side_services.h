// What the actors' side-shows (auras, singly effects, pop-ups, projectiles and voices) use of the
// effect engine, the sound layer and the clock, as one table of functions: the game's defaults go
// to the real modules, tests put recorders in. An empty entry does nothing.
//
// Spawns run with the effect engine's spawn-class switch set as the caller says and restore it
// afterwards, also when the spawn throws. The muted and quiet scopes restore the sound levels on
// every way out.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effect_engine/spawn_request.h"

namespace tovel::Interface {

// An effect an aura keeps: the engine's effect object steered through its setters.
class held_effect_t {
public:
    virtual ~held_effect_t() = default;
    // The effect was in the engine's slot table when made (the engine advances it).
    virtual bool registered() const = 0;
    // Still in the slot table.
    virtual bool in_table() const = 0;
    virtual void set_alpha(std::int32_t alpha) = 0;
    virtual void set_position(const float position[3]) = 0;
    virtual void set_scale(float scale) = 0;
    // Advances an unregistered effect by itself; false when it has finished.
    virtual bool advance(double seconds) = 0;
};

// The particle rings of the auras: which spawner draws the ten particles.
enum class ring_kind_t : std::int32_t {
    smoke,   // grey smoke, raised 0.6
    watery,  // pale blue water
    red,     // red glow
    pulse,   // the pulse colours by variant 1..7
    evasion, // the evasion shimmer
    element, // the element colours by element
};

// One voice entry: speaker (16 bits), variant (8 bits), line (8 bits).
struct voice_line_t {
    std::int32_t speaker = 0;
    std::int32_t variant = 0;
    std::int32_t line = 0;
};

// What the voice layer played of a group: nothing when `started` is false.
struct voice_played_t {
    bool started = false;
    std::int32_t speaker = 0;
    std::int32_t line = 0;
    std::shared_ptr<void> handle;
};

struct side_services_t {
    // Ten particles on a horizontal ring of `radius` around `position` (`value`: the pulse variant
    // or the element).
    std::function<void(ring_kind_t kind, std::int32_t value, const float position[3], float radius, float size,
                       bool class_switch)>
        aura_ring;
    // An effect by id. With `keep` the effect the spawner hands its caller comes back; without, it
    // is left to the engine (registered when it came back unregistered) and nothing comes back.
    std::function<std::unique_ptr<held_effect_t>(const EffectSpawnRequest& request, bool class_switch, bool keep)>
        spawn_effect;
    // Begins the effect draw context, applies the effect lights, updates every effect by 0 seconds
    // and clears the context's active mark: effects spawned just before make their first sounds.
    std::function<void()> prime_effects;
    // The effect-sound and voice output levels (0..10000).
    std::function<void(std::int32_t& sound, std::int32_t& voice)> get_levels;
    std::function<void(std::int32_t sound, std::int32_t voice)> set_levels;
    // The voice volume setting after ducking is above 0.
    std::function<bool()> voices_audible;
    // Plays one entry now (voice table lookup, volume 1.0); true when a voice started.
    std::function<voice_played_t(const voice_line_t& entry)> play_voice_entry;
    // Plays one entry of a group, picked by the voice layer.
    std::function<voice_played_t(const std::vector<voice_line_t>& group)> play_voice_group;
    // Applies the speaker's voice volume to a playing voice.
    std::function<void(const voice_played_t& played)> apply_voice_volume;
    // Monotonic seconds (voices space their lines on it).
    std::function<double()> clock;
    // The battle setting "BtlTextVisible" (footer texts shown without a hold): by default the
    // word `text_visible_setting_word` points to.
    std::function<bool()> text_visible_setting;
    // A sound effect by name at a volume.
    std::function<void(const wchar_t* name, float volume)> play_sound;
};

side_services_t& side_services();
// Where the setting "BtlTextVisible" lives: the shell points this at its settings word at start-up
// (non-zero: footer texts always shown). Null reads as on, the setting's default.
const std::uint32_t*& text_visible_setting_word();
// The game's defaults back in the table.
void reset_side_services();

// Saves the effect-sound and voice levels and sets both to `gain` of themselves (0: silent);
// restores them when it goes.
class sound_level_scope_t {
public:
    explicit sound_level_scope_t(double gain);
    ~sound_level_scope_t();
    sound_level_scope_t(const sound_level_scope_t&) = delete;
    sound_level_scope_t& operator=(const sound_level_scope_t&) = delete;

private:
    std::int32_t sound_ = 0, voice_ = 0;
    bool saved_ = false;
};

// Sets the effect engine's spawn-class switch for its lifetime and puts the old value back.
class spawn_class_scope_t {
public:
    explicit spawn_class_scope_t(bool value);
    ~spawn_class_scope_t();
    spawn_class_scope_t(const spawn_class_scope_t&) = delete;
    spawn_class_scope_t& operator=(const spawn_class_scope_t&) = delete;

private:
    bool saved_;
};

// An effect by id through the table; the effect handed back is dropped.
void spawn_effect_once(const EffectSpawnRequest& request, bool class_switch);

} // namespace tovel::Interface
