// Fire bolts, fire impacts, debris and the fire storm.
#include "effect/visual/fire_storm.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/light_fade.h"
#include "effect/visual/smoke.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// More debris than any caller throws.
constexpr int kMaxDebris = 10000;

float uniform(float a, float b) { return a + (b - a) * efEffect::DrawUnit(); }

} // namespace

namespace efEffect {

// The start lies the given distance from the lowered target, along the unit vector made from the
// angle. With the storm's angle of -0.471 and distance of 30, that is about 13.6 towards negative
// x and 26.7 up. All flight fields are filled in before LinearHead is called.
CSpFire::CSpFire(double flightTime, const float* target, float size, float angle, float distance)
    : CFireHeadEffect(kEffectUpdateOnlyGroup, 1)
{
    m_lifetime = flightTime;
    m_size = size;
    m_colour = 0xC8C85032u;
    m_target[0] = target[0];
    m_target[1] = target[1];
    m_target[2] = target[2] - 1.0f;
    const float way[3] = {Sin(angle), Cos(angle), 0.0f};
    float d[3];
    NormalizeOrUp(d, way);
    for (int k = 0; k < 3; ++k)
        m_start[k] = m_target[k] + distance * d[k];
    LinearHead();
}

CSpecialFire::CSpecialFire(const float* position, float angle) : CFrameEffect(kEffectUpdateOnlyGroup), m_angle(angle)
{
    std::memcpy(m_position, position, sizeof m_position);
    m_held = MakeBody(Params(position, 100.0f, 100.0f, 0xFFFFFFFFu), 1.0);
    m_resources.AddTexture(L"explo_16");
    PlaySounds({L"ef147", L"ef148"});
}

CSpecialFire::~CSpecialFire()
{
    delete m_held;
    m_resources.Clear();
    CreateFieldFade(1.0, 1.0f, 0.0);
}

void CSpecialFire::Impact()
{
    const float* c = m_position;
    // A uniform radius crowds the impacts towards the centre, while the square root used for the
    // sprite below spreads those evenly over a disc of radius 36. Both offsets lie in the x-z
    // plane, with 9 added to z.
    const float t = 30.0f * DrawUnit();
    const float g = kTwoPi * DrawUnit();
    const float at[3] = {c[0] + t * Cos(g), c[1], c[2] + t * Sin(g) + 9.0f};
    const double life = 0.5 + 0.2 * Random01();
    const float size = 30.0f * uniform(0.2f, 0.4f);
    const float spread = 30.0f * uniform(0.4f, 0.8f);
    // m_count goes up only after this call, so the first impact has no stones and the second has
    // them. Size comes out at 6 to 12 and spread at 12 to 24.
    SpawnFireImpact(at, m_count % 2 == 1, false, life, size, spread);
    const float r = 36.0f * std::sqrt(DrawUnit());
    const float h = kTwoPi * DrawUnit();
    const float sprite_at[3] = {c[0] + r * Cos(h), c[1], c[2] + r * Sin(h) + 9.0f};
    const double sprite_life = 0.6 + 0.1 * Random01();
    SpawnExplosionSprite(sprite_at, false, sprite_life, 30.0f * uniform(0.2f, 0.4f), 0.0);
    ++m_count;
    PlayEffectSound(DrawBit() ? L"ef803" : L"ef061", 100, 0.0);
}

bool CSpecialFire::Update(double dt)
{
    // Without a held body the storm ends on its first update, by the same false that ends it at
    // 3.2 s.
    if (!m_held)
        return false;
    StepBody(*m_held, dt);
    const double e = m_elapsed;
    // The bolt and impact windows overlap from 0.8 s to 1.6 s, so they are tested separately. A
    // bolt flies for 0.8 s, so the first ones arrive as the impacts begin; the last leave just
    // before 1.6 s and are due just before 2.4 s, still within the storm's life.
    if (e < 1.6) {
        // The interval is shorter than a 60 Hz frame, so one update may have to launch more than
        // one bolt.
        const std::uint64_t bolts = Every(0.015, dt);
        for (std::uint64_t i = 0; i < bolts; ++i) {
            const float target[3] = {m_position[0] + uniform(-30.0f, 30.0f), m_position[1], m_position[2]};
            new CSpFire(0.8, target, 4.0f, m_angle, 30.0f);
        }
    }
    if (e >= 0.8 && e < 2.0) {
        const std::uint64_t impacts = Every(0.05, dt);
        for (std::uint64_t i = 0; i < impacts; ++i)
            Impact();
    }
    if (OnceAt(2.0, dt) && e - dt < 2.2)
        PlayEffectSound(L"ef077b", 100, 0.0);
    return e < 3.2;
}

void CSpecialFire::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_held)
        AppendRect(*m_held, rects);
}

} // namespace efEffect

efEffect::CSpecialFire* SpawnSpecialFire(const EffectSpawnRequest& request)
{
    const EffectViewCamera camera = CurrentEffectCamera();
    const float at[3] = {camera.at.x, camera.at.y - 6.0f, request.position[2] - 1.0f};
    // The depth offsets add up: for a request at z 10 the storm sits at 9, and CSpFire takes off
    // another 1, so the bolts fly at 8. The angle is -27 degrees in radians.
    return new efEffect::CSpecialFire(at, -0.471238941f);
}

int SpawnFireImpact(const float* position, bool stones, bool depthTest, double lifetime, float size, float spread)
{
    const float s = size, w = spread;
    BillboardParams p = Params(position, 2.0f * s, 0.0f, 0x64C86432u);
    p.pivot[1] = 1.0f;
    if (CBillboard* pillar = efEffect::SpawnChildBillboard(5, p, lifetime, L"ball_05")) {
        Grow(pillar, EaseRoot4, 0.0f, w);
        Fade(pillar, 0.0f, 0.7f);
        pillar->m_zEnable = depthTest;
    }
    if (CPrimitive* ring = SpawnPrimitiveQuickGrow(L"circle_02", position, 2.0 * lifetime, 1.7f * s, 0xFFC89664u, 5))
        ring->m_zEnable = depthTest;
    // This branch returns early, so an impact with stones gets 16 pieces of debris but neither the
    // sparks nor the closing ring.
    if (stones) {
        for (int i = 0; i < 2; ++i)
            SpawnDebrisBurst(L"stone_01", position, s, 2.5f * w, 0.1f * s, 0xFFC86432u, 2, 8, depthTest, 0.0);
        new efEffect::CExplode(position, 0.6f * s, 1.3f * s, 3.0f * s, false, 0x00C85032u, -1, depthTest, 1.0);
        return 1;
    }
    // Spark speed is relative to a spread of 18: a spread of 12 gives k = 0.67 and 24 gives 1.33.
    // Gravity and the m * d[1] term are not scaled by k.
    const float k = w / 18.0f;
    for (int i = 0; i < 8; ++i) {
        const float size_i = s * uniform(0.1f, 0.5f);
        const std::uint32_t colour = WithAlpha(0xC86432u, 140 + xorshift128_next() % 115);
        const double life = 0.8 + 0.4 * Random01();
        CBillboard* spark = efEffect::SpawnChildBillboard(5, Params(position, size_i, size_i, colour), life, L"ball_02");
        if (!spark)
            continue;
        const float m = 5.0f - 4.0f * efEffect::DrawUnit();
        float d[3];
        RandomDirection(d);
        // x and z share r1, so it changes the sideways speed without turning the spark's heading.
        const float r1 = efEffect::DrawUnit(), r2 = efEffect::DrawUnit();
        const float velocity[3] = {m * (1.0f + r1) * k * d[0], m * d[1] + 20.0f * (1.0f + r2) * k,
                                   m * (1.0f + r1) * k * d[2]};
        const float gravity[3] = {0.0f, -30.0f, 0.0f};
        Ballistic(spark, EaseLinear, velocity, gravity);
        Fade(spark, 0.0f, 0.7f);
        spark->m_zEnable = depthTest;
    }
    if (CPrimitive* ring = SpawnPrimitiveQuickGrow(L"circle_10", position, 0.7, 2.2f * s, 0x64C89664u, 5))
        ring->m_zEnable = depthTest;
    return 1;
}

bool SpawnDebrisBurst(const wchar_t* texture, const float* position, float reach, float lift, float size,
                      std::uint32_t colour, int kind, int count, bool depthTest, double startDelay)
{
    // A zero or negative count runs the loop no times and still returns true.
    const int n = std::min(count, kMaxDebris);
    const float base_alpha = static_cast<float>(colour >> 24);
    for (int i = 0; i < n; ++i) {
        float d[3];
        RandomDirection(d);
        // g is 0.2 to 1 times the reach and is used twice, as the starting distance and as the
        // outward speed, so pieces that start further out also fly faster.
        const float g = reach * (1.0f - 0.8f * efEffect::DrawUnit());
        const float at[3] = {position[0] + g * d[0], position[1] + g * d[1], position[2] + g * d[2]};
        const float s = uniform(0.3f * size, 1.5f * size);
        const float angle = kTwoPi * efEffect::DrawTurn();
        // The cap keeps the product within the alpha byte: a base of 100 varies from 70 to 130,
        // while a base of 255 could reach 331 and is held at 255.
        const float alpha = std::min(255.0f, base_alpha * uniform(0.7f, 1.3f));
        const double life = 0.8 + 0.4 * Random01();
        CBillboard* piece = efEffect::SpawnChildBillboard(
            kind, Params(at, s, s, WithAlpha(colour, static_cast<std::uint32_t>(alpha)), angle), life, texture);
        if (!piece)
            continue;
        const float r1 = efEffect::DrawUnit(), r2 = efEffect::DrawUnit();
        const float velocity[3] = {(1.0f + r1) * g * d[0], (1.0f + r2) * lift + g * d[1], (1.0f + r1) * g * d[2]};
        const float gravity[3] = {0.0f, -2.0f * lift, 0.0f};
        Ballistic(piece, EaseLinear, velocity, gravity);
        Fade(piece, 0.0f, 0.7f);
        piece->m_zEnable = depthTest;
        // A negative age delays the piece: with a delay of 0.5 it starts at -0.5 and reaches age 0
        // half a second later.
        piece->m_elapsed = -startDelay;
    }
    return true;
}
