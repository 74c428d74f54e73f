// The effect camera: one process-wide orbit camera (target, yaw, pitch, distance, up) that
// effects taking over the view hold while they live, driven along a curve of keys. Every
// UpdateEffects first steps the running move and then applies the camera to the device, but only
// while at least one effect holds it and it has keys; ReleaseAllEffects empties it.
//
// Lifetime: one function-local instance, made on first use. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect_engine/tween.h"

// One key of the curve: thirteen floats interpolated together; three of them and the padding
// float are not read.
struct EffectCameraKey {
    float target[3];
    float unused[3];
    float up[3];
    float yaw;    // radians about y
    float pitch;  // radians about x
    float unusedAngle;
    float distance;  // from the target to the eye
    float padding;
};
static_assert(sizeof(EffectCameraKey) == 14 * sizeof(float));
constexpr int kEffectCameraKeyFloats = 13;

class EffectCamera {
public:
    // The curve at normalised time t (see the header of effect_camera.cpp): out is left alone
    // without keys.
    EffectCameraKey& Evaluate(EffectCameraKey& out, double t) const;
    // Sets the device camera (and the effect draw context) from m_current when held and keyed.
    void Apply();
    // One frame: advances a running move by dt, then applies.
    void Step(double dt);
    // Starts a move over the keys at their normalised times (ascending, one per key) lasting
    // `duration` seconds under `ease` (null: linear). A curve of one key, or times that are not
    // all given, has no timed segments and shows its last key.
    void StartMove(const std::vector<EffectCameraKey>& keys, const std::vector<double>& times, double duration,
                   EaseFn ease);
    // An effect takes a hold in its constructor and gives it back in its destructor; the last
    // one to let go empties the curve.
    void Hold();
    void Release();
    // Back to no keys, no move and no holders (m_time keeps its value).
    void Reset();

    std::vector<EffectCameraKey> m_keys;
    std::vector<std::uint32_t> m_aux;
    double m_curveLength = 0;
    std::vector<double> m_keyTimes;
    EffectCameraKey m_current{};
    double m_duration = 0;
    double m_time = 0;
    EaseFn m_ease = nullptr;
    std::int32_t m_holders = 0;

private:
    void EmptyCurve();
};

EffectCamera& GetEffectCamera();
