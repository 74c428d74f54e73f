/*
 * Turns the polled device tables into directions with repeat timing, plus trigger and wheel
 * values. input_inf_t::update is the step: KeySnapshot reduces the current and previous key tables
 * through the active key sets, and update_keys and update_stick turn those and the stick axes into
 * direction_t records. Both share timing for press and repeat, and state tells who drove a record:
 * 1 keys, 2 stick, -1 nothing. The key-set stacks are shared by the whole process, so a push
 * changes every later snapshot.
 */
#include "input_audio/input/input_info.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tovel::input_info {
namespace {

struct key_set_t {
    int32_t handle;
    uint8_t keys[4];
};
std::vector<key_set_t> g_direction_keys;
std::vector<key_set_t> g_diagonal_keys;
// One counter serves both stacks, so a handle names a single set whichever stack holds it.
int32_t g_last_handle = 0;

constexpr float kPi = 3.14159265358979f;

int32_t push(std::vector<key_set_t>& stack, const uint8_t keys[4])
{
    int32_t handle = ++g_last_handle;
    stack.push_back({handle, {keys[0], keys[1], keys[2], keys[3]}});
    return handle;
}

int32_t bump(int32_t v) { return v == -1 ? 1 : v + 1; }

// Sets repeat to 2 on a new press, 1 when a repeat is due and -1 while waiting. With delay 0.5 and
// interval 0.1, a press at 10.0 sets next to 10.5; an update at 10.52 repeats and sets 10.62.
// Counting from now means a long frame yields one repeat, not a burst.
void timing(direction_t& d, bool fresh, double now, double delay, double interval)
{
    if (fresh) {
        d.repeat = 2;
        d.next = now + delay;
    } else if (now > d.next) {
        d.repeat = 1;
        d.next = now + interval;
    } else {
        d.repeat = -1;
    }
}

} // namespace

key_snapshot_t KeySnapshot(const uint8_t table[256])
{
    key_snapshot_t s;
    const key_set_t* dir = g_direction_keys.empty() ? nullptr : &g_direction_keys.back();
    const key_set_t* diag = g_diagonal_keys.empty() ? nullptr : &g_diagonal_keys.back();
    // Sets are ordered left, up, right, down; words and bytes go up, right, down, left.
    const uint8_t arrows[4] = {38, 39, 40, 37};
    const uint8_t pad[4] = {104, 102, 98, 100};
    const uint8_t pad_diag[4] = {105, 99, 97, 103}; // up-right, down-right, down-left, up-left
    for (int i = 0; i < 4; ++i) {
        // The shift by one turns the set's order into the word order: up takes keys[1] and left,
        // at i = 3, wraps to keys[0].
        uint8_t key = dir ? dir->keys[(i + 1) % 4] : arrows[i];
        s.words[i] = table[key];
    }
    // Opposite keys cancel, so left and right together give neither, while an up held with them
    // still counts.
    if (s.words[1] && s.words[3])
        s.words[1] = s.words[3] = 0;
    if (s.words[0] && s.words[2])
        s.words[0] = s.words[2] = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t orth = dir ? dir->keys[(i + 1) % 4] : pad[i];
        // Diagonal sets go up-left, up-right, down-right, down-left: byte 1 is up-right.
        uint8_t diagonal = diag ? diag->keys[(i + 1) % 4] : pad_diag[i];
        s.bytes[2 * i] = table[orth];
        s.bytes[2 * i + 1] = table[diagonal];
    }
    int set = 0;
    for (uint8_t b : s.bytes)
        set += b ? 1 : 0;
    // A byte survives only alone and with no direction word set. So at most one is ever left, and
    // two number-pad keys held together give no direction.
    if (set > 1 || s.words[0] || s.words[1] || s.words[2] || s.words[3])
        std::fill(std::begin(s.bytes), std::end(s.bytes), 0);
    return s;
}

int32_t PushDirectionKeys(const uint8_t keys[4]) { return push(g_direction_keys, keys); }
int32_t PushDiagonalKeys(const uint8_t keys[4]) { return push(g_diagonal_keys, keys); }

// Takes the set out wherever it lies in its stack; the active set changes only if the last entry
// was removed. An unknown handle gives false.
bool RemoveKeySet(int32_t handle)
{
    for (auto* stack : {&g_direction_keys, &g_diagonal_keys}) {
        auto it = std::find_if(stack->begin(), stack->end(), [&](const key_set_t& k) { return k.handle == handle; });
        if (it != stack->end()) {
            stack->erase(it);
            return true;
        }
    }
    return false;
}

void ResetKeySets()
{
    g_direction_keys.clear();
    g_diagonal_keys.clear();
    // Numbering starts again at 1, so a handle from before the reset may match a new set and must
    // not be used any more.
    g_last_handle = 0;
}

int LeftRightTwin(int code)
{
    switch (code) {
    case 91: return 92;
    case 92: return 91;
    case 160: return 161;
    case 161: return 160;
    case 162: return 163;
    case 163: return 162;
    case 164: return 165;
    case 165: return 164;
    default: return 0;
    }
}

void update_keys(direction_t& d, const key_snapshot_t& k, const key_snapshot_t& before, double now, double delay,
                 double interval)
{
    int byte = -1;
    for (int i = 0; i < 8; ++i)
        if (k.bytes[i])
            byte = i;
    const bool up = k.words[0], right = k.words[1], down = k.words[2], left = k.words[3];
    bool fresh;
    if (byte >= 0) {
        // dir8 counts eighths clockwise from up, and dir4 uses the same scale with even values
        // only. Diagonals go to the next clockwise side here: up-right (1) becomes right (2),
        // up-left (7) becomes up (0).
        static const int dir4_of[8] = {0, 2, 2, 4, 4, 6, 6, 0};
        d.dir8 = byte;
        d.dir4 = dir4_of[byte];
        // New only if nothing of this kind was held before, so sliding from one key to another
        // keeps the repeat running.
        fresh = std::none_of(std::begin(before.bytes), std::end(before.bytes), [](uint8_t b) { return b != 0; });
    } else if (up || right || down || left) {
        d.dir8 = up ? (left ? 7 : right ? 1 : 0) : down ? (right ? 3 : left ? 5 : 4) : right ? 2 : 6;
        // For the direction words the vertical key wins: up with right gives dir8 1 but dir4 0.
        d.dir4 = up ? 0 : down ? 4 : right ? 2 : 6;
        fresh = !(before.words[0] || before.words[1] || before.words[2] || before.words[3]);
    } else {
        // The direction and angle keep their last values on release, so readers must check state
        // first.
        d.state = -1;
        d.repeat = 0;
        d.magnitude = 0;
        return;
    }
    d.angle = float(d.dir8) * kPi / 4.0f;
    timing(d, fresh, now, delay, interval);
    d.magnitude = 1;
    d.state = 1;
}

void update_stick(direction_t& d, float x, float z, float px, float pz, double now, double delay, double interval)
{
    float magnitude = std::sqrt(x * x + z * z);
    // With x as the first argument, 0 is up and the angle grows clockwise, as in dir8.
    float angle = std::atan2(x, z);
    // Written as a negated test so that a NaN magnitude also counts as centred.
    if (!(magnitude > 0.4f) || std::isnan(angle)) {
        d.repeat = 0;
        d.magnitude = 0;
        d.state = -1;
        return;
    }
    if (angle < 0)
        angle += 2 * kPi;
    d.angle = angle;
    d.magnitude = magnitude;
    // The offset centres each sector on its direction and the remainder folds the last one onto
    // up: 6.1 gives 8.28, cut to 8, then 0.
    d.dir8 = int(std::trunc((angle + 0.40142572f) / 0.7853982f)) % 8;
    d.dir4 = 2 * (int(std::trunc((angle + 0.80285144f) / 1.5707964f)) % 4);
    timing(d, !(std::sqrt(px * px + pz * pz) > 0.4f), now, delay, interval);
    d.state = 2;
}

int32_t input_inf_t::update(const ::input::InputState& s, double now, bool wheelEnabled)
{
    frame_count = bump(frame_count);
    const double delay = s.repeatDelay, interval = s.repeatInterval;
    if (s.hasXInput) {
        const auto& g = s.xinput.gamepad;
        const auto& p = s.xinput.prevGamepad;
        update_stick(right_stick, g.sThumbRX / 32767.0f, g.sThumbRY / 32767.0f, p.sThumbRX / 32767.0f,
                     p.sThumbRY / 32767.0f, now, delay, interval);
        // The triggers share one axis, left positive, so both fully pressed cancel to 0.
        trigger = (float(g.bLeftTrigger) - float(g.bRightTrigger)) / 255.0f;
        if (std::fabs(trigger) > 0.1f) {
            trigger = std::clamp(trigger, -1.0f, 1.0f);
            trigger_state = 2;
        } else {
            trigger_state = -1;
        }
    } else {
        right_stick = direction_t{};
        trigger_state = -1;
        trigger = 0;
    }
    // Each side is scaled by its own end of the range: with rangeMin -1000, -500 becomes -0.5.
    auto axis = [&](int32_t v) { return float(v) / float(v < 0 ? -s.rangeMin : s.rangeMax); };
    update_stick(left_stick, axis(s.pad.dirX), -axis(s.pad.dirY), axis(s.padPrev.dirX), -axis(s.padPrev.dirY), now,
                 delay, interval);
    const key_snapshot_t now_keys = KeySnapshot(s.keys);
    const key_snapshot_t before = KeySnapshot(s.prevKeys);
    update_keys(keys, now_keys, before, now, delay, interval);

    const float lx = axis(s.pad.dirX), lz = -axis(s.pad.dirY);
    const float plx = axis(s.padPrev.dirX), plz = -axis(s.padPrev.dirY);
    // Whichever source drove the record last is asked first, so held keys are not overridden by a
    // stick moved meanwhile; the other gets its turn only when the first is idle.
    if (combined.state == 1) {
        update_keys(combined, now_keys, before, now, delay, interval);
        if (combined.state == -1)
            update_stick(combined, lx, lz, plx, plz, now, delay, interval);
    } else {
        update_stick(combined, lx, lz, plx, plz, now, delay, interval);
        if (combined.state == -1)
            update_keys(combined, now_keys, before, now, delay, interval);
    }

    const int32_t w = s.mouseNow.wheel;
    if (wheelEnabled && s.wheelHalf > 0 && w != 0) {
        // The largest value marks an accumulator not yet started. With wheelHalf 60 and
        // wheelHalfLess 59, a first turn of 120 goes from -59 to 61 and counts a notch, then
        // restarts at -59; steps of 30 need four. One update counts at most one notch.
        if (wheel_acc == std::numeric_limits<int32_t>::max())
            wheel_acc = w >= 0 ? -s.wheelHalfLess : s.wheelHalfLess;
        wheel_total += w;
        wheel_acc += w;
        if (wheel_acc < -s.wheelHalf) {
            wheel_notches -= 1;
            wheel_acc = s.wheelHalfLess;
        } else if (wheel_acc > s.wheelHalf) {
            wheel_notches += 1;
            wheel_acc = -s.wheelHalfLess;
        }
    }
    version = bump(version);
    return version;
}

} // namespace tovel::input_info
