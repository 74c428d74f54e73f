// Battle pop-ups.
#include "effect/visual2/popup.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/time_idioms.h"
#include "effect/visual/builder_kit.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Turns one pop-up into child billboards that animate on their own. The constructors fix the
// position and split a number into digits; the single Update then measures the camera, derives a
// size factor from it and hands over to Digits or Word, depending on m_kind. The easing functions
// at the top are passed to the children's tweens, so they go on running after the pop-up itself
// has ended.
constexpr double kPiFloat = 3.1415927410125732;

} // namespace

float EasePopBounce(double x)
{
    if (x < 0.3) {
        const double y = x / 0.3;
        // kPiFloat lies slightly above pi, so the sine can fall just below zero at the end of the
        // arc; fabs keeps the result from going negative.
        const double v = std::fabs(std::sin(kPiFloat * y));
        // The falling half is squeezed into 1 to 0.5, so the word lands at 0.5 and not at 0. Both
        // forms give 1 at y = 0.5; x = 0.225 gives y = 0.75, v = 0.707 and a result of 0.854.
        return static_cast<float>(y < 0.5 ? v : 0.5 + 0.5 * v);
    }
    if (x < 0.5)
        return static_cast<float>(0.5 + 0.25 * std::fabs(std::sin(kPiFloat * (x - 0.3) / 0.2)));
    return 0.5f;
}

float EaseRamp30(double x) { return x < 0.3 ? static_cast<float>(x / 0.3) : 1.0f; }

float EaseSquareRamp20(double x)
{
    if (x >= 0.2)
        return 1.0f;
    const double q = x / 0.2;
    return static_cast<float>(q * q);
}

namespace efEffect {

using namespace kit;

CPopup::CPopup(const float* position, std::int32_t kind) : CFrameEffect(kEffectUpdateOnlyGroup), m_kind(kind)
{
    std::memcpy(m_position, position, sizeof m_position);
    for (std::int32_t& d : m_digits)
        d = -1;
}

CPopup::CPopup(const float* position, std::int32_t number, std::int32_t kind, bool big)
    : CFrameEffect(kEffectUpdateOnlyGroup), m_kind(kind), m_row(kind), m_big(big)
{
    std::memcpy(m_position, position, sizeof m_position);
    // -1 marks a slot without a digit; Digits reads only the first m_digitCount slots.
    for (std::int32_t& d : m_digits)
        d = -1;
    // Widened first, so the lowest number has an absolute value too.
    std::int64_t value = std::llabs(static_cast<std::int64_t>(number));
    // The loop below yields no digit for zero, so zero gets its single digit here.
    if (value == 0) {
        m_digits[0] = 0;
        m_digitCount = 1;
    } else {
        // The lowest digit comes first: 305 is stored as 5, 0, 3. The limit of ten is the size of
        // m_digits and also the longest 32-bit number.
        while (value != 0 && m_digitCount < 10) {
            m_digits[m_digitCount++] = static_cast<std::int32_t>(value % 10);
            value /= 10;
        }
    }
    m_remaining = 0;
}

void CPopup::Digits(float s0, const float right[3])
{
    const float w = 0.84f * 0.93f * s0, h = 1.05f * 0.93f * s0;
    const std::uint32_t n = m_digitCount;
    for (; m_nextDigit < n; ++m_nextDigit) {
        const std::uint32_t i = m_nextDigit;
        // Centres the row on the position, with index 0, the ones digit, furthest right. Three
        // digits at s0 = 1 get the offsets 1.12, 0 and -1.12.
        const float o = 0.56f * s0 * static_cast<float>(n - 1) - 1.12f * s0 * static_cast<float>(i);
        float at[3] = {m_position[0] + o * right[0], m_position[1] + o * right[1], m_position[2] + o * right[2]};
        const auto k = static_cast<float>(m_digits[i]);
        const auto q = static_cast<float>(m_row);
        BillboardParams p = ChildParams(at, w, h, 0xFFFFFFFFu);
        // Each digit cell is 32 pixels wide and is cut one pixel inside its edges, which keeps
        // neighbouring digits out of filtered samples. Digit 3 spans pixels 97 to 127 of 320.
        p.uv[0] = (32.0f * k + 1.0f) / 320.0f;
        p.uv[2] = (32.0f * k + 31.0f) / 320.0f;
        p.uv[1] = (40.0f * q + 1.0f) / 192.0f;
        // Row 4 starts at pixel 160 and the sheet ends at 192, so its cell is cut at 32 pixels; 39
        // would reach 199, past the edge.
        p.uv[3] = m_kind == 4 ? (40.0f * q + 32.0f) / 192.0f : (40.0f * q + 39.0f) / 192.0f;
        // A big number starts at three times its size and raised, then shrinks to w by h instead
        // of rising.
        if (m_big) {
            p.position[1] += 0.75f * s0;
            p.size[0] = 3.0f * w;
            p.size[1] = 3.0f * h;
        }
        CBillboard* digit = SpawnChildBillboard(8, p, 0.7, L"bt_number");
        if (!digit)
            continue;
        digit->m_zEnable = false;
        if (m_big) {
            Grow(digit, EaseSquareRamp20, w, h);
            Fade(digit, 0.2f, 0.75f);
        } else {
            const float rise[3] = {0.0f, 1.5f * s0, 0.0f};
            digit->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EaseSqrt, rise, 3);
            Fade(digit, 0.0f, 0.75f);
        }
    }
    m_remaining = 0;
}

void CPopup::Word(float distance)
{
    const wchar_t* texture = m_kind == kPopupMiss ? L"bt_miss" : L"B_lvup";
    const float s0 = distance > 40.0f ? distance / 40.0f : 1.0f;
    const float jump = 3.0f * s0;
    const float h = distance <= 40.0f ? 3.5f : 2.625f * distance / 40.0f;
    if (CBillboard* word = SpawnChildBillboard(8, ChildParams(m_position, h / 2.0f, h / 4.0f, 0xFFFFFFFFu), 1.2, texture)) {
        word->m_zEnable = false;
        const float up[3] = {0.0f, jump, 0.0f};
        word->m_tweens[kTweenPosition].Set(TweenVelocityVec3, EasePopBounce, up, 3);
        Grow(word, EaseRamp30, h, h / 2.0f);
        Fade(word, 0.0f, 0.8f);
    }
    const int echoes = m_kind == kPopupMiss ? 1 : 2;
    // EasePopBounce settles at 0.5, so the jumping word comes to rest at half the jump height; the
    // echoes are placed there from the start.
    const float rest[3] = {m_position[0], m_position[1] + jump / 2.0f, m_position[2]};
    for (int j = 0; j < echoes; ++j) {
        CBillboard* echo = SpawnChildBillboard(8, ChildParams(rest, h, h / 2.0f, 0x28FFFFFFu), 0.5, texture);
        if (!echo)
            continue;
        // A negative elapsed time delays the start: the first echo waits 0.36 s and the second
        // 0.46 s, while the word makes its last small bounce.
        echo->m_elapsed = -(0.36 + 0.1 * j);
        echo->m_zEnable = false;
        Grow(echo, EaseSqrt, 2.0f * h, h);
        Fade(echo, 0.0f, 0.5f);
    }
}

bool CPopup::WorldPoint(float* out) const
{
    std::memcpy(out, m_position, sizeof m_position);
    return true;
}

bool CPopup::Update(double)
{
    const EffectViewCamera camera = CurrentEffectCamera();
    const float view[3] = {camera.at.x - camera.eye.x, camera.at.y - camera.eye.y, camera.at.z - camera.eye.z};
    // This is the distance from the eye to the point looked at, not to the pop-up, so pop-ups
    // under the same camera share one size factor.
    const float d = std::sqrt(view[0] * view[0] + view[1] * view[1] + view[2] * view[2]);
    if (m_kind >= 0 && m_kind <= 4) {
        // A big number seen from 80 units gets 1.5 x 80 / 40 = 3.
        float s0 = m_big ? 1.5f : 1.0f;
        if (d > 40.0f)
            s0 *= d / 40.0f;
        // To the right of the screen; a view straight up or down takes the x axis.
        const float level[3] = {view[2], 0.0f, -view[0]};
        static const float kFallback[3] = {1.0f, 0.0f, 0.0f};
        float right[3];
        NormalizeOrAxis(right, level, kFallback);
        Digits(s0, right);
    } else if (m_kind == kPopupMiss || m_kind == kPopupLevelUp) {
        Word(d);
    }
    return false;
}

} // namespace efEffect
