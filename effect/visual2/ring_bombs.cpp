// The fire and ice ring bombs.
#include "effect/visual2/ring_bombs.h"

#include "effect_engine/beam.h"
#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/combo.h"
#include "effect/visual/crystal.h"
#include "effect/visual/fire_storm.h"
#include "effect/visual/ice_kit.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/explosion.h"

#include <cassert>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Two ring bombs, each a chain of effects in which a stage creates the next and then ends. The
// fire bomb draws its ring together, then starts 33 fires; each fire smoulders, launches one
// meteor and ends, and the meteor explodes when it lands. The ice bomb slides three rings
// together, then starts 32 coloured fires that only give off embers and seven ice shards timed to
// break together. Sizes and durations pass down the chain as fractions of the bomb's own, so
// changing those two values rescales the main stages. The helpers here serve both bombs, and each
// stage copies the point it is given.
const float kUp[3] = {0.0f, 1.0f, 0.0f};
constexpr float kRingTurn = 0.21991149f;  // 0.07 pi

// Whether the beam still holds its slot (it is the engine's; it ends by itself once unfed).
[[maybe_unused]] bool beam_alive(const CEffectBeam* beam)
{
    // The bounds are tested before the table is read, and the last comparison rejects a slot that
    // now holds another effect. It is called only inside an assert, so with NDEBUG nothing calls
    // it, hence the attribute.
    return beam && beam->m_slot >= 0 && static_cast<std::uint32_t>(beam->m_slot) < g_effectSlots.count &&
           g_effectSlots.entries[beam->m_slot] == beam;
}

// A flat ring of the bombs at the point raised by 0.1, turning by 0.07 pi over its life; null
// when refused.
CPrimitive* bomb_ring(const float* at, float size, std::uint32_t colour, double life)
{
    // Uses the point as it stands: the callers do the raising by 0.1 before they call.
    const BillboardParams p = Params(at, size, size, colour);
    auto* ring = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, life), L"s_ring0"));
    if (ring)
        ring->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &kRingTurn, 1);
    return ring;
}

void raised(float out[3], const float* p, float by)
{
    out[0] = p[0];
    out[1] = p[1] + by;
    out[2] = p[2];
}

// The widening ring both bombs put up at 20 % of their duration.
void widening_ring(const float* point, float S, std::uint32_t colour)
{
    // It starts at size S, the size the fire bomb's own ring has just shrunk to at that moment, so
    // the one seems to spring from the other. For S = 17 it widens to 30.6 in 0.7 s.
    float at[3];
    raised(at, point, 0.1f);
    if (CPrimitive* ring = bomb_ring(at, S, colour, 0.7)) {
        Grow(ring, EaseSqrt, 1.8f * S, 1.8f * S);
        Fade(ring, 0.0f, 0.5f);
    }
}

// A ring that keeps its colour until 20 % of its life, then turns to `to` by 50 %.
void ripen(CBillboard* ring, std::uint32_t to)
{
    const EffectColor target = EffectColor::FromARGB(to);
    // Passes four floats starting at r, so EffectColor must keep r, g, b and a next to each other
    // in that order.
    ring->m_tweens[kTweenColor].Set(TweenLerpColor, EaseLateRamp, &target.r, 4);
    Fade(ring, 0.2f, 0.9f);
}

// The common body of the embers and the smoke: a billboard that starts at a random size and angle,
// rises, drifts sideways and grows to 2.4 times its size. Null when the billboard is refused, so
// callers must test before using it. A negative startElapsed delays it.
CBillboard* drifting(const wchar_t* texture, int kind, float spread, const float* P, std::uint32_t colour, float S,
                     double lifetime, double startElapsed)
{
    const float s0 = (0.4f + 0.2f * efEffect::DrawUnit()) * S;
    const float angle = kTwoPi * efEffect::DrawUnit();
    CBillboard* b = efEffect::SpawnChildBillboard(kind, Params(P, s0, s0, colour, angle), lifetime, texture);
    if (!b)
        return nullptr;
    const float phi = kTwoPi * efEffect::DrawTurn();
    const float out = spread * efEffect::DrawUnit() * S;
    const float o[3] = {out * Cos(phi), 0.0f, out * Sin(phi)};
    // Negative, so the sideways acceleration points against the sideways velocity and bends the
    // drift back toward the middle.
    const float g = -1.3f - 0.3f * efEffect::DrawUnit();
    const auto L = static_cast<float>(lifetime);
    // Dividing velocity by the lifetime and acceleration by its square keeps the path the same
    // shape and length however long the particle lives; only its speed changes.
    const float velocity[3] = {o[0] / L, S / L, o[2] / L};
    const float acceleration[3] = {g * o[0] / (L * L), (5.0f + 3.0f * efEffect::DrawUnit()) * S / (L * L),
                                   g * o[2] / (L * L)};
    Ballistic(b, EaseLinear, velocity, acceleration);
    Grow(b, EaseLinear, 2.4f * s0, 2.4f * s0);
    Fade(b, 0.2f, 0.6f);
    b->m_zEnable = false;
    b->m_elapsed = startElapsed;
    return b;
}

// For the sixteen angles i pi / 8: a spot on the circle of radius S, then one on the circle of
// radius S / 2 (make(i, outer, point)).
template <class Make> void ring_spots(const float* point, float S, Make make)
{
    // Makes 32 calls, outer spot before inner at each angle. At i = 4 the angle is a quarter turn,
    // so the spots lie S and S / 2 along z. The point handed over is a local array, valid only
    // during the call, so the callee must copy it.
    for (int i = 0; i < 16; ++i) {
        const float a = static_cast<float>(i) * 0.39269909f;
        const float c = Cos(a), s = Sin(a);
        const float outer[3] = {point[0] + c * S, point[1], point[2] + s * S};
        make(i, true, outer);
        const float inner[3] = {point[0] + 0.5f * c * S, point[1], point[2] + 0.5f * s * S};
        make(i, false, inner);
    }
}

} // namespace

// Rises along a square root to 1 at 20 % of the life and stays there: 0.05 gives sqrt(0.25) = 0.5.
// The input must not be negative.
float EaseEarlySqrt(double x) { return static_cast<float>(std::sqrt(x / 0.2 < 1.0 ? x / 0.2 : 1.0)); }
// Zero up to 0.2, then a straight climb to 1 at 0.5, held from there on: 0.35 gives 0.5.
float EaseLateRamp(double x)
{
    if (x < 0.2)
        return 0.0f;
    const double f = (x - 0.2) / 0.3;
    return static_cast<float>(f < 1.0 ? f : 1.0);
}

// The sideways reach of 5 means up to five times the scale, before the drift bends back.
CBillboard* SpawnRisingEmber(const float* point, std::uint32_t colour, float scale, double lifetime,
                             double startElapsed)
{
    return drifting(L"ball_02", 5, 5.0f, point, colour, scale, lifetime, startElapsed);
}

CBillboard* SpawnRisingSmoke(const float* point, std::uint32_t colour, float scale, float outward, int kind,
                             double lifetime, double startElapsed)
{
    return drifting(L"smoke_00", kind, outward, point, colour, scale, lifetime, startElapsed);
}

// A thin streak that starts on a circle around the point and shoots up and slightly outward, lying
// along its own path. Null when refused.
CPrimitive* SpawnSparkStreak(const float* point, float scale, double lifetimeBase)
{
    using efEffect::DrawUnit;
    const float S = scale;
    const double life = (0.4 + 0.2 * Random01()) * lifetimeBase;
    const float w = (0.02f + 0.04f * DrawUnit()) * S;
    const float r = (0.8f + 0.8f * DrawUnit()) * S;
    const float h = 0.7f + 0.2f * DrawUnit();
    const float phi = kTwoPi * efEffect::DrawTurn();
    const float a = 0.6f + 0.4f * DrawUnit();
    const float c = Cos(phi), s = Sin(phi);
    const float A[3] = {point[0] + h * S * c, point[1], point[2] + h * S * s};
    // Clamped and rounded to a byte by hand; a draws 0.6 to 1.0, so alpha runs from 153 to 255.
    const std::uint32_t alpha = a >= 1.0f ? 255u : a <= 0.0f ? 0u : static_cast<std::uint32_t>(a * 255.0f + 0.5f);
    const BillboardParams p = Params(A, w, r, alpha << 24 | 0xFF5032u);
    auto* streak = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, life), L"effect06"));
    if (!streak)
        return nullptr;
    // Ends 1.25 times as far out as it began and 2 to 3 scales higher. With a scale of 1 and h =
    // 0.8 it goes from 0.8 to 1.0 out.
    const float B[3] = {point[0] + 1.25f * h * S * c, point[1] + (2.0f + DrawUnit()) * S, point[2] + 1.25f * h * S * s};
    MoveTo(streak, EaseLinear, B);
    // The axis is the direction of travel. With a scale of zero both ends coincide and there is no
    // direction, so straight up stands in.
    const effect_math::Vec3 d = effect_math::NormalizeOr({B[0] - A[0], B[1] - A[1], B[2] - A[2]}, {0.0f, 1.0f, 0.0f});
    streak->m_axis[0] = d.x;
    streak->m_axis[1] = d.y;
    streak->m_axis[2] = d.z;
    streak->m_alignToAxis = streak->m_faceCamera = true;
    Fade(streak, 0.2f, 0.8f);
    return streak;
}

namespace efEffect {

CCorrinBomb::CCorrinBomb(float size, double duration, const float* point)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_size(size)
{
    std::memcpy(m_point, point, sizeof m_point);
    float at[3];
    raised(at, m_point, 0.1f);
    // Starts six times too large and closes in within the first fifth of the duration: at size 17
    // and 3 s it shrinks from 102 to 17 by 0.6 s, then changes colour.
    if (CPrimitive* ring = bomb_ring(at, 6.0f * size, 0xB4286408u, duration)) {
        Grow(ring, EaseEarlySqrt, size, size);
        ripen(ring, 0xFFC86432u);
    }
}

bool CCorrinBomb::Update(double dt)
{
    const double D = m_duration;
    const float S = m_size;
    if (OnceAt(0.2 * D, dt))
        widening_ring(m_point, S, 0x50286408u);
    // The bomb's work is over at 30 % of its duration; from that step on the fires carry the
    // effect alone.
    if (!OnceAt(0.3 * D, dt))
        return true;
    ring_spots(m_point, S, [D, S](int, bool outer, const float* at) {
        // The last argument turns on the sounds, so the sixteen outer fires are heard and the
        // inner ones stay silent. Each lasts 0.3 to 0.7 of the duration, 0.9 to 2.1 s for a 3 s
        // bomb.
        new CCorrinBombFire((0.3 + 0.4 * Random01()) * D, at, 0.1f * S, false, outer);
    });
    // At 0.8 of the duration this fire outlasts the ring's, whose longest is 0.7, so the large
    // meteor from above is launched last.
    new CCorrinBombFire(0.8 * D, m_point, 0.3f * S, true, true);
    PlaySounds({L"ef063", L"ef064", L"ef077"});
    return false;
}

CCorrinBombFire::CCorrinBombFire(double duration, const float* point, float size, bool fromAbove, bool sounds)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_size(size), m_fromAbove(fromAbove),
      m_sounds(sounds)
{
    std::memcpy(m_point, point, sizeof m_point);
}

bool CCorrinBombFire::Update(double dt)
{
    const double D = m_duration;
    const float S = m_size;
    // Tests the time before this step, so the step that crosses the end still gives off its
    // embers. The fire whose meteor comes from above makes none.
    if (!m_fromAbove && m_elapsed - dt < D)
        for (std::uint64_t n = Every(0.05, dt); n > 0; --n)
            SpawnRisingEmber(m_point, 0xC8C85032u, S, 0.7, 0.0);
    // The glow lives 1 s and peaks halfway, so starting it 0.5 s early makes it brightest just as
    // the meteor is launched. That needs a duration of at least 0.5 s.
    if (OnceAt(D - 0.5, dt)) {
        float at[3];
        raised(at, m_point, 0.1f);
        const BillboardParams p = kit::Params(at, 1.4f * S, 1.4f * S, 0xFFC86432u);
        if (CBillboard* glow = AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, 1.0), L"ball_03"))
            Fade(glow, 0.5f, 0.5f);
    }
    if (m_elapsed < D)
        return true;
    SpawnDebrisBurst(L"ball_05", m_point, S, 15.0f * S, 0.3f * S, 0xC8C85032u, 5, 4, true, 0.0);
    // Hands over the place, the direction and the sound flag to a meteor 0.7 times as wide as the
    // fire's size: 1.7 gives 1.19, the centre's 5.1 gives 3.57.
    new CCorrinBombMeteo(1.0, 0.7f * S, m_point, 30.0f, m_fromAbove, m_sounds);
    return false;
}

CCorrinBombMeteo::CCorrinBombMeteo(double duration, float width, const float* point, float height, bool fromAbove,
                                   bool sounds)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_width(width), m_height(height),
      m_fromAbove(fromAbove), m_sounds(sounds)
{
    std::memcpy(m_point, point, sizeof m_point);
    auto* beam = new CEffectBeam(0xFFB47832u, true, width, 1.0f, m_tailTime);
    // A beam that got no slot is not held by the engine and must be deleted here. One that has a
    // slot belongs to the engine, and m_beam merely refers to it.
    if (beam->m_slot < 0) {
        delete beam;
    } else {
        LoadEffectTexture(beam->m_texture, L"beam_00");
        beam->m_uMin = 0.5f;
        beam->m_uMax = 0.75f;
        float first[3];
        // The first point must match where Update first places the head: at full height for a
        // meteor from above, which joins the arc at its top, and on the ground for the other.
        raised(first, m_point, fromAbove ? height : 0.0f);
        beam->AddPoint(first);
        const BillboardParams p = kit::Params(m_point, 2.0f * width, 2.0f * width, 0xDCFF3C28u);
        auto* head = new CBillboard(&p, 5, duration + m_tailTime);
        head->SetTexture(L"ball_03");
        // The fade begins at the fraction of the head's life at which the meteor lands, so the
        // head stays bright in flight and dies away over the tail time.
        const float rise = 0.0f, fall = static_cast<float>(duration / (duration + m_tailTime));
        head->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
        beam->m_heads.push_back(head);
        beam->m_zEnable = false;
        m_beam = beam;
    }
    if (sounds)
        PlaySounds({L"ef933"});
}

void CCorrinBombMeteo::Impact()
{
    const float W = m_width;
    float Q[3];
    raised(Q, m_point, 0.1f);
    SpawnPrimitiveQuickGrow(L"circle_11", Q, 0.7, 10.0f * W, 0xC8C85032u, 5);
    // The central meteor gets two glows and the large explosion, the others one smaller burst.
    // Both kinds share the ring, the debris and the landing sounds.
    if (m_fromAbove) {
        for (int i = 0; i < 2; ++i) {
            const BillboardParams p = kit::Params(Q, 1.4f * W, 1.4f * W, 0xFFC86432u);
            if (CBillboard* glow = AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, 1.1 * m_tailTime), L"ball_03"))
                Fade(glow, 0.1f, 0.8f);
        }
        new CExplosion(Q, m_sounds, 1.0f, 1, 5.0f * W);
    } else {
        new CExplode(Q, 3.0f * W, 0.0f, 3.0f * W, false, 0x8CC85032u, 1, false, 0.5);
    }
    SpawnDebrisBurst(L"stone_01", Q, 3.0f * W, 12.0f * W, W, 0xFFFFDCC8u, 2, 2, true, 0.0);
    if (m_sounds)
        PlaySounds({L"ef060", L"ef061"});
}

bool CCorrinBombMeteo::Update(double dt)
{
    const double D = m_duration;
    const double t = m_elapsed;
    // Progress through the flight, held at 1 after landing; the test of D also avoids a division
    // by zero.
    const double p = D > 0.0 && t < D ? t / D : 1.0;
    if (OnceAt(D, dt))
        Impact();
    // A meteor from above skips the first half of the flight, so it shows only the fall. Without a
    // beam there is no trail and no sparks, but the impact above still happens.
    if (m_beam && !(m_fromAbove && p < 0.5)) {
        assert(beam_alive(m_beam));
        // Half a sine wave gives the arc: with a height of 30 it is about 21 at a quarter of the
        // flight, 30 at the middle and back on the ground at the end, where it stays.
        const float head[3] = {m_point[0],
                               m_point[1] + m_height * static_cast<float>(std::fabs(std::sin(3.141592653589793 * p))),
                               m_point[2]};
        // At most 60 points a second at high frame rates. Several missed beats still add one
        // point, since only the current head position is known.
        if (Every(1.0 / 60.0, dt) > 0)
            m_beam->AddPoint(head);
        // Sparks fly only on the way down, from the top of the arc until landing.
        if (0.5 * D <= t && t < D)
            for (std::uint64_t n = Every(0.01, dt); n > 0; --n)
                SpawnSparkStreak(head, 1.8f * m_width, 0.5);
    }
    // Stays alive for the tail time after landing so that the beam keeps being fed at the point of
    // impact while its trail catches up.
    return D + m_tailTime > t;
}

CVelisseBomb::CVelisseBomb(float size, double duration, const float* point)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_size(size)
{
    std::memcpy(m_point, point, sizeof m_point);
    float centre[3];
    raised(centre, m_point, 0.1f);
    // Three rings at 60, -60 and 180 degrees, a third of a turn apart and six sizes out. They
    // slide to the centre within the first fifth of the duration, then change colour together.
    for (const float a : {1.0471976f, -1.0471976f, 3.1415927f}) {
        const float at[3] = {centre[0] + 6.0f * size * Cos(a), centre[1], centre[2] + 6.0f * size * Sin(a)};
        if (CPrimitive* ring = bomb_ring(at, size, 0x8C141450u, duration)) {
            MoveTo(ring, EaseEarlySqrt, centre);
            ripen(ring, 0xFF5032C8u);
        }
    }
}

bool CVelisseBomb::Update(double dt)
{
    const double D = m_duration;
    const float S = m_size;
    if (OnceAt(0.2 * D, dt))
        widening_ring(m_point, S, 0x64141450u);
    if (!OnceAt(0.3 * D, dt))
        return true;
    ring_spots(m_point, S, [D, S](int i, bool, const float* at) {
        // The colour follows the angle's index, so the outer and inner fire at one angle match and
        // neighbouring angles alternate.
        new CVelisseBombFire((0.3 + 0.4 * Random01()) * D, at, 0.1f * S, i % 2 ? 0xC83232C8u : 0xC85032C8u);
    });
    // The first value is the fraction of the duration at which a shard appears, the third its size
    // relative to the bomb. The bearings jump about the circle, and the large centre shard comes
    // last.
    const struct {
        double f;
        float bearing;
        float z;
        bool centre;
    } shards[] = {{0.30, 1.0471976f, 0.4f, false},  {0.36, 3.1415927f, 0.4f, false}, {0.42, -1.0471976f, 0.4f, false},
                  {0.48, 2.0943952f, 0.4f, false},  {0.54, 0.0f, 0.4f, false},       {0.62, -2.0943952f, 0.4f, false},
                  {0.82, 0.0f, 0.6f, true}};
    for (int j = 0; j < 7; ++j) {
        const auto& sh = shards[j];
        const float v[3] = {sh.centre ? 0.0f : Cos(sh.bearing), 0.0f, sh.centre ? 0.0f : Sin(sh.bearing)};
        // Adding 2 upward makes each shard lean outward from the vertical, on the side where it
        // stands. At bearing 0 it stands at -S / 2 on x with the axis (-0.45, 0.89, 0); the centre
        // shard has v = 0 and stands upright.
        const effect_math::Vec3 d = effect_math::NormalizeOr({-v[0], 2.0f - v[1], -v[2]}, {0.0f, 1.0f, 0.0f});
        const float axis[3] = {d.x, d.y, d.z};
        const float at[3] = {m_point[0] - 0.5f * S * v[0], m_point[1] - 0.5f * S * v[1], m_point[2] - 0.5f * S * v[2]};
        // Wait and lifetime add up to the full duration, so all seven shards break at the same
        // time. With 3 s, the first waits 0.9 s and lives 2.1 s, the last waits 2.46 s and lives
        // 0.54 s. The closing sounds belong to the last alone.
        auto* shard = new CCrushIce(D * (1.0 - sh.f), at, axis, sh.z * S, j == 6);
        shard->m_elapsed = -D * sh.f;
    }
    PlaySounds({L"ef063", L"ef064", L"ef077"});
    return false;
}

CVelisseBombFire::CVelisseBombFire(double duration, const float* point, float size, std::uint32_t colour)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_size(size), m_colour(colour)
{
    std::memcpy(m_point, point, sizeof m_point);
}

bool CVelisseBombFire::Update(double dt)
{
    if (m_elapsed - dt < m_duration)
        for (std::uint64_t n = Every(0.05, dt); n > 0; --n)
            SpawnRisingEmber(m_point, m_colour, m_size, 0.7, 0.0);
    // Ends without a successor; embers already given off finish their own 0.7 s.
    return m_duration > m_elapsed;
}

CCrushIce::CCrushIce(double duration, const float* point, const float* axis, float size, bool closing)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_size(size), m_closing(closing)
{
    std::memcpy(m_point, point, sizeof m_point);
    std::memcpy(m_axis, axis, sizeof m_axis);
    for (const wchar_t* name : {L"ice_00", L"cross_00", L"wind_00"})
        m_resources.AddTexture(name);
}

// Builds the crystal with its smoke, glows and crosses, once in the shard's life. If the crystal's
// mesh fails, the crystal is dropped and the rest still appears.
void CCrushIce::Burst()
{
    const float S = m_size;
    // The time left, not the full duration, because the burst comes a little after the start. The
    // crystal and the glows thus end together with the shard.
    const double L = m_duration - m_elapsed;
    EffectModelParams mp{};
    std::memcpy(mp.position, m_point, sizeof mp.position);
    mp.scale[0] = mp.scale[1] = mp.scale[2] = S;
    mp.firstColor = mp.lastColor = 0x006464C8u;
    mp.uv[2] = 2.0f;
    mp.uv[3] = 3.0f;
    auto* crystal = new CEffectModel(&mp, 5, L);
    // The low random bit picks three or four sides.
    const int segments = 3 + static_cast<int>(xorshift128_next() & 1u);
    if (!crystal->m_model.CreateSphereBand(segments, 2, 0.0f, kPi)) {
        delete crystal;
    } else {
        LoadEffectTexture(crystal->m_texture, L"ice_00");
        crystal->m_endHook = ShatterIceCrystal;
        const float glitter = 5.0f * S;
        // The range test comes before the cast because converting a float that does not fit an
        // integer is undefined; such a value, or a NaN, gives 0. A shard of size 6.8 gives 34, the
        // centre's 10.2 gives 51.
        crystal->m_hookValue = glitter >= 0.0f && glitter < 1.0e6f ? static_cast<std::int32_t>(glitter) : 0;
        crystal->m_model.SetAlphaGradient(255, -240, EaseLinear);
        const float one = 1.0f;
        crystal->m_tweens[kModelTweenAlpha].Set(TweenLerpFloat, EaseOne, &one, 1);
        const float slide[4] = {0.1f * DrawUnit(), 0.1f + 0.2f * DrawUnit(), 2.0f, 3.0f};
        crystal->m_tweens[kModelTweenUV].Set(TweenLerpVec4, EaseLinear, slide, 4);
        std::memcpy(crystal->m_axis, m_axis, sizeof m_axis);
        crystal->m_aim = true;
        // Only the length along the axis grows, to three times the size.
        const float grown[3] = {S, 3.0f * S, S};
        crystal->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseRiseSqrt15, grown, 3);
    }
    for (int i = 0; i < 2; ++i) {
        const double life = 0.7 + 0.2 * Random01();
        const float m = (0.8f + 0.4f * DrawUnit()) * 3.5f * S;
        SpawnWindSmoke(m_point, 0x78FFFFFFu, life, 0.4f * m, m, 2);
        SpawnWindSmoke(m_point, 0x78FFFFFFu, life, 0.2f * m, 0.7f * m, 2);
    }
    // Picks a random spot on the axis between the foot and three sizes up, the length the crystal
    // grows to, so the motes and crosses appear along it.
    const auto along = [this, S](float out[3]) {
        const float k = 3.0f * S * DrawTurn();
        for (int c = 0; c < 3; ++c)
            out[c] = m_point[c] + k * m_axis[c];
    };
    for (int i = 0; i < 2; ++i) {
        if (CBillboard* glow = SpawnChildBillboard(5, kit::Params(m_point, 0.6f * S, 0.6f * S, 0x406464C8u), L, L"ball_02")) {
            Fade(glow, 0.1f, 0.9f);
            glow->m_zEnable = false;
        }
        for (const std::uint32_t colour : {0xA0643296u, 0xA03232C8u}) {
            float at[3];
            along(at);
            if (CBillboard* mote = SpawnChildBillboard(5, kit::Params(at, 0.4f * S, 0.4f * S, colour), L, L"ball_02")) {
                Fade(mote, 0.1f, 0.9f);
                mote->m_zEnable = false;
            }
        }
        const double life = 1.5 + 0.7 * Random01();
        float at[3];
        along(at);
        SpawnCrossCircle(at, 0xFF6464C8u, life, (2.0f + 2.0f * DrawUnit()) * S, 0.7853982f, 0, 0.0);
    }
    // Marks the burst as done; Update neither repeats it nor ends the shard before it is set.
    m_bursts = 1;
}

bool CCrushIce::Update(double dt)
{
    if (OnceAt(0.01, dt))
        PlaySounds({L"ef376", L"ef051"});
    if (m_bursts == 0 && Every(0.01, dt) > 0)
        Burst();
    if (m_bursts == 0 || m_elapsed < m_duration)
        return true;
    if (m_closing) {
        PlaySounds({L"ef095", L"ef376"});
        // Larger shards add layers of sound: 0.6 brings in the second and 0.8 the third.
        if (m_size >= 0.6f)
            PlaySounds({L"ef806"});
        if (m_size >= 0.8f)
            PlaySounds({L"ef803"});
    }
    return false;
}

} // namespace efEffect

void SpawnFireRingBomb(const float* position)
{
    const float chant[3] = {position[0], position[1] + 4.0f, position[2]};
    // The chant starts 4 above the point at the same moment as the bomb. Both objects run on their
    // own from here, so no pointer is kept.
    new efEffect::CAria(chant, 10.0f, 0xFFC86432u, 0xFFC85032u, 0xFFC83232u, 0.8);
    new efEffect::CCorrinBomb(17.0f, 3.0, position);
}

void SpawnIceRingBomb(const float* position)
{
    const float chant[3] = {position[0], position[1] + 4.0f, position[2]};
    new efEffect::CAria(chant, 10.0f, 0xFF6464C8u, 0xFF3232C8u, 0xFF5032C8u, 0.8);
    // Same size and duration as the fire bomb, so the two keep the same pace: rings joined at 0.6
    // s, fires lit at 0.9 s.
    new efEffect::CVelisseBomb(17.0f, 3.0, position);
}
