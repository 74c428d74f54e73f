// Circle traps, twinkles, magic barriers and encounter markers.
#include "effect/visual/markers.h"

#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/healing.h"

#include <algorithm>

using namespace efEffect::kit;

namespace {

const float kUp[3] = {0, 1, 0};

// A ground primitive of the circle trap, started `start` seconds into its life.
CPrimitive* ground_piece(int kind, const float* at, float size, std::uint32_t colour, double life,
                         const wchar_t* texture, double start)
{
    BillboardParams p = Params(at, size, size, colour);
    auto* piece = static_cast<CPrimitive*>(efEffect::AdoptChild(new CPrimitive(&p, kind, false, kUp, 0, life), texture));
    if (!piece)
        return nullptr;
    Fade(piece, 0.1f, 0.7f);
    // Lets a piece that fell due earlier in a long frame join at its proper age instead of
    // starting from 0.
    piece->m_elapsed = start;
    return piece;
}

} // namespace

namespace efEffect {

CCircleTrap::CCircleTrap(const float* position, float size)
    : CPointEffect(kEffectUpdateOnlyGroup, position, size, 0x64FFFFFFu, 0)
{
    m_resources.AddTexture(L"ball_03");
    // One second of emission is run in the constructor, so the trap appears already populated with
    // pieces of staggered ages. The clock is moved on by the same second so that later updates
    // carry on from there.
    m_elapsed += 1.0;
    StepCircleTrap(1.0, 1.0);
}

std::uint32_t CCircleTrap::Faded(float f) const
{
    // The product is taken before the division, since integer division first would give 0 for
    // every value below 255. Alpha 0x64 with m_alpha 128 gives 50, and f = 0.6 then makes it 30.
    const std::uint32_t a = (m_colour >> 24) * static_cast<std::uint32_t>(std::clamp(m_alpha, 0, 255)) / 255;
    return WithAlpha(m_colour, static_cast<std::uint32_t>(static_cast<float>(a) * f));
}

// Emits what falls due in a step of length dt ending at time e. The age of piece i is dt less i
// periods: three discs due in a step of 0.5 s start at 0.5, 0.3 and 0.1 s, so a slow frame does
// not bunch them together.
void CCircleTrap::StepCircleTrap(double e, double dt)
{
    const float s = m_scale;
    const std::uint64_t discs = EveryCount(0.2, e, dt);
    for (std::uint64_t i = 0; i < discs; ++i)
        ground_piece(2, m_position, 1.2f * s, 0x78000000u, 0.5, L"circle_02", dt - static_cast<double>(i) * 0.2);
    const std::uint64_t rings = EveryCount(0.1, e, dt);
    for (std::uint64_t i = 0; i < rings; ++i) {
        CPrimitive* ring = ground_piece(m_kind, m_position, 0.9f * s, Faded(0.6f), 0.5, L"s_ring0",
                                        dt - static_cast<double>(i) * 0.1);
        if (!ring)
            continue;
        // The start angle follows the trap's clock, one radian a second, and each ring turns
        // another 0.2 over its life, so successive rings read as one steady rotation.
        ring->m_params.angle = ring->m_current.angle = static_cast<float>(e);
        const float turned = static_cast<float>(e) + 0.2f;
        ring->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
    }
    const std::uint64_t circles = EveryCount(0.6, e, dt);
    for (std::uint64_t i = 0; i < circles; ++i) {
        // Born with size 0 and grown to 1.4 times the scale, so the circle spreads out from the
        // centre.
        CPrimitive* circle = ground_piece(m_kind, m_position, 0.0f, Faded(0.7f), 1.6, L"circle_04",
                                          dt - static_cast<double>(i) * 0.6);
        if (circle)
            Grow(circle, EaseSqrt, 1.4f * s, 1.4f * s);
    }
    // Reuses the ring count, so one ball rises for each ring period; its age is worked out with
    // the same 0.1 s.
    for (std::uint64_t i = 0; i < rings; ++i) {
        const float theta = kTwoPi * DrawTurn();
        const float r = DrawUnit() * s;
        const float at[3] = {m_position[0] + Cos(theta) * r, m_position[1], m_position[2] + Sin(theta) * r};
        const float w = (0.2f + 0.2f * DrawUnit()) * s;
        CBillboard* ball = SpawnChildBillboard(m_kind, Params(at, w, 2.0f * w, Faded(0.6f)), 1.4, L"ball_02");
        if (!ball)
            continue;
        const float to[3] = {at[0], at[1] + (2.0f + 0.5f * DrawUnit()) * s, at[2]};
        MoveTo(ball, EaseLinear, to);
        Fade(ball, 0.1f, 0.7f);
        ball->m_elapsed = dt - static_cast<double>(i) * 0.1;
    }
}

bool CCircleTrap::Update(double dt)
{
    // An alpha of 0 only stops new pieces; those already spawned play on. The trap never ends by
    // time, so its owner has to remove it.
    if (m_alpha != 0)
        StepCircleTrap(m_elapsed, dt);
    return true;
}

CTwinkle::CTwinkle(const float* position, float size)
    : CPointEffect(kEffectUpdateOnlyGroup, position, size, 0xFFFFFFFFu, 0)
{
    m_resources.AddTexture(L"cross_00");
}

bool CTwinkle::Update(double dt)
{
    if (m_alpha == 0)
        return true;
    const float s = m_scale;
    const std::uint64_t ticks = Every(0.2, dt);
    for (std::uint64_t i = 0; i < ticks; ++i) {
        const float theta = kTwoPi * DrawTurn();
        const float r = DrawUnit() * s;
        const float at[3] = {m_position[0] + Cos(theta) * r, m_position[1], m_position[2] + Sin(theta) * r};
        const float size = (0.3f + 0.3f * DrawUnit()) * s;
        const float angle = kTwoPi * DrawUnit();
        const double life = static_cast<double>(0.5f + 0.3f * DrawUnit()) * 2.2;
        // The colour carries alpha 0 on purpose: the visible strength comes from the blink tween
        // on alpha set below.
        CBillboard* cross = SpawnChildBillboard(5, Params(at, size, size, 0x00505050u, angle), life, L"cross_00");
        if (!cross)
            continue;
        const float to[3] = {at[0], at[1] + (2.0f + 0.5f * DrawUnit()) * s, at[2]};
        MoveTo(cross, EaseLinear, to);
        // The added turn is centred on zero, so crosses spin either way: a draw of 0.25 turns by
        // -pi and one of 0.75 by +pi.
        const float turned = angle + 12.566371f * DrawUnit() - kTwoPi;
        cross->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
        const std::uint32_t a = (m_colour >> 24) * static_cast<std::uint32_t>(std::clamp(m_alpha, 0, 255)) / 255;
        // The random part lies in 180..254 and is then scaled by the effect's alpha, so with a =
        // 128 the peak level falls in 90..127.
        const std::uint32_t level = (xorshift128_next() % 75 + 180) * a / 255;
        const float peak = static_cast<float>(level) / 255.0f;
        cross->m_tweens[kTweenAlpha].Set(TweenLerpFloat, EaseBlink, &peak, 1);
    }
    return true;
}

CMagicBarrier::CMagicBarrier(const float* position, float size, std::uint32_t colour, int alpha, int mode,
                             int registerKind)
    : CPointEffect(kEffectUpdateOnlyGroup, position, size, colour, registerKind), m_mode(mode)
{
    m_alpha = alpha;
}

bool CMagicBarrier::Update(double dt)
{
    // Here m_alpha is only a switch: SpawnBarrierSpark takes its strength from the alpha byte of
    // m_colour, so any value other than 0 gives the same spark.
    if (m_alpha == 0)
        return true;
    const std::uint64_t ticks = Every(0.3, dt);
    for (std::uint64_t i = 0; i < ticks; ++i)
        SpawnBarrierSpark(*this, 0.0);
    return true;
}

CEncount::CEncount(const float* position, float size, int alpha, int registerKind)
    : CPointEffect(kEffectUpdateOnlyGroup, position, size, 0, registerKind)
{
    m_alpha = alpha;
}

// A colour has nothing to act on, because the ball particles spawned by Update are given only a
// place and sizes.
void CEncount::SetColor(std::uint32_t) {}

bool CEncount::Update(double dt)
{
    const float s = m_scale;
    struct stream_t {
        double period;
        float rise;
    };
    // Each stream keeps its own period and its own height in units of the scale: at scale 2 the
    // 0.1 s stream emits 1.6 above the position. The shortest period belongs to the stream at the
    // base, so the column is densest there.
    static constexpr stream_t kStreams[] = {{0.05, 0.0f}, {0.1, 0.8f}, {0.15, 0.65f}, {0.2, 0.55f}};
    for (const stream_t& stream : kStreams) {
        const float at[3] = {m_position[0], m_position[1] + stream.rise * s, m_position[2]};
        const std::uint64_t ticks = Every(stream.period, dt);
        for (std::uint64_t i = 0; i < ticks; ++i)
            SpawnBallParticles(at, s, 0.35f * s);
    }
    return true;
}

} // namespace efEffect

efEffect::CTwinkle* CreateTwinkle(const float* position, float size) { return new efEffect::CTwinkle(position, size); }

CBillboard* SpawnBarrierSpark(const efEffect::CMagicBarrier& barrier, double startElapsed)
{
    const float s = barrier.m_scale;
    std::uint32_t colour = barrier.m_colour;
    // In mode 6 a colour with no red, green or blue becomes white and keeps its alpha, so
    // 0x80000000 turns into 0x80FFFFFF. Other modes leave black as it is.
    if (barrier.m_mode == 6 && (colour & 0x00FFFFFFu) == 0)
        colour |= 0x00FFFFFFu;
    const float at[3] = {barrier.m_position[0], barrier.m_position[1] + s, barrier.m_position[2]};
    CBillboard* spark = efEffect::SpawnChildBillboard(5, Params(at, s, s, colour), 1.6, L"mag_deff");
    if (!spark)
        return nullptr;
    // The spark starts at the barrier's scale, centred one scale above its position, and swells to
    // 1.7 times that. It copies what it needs from the barrier and does not follow it if it moves
    // later.
    Grow(spark, EaseSqrt, 1.7f * s, 1.7f * s);
    Fade(spark, 0.2f, 0.7f);
    spark->m_elapsed = startElapsed;
    return spark;
}
