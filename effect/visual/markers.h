// Markers their owners keep, move, recolour and fade through the CEffect setters until they take
// them out: none ends by itself (each update returns true) and all are update-only controllers
// of group 16, made unregistered for the owner to register.
//   CCircleTrap    a ring marker on the ground with rising balls; it starts with one second of
//                  history so that it shows pieces from its first frame;
//   CTwinkle       grey crosses that rise and twinkle;
//   CMagicBarrier  a sphere of "mag_deff" sparks;
//   CEncount       four streams of balls (its alpha is not consulted).
// Alpha 0 pauses the first three; a masked step of 0 makes nothing in any. Game thread only.
#pragma once

#include <cstdint>

#include "effect_engine/resources.h"
#include "effect/visual2/point_effect.h"

namespace efEffect {

class CCircleTrap : public CPointEffect {
public:
    CCircleTrap(const float* position, float size);
    bool Update(double dt) override;

    EffectResources m_resources;
    std::int32_t m_kind = 5;

private:
    void StepCircleTrap(double elapsed, double dt);
    // The colour's RGB with the alpha byte trunc(floor(A a / 255) f).
    std::uint32_t Faded(float f) const;
};

class CTwinkle : public CPointEffect {
public:
    CTwinkle(const float* position, float size);
    bool Update(double dt) override;

    EffectResources m_resources;
};

class CMagicBarrier : public CPointEffect {
public:
    // What the spawner sets when it builds one in place, and how it registers.
    CMagicBarrier(const float* position, float size, std::uint32_t colour, int alpha, int mode, int registerKind);
    bool Update(double dt) override;

    std::int32_t m_mode;  // 6: a colour whose RGB is 0 shows white
};

class CEncount : public CPointEffect {
public:
    CEncount(const float* position, float size, int alpha, int registerKind);
    // Keeps no colour.
    void SetColor(std::uint32_t argb) override;
    bool Update(double dt) override;
};

} // namespace efEffect

efEffect::CTwinkle* CreateTwinkle(const float* position, float size);
// One spark of the barrier, started at the elapsed time given.
CBillboard* SpawnBarrierSpark(const efEffect::CMagicBarrier& barrier, double startElapsed);
