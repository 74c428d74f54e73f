// Heals, simple heals, enchantment motes, star flashes and gatherings of power.
#include "effect/visual/heal.h"

#include "effect_engine/primitive.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/healing.h"
#include "effect/visual/smoke.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace efEffect::kit;

// Shared program-wide: SpawnBallPrimitives reads it when a mote arrives with an RGB of 0. The
// entries hold RGB only, since the alpha comes from the mote's own colour.
const std::uint32_t g_enchantPalette[7] = {0xC83232u, 0xC86432u, 0x969632u, 0x32C832u,
                                           0x5FBEFFu, 0x3232C8u, 0x643296u};
int g_enchantPaletteIndex = 0;

namespace {

// The blinking alpha a cross reaches: (x mod 127 + 128) alpha / 255 of a fresh word x, 0..1.
float blink_peak(std::int32_t alpha)
{
    // The remainder is 0..126, so the level is 128..254 and a cross peaks at no less than about
    // half of its alpha.
    const std::uint32_t level = xorshift128_next() % 127 + 128;
    // Clamped before the cast, because a negative alpha would wrap to a huge unsigned value. With
    // alpha 100 and level 200 the integer step gives 20000 / 255 = 78, a peak of about 0.31.
    const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255));
    return static_cast<float>(level * a / 255) / 255.0f;
}

// A point around the centre: centre + reach x uniform [lo, hi] x a random direction.
void scatter(float out[3], const float* centre, float reach, float lo, float hi)
{
    // One distance is drawn for the whole point, so the three axes scale alike and the point stays
    // on the drawn direction.
    const float k = reach * DrawBetween(lo, hi);
    float d[3];
    RandomDirection(d);
    for (int i = 0; i < 3; ++i)
        out[i] = centre[i] + k * d[i];
}

// Two cross-circle flashes (size factors 2 and 4) around the centre, k the spread.
void flash_pair(const float* centre, float k, std::uint32_t rgb, float s)
{
    // The sizes come out at 1.6 to 2.4 and 3.2 to 4.8 times s, while the distance is 2.1 to 4.5
    // times k for both. Position and size therefore scale independently.
    for (float factor : {2.0f, 4.0f}) {
        float at[3];
        scatter(at, centre, 3.0f * k, 0.7f, 1.5f);
        const double life = DrawBetween(1.0f, 1.5f);
        const float size = DrawBetween(0.8f, 1.2f) * factor * s;
        SpawnCrossCircle(at, rgb | 0xFF000000u, life, size, 0.785398185f, 0, 0.0);
    }
}

} // namespace

namespace efEffect {

// The pieces meet at 1, so there is no jump at 0.15 or 0.6. For example t = 0.0375 gives
// sqrt(0.25) = 0.5 and t = 0.8 gives 1 - 0.2 / 0.4 = 0.5. Keep t within 0..1: a negative t makes
// the square root NaN, and beyond 1 the result goes below 0.
float EaseRiseHoldFall(double t)
{
    if (t < 0.15)
        return static_cast<float>(std::sqrt(t / 0.15));
    if (t < 0.6)
        return 1.0f;
    return static_cast<float>(1.0 - (t - 0.6) / 0.4);
}

// Splits the ARGB colour for two uses. The plain sprites take m_color with its alpha, while the
// crosses take m_rgb, whose alpha is 0, and get their brightness from a blinking tween scaled by
// m_alpha. So 0xC8643296 gives an m_alpha of 200 and an m_rgb of 0x643296.
CHeal::CHeal(const float* position, std::uint32_t colour, int flashCount, bool cross, float spiralSize, float size)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_spiralSize(spiralSize), m_size(size), m_color(colour),
      m_rgb(colour & 0x00FFFFFFu), m_alpha(static_cast<std::int32_t>(colour >> 24)), m_flashCount(flashCount),
      m_cross(cross ? 1 : 0)
{
    std::memcpy(m_position, position, sizeof m_position);
    for (const wchar_t* name : {L"cross_00", L"cross_01", L"circle_01"})
        m_resources.AddTexture(name);
    PlaySounds({L"ef071"});
}

void CHeal::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

// Works as an on/off switch: the strength of the crosses stays as constructed in m_alpha. The flag
// is read at the start of Update, so a nonzero call before then takes a 0 back.
void CHeal::SetAlpha(int alpha) { m_hidden = alpha == 0 ? 1 : 0; }

// Spawns the two opposite sprites of one tick; ts is the time of that tick since the heal began,
// not the frame's time.
void CHeal::Helix(double ts)
{
    const float k = m_spiralSize, s = m_size;
    const float* p = m_position;
    // The cap keeps j at or below 1 when a late frame yields a tick past 0.7 s; otherwise the
    // square root below would get a negative number.
    const float j = static_cast<float>(std::min(ts, 0.7) / 0.7);
    // 4 pi, so each strand makes two full turns on its way up.
    const float angle = 12.566371f * j;
    // The fourth root keeps the helix wide for long and closes it sharply at the top: 3k at j = 0,
    // about 2.5k at j = 0.5, still 1.5k at j = 0.9375, and 0 at j = 1.
    const float radius = 3.0f * k * static_cast<float>(std::sqrt(std::sqrt(static_cast<double>(1.0f - j))));
    const float y = p[1] + 5.0f * k * j;
    const float cx = radius * Cos(angle), cz = radius * Sin(angle);
    for (float side : {-1.0f, 1.0f}) {
        const float at[3] = {p[0] + side * cx, y, p[2] + side * cz};
        const double base = 0.5 + 0.3 * static_cast<double>(DrawUnit());
        // Crosses live 2.2 times as long as the plain sprites, which leaves time for their
        // blinking.
        const double life = m_cross ? base * 2.2 : base;
        const float size = (0.4f + 0.6f * DrawUnit()) * s;
        const float turn = kTwoPi * DrawTurn();
        BillboardParams bp = Params(at, size, size, m_cross ? m_rgb : m_color, turn);
        CBillboard* b = SpawnChildBillboard(5, bp, life, m_cross ? L"cross_00" : L"ball_05");
        if (!b)
            continue;
        const float sink[3] = {0.0f, -0.5f - 0.5f * DrawUnit(), 0.0f};
        b->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseSquare, sink, 3);
        if (m_cross) {
            const float spin = kTwoPi - kPi * DrawUnit();
            // The turn is between half and a full circle, and the random bit picks its direction.
            const float turned = (xorshift128_next() & 1u) ? turn - spin : turn + spin;
            b->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
            // The cross starts at alpha 0 and EaseBlink swings it between that and the peak, so it
            // needs no Fade as the plain sprite does.
            const float peak = blink_peak(m_alpha);
            b->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseBlink, &peak, 1);
        } else {
            Fade(b, 0.1f, 0.7f);
        }
    }
}

void CHeal::Burst()
{
    // The same height the helix reaches at j = 1, so the burst leaves from where the strands meet.
    const float top[3] = {m_position[0], m_position[1] + 5.0f * m_spiralSize, m_position[2]};
    for (int i = 0; i < 32; ++i) {
        const double life = (0.5 + 0.3 * static_cast<double>(DrawUnit())) * 2.2;
        const float size = (0.4f + 0.6f * DrawUnit()) * m_size;
        const float turn = kTwoPi * DrawTurn();
        CBillboard* b = SpawnChildBillboard(5, Params(top, size, size, m_rgb, turn), life, L"cross_00");
        if (!b)
            continue;
        // Drawn once and used for both x and z, so that 3u is the horizontal speed along the angle
        // a. Separate draws would distort the direction.
        const float u = DrawUnit();
        const float a = kTwoPi * DrawTurn();
        const float velocity[3] = {3.0f * u * Cos(a), 5.0f + 3.0f * DrawUnit(), 3.0f * u * Sin(a)};
        const float fall[3] = {0.0f, -10.0f, 0.0f};
        Ballistic(b, EaseLinear, velocity, fall);
        const float peak = blink_peak(m_alpha);
        b->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseBlink, &peak, 1);
    }
}

// Mode 0 winds the helix until 0.7 s and then bursts once; mode 1 spends the flash count.
// Returning false ends the heal, which happens after the helix without crosses, after the burst
// without flashes, or with the last flash pair.
bool CHeal::Update(double dt)
{
    if (m_hidden)
        return false;
    const double e = m_elapsed;
    if (m_mode == 0) {
        const std::uint64_t ticks = Every(0.02, dt);
        // Spreads the ticks over the time the frame covered, so a slow frame leaves no clumps.
        // With e = 0.10, dt = 0.04 and two ticks, the helix is drawn for 0.06 and 0.08.
        for (std::uint64_t i = 0; i < ticks; ++i)
            Helix(e - dt + 0.02 * static_cast<double>(i));
        if (e < 0.7)
            return true;
        if (!m_cross)
            return false;
        Burst();
        if (m_flashCount <= 0)
            return false;
        m_mode = 1;
        // The clock restarts here, so in mode 1 m_elapsed counts from the burst.
        m_elapsed = 0.0;
        if (m_sounds)
            PlaySounds({L"ef108"});
        return true;
    }
    // Half of the helix height of 5 times m_spiralSize.
    const float centre[3] = {m_position[0], m_position[1] + 2.5f * m_spiralSize, m_position[2]};
    const std::uint64_t ticks = Every(0.05, dt);
    // The count is tested per tick as well, so a long frame cannot spawn more pairs than were
    // asked for.
    for (std::uint64_t i = 0; i < ticks && m_flashes < m_flashCount; ++i) {
        flash_pair(centre, m_spiralSize, m_rgb, m_size);
        if (++m_flashes >= m_flashCount)
            return false;
    }
    return true;
}

// Unlike CHeal it takes the alpha apart from the colour and lets the caller choose the register
// kind. It plays no sound here.
CSimpleHeal::CSimpleHeal(const float* position, float size, std::uint32_t rgb, int alpha, int flashCount,
                         int registerKind)
    : CFrameEffect(kEffectUpdateOnlyGroup, registerKind), m_size(size), m_rgb(rgb & 0x00FFFFFFu), m_alpha(alpha),
      m_flashCount(flashCount)
{
    std::memcpy(m_position, position, sizeof m_position);
}

void CSimpleHeal::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

void CSimpleHeal::SetAlpha(int alpha) { m_hidden = alpha == 0 ? 1 : 0; }

bool CSimpleHeal::Update(double dt)
{
    if (m_hidden)
        return false;
    const float s = m_size;
    const float above[3] = {m_position[0], m_position[1] + 4.5f, m_position[2]};
    const std::uint64_t ticks = Every(0.01, dt);
    for (std::uint64_t i = 0; i < ticks; ++i) {
        float at[3];
        // Crosses start 1.5 to 3.6 away from a point 4.5 above the position. These distances are
        // fixed; m_size scales the sprites alone.
        scatter(at, above, 3.0f, 0.5f, 1.2f);
        const double life = (0.5 + 0.3 * static_cast<double>(DrawUnit())) * 2.2;
        const float size = (0.4f + 0.6f * DrawUnit()) * s;
        const float turn = kTwoPi * DrawTurn();
        CBillboard* b = SpawnChildBillboard(5, Params(at, size, size, m_rgb, turn), life, L"cross_00");
        if (!b)
            continue;
        // Each cross sinks straight down by 3 to 5, keeping its x and z.
        const float to[3] = {at[0], at[1] - (3.0f + 2.0f * DrawUnit()), at[2]};
        MoveTo(b, EaseSquare, to);
        const float peak = blink_peak(m_alpha);
        b->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseBlink, &peak, 1);
    }
    if (m_flashes < m_flashCount) {
        const float centre[3] = {m_position[0], m_position[1] + 2.5f, m_position[2]};
        const std::uint64_t flashes = Every(0.1, dt);
        for (std::uint64_t i = 0; i < flashes && m_flashes < m_flashCount; ++i) {
            flash_pair(centre, 1.0f, m_rgb, s);
            ++m_flashes;
        }
    }
    // Time alone ends the shower: flash pairs still owed at 0.4 s are dropped, and a count reached
    // early does not shorten it. The crosses live 1.1 s or more and so outlast this effect.
    return m_elapsed < 0.4;
}

CEffectEnchant::CEffectEnchant(const float* position, std::uint32_t colour, float size)
    : CFrameEffect(5, 0), m_size(size), m_color(colour)
{
    std::memcpy(m_position, position, sizeof m_position);
}

void CEffectEnchant::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

// Never ends by itself, so the owner has to release it. With an RGB of 0 successive motes walk
// through the palette, one round per seven motes or about 0.35 s, sharing the index with other
// enchantments.
bool CEffectEnchant::Update(double dt)
{
    const std::uint64_t ticks = Every(0.05, dt);
    for (std::uint64_t i = 0; i < ticks; ++i)
        SpawnBallPrimitives(m_position, m_color, m_size, m_size);
    return true;
}

} // namespace efEffect

// Starts a mote on a ring of 0.5 to 0.8 times spread, low down, and sends it outward and up for
// 0.4 s. spread sets the path and size the sprite, so the two can be chosen apart.
void SpawnBallPrimitives(const float* position, std::uint32_t colour, float spread, float size)
{
    const float w = DrawBetween(0.4f, 0.8f) * size;
    const float k = DrawBetween(0.5f, 0.8f);
    const float d = kTwoPi * efEffect::DrawTurn();
    const float c = Cos(d), s = Sin(d);
    const float start[3] = {position[0] + k * spread * c, position[1] + 0.5f * efEffect::DrawUnit() * spread,
                            position[2] + k * spread * s};
    if ((colour & 0x00FFFFFFu) == 0) {
        // The index is a writable global, so it is brought into 0..6 before use: 7 becomes 0 and
        // -1 becomes 6.
        g_enchantPaletteIndex = ((g_enchantPaletteIndex % 7) + 7) % 7;
        colour = (colour & 0xFF000000u) | g_enchantPalette[g_enchantPaletteIndex];
        // Advances before the mote is adopted, so a mote that fails still uses up its colour.
        g_enchantPaletteIndex = (g_enchantPaletteIndex + 1) % 7;
    }
    BillboardParams p = Params(start, 0.8f * w, 2.0f * w, colour);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    auto* mote = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, 5, false, up, 0, 0.4), L"ball_02"));
    if (!mote)
        return;
    const float p1[3] = {position[0] + 1.25f * k * spread * c,
                         position[1] + (1.0f + 0.5f * efEffect::DrawUnit()) * spread,
                         position[2] + 1.25f * k * spread * s};
    float end[3], along[3];
    for (int i = 0; i < 3; ++i) {
        // Overshoots p1 by 80 % of the way from the start: a start at height 0 with p1 at height 1
        // ends at 1.8.
        end[i] = p1[i] + 0.8f * (p1[i] - start[i]);
        along[i] = end[i] - start[i];
    }
    MoveTo(mote, EaseLinear, end);
    Fade(mote, 0.3f, 0.7f);
    // The sprite is 2.5 times as tall as wide, and its axis follows the path. This replaces the
    // upward axis given to the constructor.
    NormalizeOrUp(mote->m_axis, along);
    mote->m_alignToAxis = true;
    mote->m_faceCamera = true;
}

void SpawnCrossShine(const float* position, std::uint32_t colour, float size)
{
    struct piece_t {
        const wchar_t* texture;
        float angle;
        std::uint32_t colour;
        double life;
        float from[2], to[2];
        float rise, fall;
        double delay;
    };
    const float b = size;
    const std::uint32_t alpha = colour >> 24;
    const float q = 0.7853982f;
    // The two shines are the same narrow sprite turned by +45 and -45 degrees, forming an X. The
    // circle takes a third of the alpha, and the ring is white with half of it: an alpha of 200
    // gives 66 and 100.
    const piece_t pieces[5] = {
        {L"cross_01", q, colour, 1.0, {0, 0}, {1.2f * b, 1.2f * b}, 0.1f, 0.6f, 0.0},
        {L"shine_00", q, colour, 1.0, {0, 0}, {0.3f * b, b}, 0.1f, 0.6f, 0.0},
        {L"shine_00", -q, colour, 1.0, {0, 0}, {0.3f * b, b}, 0.1f, 0.6f, 0.0},
        {L"circle_01", 0.0f, WithAlpha(colour, alpha / 3), 1.0, {0.2f * b, 0.2f * b}, {0.3f * b, 0.3f * b}, 0.1f, 0.6f,
         0.0},
        {L"ring00", 0.0f, WithAlpha(0xFFFFFFu, alpha / 2), 0.9, {0.8f * b, 0.8f * b}, {0.9f * b, 0.9f * b}, 0.3f, 0.6f,
         0.05},
    };
    for (const piece_t& piece : pieces) {
        const BillboardParams p = Params(position, piece.from[0], piece.from[1], piece.colour, piece.angle);
        CBillboard* bb = efEffect::SpawnChildBillboard(5, p, piece.life, piece.texture);
        if (!bb)
            continue;
        // The easing returns to 0, so a piece shrinks back to its starting size after 60 % of its
        // life; the cross and shines end at nothing.
        Grow(bb, efEffect::EaseRiseHoldFall, piece.to[0], piece.to[1]);
        Fade(bb, piece.rise, piece.fall);
        bb->m_zEnable = false;
        // A negative age is a delayed start. The ring waits 0.05 s and lives 0.9 s, so it is gone
        // before the one-second pieces.
        bb->m_elapsed = -piece.delay;
    }
    PlaySounds({L"ef906"});
}

void SpawnConcentrateRing(const float* position, int type)
{
    static const std::uint32_t kColours[7] = {0xC8FFFFFFu, 0x64C85050u, 0x646464C8u, 0x5064FA14u,
                                              0x64969632u, 0x78643296u, 0x64C86432u};
    // The range test guards the table index; type 0 and values outside 1..6 share the white entry.
    const std::uint32_t colour = type >= 1 && type <= 6 ? kColours[type] : kColours[0];
    for (int i = 0; i < 3; ++i) {
        for (float size : {26.6f, 13.3f}) {
            // The pairs start at 0, 0.06 and 0.12 s, so with 0.4 s of life the last one ends at
            // about 0.52 s.
            if (CBillboard* b = SpawnBillboard(L"circle_04", position, 0.4, size, colour, 5))
                b->m_elapsed = -0.06 * i;
        }
    }
    // Two streams are white whatever the type, and the third carries its colour. For an unlisted
    // type that third one is white too, but with the higher alpha 0xC8.
    for (std::uint32_t c : {0x78FFFFFFu, 0x78FFFFFFu, colour})
        new efEffect::CConcentrate(position, c, 0, 5, static_cast<double>(0.15f), static_cast<double>(0.005f), 63.0f,
                                   0.2f);
    PlayEffectSound(L"ef906", 88, 0.0);
    PlayEffectSound(L"ef802", 100, 0.0);
}
