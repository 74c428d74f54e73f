// The machine-gun shot.
#include "effect/visual2/machine_gun.h"

#include "effect_engine/effect_random.h"
#include "effect_engine/effect_sound.h"
#include "effect_engine/spawn_request.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual2/skill_hit.h"

#include <cmath>

namespace efEffect {

using namespace kit;

// Builds a rapid-fire shot in two parts: SpawnMachineGunShot fires off the muzzle pieces and
// forgets them, then returns a CMachineGun that the caller must drive. The constructor makes a
// streak body that only this object holds, and a bullet glow spawned as a child and not kept.
// Update steps the streak by hand, and AddScreenRects reads the rectangle it has reached by then.
CMachineGun::CMachineGun(const float* position, float length, double duration, double start, float direction,
                         float height)
    : CFrameEffect(5, 0), m_duration(duration), m_direction(direction)
{
    m_elapsed = start;
    BillboardParams streak = Params(position, 0.0f, height, 0xC8FFFFFFu);
    // Shifting the pivot against the facing keeps one edge at the muzzle, so the growing width
    // extends only the way the shot flies.
    streak.pivot[0] = -direction;
    m_streak = MakeBody(streak, duration);
    Grow(m_streak, EaseLinear, length, height);
    CBillboard* glow = SpawnChildBillboard(5, Params(position, height, 0.25f * height, 0xC8C86432u), duration,
                                           L"ball_03");
    if (glow) {
        const float to[3] = {position[0] + direction * length, position[1], position[2]};
        MoveTo(glow, EaseLinear, to);
        Fade(glow, 0.1f, 0.9f);
        glow->m_zEnable = false;
    }
    PlayEffectSound(L"ef044", 100, 0.0);
}

CMachineGun::~CMachineGun()
{
    delete m_streak;
    m_streak = nullptr;
}

bool CMachineGun::Update(double dt)
{
    if (!m_streak)
        return false;
    // The shot ends when its own time is up, or earlier if stepping the streak reports false.
    if (m_elapsed >= m_duration)
        return false;
    return StepBody(*m_streak, dt);
}

void CMachineGun::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (!m_streak || !rects)
        return;
    float r[4];
    m_streak->GetRect(r);
    // The rectangle is left, top, right, bottom with y upwards. For (0, 10, 40, 0), h is 2, so the
    // top drops to 8 and the bottom rises to 2. Facing right then pulls the right edge in to 20;
    // facing left moves the left edge to 20 instead.
    const float h = 0.2f * (r[1] - r[3]);
    r[1] -= h;
    r[3] += h;
    if (m_direction >= 0.0f)
        r[2] -= (r[2] - r[0]) / 2.0f;
    else
        r[0] += (r[2] - r[0]) / 2.0f;
    rects->push_back({r[0], r[1], r[2], r[3]});
}

} // namespace efEffect

efEffect::CMachineGun* SpawnMachineGunShot(const EffectSpawnRequest& request)
{
    using namespace efEffect;
    using namespace efEffect::kit;
    const float* p = request.position;
    const float s = request.scale;
    for (const wchar_t* texture : {L"hit1", L"shine_00"}) {
        const float angle = DrawUnit() * kTwoPi;
        CBillboard* flash = SpawnChildBillboard(5, Params(p, 0.0f, 0.0f, 0xFFFF5032u, angle), 0.25, texture);
        if (!flash)
            continue;
        Grow(flash, EaseRoot4, s, s);
        Fade(flash, 0.2f, 0.65f);
        flash->m_zEnable = false;
    }
    for (int i = 0; i < 5; ++i) {
        // Sparks live 0.25 to 0.35 s, so they last at least as long as the flashes.
        const double life = Random01() * 0.1 + 0.25;
        const float size = DrawUnit() * 0.1f + 0.1f;
        SpawnBallSpark(p, 0xC8C85032u, life, s, size, false);
    }
    if (CBillboard* glow = SpawnChildBillboard(5, Params(p, 3.0f * s, 3.0f * s, 0x46C85032u), 0.25, L"ball_02")) {
        Fade(glow, 0.05f, 0.7f);
        glow->m_zEnable = false;
    }
    // A length that is not finite would carry the bullet glow to no point at all.
    const float length = std::isfinite(request.param1) ? request.param1 : 0.0f;
    return new CMachineGun(p, length, 0.25, request.start_time, request.rotation[0], 0.25f * s);
}
