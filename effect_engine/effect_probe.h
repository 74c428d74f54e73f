// What the test build's driver may ask of the live effects: what is live and where it stands on
// the screen, the effect passes hidden or shown, and a watch on the next effect that spawns. The
// running game answers these only when it was started for a test driver. Main thread only.
#pragma once

#include <cstdint>

// Writes one log line an effect in the slot table (its class, draw group and the screen point of
// the place it shows, "-" when it has none) and returns how many effects it wrote. Under a
// billboard manager, one more line for each class of effect that made some of its billboards:
// "effect:   N billboards of <class> group G screen X,Y|-", the point the centre of those that
// stand in front of the camera. An effect that ends in its first update (a damage number) shows
// only through these lines.
std::uint32_t LogLiveEffects();

// While hidden, the hosts' effect passes draw nothing; the effects still advance.
void SetEffectPassesShown(bool shown);
bool EffectPassesShown();

// Watches the next effect that spawns and draws: the effects live now do not count; with
// `placed_only`, neither do effects that stand at no point of the field. A billboard made by an
// effect that stands at a point counts as that effect drawn (a damage number's digits).
void WatchNextEffect(bool placed_only = false);
// Stops the watch.
void StopEffectWatch();
// Called once a presented frame while a watch runs: true in the frame in which the watched
// effect has been drawn in `frames` frames; false before and after.
bool WatchedEffectDrawnFrames(unsigned frames);

// Called by the draw pass for each effect it draws, and by a billboard manager for each billboard
// it draws (no-ops unless a watch runs).
void NoteEffectDrawn(const class CEffect* effect);
void NoteBillboardDrawn(const class CBillboard* billboard);
// Called as an effect or a billboard goes away.
void ForgetWatchedEffect(const class CEffect* effect);
void ForgetWatchedBillboard(const class CBillboard* billboard);
