// Fills the host table of graphics/effect_host.h with the effect engine's operations, so that
// hosts below the effects (a core's 3D layer, the script process) advance and draw them. The
// program calls it once at start-up and RemoveEffectHost before it releases the device.
#pragma once

void InstallEffectHost();
// Releases every effect and empties the table.
void RemoveEffectHost();

// The function the hosts' begin runs after the draw context's Begin to hand the effect lights to
// the device; the effect lights install it when the first light is made. Null runs nothing.
void SetEffectLightApplier(void (*apply)());
// What the hosts' begin runs: the draw context's Begin, then the effect lights.
void BeginEffectFrame();
