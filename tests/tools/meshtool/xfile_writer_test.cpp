// meshtool's writer and check: the files it writes read back through the game's own readers
// (the animation controller, the user-data pass over the X file), and descriptions it cannot
// write are refused with a message.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "graphics/mesh/anim_controller.h"
#include "graphics/mesh/xfile_user_data.h"
#include "tools/meshtool/xfile_check.h"
#include "tools/meshtool/xfile_writer.h"

namespace {

using nlohmann::json;

// A small figure: a body with an arm that holds a hand, and a second arm sharing a box between
// the body and itself.
json figure()
{
    // Order matters here in two ways. A parent has to stand before its children, and the test of
    // refused descriptions changes this figure by position: frames[3] is "Other", frames[2] is
    // "Hand", animations[0] is "SWING" with the arm's track first. A frame or animation put in
    // between moves those changes to the wrong place.
    return json::parse(R"({
      "file": "figure.x",
      "skin": true,
      "materials": [{"colour": [1, 1, 1, 1], "name": "skin"}, {"colour": [0.5, 0.5, 0.5, 1]}],
      "frames": [
        {"name": "Body", "boxes": [{"min": [-1, 0, -1], "max": [1, 2, 1]}]},
        {"name": "Arm", "parent": "Body", "offset": [-1, 2, 0],
         "boxes": [{"min": [-0.2, -1, -0.2], "max": [0.2, 0, 0.2], "material": 1}]},
        {"name": "Hand", "parent": "Arm", "offset": [0, -1, 0]},
        {"name": "Other", "parent": "Body", "offset": [1, 2, 0],
         "boxes": [{"min": [-0.2, -1, -0.2], "max": [0.2, 0, 0.2], "weights": {"Body": 1, "Other": 3}}]}
      ],
      "animations": [
        {"name": "SWING", "playback": 1, "events": [[15, 0, 1], [30, 7, 42]],
         "tracks": [{"frame": "Arm", "keys": [[0, [0, 0, 0]], [15, [0, 90, 0]], [30, [0, 0, 0]]]},
                    {"frame": "Body", "keys": [[0, [0, 0, 0], 0], [30, [0, 1, 0], 0]]}]},
        {"name": "STAND", "frame": "Body", "keys": [[0, [0, 0, 0], 0], [60, [0, 0, 0], 0]]}
      ]
    })");
}

// A refusal is thrown and not caught here, so an unexpected one fails the calling test instead of
// yielding an empty text.
std::string written(const json& spec) { return meshtool::write_mesh(spec); }

// Turns the writer's exception into its message. The empty string stands for a description that
// was accepted, and the written text is dropped.
std::string error_of(const json& spec)
{
    try {
        meshtool::write_mesh(spec);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(MeshtoolWriter, AFigureReadsBackWithItsSetsPeriodsAndTracks)
{
    const std::string text = written(figure());
    // Starts as a failure, so the check below passes only when the loader itself has stored S_OK.
    HRESULT hr = E_FAIL;
    auto controller = LoadMeshAnimController(text.data(), text.size(), &hr, L"figure.x");
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->GetNumAnimationSets(), 2u);
    const int swing = controller->GetAnimationSetIndex("SWING");
    // Checked while still signed: a negative index cast to UINT would become a huge one.
    ASSERT_GE(swing, 0);
    MeshAnimSet* set = controller->GetAnimationSet(UINT(swing));
    EXPECT_EQ(set->GetSourceTicksPerSecond(), 30.0);
    // The period is the last key's tick over the tick rate: 30 / 30 = 1 s for SWING, and 60 / 30 =
    // 2 s for STAND below.
    EXPECT_NEAR(set->GetPeriod(), 1.0, 1e-9);
    EXPECT_NEAR(controller->GetAnimationSet(UINT(controller->GetAnimationSetIndex("STAND")))->GetPeriod(), 2.0, 1e-9);
    ASSERT_EQ(set->GetNumAnimations(), 2u);
    // The arm keeps its own place when its keys only turn it, and is turned a quarter about y
    // half-way.
    UINT arm = 0;
    // The arm is looked up by name, so the test does not depend on the order of the tracks. When
    // no track has the name, the index ends equal to the count and the assertion after the loop
    // stops the test.
    while (arm < set->GetNumAnimations() && std::string(set->GetAnimationName(arm)) != "Arm")
        ++arm;
    ASSERT_LT(arm, set->GetNumAnimations());
    D3DXQUATERNION q;
    D3DXVECTOR3 t;
    // 0.5 s at 30 ticks a second is tick 15, exactly the arm's 90 degree key. The scale is not
    // asked for.
    ASSERT_TRUE(set->GetSRT(0.5, arm, nullptr, &q, &t));
    EXPECT_NEAR(t.x, -1.0f, 1e-5);
    EXPECT_NEAR(t.y, 2.0f, 1e-5);
    D3DXMATRIX turn;
    // Compared as matrices because q and -q are the same rotation: comparing quaternion parts
    // could fail on a correct turn.
    D3DXMatrixRotationQuaternion(&turn, &q);
    D3DXMATRIX expected;
    D3DXMatrixRotationY(&expected, 1.5707963f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(turn.m[r][c], expected.m[r][c], 1e-5) << r << "," << c;
}

TEST(MeshtoolWriter, TheUserDataPassReadsTheEventsAndTheMaterialNames)
{
    const std::string text = written(figure());
    XFileUserData data;
    ASSERT_EQ(ReadXFileUserData(text.data(), text.size(), &data), S_OK);
    // Only SWING has events in the figure, so STAND adds no entry.
    ASSERT_EQ(data.events.size(), 1u);
    EXPECT_EQ(data.events[0].animation, "SWING");
    EXPECT_EQ(data.events[0].playback, 1u);
    ASSERT_EQ(data.events[0].events.size(), 2u);
    // An event [15, 0, 1] comes back as time, kind and value, with the time still in ticks and not
    // in seconds.
    EXPECT_EQ(data.events[0].events[0].time, 15u);
    EXPECT_EQ(data.events[0].events[0].kind, 0u);
    EXPECT_EQ(data.events[0].events[0].value, 1u);
    EXPECT_EQ(data.events[0].events[1].kind, 7u);
    EXPECT_EQ(data.events[0].events[1].value, 42u);
    // One skinned mesh in the root frame, its two materials in file order.
    ASSERT_EQ(data.meshes.size(), 2u);
    EXPECT_EQ(data.meshes[1].name, "Body");
    ASSERT_EQ(data.meshes[1].materials.size(), 2u);
}

TEST(MeshtoolWriter, TextureNamesCarryTheMaterialNameBeforeTheirExtension)
{
    struct Case {
        const char* material;
        const char* file_name; // as written into the X file
    };
    // The name goes in after a "#" and before the extension: "water.png" with "Water" gives
    // "water#Water.png". A texture without an extension gets ".png", a name without a texture
    // starts at the "#", and without a name the texture stays as it is. The expected texts include
    // the quotes, so the whole file name has to match and not just a part of it.
    const Case cases[] = {
        {R"({"texture": "water.png", "name": "Water"})", "\"water#Water.png\""},
        {R"({"texture": "face_base", "name": "face"})", "\"face_base#face.png\""},
        {R"({"name": "Floor"})", "\"#Floor.png\""},
        {R"({"texture": "stone.bmp"})", "\"stone.bmp\""},
    };
    for (const Case& c : cases) {
        json spec = json::parse(R"({"file": "plane.x", "frames": [{"name": "Plane",
            "planes": [{"min": [-1, -1], "max": [1, 1], "y": 0, "material": 0}]}]})");
        // The list holds just this case's material, which the plane uses as material 0. The colour
        // is added afterwards to keep the table to the parts that shape the file name.
        spec["materials"] = json::array({json::parse(c.material)});
        spec["materials"][0]["colour"] = {1, 1, 1, 1};
        EXPECT_NE(written(spec).find(c.file_name), std::string::npos) << c.material;
    }
}

TEST(MeshtoolWriter, SkinWeightsBindEachBoxToItsBonesWithTheRestOffsets)
{
    const std::string text = written(figure());
    // Bones with geometry get weights; the hand (a place only) gets none.
    EXPECT_NE(text.find("SkinWeights {\n   \"Body\";\n   48;"), std::string::npos) << text;
    // The arm has one box, which counts 24 vertices. The body's 48 above are its own box and the
    // shared one.
    EXPECT_NE(text.find("SkinWeights {\n   \"Arm\";\n   24;"), std::string::npos);
    // The quoted name with its semicolon is how a bone is named in its weights, so the hand's
    // frame may still be in the file.
    EXPECT_EQ(text.find("\"Hand\";"), std::string::npos);
    // The shared box: a quarter to the body, three quarters to its own bone.
    EXPECT_NE(text.find("0.250000"), std::string::npos);
    // Weights are shares of their sum: 1 and 3 give 1 / 4 and 3 / 4.
    EXPECT_NE(text.find("0.750000"), std::string::npos);
    // The arm's offset takes its rest place (-1, 2, 0) back to the origin.
    EXPECT_NE(text.find("0.0,0.0,1.0,0.0,1.000000,-2.000000,-0.000000,1.0;;"), std::string::npos);
    // Two bones per vertex at most (the shared box), three bones with weights.
    EXPECT_NE(text.find("XSkinMeshHeader {\n   2;\n   2;\n   3;"), std::string::npos);
}

TEST(MeshtoolWriter, RigidFramesNestUnderTheirParents)
{
    // Without "skin" each frame carries a mesh of its own, and without "animations" no tick rate
    // may be written.
    json spec = json::parse(R"({
      "file": "sword.x",
      "materials": [{"colour": [1, 1, 1, 1]}],
      "frames": [
        {"name": "Grip", "boxes": [{"min": [0, 0, 0], "max": [1, 1, 1]}]},
        {"name": "Blade", "parent": "Grip", "offset": [0, 0, -1], "boxes": [{"min": [0, 0, -3], "max": [1, 1, 0]}]}
      ]
    })");
    const std::string text = written(spec);
    const size_t grip = text.find("Frame Grip {");
    const size_t blade = text.find("Frame Blade {");
    ASSERT_NE(grip, std::string::npos);
    // Needed before the order check: npos is the largest size_t, so a missing Blade would count as
    // coming after everything.
    ASSERT_NE(blade, std::string::npos);
    // Blade is inside Grip: Grip's own mesh comes first, then the nested frame, then Grip closes.
    EXPECT_LT(text.find("Mesh GripMesh"), blade);
    EXPECT_EQ(text.find("AnimTicksPerSecond"), std::string::npos);
    XFileUserData data;
    EXPECT_EQ(ReadXFileUserData(text.data(), text.size(), &data), S_OK);
}

TEST(MeshtoolWriter, DescriptionsItCannotWriteAreRefusedWithAReason)
{
    struct Case {
        const char* what;
        void (*change)(json&);
        const char* message;
    };
    // Each change breaks one rule of a figure that is otherwise accepted, and the message is
    // matched by a part of it. Some cases sit right on the edge: the key going back is set to tick
    // 0, the same as the key before it, so equal ticks are refused too, and an empty list of
    // planes is already too much for a skin.
    const Case cases[] = {
        {"a parent after its child", [](json& s) { s["frames"][1]["parent"] = "Other"; }, "must come before it"},
        {"two roots in a skin", [](json& s) { s["frames"][3].erase("parent"); }, "one root frame"},
        {"a weight for no frame", [](json& s) { s["frames"][3]["boxes"][0]["weights"] = {{"Tail", 1}}; },
         "names no frame"},
        {"a zero weight", [](json& s) { s["frames"][3]["boxes"][0]["weights"] = {{"Body", 0}}; }, "above 0"},
        {"a track of no frame", [](json& s) { s["animations"][0]["tracks"][0]["frame"] = "Tail"; }, "keys no frame"},
        {"keys going back", [](json& s) { s["animations"][0]["tracks"][0]["keys"][1][0] = 0u; }, "forward in time"},
        {"an unknown playback", [](json& s) { s["animations"][0]["playback"] = 3; }, "playback"},
        {"an event of two numbers", [](json& s) { s["animations"][0]["events"][0] = {1, 2}; }, "[tick, kind, value]"},
        {"a negative event value", [](json& s) { s["animations"][0]["events"][0][2] = -1; }, "not below 0"},
        {"two sets of one name", [](json& s) { s["animations"][1]["name"] = "SWING"; }, "two animations"},
        {"a name with a space", [](json& s) { s["frames"][2]["name"] = "Left Hand"; }, "letters, digits"},
        {"a plane in a skin", [](json& s) { s["frames"][0]["planes"] = json::array(); }, "boxes only"},
    };
    for (const Case& c : cases) {
        // A new figure for each case, so that no change carries over into the next.
        json spec = figure();
        c.change(spec);
        EXPECT_NE(error_of(spec).find(c.message), std::string::npos) << c.what << ": " << error_of(spec);
    }
    // The unchanged figure must pass, which shows that the refusals above come from the changes.
    EXPECT_EQ(error_of(figure()), "");
}

TEST(MeshtoolCheck, TellsWhatTheReadersTakeFromAFile)
{
    std::string text;
    ASSERT_TRUE(meshtool::describe_xfile(written(figure()), &text));
    EXPECT_NE(text.find("mesh \"Body\":"), std::string::npos) << text;
    // The frames stand in the order of the tracks. Playback 1 is told as "once", the event of kind
    // 0 with value 1 as "sound se001", and the one of kind 7 by its plain numbers.
    EXPECT_NE(text.find("animation SWING: 30 ticks a second, period 1 s, frames Arm Body\n"
                        "  events, once: 15 sound se001 30 kind 7 value 42\n"),
              std::string::npos)
        << text;
    // STAND gives its frame and keys directly instead of a list of tracks, and is still told as an
    // animation of one frame.
    EXPECT_NE(text.find("animation STAND: 30 ticks a second, period 2 s, frames Body\n"), std::string::npos) << text;
    // A file cut short is refused.
    const std::string whole = written(figure());
    EXPECT_FALSE(meshtool::describe_xfile(whole.substr(0, whole.size() / 2), &text));
    EXPECT_FALSE(text.empty());
}
