// Fire shots, fire balls, breaths and bursts.
#include "effect/visual/fire.h"

#include "effect_engine/spawn_request.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/flame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Half the pi / 4 gap between two burst streaks, so turning the star by it puts each streak midway
// between the old ones. It is also the angle step of the spark fan in SpawnFireShoot.
constexpr float kStreakTurn = 0.3926991f;  // pi / 8
constexpr double kSparkPeriod = 0.025;
// More breath effects a ray than any request needs.
constexpr int kMaxBreathsPerRay = 100;

void set3(float out[3], float x, float y, float z)
{
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// The head moves in a straight line to the target.
TweenSlot linear_motion(const float target[3])
{
    TweenSlot slot;
    slot.Set(TweenLerpVec3, EaseLinear, target, 3);
    return slot;
}

CBillboard* smoke_spark(const float* at, std::uint32_t colour, float size)
{
    const float k = rand_range_float(0.7f, 0.8f);
    // The spawner can return null, so the result is checked before the depth flag is touched and
    // callers may get null too.
    CBillboard* spark = SpawnSmokeSpark(at, nullptr, 0.4, colour, k * size);
    if (spark)
        spark->m_zEnable = false;
    return spark;
}

// The trail of a head: a registered "smoke" after-image billboard with the head's motion.
void make_trail(const BillboardParams& head, double lifetime, const TweenSlot& motion, std::uint32_t colour,
                bool depthTest)
{
    // Starts as a copy of the head's parameters, so place and size match and only the colour
    // differs.
    BillboardParams p = head;
    p.color = colour;
    auto* trail = new CBBAfter(&p, 5, lifetime);
    trail->m_tweens[kTweenPosition] = motion;
    Grow(trail, EaseLinear, 0.0f, 0.0f);
    Fade(trail, 0.1f, 1.0f);
    trail->m_afterInterval = 0.033;
    trail->m_afterLifetime = 0.3;
    // Tweens and after-image settings are complete before the trail is handed over. When it is
    // refused the function leaves at once, because the trail must not be touched after that.
    if (!efEffect::AdoptChild(trail, L"smoke"))
        return;
    trail->m_zEnable = depthTest;
}

// The landing of a straight shot from start towards target: the point where it meets y = 0 and
// the life it takes at the same speed (life x the share of the way). False when it never gets
// there (level or upward, starting on or below the ground, or no way along x when asked).
bool land(float start[3], float target[3], double& lifetime, bool needsX)
{
    const double dx = static_cast<double>(target[0] - start[0]), dy = static_cast<double>(target[1] - start[1]);
    // A direction whose downward part is only rounding (a level shot through sin pi) counts as
    // level: it would land thousands of units away.
    const double reach = std::sqrt(dx * dx + dy * dy);
    // Both comparisons are written negated so that a NaN also counts as no landing. With a reach
    // of 20 units the drop must be more than 0.002 units.
    if (!(dy < -1e-4 * reach) || !(start[1] > 0.0f) || (needsX && dx == 0.0))
        return false;
    // The share may be above 1, which carries the shot beyond its first target. From y = 5 with dy
    // = -2 and a life of 1 s the share is 2.5, so the life becomes 2.5 s and the way along x grows
    // to 2.5 dx.
    const double share = -static_cast<double>(start[1]) / dy;
    const double life = lifetime * share;
    // Checked before anything is written, so a false result leaves target and lifetime as the
    // caller set them.
    if (!std::isfinite(life) || !(life > 0.0))
        return false;
    const float x = static_cast<float>(static_cast<double>(start[1]) * -dx / dy);
    set3(target, start[0] + x, 0.0f, start[2]);
    lifetime = life;
    return true;
}

} // namespace

namespace efEffect {

bool TweenFireArc(float* out, const float* start, double elapsed, double duration, const TweenSlot& slot)
{
    const float t = static_cast<float>(elapsed / duration);
    const float* s = start;
    const float* target = slot.p1;
    const float* lift = slot.p2;
    float m[3], q[3];
    // m is the lifted midpoint and the top joint of two quadratic curves; q is a quarter of the
    // way from start to target. The control points m - q and m + q lie on one line through m, so
    // the halves meet without a kink.
    for (int k = 0; k < 3; ++k) {
        m[k] = (s[k] + target[k]) / 2.0f + lift[k];
        q[k] = (target[k] - s[k]) / 4.0f;
    }
    float u, p0[3], p1[3], p2[3];
    // Each half runs u from 0 to 1. From (0, 0) to (20, 0) with a lift of 8, t = 0.25 gives u =
    // 0.5, control point (5, 8) and the position (5, 6). A t above 1 is not clamped and continues
    // the second curve.
    if (t < 0.5f) {
        u = 2.0f * t;
        for (int k = 0; k < 3; ++k) {
            p0[k] = s[k];
            p1[k] = m[k] - q[k];
            p2[k] = m[k];
        }
    } else {
        u = 2.0f * t - 1.0f;
        for (int k = 0; k < 3; ++k) {
            p0[k] = m[k];
            p1[k] = m[k] + q[k];
            p2[k] = target[k];
        }
    }
    for (int k = 0; k < 3; ++k)
        out[k] = p0[k] + 2.0f * u * (p1[k] - p0[k]) + u * u * (p2[k] - 2.0f * p1[k] + p0[k]);
    // The position is already written when this turns false at or below the ground.
    return out[1] > 0.0f;
}

CFireHeadEffect::CFireHeadEffect() : CFrameEffect(5, 0) {}

CFireHeadEffect::CFireHeadEffect(int group, int registerKind) : CFrameEffect(group, registerKind) {}

// The head is null until MakeHead has run, and deleting null does nothing. The trail is not
// deleted here because the class keeps no pointer to it.
CFireHeadEffect::~CFireHeadEffect() { delete m_head; }

// Reads m_start, m_size, m_colour and m_lifetime, so a constructor must have set all four before
// the call. Call it once per object: it stores the new head without deleting an earlier one.
void CFireHeadEffect::MakeHead(const TweenSlot& motion, std::uint32_t trailColour, bool trailDepthTest)
{
    const BillboardParams p = Params(m_start, m_size, m_size, m_colour);
    m_head = MakeBody(p, m_lifetime);
    // Head and trail get the same slot and the same lifetime, which keeps the visible trail on the
    // path of the undrawn head.
    m_head->m_tweens[kTweenPosition] = motion;
    make_trail(p, m_lifetime, motion, trailColour, trailDepthTest);
}

void CFireHeadEffect::LinearHead()
{
    MakeHead(linear_motion(m_target), m_colour, false);
    PlaySounds({L"ef064", L"ef063"});
}

void CFireHeadEffect::Sparks(double dt, const CBillboard& from) const
{
    // A step longer than the period can owe several sparks, and they all start at the head's
    // present position.
    const std::uint64_t sparks = Every(kSparkPeriod, dt);
    for (std::uint64_t i = 0; i < sparks; ++i)
        smoke_spark(from.m_current.position, m_colour, m_size);
}

bool CFireHeadEffect::Update(double dt)
{
    // The head is stepped first so that the sparks leave from its new place. In the step that ends
    // it no spark is thrown, and the head stays allocated until the destructor runs.
    if (!m_head || !StepBody(*m_head, dt))
        return false;
    Sparks(dt, *m_head);
    return true;
}

void CFireHeadEffect::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_head)
        AppendShrunkRect(*m_head, rects);
}

CFireShoot::CFireShoot(const float* position, std::uint32_t trailColour, float speed, float duration, float arcHeight,
                       bool groundFlames, double startTime, float facing, float size)
{
    m_elapsed = startTime;
    m_size = size;
    // Only an exact zero is replaced. The tween divides by this duration, and the reach below uses
    // the replaced values: both defaults together give 20 units in 1 s.
    if (duration == 0.0f)
        duration = 1.0f;
    if (speed == 0.0f)
        speed = 20.0f;
    m_lifetime = static_cast<double>(duration);
    set3(m_start, position[0], position[1], position[2] - 1.0f);
    // Facing 1 gives angle 0 and a shot along +x; facing -1 gives -pi and a shot along -x.
    const float a = (facing - 1.0f) * kPi / 2.0f;
    const float reach = speed * duration;
    set3(m_target, m_start[0] + reach * Cos(a), m_start[1] + reach * Sin(a), m_start[2]);
    // A lobbed shot ends on the ground whatever height it started from, while its reach along x
    // stays speed times duration.
    if (arcHeight > 0.0f)
        m_target[1] = 0.0f;
    TweenSlot arc;
    // With no arc height the lift is zero, the midpoint lies on the straight line and the same
    // tween gives a straight flight at even speed, so both kinds of shot share this code.
    const float lift[3] = {0.0f, arcHeight, 0.0f};
    arc.Set(TweenFireArc, nullptr, m_target, 3, lift, 3);
    // trailColour goes to the trail alone. The head and the sparks keep the default m_colour,
    // which this constructor does not change.
    MakeHead(arc, trailColour, true);
    m_head->m_tweensRunning |= BillboardTweenBit(kTweenPosition);
    PlaySounds({L"ef064", L"ef063"});
    if (!groundFlames)
        return;
    for (float side : {facing, -facing}) {
        EffectSpawnRequest request;
        request.id = 120;
        std::memcpy(request.position, m_target, sizeof request.position);
        request.rotation[0] = side;
        request.scale = 0.5f * size;
        request.param1 = 3.0f;
        auto* flame = new CGroundFlame(request, 0xC8643296u, false);
        // A negative clock makes the flame wait. For a shot of 1 s it starts at -0.9, so the flame
        // begins 0.1 s before the landing; a shot of 0.1 s or less has its flames start at once.
        flame->m_elapsed = -std::max(0.0, m_lifetime - 0.1);
        m_children.push_back(flame);
    }
}

CFireShoot::~CFireShoot()
{
    for (CEffect* child : m_children)
        delete child;
}

bool CFireShoot::Update(double dt)
{
    for (auto it = m_children.begin(); it != m_children.end();) {
        CEffect* child = *it;
        // These flames are in no other update list, so the shot has to advance their clocks itself
        // before updating them.
        child->m_elapsed += dt;
        // The short circuit keeps Update from being called while the clock is negative. A flame
        // leaves the list only when its own Update returns false.
        if (child->m_elapsed < 0 || child->Update(dt)) {
            ++it;
            continue;
        }
        delete child;
        // erase returns the next valid iterator, which is why the loop header does not advance it.
        it = m_children.erase(it);
    }
    // Once the flight is over the shot lives on just for its flames and ends when the list is
    // empty. Without flames it ends in this same step.
    if (m_elapsed >= m_lifetime || !m_head || !StepBody(*m_head, dt))
        return !m_children.empty();
    Sparks(dt, *m_head);
    return true;
}

void CFireShoot::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    // The head is not deleted when the flight ends, so the time check is what drops its rectangle
    // while the flames still burn.
    if (m_head && m_elapsed < m_lifetime)
        AppendShrunkRect(*m_head, rects);
    for (CEffect* child : m_children)
        if (child->m_elapsed >= 0)
            child->AddScreenRects(rects);
}

CFireBall::CFireBall(const float* position, std::uint32_t colour, float directionY, double startTime,
                     float directionX, float size)
{
    m_elapsed = startTime;
    m_colour = colour;
    m_size = size;
    set3(m_start, position[0], position[1], position[2] - 1.0f);
    const float way[3] = {directionX, directionY, 0.0f};
    const float right[3] = {1.0f, 0.0f, 0.0f};
    float d[3];
    NormalizeOrAxis(d, way, right);
    // The direction has length 1, so 20 units in the default life of 1 s set the speed that land
    // keeps.
    set3(m_target, m_start[0] + 20.0f * d[0], m_start[1] + 20.0f * d[1], m_start[2]);
    // The result can be ignored because a failed landing changes nothing. This must come before
    // LinearHead, which builds the motion and the trail from the final target and life.
    land(m_start, m_target, m_lifetime, true);
    LinearHead();
}

CRotateFireBall::CRotateFireBall(const float* position, float turn, double startTime, float size)
{
    m_elapsed = startTime;
    m_lifetime = 3.0;
    m_size = size;
    std::memcpy(m_start, position, sizeof m_start);
    std::memcpy(m_target, position, sizeof m_target);
    const float a0 = turn * kTwoPi;
    // turn counts full circles and its sign picks the sense of rotation: 0.25 runs from pi / 2 to
    // 5 pi / 2, -0.25 from -pi / 2 to -5 pi / 2. Zero turns the positive way.
    const float a1 = turn >= 0.0f ? a0 + kTwoPi : a0 - kTwoPi;
    TweenSlot spiral;
    // The second value is the angle and the third the radius, which grows from 0 to 5 times the
    // size during the one turn.
    const float from[3] = {0.0f, a0, 0.0f}, to[3] = {0.0f, a1, 5.0f * size};
    spiral.Set(TweenOrbit, EaseLinear, from, 3, to, 3);
    MakeHead(spiral, m_colour, false);
    PlaySounds({L"ef064", L"ef063"});
}

CFireBreath::CFireBreath(double lifetime, const float* start, const float* end, float size, std::uint32_t colour,
                         bool smokeParticles, double startTime, int registerKind)
    : CFrameEffect(kEffectUpdateOnlyGroup, registerKind), m_lifetime(lifetime), m_size(size), m_colour(colour),
      m_smokeParticles(smokeParticles)
{
    m_elapsed = startTime;
    std::memcpy(m_start, start, sizeof m_start);
    std::memcpy(m_end, end, sizeof m_end);
}

bool CFireBreath::Update(double dt)
{
    const std::uint64_t n = Every(0.01, dt);
    // m_elapsed already includes dt, so this is the time at which the step began.
    const double before = m_elapsed - dt;
    for (std::uint64_t k = 0; k < n; ++k) {
        // Each particle gets its own moment, 0.01 s after the one before, so a long step still
        // fills the ray evenly instead of leaving clumps. With before = 0.1, a life of 0.5 and k =
        // 2, f is 0.24.
        const float f = static_cast<float>((static_cast<double>(k) * 0.01 + before) / m_lifetime);
        const float at[3] = {m_start[0] + f * (m_end[0] - m_start[0]), m_start[1] + f * (m_end[1] - m_start[1]),
                             m_start[2] + f * (m_end[2] - m_start[2])};
        const float k2 = rand_range_float(0.7f, 0.8f);
        // The particles widen along the ray, from 0.2 of the size at the mouth through 0.6 halfway
        // to the full size at the end, each times the random factor.
        SpawnBreathParticle(m_smokeParticles ? 3 : 5, 0.4, at, m_colour, (0.8f * f + 0.2f) * k2 * m_size);
    }
    return m_lifetime > m_elapsed;
}

CFireBreath2::CFireBreath2(const float* position, std::uint32_t colour, float angle, double startTime, float facing,
                           float size)
{
    m_elapsed = startTime;
    m_colour = colour;
    m_size = size;
    set3(m_start, position[0], position[1], position[2] - 1.0f);
    // The angle counts half turns and positive values aim down: 0.25 gives -pi / 4. Facing left
    // mirrors this to 5 pi / 4, which reverses x and keeps the same drop.
    float theta = -kPi * angle;
    if (facing < 0.0f)
        theta = kPi - theta;
    set3(m_target, m_start[0] + 20.0f * Cos(theta), m_start[1] + 20.0f * Sin(theta), m_start[2]);
    // No way along x is needed here, so a shot straight down may land as well.
    land(m_start, m_target, m_lifetime, false);
    LinearHead();
}

CFireBurst::CFireBurst(const EffectSpawnRequest& request, std::uint32_t colour)
{
    m_elapsed = request.start_time;
    m_colour = colour;
    m_size = request.scale;
    set3(m_start, request.position[0], request.position[1], request.position[2] - 1.0f);
    float theta = -kPi * request.param1;
    if (request.rotation[0] < 0.0f)
        theta = kPi - theta;
    m_angle = theta;
    const double y = static_cast<double>(request.position[1]);
    const double s = std::sin(static_cast<double>(theta)), c = std::cos(static_cast<double>(theta));
    // A level burst (sin 0) flies no way at all rather than to infinity.
    const double along = s != 0.0 ? std::fabs(c / s) * y : 0.0;
    double distance = std::sqrt(along * along + (y * s) * (y * s));
    if (!std::isfinite(distance))
        distance = 0.0;
    // The flight time depends on the height alone, at 18 units a second: y = 36 takes 2 s. The
    // lower limit keeps a burst at y = 0 from having a life of zero, by which the motion would be
    // divided.
    double life = std::fabs(y / 18.0);
    if (!std::isfinite(life) || life < 1.0 / 60.0)
        life = 1.0 / 60.0;
    m_lifetime = life;
    m_head = SpawnFireStreak(m_start, colour, theta, static_cast<float>(distance), life, m_size);
    PlaySounds({L"ef064", L"ef063"});
}

CFireBurst::~CFireBurst() { DeleteBodies(m_streaks); }

bool CFireBurst::Update(double dt)
{
    // Raised for the whole step, so it covers the tube, the streaks with their trails and the
    // sparks spawned below.
    if (m_updateMask & kEffectMaskActor)
        g_effectMask2Spawn = true;
    bool alive = true;
    if (m_head) {
        // A head that is not null means the burst is still flying; null means the streaks are out.
        // This branch makes the change once, when the flight ends.
        if (!StepBody(*m_head, dt)) {
            // Copied because the head is deleted below, after the position has been used for the
            // tube and the eight streaks.
            const float at[3] = {m_head->m_current.position[0], m_head->m_current.position[1],
                                 m_head->m_current.position[2]};
            SpawnTubeEffect(at, 0x8CFFFFFFu, 6.0f * m_size, m_colour, 0, 1.0f, 0.7);
            m_streaks.assign(8, nullptr);
            // The low bit of a random number picks one of two star positions, unturned or turned
            // by half a gap.
            const float offset = (rand_range_int(0, 2147483647) & 1) == 0 ? kStreakTurn : 0.0f;
            // The streaks lie 45 degrees apart and cover 30 units in 1.5 s, which is 20 units a
            // second.
            for (int i = 0; i < 8; ++i)
                m_streaks[i] = SpawnFireStreak(at, m_colour, static_cast<float>(i) * (kPi / 4.0f) + offset, 30.0f, 1.5,
                                               0.3f * m_size);
            PlaySounds({L"ef060", L"ef061", L"ef064", L"ef063"});
            delete m_head;
            // Clearing the pointer sends the next update to the streak branch and keeps the base
            // destructor from deleting the head a second time.
            m_head = nullptr;
        }
    } else {
        StepBodies(m_streaks, dt);
        // Empty entries must go before the spark loop, which dereferences every streak, and before
        // the empty test that ends the effect.
        std::erase(m_streaks, nullptr);
        alive = !m_streaks.empty();
    }
    if (alive) {
        if (m_head)
            Sparks(dt, *m_head);
        else
            for (const CBillboard* streak : m_streaks)
                Sparks(dt, *streak);
    }
    // Every path reaches this line. An early return above would leave the flag raised for effects
    // spawned later by others.
    g_effectMask2Spawn = false;
    return alive;
}

void CFireBurst::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_head)
        AppendShrunkRect(*m_head, rects);
    for (const CBillboard* streak : m_streaks)
        if (streak)
            AppendShrunkRect(*streak, rects);
}

} // namespace efEffect

efEffect::CFireShoot* SpawnFireShoot(const EffectSpawnRequest& request, std::uint32_t colour, bool lob,
                                     bool groundFlames)
{
    const float r = request.rotation[0];
    for (int c = 1; c <= 4; ++c) {
        const float a = static_cast<float>(c) * kStreakTurn;
        for (int i = 0; i < 2; ++i) {
            const float g = 2.0f + efEffect::DrawUnit();
            const float side = i == 1 ? 1.0f : -1.0f;
            // The sine is mirrored to make pairs above and below, and the added 0.7 pushes even
            // the vertical pair forward. With r = 1, c = 2 and g = 2.5 the velocity is about (3.5,
            // +-1.8).
            const float velocity[3] = {(Cos(a) * r + 0.7f * r) * g, side * Sin(a) * g, 0.0f};
            const float k = rand_range_float(0.3f, 0.4f);
            if (CBillboard* spark = SpawnSmokeSpark(request.position, velocity, 0.4, colour, k * request.scale))
                spark->m_zEnable = false;
        }
    }
    // In a lob param2 sets both height and time: 8 gives a peak lift of 8 and a flight of 0.8 s.
    const float duration = lob ? request.param2 / 10.0f : request.param2;
    return new efEffect::CFireShoot(request.position, colour, request.param1, duration, lob ? request.param2 : 0.0f,
                                    groundFlames, request.start_time, r, request.scale);
}

efEffect::CFireShoot* SpawnFireShootFlash(const EffectSpawnRequest& request)
{
    SpawnShineFlash(request.position, 0x00C86432u, 2.0f * request.scale, 0x00C83232u, 0.5, 0.0);
    return SpawnFireShoot(request, 0xC8C85032u, false, false);
}

void SpawnFireBreath(const float* origin, const float* target, float size, int colourType, double duration)
{
    static constexpr std::uint32_t kColours[] = {0xC8C85032u, 0xC86464C8u, 0xA064FA14u,
                                                 0xC8969632u, 0xC8643296u, 0xC8C86432u};
    const std::uint32_t colour = colourType >= 1 && colourType <= 6 ? kColours[colourType - 1] : kColours[0];
    const double rays = std::max(duration / 0.2, 1.0);
    // The limit is compared as a double before the cast, so a huge duration cannot overflow the
    // int. A NaN passes through std::max and fails both comparisons, which gives 1. A duration of
    // 1.1 s gives 5.5 and is cut to 5.
    const int count = rays >= kMaxBreathsPerRay ? kMaxBreathsPerRay : static_cast<int>(rays >= 1.0 ? rays : 1.0);
    const float v[3] = {target[0] - origin[0], target[1] - origin[1], target[2] - origin[2]};
    for (int n = 0; n < 5; ++n) {
        const float a = static_cast<float>(n - 2) * 0.31415927f;
        const float c = Cos(a), s = Sin(a);
        // Turns the way to the target about the vertical axis by -36, -18, 0, 18 or 36 degrees.
        // The y part is unchanged, so all five rays have the same length up to rounding.
        const float end[3] = {origin[0] + v[0] * c + v[2] * s, origin[1] + v[1], origin[2] - v[0] * s + v[2] * c};
        const float dx = end[0] - origin[0], dy = end[1] - origin[1], dz = end[2] - origin[2];
        // The flame front travels 100 units a second, so a ray of 50 units lives 0.5 s.
        const double life = static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz)) / 100.0;
        // Breath i starts its clock at -0.2 i, so the breaths of a ray follow one another rather
        // than overlap at the start.
        for (int i = 0; i < count; ++i)
            new efEffect::CFireBreath(life, origin, end, size, colour, true, -0.2 * i, 1);
    }
    PlaySounds({L"ef064", L"ef063"});
}

CBillboard* SpawnBreathParticle(int kind, double lifetime, const float* position, std::uint32_t colour, float size)
{
    const float s0 = (0.2f * efEffect::DrawUnit() + 0.4f) * size;
    BillboardParams p = Params(position, s0, s0, colour);
    CBillboard* b = efEffect::AdoptChild(new CBillboard(&p, kind, lifetime), L"smoke");
    if (!b)
        return nullptr;
    const float theta = kTwoPi * efEffect::DrawTurn();
    const float g = 2.0f * efEffect::DrawUnit() * size;
    const float u = -1.3f - 0.3f * efEffect::DrawUnit();
    const float t = static_cast<float>(lifetime);
    // The lifetime divides here and below, so it must not be zero.
    const float velocity[3] = {g * Cos(theta) / t, 0.0f, g * Sin(theta) / t};
    const float rise = (1.5f + 0.5f * efEffect::DrawUnit()) * size;
    // The sideways pull opposes the drift and is stronger than needed to stop it: the particle
    // halts after about 63 to 77 % of its life and then moves back inward. The upward part has no
    // starting speed and only builds up.
    const float acceleration[3] = {u * g * Cos(theta) / (t * t), rise / (t * t), u * g * Sin(theta) / (t * t)};
    Ballistic(b, EaseLinear, velocity, acceleration);
    Grow(b, EaseLinear, 2.4f * s0, 2.4f * s0);
    Fade(b, 0.2f, 0.6f);
    return b;
}

efEffect::CFireBurst* SpawnFireBurst(const EffectSpawnRequest& request, std::uint32_t colour)
{
    // The constructor spawns the head and trail, so the flag has to be up before it runs. Later
    // spawns are covered by CFireBurst::Update, which raises the flag itself from m_updateMask.
    g_effectMask2Spawn = request.param2 != 0.0f;
    auto* burst = new efEffect::CFireBurst(request, colour);
    g_effectMask2Spawn = false;
    return burst;
}

CBillboard* SpawnFireStreak(const float* position, std::uint32_t colour, float angle, float distance, double lifetime,
                            float size)
{
    const BillboardParams p = Params(position, size, size, colour);
    CBillboard* head = MakeBody(p, lifetime);
    // The flight stays in the plane of the start's z. A distance of 0 makes the target equal the
    // start, so the head stays in place for its whole life.
    const float to[3] = {position[0] + distance * Cos(angle), position[1] + distance * Sin(angle), position[2]};
    const TweenSlot motion = linear_motion(to);
    head->m_tweens[kTweenPosition] = motion;
    make_trail(p, lifetime, motion, colour, false);
    return head;
}
