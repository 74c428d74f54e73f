// The scene picture commands without a device: the animation step texts of _setanime, a started
// animation drawing its waits anew, standing pictures sliding between stage positions, variants
// replacing a standing picture in place, a taken position fading out what stands there, the
// commands that only keep their names, and _skip, _clear, _curtain and _snapshot_for_save as a
// script calls them.
#include "foundation/files/folders.h"
#include "engine/host/host.h"
#include "engine/process/process.h"
#include "script/LuaScript.h"
#include "script_scene/objects/motion.h"
#include "script_scene/objects/scene_draw.h"
#include "script_scene/objects/script_objects.h"
#include "app/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

struct StepText {
    const char* text;
    // One letter a step: p page, w wait, a random start; then the pages or names in order.
    const char* kinds;
    std::vector<int> pages;
    std::vector<double> durations;
};

TEST(AnimationSteps, TextsGiveTheirSteps)
{
    const StepText cases[] = {
        {"s50p0-2w1000-3000a[blink,nod]", "pppwa", {0, 1, 2}, {0.05, 0.05, 0.05, 2.0, 0.1}},
        {"p0-3,5", "ppppp", {0, 1, 2, 3, 5}, {0.1, 0.1, 0.1, 0.1, 0.1}},
        {"P4-1", "pppp", {4, 3, 2, 1}, {0.1, 0.1, 0.1, 0.1}},
        {"w500 w", "ww", {}, {0.5, 0.5}},
        {"w", "w", {}, {0.0}},
        {"a[one]a[two,three]", "a", {}, {0.1}},
        {"S200 p7 x p8", "pp", {7, 8}, {0.2, 0.2}},
        {"", "", {}, {}},
    };
    for (const StepText& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<AnimationStep> steps;
        AppendAnimationSteps(steps, c.text);
        ASSERT_EQ(steps.size(), std::string(c.kinds).size());
        size_t page = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            const char kind = c.kinds[i];
            EXPECT_EQ(steps[i].type, kind == 'p' ? 0 : kind == 'w' ? 1 : 2) << "step " << i;
            EXPECT_NEAR(steps[i].duration, c.durations[i], 1e-9) << "step " << i;
            if (kind == 'p') {
                EXPECT_EQ(steps[i].page, c.pages[page++]) << "step " << i;
            }
        }
    }
}

TEST(AnimationSteps, RandomStartsGatherTheirNamesAndWaitsKeepTheirRange)
{
    std::vector<AnimationStep> steps;
    AppendAnimationSteps(steps, "w1000-3000a[one]a[two,three]");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].wait_min, 1.0);
    EXPECT_EQ(steps[0].wait_max, 3.0);
    EXPECT_EQ(steps[1].names, (std::vector<std::string>{"one", "two", "three"}));
    // A later text goes on from the list there is.
    AppendAnimationSteps(steps, "a[four]");
    EXPECT_EQ(steps[1].names.size(), 4u);
}

class ScenePictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        marovel::test::use_program_folder(marovel::test::source_path(L"tests/script/fixtures"));
        ResetScene();
        SystemFlag(kAdvEffectEnable) = 1;
        tovel::host::record.game_area = {0, 0, 1280, 720};
        tovel::host::record.display_scale = 1.0;
    }
    void TearDown() override
    {
        ResetScene();
        Script::ResetEngineState();
        marovel::test::use_program_folder(L"");
    }
    // A standing picture without a picture (no device here) at a stage position.
    CLayer* Standing(const wchar_t* name, int32_t position, int32_t priority)
    {
        auto* layer = new CLayer;
        layer->scale[0] = layer->scale[1] = 0.8f;
        layer->stage_position = position;
        AddScriptLayer(name, layer, kObjectStanding, priority);
        return layer;
    }
    static bool Has(const wchar_t* name) { return FindLayer(name) != nullptr; }
};

TEST_F(ScenePictures, TheSameNameAtAnotherPositionSlidesThere)
{
    CLayer* alice = Standing(L"s_alice", 3, 110);
    alice->motion.emplace_back(kMotionAlpha, 0, 0.5, MotionValue{.i = 200}, MotionValue{.i = 0});
    EXPECT_EQ(ShowStandingPicture(L"s_alice", 5, 1.0, 2, L"s_alice"), alice);
    EXPECT_EQ(alice->stage_position, 5);
    EXPECT_EQ(FindLayerEntry(alice)->priority, 109);
    ASSERT_EQ(alice->motion.size(), 3u);
    EXPECT_EQ(alice->motion[0].type, kMotionMoveTo);
    EXPECT_FALSE(alice->motion[0].blocking());
    EXPECT_EQ(alice->motion[0].a.f, 960.0f);  // three quarters of the display
    EXPECT_EQ(alice->motion[0].easing, 2);
    EXPECT_EQ(alice->motion[1].type, kMotionScale);
    EXPECT_TRUE(alice->motion[1].blocking());
    // The picture's alpha is carried over quickly.
    EXPECT_EQ(alice->motion[2].type, kMotionAlpha);
    EXPECT_EQ(alice->motion[2].a.i, 200);
    EXPECT_EQ(alice->motion[2].duration, 0.3);
    // At position 1 (where it stands) nothing changes.
    const size_t items = alice->motion.size();
    EXPECT_EQ(ShowStandingPicture(L"s_alice", 1, 1.0, 0, L"s_alice"), alice);
    EXPECT_EQ(alice->motion.size(), items);
}

// On a 1920 x 1080 window (display scale 1.5) a picture placed at position 3 (0.8) stands at
// 1.2; sliding to position 2 (1.0) and to position 5 (0.8) it ends at the positions' sizes on
// that window, 1.5 and 1.2, and at their points.
TEST_F(ScenePictures, ASlideOnALargerWindowEndsAtThePositionsSize)
{
    tovel::host::record.game_area = {0, 0, 1920, 1080};
    tovel::host::record.display_scale = 1.5;
    CLayer* alice = Standing(L"s_alice", 3, 110);
    alice->scale[0] = alice->scale[1] = 1.2f;
    alice->position_scale = 1.5f;
    struct Case {
        int32_t position;
        float target, x, y, scale;
    };
    const Case cases[] = {{2, 1.0f, 960.0f, 604.8f, 1.5f}, {5, 0.8f, 1440.0f, 486.0f, 1.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(ShowStandingPicture(L"s_alice", c.position, 1.0, 0, L"s_alice"), alice);
        ASSERT_EQ(alice->motion.size(), 2u);
        ASSERT_EQ(alice->motion[1].type, kMotionScale);
        EXPECT_FLOAT_EQ(alice->motion[1].a.f, c.target);
        EXPECT_FLOAT_EQ(alice->motion[1].b.f, c.target);
        RunLayerMotion(alice, 0.0); // the first step takes the start
        RunLayerMotion(alice, 2.0);
        EXPECT_FLOAT_EQ(alice->scale[0], c.scale);
        EXPECT_FLOAT_EQ(alice->scale[1], c.scale);
        EXPECT_FLOAT_EQ(alice->position[0], c.x);
        EXPECT_NEAR(alice->position[1], c.y, 0.01f);
    }
}

TEST_F(ScenePictures, AVariantReplacesThePictureInPlace)
{
    Standing(L"s_alice1", 4, 108);
    Standing(L"s_alicia", 5, 109);
    // "s_alice2" differs from "s_alice1" in its final digit: that picture makes room (the new one
    // cannot load without a device).
    ShowStandingPicture(L"s_alice2", 1, 0, 0, L"s_alice2");
    EXPECT_FALSE(Has(L"s_alice1"));
    EXPECT_TRUE(Has(L"s_alicia"));
}

TEST_F(ScenePictures, ANameThatGoesOnWithALetterIsAnotherCharacter)
{
    Standing(L"s_ali", 4, 108);
    Standing(L"s_bob", 3, 110);
    // "s_alicia" goes on after "s_ali" with a letter: not a variant, so it goes to position 3 and
    // replaces what stands there.
    ShowStandingPicture(L"s_alicia", 1, 0, 0, L"s_alicia");
    EXPECT_TRUE(Has(L"s_ali"));
    EXPECT_FALSE(Has(L"s_bob"));
}

TEST_F(ScenePictures, AnEmptyNameFadesOutWhatStandsAtThePosition)
{
    CLayer* bob = Standing(L"s_bob", 5, 109);
    Standing(L"s_eve", 4, 108);
    StandCommand(L"", 5, 0.5, 0);
    ASSERT_TRUE(Has(L"s_bob"));
    ASSERT_EQ(bob->motion.size(), 2u);
    EXPECT_EQ(bob->motion[0].type, kMotionAlpha);
    EXPECT_EQ(bob->motion[0].a.i, 0);
    EXPECT_EQ(bob->motion[1].type, kMotionEnd);
    // Without a duration it goes at once; with effects off every duration is 0.
    SystemFlag(kAdvEffectEnable) = 0;
    StandCommand(L"", 4, 0.5, 0);
    EXPECT_FALSE(Has(L"s_eve"));
}

TEST_F(ScenePictures, AnEmptyFileAtPositionOneRemovesEveryStandingPicture)
{
    Standing(L"s_bob", 5, 109);
    Standing(L"s_eve", 4, 108);
    auto* background = new CLayer;
    AddScriptLayer(L"BG", background, kObjectLayer, 0);
    StandCommand(L"", 1, 0, 0);
    EXPECT_FALSE(Has(L"s_bob"));
    EXPECT_FALSE(Has(L"s_eve"));
    EXPECT_TRUE(Has(L"BG"));
}

TEST_F(ScenePictures, PlayingAnAnimationDrawsItsWaitsAnew)
{
    auto* layer = new CLayer;
    AddScriptLayer(L"face", layer, kObjectLayer, 1);
    SetLayerAnimation("idle", "p0w1000-3000p1", L"face");
    PlayLayerAnimation(L"face", "idle");
    EXPECT_EQ(layer->current_animation, "idle");
    EXPECT_EQ(layer->current_page, -1);
    EXPECT_EQ(layer->animation_clock, 0.0);
    const AnimationStep& wait = layer->animations["idle"][1];
    for (int i = 0; i < 20; ++i) {
        PlayLayerAnimation(L"face", "idle");
        EXPECT_GE(wait.duration, 1.0);
        EXPECT_LE(wait.duration, 3.0);
    }
    // Without the layer nothing happens.
    SetLayerAnimation("idle", "p0", L"nobody");
    PlayLayerAnimation(L"nobody", "idle");
}

TEST_F(ScenePictures, ScriptsReachTheCommandsAndTheLastObjectName)
{
    auto* layer = new CLayer;
    AddScriptLayer(L"face", layer, kObjectLayer, 1);
    ScriptContext* c = GetScriptContext();
    ASSERT_NE(c, nullptr);
    const std::string source = "_l2d_layer('model', 'face')\n"
                               "_setanime('blink', 's40p0-1', '')\n"
                               "_playanime('', 'blink')\n"
                               "movie = _playmovie('opening')\n";
    ASSERT_TRUE(RunScriptBuffer(c->state, c->error_handler, source.data(), source.size(), L"test chunk"));
    EXPECT_EQ(LastObjectName(), L"face");
    // _playmovie plays nothing and removes every object.
    EXPECT_FALSE(Has(L"face"));
    lua_State* L = c->state;
    lua_getglobal(L, "movie");
    EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST_F(ScenePictures, ATransitionWithoutARuleOrSoftnessHasNoEffect)
{
    auto* layer = new CLayer;
    AddScriptLayer(L"BG", layer, kObjectLayer, 0);
    SetTransition(L"BG", L"", 0.5);
    ScriptObject* entry = FindLayerEntry(layer);
    EXPECT_EQ(entry->effect, nullptr);
    EXPECT_EQ(entry->rule, nullptr);
    EXPECT_EQ(entry->smooth, 0.5f);
    // A missing object is passed over.
    SetTransition(L"nothing", L"wipe", 0.5);
}

TEST_F(ScenePictures, ScriptsClearSkipDrawTheCurtainAndTakeTheSaveSnapshot)
{
    for (const wchar_t* name : {L"sky", L"hill", L"cloud"})
        AddScriptLayer(name, new CLayer, kObjectLayer, 1);
    MotionValue x{}, y{};
    x.f = 300;
    y.f = 200;
    FindLayer(L"cloud")->motion.push_back(MotionItem(kMotionMoveTo, 0, 2.0, x, y));
    ScriptContext* c = GetScriptContext();
    auto run = [c](const std::string& source) {
        return RunScriptBuffer(c->state, c->error_handler, source.data(), source.size(), L"test chunk");
    };
    // _skip(seconds) runs the motions that far (the first step starts them); _skip() to their end.
    ASSERT_TRUE(run("_skip(0.5)"));
    ASSERT_TRUE(run("_skip(0.5)"));
    EXPECT_FLOAT_EQ(FindLayer(L"cloud")->position[0], 150.0f) << "half way";
    ASSERT_TRUE(run("_skip()"));
    EXPECT_FLOAT_EQ(FindLayer(L"cloud")->position[0], 300.0f);
    EXPECT_FLOAT_EQ(FindLayer(L"cloud")->position[1], 200.0f);
    // _clear(name) takes one object, "*name" all but that one, none every object.
    ASSERT_TRUE(run("_clear('sky')"));
    EXPECT_FALSE(Has(L"sky"));
    EXPECT_TRUE(Has(L"hill"));
    AddScriptLayer(L"sky", new CLayer, kObjectLayer, 1);
    ASSERT_TRUE(run("_clear('*hill')"));
    EXPECT_TRUE(Has(L"hill"));
    EXPECT_FALSE(Has(L"sky"));
    EXPECT_FALSE(Has(L"cloud"));
    ASSERT_TRUE(run("_clear()"));
    EXPECT_TRUE(ScriptObjects().empty());
    // _curtain(seconds, closing); half a second and opening by default.
    ASSERT_TRUE(run("_curtain(1.5, true)"));
    EXPECT_DOUBLE_EQ(GetCurtain().remaining, 1.5);
    EXPECT_TRUE(GetCurtain().closing);
    ASSERT_TRUE(run("_curtain()"));
    EXPECT_DOUBLE_EQ(GetCurtain().remaining, 0.5);
    EXPECT_FALSE(GetCurtain().closing);
    // _snapshot_for_save answers the pending request and keeps the page's caption for the save.
    AppendSnapshotCaption(L"At the gate");
    RequestSaveSnapshot();
    ASSERT_TRUE(IsSaveSnapshotRequested());
    ASSERT_TRUE(run("_snapshot_for_save()"));
    EXPECT_FALSE(IsSaveSnapshotRequested());
    EXPECT_EQ(SnapshotCaption(), L"At the gate");
}

} // namespace
