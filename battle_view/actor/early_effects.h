// The effects a battle draws, made as the battle is made (while its loading screen and caption
// show) instead of at their first use: each effect the battle's effect tables name (its units'
// singly effects and projectiles), the damage, healing and miss numbers and the puppets' smoke is
// made once, silent, at a point nobody sees, and ended at once. What they loaded (their textures
// and models) stays with the battle, and so does every effect resource the battle loads later:
// the first attack and each effect's first frame find their pictures loaded, and a later use
// does not load them again. All is given back when the battle goes.
//
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class EffectResources;

namespace tovel::Interface {

// The effect ids a battle may spawn: those of the singly and projectile tables (appearances and
// ids without a recipe left out) and the number pop-ups, each once, in that order.
std::vector<std::int32_t> battle_effect_ids();

// What the early making did.
struct early_effects_t {
    std::size_t effects = 0;   // makers run
    std::size_t textures = 0;  // textures kept
    std::size_t objects = 0;   // models kept
    double seconds = 0;
};

// Runs each maker with the effect sounds silent, updates what they registered twice without
// time (what an effect makes in its first update loads too), keeps in `keep` what the effect
// resources handed out meanwhile, deletes every effect that was not live before and puts the
// program's random state back. A maker deletes what the spawner hands back unregistered.
early_effects_t make_effects_early(const std::vector<std::function<void()>>& makers, EffectResources& keep);

// The battle's own: makes battle_effect_ids() and the puppets' smoke early into a keeper that
// stays the effect resources' keeper while it lives; the entry goes into the battle's kept list.
// Logs what it made.
std::shared_ptr<void> make_battle_effects_early();

// Chains make_battle_effects_early onto the battle-made hook (after what it does already).
void install_battle_effects_early();

} // namespace tovel::Interface
