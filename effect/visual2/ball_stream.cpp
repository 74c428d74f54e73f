// Streams of rising balls.
#include "effect/visual2/ball_stream.h"

#include "effect_engine/draw_context.h"
#include "effect/visual2/effect_frame.h"

#include <cmath>

// Scatters thirty billboards at random angles and distances around the position and hands each one
// its tweens for climbing, growing, colouring and fading. Nothing is kept afterwards: a billboard
// runs on its own once its tweens and its start time are set.
void SpawnBallStream(const float* position, std::uint32_t colour, float size, int kind, double startDelay)
{
    // Balls begin at 60 % of the given alpha (200 becomes 120) with the same RGB; the colour tween
    // then carries them to the full value.
    const auto alpha = static_cast<std::uint32_t>(0.6 * static_cast<double>(colour >> 24));
    const std::uint32_t start = alpha << 24 | (colour & 0x00FFFFFFu);
    const EffectColor full = EffectColor::FromARGB(colour);
    for (int i = 0; i < 30; ++i) {
        const float th = 6.2831855f * efEffect::DrawTurn();
        const float r = efEffect::DrawUnit() * size;
        const float q[3] = {position[0] + r * static_cast<float>(std::cos(static_cast<double>(th))), position[1],
                            position[2] + r * static_cast<float>(std::sin(static_cast<double>(th)))};
        const float z = (0.2f + 0.2f * efEffect::DrawUnit()) * size;
        CBillboard* b = efEffect::SpawnChildBillboard(kind, efEffect::ChildParams(q, z, 2.0f * z, start), 0.7, L"ball_02");
        // A refused ball is skipped and the rest of the stream goes on.
        if (!b)
            continue;
        const float top[3] = {q[0], q[1] + 3.0f * (2.0f + 0.5f * efEffect::DrawUnit()) * size, q[2]};
        b->m_tweens[kTweenPosition].Set(TweenLerpVec3, EaseSquare, top, 3);
        const float grown[2] = {3.0f * z, 6.0f * z};
        b->m_tweens[kTweenSize].Set(TweenLerpVec2, EaseLinear, grown, 2);
        b->m_tweens[kTweenColor].Set(TweenLerpColor, EaseLinear, &full.r, 4);
        const float rise = 0.1f, fall = 0.7f;
        b->m_tweens[kTweenAlpha].Set(TweenEnvelope, EaseLinear, &rise, 1, &fall, 1);
        // Negative elapsed time serves as the start delay: with no startDelay, ball 29 waits 0.29
        // s.
        b->m_elapsed = -(0.01 * i + startDelay);
    }
}
