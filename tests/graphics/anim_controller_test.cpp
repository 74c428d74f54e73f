// The model animation controller: reading animation sets from text and binary X files, sampling,
// cross-fades by track events, callback keys at their times, and files it must refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "graphics/mesh/anim_controller.h"

namespace {

// Arm moves along x over one second in "Walk"; Root turns 90 degrees about y. "Wave" lifts Arm
// over two seconds and says it does not wrap around.
const char kModel[] = R"(xof 0303txt 0032
template Unused {
 <11111111-2222-3333-4444-555555555555>
 DWORD value;
}
// a comment
Frame Root {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
 Frame Arm { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,3,1;; } }
}
AnimTicksPerSecond { 100; }
AnimationSet Walk {
 Animation {
  { Arm }
  AnimationKey { 2; 3; 0;3;0.0,0.0,0.0;;, 50;3;10.0,0.0,0.0;;, 100;3;20.0,0.0,0.0;;; }
 }
 Animation {
  { Root }
  AnimationKey { 0; 2; 0;4;1.0,0.0,0.0,0.0;;, 100;4;0.70710678,0.0,0.70710678,0.0;;; }
 }
}
AnimationSet Wave {
 Animation {
  { Arm }
  AnimationKey { 2; 2; 0;3;0.0,5.0,0.0;;, 200;3;0.0,25.0,0.0;;; }
  AnimationOptions { 1; 1; }
 }
}
)";

// Loads a model held in a string. A caller that does not care about the result code can leave hr
// out; a local one then takes it.
std::unique_ptr<MeshAnimController> load(const std::string& text, HRESULT* hr = nullptr)
{
    HRESULT local = E_FAIL;
    auto c = LoadMeshAnimController(text.data(), text.size(), hr ? hr : &local, L"test");
    return c;
}

// Samples the translation of animation 0, after checking that it drives Arm. The position goes
// through GetPeriodicPosition first, so it may lie outside the period and is mapped by the set's
// current playback type.
D3DXVECTOR3 arm_translation(const MeshAnimSet& set, double position)
{
    const char* name = set.GetAnimationName(0);
    EXPECT_STREQ(name, "Arm");
    D3DXVECTOR3 t;
    EXPECT_TRUE(set.GetSRT(set.GetPeriodicPosition(position), 0, nullptr, nullptr, &t));
    return t;
}

void expect_near(const D3DXVECTOR3& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

// One reported callback key, with the controller's own time at the moment of the call.
struct Recorded {
    UINT track;
    void* data;
    double time;
};

class Recorder : public ID3DXAnimationCallbackHandler {
public:
    explicit Recorder(const MeshAnimController* c) : controller(c) {}
    // Reads the controller's time from inside the callback, so a recorded time shows which step
    // reported the key.
    STDMETHOD(HandleCallback)(UINT track, void* data) override
    {
        calls.push_back({track, data, controller->GetTime()});
        return S_OK;
    }
    // Borrowed, not owned: the controller must be alive whenever a callback arrives.
    const MeshAnimController* controller;
    std::vector<Recorded> calls;
};

// Advances in thirtieths of a second. The step count is rounded because the division may land just
// below a whole number: 1.5 seconds must give 45 steps, not 44. A failed assertion leaves this
// helper only, not the test that called it.
void advance_in_steps(MeshAnimController* c, double seconds, ID3DXAnimationCallbackHandler* h)
{
    const double step = 1.0 / 30.0;
    const int n = int(std::lround(seconds / step));
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(c->AdvanceTime(step, h), D3D_OK);
}

} // namespace

TEST(MeshAnim, ReadsSetsTimesAndFramesOfATextFile)
{
    // Starts as a failure, so the S_OK expected below must have been written by the loader.
    HRESULT hr = E_FAIL;
    auto c = load(kModel, &hr);
    ASSERT_TRUE(c);
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(c->GetNumAnimationSets(), 2u);
    const MeshAnimSet* walk = c->GetAnimationSet(0);
    const MeshAnimSet* wave = c->GetAnimationSet(1);
    EXPECT_STREQ(walk->GetName(), "Walk");
    EXPECT_STREQ(wave->GetName(), "Wave");
    EXPECT_EQ(c->GetAnimationSet(2), nullptr);
    EXPECT_DOUBLE_EQ(walk->GetSourceTicksPerSecond(), 100.0);
    // The period is the last key's tick over the tick rate: 100 / 100 = 1 second for Walk and 200
    // / 100 = 2 seconds for Wave.
    EXPECT_DOUBLE_EQ(walk->GetPeriod(), 1.0);
    EXPECT_DOUBLE_EQ(wave->GetPeriod(), 2.0);
    EXPECT_EQ(walk->GetPlaybackType(), D3DXPLAY_LOOP);
    // Wave's AnimationOptions begin with 1, which makes it play once. Walk has no options and
    // falls back to looping.
    EXPECT_EQ(wave->GetPlaybackType(), D3DXPLAY_ONCE);
    EXPECT_EQ(c->GetAnimationSetIndex("Wave"), 1);
    // Set names are compared with regard to case, and -1 means not found.
    EXPECT_EQ(c->GetAnimationSetIndex("wave"), -1);
    // Three animations give two outputs, because Walk and Wave share the one named Arm.
    ASSERT_EQ(c->GetNumOutputs(), 2u);
    EXPECT_STREQ(c->GetOutputName(0), "Arm");
    EXPECT_STREQ(c->GetOutputName(1), "Root");
    // A fresh controller plays its first set on the first track, as D3DX's does.
    EXPECT_EQ(c->GetTrackAnimationSetIndex(0), 0);
    D3DXTRACK_DESC desc;
    ASSERT_EQ(c->GetTrackDesc(0, &desc), D3D_OK);
    EXPECT_TRUE(desc.Enable);
    // The second track exists but has no set, which is reported as index -1.
    EXPECT_EQ(c->GetTrackAnimationSetIndex(1), -1);
}

TEST(MeshAnim, FileWithoutAnimationGivesNoControllerAndNoError)
{
    // A null controller alone does not mean failure: a model with no animation gives null together
    // with S_OK, so a caller has to look at the result code to tell the two apart.
    HRESULT hr = E_FAIL;
    auto c = load("xof 0303txt 0032\nFrame Root { FrameTransformMatrix { 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; } }\n", &hr);
    EXPECT_FALSE(c);
    EXPECT_EQ(hr, S_OK);
}

TEST(MeshAnim, SamplesBetweenKeysAndMapsPositionsByPlaybackType)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    MeshAnimSet& walk = *c->GetAnimationSet(0);
    MeshAnimSet& wave = *c->GetAnimationSet(1);
    struct Case {
        MeshAnimSet* set;
        D3DXPLAYBACK_TYPE playback;
        double position;
        D3DXVECTOR3 arm;
    };
    // Walk moves Arm 20 units in one second. At 0.25 that is tick 25, half way between the keys at
    // 0 and 10, hence 5. Position -0.25 wraps to 0.75 and gives 15, while ping-pong at 1.75 is
    // mirrored to 2 - 1.75 = 0.25 and gives 5 again. Wave at 1.0 is half way from 5 to 25, hence
    // 15.
    const Case cases[] = {
        {&walk, D3DXPLAY_LOOP, 0.0, {0, 0, 0}},
        {&walk, D3DXPLAY_LOOP, 0.25, {5, 0, 0}},
        {&walk, D3DXPLAY_LOOP, 0.5, {10, 0, 0}},
        {&walk, D3DXPLAY_LOOP, 1.25, {5, 0, 0}},     // wraps around
        {&walk, D3DXPLAY_LOOP, -0.25, {15, 0, 0}},
        {&walk, D3DXPLAY_ONCE, 3.0, {20, 0, 0}},     // holds the last key
        {&walk, D3DXPLAY_PINGPONG, 1.5, {10, 0, 0}},  // on its way back
        {&walk, D3DXPLAY_PINGPONG, 1.75, {5, 0, 0}},
        {&wave, D3DXPLAY_ONCE, 1.0, {0, 15, 0}},
        {&wave, D3DXPLAY_ONCE, 9.0, {0, 25, 0}},
    };
    for (const Case& k : cases) {
        // Has to precede the sampling, since the type decides how the position is mapped. The
        // change stays in the set after the loop.
        k.set->SetPlaybackType(k.playback);
        expect_near(arm_translation(*k.set, k.position), k.arm.x, k.arm.y, k.arm.z,
                    (std::string(k.set->GetName()) + " at " + std::to_string(k.position)).c_str());
    }

    // Rotation keys are stored w, x, y, z and interpolated on the sphere: half way is 45 degrees.
    walk.SetPlaybackType(D3DXPLAY_LOOP);
    D3DXQUATERNION q;
    // Animation 1 is Root. Its keys go from no turn to 90 degrees, and 0.5 lies inside the period,
    // so no mapping is needed first.
    ASSERT_TRUE(walk.GetSRT(0.5, 1, nullptr, &q, nullptr));
    D3DXQUATERNION expected;
    const D3DXVECTOR3 y_axis(0, 1, 0);
    D3DXQuaternionRotationAxis(&expected, &y_axis, float(D3DX_PI / 4));
    // The absolute value is taken because q and -q describe the same rotation; a dot product of
    // either 1 or -1 is a match.
    EXPECT_NEAR(std::fabs(D3DXQuaternionDot(&q, &expected)), 1.0f, 1e-5f);
    // Parts a channel does not key come back neutral.
    D3DXVECTOR3 s, t;
    ASSERT_TRUE(walk.GetSRT(0.5, 1, &s, nullptr, &t));
    expect_near(s, 1, 1, 1, "scale");
    expect_near(t, 0, 0, 0, "translation");
    // Walk holds animations 0 and 1 only, so index 2 is refused.
    EXPECT_FALSE(walk.GetSRT(0.5, 2, &s, &q, &t));
}

TEST(MeshAnim, BoundMatricesTakeTheKeysAndKeepWhatIsNotKeyed)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    // Arm starts with a turn and an offset of its own, so the test can tell which parts of a bound
    // matrix the keys replace.
    D3DXMATRIX arm, rotation, translation, root;
    D3DXMatrixRotationX(&rotation, 0.3f);
    D3DXMatrixTranslation(&translation, 1, 2, 3);
    arm = rotation * translation;
    D3DXMatrixIdentity(&root);
    // The callback is asked for a matrix by output name and answers null for names it does not
    // know. The count returned is the number of outputs bound.
    EXPECT_EQ(c->BindOutputs([&](const char* name) -> D3DXMATRIX* {
                  if (std::strcmp(name, "Arm") == 0)
                      return &arm;
                  return std::strcmp(name, "Root") == 0 ? &root : nullptr;
              }),
              2u);
    ASSERT_EQ(c->AdvanceTime(0.5, nullptr), D3D_OK);
    // Arm keeps its turn about x and takes the keyed translation.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(arm.m[r][col], rotation.m[r][col], 1e-5f) << r << col;
    // The keyed translation at half a second, (10, 0, 0), replaces the old offset (1, 2, 3) and is
    // not added to it.
    EXPECT_NEAR(arm._41, 10.0f, 1e-4f);
    EXPECT_NEAR(arm._42, 0.0f, 1e-4f);
    EXPECT_NEAR(arm._43, 0.0f, 1e-4f);
    // Half way through Root's 90 degree turn is 45 degrees, which is pi / 4.
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, float(D3DX_PI / 4));
    for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(root.m[e / 4][e % 4], turned.m[e / 4][e % 4], 1e-5f) << e;

    // A disabled track writes nothing.
    arm._41 = 77.0f;
    // With the only playing track off, the mark of 77 must survive the next step, which shows that
    // the matrix is left alone and not reset to identity.
    ASSERT_EQ(c->SetTrackEnable(0, FALSE), D3D_OK);
    ASSERT_EQ(c->AdvanceTime(0.1, nullptr), D3D_OK);
    EXPECT_EQ(arm._41, 77.0f);
    // No animation in the model drives an output of this name, so the binding is refused.
    EXPECT_FALSE(c->BindOutput("Leg", &arm));
}

TEST(MeshAnim, MatrixKeysPlaceTheFrame)
{
    D3DXMATRIX a, b;
    D3DXMatrixRotationZ(&a, 0.5f);
    a._41 = 4.0f;
    D3DXMatrixRotationZ(&b, 1.0f);
    b._41 = 8.0f;
    // Writes the sixteen elements row by row, parted by commas. std::to_string keeps six decimals,
    // which is within the tolerance of the comparison below.
    auto row = [](const D3DXMATRIX& m) {
        std::string s;
        for (int e = 0; e < 16; ++e)
            s += (e ? "," : "") + std::to_string(m.m[e / 4][e % 4]);
        return s;
    };
    const std::string text = "xof 0303txt 0032\nAnimationSet M { Animation { { Bone } AnimationKey { 4; 2; 0;16;" +
                             row(a) + ";;, 4800;16;" + row(b) + ";;; } } }\n";
    auto c = load(text);
    ASSERT_TRUE(c);
    EXPECT_DOUBLE_EQ(c->GetAnimationSet(0)->GetPeriod(), 1.0);  // the default 4800 ticks a second
    D3DXMATRIX bone;
    D3DXMatrixIdentity(&bone);
    ASSERT_TRUE(c->BindOutput("Bone", &bone));
    ASSERT_EQ(c->AdvanceTime(0.5, nullptr), D3D_OK);
    // The expected matrix is a true rotation by the middle angle, 0.75, with x half way between 4
    // and 8. Averaging the elements would fail: the mean of cos 0.5 and cos 1.0 is about 0.709,
    // while cos 0.75 is about 0.732.
    D3DXMATRIX half;
    D3DXMatrixRotationZ(&half, 0.75f);
    half._41 = 6.0f;
    for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(bone.m[e / 4][e % 4], half.m[e / 4][e % 4], 1e-5f) << e;
}

TEST(MeshAnim, WeightKeysCrossFadeTwoTracks)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    D3DXMATRIX arm;
    D3DXMatrixIdentity(&arm);
    ASSERT_TRUE(c->BindOutput("Arm", &arm));
    // Walk stands at half way (Arm at x 10) while Wave fades in over half a second.
    ASSERT_EQ(c->SetTrackPosition(0, 0.5), D3D_OK);
    // With speed 0 Walk stays at its position, so any later change in Arm comes from the weights
    // and from Wave.
    ASSERT_EQ(c->SetTrackSpeed(0, 0.0f), D3D_OK);
    ASSERT_EQ(c->AdvanceTime(0.0, nullptr), D3D_OK);
    // Event times are given on the controller's clock, not as track positions, so both fades are
    // keyed from this one moment.
    const double now = c->GetTime();
    ASSERT_EQ(c->SetTrackAnimationSet(1, 1), D3D_OK);
    // Wave must start at weight 0; otherwise it would show at full strength before its fade
    // begins.
    ASSERT_EQ(c->SetTrackWeight(1, 0.0f), D3D_OK);
    // Turns Walk off at the very moment its weight reaches 0. A handle of 0 would mean that the
    // event was not accepted.
    EXPECT_NE(c->KeyTrackEnable(0, FALSE, now + 0.5), 0u);
    EXPECT_NE(c->KeyTrackWeight(0, 0.0f, now, 0.5, D3DXTRANSITION_LINEAR), 0u);
    ASSERT_EQ(c->SetTrackEnable(1, TRUE), D3D_OK);
    ASSERT_EQ(c->SetTrackPosition(1, 0.0), D3D_OK);
    EXPECT_NE(c->KeyTrackWeight(1, 1.0f, now, 0.5, D3DXTRANSITION_LINEAR), 0u);

    ASSERT_EQ(c->AdvanceTime(0.25, nullptr), D3D_OK);
    D3DXTRACK_DESC old_track, new_track;
    c->GetTrackDesc(0, &old_track);
    c->GetTrackDesc(1, &new_track);
    // A quarter second into a half-second fade, 1 to 0 and 0 to 1 meet at 0.5.
    EXPECT_NEAR(old_track.Weight, 0.5f, 1e-5f);
    EXPECT_NEAR(new_track.Weight, 0.5f, 1e-5f);
    // Half of Walk (10, 0, 0) and half of Wave a quarter second in (0, 7.5, 0).
    EXPECT_NEAR(arm._41, 5.0f, 1e-4f);
    // Wave after 0.25 of its 2 seconds is at 5 + 20 * 0.125 = 7.5, and half of that is 3.75.
    EXPECT_NEAR(arm._42, 3.75f, 1e-4f);

    ASSERT_EQ(c->AdvanceTime(0.25, nullptr), D3D_OK);
    c->GetTrackDesc(0, &old_track);
    c->GetTrackDesc(1, &new_track);
    EXPECT_FALSE(old_track.Enable);
    EXPECT_NEAR(new_track.Weight, 1.0f, 1e-6f);
    // Events that have run their course leave the queue, so nothing is pending on either track.
    EXPECT_EQ(c->GetNumPendingTrackEvents(0), 0u);
    EXPECT_EQ(c->GetNumPendingTrackEvents(1), 0u);
    EXPECT_NEAR(arm._41, 0.0f, 1e-4f);
    // Wave is now half a second in, at 5 + 20 * 0.25 = 10, with full weight. Walk is disabled and
    // adds nothing.
    EXPECT_NEAR(arm._42, 10.0f, 1e-4f);

    // Ease in and out moves slowly at the ends and passes half way at half time.
    ASSERT_NE(c->KeyTrackSpeed(1, 3.0f, c->GetTime(), 1.0, D3DXTRANSITION_EASEINEASEOUT), 0u);
    ASSERT_EQ(c->AdvanceTime(0.1, nullptr), D3D_OK);
    c->GetTrackDesc(1, &new_track);
    // The expected factor fits the curve 3t^2 - 2t^3: at t = 0.1 it is 0.03 - 0.002 = 0.028,
    // applied to the change in speed from 1 to 3.
    EXPECT_NEAR(new_track.Speed, 1.0f + 2.0f * 0.028f, 1e-4f);
    ASSERT_EQ(c->AdvanceTime(0.4, nullptr), D3D_OK);
    c->GetTrackDesc(1, &new_track);
    EXPECT_NEAR(new_track.Speed, 2.0f, 1e-4f);
}

TEST(MeshAnim, TrackEventsCanBeRemovedAndKeepTheirDistanceOverAReset)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    // The clock is moved away from 0 first, so that the reset below has something to shift.
    ASSERT_EQ(c->AdvanceTime(5.0, nullptr), D3D_OK);
    const D3DXEVENTHANDLE off = c->KeyTrackEnable(0, FALSE, 6.0);
    const D3DXEVENTHANDLE pos = c->KeyTrackPosition(0, 0.0, 7.0);
    ASSERT_NE(off, 0u);
    ASSERT_NE(pos, off);
    // There are two tracks, 0 and 1. An event for track 2 is refused with handle 0.
    EXPECT_EQ(c->KeyTrackEnable(2, FALSE, 6.0), 0u);
    // The event keyed for 6.0 at time 5.0 lies one second ahead and must still do so after the
    // reset, so it is now due at 1.0.
    ASSERT_EQ(c->ResetTime(), D3D_OK);
    EXPECT_EQ(c->GetTime(), 0.0);
    ASSERT_EQ(c->UnkeyEvent(pos), D3D_OK);
    // A handle is spent once its event is removed; using it again is an error.
    EXPECT_EQ(c->UnkeyEvent(pos), D3DERR_INVALIDCALL);
    // At 0.9 the event is not yet due. The step of 0.2 further down takes the clock to 1.1, past
    // it.
    ASSERT_EQ(c->AdvanceTime(0.9, nullptr), D3D_OK);
    D3DXTRACK_DESC desc;
    c->GetTrackDesc(0, &desc);
    EXPECT_TRUE(desc.Enable);
    ASSERT_EQ(c->AdvanceTime(0.2, nullptr), D3D_OK);
    c->GetTrackDesc(0, &desc);
    EXPECT_FALSE(desc.Enable);
    // Succeeds with nothing left to remove: one event has fired and the other was taken out by its
    // handle.
    ASSERT_EQ(c->UnkeyAllTrackEvents(0), D3D_OK);
    EXPECT_EQ(c->UnkeyAllTrackEvents(5), D3DERR_INVALIDCALL);
}

TEST(MeshAnim, CallbackKeysFireAtTheirTimesOncePerLoop)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    // Only the addresses of these variables matter, as marks to tell the keys apart. The keys are
    // given out of order on purpose, and the one with a null mark must be reported like the rest.
    int start = 0, a = 0, b = 0;
    // Ticks: 100 a second; the end key lies a thirtieth of a second before the end.
    c->GetAnimationSet(0)->SetCallbackKeys(
        {{75.0f, &b}, {0.0f, &start}, {25.0f, &a}, {100.0f - 100.0f / 30.0f, nullptr}});
    Recorder recorder(c.get());
    advance_in_steps(c.get(), 1.5, &recorder);
    // One and a half loops pass the keys at 0 and 0.25 twice and the other two once, six calls in
    // all. The key at 0 is reported by the first step, whose time is already 1/30. The end key at
    // tick 96.67 is due at 29/30 of a second.
    const std::vector<std::pair<void*, double>> expected = {
        {&start, 1 / 30.0}, {&a, 0.25}, {&b, 0.75}, {nullptr, 29 / 30.0}, {&start, 1.0}, {&a, 1.25}};
    ASSERT_EQ(recorder.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(recorder.calls[i].data, expected[i].first) << i;
        EXPECT_EQ(recorder.calls[i].track, 0u);
        // Reported by the step that passes the key's time.
        EXPECT_GE(recorder.calls[i].time + 1e-9, expected[i].second) << i;
        // A report may come at most one step after the key's time. The small extra absorbs the
        // rounding that builds up when many steps are summed.
        EXPECT_LT(recorder.calls[i].time, expected[i].second + 1 / 30.0 + 1e-9) << i;
    }
}

TEST(MeshAnim, OncePlaysItsKeysOnceAndPingPongOnTheWayBack)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    int mark = 0;
    MeshAnimSet* walk = c->GetAnimationSet(0);
    walk->SetCallbackKeys({{25.0f, &mark}});
    Recorder recorder(c.get());
    walk->SetPlaybackType(D3DXPLAY_ONCE);
    advance_in_steps(c.get(), 3.0, &recorder);
    // Three seconds cover the one-second set three times over, yet a set that plays once reports
    // its key a single time.
    EXPECT_EQ(recorder.calls.size(), 1u);

    recorder.calls.clear();
    walk->SetPlaybackType(D3DXPLAY_PINGPONG);
    // The track stands at 3 seconds after the first part, so it is put back to 0 before the
    // ping-pong run.
    ASSERT_EQ(c->SetTrackPosition(0, 0.0), D3D_OK);
    advance_in_steps(c.get(), 2.0, &recorder);
    ASSERT_EQ(recorder.calls.size(), 2u);  // at 0.25 forward and at 1.75 backward
    // The way back meets tick 25 at 2 - 0.25 = 1.75 seconds, 1.5 after the first report. Each
    // report waits for its step to end, hence the tolerance of one step.
    EXPECT_NEAR(recorder.calls[1].time - recorder.calls[0].time, 1.5, 1.0 / 30.0 + 1e-9);
}

TEST(MeshAnim, LongStepReportsEveryKeyItPasses)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    int a = 0;
    c->GetAnimationSet(0)->SetCallbackKeys({{50.0f, &a}});
    Recorder recorder(c.get());
    // One step of 3.2 seconds over a one-second loop passes the key at 0.5, 1.5 and 2.5, so it is
    // reported three times; 3.5 is not reached.
    ASSERT_EQ(c->AdvanceTime(3.2, &recorder), D3D_OK);
    EXPECT_EQ(recorder.calls.size(), 3u);
    // Without a handler nothing is reported and nothing fails.
    EXPECT_EQ(c->AdvanceTime(1.0, nullptr), D3D_OK);
    // Time does not run backwards: a negative step is refused.
    EXPECT_EQ(c->AdvanceTime(-1.0, nullptr), D3DERR_INVALIDCALL);
}

namespace {

// Moves the track back to the start at the first key: the keys the step passed after it are
// stale and must not be reported.
class Rewinder : public ID3DXAnimationCallbackHandler {
public:
    STDMETHOD(HandleCallback)(UINT track, void* data) override
    {
        ++calls;
        // Changes the track while AdvanceTime is still working through the keys of the same step.
        controller->SetTrackPosition(track, 0.0);
        return S_OK;
    }
    MeshAnimController* controller = nullptr;
    int calls = 0;
};

// Destroys the controller from inside its own callback.
class Destroyer : public ID3DXAnimationCallbackHandler {
public:
    STDMETHOD(HandleCallback)(UINT, void*) override
    {
        ++calls;
        // Deletes the controller while its AdvanceTime is still on the call stack. The handler
        // itself lives in the test and outlives it.
        owner->reset();
        return S_OK;
    }
    // Points at the test's own smart pointer, so that the reset leaves that pointer null as well.
    std::unique_ptr<MeshAnimController>* owner = nullptr;
    int calls = 0;
};

} // namespace

TEST(MeshAnim, HandlerMayMoveTheTrackOrDestroyTheController)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    int a = 0, b = 0;
    c->GetAnimationSet(0)->SetCallbackKeys({{25.0f, &a}, {50.0f, &b}});
    Rewinder rewinder;
    rewinder.controller = c.get();
    // The step passes both keys, at 0.25 and 0.5 seconds, but the first call rewinds the track, so
    // the second key must not follow.
    ASSERT_EQ(c->AdvanceTime(0.9, &rewinder), D3D_OK);
    EXPECT_EQ(rewinder.calls, 1);
    D3DXTRACK_DESC desc;
    c->GetTrackDesc(0, &desc);
    // The position set by the handler stands: the step does not write its own end position over it
    // afterwards.
    EXPECT_EQ(desc.Position, 0.0);

    Destroyer destroyer;
    destroyer.owner = &c;
    // The track is back at 0, so this step passes both keys again. After the first call the
    // controller is gone, and nothing of it may be touched, the second key included. The result is
    // not checked here.
    c->AdvanceTime(0.9, &destroyer);
    EXPECT_EQ(destroyer.calls, 1);
    EXPECT_FALSE(c);
}

TEST(MeshAnim, CloneKeepsSetsKeysAndTracksButNotBindings)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    int a = 0;
    c->GetAnimationSet(0)->SetCallbackKeys({{25.0f, &a}});
    c->GetAnimationSet(0)->SetPlaybackType(D3DXPLAY_PINGPONG);
    // Sets a state that differs from a fresh controller's, so the copy can be seen to take it
    // over.
    ASSERT_EQ(c->SetTrackPosition(0, 0.5), D3D_OK);
    D3DXMATRIX original, copied;
    D3DXMatrixIdentity(&original);
    D3DXMatrixIdentity(&copied);
    ASSERT_TRUE(c->BindOutput("Arm", &original));

    auto copy = c->Clone();
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->GetNumAnimationSets(), 2u);
    EXPECT_EQ(copy->GetAnimationSet(0)->GetPlaybackType(), D3DXPLAY_PINGPONG);
    ASSERT_EQ(copy->GetAnimationSet(0)->GetCallbackKeys().size(), 1u);
    // The key's data pointer is copied as it stands, not what it points to, so the data must
    // outlive both controllers.
    EXPECT_EQ(copy->GetAnimationSet(0)->GetCallbackKeys()[0].pCallbackData, &a);
    D3DXTRACK_DESC desc;
    copy->GetTrackDesc(0, &desc);
    EXPECT_EQ(desc.Position, 0.5);
    ASSERT_EQ(copy->AdvanceTime(0.25, nullptr), D3D_OK);
    EXPECT_EQ(original._41, 0.0f);  // the copy is bound to nothing yet
    ASSERT_TRUE(copy->BindOutput("Arm", &copied));
    // A step of zero moves no track but still writes the bound matrices, which is how a fresh
    // binding gets its first value.
    ASSERT_EQ(copy->AdvanceTime(0.0, nullptr), D3D_OK);
    // The copy went from 0.5 to 0.75, still on its way forward, and tick 75 gives 15.
    EXPECT_NEAR(copied._41, 15.0f, 1e-4f);
    EXPECT_EQ(original._41, 0.0f);
    // Changing the copy's keys leaves the source's alone.
    copy->GetAnimationSet(0)->SetCallbackKeys({});
    EXPECT_EQ(c->GetAnimationSet(0)->GetCallbackKeys().size(), 1u);
}

namespace {

// A binary X file written token by token.
class BinaryX {
public:
    // The float size is named in the header and used again by floats(). Both come from the same
    // argument, so they cannot disagree.
    explicit BinaryX(bool doubles) : doubles_(doubles)
    {
        const char* header = doubles ? "xof 0303bin 0064" : "xof 0303bin 0032";
        bytes.assign(header, header + 16);
    }
    // Values are written lowest byte first, and u32 builds on this with the low half in front.
    void u16(uint16_t v) { bytes.push_back(uint8_t(v)); bytes.push_back(uint8_t(v >> 8)); }
    void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
    // A name token is its number, the length, then the characters without a terminator.
    void name(const char* s)
    {
        u16(1);
        u32(uint32_t(std::strlen(s)));
        bytes.insert(bytes.end(), s, s + std::strlen(s));
    }
    void open() { u16(10); }
    void close() { u16(11); }
    // An integer list token carries its count before the values, so several values of an object
    // can share one token.
    void ints(std::vector<uint32_t> v)
    {
        u16(6);
        u32(uint32_t(v.size()));
        for (uint32_t x : v)
            u32(x);
    }
    void floats(std::vector<double> v)
    {
        u16(7);
        u32(uint32_t(v.size()));
        for (double x : v) {
            if (doubles_) {
                // The bits are copied out and written as two halves, low half first, which
                // together form one little-endian 64-bit value.
                uint64_t bits;
                std::memcpy(&bits, &x, 8);
                u32(uint32_t(bits));
                u32(uint32_t(bits >> 32));
            } else {
                const float f = float(x);
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                u32(bits);
            }
        }
    }
    std::vector<uint8_t> bytes;

private:
    bool doubles_;
};

// Builds a binary counterpart of Walk with the Arm animation alone, keyed at ticks 0 and 100.
// Objects are nested by matching open and close tokens, so each open() below needs its close() in
// the right place.
std::vector<uint8_t> binary_walk(bool doubles)
{
    BinaryX x(doubles);
    // A template declaration, passed over.
    x.u16(31);
    x.name("Unused");
    x.open();
    x.u16(5);
    for (int i = 0; i < 4; ++i)
        x.u32(0x01020304);
    // Token 41 is the DWORD keyword and 20 the semicolon that ends the member, which follows the
    // four 32-bit words of the template's GUID.
    x.u16(41);
    x.name("value");
    x.u16(20);
    x.close();
    x.name("AnimTicksPerSecond");
    x.open();
    x.ints({100});
    x.close();
    x.name("AnimationSet");
    x.name("Walk");
    x.open();
    x.name("Animation");
    x.open();
    // An opening brace with no type before it starts a reference, here to the frame Arm that the
    // animation moves.
    x.open();
    x.name("Arm");
    x.close();
    x.name("AnimationKey");
    x.open();
    // One list holds the key type 2, the key count 2, and then the first key's tick 0 and width 3.
    // Its three values need a float list of their own, so a reader has to follow one key across
    // tokens.
    x.ints({2, 2, 0, 3});
    x.floats({0, 0, 0});
    x.ints({100, 3});
    x.floats({20, 0, 0});
    x.close();
    x.close();
    x.close();
    return x.bytes;
}

} // namespace

TEST(MeshAnim, ReadsBinaryFilesWithSingleAndDoubleFloats)
{
    for (bool doubles : {false, true}) {
        const std::vector<uint8_t> file = binary_walk(doubles);
        HRESULT hr = E_FAIL;
        auto c = LoadMeshAnimController(file.data(), file.size(), &hr, L"binary");
        ASSERT_TRUE(c) << doubles;
        ASSERT_EQ(c->GetNumAnimationSets(), 1u);
        const MeshAnimSet& walk = *c->GetAnimationSet(0);
        EXPECT_STREQ(walk.GetName(), "Walk");
        EXPECT_DOUBLE_EQ(walk.GetPeriod(), 1.0);
        // A quarter of the way from 0 to 20 is 5, the same as in the text model, whichever float
        // size the file uses.
        expect_near(arm_translation(walk, 0.25), 5, 0, 0, "binary");
    }
}

TEST(MeshAnim, EveryCutOfABinaryFileIsReadOrRefused)
{
    const std::vector<uint8_t> file = binary_walk(false);
    // Starts at size 0, so cuts inside the header are covered as well as cuts inside tokens.
    for (size_t size = 0; size < file.size(); ++size) {
        HRESULT hr = S_OK;
        auto c = LoadMeshAnimController(file.data(), size, &hr, L"cut");
        // A cut may end between objects (fewer sets), never with a set read past its end.
        if (!c)
            continue;
        EXPECT_EQ(hr, S_OK) << size;
    }
    HRESULT hr = S_OK;
    // Dropping the last byte splits the closing token of the set. The set's keys are all there,
    // but the file must still be refused with an error.
    EXPECT_FALSE(LoadMeshAnimController(file.data(), file.size() - 1, &hr, L"cut"));
    EXPECT_TRUE(FAILED(hr));
}

TEST(MeshAnim, MalformedFilesAreRefusedWithAnError)
{
    // Leaves two braces open, the set's and the animation's. The cases built on it close three,
    // counting the key's or the options' own, so that only the named fault is wrong with them.
    const std::string set_head = "xof 0303txt 0032\nAnimationSet S { Animation { { Arm } ";
    // All 200 braces are closed again, which leaves the depth of nesting as the only reason to
    // refuse the file.
    const std::string deep = "xof 0303txt 0032\n" + [] {
        std::string s;
        for (int i = 0; i < 200; ++i)
            s += "Frame { ";
        for (int i = 0; i < 200; ++i)
            s += "} ";
        return s;
    }();
    struct Case {
        const char* what;
        std::string text;
    };
    // The counts are wrong in different ways: 5 keys declared with one held, a rotation key 3 wide
    // instead of 4, a negative count, a fraction, and 4294967295, the largest 32-bit value, which
    // no file this short could fill.
    const Case cases[] = {
        {"not an X file", "hello world, not a model at all"},
        {"short header", "xof 0303txt"},
        {"unknown float size", "xof 0303txt 0016\n"},
        {"unknown format", "xof 0303abc 0032\n"},
        {"more keys than held", set_head + "AnimationKey { 2; 5; 0;3;0,0,0;;; } } }"},
        {"wrong key width", set_head + "AnimationKey { 0; 1; 0;3;1,0,0;;; } } }"},
        {"unknown key type", set_head + "AnimationKey { 7; 1; 0;3;1,0,0;;; } } }"},
        {"negative count", set_head + "AnimationKey { 2; -1; } } }"},
        {"fractional count", set_head + "AnimationKey { 2; 1.5; 0;3;1,0,0;;; } } }"},
        {"huge count", set_head + "AnimationKey { 2; 4294967295; 0;3;1,0,0;;; } } }"},
        {"empty key", set_head + "AnimationKey { } } }"},
        {"empty options", set_head + "AnimationOptions { } } }"},
        {"unterminated set", set_head + "AnimationKey { 2; 1; 0;3;1,0,0;;; }"},
        {"unterminated string", "xof 0303txt 0032\nFrame A { \"text }"},
        {"unterminated guid", "xof 0303txt 0032\nFrame A { <1234 }"},
        {"brace without type", "xof 0303txt 0032\n{ }"},
        {"zero ticks", "xof 0303txt 0032\nAnimTicksPerSecond { 0; }\nAnimationSet S { }"},
        {"nested too deeply", deep},
    };
    for (const Case& k : cases) {
        // Starts as success, so the failure expected below must have been written by the loader.
        HRESULT hr = S_OK;
        auto c = LoadMeshAnimController(k.text.data(), k.text.size(), &hr, L"bad");
        EXPECT_FALSE(c) << k.what;
        EXPECT_TRUE(FAILED(hr)) << k.what;
    }
    HRESULT hr = S_OK;
    // No data and no name are refused like any other bad file.
    EXPECT_FALSE(LoadMeshAnimController(nullptr, 0, &hr, nullptr));
    EXPECT_TRUE(FAILED(hr));
}

TEST(MeshAnim, OutOfRangeTracksAndSetsAreRefused)
{
    auto c = load(kModel);
    ASSERT_TRUE(c);
    // The model has two sets and the controller two tracks, so index 2 is the first one out of
    // range for both.
    EXPECT_EQ(c->SetTrackAnimationSet(2, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(c->SetTrackAnimationSet(1, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(c->SetTrackEnable(2, TRUE), D3DERR_INVALIDCALL);
    // A position that is not a number is refused, as no key could be found for it.
    EXPECT_EQ(c->SetTrackPosition(0, NAN), D3DERR_INVALIDCALL);
    EXPECT_EQ(c->GetTrackDesc(2, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(c->GetTrackAnimationSet(2), nullptr);
    // A negative duration gives handle 0, and no event is queued.
    EXPECT_EQ(c->KeyTrackWeight(0, 1.0f, 0.0, -1.0, D3DXTRANSITION_LINEAR), 0u);
}

namespace {

// The body of an X file compressed as the format does: blocks of at most `block` bytes, each a
// raw deflate stream primed with what came before.
std::vector<uint8_t> compress_x(const std::vector<uint8_t>& file, const char* format, size_t block)
{
    // The 16-byte header stays uncompressed. Only its format field at offset 8 changes, from "txt
    // " or "bin " to the compressed kind.
    std::vector<uint8_t> out(file.begin(), file.begin() + 16);
    std::memcpy(out.data() + 8, format, 4);
    // The stored total is the size of the file once unpacked, the 16 header bytes included.
    const uint32_t total = uint32_t(file.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(total >> (8 * i)));
    for (size_t at = 16; at < file.size(); at += block) {
        const size_t n = std::min(block, file.size() - at);
        z_stream z{};
        // Negative window bits ask zlib for a raw deflate stream, without its header and checksum.
        EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // A block may refer back to at most 32768 bytes of the body before it; the header is not
        // counted. With blocks of 97 the second starts at 113 and is primed with 97 bytes.
        const size_t window = std::min<size_t>(at - 16, 32768);
        if (window)
            deflateSetDictionary(&z, file.data() + at - window, uInt(window));
        // Room for the worst case and some more, so that a single deflate call can finish the
        // stream.
        std::vector<uint8_t> packed(deflateBound(&z, uLong(n)) + 16);
        z.next_in = const_cast<Bytef*>(file.data() + at);
        z.avail_in = uInt(n);
        z.next_out = packed.data();
        z.avail_out = uInt(packed.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        // The stored size counts the two signature bytes in front of the stream, hence the 2 added
        // here and taken off again when the stream is copied.
        const size_t stored = packed.size() - z.avail_out + 2;
        deflateEnd(&z);
        // Both sizes are written as 16 bits, so a block must stay below 65536 bytes; the largest
        // used here is 32768.
        out.push_back(uint8_t(n));
        out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(stored));
        out.push_back(uint8_t(stored >> 8));
        out.push_back('C');
        out.push_back('K');
        out.insert(out.end(), packed.begin(), packed.begin() + ptrdiff_t(stored - 2));
    }
    return out;
}

} // namespace

TEST(MeshAnim, ReadsCompressedTextAndBinaryFiles)
{
    const std::vector<uint8_t> text(kModel, kModel + sizeof kModel - 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        UINT sets;
    };
    // Blocks of 97 and 40 bytes split names and numbers across block borders, which works only if
    // the blocks are joined before they are read.
    const Case cases[] = {
        {"text in one block", compress_x(text, "tzip", 32768), 2},
        {"text in small blocks", compress_x(text, "tzip", 97), 2},
        {"binary", compress_x(binary_walk(false), "bzip", 40), 1},
    };
    for (const Case& c : cases) {
        HRESULT hr = E_FAIL;
        auto controller = LoadMeshAnimController(c.file.data(), c.file.size(), &hr, L"compressed");
        ASSERT_TRUE(controller) << c.what;
        ASSERT_EQ(controller->GetNumAnimationSets(), c.sets) << c.what;
        expect_near(arm_translation(*controller->GetAnimationSet(0), 0.25), 5, 0, 0, c.what);
    }

    // Damage: a wrong total, a block without its signature, a stream that does not inflate.
    std::vector<uint8_t> good = compress_x(text, "tzip", 97);
    std::vector<std::pair<const char*, std::vector<uint8_t>>> bad;
    bad.push_back({"total too large", good});
    // Bytes 16 and 17 are the low half of the total. Setting them claims 65535 bytes, far more
    // than the blocks hold.
    bad.back().second[16] = 0xFF;
    bad.back().second[17] = 0xFF;
    bad.push_back({"total below the header", good});
    // A total of 4 is less than the 16 header bytes it must include.
    bad.back().second[16] = 4;
    bad.back().second[17] = 0;
    bad.push_back({"no signature", good});
    // The first block's signature starts at 24: header 16, total 4, and two sizes of 2 bytes each.
    bad.back().second[24] = 'X';
    bad.push_back({"bad stream", good});
    // From 26 on lies the first block's deflate stream; its sizes and signature stay intact, so
    // only the inflating can fail.
    for (size_t i = 26; i < 40; ++i)
        bad.back().second[i] ^= 0x5A;
    bad.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.end() - 10)});
    for (const auto& [what, file] : bad) {
        HRESULT hr = S_OK;
        EXPECT_FALSE(LoadMeshAnimController(file.data(), file.size(), &hr, L"bad")) << what;
        EXPECT_TRUE(FAILED(hr)) << what;
    }
}

TEST(MeshAnim, NamesOfDigitsAndZeroPaddingAreRead)
{
    const std::string text = "xof 0303txt 0032\nFrame 01 { }\nAnimationSet 7 { Animation { { 01 } "
                             "AnimationKey { 2; 1; 0;3;1,2,3;;; } } }\n";
    auto c = load(text);
    ASSERT_TRUE(c);
    EXPECT_STREQ(c->GetAnimationSet(0)->GetName(), "7");
    // The leading zero is kept, so the frame is matched by its text and not by a number.
    EXPECT_STREQ(c->GetOutputName(0), "01");

    std::vector<uint8_t> padded = binary_walk(false);
    // Zero bytes after the last object are taken as padding. One byte that is not zero behind them
    // makes the same file invalid.
    padded.resize(padded.size() + 6, 0);
    HRESULT hr = E_FAIL;
    EXPECT_TRUE(LoadMeshAnimController(padded.data(), padded.size(), &hr, L"padded"));
    padded.push_back(1);
    EXPECT_FALSE(LoadMeshAnimController(padded.data(), padded.size(), &hr, L"padded"));
}

TEST(MeshAnim, ReadsTheAnimationOfAWholeModelFile)
{
    // What an exporter writes around the animation: header, materials with texture names,
    // a skinned mesh with its extras, the game's own data objects, then the sets.
    const char model[] = R"(xof 0303txt 0032
template XSkinMeshHeader {
 <3cf169ce-ff7c-44ab-93c0-f78f62d172e2>
 WORD nMaxSkinWeightsPerVertex;
 WORD nMaxSkinWeightsPerFace;
 WORD nBones;
}
template BaseTransform {
 <DC2BED6E-02A4-41C5-98E9-A38269DE0459>
 FLOAT v[9];
}
Header { 1; 0; 1; }
Material Skin {
 1.000000;1.000000;1.000000;1.000000;;
 5.000000;
 0.000000;0.000000;0.000000;;
 0.000000;0.000000;0.000000;;
 TextureFilename { "tex\\body skin.png"; }
}
BaseTransform { 1.0; 1.0; 1.0; 0.0; 90.0; 0.0; 0.0; 0.0; 0.0; }
Frame Scene_Root {
 FrameTransformMatrix { 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;; }
 Frame Bone_Hip {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,1.5,0.0,1.0;; }
 }
 Mesh Body {
  3;
  0.0;0.0;0.0;,
  1.0;0.0;0.0;,
  0.0;1.0;0.0;;
  1;
  3;0,1,2;;
  MeshNormals { 1; 0.0;0.0;-1.0;; 1; 3;0,0,0;; }
  MeshTextureCoords { 3; 0.0;0.0;, 1.0;0.0;, 0.0;1.0;; }
  MeshMaterialList { 1; 1; 0;; { Skin } }
  MeshMaterialName { 1; "skin"; }
  XSkinMeshHeader { 1; 1; 1; }
  SkinWeights {
   "Bone_Hip";
   3;
   0,1,2;
   1.0,1.0,1.0;
   1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,-1.5,0.0,1.0;;
  }
 }
}
AnimationEvents { "Idle"; 0; 1; 160; 0; 12; }
AnimTicksPerSecond { 4800; }
AnimationSet Idle {
 Animation Anim-Bone_Hip {
  { Bone_Hip }
  AnimationKey { 0; 2; 0;4;1.0,0.0,0.0,0.0;;, 4800;4;0.0,0.0,0.0,1.0;;; }
  AnimationKey { 1; 2; 0;3;1.0,1.0,1.0;;, 4800;3;2.0,2.0,2.0;;; }
  AnimationKey { 2; 2; 0;3;0.0,1.5,0.0;;, 4800;3;0.0,3.0,0.0;;; }
  AnimationOptions { 0; 1; }
 }
}
)";
    HRESULT hr = E_FAIL;
    auto c = LoadMeshAnimController(model, sizeof model - 1, &hr, L"model");
    ASSERT_TRUE(c);
    ASSERT_EQ(c->GetNumAnimationSets(), 1u);
    const MeshAnimSet& idle = *c->GetAnimationSet(0);
    EXPECT_STREQ(idle.GetName(), "Idle");
    // The options begin with 0 here, which selects looping, the counterpart of Wave's 1.
    EXPECT_EQ(idle.GetPlaybackType(), D3DXPLAY_LOOP);
    EXPECT_DOUBLE_EQ(idle.GetPeriod(), 1.0);
    // The three AnimationKey blocks for rotation, scale and translation are joined into one
    // animation.
    ASSERT_EQ(idle.GetNumAnimations(), 1u);
    // The name comes from the frame the animation refers to, not from its own label
    // "Anim-Bone_Hip".
    EXPECT_STREQ(idle.GetAnimationName(0), "Bone_Hip");
    D3DXVECTOR3 scale, translation;
    // Half a second is tick 2400 of 4800, so scale lies half way from 1 to 2 and height half way
    // from 1.5 to 3.
    ASSERT_TRUE(idle.GetSRT(0.5, 0, &scale, nullptr, &translation));
    expect_near(scale, 1.5f, 1.5f, 1.5f, "scale");
    expect_near(translation, 0.0f, 2.25f, 0.0f, "translation");
}
