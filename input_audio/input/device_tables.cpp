/*
 * Turns pad readings of either kind into one common pad state and keeps the stamps that time
 * auto-repeat for keys, buttons and directions. FeedXInput and FeedPadState first move the current
 * reading to the previous one, then store the new one and let UpdatePadDirection merge stick and
 * hat. UpdateRepeatStamps compares the two readings, so it belongs after the feed of the same
 * poll. The query functions at the end read the same shared tables, which are the InputState part
 * of the one DIApplication object.
 */
#include "input_audio/input/device_tables.h"

#include "input_audio/input/input_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace input {
namespace {

constexpr uint16_t kDpadUp = 0x1, kDpadDown = 0x2, kDpadLeft = 0x4, kDpadRight = 0x8;
// XInput button bits of the ten standard pad buttons: A, B, X, Y, shoulders, Back, Start, thumbs.
constexpr uint16_t kButtonBits[10] = {0x1000, 0x2000, 0x4000, 0x8000, 0x0100, 0x0200, 0x0020, 0x0010, 0x0040, 0x0080};
static_assert(sizeof(kButtonBits) / sizeof(kButtonBits[0]) == 10, "ten pad buttons");

// Scales the two halves of an axis apart, because a thumb reaches -32768 but only 32767. Swapped
// scales flip the axis: with 1000 and -1000, a reading of -32768 gives 1000. The 64-bit product
// cannot overflow before the division.
int32_t scale_axis(int32_t v, int32_t negative_scale, int32_t positive_scale, int32_t negative_div, int32_t positive_div)
{
    if (v < 0)
        return int32_t(-(int64_t(v) * negative_scale / negative_div));
    if (v > 0)
        return int32_t(int64_t(v) * positive_scale / positive_div);
    return 0;
}

uint32_t flags_of(const Gamepad& g)
{
    return g.wButtons | (uint32_t(g.bLeftTrigger > 30) << 16) | (uint32_t(g.bRightTrigger > 30) << 17);
}

} // namespace

InputState& GetInputState() { return tovel::input::di_application(); }

void ResetInputState()
{
    InputState& s = GetInputState();
    // InputState{} leaves the hats at 0, which would read as pushed up; the two resets below set
    // them to centred.
    s = InputState{};
    ResetPadState(s.pad);
    ResetPadState(s.padPrev);
}

void ResetPadState(PadState& pad)
{
    std::memset(&pad, 0, sizeof(pad));
    for (uint32_t& pov : pad.rgdwPOV)
        pov = 0xFFFFFFFF;
}

void MergeStickAndPov(int32_t sx, int32_t sy, int32_t hx, int32_t hy, int32_t min, int32_t max, int32_t& outX,
                      int32_t& outY)
{
    // With a range of -1000 to 1000 the limit is 333: stick 600 and hat 1000 give 800, while stick
    // 200 and hat 1000 give 1000. A stick that does not count is dropped for the hat's value, even
    // when that is 0.
    auto counts = [&](int32_t v) { return (v < 0 && v < min / 3) || (v > 0 && v > max / 3); };
    auto merge = [&](int32_t stick, int32_t hat) {
        int32_t v = counts(stick) && counts(hat) ? (stick + hat) / 2 : counts(stick) ? stick : hat;
        return std::clamp(v, min, max);
    };
    outX = merge(sx, hx);
    outY = merge(sy, hy);
}

void XInputToJoyState(const Gamepad& g, int32_t rangeMin, int32_t rangeMax, PadState& pad)
{
    pad.lX = scale_axis(g.sThumbLX, rangeMin, rangeMax, 32768, 32767);
    pad.lRx = scale_axis(g.sThumbRX, rangeMin, rangeMax, 32768, 32767);
    pad.lY = scale_axis(g.sThumbLY, rangeMax, rangeMin, 32768, 32767);
    pad.lRy = scale_axis(g.sThumbRY, rangeMax, rangeMin, 32768, 32767);
    // The triggers share one axis: left alone at 255 gives rangeMax, right alone gives rangeMin,
    // and equal pulls cancel to 0.
    int32_t d = int32_t(g.bLeftTrigger) - int32_t(g.bRightTrigger);
    pad.lZ = d > 0 ? d * rangeMax / 255 : d < 0 ? d * -rangeMin / 255 : 0;
    bool up = g.wButtons & kDpadUp, down = g.wButtons & kDpadDown;
    bool left = g.wButtons & kDpadLeft, right = g.wButtons & kDpadRight;
    if (up && down)
        up = down = false;
    if (left && right)
        left = right = false;
    uint32_t pov = 0xFFFFFFFF;
    if (up)
        pov = right ? 4500 : left ? 31500 : 0;
    else if (down)
        pov = right ? 13500 : left ? 22500 : 18000;
    else if (right)
        pov = 9000;
    else if (left)
        pov = 27000;
    pad.rgdwPOV[0] = pov;
    for (int i = 0; i < 10; ++i)
        pad.rgbButtons[i] = (g.wButtons & kButtonBits[i]) ? 0x80 : 0;
}

void UpdatePadDirection(InputState& s)
{
    PadState& p = s.pad;
    // Only the low word is tested, since some drivers report a centred hat as 65535. Hat angles
    // are hundredths of a degree clockwise from up; adding 270 degrees turns up into negative Y,
    // so 4500 gives about 707 and -707.
    if (s.povCount > 0 && (p.rgdwPOV[0] & 0xFFFF) != 0xFFFF) {
        float angle = (float(p.rgdwPOV[0]) / 100.0f + 270.0f) / 360.0f * 2.0f * 3.1415927f;
        float c = std::cos(angle), sn = std::sin(angle);
        p.povX = int32_t(c * float(c < 0 ? -s.rangeMin : s.rangeMax));
        p.povY = int32_t(sn * float(sn < 0 ? -s.rangeMin : s.rangeMax));
        MergeStickAndPov(p.lX, p.lY, p.povX, p.povY, s.rangeMin, s.rangeMax, p.dirX, p.dirY);
    } else {
        p.dirX = p.lX;
        p.dirY = p.lY;
        p.povX = p.povY = 0;
    }
}

void FeedXInput(InputState& s, const Gamepad* g)
{
    XInputPad& x = s.xinput;
    // The old reading is saved before the null test, so that a pad that vanishes still shows its
    // buttons as just released.
    x.prevGamepad = x.gamepad;
    x.prevFlags = x.flags;
    x.prevMergedX = x.mergedX;
    x.prevMergedY = x.mergedY;
    s.padPrev = s.pad;
    ResetPadState(s.pad);
    if (!g) {
        x.gamepad = Gamepad{};
        x.flags = 0;
        x.mergedX = x.mergedY = 0;
        return;
    }
    x.gamepad = *g;
    x.flags = flags_of(*g);
    if (g->wButtons & 0xF) {
        int32_t hx = ((g->wButtons & kDpadRight) ? 32767 : 0) + ((g->wButtons & kDpadLeft) ? -32768 : 0);
        int32_t hy = ((g->wButtons & kDpadUp) ? 32767 : 0) + ((g->wButtons & kDpadDown) ? -32768 : 0);
        MergeStickAndPov(g->sThumbLX, g->sThumbLY, hx, hy, -32768, 32767, x.mergedX, x.mergedY);
    } else {
        x.mergedX = g->sThumbLX;
        x.mergedY = g->sThumbLY;
    }
    XInputToJoyState(*g, s.rangeMin, s.rangeMax, s.pad);
    // UpdatePadDirection reads the hat only when povCount is above 0, so this must be set before
    // the call.
    s.povCount = 1;
    UpdatePadDirection(s);
}

void FeedPadState(InputState& s, const PadState* pad)
{
    s.padPrev = s.pad;
    if (!pad) {
        ResetPadState(s.pad);
        return;
    }
    s.pad = *pad;
    UpdatePadDirection(s);
}

// Pressed at clock 10 with a delay of 0.5, the stamp is -10.5; the next poll makes it 10.5, and a
// poll at 10.51 with an interval of 0.04 gives -10.55. Counting from the clock, not from the
// missed due time, yields one repeat after a long frame instead of several.
double NextRepeatStamp(double stamp, bool now, bool before, double clock, double delay, double interval)
{
    if (!now)
        return 0;
    stamp = before ? std::fabs(stamp) : -(clock + delay);
    if (stamp > 0 && stamp <= clock)
        stamp = -(clock + interval);
    return stamp;
}

void UpdateRepeatStamps(InputState& s)
{
    auto step = [&](double& stamp, bool now, bool before) {
        stamp = NextRepeatStamp(stamp, now, before, s.clock, s.repeatDelay, s.repeatInterval);
    };
    // The keys and pad buttons eight at a time: a button that is up has no repeat stamp, so a
    // block of eight with none down only clears its stamps (most of a poll's 384 buttons).
    auto step_buttons = [&](double* stamps, const uint8_t* now, const uint8_t* before, int count) {
        // count must be a multiple of 8, since whole blocks are read and cleared.
        for (int i = 0; i < count; i += 8) {
            std::uint64_t block;
            std::memcpy(&block, now + i, sizeof block);
            if (!(block & 0x8080808080808080ull)) {
                std::fill_n(stamps + i, 8, 0.0);
                continue;
            }
            for (int j = i; j < i + 8; ++j)
                step(stamps[j], now[j] & 0x80, before[j] & 0x80);
        }
    };
    step_buttons(s.keyRepeat, s.keys, s.prevKeys, 256);
    for (int i = 0; i < 8; ++i)
        step(s.mouseRepeat[i], s.mouseNow.buttons[i] & 0x80, s.mousePrev.buttons[i] & 0x80);
    step_buttons(s.padRepeat, s.pad.rgbButtons, s.padPrev.rgbButtons, 128);
    if (s.hasXInput)
        for (int i = 0; i < 32; ++i)
            step(s.xinput.flagRepeat[i], (s.xinput.flags >> i) & 1, (s.xinput.prevFlags >> i) & 1);
    const int32_t t = s.dirThreshold;
    const bool wasX = std::abs(s.padPrev.dirX) >= t, wasY = std::abs(s.padPrev.dirY) >= t;
    step(s.dirRepeat[0], s.pad.dirX <= -t, wasX);
    step(s.dirRepeat[1], s.pad.dirX >= t, wasX);
    step(s.dirRepeat[2], s.pad.dirY <= -t, wasY);
    step(s.dirRepeat[3], s.pad.dirY >= t, wasY);
}

bool key_pressed(int code)
{
    const InputState& s = GetInputState();
    return code >= 0 && code <= 255 && (s.keys[code] & 0x80) && !(s.prevKeys[code] & 0x80);
}

bool key_released(int code)
{
    const InputState& s = GetInputState();
    return code >= 0 && code <= 255 && !(s.keys[code] & 0x80) && (s.prevKeys[code] & 0x80);
}

bool mouse_released(int index)
{
    const InputState& s = GetInputState();
    return index >= 0 && index < 8 && (s.mousePrev.buttons[index] & 0x80) && !(s.mouseNow.buttons[index] & 0x80);
}

bool pad_button_held(int index) { return index >= 0 && index < 128 && (GetInputState().pad.rgbButtons[index] & 0x80); }

int input_device_mode()
{
    const InputState& s = GetInputState();
    // flags_of sets bits 16 and 17, so a left trigger above 30 gives 1 and both triggers give 3.
    return s.hasXInput ? int((s.xinput.flags >> 16) & 3) : 0;
}

} // namespace input
