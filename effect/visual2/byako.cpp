// The byako strike storm.
#include "effect/visual2/byako.h"

#include "effect_engine/beam.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual2/explosion.h"
#include "effect/visual2/galaxy.h"

#include <cassert>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Builds light streaks that fly between two points and the flashes, rings and explosions timed to
// meet them. A streak makes its beam in its first update, then feeds it one point per step while
// shedding sparks, and on landing it gives the beam's head a finite life and ends. The spawn
// functions create everything at once and order it in time by storing negative elapsed times, so
// the delays must agree with the flight times. The variant number picks matching colours for
// streak, flash and impact, with green for numbers not listed.
const float kUp[3] = {0.0f, 1.0f, 0.0f};

struct StreakColours {
    std::uint32_t beam, head, spark;
};

// Variants 1, 4, 5 and 7 have their own set and the rest share green. The sets are static, so the
// returned reference stays valid after the call.
const StreakColours& streak_colours(int variant)
{
    static const StreakColours red{0xC8B42828u, 0x78FF3C28u, 0xA0B45050u};
    static const StreakColours yellow{0xC88C8C28u, 0x78C8C828u, 0xA08C8C50u};
    static const StreakColours violet{0xC87828B4u, 0x78B43CFFu, 0xA07850B4u};
    static const StreakColours blue{0xC82828C8u, 0x783C3CFFu, 0xA05050C8u};
    static const StreakColours green{0xC828A028u, 0x7828DC28u, 0xA050A050u};
    switch (variant) {
    case 1: return red;
    case 4: return yellow;
    case 5: return violet;
    case 7: return blue;
    default: return green;
    }
}

// Compares the registry entry in the beam's slot with the pointer itself, since a slot number
// alone would also match a different effect stored there. It is used only inside asserts, hence
// the attribute for builds where those vanish.
[[maybe_unused]] bool beam_alive(const CEffectBeam* beam)
{
    return beam && beam->m_slot >= 0 && static_cast<std::uint32_t>(beam->m_slot) < g_effectSlots.count &&
           g_effectSlots.entries[beam->m_slot] == beam;
}

// Accepts null, so the result of a spawn that may be refused can be passed straight in.
void later(CBillboard* b, double delay)
{
    if (b)
        b->m_elapsed = -delay;
}

} // namespace

namespace efEffect {

CByako::CByako(const float* start, const float* end, float size, double flightTime, int variant)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_flightTime(flightTime), m_size(size), m_variant(variant)
{
    std::memcpy(m_current, start, sizeof m_current);
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_end, end, sizeof m_end);
}

// With a flight time of 0.1, an elapsed time of 0.05 gives 0.5. The value is not capped and passes
// 1 after the landing.
double CByako::Progress() const
{
    // A flight of no time (or less) has landed at once: 0 / 0 would never reach 1.
    return m_flightTime > 0.0 ? m_elapsed / m_flightTime : 1.0;
}

// Sizes follow from w = 0.7 x size: a streak of size 2 has w = 1.4, a beam width of 2.24 and a
// head 8.4 across.
void CByako::MakeBeam()
{
    const StreakColours& c = streak_colours(m_variant);
    const float w = 0.7f * m_size;
    auto* beam = new CEffectBeam(c.beam, false, 1.6f * w, 1.0f, m_fadeTime);
    // A negative slot means the beam was not registered. It is deleted here and m_beam stays null,
    // which Update tests before each use; the streak then still flies and sheds sparks.
    if (beam->m_slot < 0) {
        delete beam;
        return;
    }
    LoadEffectTexture(beam->m_texture, L"beam_00");
    beam->m_uMin = 0.0f;
    beam->m_uMax = 0.25f;
    beam->AddPoint(m_current);
    BillboardParams p = Params(m_current, 6.0f * w, 6.0f * w, c.head);
    p.uv[1] = 0.5f;
    p.uv[2] = 0.5f;
    // The head gets a practically endless life because the landing time is not fixed here; Update
    // replaces it with a finite one at the landing.
    auto* head = new CBillboard(&p, 5, 3.4028235e38);
    head->SetTexture(L"par01");
    head->m_zEnable = false;
    // Update finds the head again as m_heads[0], so it has to stay the first entry.
    beam->m_heads.push_back(head);
    beam->m_zEnable = false;
    m_beam = beam;
}

void CByako::Spark()
{
    const StreakColours& c = streak_colours(m_variant);
    const double life = 0.4 + 0.2 * Random01();
    const float k = (1.0f + 2.0f * DrawUnit()) * m_size;
    // Alpha falls between 100 and 159.
    const std::uint32_t alpha = 100u + xorshift128_next() % 60u;
    const float phi = kTwoPi * DrawTurn();
    const float r = 3.0f * DrawUnit() * m_size;
    const float at[3] = {m_current[0] + r * Cos(phi), m_current[1], m_current[2] + r * Sin(phi)};
    CBillboard* spark = SpawnChildBillboard(5, Params(at, k, k, WithAlpha(c.spark, alpha)), life, L"ball_02");
    if (!spark)
        return;
    const float below[3] = {at[0], at[1] - (8.0f + 4.0f * DrawUnit()) * m_size, at[2]};
    MoveTo(spark, EaseSquare, below);
}

bool CByako::Update(double dt)
{
    // The beam is made here and not in the constructor, so a streak that is still waiting out its
    // start delay has no trail yet.
    if (!m_started) {
        m_started = true;
        MakeBeam();
    }
    const double e = m_elapsed;
    const double x = Progress();
    if (!m_done && x < 1.0) {
        const auto f = static_cast<float>(x);
        for (int c = 0; c < 3; ++c)
            m_current[c] = m_start[c] + (m_end[c] - m_start[c]) * f;
    } else {
        // m_done is still false only in the landing step, so the head's fade is set up once.
        if (!m_done && m_beam && !m_beam->m_heads.empty() && m_beam->m_heads[0]) {
            assert(beam_alive(m_beam));
            CBillboard* head = m_beam->m_heads[0];
            head->m_lifetime = e + m_fadeTime;
            // The fade starts at the landing, written as a fraction of the new life. Landing at
            // 0.1 s with a fade of 0.3 s gives a life of 0.4 s and a fall at 0.25.
            const float rise = 0.0f, fall = static_cast<float>(e / (e + m_fadeTime));
            head->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
        }
        m_done = true;
        // A step usually overshoots the flight time, so the position is set to the exact end point
        // instead of being interpolated.
        std::memcpy(m_current, m_end, sizeof m_current);
    }
    // Runs after the position is updated, so the landing step still adds the end point and the
    // trail reaches the target.
    if (m_beam) {
        assert(beam_alive(m_beam));
        m_beam->AddPoint(m_current);
    }
    // At most one spark per update, even when a long step covers several intervals of 1/45 s.
    if (Every(1.0 / 45.0, dt) > 0)
        Spark();
    return !m_done;
}

} // namespace efEffect

void SpawnByako(const float* position, float scale)
{
    using efEffect::DrawUnit;
    const float s = scale;
    for (int i = 0; i < 30; ++i) {
        const float theta = kTwoPi * DrawUnit();
        // The square root spreads the strikes evenly over the disc; a plain draw would crowd them
        // at the centre.
        const float r = 20.0f * std::sqrt(DrawUnit());
        const float P[3] = {position[0] + r * Cos(theta), position[1], position[2] + r * Sin(theta)};
        const float Q[3] = {P[0] + 5.0f, P[1] + 20.0f, P[2]};
        // Strikes follow each other by 0.075 s, so the last one (i = 29) begins at 2.175 s.
        const double step = 0.075 * i;
        const BillboardParams bp = Params(P, 0.0f, 0.0f, 0xF0C85032u);
        if (CBillboard* ball = efEffect::AdoptChild(new CPrimitive(&bp, 5, false, kUp, 0, 2.0), L"ball_05")) {
            const float to[2] = {7.0f * s, 7.0f * s}, fraction = 0.5f;
            ball->m_tweens[kTweenSize].Set(TweenVec2LerpFraction, EaseLinear, to, 2, &fraction, 1);
            Fade(ball, 0.5f, 0.95f);
            ball->m_elapsed = -step;
        }
        // The ball on the ground has 1 s to itself before the two streaks start. They fly for 0.1
        // s, which is why the explosion below waits 1.1 s: changing one of these numbers means
        // changing the others.
        for (int k = 0; k < 2; ++k)
            (new efEffect::CByako(Q, P, 2.0f * s, 0.1, 1))->m_elapsed = -(1.0 + step);
        // Only every second strike is heard, 15 of the 30.
        if (i % 2 == 0)
            PlaySounds({L"ef044", L"ef082", L"ef933"}, 1.0 + step);
        (new efEffect::CExplosion(P, i % 3 == 0, 0.3f, 1, 8.0f * s))->m_elapsed = -(1.1 + step);
    }
    for (int j = 0; j < 3; ++j)
        PlaySounds({L"ef077", L"ef147", L"ef148"}, 0.9 * j);
    PlaySounds({L"ef104"});
}

// The scale reaches only the impact; the flashes and the two streaks have fixed sizes. The flight
// time is passed on as the impact's delay, so rings and explosion appear as the streaks land.
void SpawnByakoStrike(const float* from, const float* to, float scale, int variant, double flightTime)
{
    struct FlashColours {
        std::uint32_t burst, glow, edge;
    };
    // The green default stays in place for variants the switch does not list. The cases must stay
    // in step with streak_colours and SpawnBlastRings, or flash, streak and impact will differ in
    // colour.
    FlashColours c{0xC864FA14u, 0x64FA14u, 0x145014u};
    switch (variant) {
    case 1: c = {0xC8C86432u, 0xC86432u, 0xC83232u}; break;
    case 4: c = {0xC8969632u, 0x969632u, 0x502814u}; break;
    case 5: c = {0xC8C86496u, 0xC86496u, 0x28143Cu}; break;
    case 7: c = {0xC86464C8u, 0x6464C8u, 0x3232C8u}; break;
    default: break;
    }
    for (int i = 0; i < 3; ++i) {
        SpawnHitBurst(from, c.burst, 0.1f, 13.499999f, 0, 1.0, 0.07 * i);
        SpawnShineFlash(from, c.glow, 18.75f, c.edge, 0.2, 0.07 * i);
    }
    for (int k = 0; k < 2; ++k)
        new efEffect::CByako(from, to, 1.2f, flightTime, variant);
    PlaySounds({L"ef044", L"ef082", L"ef933"});
    SpawnBlastRings(to, variant, scale, flightTime);
}

void SpawnBlastRings(const float* point, int variant, float scale, double delay)
{
    std::uint32_t ring = 0x6464FA14u;
    switch (variant) {
    case 1: ring = 0x64C86432u; break;
    case 4: ring = 0x64969632u; break;
    case 5: ring = 0x64C86496u; break;
    case 7: ring = 0x646464C8u; break;
    default: break;
    }
    // Two coloured rings start 0.08 s apart, the first together with the white ring of twice their
    // size and the explosion.
    for (int i = 0; i < 2; ++i)
        later(SpawnPrimitive(L"circle_11", point, 0.4, 3.0f * scale, ring, nullptr), 0.08 * i + delay);
    later(SpawnPrimitive(L"circle_04", point, 0.4, 6.0f * scale, 0x64FFFFFFu, nullptr), delay);
    (new efEffect::CExplosion(point, true, 1.0f, variant, scale))->m_elapsed = -delay;
}
