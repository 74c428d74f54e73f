// Animated X-file models on a real device: finding sets by name, switching at once and with a
// cross-fade, time in thirtieth-of-a-second steps, event callbacks at their keyframe times,
// play-once animations holding their last pose, and duplicates with their own events.
#include <gtest/gtest.h>

#include <cstdio>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/mesh/anim_controller.h"
#include "graphics/mesh/d3d_object.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

namespace {

struct Heard {
    std::string animation;
    bool end = false;
    uint32_t kind = 0;
    uint32_t value = 0;
    double time = 0;  // the controller's time when it arrived
};

void listen(D3DObject* object, const char* animation, const MeshEventData* data, void* user)
{
    Heard heard;
    heard.animation = animation;
    heard.end = data == nullptr;
    if (data != nullptr) {
        heard.kind = data->kind;
        heard.value = data->value;
    }
    heard.time = object->controller()->GetTime();
    static_cast<std::vector<Heard>*>(user)->push_back(heard);
}

float track_weight(D3DObject* object, UINT track)
{
    D3DXTRACK_DESC desc{};
    object->controller()->GetTrackDesc(track, &desc);
    return desc.Enable ? desc.Weight : 0.0f;
}

// Advances in frames of `step` seconds for `seconds` in all.
void play(D3DObject* object, double seconds, double step = 0.05)
{
    for (double t = 0; t < seconds - 1e-9; t += step)
        object->UpdateTransform(step);
}

class MeshAnimationTest : public DeviceTest {
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        HRESULT hr = E_FAIL;
        object = D3D_LoadObject(marovel::test::source_path(L"tests/graphics/data/character.x").c_str(), 0, &hr);
        ASSERT_NE(object, nullptr) << std::hex << hr;
        ASSERT_TRUE(object->HasAnimation());
        wave = object->FindAnimation("wave");
        bow = object->FindAnimation("BOW");
        ASSERT_GE(wave, 0);
        ASSERT_GE(bow, 0);
        object->SetEventCallback(listen, &heard);
    }
    void TearDown() override
    {
        D3D_ReleaseObjects();
        DeviceTest::TearDown();
    }
    D3DObject* object = nullptr;
    int wave = -1, bow = -1;
    std::vector<Heard> heard;
};

} // namespace

TEST_F(MeshAnimationTest, SetsAreFoundByNameWithTheirPeriods)
{
    EXPECT_EQ(object->GetNumAnimations(), 2);
    EXPECT_NE(wave, bow);
    EXPECT_EQ(object->FindAnimation("Wave"), wave);
    EXPECT_EQ(object->FindAnimation("Run"), -1);
    EXPECT_EQ(object->FindAnimation(nullptr), -1);
    EXPECT_NEAR(object->GetAnimationPeriod(wave), 2.0, 1e-6);
    EXPECT_NEAR(object->GetAnimationPeriod(bow), 1.5, 1e-6);
    EXPECT_EQ(object->GetAnimationPeriod(7), -1.0);
    EXPECT_EQ(object->GetAnimationPeriod(-1), -1.0);  // nothing playing yet
}

TEST_F(MeshAnimationTest, TheFirstAnimationStartsAtOnce)
{
    ASSERT_EQ(object->SetAnimation(wave, 0.5), S_OK);
    EXPECT_EQ(object->animation, wave);
    EXPECT_EQ(object->current_track, 1);
    EXPECT_FLOAT_EQ(track_weight(object, 1), 1.0f);
    EXPECT_FLOAT_EQ(track_weight(object, 0), 0.0f);
    EXPECT_NEAR(object->GetAnimationPeriod(-1), 2.0, 1e-6);
    EXPECT_EQ(object->SetAnimation(9, 0.5), D3DERR_INVALIDCALL);
    EXPECT_EQ(object->animation, wave);
}

TEST_F(MeshAnimationTest, EventsArriveAtTheirKeyframeTimes)
{
    ASSERT_EQ(object->SetAnimation(wave, 0), S_OK);
    play(object, 2.1);
    // Tick 15 is a sound (no sound device here: nothing is called); tick 30 is game event 7;
    // the end key comes 1/30 s before the end of the two-second set.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].animation, "Wave");
    EXPECT_FALSE(heard[0].end);
    EXPECT_EQ(heard[0].kind, 7u);
    EXPECT_EQ(heard[0].value, 42u);
    EXPECT_NEAR(heard[0].time, 1.0, 1.0 / 30 + 1e-6);
    EXPECT_TRUE(heard[1].end);
    EXPECT_NEAR(heard[1].time, 2.0 - 1.0 / 30, 1.0 / 30 + 1e-6);
}

TEST_F(MeshAnimationTest, ALongFrameAdvancesInThirtiethsWithoutSkippingEvents)
{
    ASSERT_EQ(object->SetAnimation(wave, 0), S_OK);
    object->UpdateTransform(0);
    const double before = object->controller()->GetTime();
    object->UpdateTransform(0.05);
    EXPECT_NEAR(object->controller()->GetTime() - before, 0.05, 1e-9);
    EXPECT_NEAR(object->time, 0.05, 1e-9);
    object->UpdateTransform(1.2);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NEAR(heard[0].time, 1.0, 1.0 / 30 + 1e-6);
}

TEST_F(MeshAnimationTest, SwitchingCrossFadesTheTracks)
{
    ASSERT_EQ(object->SetAnimation(wave, 0), S_OK);
    play(object, 0.5);
    ASSERT_EQ(object->SetAnimation(bow, 0.5), S_OK);
    EXPECT_EQ(object->current_track, 0);
    play(object, 0.25);
    EXPECT_NEAR(track_weight(object, 1), 0.5f, 0.08f);
    EXPECT_NEAR(track_weight(object, 0), 0.5f, 0.08f);
    play(object, 0.35);
    EXPECT_FLOAT_EQ(track_weight(object, 1), 0.0f);
    EXPECT_NEAR(track_weight(object, 0), 1.0f, 1e-5f);

    // A blend longer than the new set is cut to its period (1.5 s for Bow, 2 s for Wave).
    ASSERT_EQ(object->SetAnimation(wave, 10.0), S_OK);
    play(object, 1.0);
    EXPECT_NEAR(track_weight(object, 1), 0.5f, 0.08f);
}

TEST_F(MeshAnimationTest, TheAnimationMovesFramesAndSkinnedVertices)
{
    D3DFrame* spine = D3DObject::FindFrame(object->root, "Spine");
    ASSERT_NE(spine, nullptr);
    ASSERT_EQ(object->SetAnimation(wave, 0), S_OK);
    object->UpdateTransform(0);
    const D3DXMATRIX rest = spine->TransformationMatrix;
    play(object, 1.0);
    // Half way the spine leans 45 degrees about z and keeps its offset above the hip.
    EXPECT_NEAR(spine->TransformationMatrix._11, std::cos(0.785398), 0.02);
    EXPECT_NEAR(spine->TransformationMatrix._42, 1.0f, 1e-4f);
    EXPECT_NE(spine->TransformationMatrix._11, rest._11);
    begin_frame();
    EXPECT_EQ(object->Render(), S_OK);
    end_frame();
}

// The character without its events data object (no event map at all).
std::wstring character_without_events()
{
    std::string text = marovel::test::read_file_bytes(marovel::test::source_path(L"tests/graphics/data/character.x"));
    const size_t at = text.find("AnimationEvents {\n \"Wave\"");
    const size_t end = text.find("}\n", at);
    if (at != std::string::npos && end != std::string::npos)
        text.erase(at, end + 2 - at);
    const std::wstring path = marovel::test::scratch_folder(L"mesh_play_once") + L"\\character.x";
    if (FILE* out = _wfopen(path.c_str(), L"wb")) {
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }
    return path;
}

// With play mode 1 a set holds its last pose at its end only while the object has no event map;
// with one, only a set whose own list plays once holds, so the event-less Bow plays on.
TEST_F(MeshAnimationTest, PlayOnceHoldsTheLastPoseOnlyWhereTheEventsSaySo)
{
    HRESULT hr = E_FAIL;
    D3DObject* plain = D3D_LoadObject(character_without_events().c_str(), 0, &hr);
    ASSERT_NE(plain, nullptr) << std::hex << hr;
    plain->SetEventCallback(listen, &heard);
    struct case_t {
        const char* what;
        D3DObject* object;
        bool holds;
    } cases[] = {{"no event map", plain, true}, {"an event map without Bow's list", object, false}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        c.object->SetPlayMode(1);
        D3DFrame* head = D3DObject::FindFrame(c.object->root, "Head");
        ASSERT_NE(head, nullptr);
        ASSERT_EQ(c.object->SetAnimation(c.object->FindAnimation("bow"), 0), S_OK);
        play(c.object, 2.0);
        EXPECT_EQ(c.object->track_enabled[c.object->current_track], c.holds ? 0u : 1u);
        ASSERT_FALSE(heard.empty());
        EXPECT_TRUE(heard.back().end);
        EXPECT_EQ(heard.back().animation, "Bow");
        if (c.holds) {
            // The head bowed 90 degrees about x and stays there.
            EXPECT_NEAR(head->TransformationMatrix._22, 0.0f, 0.05f);
            play(c.object, 1.0);
            EXPECT_NEAR(head->TransformationMatrix._22, 0.0f, 0.05f);
        }
    }
    plain->Release();
}

TEST_F(MeshAnimationTest, ResetStopsTheCurrentTrack)
{
    ASSERT_EQ(object->SetAnimation(wave, 0), S_OK);
    object->ResetAnimation();
    EXPECT_EQ(object->track_enabled[object->current_track], 0u);
    play(object, 2.1);
    EXPECT_TRUE(heard.empty());
}

TEST_F(MeshAnimationTest, AssigningEventsTwiceKeepsThemWorking)
{
    ASSERT_EQ(object->AssignEvent(), S_OK);
    ASSERT_EQ(object->AssignEvent(), S_OK);
    ASSERT_EQ(object->SetAnimation(wave, 0), S_OK);
    play(object, 1.1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kind, 7u);
}

TEST_F(MeshAnimationTest, ADuplicateHasItsOwnControllerAndEvents)
{
    D3DObject* copy = object->Duplicate();
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->HasAnimation());
    EXPECT_NE(copy->controller(), object->controller());
    EXPECT_EQ(copy->track_enabled[0], 0u);
    EXPECT_EQ(copy->track_enabled[1], 0u);
    // The source goes; the copy's keys lead to the copy's own events.
    object->Release();
    object = nullptr;
    ASSERT_EQ(copy->SetAnimation(copy->FindAnimation("wave"), 0), S_OK);
    play(copy, 1.1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].value, 42u);
    // At 1.1 s the spine swings back from 45 degrees: 40.5 degrees.
    D3DFrame* spine = D3DObject::FindFrame(copy->root, "Spine");
    EXPECT_NEAR(spine->TransformationMatrix._11, std::cos(0.9 * 0.785398), 0.01);
    copy->Release();
}

TEST_F(MeshAnimationTest, AnObjectWithoutAnimationRefusesEvents)
{
    D3DObject* still = new D3DObject;
    EXPECT_EQ(still->AssignEvent(), E_FAIL);
    EXPECT_EQ(still->SetAnimation(0, 0), E_FAIL);
    EXPECT_EQ(still->FindAnimation("wave"), -1);
    still->Release();
}

// An object's first update after its animation loaded advances it even by no time, posing the
// frames the playing set keys at its start, also when updates before the load found nothing to
// advance; an update by no time after that leaves them as they are. So it is whether the update
// is the transform's own or the root placement's.
TEST_F(MeshAnimationTest, AnObjectUpdatedBeforeItsAnimationLoadedIsPosedAtItsFirstUpdateAfter)
{
    const std::wstring path = marovel::test::source_path(L"tests/graphics/data/character.x");
    struct case_t {
        const char* what;
        int updates_before;
        bool by_placing;
    };
    const case_t cases[] = {
        {"loaded fresh", 0, false},
        {"updated twice before its load", 2, false},
        {"loaded fresh, placed", 0, true},
        {"updated twice before its load, placed", 2, true},
    };
    D3DXMATRIX placement;
    D3DXMatrixTranslation(&placement, 1.0f, 2.0f, 3.0f);
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        D3DObject* fresh = new D3DObject;
        for (int i = 0; i < c.updates_before; ++i)
            fresh->UpdateTransform(i == 0 ? 0.0 : 0.05);
        ASSERT_EQ(fresh->Load(path.c_str(), 0), S_OK);
        ASSERT_TRUE(fresh->HasAnimation());
        D3DFrame* spine = D3DObject::FindFrame(fresh->root, "Spine");
        ASSERT_NE(spine, nullptr);
        const auto update = [&] {
            if (c.by_placing)
                fresh->PlaceRoot(placement);
            else
                fresh->UpdateTransform(0);
        };
        spine->TransformationMatrix._11 = 5.0f;
        update();
        EXPECT_FLOAT_EQ(spine->TransformationMatrix._11, 1.0f) << "posed at the start of the first set";
        spine->TransformationMatrix._11 = 5.0f;
        update();
        EXPECT_FLOAT_EQ(spine->TransformationMatrix._11, 5.0f) << "nothing left to advance";
        fresh->Release();
    }
}
