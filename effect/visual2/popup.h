// Battle pop-ups: a number drawn digit by digit from the digit sheet "bt_number", the miss word
// "bt_miss" and the level-up word "B_lvup" over a unit. The object draws nothing and lives for
// one update, in which it makes the billboards (kind 8, drawn after everything else without
// depth test) that rise, bounce, grow and fade by themselves. Sizes follow the camera: beyond 40
// units every size grows with the distance, so the text keeps a readable size. Game thread only.
#pragma once

#include <cstdint>

#include "effect/visual2/effect_frame.h"

namespace efEffect {

constexpr std::int32_t kPopupMiss = 10;
constexpr std::int32_t kPopupLevelUp = 11;

class CPopup : public CFrameEffect {
public:
    // A word: kPopupMiss or kPopupLevelUp.
    CPopup(const float* position, std::int32_t kind);
    // A number in row `kind` (0..4) of the digit sheet; big: 1.5 times larger, shrinking into
    // place. Its absolute value is shown, up to ten digits.
    CPopup(const float* position, std::int32_t number, std::int32_t kind, bool big);
    bool Update(double dt) override;
    bool WorldPoint(float* out) const override;

    float m_position[3];
    std::int32_t m_remaining = 0;
    std::int32_t m_kind;
    std::int32_t m_digits[10];
    std::uint32_t m_digitCount = 0;
    std::uint32_t m_nextDigit = 0;
    std::int32_t m_row = 0;
    bool m_big = false;

private:
    void Digits(float s0, const float right[3]);
    void Word(float distance);
};

} // namespace efEffect

// The height factor of the jumping word (x in seconds): up to 1 by 0.15 s, down to 0.5 at 0.3 s,
// a bounce to 0.75 at 0.4 s, 0.5 from 0.5 s on.
float EasePopBounce(double x);
// x / 0.3 until 0.3, then 1.
float EaseRamp30(double x);
// (x / 0.2) squared until 0.2, then 1.
float EaseSquareRamp20(double x);
