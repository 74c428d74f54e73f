// Spark-ball impacts.
#include "effect/visual2/spark_ball.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/effect_model.h"
#include "effect_engine/effect_random.h"
#include "effect_engine/thunder.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/fire_burst.h"
#include "effect/visual2/knife_flash.h"

#include <cmath>

using namespace efEffect::kit;

namespace {

// Builds layered impact effects from short-lived billboards, tubes and particles. Each main recipe
// picks a colour set, sends streaks through the hit point, then adds the tubes, flashes and hit
// burst 0.1 s later, followed by the optional secondary effect, rings and sounds. Everything is
// created in the one call: later parts are given a negative m_elapsed or a delay, so no object has
// to stay behind to sequence them. The presets and the blast only choose arguments for these
// recipes.
struct SparkColours {
    std::uint32_t streak, flash, tube1, tube2, burst;
};

enum class Secondary { smoke, ice, lightning };

struct SparkSounds {
    const wchar_t* names[3][3];
    bool delayed[3][3];  // true: after d', false: the given time
    double times[3][3];
};

// The screen direction of the streak angle (radians) in world units: up the screen for 0,
// turning toward screen x.
effect_math::Vec3 screen_direction(float theta)
{
    const CEffectDrawContext& c = EffectDrawContext();
    const effect_math::Vec3 view{c.viewDir.x, c.viewDir.y, c.viewDir.z};
    const effect_math::Vec3 right{c.right.x, c.right.y, c.right.z};
    // Up is built from the view and right vectors, so the angle stays tied to the screen when the
    // camera tilts. World up stands in when the cross product has no usable length.
    const effect_math::Vec3 up = effect_math::NormalizeOr(effect_math::Cross(view, right), {0, 1, 0});
    const float s = Sin(theta), k = Cos(theta);
    // Sine weights right and cosine weights up: 0 gives up, a quarter turn gives right.
    return {s * right.x + k * up.x, s * right.y + k * up.y, s * right.z + k * up.z};
}

// Sends three quads along the same line, from one side of the hit point to the other. s scales the
// whole streak, while m stretches only its path and length, not its width.
void streaks(const float* p, float angle, float mirror, float s, float m, std::uint32_t colour, double d)
{
    const float theta = SparkStreakDegrees(angle, mirror) * 0.017453292f;
    const effect_math::Vec3 dir = screen_direction(theta);
    // The half path is 1.5 * s * m: with s = 1 and m = 3 a quad starts 4.5 units before the point
    // and ends 4.5 beyond it.
    const float v[3] = {1.5f * s * dir.x, 1.5f * s * dir.y, 1.5f * s * dir.z};
    for (int i = 0; i < 3; ++i) {
        const float from[3] = {p[0] - m * v[0], p[1] - m * v[1], p[2] - m * v[2]};
        BillboardParams params = Params(from, 0.06f * s, 0.06f * s * m, colour, theta);
        params.uv[0] = 0.75f;
        CBillboard* b = efEffect::SpawnChildBillboard(5, params, 0.2, L"spark_ball");
        // A billboard that could not be made is skipped, so the remaining ones still appear.
        if (!b)
            continue;
        const float to[3] = {p[0] + m * v[0], p[1] + m * v[1], p[2] + m * v[2]};
        MoveTo(b, EaseLinear, to);
        Grow(b, EaseLinear, 0.4f * s, 2.0f * s * m);
        Fade(b, 0.1f, 0.7f);
        b->m_zEnable = false;
        // The quads follow each other at 0.05 s: with d = 0 they start at 0, 0.05 and 0.1 s.
        b->m_elapsed = -(d + 0.05 * i);
    }
}

// Tubes, flashes, the hit burst, then the secondary effect and the rings (the sounds follow in
// the callers).
void impact_body(const float* p, float s, const SparkColours& c, double late)
{
    // With late = 0.1 the tubes start at 0.1 and 0.17 s, and the flashes below at 0.1 and 0.15 s,
    // so each pair reads as a double pulse.
    for (int i = 0; i < 2; ++i)
        if (CEffectModel* tube = SpawnTubeEffect(p, c.tube1, 2.0f * s, c.tube2, 0, 1.0f, 0.4))
            tube->m_elapsed = -(late + 0.07 * i);
    for (int i = 0; i < 2; ++i) {
        CBillboard* flash = efEffect::SpawnChildBillboard(5, Params(p, 0.0f, 0.0f, c.flash), 0.2, L"hit1");
        if (!flash)
            continue;
        Grow(flash, EaseSqrt, 1.4f * s, 1.4f * s);
        Fade(flash, 0.0f, 0.7f);
        flash->m_zEnable = false;
        flash->m_elapsed = -(late + 0.05 * i);
    }
    // The burst takes its delay as an argument, since no object comes back here whose m_elapsed
    // could be set.
    SpawnHitBurst(p, c.burst, 0.1f, 0.7f * s, 0, 1.0, late);
}

// Two rings 0.08 s apart, with a larger white flash that starts together with the first. Callers
// pass the second tube colour, so the rings match the tubes.
void impact_rings(const float* p, float s, std::uint32_t colour, double late)
{
    for (int i = 0; i < 2; ++i)
        if (CBillboard* ring = SpawnBillboard(L"circle_11", p, 0.4, 2.8f * s, colour, 5))
            ring->m_elapsed = -(late + 0.08 * i);
    if (CBillboard* flash = SpawnBillboard(L"circle_04", p, 0.4, 4.0f * s, 0x64FFFFFFu, 5))
        flash->m_elapsed = -late;
}

// The three groups of sounds: each row (name, delay); a delay below 0 means d'.
void impact_sounds(const wchar_t* const (&names)[3][3], const double (&delays)[3][3], bool extra, bool rings,
                   double late)
{
    for (int g = 0; g < 3; ++g) {
        // Group 0 plays on every call; group 1 needs extra and group 2 needs rings, so the ring
        // sounds are heard only when rings are drawn.
        if ((g == 1 && !extra) || (g == 2 && !rings))
            continue;
        // Empty name slots are skipped, so a group may hold fewer than three sounds. Zero is a
        // real delay meaning at once, which is why the marker for late has to be negative.
        for (int k = 0; k < 3; ++k)
            if (names[g][k])
                PlayEffectSound(names[g][k], 100, delays[g][k] < 0.0 ? late : delays[g][k]);
    }
}

} // namespace

// The wrap comes before the mirror: -30 becomes 330, and with a negative mirror then 30. Only one
// turn is added and the result is not reduced, so a mirrored 0 gives 360, which is the same
// direction. A mirror of 0 counts as not mirrored.
float SparkStreakDegrees(float angle, float mirror)
{
    if (angle < 0.0f)
        angle += 360.0f;
    if (mirror < 0.0f)
        angle = 360.0f - angle;
    return angle;
}

void SpawnSparkBallSmoke(const float* point, bool extraSounds, float scale, float streakAngle, float mirror,
                         float streakLength, float extraAmount, bool rings, bool colourChoice)
{
    // Both sets use the same alpha for each part, so the choice changes the hue and not the
    // strength.
    const SparkColours c = colourChoice ? SparkColours{0xC86464C8u, 0xC86464C8u, 0x506464C8u, 0x643250C8u, 0xC83264C8u}
                                        : SparkColours{0xC8DC4669u, 0xC8DC4669u, 0x50DC4669u, 0x64C85032u, 0xC8C86432u};
    streaks(point, streakAngle, mirror, scale, streakLength, c.streak, 0.0);
    impact_body(point, scale, c, 0.1);
    // extraAmount is both the switch and the spiral's radius. The angle passes through the same
    // wrap and mirror as the streaks, so the spiral turns to suit the direction they are drawn in.
    if (extraAmount > 0.0f)
        SpawnSmokeSpiral(point, c.streak, scale, SparkStreakDegrees(streakAngle, mirror) * 0.017453292f, extraAmount,
                         0.1);
    if (rings)
        impact_rings(point, scale, c.tube2, 0.1);
    static const wchar_t* const names[3][3] = {
        {L"ef909", L"ef060", L"ef061"}, {L"ef933", L"ef063", L"ef064"}, {L"ef082", L"ef703", L"ef704"}};
    static const double delays[3][3] = {{0, 0.1, 0.1}, {0, 0.1, 0.1}, {0, 0.1, 0.1}};
    impact_sounds(names, delays, extraSounds, rings, 0.1);
}

// A zero extraAmount drops the spiral, and with both flags false only the first sound group plays.
void SpawnSparkBallSmokeSmall(const float* point, float scale, float streakAngle, float mirror)
{
    SpawnSparkBallSmoke(point, false, scale, streakAngle, mirror, 1.0f, 0.0f, false, false);
}

// Adds the spiral and the second sound group. Its radius grows with the scale, so a scale of 0
// also switches the spiral off.
void SpawnSparkBallSmokeMedium(const float* point, float scale, float streakAngle, float mirror)
{
    SpawnSparkBallSmoke(point, true, scale, streakAngle, mirror, 1.4f, 1.5f * scale, false, false);
}

// The streaks cross 9 * scale in all (2 * 1.5 * 3), against 3 * scale for the small preset.
void SpawnSparkBallSmokeLarge(const float* point, float scale, float streakAngle, float mirror)
{
    SpawnSparkBallSmoke(point, true, scale, streakAngle, mirror, 3.0f, 2.0f * scale, true, false);
}

void SpawnSparkBallIce(const float* point, bool extraSounds, float scale, float streakAngle, float mirror,
                       float streakLength, float extraAmount, bool rings)
{
    const SparkColours c{0xC85046F0u, 0xC85046F0u, 0x506464C8u, 0x643232C8u, 0xC85A5AE6u};
    streaks(point, streakAngle, mirror, scale, streakLength, c.streak, 0.0);
    impact_body(point, scale, c, 0.1);
    // Here extraAmount is only a switch; the size of the shards comes from scale. Their delay of 0
    // lets them start with the streaks rather than with the tubes.
    if (extraAmount > 0.0f)
        SpawnIceShards(point, scale, 0.0);
    if (rings)
        impact_rings(point, scale, c.tube2, 0.1);
    static const wchar_t* const names[3][3] = {
        {L"ef909", L"ef376", nullptr}, {L"ef933", L"ef095", nullptr}, {L"ef082", L"ef703", L"ef806"}};
    static const double delays[3][3] = {{0, 0, 0}, {0, 0.1, 0}, {0, 0.1, 0.1}};
    impact_sounds(names, delays, extraSounds, rings, 0.1);
}

void SpawnSparkBallBurst(const float* point, bool extraSounds, float scale, float streakAngle, float mirror,
                         float streakLength, float extraAmount, bool rings, int variant, double delay)
{
    // Variant 3 picks the first set; any other value gets the second.
    const SparkColours c = variant == 3 ? SparkColours{0xC832D732u, 0xC832D732u, 0x506464C8u, 0x6432C832u, 0xC864FA14u}
                                        : SparkColours{0xC8A0A032u, 0xC8A0A032u, 0x506464C8u, 0x64969632u, 0xC8FFD700u};
    // FLT_MAX is compared as it is: no streaks at all.
    if (streakAngle != kSparkBallNoAngle)
        streaks(point, streakAngle, mirror, scale, streakLength, c.streak, delay);
    // The body, rings and delayed sounds hang on this one time, so a longer delay moves them
    // together.
    const double late = delay + 0.1;
    impact_body(point, scale, c, late);
    // The lead of 0.1 takes back what late added: with delay 0.5, late is 0.6 and the bolts wait
    // 0.5 s, the time the streaks start.
    if (extraAmount > 0.0f)
        SpawnSparkLightning(point, scale, late, 0.1);
    if (rings)
        impact_rings(point, scale, c.tube2, late);
    static const wchar_t* const names[3][3] = {
        {L"ef909", L"ef060", L"ef061"}, {L"ef933", L"ef063", L"ef064"}, {L"ef082", L"ef703", L"ef704"}};
    // -1 is replaced by late in impact_sounds, because this recipe's delay is known only at the
    // call.
    static const double delays[3][3] = {{0, -1, -1}, {0, -1, -1}, {0, -1, -1}};
    impact_sounds(names, delays, extraSounds, rings, late);
}

void SpawnSparkBallBlast(const float* point, float scale)
{
    const float s = scale;
    // Without an angle the burst skips the streaks, so the mirror and streak length passed here
    // have no effect. Variant 4 falls to the second colour set.
    SpawnSparkBallBurst(point, true, s, kSparkBallNoAngle, kSparkBallNoAngle, 3.0f, 2.0f * s, true, 4, 0.0);
    // Both passes use the same arguments and start at once, so the layers lie over each other and
    // look denser.
    for (int i = 0; i < 2; ++i) {
        SpawnBallScatter(point, 0xC8C86432u, 0.6f * s);
        SpawnRingFlash(point, 0xF0C83232u, 0.6f * s, 2, 1.4f, 0.0);
        SpawnHitStreaks(point, 0xF0C83232u, 0.72f * s, 12, 1.0f, 0.8, 0.0);
    }
    PlaySounds({L"sb005", L"sb002", L"sb006"});
}

void SpawnSmokeSpiral(const float* point, std::uint32_t colour, float scale, float angle, float radius,
                      double delay)
{
    // The winding follows the streaks: a direction pointing down in world y turns the arms one
    // way, any other the opposite way.
    const float sigma = screen_direction(angle).y < 0.0f ? 1.0f : -1.0f;
    for (int i = 0; i < 40; ++i) {
        // f drives angle, distance and start time together, which makes the arms unwind. At i = 20
        // it is 0.5: a quarter turn, half the radius and 0.25 s after the delay.
        const float f = static_cast<float>(i) / 40.0f;
        for (int j = 0; j < 4; ++j) {
            // The arms stand a quarter turn apart, and each sweeps almost half a turn from the
            // centre to its tip.
            const float psi = sigma * f * kPi + static_cast<float>(j) * 1.5707964f;
            float w[3];
            CameraPlaneVector(w, Sin(psi), Cos(psi));
            const float at[3] = {point[0] + f * radius * w[0], point[1] + f * radius * w[1],
                                 point[2] + f * radius * w[2]};
            if (CBillboard* puff = SpawnFireSmoke(at, colour, 0.3f * scale, 0.3, 0.0, 5.0f, 5, false))
                puff->m_elapsed = -(delay + 0.5 * static_cast<double>(f));
        }
    }
}

void SpawnIceShards(const float* point, float scale, double delay)
{
    for (int i = 0; i < 12; ++i) {
        const float z = (0.15f + 0.15f * efEffect::DrawUnit()) * scale;
        const double life = 0.4 + 0.1 * Random01();
        // This turns the quad itself; the flight direction is drawn separately below, so shards do
        // not all point the way they fly.
        const float angle = kTwoPi * efEffect::DrawUnit();
        CBillboard* shard = efEffect::SpawnChildBillboard(5, Params(point, z, z, 0xC86464C8u, angle), life, L"ice_01");
        if (!shard)
            continue;
        const float a = kTwoPi * efEffect::DrawTurn();
        // For draws from 0 to 1 a shard travels 1.4 to 2.1 times the scale.
        const float k = 1.4f + 0.7f * efEffect::DrawUnit();
        const float to[3] = {point[0] + k * scale * Sin(a), point[1] + k * scale * Cos(a), point[2]};
        MoveTo(shard, EaseSqrt, to);
        Fade(shard, 0.1f, 0.7f);
        shard->m_zEnable = false;
        // Spreading the starts over up to 0.2 s keeps the shards from leaving as one ring.
        shard->m_elapsed = -(delay + 0.2 * Random01());
    }
}

void SpawnSparkLightning(const float* point, float scale, double delay, double lead)
{
    const float s = scale;
    // The clamp keeps a lead longer than the delay from making the wait negative, which would
    // start bolts part-way into their life.
    const double wait = delay - lead > 0.0 ? delay - lead : 0.0;
    for (int i = 0; i < 30; ++i) {
        const double life = 0.15 + 0.1 * static_cast<double>(efEffect::DrawUnit());
        const float w1 = (0.1f + 0.1f * efEffect::DrawUnit()) * s;
        const float w2 = (0.04f + 0.04f * efEffect::DrawUnit()) * s;
        float d[3];
        RandomDirection(d);
        const float end[3] = {point[0] + 2.0f * s * d[0], point[1] + 2.0f * s * d[1], point[2] + 2.0f * s * d[2]};
        float b[3];
        RandomDirection(b);
        // k lies between a third and a quarter of s. The middle point is moved that far from
        // halfway in a second random direction, so each bolt bends its own way.
        const float k = s / 3.0f + efEffect::DrawUnit() * (s / 4.0f - s / 3.0f);
        const float bend[3] = {(point[0] + end[0]) / 2.0f + k * b[0], (point[1] + end[1]) / 2.0f + k * b[1],
                               (point[2] + end[2]) / 2.0f + k * b[2]};
        CLightningRun* bolt = CreateLightningRun(L"thunder_04", point, bend, end, w2, 0, w1, 15, 0, life, 0.5f);
        if (!bolt)
            continue;
        bolt->m_zEnable = false;
        bolt->m_elapsed = -(0.3 * Random01() + wait);
    }
}
