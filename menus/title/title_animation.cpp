// The easing curves and the keyframe animations of the title items.
#include "menus/title/title_items.h"

#include <algorithm>
#include <cmath>

namespace tovel::title {

namespace {

// The single-precision constants, widened: the curves must come out the same on every build.
constexpr double kPi = double(3.1415927f);
constexpr float kTwoPi = 6.2831855f;

double root2(double v) { return std::sqrt(v); }
double root4(double v) { return std::sqrt(std::sqrt(v)); }
double root8(double v) { return std::sqrt(root4(v)); }
double root16(double v) { return std::sqrt(root8(v)); }

// The rising shapes of curves 1-11 (and, over t, of curves 12-22).
double shape(int id, double x)
{
    switch (id) {
    case 1: return x;
    case 2: return std::sin(x * kPi / 2.0);
    case 3: return (std::cos((1.0 - x) * kPi) + 1.0) / 2.0;
    case 4: return root2(x);
    case 5: return root4(x);
    case 6: return root8(x);
    case 7: return root16(x);
    case 8: return std::pow(1.0, x);
    case 9: return x * x;
    case 10: return x * x * x;
    case 11: return x * x * x * x;
    default: return 0.0;
    }
}

// Whether a record moves the look now: it runs (a record that has stopped never runs again) and
// names the look.
bool applies(const AnimationRecord& r, bool pressed_look)
{
    return r.duration != 0.0f && (r.looks & (pressed_look ? 2 : 1)) != 0;
}

}  // namespace

float EaseCurve(int curve, double x)
{
    double t = 2.0 * std::min(x, 1.0 - x);
    double value;
    switch (curve) {
    case 0: value = 1.0; break;
    case 12: value = t; break;
    case 13: value = std::sin(kPi * x); break;
    case 14: value = (std::cos((2.0 * x - 1.0) * kPi) + 1.0) / 2.0; break;
    case 15: value = root2(t); break;
    case 16: value = root4(t); break;
    case 17: value = root8(t); break;
    case 18: value = root16(t); break;
    case 19: value = std::pow(1.0, t); break;
    case 20: value = t * t; break;
    case 21: value = t * t * t; break;
    case 22: value = t * t * t * t; break;
    default: value = (curve >= 1 && curve <= 11) ? shape(curve, x) : 0.0; break;
    }
    return float(value);
}

void AdvanceAnimations(std::vector<AnimationRecord>& records, float step)
{
    for (AnimationRecord& r : records) {
        if (r.duration == 0.0f)
            continue;
        r.time += step;
        if (r.time >= r.start + r.duration)
            r.duration = 0.0f;
    }
}

AnimationPose EvaluateAnimations(const std::vector<AnimationRecord>& records, bool pressed_look)
{
    AnimationPose pose;
    float rotation = 0.0f;
    for (size_t i = 0; i < records.size(); ++i) {
        const AnimationRecord& r = records[i];
        if (!applies(r, pressed_look))
            continue;
        // The elapsed time is capped at one second before the division (not the quotient at 1).
        float elapsed = std::min(std::max(r.time - r.start, 0.0f), 1.0f);
        float f;
        if (r.type == kAnimRotate || r.type == kAnimWait) {
            float q = elapsed / r.duration;
            f = EaseCurve(r.curve, r.reverse ? -q : q);
        } else {
            float p = elapsed / r.duration;
            if (r.reverse)
                p = 1.0f - p;
            f = EaseCurve(r.curve, p);
        }
        switch (r.type) {
        case kAnimMove:
            pose.offset_x = r.a * f;
            pose.offset_y = r.b * f;
            break;
        case kAnimScale:
            pose.scale_x = 1.0f + (r.a - 1.0f) * f;
            pose.scale_y = 1.0f + (r.b - 1.0f) * f;
            break;
        case kAnimRotate:
            rotation = r.a * f + 1.0f;
            break;
        case kAnimColour:
            pose.colour[0] = 1.0f + (r.a - 1.0f) * f;
            pose.colour[1] = 1.0f + (r.b - 1.0f) * f;
            pose.colour[2] = 1.0f + (r.c - 1.0f) * f;
            pose.colour[3] = 1.0f + (r.d - 1.0f) * f;
            break;
        default:
            break;
        }
        // A run of same-type records is one sequence: its first running record counts.
        while (i + 1 < records.size() && records[i + 1].type == r.type)
            ++i;
    }
    pose.rotation = rotation != 0.0f ? rotation * kTwoPi : 0.0f;
    return pose;
}

bool AnimationsMove(const std::vector<AnimationRecord>& records, bool pressed_look)
{
    for (const AnimationRecord& r : records)
        if (applies(r, pressed_look))
            return true;
    return false;
}

}  // namespace tovel::title
