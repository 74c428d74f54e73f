// The black hole, energy shells, the thunder storm and thunder volts.
#include "effect/visual/black_hole.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"
#include "effect_engine/primitive.h"
#include "effect_engine/resources.h"
#include "effect_engine/thunder.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// Builds lightning and energy effects out of short-lived billboards, bolts and balls that are set
// up once and then left to their managers. Two of the effect classes, the black hole and the
// single volt, own one undrawn body, step it on each update and take both their end and their
// screen rectangle from it. The storm has no body and ends by counting the grid cells it has
// struck. A wait is expressed as negative elapsed time on a child, so start times have to be set
// right after the child is made. The free functions at the end spawn everything in one call and
// keep nothing.
constexpr int kMaxCellPicks = 10000;

// The three flickering rings of the shells: fully shown or hidden at every evaluation.
void flicker_rings(const float* position, float size, std::uint32_t colour, double lifetime, bool depthTest,
                   double startTime)
{
    // All three rings get identical parameters, so any difference between them at a given moment
    // comes from EaseFlicker being evaluated separately for each.
    for (int i = 0; i < 3; ++i) {
        CBillboard* ring = efEffect::SpawnChildBillboard(5, Params(position, size, size, colour), lifetime, L"circle_11");
        if (!ring)
            continue;
        const float rise = 0.0f, fall = 1.0f;
        // Rise 0 and fall 1 stretch the envelope over the whole life, leaving the visible result
        // to the ease alone.
        ring->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseFlicker, &rise, 1, &fall, 1);
        ring->m_zEnable = depthTest;
        ring->m_elapsed = startTime;
    }
}

CBillboard* opening_ring(const float* position, int kind, std::uint32_t colour, const wchar_t* texture, float size,
                         double lifetime)
{
    CBillboard* ring = efEffect::SpawnChildBillboard(kind, Params(position, 0.0f, 0.0f, colour), lifetime, texture);
    if (!ring)
        return nullptr;
    Grow(ring, EaseRoot16, size, size);
    // No fade-in; the fade-out starts at 80 % of the life, so a ring living 2 s begins to fade at
    // 1.6 s.
    Fade(ring, 0.0f, 0.8f);
    ring->m_zEnable = false;
    return ring;
}

} // namespace

namespace efEffect {

CBlackHole::CBlackHole(const float* position, double startTime, float size, double lifetime)
    : CFrameEffect(5), m_lifetime(lifetime), m_size(size)
{
    m_elapsed = startTime;
    std::memcpy(m_position, position, sizeof m_position);
    // The body is not registered with any manager, so this object owns it and the destructor has
    // to delete it. It starts at size zero, and the reported rectangle grows with it.
    m_body = MakeBody(Params(position, 0.0f, 0.0f, 0xFFFFFFFFu), lifetime);
    Grow(m_body, EaseRoot16, size, size);
}

CBlackHole::~CBlackHole() { delete m_body; }

bool CBlackHole::Update(double dt)
{
    if (!m_body)
        return false;
    // The visible parts are spawned from the update rather than the constructor, timed by this
    // effect's own clock, which began at startTime.
    if (OnceAt(0.01, dt)) {
        CreateThunderBall(m_position, 1.1f * m_size, m_size / 15.0f, true, m_lifetime);
        opening_ring(m_position, 5, 0xB4643296u, L"circle_19", 1.4f * m_size, m_lifetime);
        opening_ring(m_position, 6, 0xFFFFFFFFu, L"circle_02", m_size, m_lifetime);
        opening_ring(m_position, 6, 0xFFFFFFFFu, L"circle_02", m_size, m_lifetime);
    }
    return StepBody(*m_body, dt);
}

void CBlackHole::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    if (m_body)
        AppendRect(*m_body, rects);
}

CThunder::CThunder(const float* centre, float boltHeight, float widthFactor, float ringFactor)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_widthFactor(widthFactor), m_ringFactor(ringFactor),
      m_boltHeight(boltHeight)
{
    std::memcpy(m_centre, centre, sizeof m_centre);
    // The marked cell counts as a hit from the start. Index 21 is a = 3, b = 3 (3 + 6 * 3), which
    // leaves 35 cells to strike, and m_hits must stay equal to the number of marked cells for the
    // storm to end correctly.
    m_cells[kMarkedCell] = 1;
    m_hits = 1;
}

// Strikes one random free cell, or a random point if none was found, and spawns the bolts, ball
// and perhaps a ring there. Only a strike on a free cell advances m_hits.
bool CThunder::Strike()
{
    int a = 0, b = 0;
    bool found = false;
    // Picks are blind retries, which grow longer as the grid fills: with one cell left a pick
    // succeeds once in 36 on average. The cap keeps the loop finite.
    for (int pick = 0; pick < kMaxCellPicks && !found; ++pick) {
        // b is drawn before a. The draws come from program-wide random state, so swapping them
        // changes which cell a given sequence selects.
        b = rand_range_int(0, 2147483647) % 6;
        a = rand_range_int(0, 2147483647) % 6;
        found = m_cells[a + 6 * b] == 0;
    }
    float offset[3];
    if (found) {
        m_cells[a + 6 * b] = 1;
        ++m_hits;
        // Cell centres lie 6 units apart and symmetric about the centre: indices 0 to 5 give -15,
        // -9, -3, 3, 9 and 15.
        offset[0] = (static_cast<float>(b) - 2.5f) * 6.0f;
        offset[1] = 0.0f;
        offset[2] = (static_cast<float>(a) - 2.5f) * 6.0f;
    } else {
        const float theta = kTwoPi * DrawTurn();
        // The square root spreads the points evenly over the area of the disc; without it they
        // would crowd towards the middle. The radius of 18 equals half the side of the grid.
        const float d = 18.0f * std::sqrt(DrawUnit());
        offset[0] = Cos(theta) * d;
        offset[1] = 0.0f;
        offset[2] = Sin(theta) * d;
    }
    const float at[3] = {m_centre[0] + offset[0], m_centre[1] + offset[1], m_centre[2] + offset[2]};
    const float top[3] = {at[0], at[1] + m_boltHeight, at[2]};
    const float middle[3] = {at[0], (at[1] + top[1]) / 2.0f, at[2]};
    // One wide bolt and two of half its width share the same three points.
    for (float width : {1.2f, 0.6f, 0.6f}) {
        auto* bolt = new ::CLightningVolt(top, middle, at, width * m_widthFactor, 0, 0.0f, 0, 1.0);
        bolt->m_taperEnds = true;
    }
    // Every second new cell gets a ring. The count starts at 1, so the first strike makes it 2 and
    // has none, while the second makes it 3 and has one.
    if (m_hits % 2 == 1)
        SpawnThunderRing(at, 0.7, 13.0f * m_ringFactor, 0x646464C8u);
    CreateThunderBall(at, 6.0f * m_widthFactor, 1.2f, true, 1.1);
    return m_hits >= kCells;
}

bool CThunder::Update(double dt)
{
    // A long step can hold several ticks, and each one strikes. When the last cell is hit the
    // remaining ticks are dropped.
    const std::uint64_t ticks = Every(0.01, dt);
    for (std::uint64_t i = 0; i < ticks; ++i)
        if (Strike())
            return false;
    return true;
}

CThunderVolt::CThunderVolt(const float* position, std::uint8_t flag, double chargeTime, double startTime, float size)
    : CFrameEffect(5), m_size(size), m_flag(flag), m_chargeTime(chargeTime)
{
    m_elapsed = startTime;
    std::memcpy(m_position, position, sizeof m_position);
    // Everything belonging to the strike starts at minus the charge time, so it all begins
    // together when the charge is over. A new part of the strike needs the same delay.
    const double delay = -chargeTime;
    const float s = size;
    BillboardParams p = Params(position, 0.5f * s, 40.0f, 0xFFFFFFFFu);
    p.pivot[1] = 1.0f;
    m_body = MakeBody(p, 1.0);
    m_body->m_elapsed = delay;
    const float top[3] = {position[0], position[1] + 40.0f, position[2]};
    const float middle[3] = {position[0], position[1] + 20.0f, position[2]};
    for (float width : {1.0f, 0.5f, 0.5f}) {
        auto* bolt = new ::CLightningVolt(top, middle, position, 0.5f * s * width, 0, 0.0f, 0, 1.0);
        bolt->m_elapsed = delay;
        bolt->m_taperEnds = true;
        // Flag 0 selects the other look: this bolt texture here, and different ring and glow
        // colours below.
        if (flag == 0)
            LoadEffectTexture(bolt->m_texture, L"thunder_04");
    }
    if (CBillboard* ring =
            SpawnBillboard(L"circle_11", position, 0.7, 6.5f * s, flag ? 0x806464C8u : 0x50C8C88Cu, 5))
        ring->m_elapsed = delay;
    if (CThunderBall* ball = CreateThunderBall(position, 4.0f * s, 0.35f * s, flag != 0, 1.0))
        ball->m_elapsed = delay;
    if (chargeTime > 0) {
        // The glow is not delayed; it covers the charge plus the one second of the strike. With a
        // charge of 1 s the life is 2 s and the fractions are 0.5 and 0.75: full brightness as the
        // bolt lands, held until 1.5 s, gone at 2 s.
        const double life = chargeTime + 1.0;
        const float up[3] = {0, 1, 0};
        BillboardParams gp = Params(position, 2.0f * s, 2.0f * s, flag ? 0xFF6464C8u : 0xFFC86432u);
        CBillboard* glow = AdoptChild(new CPrimitive(&gp, 5, false, up, 0, life), L"ball_02");
        if (glow)
            Fade(glow, static_cast<float>(chargeTime / life), static_cast<float>((life - 0.5) / life));
    }
    PlaySounds({L"ef153", L"ef931"}, chargeTime);
}

// Only the body is owned. The bolts, ring, ball and glow live on under their managers and must not
// be deleted here.
CThunderVolt::~CThunderVolt() { delete m_body; }

bool CThunderVolt::Update(double dt)
{
    if (!m_body)
        return false;
    const bool alive = StepBody(*m_body, dt);
    // While the body's time is still negative its own result is ignored, so the effect cannot end
    // during the charge. A charge of 2 s starts the body at -2 and gives it about 3 s in total.
    return m_body->m_elapsed < 0 || alive;
}

void CThunderVolt::AddScreenRects(std::vector<EffectScreenRect>* rects)
{
    // No rectangle is reported before the strike begins; afterwards it is twice the body's width.
    if (m_body && m_body->m_elapsed >= 0)
        AppendScaledRect(*m_body, 2.0f, 1.0f, rects);
}

} // namespace efEffect

void SpawnEnergySphere(const float* position, int colourType, float scale)
{
    static constexpr std::uint32_t kColours[] = {0xE6C83232u, 0xFF3232C8u, 0xA064F064u,
                                                 0xA0969632u, 0xF0643296u, 0xB4C86432u};
    const std::uint32_t colour = colourType >= 1 && colourType <= 6 ? kColours[colourType - 1] : 0xA0FFFFFFu;
    const float s = scale;
    for (int c = 0; c < 30; ++c) {
        // Latitude runs from -90 degrees at c = 0, where the six balls coincide at the bottom, to
        // 84 degrees at c = 29, just short of the top.
        const float phi = static_cast<float>(c) / 30.0f * kPi - kPi / 2.0f;
        // The delay grows with height and is taken off the life below, so every ball ends 1.6 s
        // after the call. The rings, delayed by 0.4 s and living 1.2 s, end at the same moment.
        const double d = 0.4 * c / 30.0;
        for (int i = 0; i < 6; ++i) {
            const float theta = static_cast<float>(i) * 1.0471976f;
            const float at[3] = {position[0] + s * Cos(theta) * Cos(phi), position[1] + s * Sin(phi),
                                 position[2] + s * Sin(theta) * Cos(phi)};
            CBillboard* ball =
                efEffect::SpawnChildBillboard(5, Params(at, 0.2f * s, 0.2f * s, colour), 1.6 - d, L"ball_02");
            if (!ball)
                continue;
            Fade(ball, 0.1f, 0.9f);
            ball->m_elapsed = -d;
        }
    }
    flicker_rings(position, s, colour, 1.2, false, -0.4);
    PlaySounds({L"ef048", L"ef075b"});
    PlaySounds({L"ef228", L"ef109b"}, 0.4);
}

void SpawnEnergyRing(const float* position, int colourType, float scale)
{
    static constexpr std::uint32_t kColours[] = {0xE6C83232u, 0xFF3232C8u, 0xA064F064u, 0xA0969632u,
                                                 0xF0643296u, 0xB4C86432u, 0xFF3232C8u};
    const std::uint32_t colour = colourType >= 1 && colourType <= 7 ? kColours[colourType - 1] : 0xA06464C8u;
    const CEffectDrawContext& context = EffectDrawContext();
    // Combines the camera's yaw, pitch and roll, so that a circle drawn in the x-y plane turns
    // towards the view. The orientation is sampled once; the ring does not follow later camera
    // movement.
    const D3DMATRIX facing = effect_math::Multiply(
        effect_math::Multiply(effect_math::RotationAxis({0, 1, 0}, context.yaw),
                              effect_math::RotationAxis({context.right.x, context.right.y, context.right.z},
                                                        context.pitch)),
        effect_math::RotationAxis({context.viewDir.x, context.viewDir.y, context.viewDir.z}, context.roll));
    const float s = scale;
    for (int i = 0; i < 60; ++i) {
        const float a = static_cast<float>(i) / 60.0f * kTwoPi;
        const effect_math::Vec3 on = effect_math::TransformNormal({Cos(a), Sin(a), 0.0f}, facing);
        const float at[3] = {position[0] + s * on.x, position[1] + s * on.y, position[2] + s * on.z};
        CBillboard* ball = efEffect::SpawnChildBillboard(5, Params(at, 0.2f * s, 0.2f * s, colour), 0.6, L"ball_02");
        if (ball)
            Fade(ball, 0.1f, 0.9f);
    }
    flicker_rings(position, s, colour, 0.6, true, 0.0);
}

bool SpawnThunderRing(const float* position, double lifetime, float size, std::uint32_t colour)
{
    CBillboard* ring = efEffect::SpawnChildBillboard(5, Params(position, 0.0f, 0.0f, colour), lifetime, L"circle_11");
    if (!ring)
        return false;
    Grow(ring, EaseSqrt, size, size);
    Fade(ring, 0.0f, 0.7f);
    return true;
}

void SpawnThunderBallAt(const float* position, float scale)
{
    // The sound plays even if the ball is not created.
    PlayEffectSound(L"ef153", 100, 0.0);
    CreateThunderBall(position, 1.5f * scale + 5.5f, 0.7f, true, 0.5);
}
