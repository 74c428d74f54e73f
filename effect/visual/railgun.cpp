// The railgun beam and the arrow trail pieces.
#include "effect/visual/railgun.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/thunder.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// More spark waves than any request needs.
constexpr int kMaxSparkWaves = 1000;

// Alpha comes first in the argument list but goes last in the array, so callers pass a, r, g, b as
// floats and the reordering happens only here.
std::uint32_t argb_of(float a, float r, float g, float b)
{
    const float channels[4] = {r, g, b, a};
    return GradientARGB(channels);
}

} // namespace

namespace efEffect {

// Gives a weight, not a size: 0.025 and 0.95 both give 0.5, and 1.0 gives 0 again, so whatever it
// drives ends where it started. The input is not clamped, and past 1.0 the result turns negative.
float EaseRailRamp(double t)
{
    if (t < 0.05)
        return static_cast<float>(t / 0.05);
    if (t > 0.9)
        return static_cast<float>((1.0 - t) / 0.1);
    return 1.0f;
}

// The body is built before the beam because Update and AddScreenRects depend on it, while the beam
// is only for show. Both use the same ramp and lifetime, so the screen rectangle opens and closes
// in step with the visible beam.
CRailgun::CRailgun(const float* start, float size, std::uint8_t type, double lifetime, float direction, float length)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_lifetime(lifetime), m_direction(direction), m_length(length),
      m_size(size), m_type(type)
{
    // The three floats are copied because Wave needs them in later frames, and SpawnRailgun passes
    // a local array that is gone by then.
    std::memcpy(m_start, start, sizeof m_start);
    const float f = direction >= 0.0f ? 1.0f : -1.0f;
    BillboardParams bp = Params(start, length, 0.0f, 0xFFFFFFFFu);
    bp.pivot[0] = -f;
    m_body = MakeBody(bp, lifetime);
    Grow(m_body, EaseRailRamp, length, 0.35f * size);

    // The beam is built upright, with its length as the height, then laid flat by a quarter turn
    // in radians. Facing +x gives about -1.5708 and facing -x gives +1.5708.
    BillboardParams p = Params(start, 0.0f, length, 0xFFFFFFFFu, -90.0f * f * 0.0174532924f);
    p.pivot[1] = -1.0f;
    p.uv[0] = 0.75f;
    p.uv[1] = 0.0f;
    p.uv[2] = 1.0f;
    // The texture repeats in proportion to length over thickness, so the pattern keeps its
    // proportions: length 150 at size 3 gives 12.5. The size is a divisor here and must not be 0.
    p.uv[3] = 0.25f * length / size;
    CBillboard* beam = SpawnChildBillboard(5, p, lifetime, type ? L"beam_00" : L"beam_02");
    // Without the beam the effect still runs, since the body that times it already exists.
    if (!beam)
        return;
    // The height starts at its target and stays there; only the width opens from 0 and closes
    // again.
    Grow(beam, EaseRailRamp, 0.5f * size, length);
    // Both v coordinates move at the same rate, so the texture window slides along the beam
    // without stretching.
    const float scroll[4] = {0.0f, -5.0f, 0.0f, -5.0f};
    beam->m_tweens[kTweenUV].Set(TweenVelocityVec4, EaseLinear, scroll, 4);
    beam->m_zEnable = false;
}

// Only the body is owned here. The beam and the pieces made by Wave are not kept in any member, so
// they are not freed with the railgun.
CRailgun::~CRailgun() { delete m_body; }

// Throws one ring and one spinning tube from the start point, both tilted halfway between the
// facing and straight up: direction 1 gives an axis of about (0.707, 0.707, 0). A failed ring does
// not stop the tube.
void CRailgun::Wave()
{
    const float q = 0.8f * m_size;
    const float slanted[3] = {m_direction, 1.0f, 0.0f};
    float axis[3];
    NormalizeOrUp(axis, slanted);
    BillboardParams p = Params(m_start, 0.0f, 0.0f, m_type ? 0x78643296u : 0x78C86432u);
    auto* ring = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, true, axis, 0, 0.3), L"circle_02"));
    if (ring) {
        std::memcpy(ring->m_axis, axis, sizeof ring->m_axis);
        ring->m_alignToAxis = true;
        Grow(ring, EaseRoot4, 1.1f * q, 1.1f * q);
        Fade(ring, 0.0f, 0.7f);
        ring->m_zEnable = false;
    }
    CEffectModel* spinner = SpawnFlatteningTube(m_start, 0.7f * q, 4.0f * q, q, m_type ? 0x64643296u : 0x64C86432u,
                                                1.0f, 1.5f, kTwoPi * DrawTurn(), 0.3);
    if (!spinner)
        return;
    std::memcpy(spinner->m_axis, axis, sizeof spinner->m_axis);
    spinner->m_aim = true;
    spinner->m_zEnable = false;
}

// The body is stepped first and its end is the railgun's end. Waves stop earlier, so the last ones
// have time to fade while the beam closes.
bool CRailgun::Update(double dt)
{
    if (!m_body || !StepBody(*m_body, dt))
        return false;
    // The time at the start of this frame; m_elapsed is taken as already including dt.
    const double before = m_elapsed - dt;
    const double limit = 0.9 * m_lifetime;
    if (before < limit) {
        const std::uint64_t ticks = Every(0.05, dt);
        for (std::uint64_t k = 0; k < ticks; ++k) {
            // Cuts off a long frame that crosses the limit. With a lifetime of 2 the limit is 1.8;
            // a frame starting at 1.72 with four ticks due makes waves for 1.72 and 1.77 and stops
            // at 1.82.
            if (static_cast<double>(k) * 0.05 + before > limit)
                break;
            Wave();
        }
    }
    return true;
}

void CRailgun::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_body)
        AppendScaledRect(*m_body, 1.0f, 2.0f, rects);
}

} // namespace efEffect

// param1 is the life in seconds, a non-zero param2 picks the second look and sounds, and
// rotation[0] is the facing along x, whose size also stretches the sparks sideways.
efEffect::CRailgun* SpawnRailgun(const EffectSpawnRequest& request)
{
    const double t = static_cast<double>(request.param1);
    const bool v = request.param2 != 0.0f;
    const float s = request.scale, r = request.rotation[0];
    const float* p = request.position;
    PlayEffectSound(v ? L"ef925c" : L"ef925b", 100, 0.0);
    PlayEffectSound(v ? L"ef077d" : L"ef077c", 100, 0.0);
    for (const wchar_t* name : {L"ef048", L"ef082", L"ef153", L"ef810", L"ef931"})
        PlayEffectSound(name, 100, 0.0);
    for (int i = 0; i < 2; ++i)
        SpawnShineFlash(p, v ? 0x643296u : 0xC86432u, 3.0f * s, v ? 0x3232C8u : 0xC83232u, 1.5 * t, 0.0);
    const double waves = std::max(1.0, 0.9 * t / 0.2);
    // The cap is applied before the cast, because converting a double too large for an int is
    // undefined. A life of 1 second gives 4.5, so 4 waves of 8 runs.
    const int n = waves >= kMaxSparkWaves ? kMaxSparkWaves : static_cast<int>(waves >= 1.0 ? waves : 1.0);
    const float segments = 3.0f * s;
    const int segment_count = segments >= 1.0f ? (segments >= 32.0f ? 32 : static_cast<int>(segments)) : 0;
    for (int i = 0; i < n; ++i) {
        for (int h = 0; h < 4; ++h) {
            // The four angles are 22.5, 45, 67.5 and 90 degrees; j mirrors each one below and
            // above the start point.
            const float a = static_cast<float>(h + 1) * 0.3926991f;
            for (int j = 0; j < 2; ++j) {
                const float c = s * (4.0f + 2.0f * efEffect::DrawUnit());
                const float side = j == 1 ? 1.0f : -1.0f;
                const float end[3] = {p[0] + c * (r * Cos(a) + 0.7f * r), p[1] + c * side * Sin(a), p[2]};
                const float middle[3] = {p[0] + (end[0] - p[0]) / 2.0f, p[1] + (end[1] - p[1]) / 2.0f,
                                         p[2] + (end[2] - p[2]) / 2.0f};
                CLightningRun* run = CreateLightningRun(v ? L"thunder_00" : L"thunder_04", p, middle, end, 0.2f * s, 0,
                                                        0.8f * s, segment_count, 0, 0.3, 0.7f * s);
                if (!run)
                    continue;
                run->m_taperEnds = true;
                run->m_zEnable = false;
                // A negative elapsed time holds a run back: wave 2 with h 3 starts 0.46 seconds
                // late.
                run->m_elapsed = -(0.2 * i + 0.02 * h);
            }
        }
    }
    const float at[3] = {p[0], p[1], p[2] - 1.0f};
    return new efEffect::CRailgun(at, s, v ? 1 : 0, t, r, 150.0f);
}

// The spark starts on a circle around the arrow's line and flies backwards while drifting
// outwards. The direction must have unit length, because the tilt angle is taken from the length
// of a cross product.
CPrimitive* SpawnArrowSpark(const float* position, const float* direction, float r, float g, float b, float spread,
                            float size)
{
    const double life = 0.35 * (0.4 + 0.2 * Random01());
    const float width = (0.02f + 0.04f * efEffect::DrawUnit()) * size;
    const float height = (0.8f + 0.8f * efEffect::DrawUnit()) * size;
    const float k = (0.7f + 0.2f * efEffect::DrawUnit()) * spread;
    const effect_math::Vec3 axis{direction[2], 0.0f, -direction[0]};
    const float length = effect_math::Length(axis);
    // asin covers only 0 to 90 degrees, so a direction pointing downwards is mirrored on the next
    // lines: (0.6, -0.8, 0) gives 0.6435 and then about 2.498 radians. The min keeps rounding from
    // pushing the argument above 1.
    float angle = length < 1e-6f ? 0.0f : static_cast<float>(std::asin(std::min(1.0, static_cast<double>(length))));
    if (length >= 1e-6f && direction[1] < 0.0f)
        angle = kPi - angle;
    const D3DMATRIX turn = length < 1e-6f ? effect_math::Identity() : effect_math::RotationAxis(axis, angle);
    const float phi = kTwoPi * efEffect::DrawTurn();
    const effect_math::Vec3 o = effect_math::TransformNormal({Cos(phi), 0.0f, Sin(phi)}, turn);
    const float start[3] = {position[0] + k * o.x, position[1] + k * o.y, position[2] + k * o.z};
    const std::uint32_t colour = argb_of(0.6f + 0.4f * efEffect::DrawUnit(), r, g, b);
    const float up[3] = {0, 1, 0};
    BillboardParams p = Params(start, width, height, colour);
    auto* spark = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, 5, false, up, 0, life), L"effect06"));
    if (!spark)
        return nullptr;
    const float back = -(2.0f + efEffect::DrawUnit()) * size;
    // The end uses the same phi with 1.25 times the start radius, so the sparks together trace a
    // widening cone.
    const effect_math::Vec3 e = effect_math::TransformNormal({1.25f * k * Cos(phi), back, 1.25f * k * Sin(phi)}, turn);
    const float end[3] = {position[0] + e.x, position[1] + e.y, position[2] + e.z};
    MoveTo(spark, EaseLinear, end);
    Fade(spark, 0.2f, 0.8f);
    const float along[3] = {end[0] - start[0], end[1] - start[1], end[2] - start[2]};
    // The real axis is known only once the end point is, so it replaces the up vector given to the
    // constructor.
    NormalizeOrUp(spark->m_axis, along);
    spark->m_alignToAxis = true;
    spark->m_faceCamera = true;
    return spark;
}

// The tube starts with no width and opens to half the size across while stretching to three times
// the size along the direction. Returns null if the tube cannot be made, after deleting the model.
CEffectModel* SpawnArrowRing(const float* position, const float* direction, float r, float g, float b, float a,
                             float size)
{
    EffectModelParams mp{};
    std::memcpy(mp.position, position, sizeof mp.position);
    mp.scale[1] = size;
    mp.angle = kTwoPi * efEffect::DrawTurn();
    mp.firstColor = mp.lastColor = argb_of(a, r, g, b);
    mp.uv[1] = 0.98f;
    mp.uv[2] = 3.0f;
    auto* ring = new CEffectModel(&mp, 5, 0.225);
    if (!ring->m_model.CreateTube(20, 0.9f, 1.0f)) {
        delete ring;
        return nullptr;
    }
    LoadEffectTexture(ring->m_texture, L"effect09");
    const float grown[3] = {0.5f * size, 3.0f * size, 0.5f * size};
    ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseSqrt, grown, 3);
    const float rise = 0.35f, fall = 0.4f;
    ring->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
    const float from[4] = {0.11764707f, 0.5686275f, 1.0f, 0.0f};
    const float to[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    ring->m_model.SetColorGradient(from, to, EaseLinear);
    ring->m_start.firstColor = WithAlpha(ring->m_start.firstColor, 150);
    ring->m_start.lastColor = WithAlpha(ring->m_start.lastColor, 100);
    std::memcpy(ring->m_axis, direction, sizeof ring->m_axis);
    ring->m_aim = true;
    return ring;
}
