// Drain beams and rising motes.
#include "effect/visual2/drain.h"

#include "effect_engine/beam.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/resources.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"

#include <cassert>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Whether the beam still holds its slot (it ends by itself once its trail and glow are gone).
[[maybe_unused]] bool beam_alive(const CEffectBeam* beam)
{
    // The sign is tested before the cast and the range before the lookup, so a beam without a slot
    // never indexes the table. Only an assert calls this, hence the attribute for builds where
    // asserts vanish.
    return beam && beam->m_slot >= 0 && static_cast<std::uint32_t>(beam->m_slot) < g_effectSlots.count &&
           g_effectSlots.entries[beam->m_slot] == beam;
}

// Ticks of 1 / rate in (t - dt, t].
bool crosses(double t, double dt, double perSecond)
{
    // With t = 0.06, dt = 0.016 and 60 a second, the floors are 3 and 2, so a tick was crossed. A
    // long step that passes several ticks still answers once.
    return std::floor(t * perSecond) - std::floor((t - dt) * perSecond) > 0.0;
}

void spawn_drains(int count, const float* start, const float* target, float size, double rate,
                  const efEffect::DrainColours& colours, double delay)
{
    for (int i = 0; i < count; ++i) {
        // One delay serves both drain and sound, so they start together: a delay of 1 gives 1.0,
        // 1.1 and 1.2 s.
        const double d = delay + 0.1 * i;
        auto* drain = new efEffect::CDrain(start, target, size, rate, colours);
        drain->m_elapsed = -d;
        PlayEffectSound(L"ef048", 100, d);
    }
}

void closing_sounds(double delay)
{
    PlayEffectSound(L"ef098", 100, delay);
    PlayEffectSound(L"ef103", 100, delay);
}

} // namespace

namespace efEffect {

// Beam, head and spark colours in that order; the three palettes share the alphas 200, 120 and
// 160.
const DrainColours kDrainBlue{0xC82828B4u, 0x78283CFFu, 0xA05050B4u};
const DrainColours kDrainMagenta{0xC8B428B4u, 0x78FF3CFFu, 0xA0B450B4u};
const DrainColours kDrainGreen{0xC828B428u, 0x7828FF3Cu, 0xA050B450u};

CDrain::CDrain(const float* start, const float* target, float size, double rate, const DrainColours& colours)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_rate(rate), m_colours(colours)
{
    std::memcpy(m_head, start, sizeof m_head);
    std::memcpy(m_target, target, sizeof m_target);
    float d[3];
    RandomDirection(d);
    // Folding y upward and adding at least 2 makes the launch steep whatever was drawn: at size
    // 0.3 y is at least 2.6 before normalising, so the head never sets off sideways or down.
    d[1] = std::fabs(d[1]) + 2.0f + 2.0f * size;
    const effect_math::Vec3 n = effect_math::NormalizeOr({d[0], d[1], d[2]}, {0, 1, 0});
    m_launch[0] = n.x;
    m_launch[1] = n.y;
    m_launch[2] = n.z;
}

// Called from Update until it succeeds. m_beam is set last, so a non-null pointer means a beam
// complete with its texture, first point and head glow.
bool CDrain::MakeBeam()
{
    auto* beam = new CEffectBeam(m_colours.beam, true, 1.12f * m_size, 1.0f, m_fadeTime);
    // A beam that got no slot isn't held by the engine, so it must be deleted here.
    if (beam->m_slot < 0) {
        delete beam;
        return false;
    }
    LoadEffectTexture(beam->m_texture, L"beam_00");
    beam->m_uMin = 0.0f;
    beam->m_uMax = 0.25f;
    beam->m_zEnable = false;
    beam->AddPoint(m_head);
    BillboardParams p = Params(m_head, 4.2f * m_size, 4.2f * m_size, m_colours.head);
    // Picks one quarter of the texture: the first half in u and the second half in v.
    p.uv[0] = 0.0f;
    p.uv[1] = 0.5f;
    p.uv[2] = 0.5f;
    p.uv[3] = 1.0f;
    // The glow goes into the beam's head list instead of being registered as a child. Its lifetime
    // is practically endless because the flight time isn't known yet; Update sets the real one on
    // arrival.
    auto* glow = new CBillboard(&p, 5, 3.4028235e38);
    glow->SetTexture(L"par01");
    beam->m_heads.push_back(glow);
    m_beam = beam;
    return true;
}

void CDrain::Spark()
{
    const double life = Random01() * 0.2 + 0.4;
    const float k = (DrawUnit() * 2.0f + 1.0f) * m_size;
    const float a = DrawTurn() * kTwoPi;
    // No square root here, so sparks gather towards the head instead of filling the disc evenly.
    const float r = DrawUnit() * 3.0f * m_size;
    const float at[3] = {m_head[0] + Cos(a) * r, m_head[1], m_head[2] + Sin(a) * r};
    CBillboard* spark = SpawnChildBillboard(5, Params(at, k, k, m_colours.spark), life, L"ball_02");
    if (!spark)
        return;
    // The fall is 8 to 12 times the size: 2.4 to 3.6 units at size 0.3.
    const float below[3] = {at[0], at[1] - (DrawUnit() * 4.0f + 8.0f) * m_size, at[2]};
    MoveTo(spark, EaseSquare, below);
}

bool CDrain::Update(double dt)
{
    // Without a beam the step is skipped and tried again next time; the clock runs on meanwhile,
    // so a late start steers harder at once.
    if (!m_beam && !MakeBeam())
        return true;
    assert(beam_alive(m_beam));
    // The flight runs on a clock scaled by the rate: at rate 2 the steering is complete after half
    // a second.
    const double tau = m_rate * m_elapsed;
    const float toward[3] = {m_target[0] - m_head[0], m_target[1] - m_head[1], m_target[2] - m_head[2]};
    const float dist = effect_math::Length({toward[0], toward[1], toward[2]});
    // A drain onto its own start has no way to go: the fixed fallback axis stands in.
    const effect_math::Vec3 v = effect_math::NormalizeOr({toward[0], toward[1], toward[2]}, {0, 1, 0});
    const float t = tau < 1.0 ? static_cast<float>(tau) : 1.0f;
    if (!m_arrived) {
        // 60 dt is the longest step the head can take. Once the target is that near, the head is
        // put onto it below, so it can't overshoot and circle.
        if (static_cast<double>(dist) > 60.0 * dt) {
            const float step = static_cast<float>(60.0 * dt);
            // Blends launch into pursuit. At t = 0 the head moves at 36 units a second along the
            // launch direction; at t = 0.5 it adds 30 towards the target to 18 along the launch;
            // from t = 1 it flies straight at 60.
            m_head[0] += (v.x * t + m_launch[0] * 0.6f * (1.0f - t)) * step;
            m_head[1] += (v.y * t + m_launch[1] * 0.6f * (1.0f - t)) * step;
            m_head[2] += (v.z * t + m_launch[2] * 0.6f * (1.0f - t)) * step;
        } else {
            if (!m_beam->m_heads.empty() && m_beam->m_heads[0]) {
                CBillboard* glow = m_beam->m_heads[0];
                // Must happen before the drain ends, as the glow would otherwise keep its endless
                // lifetime. At rate 1 with arrival at 1.2, the lifetime becomes 1.5 and the fade
                // starts at 0.8 of it, which is now.
                glow->m_lifetime = tau + m_fadeTime;
                const float rise = 0.0f, fall = static_cast<float>(tau / (tau + m_fadeTime));
                glow->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
            }
            m_arrived = true;
            std::memcpy(m_head, m_target, sizeof m_head);
        }
    }
    if (crosses(tau, dt, 60.0))
        m_beam->AddPoint(m_head);
    if (crosses(tau, dt, 45.0))
        Spark();
    // The arrival step is the last: it may still add a point and a spark, then the drain goes and
    // leaves the beam to fade by itself.
    return !m_arrived;
}

} // namespace efEffect

void SpawnDrainBlue(const float* start, const float* target, float scale)
{
    spawn_drains(3, start, target, 0.3f * scale, 1.0, efEffect::kDrainBlue, 0.0);
    PlayEffectSound(L"ef104", 100, 0.0);
}

void SpawnDrainMagenta(const float* start, const float* target, float scale)
{
    spawn_drains(3, start, target, 0.3f * scale, 1.0, efEffect::kDrainMagenta, 0.0);
    PlayEffectSound(L"ef104", 100, 0.0);
}

void SpawnDrainBlueDelayed(const float* start, const float* target, float scale, double delay)
{
    spawn_drains(3, start, target, 0.3f * scale, 1.0, efEffect::kDrainBlue, delay);
    closing_sounds(delay);
}

void SpawnDrainMagentaDelayed(const float* start, const float* target, float scale, double delay)
{
    spawn_drains(3, start, target, 0.3f * scale, 1.0, efEffect::kDrainMagenta, delay);
    closing_sounds(delay);
}

void SpawnDrainGreenDelayed(const float* start, const float* target, float scale, double delay)
{
    spawn_drains(3, start, target, 0.3f * scale, 1.0, efEffect::kDrainGreen, delay);
    closing_sounds(delay);
}

void SpawnDrainToCaster(const float* position, float scale, float yaw, float across, float up)
{
    // yaw is a plain factor on the x offset, not an angle: across 5 with yaw -1 starts 5 units to
    // the -x side.
    const float start[3] = {position[0] + across * yaw, position[1] + up, position[2]};
    spawn_drains(6, start, position, 0.15f * scale, 2.0, efEffect::kDrainMagenta, 0.0);
    closing_sounds(0.0);
}

void SpawnRisingMotes(const float* position, std::uint32_t colour, float scale, int kind)
{
    const std::uint32_t a = colour >> 24;
    // The division is in integers: alpha 200 gives 40000 / 255 = 156, and 60 % of that is cut to
    // 93.
    const auto alpha = static_cast<std::uint32_t>(static_cast<double>((a * a) / 255u) * 0.6);
    const std::uint32_t mote = WithAlpha(colour, alpha);
    for (int i = 0; i < 120; ++i) {
        const float angle = efEffect::DrawTurn() * kTwoPi;
        const float r = std::sqrt(efEffect::DrawUnit()) * scale;
        const float at[3] = {position[0] + Cos(angle) * r, position[1], position[2] + Sin(angle) * r};
        const float m = (efEffect::DrawUnit() * 0.2f + 0.2f) * scale;
        CBillboard* b = efEffect::SpawnChildBillboard(kind, Params(at, m, 2.0f * m, mote), 1.0, L"ball_02");
        // One refused mote doesn't stop the rest.
        if (!b)
            continue;
        const float top[3] = {at[0], at[1] + (efEffect::DrawUnit() * 0.25f + 1.0f) * scale, at[2]};
        MoveTo(b, EaseLinear, top);
        Fade(b, 0.1f, 0.7f);
        // The starts are 0.01 s apart, so the last mote appears at 1.19 s and the cloud is gone at
        // 2.19 s.
        b->m_elapsed = -0.01 * i;
    }
    PlayEffectSound(L"ef077b", 100, 0.0);
}

void SpawnRisingMotesDefault(const float* position, float scale) { SpawnRisingMotes(position, 0xC8643296u, scale, 5); }
