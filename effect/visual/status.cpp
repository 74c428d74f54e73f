// Status clouds, magic squares and skill auras.
#include "effect/visual/status.h"

#include "effect_engine/effect_model.h"
#include "effect_engine/primitive.h"
#include "effect_engine/vertex_mgr.h"
#include "effect/visual/body_kit.h"
#include "effect/visual/builder_kit.h"
#include "effect/visual/builders.h"
#include "effect/visual/smoke.h"
#include "effect/visual2/ball_stream.h"

#include <cmath>
#include <cstring>

using namespace efEffect::kit;

namespace {

// A smoke column at `rise` above the point, a third into its life (elapsed 0.2).
void status_column(const float* position, float rise, float size, std::uint32_t colour)
{
    // The rise is used twice, as the height of the column and as the spread argument in the call
    // below, so changing it alters both.
    const float at[3] = {position[0], position[1] + rise, position[2]};
    auto* column = new efEffect::CSmoke(at, size, colour, nullptr, 0.012, rise, 0.0f);
    column->m_elapsed = 0.2;
}

// 0.6 x the size, or 0.6 x 3 for a size of exactly 0.
float stream_size(float size) { return 0.6f * (size != 0.0f ? size : 3.0f); }

const float kUp[3] = {0, 1, 0};

} // namespace

namespace efEffect {

CBatStatus::CBatStatus(const float* position, std::uint32_t smokeColour, std::uint32_t bubbleColour, int bubbleKind)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_smokeColour(smokeColour), m_bubbleColour(bubbleColour),
      m_bubbleKind(bubbleKind)
{
    std::memcpy(m_position, position, sizeof m_position);
    m_resources.AddTexture(L"smoke_00");
    PlaySounds({L"ef072", L"ef098"});
}

// Uses one elapsed time for the whole step, so all ticks of a step fall in the same phase: smoke
// before 0.7 s, bubbles from then on. At 0.04 s a tick, a step of 0.1 s makes two or three items.
bool CBatStatus::Update(double dt)
{
    const double e = m_elapsed;
    const std::uint64_t ticks = Every(0.04, dt);
    for (std::uint64_t i = 0; i < ticks; ++i) {
        float n[3];
        RandomDirection(n);
        if (e < 0.7) {
            const float l = 3.0f - 2.0f * DrawUnit();
            const float at[3] = {m_position[0] + l * n[0], m_position[1] + l * n[1] + 5.0f, m_position[2] + l * n[2]};
            const float k = DrawUnit() + 1.0f;
            const float down = -3.0f - 2.0f * DrawUnit();
            // The sideways speed is minus half the horizontal offset, so puffs close in on the
            // axis as they fall. A puff 2 units out along x moves at -1 in x.
            const float velocity[3] = {-0.5f * l * n[0], down, -0.5f * l * n[2]};
            SpawnSmokeTriple(at, m_smokeColour, k, velocity, 0, 0.0, 1.0);
            continue;
        }
        const float l = 6.0f - 4.0f * DrawUnit();
        const float at[3] = {m_position[0] + l * n[0], m_position[1] + l * n[1] + 2.5f, m_position[2] + l * n[2]};
        const float s = 0.19999999f * DrawUnit() + 0.3f;
        BillboardParams p = Params(at, s, s, m_bubbleColour);
        auto* bubble = new CBBSprite(&p, m_bubbleKind, 1.0);
        // Four frames in a 2 x 2 sheet, each cell covering 0.5 of the texture both ways, so cell
        // size, columns, rows and frame count have to change together.
        bubble->m_anim.mode = 2;
        bubble->m_anim.duration = 1.0;
        bubble->m_anim.cellWidth = bubble->m_anim.cellHeight = 0.5f;
        bubble->m_anim.columns = bubble->m_anim.rows = 2;
        bubble->m_anim.frameCount = 4;
        bubble->m_anim.firstFrame = 0;
        bubble->m_anim.ease = EaseLinear;
        if (!AdoptChild(bubble, L"bubble_00"))
            continue;
        // The target lies 1.5 to 2.5 straight above the start, so bubbles climb without drifting
        // sideways.
        const float top[3] = {at[0], at[1] + DrawUnit() + 1.5f, at[2]};
        MoveTo(bubble, EaseLinear, top);
        Fade(bubble, 0.1f, 0.7f);
        bubble->m_zEnable = false;
    }
    // Tested after the emission, so the step that passes 1.2 s still makes its bubbles before the
    // effect ends.
    return e < 1.2;
}

CMagicSquare::CMagicSquare(const float* position, float size, std::uint32_t colour, float spin, std::uint32_t,
                           double duration)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_duration(duration), m_size(size), m_colour(colour), m_spin(spin)
{
    std::memcpy(m_position, position, sizeof m_position);
}

void CMagicSquare::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

// The value is a switch and not an opacity: the ring colour stays as it is. A 0 sent after the
// duration has passed ends the effect at its next update.
void CMagicSquare::SetAlpha(int alpha) { m_endsAtDuration = alpha == 0; }

bool CMagicSquare::Update(double dt)
{
    // Tested before the emission, so the ending step makes no ring.
    if (m_endsAtDuration && m_elapsed >= m_duration)
        return false;
    const std::uint64_t ticks = Every(0.1, dt);
    const float a = static_cast<float>(m_elapsed) * m_spin;
    for (std::uint64_t i = 0; i < ticks; ++i) {
        const float at[3] = {m_position[0], m_position[1] + 0.3f, m_position[2]};
        BillboardParams p = Params(at, m_size, m_size, m_colour, a);
        auto* ring = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, 0.5), L"s_ring0"));
        if (!ring)
            continue;
        // Each ring turns on by 0.2 x spin in its own 0.5 s, while new rings start at the angle of
        // the effect's clock. With a spin of 1, a ring made at 2.0 s goes from 2.0 to 2.2 rad and
        // the next, at 2.1 s, starts at 2.1.
        const float turned = a + 0.2f * m_spin;
        ring->m_tweens[kTweenAngle].Set(TweenLerpFloat, EaseLinear, &turned, 1);
        Fade(ring, 0.1f, 0.7f);
    }
    return true;
}

// The rate must be above 0, as intervals and lifetimes are divided by it. The unnamed argument is
// ignored.
CSkill::CSkill(const float* position, float size, float height, std::uint32_t colour, std::uint32_t, double rate)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_size(size), m_height(height), m_colour(colour), m_rate(rate)
{
    std::memcpy(m_position, position, sizeof m_position);
}

void CSkill::SetPosition(const float* position) { std::memcpy(m_position, position, sizeof m_position); }

// A non-zero value sent before the next update takes back an earlier 0.
void CSkill::SetAlpha(int alpha) { m_stopped = alpha == 0; }

void CSkill::Streak()
{
    // Gives 0.12 to 0.18 s at a rate of 1: a draw of 0.5 makes 0.5 x 0.3 = 0.15 s, or 0.075 s at a
    // rate of 2.
    const double life = (0.19999999999999996 * Random01() + 0.4) * 0.3 / m_rate;
    const float w = (0.04f * DrawUnit() + 0.02f) * m_size;
    const float h = (0.8f * DrawUnit() + 0.8f) * m_size;
    const float k = 0.19999999f * DrawUnit() + 0.7f;
    const float theta = kTwoPi * DrawTurn();
    const float c = Cos(theta), s = Sin(theta);
    const float p0[3] = {m_position[0] + c * k * m_size, m_position[1], m_position[2] + s * k * m_size};
    BillboardParams p = Params(p0, w, h, WithAlpha(m_colour, 0x78));
    auto* streak = static_cast<CPrimitive*>(AdoptChild(new CPrimitive(&p, 5, false, kUp, 0, life), L"effect06"));
    if (!streak)
        return;
    // The end keeps the bearing of the foot but lies 1.25 times as far out and 2 to 3 x size
    // higher, so streaks lean outward as they rise.
    const float p1[3] = {m_position[0] + c * 1.25f * k * m_size,
                         m_position[1] + (2.0f * DrawUnit() + 4.0f) * m_size * 0.5f,
                         m_position[2] + s * 1.25f * k * m_size};
    MoveTo(streak, EaseLinear, p1);
    Fade(streak, 0.2f, 0.8f);
    const float along[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    NormalizeOrUp(streak->m_axis, along);
    streak->m_alignToAxis = true;
    streak->m_faceCamera = true;
}

void CSkill::Ring()
{
    const float at[3] = {m_position[0], m_position[1] + 0.3f, m_position[2]};
    // Three times the ring interval of 0.1 / rate, so about three rings overlap at a time.
    const double life = 0.3 / m_rate;
    SpawnPrimitiveQuickGrow(L"circle_18", at, life, 1.6f * m_size, WithAlpha(m_colour, 0x78), 5);
    SpawnFlatteningTube(at, 0.7f * m_size, m_height, m_size, WithAlpha(m_colour, 0x64), 1.5f, 1.0f,
                        kTwoPi * DrawUnit(), life);
}

bool CSkill::Update(double dt)
{
    if (m_stopped)
        return false;
    const std::uint64_t streaks = Every(0.02 / m_rate, dt);
    for (std::uint64_t i = 0; i < streaks; ++i)
        Streak();
    if (m_ringsMade >= 4)
        return false;
    const std::uint64_t rings = Every(0.1 / m_rate, dt);
    // Returning from inside the loop caps the total at four, even when one long step holds more
    // ticks.
    for (std::uint64_t i = 0; i < rings; ++i) {
        Ring();
        if (++m_ringsMade >= 4)
            return false;
    }
    return true;
}

} // namespace efEffect

void SpawnStatusCloud(const float* position, std::uint32_t smokeColour, float rise, float size,
                      std::uint32_t bubbleColour, int bubbleKind)
{
    if (rise > 0.0f)
        status_column(position, rise, size, smokeColour);
    new efEffect::CBatStatus(position, smokeColour, bubbleColour, bubbleKind);
}

void SpawnStatusCloudStream(const float* position, std::uint32_t smokeColour, float rise, float size,
                            std::uint32_t bubbleColour, int bubbleKind)
{
    // The streams take the adjusted size, so a size of 0 still gives them 1.8, while the cloud
    // below gets the size unchanged.
    for (int i = 0; i < 3; ++i)
        SpawnBallStream(position, bubbleColour, stream_size(size), 5, 0.3 * i);
    SpawnStatusCloud(position, smokeColour, rise, size, bubbleColour, bubbleKind);
}

void SpawnStatusCloudBlack(const float* position, float size)
{
    // The rise is a third of the size: a size of 3 puts the column 1 up, and a size of 0 or below
    // leaves it out.
    SpawnStatusCloudStream(position, 0x78000000u, size / 3.0f, size, 0xF0000000u, 2);
}

void SpawnStatusCloudOlive(const float* position, float size)
{
    SpawnStatusCloudStream(position, 0xA0969632u, size / 3.0f, size, 0x78969632u, 5);
}

void SpawnStatusCloudRainbow(const float* position, float size)
{
    const float q = stream_size(size);
    for (int i = 0; i < 3; ++i) {
        SpawnBallStream(position, 0xF0000000u, q, 2, 0.3 * i);
        SpawnBallStream(position, 0x5AFFFFFFu, q, 5, 0.3 * i);
    }
    struct colours_t {
        std::uint32_t smoke, bubble;
    };
    // Smoke and bubble of a row share their RGB and differ in alpha, the bubble having the lower
    // one.
    static constexpr colours_t kRows[] = {{0xA032C832u, 0x7832C832u}, {0xA0C86496u, 0x78C86496u},
                                          {0xA0C86432u, 0x78C86432u}, {0x78FFFFFFu, 0x5AFFFFFFu},
                                          {0xA0C83232u, 0x78C83232u}};
    static_assert(sizeof kRows / sizeof kRows[0] == 5);
    const float h = size / 3.0f;
    for (const colours_t& row : kRows) {
        if (h > 0.0f)
            status_column(position, h, size, row.smoke);
        // All five clouds start together at one point, and each constructor plays its own pair of
        // sounds.
        new efEffect::CBatStatus(position, row.smoke, row.bubble, 5);
    }
    if (h > 0.0f)
        status_column(position, h, size, 0x78000000u);
}
