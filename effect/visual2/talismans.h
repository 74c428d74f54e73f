// Paper talismans that fly and draw themselves: each effect owns its talisman picture (never
// registered), advances it on the effect's own clock (standing still while the effect is masked
// out), draws it under the identity world with lighting off and deletes it with itself (group 2,
// appended to the slot table).
//   CDovraneGourai  flies to a point high above the target crackling with sparks, spins up there
//                   and calls down lightning at its arrival;
//   CDovraneAttack  lies flat and flies straight to the target;
//   CDovraneHold    faces the camera, spins three turns on the way to a point above the target
//                   and sets off glows, rings and smoke there;
//   CDovraneSexy    a pink talisman that spins as it flies, nothing on arrival.
// Also the recipes of their ids. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

// What the talisman effects share: the owned picture, its step and its draw.
class CTalismanEffect : public CFrameEffect {
public:
    CTalismanEffect();
    ~CTalismanEffect() override;
    bool Draw() override;

    CBillboard* m_talisman = nullptr;  // owned

protected:
    // Advances the picture by the step the effect is given when its mask meets the engine's (0
    // otherwise) and returns that step; dt when there is no picture.
    double StepTalisman(double dt);
    // The picture of kind 2: a lying primitive or a camera-facing billboard, "fuda", fading in
    // and out over the life.
    void MakeTalisman(bool lying, const float* at, float width, float height, float angle, std::uint32_t colour,
                      double lifetime);
    void PlaceTalisman(const float* at, float angle);
};

class CDovraneGourai : public CTalismanEffect {
public:
    CDovraneGourai(const float* start, const float* end, float baseAngle, double flightTime, double holdTime,
                   float size);
    bool Update(double dt) override;
    // The point at a fraction x of the duration.
    void PathAt(float x, float out[3]) const;

    double m_duration;
    float m_flightEnd;
    float m_start[3];
    float m_end[3];
    float m_size;
    float m_baseAngle;

private:
    void Strike();
};

class CDovraneAttack : public CTalismanEffect {
public:
    CDovraneAttack(const float* start, const float* end, float angle, double duration, float size);
    bool Update(double dt) override;

    double m_duration;
    float m_start[3];
    float m_end[3];
    float m_size;
};

class CDovraneHold : public CTalismanEffect {
public:
    CDovraneHold(const float* start, const float* end, float baseAngle, double flightTime, double holdTime, float size);
    bool Update(double dt) override;

    double m_duration;
    double m_flightTime;
    double m_holdTime;
    float m_flightEnd;
    float m_start[3];
    float m_end[3];
    float m_size;
    float m_baseAngle;

private:
    void Arrive();
};

class CDovraneSexy : public CTalismanEffect {
public:
    CDovraneSexy(const float* start, const float* end, double duration);
    bool Update(double dt) override;

    double m_duration;
    float m_start[3];
    float m_end[3];
    float m_size = 1.0f;
    float m_baseAngle = 0.0f;
};

} // namespace efEffect

// The facing of the talisman ids: a quarter turn toward the larger of the level offsets (x wins
// a tie), pi or 0 along z.
float TalismanFacing(const float* from, const float* to);
// Id 451: seven talismans to a hexagon and its centre 12 units up over the target.
void SpawnTalismanThunder(const float* spawn, const float* target, float scale);
// Id 454: one flat talisman straight to the target.
void SpawnTalismanAttack(const float* spawn, const float* target);
// Id 449: six spinning talismans to a hexagon 3 units up over the target.
void SpawnTalismanHold(const float* spawn, const float* target, float scale);
// Id 450: three pink talismans and a double swirl of hearts around the point.
void SpawnDovraneCharm(const float* point, float scale);
