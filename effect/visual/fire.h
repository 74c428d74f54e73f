// Fire that travels. Each class moves an undrawn head billboard that it owns and advances
// itself (its position tween carries the motion), hands a "smoke" after-image trail with the
// same motion to billboard batching and throws smoke sparks from the head every 0.025 s of its
// own time; everything visible is drawn by billboard batching.
//   CFireShoot       a fireball shot straight or lobbed, optionally leaving two ground flames
//                    where it lands (held in its own list, not the slot table);
//   CFireBall        shot along a direction at 20 units a second until it reaches the ground;
//   CRotateFireBall  spirals outward around its start point for 3 s;
//   CFireBreath      one ray of rising flame particles (registers itself; five make a breath);
//   CFireBreath2     shot at an angle until it reaches the ground;
//   CFireBurst       flies to a point and bursts into eight streaks.
// CFireShoot, the two fire balls, CFireBreath2 and CFireBurst are left unregistered: whoever
// receives one registers it. A direction that never reaches the ground (level, upward, or a
// fire ball with no x part) keeps its first target 20 units away and a life of 1 s.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/visual2/effect_frame.h"

struct EffectSpawnRequest;

namespace efEffect {

// The head, its trail and its sparks (the fire balls' shared update and screen rectangle).
class CFireHeadEffect : public CFrameEffect {
public:
    // Group 5, left for its receiver to register.
    CFireHeadEffect();
    CFireHeadEffect(int group, int registerKind);
    ~CFireHeadEffect() override;
    // Without a head false; advances the head (false when it ends), then the sparks.
    bool Update(double dt) override;
    // The head's rectangle, 20 % smaller on every side, while the head exists.
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    double m_lifetime = 1.0;
    float m_start[3] = {0, 0, 0};
    float m_target[3] = {0, 0, 0};
    float m_size = 1.0f;
    std::uint32_t m_colour = 0xC8C85032u;
    CBillboard* m_head = nullptr;  // owned

protected:
    // Makes the head and registers its trail; the position tween is the head's motion.
    // LinearHead: a straight flight to the target with a trail without depth test, and the
    // sounds of a shot.
    void MakeHead(const TweenSlot& motion, std::uint32_t trailColour, bool trailDepthTest);
    void LinearHead();
    void Sparks(double dt, const CBillboard& from) const;
};

class CFireShoot : public CFireHeadEffect {
public:
    CFireShoot(const float* position, std::uint32_t trailColour, float speed, float duration, float arcHeight,
               bool groundFlames, double startTime, float facing, float size);
    ~CFireShoot() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    std::vector<CEffect*> m_children;  // owned ground flames, not in the slot table
};

class CFireBall : public CFireHeadEffect {
public:
    CFireBall(const float* position, std::uint32_t colour, float directionY, double startTime, float directionX,
              float size);
};

class CRotateFireBall : public CFireHeadEffect {
public:
    CRotateFireBall(const float* position, float turn, double startTime, float size);
};

class CFireBreath : public CFrameEffect {
public:
    // What the spawner sets when it builds one in place, and how it registers (kind 0: left to
    // the caller).
    CFireBreath(double lifetime, const float* start, const float* end, float size, std::uint32_t colour,
                bool smokeParticles, double startTime, int registerKind);
    bool Update(double dt) override;

    double m_lifetime;
    float m_start[3], m_end[3];
    float m_size;
    std::uint32_t m_colour;
    bool m_smokeParticles;  // particles of kind 3 when set, else 5
};

class CFireBreath2 : public CFireHeadEffect {
public:
    CFireBreath2(const float* position, std::uint32_t colour, float angle, double startTime, float facing, float size);
};

class CFireBurst : public CFireHeadEffect {
public:
    CFireBurst(const EffectSpawnRequest& request, std::uint32_t colour);
    ~CFireBurst() override;
    bool Update(double dt) override;
    void AddScreenRects(std::vector<EffectScreenRect>* rects) override;

    float m_angle;
    std::vector<CBillboard*> m_streaks;  // owned heads of the burst
};

// The arc of a fire shot: a quadratic curve from the start through the midpoint lifted by p2 to
// the target p1; it goes on past its life while it stays above y = 0.
bool TweenFireArc(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot);

} // namespace efEffect

// A fan of eight smoke sparks and an unregistered CFireShoot from the request (speed param1,
// duration param2, or param2 / 10 lobbed param2 high).
efEffect::CFireShoot* SpawnFireShoot(const EffectSpawnRequest& request, std::uint32_t colour, bool lob,
                                     bool groundFlames);
efEffect::CFireShoot* SpawnFireShootFlash(const EffectSpawnRequest& request);
// Five rays 18 degrees apart from the origin towards the target, one CFireBreath per 0.2 s of the
// duration on each ray (at least one). Colour types 1..6; others take type 1's colour.
void SpawnFireBreath(const float* origin, const float* target, float size, int colourType, double duration);
CBillboard* SpawnBreathParticle(int kind, double lifetime, const float* position, std::uint32_t colour, float size);
// An unregistered CFireBurst (g_effectMask2Spawn set while it is built when param2 is not 0,
// cleared afterwards).
efEffect::CFireBurst* SpawnFireBurst(const EffectSpawnRequest& request, std::uint32_t colour);
// An unregistered head flying `distance` along the angle, and its registered trail; the head
// is the caller's.
CBillboard* SpawnFireStreak(const float* position, std::uint32_t colour, float angle, float distance, double lifetime,
                            float size);
