// The last curse: a dark curse that gathers at a point on a clock of its own that runs twice as
// fast as the engine's. Dark-blue motes stream in, a core swells, swirling blades rise, then three
// collapsing tubes, a flat blast with an explosion of smoke and a black screen fade; it ends at its
// own time 6.5 (3.25 s). It draws nothing itself (group 16) and owns nothing. Beside it the musical
// note, one bouncing note of a 4 x 4 sheet. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

struct EffectSpawnRequest;

namespace efEffect {

class CLastCurse : public CFrameEffect {
public:
    // Registered at the end of the slot table (kind 5), at the request's point, size scale / 10.
    explicit CLastCurse(const EffectSpawnRequest& request);
    bool Update(double dt) override;

    std::int32_t m_phase = 0;
    float m_position[3];
    float m_size;

private:
    void Tube();
    void Blast();
};

} // namespace efEffect

// One note of the "musical01" sheet (cell n mod 4, n / 4) that hops to a point up to a size above
// or below and back twice while it pulses.
void SpawnMusicalNote(const float* point, int note, float size);
// The note near the request's point, on the side of smaller z; its cell from param1 (negative: one
// of the first twelve at random; at most the last cell).
void SpawnMusicalNoteNear(const EffectSpawnRequest& request);
constexpr int kMusicalNoteLastCell = 15;
