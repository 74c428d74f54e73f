// Upper hits, twinkle bursts, thrusts and the blows built from a request.
#include "effect/visual/upper_hit.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/thunder.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/lightning_volt.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual/smoke.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Builds blows out of short-lived child effects. Four frame effects emit billboards, tubes and
// smaller bursts from Update, on timers measured against m_elapsed, until Update returns false.
// The two upper hits share one templated update and differ in the callable that places a
// CTwinkleBom along the trail. The request builders at the end run once per call, and the larger
// ones call a smaller one for part of their picture. A part is held back by writing a negative
// m_elapsed right after it is created.
constexpr float kDegree = 0.017453292f;
constexpr float kSparkTurn = 0.62831855f;
// More twinkle bursts than any slash asks for.
constexpr int kMaxSlashTwinkles = 1000;

// A smoke puff column started 0.2 s into its life (no drift, 0.012 s, spread 1).
void started_smoke(const float* at, float size, std::uint32_t colour)
{
    auto* smoke = new efEffect::CSmoke(at, size, colour, nullptr, 0.012, 1.0f, 0.0f);
    smoke->m_elapsed = 0.2;
}


// The spark streaks of an upper hit for one 0.01 s tick.
void upper_sparks(const float* p, float base, std::uint32_t rgb, float turn)
{
    const float c = efEffect::DrawUnit();
    // Squaring crowds the draws towards 0, so streaks gather around turn. A draw of 0 gives no
    // extra turn and full length; a draw of 1 gives 36 degrees to one side and 0.6 of the length.
    const float cc = c * c;
    const float length = (1.0f - 0.4f * cc) * (1.6f + efEffect::DrawUnit()) * 1.6f * base;
    const float width = (0.002f + 0.018f * efEffect::DrawUnit()) * length;
    const std::uint32_t colour = WithAlpha(rgb, 160 + xorshift128_next() % 80);
    const float angle = ((xorshift128_next() & 1u) ? -kSparkTurn : kSparkTurn) * cc + turn;
    const double life = 0.4 + 0.1 * Random01();
    SpawnSparkRay(p, colour, life, length, width, angle, 2.7f + 0.5f * efEffect::DrawUnit());
}

// The update of both upper hits: a twinkle burst every 0.05 s at the trail's progress m (the
// hit ends with the first whose m reaches 1), and spark streaks until 0.25 s.
template <class Twinkle>
bool upper_update(const float* position, double t, double dt, std::uint32_t& count, Twinkle twinkle, float base,
                  std::uint32_t rgb, float turn)
{
    const std::uint64_t trail = EveryCount(0.05, t, dt);
    for (std::uint64_t i = 0; i < trail; ++i) {
        // t - dt is the time at the start of this step, and count is kept by the caller between
        // steps; both feed m. At t - dt = 0.10 with count 2, m = 2 * (0.10 + 0.10) = 0.4. Bursts
        // made within one long step share t - dt and lie 0.1 apart.
        const float m = static_cast<float>(2.0 * ((t - dt) + count * 0.05));
        float at[3] = {position[0], position[1], position[2]};
        twinkle(m, at);
        // Tested after the twinkle, so the burst that reaches the end of the trail is still made.
        // Returning here skips the sparks of this step.
        if (m >= 1.0f)
            return false;
        ++count;
    }
    if (t - dt < 0.25) {
        const std::uint64_t sparks = EveryCount(0.01, t, dt);
        for (std::uint64_t i = 0; i < sparks; ++i)
            upper_sparks(position, base, rgb, turn);
    }
    return true;
}

// Twelve white streaks of the request's blows.
void white_streaks(const float* base, float angle, float lengthBase, double lifeBase, double lifeSpread, bool sideOnX,
                   float offsetX, double delaySpread)
{
    for (int i = 0; i < 12; ++i) {
        const float length = (1.6f + efEffect::DrawUnit()) * lengthBase;
        const float width = (0.002f + 0.018f * efEffect::DrawUnit()) * length;
        const std::uint32_t colour = WithAlpha(0x00FFFFFFu, 160 + xorshift128_next() % 80);
        const double life = lifeBase + lifeSpread * Random01();
        // The start point lies on a disc with u as its radius factor: horizontal when sideOnX is
        // set, otherwise upright in the y-z plane. u is used without a square root, so the starts
        // crowd towards the centre.
        const float u = efEffect::DrawUnit();
        const float b = kTwoPi * efEffect::DrawUnit();
        const float at[3] = {base[0] + offsetX + (sideOnX ? 3.0f * u * Cos(b) : 0.0f),
                             base[1] + (sideOnX ? 0.0f : 3.0f * u * Sin(b)),
                             base[2] + (sideOnX ? 3.0f * u * Sin(b) : 3.0f * u * Cos(b))};
        CBillboard* streak = SpawnSparkRay(at, colour, life, length, width, angle, 2.7f + 0.5f * efEffect::DrawUnit());
        const double delay = delaySpread * Random01();
        if (streak)
            streak->m_elapsed = -delay;
    }
}

// Common body of the burst and the streaks builder, which differ in angle and smoke. yaw acts as a
// side factor: 1 with 25 degrees turns the streaks by 0.436 rad and starts them 1.5 along +x; -1
// flips the sign of both.
void upper_burst(const EffectSpawnRequest& r, float degrees, bool smoke)
{
    const float s = r.scale, yaw = r.rotation[0];
    const float p[3] = {r.position[0], r.position[1] + 0.3f, r.position[2]};
    SpawnTubeEffectEx(p, 0x506464C8u, 3.0f * s, 0x64C85032u, 0, 1.0f, 0.4);
    if (CEffectModel* second = SpawnTubeEffectEx(p, 0x506464C8u, 3.0f * s, 0x64C85032u, 0, 1.0f, 0.4))
        second->m_elapsed = -0.07;
    if (smoke) {
        const float at[3] = {p[0], p[1] + 0.125f * s, p[2]};
        started_smoke(at, 0.8f * s, 0xA0F0F0F0u);
    }
    const float th = yaw * degrees * kDegree;
    white_streaks(p, th, (1.0f - 0.4f * th) * 1.6f * 0.35f * s, 0.4, 0.1, true, 1.5f * yaw, 0.2);
    PlaySounds({L"ef061", L"ef933"});
}

} // namespace

namespace efEffect {

CTwinkleBom::CTwinkleBom(const float* position, float size, std::uint32_t colour, float spread, double life)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_life(life), m_size(size), m_colour(colour), m_spread(spread)
{
    std::memcpy(m_position, position, sizeof m_position);
}

bool CTwinkleBom::Update(double dt)
{
    // Update runs many times, and m_started keeps the two flashes to its first run.
    if (!m_started) {
        m_started = true;
        for (int i = 0; i < 2; ++i) {
            const float angle = kTwoPi * DrawUnit();
            CBillboard* flash = SpawnChildBillboard(
                5, Params(m_position, 0.5f * m_size, 0.5f * m_size, m_colour, angle), m_life, L"explo_00");
            if (!flash)
                continue;
            Grow(flash, EaseSqrt, m_size, m_size);
            Fade(flash, 0.2f, 0.7f);
            flash->m_zEnable = false;
        }
    }
    // The three factors are 0.6, 0.15 and 0.9 at float precision. With a life of 0.4 s the sparks
    // begin at 0.24 s, come in batches of 20 per 0.06 s tick, and the burst ends at about 0.36 s.
    if (m_elapsed >= m_life * 0.6000000238) {
        const std::uint64_t ticks = Every(m_life * 0.15000000596, dt);
        for (std::uint64_t t = 0; t < ticks; ++t) {
            for (int i = 0; i < 20; ++i) {
                float d[3];
                RandomDirection(d);
                // The square root pushes the reach outwards, so fewer sparks sit near the centre.
                // Start and target share d and reach: a spark starts at 0.5 of the reach and
                // drifts to 0.9 along one straight line.
                const float reach = std::sqrt(DrawUnit()) * m_spread;
                const float k = (0.05f + 0.35f * DrawUnit()) * m_size;
                const float at[3] = {m_position[0] + 0.5f * reach * d[0], m_position[1] + 0.5f * reach * d[1],
                                     m_position[2] + 0.5f * reach * d[2]};
                CBillboard* spark =
                    SpawnChildBillboard(5, Params(at, 0.5f * k, 0.5f * k, m_colour), 0.6 * m_life, L"ball_02");
                if (!spark)
                    continue;
                Grow(spark, EaseSqrt, k, k);
                const float to[3] = {m_position[0] + 0.9f * reach * d[0], m_position[1] + 0.9f * reach * d[1],
                                     m_position[2] + 0.9f * reach * d[2]};
                MoveTo(spark, EaseLinear, to);
                Fade(spark, 0.1f, 0.7f);
                spark->m_zEnable = false;
            }
        }
    }
    return m_elapsed < m_life * 0.8999999762;
}

// Makes the impact at once: ring, thrown balls and sounds, with smoke for a rising blow alone. The
// trail is left to Update. facing is multiplied into distances and angles, so a value other than
// +1 or -1 would stretch them.
CUpperHitEx::CUpperHitEx(const float* position, float facing, float size, bool up, bool variant)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_facing(facing), m_size(size), m_up(up), m_variant(variant)
{
    std::memcpy(m_position, position, sizeof m_position);
    SpawnBillboardQuickGrow(L"circle_11", position, 0.7, 3.0f * size, variant ? 0xC8C86432u : 0xC8643296u, 5);
    if (up) {
        const float at[3] = {position[0], position[1] + 0.125f * size, position[2]};
        started_smoke(at, size, 0xA0F0F0F0u);
    }
    SpawnImpactBalls(position, 0.5f * size, 0.25f * size, variant ? 0xC86432u : 0x643296u,
                     size * facing * (up ? 0.7f : 1.0f), up ? 1.0f : -1.0f, false);
    PlaySounds({L"ef073", L"ef060", L"ef061", L"ef064", L"ef933"});
}

bool CUpperHitEx::Update(double dt)
{
    // Sideways travel at m = 1. A rising blow stays steep, 0.55 of the size across against 1.5 up;
    // a falling one goes 1.5 both ways.
    const float side = m_facing * m_size * (m_up ? 0.55f : 1.5f);
    return upper_update(m_position, m_elapsed, dt, m_twinkleCount, [&](float m, float at[3]) {
        // The square root lets the height run ahead of the side step, which bends the trail: at m
        // = 0.25 it has half its height but a quarter of its sideways travel. max keeps a negative
        // m out of the root.
        const float rise = std::sqrt(std::max(0.0f, m)) * 1.5f * m_size;
        at[0] += side * m;
        at[1] += m_up ? rise : -rise;
        const float w = (0.75f - 0.4f * m) * m_size;
        new CTwinkleBom(at, w, m_variant ? 0x80C84146u : 0x80964B96u, 1.1f * w, 0.4);
    }, 0.35f * m_size, m_variant ? 0xC84146u : 0x964B96u, (m_up ? 20.0f : 140.0f) * m_facing * kDegree);
}

CUpperHitEx2::CUpperHitEx2(const float* position, float size, bool variant)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_variant(variant)
{
    std::memcpy(m_position, position, sizeof m_position);
    SpawnBillboardQuickGrow(L"circle_11", position, 0.7, 10.0f * size, variant ? 0xC86464C8u : 0xC8C86432u, 5);
    const float at[3] = {position[0], position[1] + size / 3.0f, position[2]};
    started_smoke(at, 2.0f * size, 0xA0C8C8C8u);
    SpawnImpactBalls(position, size, 0.5f * size, variant ? 0x6464C8u : 0xC86432u, 0.0f, 1.0f, false);
    PlaySounds({L"ef073", L"ef060", L"ef061", L"ef803", L"ef064", L"ef077"});
}

bool CUpperHitEx2::Update(double dt)
{
    return upper_update(m_position, m_elapsed, dt, m_twinkleCount, [&](float m, float at[3]) {
        // The height follows m itself, not its root, so equal steps of m climb equally, up to 3 *
        // m_size at m = 1. The bursts shrink on the way from 1.5 to 0.7 of m_size.
        at[1] += 3.0f * m_size * m;
        const float w = (1.5f - 0.8f * m) * m_size;
        new CTwinkleBom(at, w, m_variant ? 0x804641C8u : 0x80C84146u, 1.1f * w, 0.4);
    }, 0.7f * m_size, m_variant ? 0x4641C8u : 0xC84146u, 0.0f);
}

// direction is expected to have length 1. It goes unnormalised into the offsets, while the tubes
// and rings get a normalised axis, so another length would shift the parts without changing where
// they point.
CHitThrust2::CHitThrust2(const float* position, const float* direction, bool variant, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_variant(variant)
{
    std::memcpy(m_position, position, sizeof m_position);
    std::memcpy(m_direction, direction, sizeof m_direction);
    for (const wchar_t* name : {L"ball_02", L"explo_00", L"circle_11", L"effect06", L"effect09"})
        m_resources.AddTexture(name);
    PlaySounds({L"ef704", L"ef933"});
}

namespace {

// A tube along the thrust's direction; null when its mesh cannot be built.
CEffectModel* thrust_tube(const float* at, const float* scale, std::uint32_t colour, const float* uv, int segments,
                          float top, float bottom, const wchar_t* texture, double life, const float* direction)
{
    EffectModelParams mp{};
    std::memcpy(mp.position, at, sizeof mp.position);
    std::memcpy(mp.scale, scale, sizeof mp.scale);
    mp.firstColor = mp.lastColor = colour;
    std::memcpy(mp.uv, uv, sizeof mp.uv);
    auto* tube = new CEffectModel(&mp, 5, life);
    // Without a mesh the tube is deleted here, so callers have just a null to check. On success
    // they set tweens on the tube and never delete it.
    if (!tube->m_model.CreateTube(segments, top, bottom)) {
        delete tube;
        return nullptr;
    }
    LoadEffectTexture(tube->m_texture, texture);
    NormalizeOrUp(tube->m_axis, direction);
    tube->m_aim = true;
    tube->m_zEnable = false;
    return tube;
}

// Expects a tube returned by thrust_tube, whose mesh exists. The gradient is built from opaque
// colours, and the transparency goes into the start colours instead. TravellingTube passes a
// colour whose alpha byte is 0 and relies on this call to set 150 and 100.
void gradient(CEffectModel& tube, std::uint32_t fromRgb, std::uint32_t toRgb, std::uint32_t firstAlpha,
              std::uint32_t lastAlpha)
{
    const EffectColor a = EffectColor::FromARGB(0xFF000000u | fromRgb), b = EffectColor::FromARGB(0xFF000000u | toRgb);
    tube.m_model.SetColorGradient(&a.r, &b.r, EaseLinear);
    tube.m_start.firstColor = WithAlpha(tube.m_start.firstColor, firstAlpha);
    tube.m_start.lastColor = WithAlpha(tube.m_start.lastColor, lastAlpha);
}

void envelope(CEffectModel& tube, float rise, float fall, EaseFn ease)
{
    tube.m_tweens[kModelTweenAlpha].Set(TweenEnvelope, ease, &rise, 1, &fall, 1);
}

} // namespace

// The cones start 2.25 behind the position and keep a length of 3 whatever m_size is; their width
// grows from 0 to twice m_size. A false return makes Update end the thrust, though the first cone
// may already have been made.
bool CHitThrust2::Cones()
{
    const float at[3] = {m_position[0] - 2.25f * m_direction[0], m_position[1] - 2.25f * m_direction[1],
                         m_position[2] - 2.25f * m_direction[2]};
    for (int i = 0; i < 2; ++i) {
        const float scale[3] = {0.0f, 3.0f, 0.0f};
        const float uv[4] = {0.0f, 0.01f, 2.0f, 1.0f};
        CEffectModel* cone = thrust_tube(at, scale, m_variant ? 0xFF87CDEBu : 0xFFFF6446u, uv, 16, 0.1f, 1.4f,
                                         L"effect06", 0.3, m_direction);
        if (!cone)
            return false;
        const float grown[3] = {2.0f * m_size, 3.0f, 2.0f * m_size};
        cone->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, grown, 3);
        const float turn = (i == 0 ? 1.0f : -1.0f) * DrawUnit() * kPi / 4.0f;
        cone->m_tweens[kModelTweenAngle].Set(TweenLerpFloat, EaseLinear, &turn, 1);
        envelope(*cone, 0.3f, 0.4f, EaseLinear);
        gradient(*cone, 0xFFFFFFu, m_variant ? 0x3232C8u : 0xC83232u, 100, 100);
    }
    return true;
}

void CHitThrust2::TravellingTube(double t)
{
    const float g = static_cast<float>(std::min(1.0, t / 0.35));
    const float at[3] = {m_position[0] + 3.0f * m_size * g * m_direction[0],
                         m_position[1] + 3.0f * m_size * g * m_direction[1],
                         m_position[2] + 3.0f * m_size * g * m_direction[2]};
    const float scale[3] = {0.0f, 2.0f, 0.0f};
    const float uv[4] = {0.0f, 0.01f, 6.0f, 1.0f};
    CEffectModel* tube = thrust_tube(at, scale, m_variant ? 0x6464C8u : 0xC86432u, uv, 20, 0.4f, 1.0f, L"effect06",
                                     0.225, m_direction);
    if (!tube)
        return;
    tube->m_angle = tube->m_start.angle = kTwoPi * DrawUnit();
    const float wide = std::sqrt(std::max(0.0f, 1.0f - g)) * 2.0f * m_size;
    const float grown[3] = {wide, 2.0f, wide};
    tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, grown, 3);
    envelope(*tube, 0.35f, 0.4f, EaseLinear);
    gradient(*tube, 0xFFFFFFu, 0x1E91FFu, 150, 100);
}

// Makes one tube and one ring. The tube starts as wide as m_size with no length and is pulled to
// six times m_size while its width goes to 0, so it thins into a line. The ring is tried even if
// the tube fails.
void CHitThrust2::StretchingTube()
{
    const float scale[3] = {m_size, 0.0f, m_size};
    const float uv[4] = {0.0f, 0.01f, 3.0f, 0.8f};
    const std::uint32_t colour = m_variant ? 0xFF87CDEBu : 0xFFFF6446u;
    CEffectModel* tube = thrust_tube(m_position, scale, colour, uv, 16, 1.0f, 1.0f, L"effect01", 0.2, m_direction);
    if (tube) {
        tube->m_angle = tube->m_start.angle = kTwoPi * DrawUnit();
        const float long_[3] = {0.0f, 6.0f * m_size, 0.0f};
        tube->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, long_, 3);
        const float window[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        tube->m_tweens[kModelTweenUV].Set(TweenLerpVec4, EaseSqrt, window, 4);
        envelope(*tube, 0.3f, 0.6f, EaseLinear);
        const std::uint32_t ends = m_variant ? 0x87CDEBu : 0xC85032u;
        gradient(*tube, ends, ends, 50, 100);
    }
    BillboardParams p = Params(m_position, 0.0f, 0.0f, m_variant ? 0x646464C8u : 0x64C89664u);
    auto* ring = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, true, m_direction, 0, 0.4), L"circle_11"));
    if (ring) {
        NormalizeOrUp(ring->m_axis, m_direction);
        ring->m_alignToAxis = true;
        Grow(ring, EaseSqrt, 1.3f * m_size, 1.3f * m_size);
        Fade(ring, 0.2f, 0.3f);
        ring->m_zEnable = false;
    }
    // Counted even when a spawn fails, so Update reaches its limit of four regardless.
    ++m_ringCount;
}

bool CHitThrust2::Update(double dt)
{
    const double t = m_elapsed;
    // OnceAt is tested first, so Cones runs just when that moment is hit, and a failed mesh there
    // ends the effect.
    if (OnceAt(0.005, dt) && !Cones())
        return false;
    const std::uint64_t tubes = Every(0.045, dt);
    for (std::uint64_t i = 0; i < tubes; ++i)
        TravellingTube(t);
    if (m_ringCount < 4) {
        const std::uint64_t rings = Every(0.035, dt);
        // The limit is tested again here because one long step can yield more ticks than there are
        // rings left.
        for (std::uint64_t i = 0; i < rings && m_ringCount < 4; ++i)
            StretchingTube();
    }
    // The same 0.35 s scales g in TravellingTube, so the effect stops as the thrust reaches its
    // far end; change the two together.
    return t < 0.35;
}

} // namespace efEffect

void SpawnUpperHitBurst(const EffectSpawnRequest& request) { upper_burst(request, 25.0f, true); }

void SpawnUpperHitStreaks(const EffectSpawnRequest& request) { upper_burst(request, 115.0f, false); }

void SpawnThunderUpperHit(const EffectSpawnRequest& request)
{
    const float b = 0.5f * request.scale, yaw = request.rotation[0];
    const float reach = request.param1, delay = request.param2;
    const float c[3] = {request.position[0] + 2.0f * b * yaw, request.position[1], request.position[2] - 1.0f};
    // delay holds back the flash and the lightning. The sounds and the upper burst at the end are
    // not given it.
    SpawnShineFlash(c, 0xC86432u, 3.0f * b, 0xC83232u, 0.5, static_cast<double>(delay));
    const float segs = 3.0f * b;
    // Clamped before the cast, which therefore sees values from 1 up to 32. A scale of 4 gives b =
    // 2 and 6 segments; a NaN fails the first test and gives 0.
    const int segments = segs >= 1.0f ? (segs >= 32.0f ? 32 : static_cast<int>(segs)) : 0;
    for (int m = 1; m <= 3; ++m) {
        // o rises in steps of pi / 8, and both sides mirror it, which makes a fan of six bolts.
        // For m = 2 and w = 5 a bolt ends 3.54 to the side and (0.707 + 0.7) * 5 = 7.04 up.
        const float o = static_cast<float>(m) * 0.39269909f;
        for (float side : {-1.0f, 1.0f}) {
            const float w = 4.0f + 2.0f * efEffect::DrawUnit();
            const float e[3] = {c[0] + side * Sin(o) * w, c[1] + (Cos(o) + 0.7f) * w, c[2]};
            const float middle[3] = {(c[0] + e[0]) / 2.0f, (c[1] + e[1]) / 2.0f, (c[2] + e[2]) / 2.0f};
            CLightningRun* run =
                CreateLightningRun(L"thunder_04", c, middle, e, 0.2f * b, 0, 0.8f * b, segments, 0, 0.3, 0.7f * b);
            if (!run)
                continue;
            run->m_zEnable = false;
            run->m_elapsed = -static_cast<double>(delay);
        }
    }
    const float top[3] = {c[0], c[1] + reach, c[2]};
    const float middle[3] = {c[0], (c[1] + c[1] + reach) / 2.0f, c[2]};
    // reach is cut to a whole number before it is halved: 7.9 gives 7 / 2 = 3. From 64 on the
    // count stays at 32, and below 2 it is 0.
    const int strike = reach >= 2.0f ? (reach >= 64.0f ? 32 : static_cast<int>(reach) / 2) : 0;
    for (float width : {0.35f, 0.15f, 0.15f}) {
        CLightningRun* run = CreateLightningRun(L"thunder_04", c, middle, top, width * b, 0, 0.9f * b, strike, 0,
                                                0.02 * static_cast<double>(reach), 0.1f * reach);
        if (run)
            run->m_elapsed = -static_cast<double>(delay);
    }
    PlaySounds({L"ef153", L"ef931"});
    SpawnUpperHitBurst(request);
}

void SpawnStoneBurst(const EffectSpawnRequest& request)
{
    const float s = request.scale;
    const float* p = request.position;
    for (int i = 0; i < 12; ++i) {
        const float size = (0.1f + 0.1f * efEffect::DrawUnit()) * s;
        const float angle = kTwoPi * efEffect::DrawUnit();
        const double life = 0.4 + 0.1 * Random01();
        CBillboard* stone = efEffect::SpawnChildBillboard(5, Params(p, size, size, 0xC86464C8u, angle), life, L"stone_01");
        if (!stone)
            continue;
        const float o = (0.8f + 0.4f * efEffect::DrawUnit()) * s;
        const float g = kTwoPi * efEffect::DrawUnit();
        // The targets lie on a circle of radius o whose lowest point is p, since Cos(g) + 1 runs
        // from 0 to 2. With a positive scale the stones fly sideways and up, never below the
        // impact.
        const float to[3] = {p[0] + o * Sin(g), p[1] + o * (Cos(g) + 1.0f), p[2]};
        MoveTo(stone, EaseSqrt, to);
        Fade(stone, 0.1f, 0.7f);
        stone->m_zEnable = false;
        stone->m_elapsed = -0.2 * Random01();
    }
    const float at[3] = {p[0], p[1] + 0.3f + 0.125f * s, p[2]};
    started_smoke(at, 0.8f * s, 0xA0F0F0F0u);
    PlaySounds({L"ef060", L"ef061", L"ef803"});
}

void SpawnSmokeRowStreaks(const EffectSpawnRequest& request)
{
    const float s = request.scale, yaw = request.rotation[0];
    const float b = 0.4f * request.param1;
    const float* p = request.position;
    for (int i = 0; i < 4; ++i) {
        const float fi = static_cast<float>(i);
        // With param1 = 5, b is 2: the puffs stand 0, 1.2, 2.4 and 3.6 along the yaw side, each
        // 0.1 higher than the last, with sizes 1.4, 1.2, 1.0 and 0.8.
        const float at[3] = {p[0] + 0.6f * fi * b * yaw, p[1] + 0.05f * b * fi - 2.0f, p[2]};
        started_smoke(at, (0.7f - 0.1f * fi) * b, 0xA0F0F0F0u);
    }
    // Up to a scale of 4 the x offset is 0; beyond it the streaks start further back against yaw,
    // at -4 * yaw for a scale of 6.
    white_streaks(p, yaw * kPi / 2.0f, 1.2f * 0.35f * s, 0.3, 0.05, false, -2.0f * std::max(0.0f, s - 4.0f) * yaw, 0.1);
    PlaySounds({L"ef061", L"ef933"});
}

efEffect::CLightningVolt* SpawnThunderSlash(const EffectSpawnRequest& request)
{
    const float s = request.scale, yaw = request.rotation[0];
    const float* p = request.position;
    SpawnSmokeRowStreaks(request);
    SpawnShineFlash(p, 0xC86432u, 0.7f * s, 0xC83232u, 0.3, 0.0);
    for (int i = 0; i < 2; ++i) {
        for (double delay : {0.15 * i, 0.15 * i + 0.07})
            if (CEffectModel* tube = SpawnTubeEffect(p, 0x50C86432u, 1.3f * s, 0x64C83232u, 0, 1.0f, 0.4))
                tube->m_elapsed = -delay;
    }
    const float third = request.param1 / 3.0f;
    // One burst per 3 units of param1, cut to a whole number and capped. A NaN or a value below 3
    // gives 0, and then the loop that divides by n does not run.
    const int n = third >= 1.0f ? (third >= kMaxSlashTwinkles ? kMaxSlashTwinkles : static_cast<int>(third)) : 0;
    for (int l = 0; l < n; ++l) {
        // With param1 = 12, n is 4 and the bursts sit at 0, 3, 6 and 9 along the yaw side; the far
        // end gets none. Their start ages of 0, -0.04, -0.08 and -0.12 s make the row light up
        // outwards.
        const float at[3] = {p[0] + static_cast<float>(l) / static_cast<float>(n) * request.param1 * yaw,
                             p[1] + 0.2f * s * (efEffect::DrawUnit() - 0.5f), p[2]};
        auto* twinkle = new efEffect::CTwinkleBom(at, 0.2f * s, 0x80C86432u, 0.22f * s, 0.4);
        twinkle->m_elapsed = -0.04 * l;
    }
    const float at[3] = {p[0], p[1], p[2] - 1.0f};
    return new efEffect::CLightningVolt(at, 0.25f * s, 1, request.start_time, yaw, request.param1);
}
