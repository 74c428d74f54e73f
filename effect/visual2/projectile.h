// A thrown missile flying from a start over an apex to an end point along two quadratic pieces
// that meet at the apex: an arrow, a kunai, a shuriken or a rock drawn as a model, or one of four
// thrown objects drawn as a sprite of the "throw" sheet. It turns its nose along the flight, spins
// about its own axis and, by variant, plays launch sounds, leaves a sparkle trail or explodes on
// arrival; the others rest 0.2 s at the end. It draws itself (group 5 for the glowing arrow,
// else 0) and owns its sprite and its reference to the model. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

class D3DObject;

namespace efEffect {

class CProjectile : public CFrameEffect {
public:
    // Variants: 0 arrow, 1 glowing arrow, 2 exploding arrow, 3 kunai, 4 shuriken, 5 rock, 6 to 9
    // sprites of the "throw" sheet (7 explodes); any other value flies with no picture.
    CProjectile(int variant, const float* start, const float* apex, const float* end, float scale, double flightTime);
    ~CProjectile() override;
    bool Update(double dt) override;
    bool Draw() override;

    // p = min(elapsed / flight time, 1); a flight time of 0 or less counts as arrived.
    float Progress() const;
    // The path point and the unit direction at progress p (the direction of a piece is taken
    // from its own formula also past its end).
    void PathAt(float p, float point[3], float direction[3]) const;

    std::int32_t m_variant;
    double m_flightTime;
    float m_start[3], m_apex[3], m_end[3];
    float m_scale;
    D3DObject* m_model = nullptr;
    float m_lift = 0.0f;
    float m_world[16] = {};  // row-major, translation in 12..14
    CBillboard* m_sprite = nullptr;

private:
    void Arrive();
    void Trail(const float* direction);
};

} // namespace efEffect

// A glowing arrow flying straight from start to end (scale times 1.5).
void SpawnGlowArrow(const float* start, const float* end, float scale, double flightTime);
// The character-texture reduction ("CharReduce") the thrown pictures load with: 1 / 2^setting of
// their size (0 or below: whole). The shell hands the setting in with the scene's own copy.
void SetThrowSheetReduction(int setting);
// The apex of a thrown shot: the midpoint of start and end raised by the height.
void ArcApex(float apex[3], const float* start, const float* end, float height);
