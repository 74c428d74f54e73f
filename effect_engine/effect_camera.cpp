// The effect camera's curve and its application to the device.
//
// Evaluate with n keys: none leaves out unchanged; t >= 1 or a curve without timed segments
// gives the last key; t <= 0 or one key the first; two keys blend linearly by t; more keys blend
// the two around t by the key times (none found: the last key). All arithmetic is per float in
// single precision.
#include "effect_engine/effect_camera.h"

#include "effect_engine/draw_context.h"
#include "effect_engine/effect_math.h"

namespace {

// Interpolates the key as a flat run of floats, so the thirteen interpolated members must stay
// first and contiguous. The results go through a local array, which lets out be the same object as
// a or b. With a value of 10 in a, 20 in b and f = 0.25 the result is 12.5. The padding float of
// out keeps what it had.
void blend(EffectCameraKey& out, const EffectCameraKey& a, const EffectCameraKey& b, float f)
{
    const auto* pa = reinterpret_cast<const float*>(&a);
    const auto* pb = reinterpret_cast<const float*>(&b);
    float values[kEffectCameraKeyFloats];
    for (int i = 0; i < kEffectCameraKeyFloats; ++i)
        values[i] = pa[i] + (pb[i] - pa[i]) * f;
    auto* po = reinterpret_cast<float*>(&out);
    for (int i = 0; i < kEffectCameraKeyFloats; ++i)
        po[i] = values[i];
}

} // namespace

EffectCamera& GetEffectCamera()
{
    static EffectCamera camera;
    return camera;
}

EffectCameraKey& EffectCamera::Evaluate(EffectCameraKey& out, double t) const
{
    const std::size_t n = m_keys.size();
    if (n == 0)
        return out;
    // Tested before the t <= 0 case, so a curve whose times were missing or did not match shows
    // its last key even at t = 0.
    if (t >= 1 || m_curveLength == 0) {
        out = m_keys.back();
        return out;
    }
    if (t <= 0 || n == 1) {
        out = m_keys.front();
        return out;
    }
    if (n == 2) {
        blend(out, m_keys[0], m_keys[1], static_cast<float>(t));
        return out;
    }
    // The intervals are half open, so a t that falls on a key time belongs to the pair starting
    // there, and two equal times match nothing, which keeps b - a from being zero. With times 0,
    // 0.4 and 1, t = 0.7 picks the second pair and blends by 0.3 / 0.6 = 0.5.
    for (std::size_t i = 0; i + 1 < n && i + 1 < m_keyTimes.size(); ++i) {
        const double a = m_keyTimes[i], b = m_keyTimes[i + 1];
        if (a <= t && t < b) {
            blend(out, m_keys[i], m_keys[i + 1], static_cast<float>((t - a) / (b - a)));
            return out;
        }
    }
    out = m_keys.back();
    return out;
}

void EffectCamera::Apply()
{
    if (m_holders == 0 || m_keys.empty())
        return;
    const EffectCameraKey& k = m_current;
    // Row vectors apply the product from left to right: the eye starts at the origin, backs off
    // along -z, is pitched, then yawed about the target, and moves to the target last. With both
    // angles 0, distance 5 and target (0, 1, 0) the eye is at (0, 1, -5).
    D3DMATRIX back = effect_math::Identity();
    back._43 = -k.distance;
    D3DMATRIX to_target = effect_math::Identity();
    to_target._41 = k.target[0];
    to_target._42 = k.target[1];
    to_target._43 = k.target[2];
    const D3DMATRIX m = effect_math::Multiply(
        effect_math::Multiply(effect_math::Multiply(back, effect_math::RotationAxis({1, 0, 0}, k.pitch)),
                              effect_math::RotationAxis({0, 1, 0}, k.yaw)),
        to_target);
    const float origin[3] = {0, 0, 0};
    const effect_math::Vec4 eye = effect_math::Transform(origin, m);
    SetEffectViewLookAt({eye.x, eye.y, eye.z}, {k.target[0], k.target[1], k.target[2]}, {k.up[0], k.up[1], k.up[2]});
    EffectDrawContext().UpdateMatrices();
}

void EffectCamera::Step(double dt)
{
    // A nonzero duration marks a running move. The eased t both picks the pose and decides the
    // end, after which m_current holds its last value.
    if (m_duration != 0) {
        m_time += dt;
        double t = m_time / m_duration;
        if (m_ease)
            t = m_ease(t);
        Evaluate(m_current, t);
        if (t >= 1)
            m_duration = 0;
    }
    Apply();
}

void EffectCamera::StartMove(const std::vector<EffectCameraKey>& keys, const std::vector<double>& times,
                             double duration, EaseFn ease)
{
    m_keys = keys;
    m_keyTimes = times;
    m_curveLength = keys.size() >= 2 && times.size() == keys.size() ? 1.0 : 0.0;
    m_duration = duration;
    m_time = 0;
    m_ease = ease;
    // Step skips evaluation for a zero duration, so the final pose has to be taken here.
    if (duration == 0)
        Evaluate(m_current, 1.0);
}

void EffectCamera::Hold() { ++m_holders; }

void EffectCamera::Release()
{
    // The count is clamped at zero, so a surplus Release cannot cancel a later Hold.
    if (--m_holders <= 0) {
        m_holders = 0;
        EmptyCurve();
    }
}

void EffectCamera::EmptyCurve()
{
    m_keys.clear();
    m_aux.clear();
    m_keyTimes.clear();
    m_curveLength = 0;
}

void EffectCamera::Reset()
{
    EmptyCurve();
    m_duration = 0;
    m_holders = 0;
}
