// The byako strike storm: falling light streaks over an area. One CByako is a streak that drops
// from its start to its end point over its flight time, drawing a beam trail with a bright head
// and shedding falling sparks; it ends in the step it lands (group 16). The beam is a
// registered effect of its own, made at the first update and not owned: it fades out after the
// landing and ends by itself. Also the storm, the single aimed strike and its impact.
// Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

class CEffectBeam;

namespace efEffect {

class CByako : public CFrameEffect {
public:
    // The creator stores a start delay in the elapsed time.
    CByako(const float* start, const float* end, float size, double flightTime, int variant);
    bool Update(double dt) override;

    bool m_done = false;
    double m_fadeTime = 0.3;
    double m_flightTime;
    float m_current[3];
    float m_start[3];
    float m_end[3];
    float m_size;
    std::int32_t m_variant;
    CEffectBeam* m_beam = nullptr;  // the trail; not owned
    bool m_started = false;

    // The fraction of the flight done at the elapsed time (1 for a flight of no time).
    double Progress() const;

private:
    void MakeBeam();
    void Spark();
};

} // namespace efEffect

// Thirty strikes over the disc of radius 20 around the point.
void SpawnByako(const float* position, float scale);
// A flash at the attacker, two streaks to the target taking `flightTime`, and the impact there.
void SpawnByakoStrike(const float* from, const float* to, float scale, int variant, double flightTime);
// Rings and an explosion at the point after the delay, in the variant's colour.
void SpawnBlastRings(const float* point, int variant, float scale, double delay);
