#include "puppet/services.h"

#include <algorithm>

#include "effect_engine/effect.h"
#include "effect_engine/kept_effect.h"
#include "effect_spawn/spawn_effect.h"
#include "effect/visual2/smoke_test.h"
#include "input_audio/sound/sound_play.h"

namespace tovel::puppet {

namespace {

// An effect of the effect engine kept by an effect body: registered and kept while the body
// holds it (KeptEffect: deleted with the handle unless a scene's end deleted it first).
class engine_effect_t : public spawned_effect_t {
public:
    explicit engine_effect_t(CEffect* made) : effect(register_first(made)) {}
    void set_position(const float position[3]) override
    {
        if (effect)
            effect->SetPosition(position);
    }
    void set_size(float size) override
    {
        if (effect)
            effect->SetScale(size);
    }

private:
    static CEffect* register_first(CEffect* made)
    {
        if (!(made->m_flags & EFFECT_REGISTERED))
            made->Register(1);
        return made;
    }
    KeptEffect effect;
};

std::unique_ptr<spawned_effect_t> spawn_by_id(const effect_request_t& r, bool class_switch)
{
    EffectSpawnRequest request;
    request.id = r.id;
    request.start_time = r.delay;
    std::copy(r.position, r.position + 3, request.position);
    std::copy(r.source, r.source + 3, request.target);
    request.rotation[0] = r.yaw;
    request.scale = r.scale[0];
    request.variant = r.param_int;
    request.param1 = r.param_a;
    request.param2 = r.param_b;
    const bool saved = g_effectMask2Spawn;
    g_effectMask2Spawn = class_switch;
    CEffect* made = SpawnEffectById(request);
    g_effectMask2Spawn = saved;
    if (!made)
        return nullptr;
    return std::make_unique<engine_effect_t>(made);
}

// Smoke spawns with the spawn-class switch set, restored afterwards.
template <class Spawn> void with_class_switch(Spawn spawn)
{
    const bool saved = g_effectMask2Spawn;
    g_effectMask2Spawn = true;
    spawn();
    g_effectMask2Spawn = saved;
}

services_t defaults()
{
    services_t s;
    s.play_sound = [](const wchar_t* name, float volume) { tovel::sound::play(name, volume, 0.0f); };
    // A puff: a smoke column of the puff size raised a quarter of it, 0.4 s into its life.
    s.smoke_puff = [](const float position[3], float size) {
        with_class_switch([&] { SpawnSmokeCloud(position, size); });
    };
    s.smoke_burst = [](const float position[3], float size) {
        with_class_switch([&] { SpawnSmokeBurstDefault(position, size); });
    };
    s.spawn_effect = &spawn_by_id;
    return s;
}

} // namespace

services_t& services()
{
    static services_t table = defaults();
    return table;
}

void reset_services() { services() = defaults(); }

} // namespace tovel::puppet
