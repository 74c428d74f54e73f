// Actor auras: what surrounds a unit while one of its conditions (or a command) switches an aura
// kind 1..21 on. Particle auras throw a ring of ten particles at the actor every period; the
// resident aura keeps one long-running effect on the actor; the angry aura shows two mark icons
// above the head in turn. Each aura lives exactly as long as its slot in the actor holds it (the
// core's containers and the pre-run list hold it weakly); every switch-on makes a new one.
//
// Auras of actors flagged for pre-run are listed for the effects' fast-forward, which ticks them;
// the particles of other actors' auras are spawned with the spawn-class switch set, so the
// fast-forward leaves them alone.
//
// Game thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle_view/actor/side_services.h"
#include "engine/node/nodes.h"
#include "foundation/memory/pre_shared.h"

namespace tovel::core {
class core_t;
}

namespace tovel::Interface {

class actor_t;
class manpu_t;
struct singlyinf_t;
struct aura_entry_t;

// A ticking aura (particle and resident auras).
class aura_i {
public:
    virtual ~aura_i() = default;
    virtual void tick(double seconds) = 0;
};

class aura_t {
public:
    aura_t(const std::shared_ptr<actor_t>& owner, float p0, float p1);
    virtual ~aura_t() = default;
    virtual void set_params(float a, float b);

    // Where the aura's effect goes and how large: 0 when the actor is gone, -1 when it is nearly
    // transparent (alpha at most 0.25), 1 with the position and scale filled in.
    int locate(float position[3], float& scale, double& alpha) const;
    // The placement pair from the singly record of `singly_id` (or the actor's width and 0).
    void set_placement(const actor_t& actor, std::int32_t singly_id);

    std::weak_ptr<actor_t> owner;
    float placement_size = 0.0f;
    float placement_pull = 0.0f;
    bool prerun = false;
    float p0 = 0.0f, p1 = 0.0f;
};

// A particle aura: a ring every period while the actor is visible enough.
class pulse_aura_t : public aura_t, public aura_i, public advancer::node_t {
public:
    pulse_aura_t(const std::shared_ptr<actor_t>& owner, core::core_t* core, float p0, float p1, std::int32_t singly_id,
                 double period, ring_kind_t ring, std::int32_t value, float size_factor, float z_shift);
    bool advance(advancer::state_t& record) override;
    void tick(double seconds) override;
    virtual void emit(const float position[3], float a, float b, float scale);

    double period;
    double timer = 0.0;
    ring_kind_t ring;
    std::int32_t value;
    float size_factor;
    float z_shift;
};

// The resident aura: one effect of its singly record kept on the actor.
class resident_aura_t : public aura_t, public aura_i, public advancer::node_t {
public:
    resident_aura_t(const std::shared_ptr<actor_t>& owner, core::core_t* core, float p0, float p1,
                    std::int32_t singly_id);
    bool advance(advancer::state_t& record) override;
    void tick(double seconds) override;

    const singlyinf_t* singly = nullptr;
    std::unique_ptr<held_effect_t> effect;
    bool effect_registered = false;
};

// The angry aura: mark icons 1019 and 1020 in turn above the head, sized by p0.
class angry_aura_t : public aura_t {
public:
    angry_aura_t(const std::shared_ptr<actor_t>& owner, core::core_t* core, float p0, float p1);
    void set_params(float a, float b) override;
    std::shared_ptr<manpu_t> icons;
};

// The aura of a kind for the actor, or null for a kind outside 1..21.
std::shared_ptr<aura_t> make_aura(core::core_t* core, const std::shared_ptr<actor_t>& owner, std::int32_t kind,
                                  float p0, float p1);

// The auras the effects' fast-forward ticks (weak; expired entries are dropped as it walks).
std::vector<std::weak_ptr<aura_i>>& prerun_auras();
// Ticks every live pre-run aura by `seconds`, dropping expired entries.
void tick_prerun_auras(double seconds);

// Whether a pre-run aura of an inverted actor pauses (its particles are not advanced).
bool aura_paused(const aura_t& aura);

} // namespace tovel::Interface
