// Short strike effects of knife and sword hits: a wind swirl around the attacker with a delayed
// burst in front of it (the burst class draws nothing itself, group 16, owns nothing and ends
// after its one update), three hit flashes strung along a slash line on the screen, a four-armed
// smoke spiral in the camera plane, the skill hit with smoke, and the sparks that knife bursts
// throw. Also the tween that swings a billboard about its point by moving its pivot on a circle.
// Game thread only.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "effect_engine/tween.h"
#include "effect/visual2/effect_frame.h"

namespace efEffect {

class CKnifeSkill04 : public CFrameEffect {
public:
    CKnifeSkill04(const float* point, float size);
    bool Update(double dt) override;

    float m_point[3];
    float m_size;
};

} // namespace efEffect

// The pivot slot (two floats): the start pivot holds two angles, p1 a radius pair; the pivot
// runs on the circle (r sin theta, -r cos theta) with both eased from the first to the second.
bool TweenPolarPivot(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);

// The swirl at the point and the burst 0.15 s later, 0.8 x size ahead along the facing angle.
void SpawnKnifeSkill04(const float* point, float size, float facing);
// Three hit flash sets along the slash line of angle phi turned toward the camera; returns the
// delay (0.025 s) its callers give what they make next.
double SpawnTripleHitFlash(const float* point, std::uint32_t colour1, std::uint32_t colour2, float size, float angle);
void SpawnSlashSmokeSpiral(const float* point, float size, float angle);
void SpawnSkillHitSmoke(const float* point, float size);
// The knife burst at the point: rings, the sounds, a sparkle, more rings, hit streaks and sparks.
void SpawnKnifeBurst(const float* point, float size, std::initializer_list<const wchar_t*> sounds);
// The knife burst's 32 sparks around the point, each starting up to 0.2 s late.
void SpawnKnifeSparks(const float* point, std::uint32_t colour, float size);
// The turn of the current camera (yaw, then pitch about its right axis, then roll about its
// view axis) applied to the screen-plane vector (x, y, 0).
void CameraPlaneVector(float out[3], float x, float y);
