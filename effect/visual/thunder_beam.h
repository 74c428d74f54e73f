// Lightning of the planet spark:
//   CThunderBeam         two beams winding outward from a centre as a double spiral while bolts
//                        crackle between recent spiral points and sparks flicker along the arms;
//                        it draws its beams itself (group 5) and lives until they have faded;
//   CThunderBomb         a 0.7 s ball of lightning: runs in random arcs, bolts and flickering
//                        balls thrown outward (group 16);
//   CPlanetThunderSpark  a 3.2 s sequence: four spiral beams 0.2 s apart, then two bombs and two
//                        explosions at 1.4 s; the spawner builds it in place.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/visual2/effect_frame.h"

class CEffectBeam;

namespace efEffect {

class CThunderBeam : public CFrameEffect {
public:
    CThunderBeam(const float* position, float beamWidth, float radius, float phase, std::uint8_t bolt,
                 std::uint8_t untextured, double duration);
    ~CThunderBeam() override;
    bool Update(double dt) override;
    bool Draw() override;

    // The two arm points of the spiral at a time (o held to 1 at the end).
    void ArmsAt(double time, float arm1[3], float arm2[3]) const;

    CEffectBeam* m_beams[2] = {nullptr, nullptr};  // owned, kept out of the slot table
    double m_duration;
    float m_position[3];
    float m_beamWidth;
    float m_radius;
    float m_phase;
    std::uint8_t m_bolt;
    std::uint8_t m_untextured;
    std::uint8_t m_done = 0;

private:
    void ArmsOf(float o, float radius, float arm1[3], float arm2[3]) const;
    // One lightning tick at ts; true once the sparks have reached the spiral's end.
    bool Lightning(double ts);
};

class CThunderBomb : public CFrameEffect {
public:
    CThunderBomb(float size, const float* position);
    bool Update(double dt) override;

    double m_duration = 0.7;
    float m_position[3];
    float m_size;
};

class CPlanetThunderSpark : public CFrameEffect {
public:
    // What the spawner sets: start time, position, and how it registers (0: left to the caller).
    CPlanetThunderSpark(double startTime, const float* position, int registerKind);
    ~CPlanetThunderSpark() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    CBillboard* m_held = nullptr;  // owned; measures the screen area only
    float m_position[3];
    std::int32_t m_count = 0;      // spiral beams made, at most 4
};

} // namespace efEffect
