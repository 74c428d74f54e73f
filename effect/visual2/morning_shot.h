// The morning shot, a comic heavy blow: a frying pan drops from 40 units above onto the point in
// half a second and lands with a burst of rings, balls and streaks and, 0.12 s later, a rebound
// burst, after which it ends (group 16; the pan is an ordinary billboard, nothing owned). Also
// the small impacts beside it. Game thread only.
#pragma once

#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CMorningShot : public CFrameEffect {
public:
    CMorningShot(const float* point, float size);
    bool Update(double dt) override;

    double m_duration = 0.5;  // the fall
    float m_point[3];
    float m_size;

private:
    void Burst() const;
};

} // namespace efEffect

// A heart that pops up and grows, with a pink glow.
void SpawnHeartPop(const float* point, float size);
// A small blue hit flash at a random angle with its sound.
void SpawnBlueSparkHit(const float* point, float size);
// A blue spinning hit with its sounds.
void SpawnBlueRotateHit(const float* point, float size);
// Twelve hit flashes in three widening waves around the point.
void SpawnStarburstHits(const float* point, float scale);
