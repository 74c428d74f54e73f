// The side-shows' services: the game's defaults (effect engine, sound layer, clock) and the scopes.
#include "battle_view/actor/side_services.h"

#include <cmath>

#include "effect_engine/effect.h"
#include "effect_engine/kept_effect.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual/flame.h"
#include "graphics/effect_host.h"
#include "foundation/platform/clock.h"
#include "input_audio/sound/sound_play.h"
#include "input_audio/sound/volume_curve.h"

namespace tovel::Interface {

namespace {

// An effect of the engine that the spawner handed back, kept (KeptEffect: the engine only takes it
// out of its table when it ends; deleted with the handle unless a scene's end deleted it first).
class engine_effect_t final : public held_effect_t {
public:
    // Remembers whether the effect was registered when it was made, while in_table reads the flag
    // as it is now. The pointer must not be null, which engine_spawn checks first.
    explicit engine_effect_t(CEffect* made) : registered_((made->m_flags & EFFECT_REGISTERED) != 0), effect(made) {}
    bool registered() const override { return registered_; }
    // The handle is tested first because a scene's end may already have deleted the effect; the
    // setters and advance do the same.
    bool in_table() const override { return effect && (effect->m_flags & EFFECT_REGISTERED) != 0; }
    void set_alpha(std::int32_t alpha) override
    {
        if (effect)
            effect->SetAlpha(alpha);
    }
    void set_position(const float position[3]) override
    {
        if (effect)
            effect->SetPosition(position);
    }
    void set_scale(float scale) override
    {
        if (effect)
            effect->SetScale(scale);
    }
    bool advance(double seconds) override
    {
        if (!effect)
            return false;
        // The elapsed time already includes this step when Update runs.
        effect->m_elapsed += seconds;
        return effect->Update(seconds);
    }

private:
    bool registered_;
    KeptEffect effect;
};

void engine_ring(ring_kind_t kind, std::int32_t value, const float position[3], float radius, float size,
                 bool class_switch)
{
    // Holds the switch until the function returns, so it covers whichever spawner is chosen. Only
    // pulse and element use the value.
    const spawn_class_scope_t scope(class_switch);
    switch (kind) {
    case ring_kind_t::smoke: SpawnSmokeAuraParticles(position, radius, size); break;
    case ring_kind_t::watery: SpawnWateryAuraParticles(position, radius, size); break;
    case ring_kind_t::red: SpawnRedAuraParticles(position, radius, size); break;
    case ring_kind_t::pulse: SpawnPulseAuraParticles(position, value, radius, size); break;
    case ring_kind_t::evasion: SpawnEvasionAuraParticles(position, radius, size); break;
    case ring_kind_t::element: SpawnElementAuraParticles(position, value, radius, size); break;
    }
}

std::unique_ptr<held_effect_t> engine_spawn(const EffectSpawnRequest& request, bool class_switch, bool keep)
{
    CEffect* made = nullptr;
    {
        // The inner block puts the old switch value back right after the spawn, before the effect
        // is registered or wrapped.
        const spawn_class_scope_t scope(class_switch);
        made = SpawnEffectById(request);
    }
    if (!made)
        return nullptr;
    if (!keep) {
        // An effect that is already registered is left to the engine. Otherwise registration is
        // tried and the flag read again; if it is still unset nobody else holds the effect, so it
        // is deleted here.
        if (!(made->m_flags & EFFECT_REGISTERED)) {
            made->Register(1);
            if (!(made->m_flags & EFFECT_REGISTERED))
                delete made;
        }
        return nullptr;
    }
    return std::make_unique<engine_effect_t>(made);
}

void engine_prime()
{
    // The host's table and each of its callbacks may be absent; the update runs regardless,
    // between begin and end when they exist.
    const EffectHostOps* ops = GetEffectHostOps();
    if (ops && ops->begin)
        ops->begin();
    UpdateEffects(0.0);
    if (ops && ops->end)
        ops->end();
}

voice_played_t played_of(const sound::voice_t& v)
{
    voice_played_t out;
    // A voice counts as started exactly when it has a buffer.
    out.started = v.buffer != nullptr;
    out.speaker = v.id;
    out.line = v.group;
    out.handle = v.buffer;
    return out;
}

side_services_t defaults()
{
    side_services_t s;
    s.aura_ring = &engine_ring;
    s.spawn_effect = &engine_spawn;
    s.prime_effects = &engine_prime;
    s.get_levels = [](std::int32_t& sound, std::int32_t& voice) {
        sound = ::sound::levels().effectLevel;
        voice = ::sound::levels().voiceLevel;
    };
    s.set_levels = [](std::int32_t sound, std::int32_t voice) {
        ::sound::levels().effectLevel = sound;
        ::sound::levels().voiceLevel = voice;
    };
    // Tests the level after ducking, so a voice setting above 0 can still count as inaudible.
    s.voices_audible = [] { return ::sound::DuckedLevel(::sound::levels().voiceLevel) > 0; };
    s.play_voice_entry = [](const voice_line_t& e) {
        voice_played_t out;
        // An entry without a record returns the default result: not started, with no handle.
        const sound::voiceinf_t* record = sound::find_voice(e.speaker, e.variant, e.line);
        if (!record)
            return out;
        out.handle = sound::play_voice_record(*record, 1.0f, 0.0f);
        out.started = out.handle != nullptr;
        out.speaker = e.speaker;
        out.line = e.line;
        return out;
    };
    s.play_voice_group = [](const std::vector<voice_line_t>& group) {
        // The entries are converted to the voice layer's type; it picks one, and played_of reports
        // which speaker and line it was.
        std::vector<sound::voice_entry_t> entries;
        entries.reserve(group.size());
        for (const auto& e : group)
            entries.push_back({e.speaker, e.variant, e.line});
        return played_of(sound::play_voice(entries, 1.0f, 0.0f));
    };
    // The voice layer already plays each voice at its speaker's volume.
    s.apply_voice_volume = [](const voice_played_t&) {};
    s.clock = [] { return GetClockSeconds(); };
    s.text_visible_setting = [] {
        // The pointer is read on each call, so the shell may set it after this table was built.
        const std::uint32_t* word = text_visible_setting_word();
        return word == nullptr || *word != 0;
    };
    s.play_sound = [](const wchar_t* name, float volume) { sound::play(name, volume, 0.0f); };
    return s;
}

} // namespace

const std::uint32_t*& text_visible_setting_word()
{
    // Returned by reference so that the caller can repoint it.
    static const std::uint32_t* word = nullptr;
    return word;
}

side_services_t& side_services()
{
    // Built from the defaults on first use. Callers get the one shared table, so an entry replaced
    // through the reference is seen by later calls.
    static side_services_t table = defaults();
    return table;
}

// Assigns into the same object, so references to the table stay valid, but references to its
// entries then see the defaults.
void reset_side_services() { side_services() = defaults(); }

sound_level_scope_t::sound_level_scope_t(double gain)
{
    auto& s = side_services();
    // Both functions are needed, as levels that can't be written back must not be changed. saved_
    // then stays false and the destructor does nothing.
    if (!s.get_levels || !s.set_levels)
        return;
    s.get_levels(sound_, voice_);
    // Set before the early returns below, so the saved levels are written back even when the gain
    // leaves them as they are.
    saved_ = true;
    if (gain >= 1.0)
        return;
    // Zero, negative and NaN gains all end here as silence.
    if (!(gain > 0.0)) {
        s.set_levels(0, 0);
        return;
    }
    // The levels are hundredths of a decibel above silence: a gain lowers them along the curve.
    auto scaled = [gain](std::int32_t level) {
        // Shifts the level to the curve's scale, where 0 is full volume, and back: level 9000 goes
        // in as -1000, and a result of -1600 would come out as 8400. Results below zero are
        // clamped to silence.
        const int v = scale_ds_volume(level - 10000, gain) + 10000;
        return std::int32_t(v < 0 ? 0 : v);
    };
    s.set_levels(scaled(sound_), scaled(voice_));
}

sound_level_scope_t::~sound_level_scope_t()
{
    auto& s = side_services();
    // Nested scopes must end in reverse order, as each one restores the levels it found.
    if (saved_ && s.set_levels)
        s.set_levels(sound_, voice_);
}

// The initialiser saves the old value before the body overwrites it.
spawn_class_scope_t::spawn_class_scope_t(bool value) : saved_(g_effectMask2Spawn) { g_effectMask2Spawn = value; }

spawn_class_scope_t::~spawn_class_scope_t() { g_effectMask2Spawn = saved_; }

void spawn_effect_once(const EffectSpawnRequest& request, bool class_switch)
{
    auto& s = side_services();
    // Passing false for keep leaves the effect to the engine. An empty table entry makes this a
    // no-op.
    if (s.spawn_effect)
        s.spawn_effect(request, class_switch, false);
}

} // namespace tovel::Interface
