// Knife slash streaks and bursts.
#include "effect/visual2/knife.h"

#include "effect_engine/effect_random.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/rotate_hit.h"
#include "effect/visual2/petal.h"

#include <cmath>
#include <cstring>

namespace efEffect {

using namespace kit;

// The position is copied because a delayed skill reads it long after the caller's array may be
// gone.
CKnifeSkill::CKnifeSkill(float length, const float* position, std::uint32_t colour, float angle, float thickness)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_length(length), m_colour(colour), m_angle(angle), m_thickness(thickness)
{
    std::memcpy(m_position, position, sizeof m_position);
}

// Spawns a streak every 0.04 s and ends with the third. Each streak is a billboard with its own
// life of 0.2 s, so it plays on after this object has ended. Callers delay the whole cut by
// setting m_elapsed below zero.
bool CKnifeSkill::Update(double dt)
{
    for (std::uint64_t n = Every(0.04, dt); n > 0; --n) {
        // The streak starts with no width and some height, then grows to the full length while the
        // height shrinks to nothing. Length 7.5 at thickness 1 goes from 0 x 0.375 to 7.5 x 0.
        const BillboardParams p = Params(m_position, 0.0f, m_length / 20.0f * m_thickness, m_colour, m_angle);
        if (CBillboard* streak = SpawnChildBillboard(5, p, 0.2, L"ball_03")) {
            Grow(streak, EaseLinear, m_length, 0.0f);
            Fade(streak, 0.1f, 0.7f);
            streak->m_zEnable = false;
        }
        // Counted even when the billboard could not be made, so the effect ends in any case.
        // Returning here also drops further ticks of a long update.
        if (++m_count >= 3)
            return false;
    }
    return true;
}

} // namespace efEffect

namespace {

using namespace efEffect;
using namespace efEffect::kit;

// Replaces the alpha and keeps the colour. The mask holds the alpha to one byte: 0xC86464C8 with
// alpha 100 becomes 0x646464C8.
std::uint32_t with_alpha(std::uint32_t colour, std::uint32_t alpha) { return (alpha & 0xFFu) << 24 | (colour & 0xFFFFFFu); }

// A "hit1" flash growing to size, after the delay.
void hit_flash(const float* at, std::uint32_t colour, float size, double delay)
{
    SpawnHitFlashIn(at, colour, size, delay);
}

void delayed_billboard(const wchar_t* texture, const float* at, double life, float size, std::uint32_t colour,
                       int kind, double delay)
{
    // The spawn can give null, and there is then nothing to delay.
    if (CBillboard* b = SpawnBillboard(texture, at, life, size, colour, kind))
        b->m_elapsed = -delay;
}

// One stage of a flurry: a point on the circle, two flashes, a hit burst, optional streaks and
// a delayed cut.
void flurry_stage(const float* position, std::uint32_t flash, std::uint32_t cut, std::uint32_t streaks, double d, float radius, float rise, float length, float flashSize, float burstSize, float streakSize)
{
    // One random angle places the whole stage, so flashes, burst, streaks and cut share a point.
    // The cut's own angle is drawn separately and does not depend on where the point lies.
    const float h = DrawUnit() * kTwoPi;
    const float at[3] = {position[0] + Cos(h) * radius, position[1] + rise, position[2] + Sin(h) * radius};
    for (int j = 0; j < 2; ++j)
        hit_flash(at, flash, flashSize, d + 0.05 * j);
    SpawnHitBurst(at, 0xC8C86432u, 0.1f, burstSize, 0, 1.0, d);
    // The colour doubles as the switch: 0 means no streaks.
    if (streaks)
        SpawnHitStreaks(at, streaks, streakSize, 16, 0.7f, 0.8, d);
    const float a = DrawUnit() * kTwoPi;
    auto* skill = new CKnifeSkill(length, at, cut, a, 0.7f);
    // The cut gets the same delay d as the flashes and burst, so the stage plays as one blow even
    // though all stages are created in one call.
    skill->m_elapsed = -d;
}

// Interval from a request: the default for what is not above 0 or not finite.
double interval_or(double interval, double fallback)
{
    // Both tests are needed: infinity is above 0 and would pass the second one alone.
    return std::isfinite(interval) && interval > 0.0 ? interval : fallback;
}

void slash_at_angle(const float* position, float scale, float degrees, float facing, std::uint32_t colour)
{
    // A negative angle is first moved up by one turn, then mirrored if the facing is negative. So
    // -30 becomes 330, and with a facing of -1 it ends at 30. The factor in the call below turns
    // degrees into radians.
    if (degrees < 0.0f)
        degrees += 360.0f;
    if (facing < 0.0f)
        degrees = 360.0f - degrees;
    SpawnKnifeRingSlash(position, colour, scale, degrees * 0.017453292f);
}

} // namespace

void SpawnKnifeSlash(const float* position, std::uint32_t colour, float scale)
{
    const float s = 0.8f * scale;
    const std::uint32_t alpha = colour >> 24;
    // The fifth is rounded down before it is multiplied, so 4 * c cannot exceed the original
    // alpha. An alpha of 200 gives flashes of 160, a cut of 120 and rings of 100.
    const std::uint32_t c = alpha / 5;
    for (int i = 0; i < 2; ++i)
        delayed_billboard(L"circle_11", position, 0.4, 2.0f * s, with_alpha(colour, alpha / 2), 5, 0.05 * i);
    for (int i = 0; i < 2; ++i)
        hit_flash(position, with_alpha(colour, 4 * c), 2.0f * s, 0.05 * i);
    SpawnHitBurst(position, 0xC8C86432u, 0.1f, s, 0, 1.0, 0.0);
    // The length follows the reduced size: scale 1 gives s = 0.8 and a cut 6 long, tilted by a
    // tenth of a radian.
    new CKnifeSkill(7.5f * s, position, with_alpha(colour, 3 * c), -0.1f, 1.0f);
    PlaySounds({L"ef908", L"sb020"});
}

void SpawnKnifeSlashDefault(const float* position, float scale) { SpawnKnifeSlash(position, 0xC86464C8u, scale); }

void SpawnKnifeCombo(const float* position, int count, float scale, double interval)
{
    // A count of 0 or less means the default of two cuts, unlike SpawnKnifeFlurry, which makes
    // nothing then.
    if (count <= 0)
        count = 2;
    interval = interval_or(interval, 0.2);
    for (int i = 0; i < count; ++i) {
        const double d = i * interval;
        for (int j = 0; j < 2; ++j)
            hit_flash(position, 0xA06464C8u, 2.0f * scale, d + 0.05 * j);
        SpawnHitBurst(position, 0xC8C86432u, 0.1f, scale, 0, 1.0, d);
        // Each cut is turned 90 degrees from the one before, starting at 45. Cuts at 45 and 135
        // degrees form an X, and further ones retrace its two lines.
        auto* skill = new CKnifeSkill(7.5f * scale, position, 0x786464C8u,
                                      static_cast<float>(i) * 1.5707964f + 0.7853982f, 0.7f);
        skill->m_elapsed = -d;
        PlayEffectSound(L"ef908", 100, d);
    }
}

// Creates all stages at once and spreads them in time by their delays. The interval is used as
// given; the short and long variants check theirs first.
void SpawnKnifeFlurry(bool withStreaks, std::uint32_t colour, double interval, const float* position, int count,
                      float scale)
{
    if (count <= 0)
        return;
    // Cut and streaks get three quarters of the flash's alpha. The product comes before the
    // division to lose less: 160 gives 480 / 4 = 120.
    const std::uint32_t k = with_alpha(colour, 3 * (colour >> 24) / 4);
    for (int i = 0; i < count; ++i) {
        const double d = i * interval;
        flurry_stage(position, colour, k, withStreaks ? k : 0, d, 1.4f * scale, 0.7f * scale, 7.5f * scale,
                     2.0f * scale, scale, 0.8f * scale);
        PlayEffectSound(L"ef908", 100, d);
    }
}

// Makes the stages of a flurry at a fixed scale of 8, for example a radius of 1.4 x 8 = 11.2, and
// adds petals. It repeats the steps of flurry_stage because the petals need the stage's random
// point, which that function does not hand back. Changes to one may be wanted in the other.
void SpawnSakuraFlurry(const float* position)
{
    static const std::uint32_t kA[4] = {0xF0C86496u, 0xF0643296u, 0xF0C83232u, 0xF0FFFFFFu};
    static const std::uint32_t kB[4] = {0x96C86496u, 0x96643296u, 0x96C83232u, 0x96FFFFFFu};
    for (int i = 0; i < 24; ++i) {
        const double d = 0.03 * i;
        // Cycles through four colours: stage 5 uses entry 1. Both tables hold the same colours in
        // the same order, with kB fainter, so they must be edited together.
        const int m = i % 4;
        const float h = DrawUnit() * kTwoPi;
        const float at[3] = {position[0] + Cos(h) * 11.2f, position[1] + 5.6f, position[2] + Sin(h) * 11.2f};
        for (int j = 0; j < 2; ++j)
            hit_flash(at, kA[m], 16.0f, d + 0.05 * j);
        SpawnHitBurst(at, 0xC8C86432u, 0.1f, 8.0f, 0, 1.0, d);
        SpawnHitStreaks(at, kB[m], 6.4f, 16, 0.7f, 0.8, d);
        const float a = DrawUnit() * kTwoPi;
        auto* skill = new CKnifeSkill(60.0f, at, kB[m], a, 0.7f);
        skill->m_elapsed = -d;
        const float centre[3] = {at[0], at[1] + 1.6f, at[2]};
        new CSakura(L"sakura", centre, kA[m], 16.0f, 20, at[1] - 8.0f, 5, false, 2.0, d, 0.4f);
        PlayEffectSound(L"ef908", 100, d);
    }
}

void SpawnKnifeFlurry16(const float* position, float scale)
{
    SpawnKnifeFlurry(false, 0xA06464C8u, 0.03, position, 16, scale);
}

// Falls back to 6 stages 0.06 s apart where the long variant uses 16 at 0.03 s.
void SpawnKnifeFlurryShort(const float* position, int count, float scale, double interval)
{
    SpawnKnifeFlurry(false, 0xA06464C8u, interval_or(interval, 0.06), position, count <= 0 ? 6 : count, scale);
}

void SpawnKnifeFlurryLong(const float* position, int count, float scale, double interval)
{
    SpawnKnifeFlurry(false, 0xA06464C8u, interval_or(interval, 0.03), position, count <= 0 ? 16 : count, scale);
}

namespace {

// The burst without its cut: sparkle, three rings, hit streaks and 32 sparks.
void slash_burst(const float* position, std::uint32_t streakColour, std::uint32_t sparkColour, float scale,
                 double delay)
{
    SpawnBallSparkle(position, 0xC8C86432u, scale, 0, delay);
    // The rings open 0.05 s apart on top of the common delay.
    for (int i = 0; i < 3; ++i)
        delayed_billboard(L"circle_30", position, 0.3, 1.6f * scale, 0x64C86496u, 5, 0.05 * i + delay);
    SpawnHitStreaks(position, streakColour, 1.4f * scale, 24, 1.0f, 1.2, delay);
    for (int i = 0; i < 32; ++i) {
        const float e = DrawTurn() * kTwoPi;
        const float a = DrawTurn() * kTwoPi;
        const float ce = Cos(e);
        const float dir[3] = {Cos(a) * ce, Sin(e), Sin(a) * ce};
        // The root moves sparks outward, so they do not crowd at the centre. With scale 10 and a
        // draw of 0.25, r is 4: the spark starts 2 from the centre and flies to 3.6.
        const float r = std::sqrt(DrawUnit()) * scale * 0.8f;
        // The spark's size does not depend on the scale; a larger burst throws the same sparks
        // farther.
        const float s = DrawUnit() * 1.05f + 0.15f;
        const float at[3] = {position[0] + 0.5f * r * dir[0], position[1] + 0.5f * r * dir[1],
                             position[2] + 0.5f * r * dir[2]};
        CBillboard* spark = SpawnChildBillboard(5, Params(at, 0.5f * s, 0.5f * s, sparkColour), 0.4, L"ball_02");
        if (!spark)
            continue;
        const float to[3] = {position[0] + 0.9f * r * dir[0], position[1] + 0.9f * r * dir[1],
                             position[2] + 0.9f * r * dir[2]};
        MoveTo(spark, EaseLinear, to);
        Grow(spark, EaseSqrt, s, s);
        Fade(spark, 0.1f, 0.7f);
        // Each spark waits a random time of up to 0.2 s beyond the delay, so the spray does not
        // leave in one instant.
        spark->m_elapsed = RandomRange(0.0, -0.2) - delay;
        spark->m_zEnable = false;
    }
}

} // namespace

// Sparks take the colour as given, streaks half its alpha and the cut three fifths. An alpha of
// 200 gives 200, 100 and 120.
void SpawnKnifeSlashBurst(const float* position, std::uint32_t colour, float scale, float length, float angle)
{
    const std::uint32_t alpha = colour >> 24;
    slash_burst(position, with_alpha(colour, alpha / 2), colour, scale, 0.0);
    new CKnifeSkill(length, position, with_alpha(colour, 3 * (alpha / 5)), angle, 1.0f);
}

void SpawnKnifeSparkBurst(const float* position, float scale, double delay)
{
    slash_burst(position, 0x646464C8u, 0xC86464C8u, scale, delay);
}

// Rings and sounds all take the delay, so the opening can be placed later as a whole. The first
// three rings come 0.05 s apart, the two larger ones 0.08 s.
void SpawnKnifeRingOpening(const float* position, float scale, double delay)
{
    for (int i = 0; i < 3; ++i)
        delayed_billboard(L"circle_11", position, 0.4, 2.2f * scale, 0x50644BC8u, 5, 0.05 * i + delay);
    for (int i = 0; i < 2; ++i)
        delayed_billboard(L"circle_04", position, 0.4, 2.6f * scale, 0x50FFFFFFu, 5, 0.08 * i + delay);
    PlaySounds({L"ef909", L"ef933", L"ef044", L"ef703"}, delay);
}

void SpawnKnifeRingSlash(const float* position, std::uint32_t colour, float scale, float angle)
{
    // The opening plays the sounds of this slash; the burst that follows adds none here.
    SpawnKnifeRingOpening(position, scale, 0.0);
    SpawnKnifeSlashBurst(position, colour, scale, 7.5f * scale, angle);
}

void SpawnKnifeSlashAtAngle(const float* position, float scale, float degrees, float facing)
{
    slash_at_angle(position, scale, degrees, facing, 0xC86464C8u);
}

void SpawnKnifeSlashAtAngleRed(const float* position, float scale, float degrees, float facing)
{
    slash_at_angle(position, scale, degrees, facing, 0xDCC85032u);
}

void SpawnDoubleSlashRings(const float* position, int pairs, float ringSize, int flashes, float flashSize)
{
    // The two rings of a pair share size and start, so they lie on top of each other. Six pairs
    // start within 0.25 s and four flashes within 0.24 s. A count of 0 or less makes none.
    for (int i = 0; i < pairs; ++i) {
        delayed_billboard(L"circle_11", position, 0.4, ringSize, 0x50644BC8u, 5, 0.05 * i);
        delayed_billboard(L"circle_02", position, 0.4, ringSize, 0x80808080u, 6, 0.05 * i);
    }
    for (int i = 0; i < flashes; ++i)
        delayed_billboard(L"circle_04", position, 0.4, flashSize, 0x50FFFFFFu, 5, 0.08 * i);
}

void SpawnDoubleKnifeSlash(const float* position, float scale)
{
    SpawnDoubleSlashRings(position, 6, 2.2f * scale, 4, 2.6f * scale);
    // Both bursts use the same angle, about -96 degrees, so the cuts coincide and strengthen each
    // other, while the random sparks differ.
    for (int i = 0; i < 2; ++i)
        SpawnKnifeSlashBurst(position, 0xC8643296u, scale, 7.5f * scale, -(1.5707964f + 0.1f));
    PlaySounds({L"sb006", L"ef908", L"ef909", L"ef933", L"ef044", L"ef703"});
}

void SpawnRingScatterBurst(const float* position, float scale)
{
    SpawnDoubleSlashRings(position, 6, 2.2f * scale, 4, 2.6f * scale);
    // Scatter, flash and streaks use 0.6 of the scale and stay inside the rings, which take the
    // full scale. Each is made twice at the same moment.
    const float s = 0.6f * scale;
    for (int i = 0; i < 2; ++i) {
        SpawnBallScatter(position, 0xC8C86432u, s);
        SpawnRingFlash(position, 0xF0C83232u, s, 2, 1.4f, 0.0);
        SpawnHitStreaks(position, 0xF0C83232u, 1.2f * s, 12, 1.0f, 0.8, 0.0);
    }
    PlaySounds({L"sb005", L"sb001", L"sb006", L"ef933", L"ef044", L"ef703"});
}
