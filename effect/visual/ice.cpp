// Ice needles, needle columns, blizzards and the frost vortex.
#include "effect/visual/ice.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/spawn_request.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/flame.h"
#include "effect/visual/ice_kit.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// More steps than any request needs.
constexpr int kMaxNeedleSteps = 1000;
// Minus 110 degrees. Flakes uses it both to tilt the sprite and as its direction of travel: the
// sine is about -0.94 and the cosine -0.34, so flakes go left and somewhat down.
constexpr float kFlakeAngle = -1.9198622f;

// sqrt(t / 0.2) over the first fifth, then 1: the needle shoots out.
float ease_shoot(double t) { return t < 0.2 ? static_cast<float>(std::sqrt(t / 0.2)) : 1.0f; }
// sqrt(t / 0.4) then 1: the column's area grows down.
float ease_column(double t) { return t < 0.4 ? static_cast<float>(std::sqrt(t / 0.4)) : 1.0f; }

// White with an alpha from base to base + span - 1, so 160 and 80 give 160..239. span must not be
// 0, since it is a divisor.
std::uint32_t jittered_white(std::uint32_t base, std::uint32_t span)
{
    return WithAlpha(0x00FFFFFFu, base + xorshift128_next() % span);
}

} // namespace

namespace efEffect {

// The step count is held to 1..1000, so the divisions by it in Step are valid. m_elapsed starts at
// startTime, which may be negative to delay the needles. directionX sets both which way the row
// advances and how its needles lean; 0 makes an upright one.
CIceNeedle::CIceNeedle(const float* position, int stepCount, bool registerNow, double startTime, float directionX,
                       float size)
    : CFrameEffect(5, registerNow ? 5 : 0), m_directionX(directionX), m_size(size),
      m_stepCount(stepCount < 1 ? 1 : (stepCount > kMaxNeedleSteps ? kMaxNeedleSteps : stepCount))
{
    m_elapsed = startTime;
    std::memcpy(m_position, position, sizeof m_position);
    const float axis[3] = {directionX, 3.0f, 0.0f};
    NormalizeOrUp(m_axis, axis);
    m_resources.AddTexture(L"ice_00");
    m_resources.AddTexture(L"cross_00");
    m_resources.AddTexture(L"wind_00");
}

// Frees the bodies, which this effect holds and steps itself. The needles, flashes and smoke made
// by Step are not kept here.
CIceNeedle::~CIceNeedle() { DeleteBodies(m_bodies); }

// Builds one stop of the row: a body for the screen area, five needles, two flashes, smoke and a
// sound. Update calls it while m_stepsDone is below m_stepCount.
void CIceNeedle::Step()
{
    const int s = m_stepsDone, count = m_stepCount;
    // Needles grow along the row from a little over half to full size. With four steps the factors
    // are 5/8, 6/8, 7/8 and 8/8; a single step has full size at once.
    const float sz = m_size * static_cast<float>(s + 1 + count) / static_cast<float>(2 * count);
    // The offset uses this step's own size, so the gaps widen too. With size 1, direction 1 and
    // four steps, x moves by 0, 1.125, 2.625 and 4.5.
    const float at[3] = {m_position[0] + m_directionX * sz * 1.5f * static_cast<float>(s), m_position[1] + 0.3f,
                         m_position[2]};
    const float h = 3.0f * sz;
    // How long ago this step was due. Body and needles start at that age, so steps made together
    // in a slow frame still appear staggered. A negative m_elapsed gives a negative age and so a
    // later start.
    const double catch_up = m_elapsed - s * m_stepInterval;

    float body_at[3] = {at[0], at[1], at[2]};
    if (m_directionX != 0.0f)
        body_at[0] += m_directionX * sz * 0.8f;
    BillboardParams bp = Params(body_at, sz, 0.0f, 0xFFFFFFFFu);
    // The opposite of the pivot in CIceSpecial, whose area grows downward.
    bp.pivot[1] = 1.0f;
    CBillboard* body = MakeBody(bp, m_needleLife);
    // A leaning row gets a wider area, 2.1 against 1.5, and was shifted by 0.8 sz above, so that
    // it covers needles that tip over in that direction.
    Grow(body, ease_shoot, (m_directionX == 0.0f ? 1.5f : 2.1f) * sz, 3.45f * sz);
    body->m_elapsed = catch_up;
    m_bodies.push_back(body);

    struct lean_t {
        float x;       // the axis's x becomes x_set or x times x_scale
        bool set;
        float length;  // in heights
    };
    // One tall needle takes x = 0 in place of the axis's own; the others mirror or double that x
    // to fan out to both sides, and get shorter as they spread.
    static constexpr lean_t kLeans[] = {{0.0f, true, 2.3f}, {-1.0f, false, 1.5f}, {1.0f, false, 1.5f},
                                        {-2.0f, false, 1.0f}, {2.0f, false, 1.0f}};
    static_assert(sizeof kLeans / sizeof kLeans[0] == 5);
    // Tilts the whole fan toward the direction of travel. For direction 1 the middle needle goes
    // from (0, 1) to about (0.30, 0.96) after normalizing.
    const float turn = -0.3f * m_directionX;
    const float c = Cos(turn), sn = Sin(turn);
    for (const lean_t& lean : kLeans) {
        EffectModelParams mp{};
        std::memcpy(mp.position, at, sizeof mp.position);
        mp.scale[0] = mp.scale[2] = sz;
        mp.firstColor = mp.lastColor = 0x006464C8u;
        mp.uv[2] = 2.0f;
        mp.uv[3] = 3.0f;
        auto* needle = new CEffectModel(&mp, 5, m_needleLife);
        // Three or four sides, picked by the low random bit, give angular needles of varying
        // shape.
        const int segments = 3 + static_cast<int>(xorshift128_next() & 1u);
        // Without geometry this needle is freed and skipped; the rest of the step still appears.
        if (!needle->m_model.CreateSphereBand(segments, 2, 0.0f, kPi)) {
            delete needle;
            continue;
        }
        LoadEffectTexture(needle->m_texture, L"ice_00");
        needle->m_model.SetAlphaGradient(255, -240, EaseLinear);
        // Ties the needle's end to ShatterIceNeedle, which reads the m_hookValue set below.
        needle->m_endHook = ShatterIceNeedle;
        const float shards = 2.0f * sz;
        // Truncates, so a size of 1.3 gives 2.6 and then 2. Below 1 the value is 0, which makes
        // the shatter skip its trails and shards. NaN and huge values fail the comparisons and
        // also give 0, which keeps the conversion to an integer in range.
        needle->m_hookValue = shards >= 1.0f && shards < 1.0e6f ? static_cast<std::int32_t>(shards) : 0;
        const float one = 1.0f;
        needle->m_tweens[kModelTweenAlpha].Set(TweenLerpFloat, EaseOne, &one, 1);
        const float slide[4] = {0.1f * DrawUnit(), 0.1f + 0.2f * DrawUnit(), 2.0f, 3.0f};
        needle->m_tweens[kModelTweenUV].Set(TweenLerpVec4, EaseLinear, slide, 4);
        const float x = lean.set ? lean.x : m_axis[0] * lean.x;
        const float y = m_axis[1], z = m_axis[2];
        const float turned[3] = {x * c - y * sn, x * sn + y * c, z};
        NormalizeOrUp(needle->m_axis, turned);
        needle->m_aim = true;
        const float length = lean.length * h;
        // Width and depth already have their final value, so the needle shoots out in length
        // alone, from 0. The tall one reaches 2.3 x 3 = 6.9 sz within the first fifth of its life.
        const float grown[3] = {sz, length, sz};
        needle->m_tweens[kModelTweenScale].Set(TweenLerpVec3, ease_shoot, grown, 3);
        needle->m_elapsed = catch_up;
    }
    static constexpr std::uint32_t kFlashes[] = {0xA0643296u, 0xA06464C8u};
    for (std::uint32_t colour : kFlashes) {
        CBillboard* flash = SpawnChildBillboard(5, Params(at, 1.4f * sz, 1.4f * sz, colour), m_needleLife, L"ball_02");
        if (!flash)
            continue;
        Fade(flash, 0.1f, 0.9f);
        flash->m_zEnable = false;
    }
    const float r = 2.8f * sz * (0.4f * DrawUnit() + 0.8f);
    SpawnWindSmoke(at, 0xB4FFFFFFu, m_needleLife, 0.4f * r, r, 2);
    SpawnWindSmoke(at, 0xB4FFFFFFu, m_needleLife, 0.2f * r, 0.7f * r, 2);
    PlayEffectSound(L"ef051", 100, 0.0);
    // Counted last, because the size, place and age of the step are all taken from the old value.
    ++m_stepsDone;
}

bool CIceNeedle::Update(double dt)
{
    // Stepped before new bodies are made: a new body already holds its age, and stepping it in the
    // same update would add dt twice.
    StepBodies(m_bodies, dt);
    if (m_stepsDone < m_stepCount) {
        std::uint64_t n = Every(m_stepInterval, dt);
        // The first stop appears on the first update even if no interval has passed yet.
        if (m_stepsDone == 0 && n == 0)
            n = 1;
        for (std::uint64_t i = 0; i < n && m_stepsDone < m_stepCount; ++i)
            Step();
    }
    if (m_elapsed >= m_needleLife)
        PlayEffectSound(L"ef095", 100, 0.0);
    // The last step is due at (count - 1) intervals and lives m_needleLife from there; four steps
    // last three intervals plus one life.
    return m_elapsed < static_cast<double>(m_stepCount - 1) * m_stepInterval + m_needleLife;
}

// The bodies serve as the effect's screen area; null entries add nothing.
void CIceNeedle::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    for (const CBillboard* body : m_bodies)
        if (body)
            AppendRect(*body, rects);
}

// Supplies the area for a whole needle column; the needles themselves come from SpawnIceSpecial.
// The base is told not to register it.
CIceSpecial::CIceSpecial(const float* top, float height, float halfWidth, double startTime)
    : CFrameEffect(5, 0), m_height(height), m_halfWidth(halfWidth)
{
    m_elapsed = startTime;
    std::memcpy(m_top, top, sizeof m_top);
}

CIceSpecial::~CIceSpecial() { DeleteBodies(m_bodies); }

bool CIceSpecial::Update(double dt)
{
    StepBodies(m_bodies, dt);
    // The body is made on the first update rather than in the constructor; an empty list marks
    // that it does not exist yet.
    if (m_bodies.empty()) {
        const float at[3] = {m_top[0], m_top[1] + 0.3f, m_top[2]};
        BillboardParams p = Params(at, 1.5f * m_halfWidth, 0.0f, 0xFFFFFFFFu);
        p.pivot[1] = -1.0f;
        CBillboard* body = MakeBody(p, m_lifetime);
        // The width doubles from 1.5 to 3 times m_halfWidth while the height opens from 0, both
        // done after 40 % of the lifetime.
        Grow(body, ease_column, 3.0f * m_halfWidth, m_height / 2.0f);
        m_bodies.push_back(body);
    }
    return m_elapsed < m_lifetime;
}

void CIceSpecial::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    for (const CBillboard* body : m_bodies)
        if (body)
            AppendRect(*body, rects);
}

// Has two forms. Registered at once, it has no body, only streaks, flakes and a ring, and ends by
// m_lifetime. Otherwise it owns m_body, which supplies its screen area and decides when it ends.
// The presence of m_body also changes the spread of the particles.
CBlizzard::CBlizzard(const float* position, bool registerNow, bool noRing, double lifetime, double startTime,
                     float ringSize, float radius)
    : CFrameEffect(registerNow ? kEffectUpdateOnlyGroup : 5, registerNow ? 5 : 0), m_lifetime(lifetime),
      m_ringSize(ringSize), m_radius(radius)
{
    m_elapsed = startTime;
    std::memcpy(m_position, position, sizeof m_position);
    if (!registerNow) {
        m_body = MakeBody(Params(position, 0.0f, 0.0f, 0xFFFFFFFFu), lifetime);
        Grow(m_body, EaseRoot16, ringSize, ringSize);
    }
    // Placed after the body, so leaving out the ring never leaves out the screen area.
    if (noRing)
        return;
    CBillboard* ring = SpawnChildBillboard(5, Params(position, 0.0f, 0.0f, 0x786464C8u), lifetime, L"circle_11");
    if (!ring)
        return;
    Grow(ring, EaseRoot16, ringSize, ringSize);
    Fade(ring, 0.0f, 0.8f);
    ring->m_zEnable = false;
}

// Null for the form without a body, and deleting null does nothing.
CBlizzard::~CBlizzard() { delete m_body; }

void CBlizzard::Streaks(std::uint64_t count)
{
    const float r = m_radius;
    const float* p = m_position;
    // Even and odd streaks alternate sides, so the multiple of four that Update passes splits
    // evenly between left and right.
    for (std::uint64_t j = 0; j < count; ++j) {
        const double life = 0.3 + 0.1 * Random01();
        const float w = (0.2f + 0.2f * DrawUnit()) * r;
        // At most a fiftieth of the width, which makes a thin line.
        const float h = (0.002f + 0.018f * DrawUnit()) * w;
        const std::uint32_t colour = jittered_white(160, 80);
        const bool even = j % 2 == 0;
        // Even ones get 70 degrees and odd ones -110, the same slant pointing opposite ways.
        const float angle = (even ? kPi : 0.0f) - 1.9198622f;
        const float v = 2.0f * DrawUnit() - 1.0f;
        // Without a body the storm bulges at mid height: k is 2 at v = 0, 1.5 at v = 0.5 and 1 at
        // the top and bottom. With a body it stays within the radius.
        const float k = m_body ? 1.0f : 2.0f - std::fabs(v);
        const float reach = DrawUnit() * r * k;
        // The left half is lowered and the right half raised by 0.3 r, following the slant of the
        // streaks.
        const float at[3] = {even ? p[0] - reach : p[0] + reach, p[1] + r * v + (even ? -0.3f : 0.3f) * r, p[2]};
        SpawnSparkRay(at, colour, life, k * w, h, angle, 2.7f + 0.5f * DrawUnit());
    }
}

void CBlizzard::Flakes(std::uint64_t count)
{
    const float r = m_radius;
    const float* p = m_position;
    for (std::uint64_t i = 0; i < count; ++i) {
        const double life = 0.6 + 0.2 * Random01();
        const float s = (0.05f + 0.05f * DrawUnit()) * r;
        const std::uint32_t colour = jittered_white(160, 80);
        const float v = 2.0f * DrawUnit() - 1.0f;
        float m = 1.0f, k = 1.0f;
        if (!m_body) {
            // Widest a little above the middle: v = 0.4 gives cos 0 and so 1.5, v = 1 gives about
            // 1.29 and v = -1 about 0.71.
            m = 1.0f + 0.5f * Cos((0.5f * v - 0.2f) * kPi);
            k = 1.2f;
        }
        const float at[3] = {p[0] + r * m, p[1] + r * v * k + 0.3f * r, p[2]};
        // Scaled by the same m as the start, so a flake crosses the storm at its own height. With
        // m = 1 it goes from x = +r to about -0.88 r and drops by 0.68 r.
        const float d = 2.0f * r * m;
        CBillboard* flake = SpawnChildBillboard(5, Params(at, 0.5f * s, s, colour, kFlakeAngle), life, L"ball_02");
        if (!flake)
            continue;
        const float to[3] = {at[0] + Sin(kFlakeAngle) * d, at[1] + Cos(kFlakeAngle) * d, at[2]};
        MoveTo(flake, EaseSinHalf, to);
        Fade(flake, 0.1f, 0.9f);
        flake->m_zEnable = false;
    }
}

bool CBlizzard::Update(double dt)
{
    // With a body, the end of that body is the end of the blizzard, and nothing is spawned in that
    // update.
    if (m_body && !StepBody(*m_body, dt))
        return false;
    const std::uint64_t ticks = Every(0.01, dt);
    Streaks(4 * ticks);
    Flakes(ticks);
    return m_body ? true : m_lifetime > m_elapsed;
}

void CBlizzard::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_body)
        AppendRect(*m_body, rects);
}

} // namespace efEffect

// End hook of the needles built in CIceNeedle::Step. The model is broken up in each case; the
// trails and shards need a nonzero hook value.
bool ShatterIceNeedle(CEffectModel& model)
{
    ShatterModel(model, L"ice_00");
    const std::int32_t n = model.m_hookValue;
    if (n == 0)
        return false;
    // Serves as a scale for distances and shard sizes, not as a count: there are two trails and
    // four shards whatever its value.
    const float nf = static_cast<float>(n);
    const float* at = model.m_position;
    for (int i = 0; i < 2; ++i) {
        const double life = 0.7 + 0.4 * efEffect::DrawUnit();
        const float size = 0.6f + 0.6f * efEffect::DrawUnit();
        const std::uint32_t alpha = 80 + xorshift128_next() % 100;
        const float d = (0.7f + 0.6f * efEffect::DrawUnit()) * nf;
        float dir[3];
        RandomDirection(dir);
        // The extra d lifts the target, so for a unit direction a trail ends between 0 and 2d
        // above the needle's position and never below it.
        const float to[3] = {at[0] + d * dir[0], at[1] + d * dir[1] + d, at[2] + d * dir[2]};
        auto* trail = static_cast<CBBAfter*>(SpawnCrossTrail(at, to, alpha << 24 | 0x6464C8u, size, life));
        if (trail)
            trail->m_afterLifetime = life / 3.0;
    }
    // Two shards fly up twice as high as the other two for the same reach.
    static constexpr float kLift[] = {2.0f, 2.0f, 1.0f, 1.0f};
    for (float lift : kLift) {
        const float size = (0.1f - 0.06f * efEffect::DrawUnit()) * nf;
        const double life = 0.4 + 0.1 * Random01();
        const float angle = kTwoPi * efEffect::DrawTurn();
        CBillboard* shard =
            efEffect::SpawnChildBillboard(5, Params(at, size, size, 0xC86464C8u, angle), life, L"ice_01");
        if (!shard)
            continue;
        const float reach = (0.7f + 0.6f * efEffect::DrawUnit()) * nf;
        const float theta = kTwoPi * efEffect::DrawTurn();
        const float to[3] = {at[0] + reach * Cos(theta), at[1] + reach * lift, at[2] + reach * Sin(theta)};
        MoveTo(shard, EaseSqrt, to);
        Fade(shard, 0.1f, 0.7f);
        shard->m_zEnable = false;
        // Up to 0.15 s of delay, so the shards do not burst out in one instant.
        shard->m_elapsed = -0.15 * Random01();
    }
    return false;
}

// param1 holds two things: its size is the number of steps and its sign the direction. -3.7 gives
// 3 steps with rotation[0] negated.
efEffect::CIceNeedle* SpawnIceNeedle(const EffectSpawnRequest& request)
{
    const float p = request.param1;
    // Large values are cut to 1000 before the cast, which would be undefined for a float beyond
    // the int range. Infinity and NaN give 1 step. A value such as 0.5 gives 0, which the
    // constructor raises to 1.
    const int steps = std::isfinite(p) ? (std::fabs(p) >= 1000.0f ? 1000 : static_cast<int>(std::fabs(p))) : 1;
    // Compares with -1 rather than 0, so a value between -1 and 0 keeps the direction as it is.
    const float direction = p <= -1.0f ? -request.rotation[0] : request.rotation[0];
    return new efEffect::CIceNeedle(request.position, steps, false, request.start_time, direction, request.scale);
}

// Registers eighteen needles, three on each of six levels, and returns the unregistered area
// effect that goes with them.
efEffect::CIceSpecial* SpawnIceSpecial(const EffectSpawnRequest& request)
{
    const float a = 1.5f * request.scale, c = 2.25f * request.scale, h = 30.0f * request.scale;
    const float* p = request.position;
    for (int k = 0; k < 6; ++k) {
        // From the top down: k = 0 lies 30 times the scale above the position and k = 5 on it.
        const float y = p[1] + static_cast<float>(5 - k) / 5.0f * h;
        // The fourth number is the lean: the outer needles point away from the axis and the middle
        // one stands upright.
        const float sides[3][4] = {{p[0] + c, y, p[2], 1.0f}, {p[0] - c, y, p[2], -1.0f}, {p[0], y, p[2], 0.0f}};
        for (const auto& side : sides) {
            auto* needle = new efEffect::CIceNeedle(side, 1, true, request.start_time, side[3], a);
            // Replaces the start time passed to the constructor. Each lower level waits 0.04 s
            // longer, up to 0.2 s, so the needles break out from top to bottom.
            needle->m_elapsed = -0.04 * k;
        }
    }
    // The height passed below equals this offset, so the area spans the stretch from here down to
    // the position.
    const float top[3] = {p[0], p[1] + 52.5f * request.scale, p[2]};
    return new efEffect::CIceSpecial(top, 52.5f * request.scale, c, request.start_time);
}

namespace {

// Makes two self-registered blizzards of 3 s, or four with pair. At scale 1 the radii are 12 and
// 15.6, and the pair adds 16.5 and 21.45 with larger rings. rings is inverted on the way, because
// the constructor asks for noRing.
void blizzard_set(const float* position, float scale, bool pair, bool rings)
{
    for (int i = 0; i < 2; ++i) {
        const float spread = 1.0f + 0.3f * static_cast<float>(i);
        new efEffect::CBlizzard(position, true, !rings, 3.0, 0.0, 8.0f * scale, 12.0f * spread * scale);
        if (pair)
            new efEffect::CBlizzard(position, true, !rings, 3.0, 0.0, 11.0f * scale, 16.5f * spread * scale);
    }
}

} // namespace

void SpawnBlizzard(const float* position, float scale)
{
    blizzard_set(position, scale, false, true);
    PlaySounds({L"ef077b", L"ef117c", L"ef121"});
}

void SpawnBlizzardPair(const float* position, float scale)
{
    blizzard_set(position, scale, true, true);
    PlaySounds({L"ef077b", L"ef117c", L"ef121", L"ef075"});
}

void SpawnBlizzardQuiet(const float* position, float scale) { blizzard_set(position, scale, true, false); }

// Moves a particle on a spiral around its start; slot.p1 holds the starting angle, the outer
// distance and the height. The start is the centre, so a particle appears at the full distance at
// once. duration must not be 0.
bool TweenFrostVortex(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const float e = slot.ease ? slot.ease(elapsed / duration) : static_cast<float>(elapsed / duration);
    // Two full turns, slow at first because of the square.
    const float angle = slot.p1[0] + 12.566371f * e * e;
    // Closes in quickly and then lingers near the axis: half the distance is gone at e = 0.0625.
    const float distance = slot.p1[1] * (1.0f - static_cast<float>(std::pow(static_cast<double>(e), 0.25)));
    out[0] = start[0] + Sin(angle) * distance;
    // The cube holds the climb back: at e = 0.5 an eighth of the height is reached.
    out[1] = start[1] + e * e * e * slot.p1[2];
    out[2] = start[2] + Cos(angle) * distance;
    return true;
}

// Layers three parts on one timeline: shrinking rings, six spiralling arms of smoke, and glints
// that climb along the same funnel.
void SpawnFrostVortex(const float* position, float scale)
{
    const float s = scale;
    for (int i = 0; i < 10; ++i) {
        EffectModelParams mp{};
        std::memcpy(mp.position, position, sizeof mp.position);
        // The y scale stays 0 from start to finish, so the ring is flat and shrinks in its own
        // plane.
        mp.scale[0] = mp.scale[2] = 4.0f * s;
        mp.firstColor = 0x506464C8u;
        mp.lastColor = 0x783232C8u;
        mp.uv[2] = 8.0f;
        mp.uv[3] = 1.0f;
        auto* ring = new CEffectModel(&mp, 5, 0.7);
        if (!ring->m_model.CreateTube(32, 1.0f, 0.5f)) {
            delete ring;
            continue;
        }
        LoadEffectTexture(ring->m_texture, L"effect06");
        const float none[3] = {0, 0, 0};
        ring->m_tweens[kModelTweenScale].Set(TweenLerpVec3, EaseLinear, none, 3);
        const float rise = 0.4f, fall = 0.9f;
        ring->m_tweens[kModelTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
        // The same two colours as above written as fractions, lastColor first: 0.196 is 0x32 / 255
        // and 0.471 is 0x78 / 255. Change both forms together.
        const float from[4] = {0.19607845f, 0.19607845f, 0.7843138f, 0.47058827f};
        const float to[4] = {0.3921569f, 0.3921569f, 0.7843138f, 0.3137255f};
        ring->m_model.SetColorGradient(from, to, EaseLinear);
        // Ten rings 0.1 s apart with 0.7 s of life, so the last one ends at about 1.6 s.
        ring->m_elapsed = -0.1 * i;
    }
    // Six arms of fifty puffs. An arm's puffs share one path and differ in starting time, which
    // draws the arm as a moving trail.
    for (int o = 0; o < 6; ++o) {
        for (int t = 0; t < 50; ++t) {
            const float z = (0.3f + 0.15f * efEffect::DrawUnit()) * s;
            const float angle = kTwoPi * efEffect::DrawTurn();
            CBillboard* puff =
                efEffect::SpawnChildBillboard(2, Params(position, z, z, 0x78F0F0F0u, angle), 0.8, L"smoke");
            if (!puff)
                continue;
            // In the order TweenFrostVortex reads them: angle in steps of 60 degrees, outer
            // distance, height.
            const float motion[3] = {static_cast<float>(o) * 1.0471976f, 6.0f * s, 5.0f * s};
            puff->m_tweens[kTweenPosition].Set(TweenFrostVortex, EaseLinear, motion, 3);
            Grow(puff, EaseSqrt, 1.5f * z, 1.5f * z);
            Fade(puff, 0.15f, 0.7f);
            // 0.941 is 0xF0 / 255, the puff's starting grey, so it darkens to between 70 and 100 %
            // of that while its alpha target stays at 0x78.
            const float g = (0.7f + 0.3f * efEffect::DrawUnit()) * 0.94117653f;
            const float grey[4] = {g, g, g, 0.47058827f};
            puff->m_tweens[kTweenColor].Set(TweenLerpColor, EaseSquare, grey, 4);
            puff->m_elapsed = -0.02 * t;
        }
    }
    for (int k = 0; k < 25; ++k) {
        const float f = static_cast<float>(k) / 25.0f;
        const float theta = kTwoPi * efEffect::DrawTurn();
        // The same fourth root as in TweenFrostVortex, so the glints lie close to the funnel of
        // the smoke: k = 0 on the outer edge at ground level, later ones higher and nearer the
        // axis.
        const float e = static_cast<float>(std::pow(static_cast<double>(f), 0.25));
        const float r = (1.0f - e) * 6.0f * s * (0.9f + 0.2f * efEffect::DrawUnit());
        const float rise = (0.7f + 0.6f * efEffect::DrawUnit()) * 5.0f * s * f;
        const float at[3] = {position[0] + r * Cos(theta), position[1] + rise, position[2] + r * Sin(theta)};
        const float size = (0.15f + 0.15f * efEffect::DrawUnit()) * s;
        CBillboard* glint =
            efEffect::SpawnChildBillboard(5, Params(at, size, size, 0xFFFFFFFFu, 0.785398f), 0.3, L"cross_01");
        if (!glint)
            continue;
        Fade(glint, 0.4f, 0.6f);
        glint->m_zEnable = false;
        // Later glints are also higher ones, so they light up from the bottom between 0.4 and 1.36
        // s.
        glint->m_elapsed = -(0.04 * k + 0.4);
    }
    PlaySounds({L"ef048", L"ef075", L"ef098", L"ef112", L"ef077"});
}
