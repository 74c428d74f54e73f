// A conjured spear (or sword): shown at the caster, it rises to a point behind and above it,
// hovers, then shoots to its target, drawn as an animated sprite strip that lies along its flight
// line and turns about it toward the camera. It owns that sprite (never registered): it advances
// and draws it itself (group 2, appended to the slot table) and deletes it with itself. A burning
// spear trails smoke from its ignition time on and sets a fire where it lands; a plain one ends
// with a hit flash; launch rings flare when it leaves its hover point. Also the recipes of single
// spears, fans, rains and barrages. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

class CPRSprite;

namespace efEffect {

class CFireSpear : public CFrameEffect {
public:
    CFireSpear(const wchar_t* texture, const float* start, const float* hover, const float* target, float length,
               float impactSize, int ringCount, double riseTime, double hoverTime, double flightTime,
               double ignitionTime);
    ~CFireSpear() override;
    bool Update(double dt) override;
    bool Draw() override;
    // One launch ring burst at the hover point after the delay.
    void SpawnLaunchRings(double delay, std::uint32_t colour) const;
    // The point at a fraction x of the duration.
    void PathAt(float x, float out[3]) const;

    double m_duration;
    double m_ignitionTime;
    float m_riseEnd;
    float m_hoverEnd;
    float m_start[3];
    float m_hover[3];
    float m_target[3];
    float m_direction[3];  // from the hover point to the target
    float m_length;
    float m_impactSize;    // 0 or less: nothing at the landing
    std::int32_t m_ringCount;
    bool m_burning;
    CPRSprite* m_sprite = nullptr;  // owned

private:
    // The trail's emissions for the multiples of its period the previous step crossed.
    void Smoke(float x, double step);
    void Land();
};

} // namespace efEffect

// A quick spear from the spawn point over a hover point behind and above it to the target; the
// caller gets the spear.
efEffect::CFireSpear* SpawnThrownSpear(const wchar_t* texture, const float* spawn, const float* target);
// Id 440's spear: from the spawn point through the same kind of hover point.
void SpawnPlainSpear(const float* spawn, const float* target);
// Nine burning spears fanned out behind the caster, catching fire together.
void SpawnFireSpearFan(const float* spawn, const float* target, float scale);
// Thirty spears and swords dropping around the spawn point.
void SpawnSpearRain(const float* spawn, float scale);
// Sixty spears and swords from behind the caster onto the area around the target.
void SpawnSpearBarrage(const float* spawn, const float* target, float scale);
