// The effect camera: moves along its keys, holds and the device camera it sets.
#include "tests/effect_spawn/effect_test_support.h"

#include "effect_engine/effect_camera.h"

#include <algorithm>
#include <cmath>

namespace {

using effect_test::EffectTest;

// Value-initialisation zeroes the fields not set here, so a key's target lies on the x axis and
// its up vector is plain +y. Expected values then follow from x, yaw and distance alone.
EffectCameraKey key(float x, float yaw, float distance)
{
    EffectCameraKey k{};
    k.target[0] = x;
    k.up[1] = 1.0f;
    k.yaw = yaw;
    k.distance = distance;
    return k;
}

class EffectCameraTest : public EffectTest {
protected:
    EffectCamera& camera = GetEffectCamera();
};

TEST_F(EffectCameraTest, HalfWayThroughAMoveIsTheAverageAndTheEndKeepsTheLastKey)
{
    camera.Hold();
    // The key times are fractions of the duration: one second into a two-second move is 0.5, which
    // gives x 2, yaw 0.5 and distance 15.
    camera.StartMove({key(0, 0, 10), key(4, 1.0f, 20)}, {0.0, 1.0}, 2.0, nullptr);
    UpdateEffects(1.0);
    EXPECT_FLOAT_EQ(camera.m_current.target[0], 2.0f);
    EXPECT_FLOAT_EQ(camera.m_current.yaw, 0.5f);
    EXPECT_FLOAT_EQ(camera.m_current.distance, 15.0f);
    // The eye sits the distance back from the target, turned by the yaw.
    const EffectViewCamera seen = CurrentEffectCamera();
    EXPECT_NEAR(seen.eye.x, 2.0f - 15.0f * std::sin(0.5f), 1e-4f);
    EXPECT_NEAR(seen.eye.z, -15.0f * std::cos(0.5f), 1e-4f);
    EXPECT_FLOAT_EQ(seen.at.x, 2.0f);
    UpdateEffects(1.0);
    // A duration of 0 marks that no move is running; the pose reached stays in m_current.
    EXPECT_EQ(camera.m_duration, 0.0);
    EXPECT_FLOAT_EQ(camera.m_current.target[0], 4.0f);
    EXPECT_FLOAT_EQ(camera.m_current.distance, 20.0f);
}

TEST_F(EffectCameraTest, TheCameraMovesBeforeAnyEffectUpdates)
{
    camera.Hold();
    camera.StartMove({key(0, 0, 10), key(4, 0, 10)}, {0.0, 1.0}, 1.0, nullptr);
    // Starts at a value the camera cannot take on this path, so a callback that never runs fails
    // the check as well.
    float seen = -1.0f;
    auto* probe = new effect_test::probe_effect_t(kEffectUpdateOnlyGroup, kEffectMaskPlain, 1);
    probe->on_update = [&](effect_test::probe_effect_t&, double) {
        seen = CurrentEffectCamera().at.x;
        return true;
    };
    UpdateEffects(0.5);
    EXPECT_FLOAT_EQ(seen, 2.0f);
}

TEST_F(EffectCameraTest, ThreeKeysBlendBetweenTheirTimes)
{
    camera.Hold();
    // The blend is linear inside each span. At 0.125 the first span is half done, giving 5; at
    // 0.625 the second is (0.625 - 0.25) / 0.75 = 0.5 done, giving 10 + 0.5 * 20 = 20.
    camera.StartMove({key(0, 0, 1), key(10, 0, 1), key(30, 0, 1)}, {0.0, 0.25, 1.0}, 1.0, nullptr);
    UpdateEffects(0.125);
    EXPECT_FLOAT_EQ(camera.m_current.target[0], 5.0f);
    UpdateEffects(0.5);
    EXPECT_FLOAT_EQ(camera.m_current.target[0], 20.0f);
}

TEST_F(EffectCameraTest, AnEasingThatNeverReachesOneKeepsTheMoveRunning)
{
    camera.Hold();
    // The eased value decides the end of a move, not the elapsed time: this easing stops at 0.5,
    // so ten seconds do not finish a one-second move.
    camera.StartMove({key(0, 0, 1), key(1, 0, 1)}, {0.0, 1.0}, 1.0, [](double t) { return float(std::min(t, 1.0) * 0.5); });
    for (int i = 0; i < 10; ++i)
        UpdateEffects(1.0);
    EXPECT_NE(camera.m_duration, 0.0);
    EXPECT_LT(camera.m_current.target[0], 1.0f);
}

TEST_F(EffectCameraTest, WithoutHoldersTheDeviceCameraIsLeftAlone)
{
    const EffectViewCamera before = CurrentEffectCamera();
    camera.StartMove({key(0, 0, 5), key(8, 0, 5)}, {0.0, 1.0}, 1.0, nullptr);
    UpdateEffects(0.5);
    EXPECT_FLOAT_EQ(camera.m_current.target[0], 4.0f);  // the curve still advances
    const EffectViewCamera after = CurrentEffectCamera();
    EXPECT_EQ(after.eye.x, before.eye.x);
    EXPECT_EQ(after.eye.z, before.eye.z);
}

TEST_F(EffectCameraTest, TheLastHolderAndTheReleaseEmptyTheCurve)
{
    // Holds are counted. The first release leaves the two keys in place, and the second one takes
    // the count to zero and clears the curve.
    camera.Hold();
    camera.Hold();
    camera.StartMove({key(0, 0, 5), key(8, 0, 5)}, {0.0, 1.0}, 1.0, nullptr);
    camera.Release();
    EXPECT_EQ(camera.m_keys.size(), 2u);
    camera.Release();
    EXPECT_TRUE(camera.m_keys.empty());
    EXPECT_EQ(camera.m_curveLength, 0.0);
    camera.Hold();
    camera.StartMove({key(0, 0, 5), key(8, 0, 5)}, {0.0, 1.0}, 1.0, nullptr);
    // Releasing the effects drops the outstanding hold too, without a matching Release call.
    ReleaseAllEffects();
    EXPECT_TRUE(camera.m_keys.empty());
    EXPECT_EQ(camera.m_holders, 0);
    EXPECT_EQ(camera.m_duration, 0.0);
}

} // namespace
