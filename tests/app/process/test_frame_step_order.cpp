// The order of one frame step of the script process, seen through fakes: a scene below the script
// (it keeps animating) steps first, then the touch areas' idle timers, then the script's step,
// then the objects' motion (so what the step attached moves in the same frame); a wait the
// script asked for holds the next steps back until it has run down.
#include "foundation/files/folders.h"
#include "engine/process/process.h"
#include "graphics/effect_host.h"
#include "script/LuaScript.h"
#include "script_scene/objects/motion.h"
#include "script_scene/objects/script_objects.h"
#include "ui/legacy/menu.h"
#include "app/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_frames.h"
#include "script_scene/system_flags.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_trace;

int l_trace(lua_State* L)
{
    g_trace.push_back(luaL_checkstring(L, 1));
    return 0;
}

// The effect engine as the scene reaches it: every update pass is traced with its mask.
uint32_t g_effect_mask = 0;
EffectHostOps fake_effects()
{
    EffectHostOps ops;
    ops.update = [](double, uint32_t mask, bool) {
        g_effect_mask = mask;
        g_trace.push_back("effects");
    };
    return ops;
}

// A scene below the script, such as the camp.
class Companion : public CProcess {
public:
    Companion() : CProcess("Camp") {}
    int Update(double) override
    {
        g_trace.push_back("companion");
        return 1;
    }
};

class FrameStepOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_trace.clear();
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        marovel::test::use_program_folder(marovel::test::source_path(L"tests/script/fixtures"));
        SetScriptErrorCount(0);
        ResetScene();
        SystemFlag(kAdvEffectEnable) = 1;
    }
    void TearDown() override
    {
        ResetScene();
        Script::ResetEngineState();
        ResetProcessList();
        marovel::test::use_program_folder(L"");
        SetScriptErrorCount(0);
        g_trace.clear();
    }
    // The scene of every case: a companion process below the script, the "BG" picture, an idle
    // timer on an opaque picture of its own (a fading one holds its timers) and the script "order"
    // started.
    static void StartScene(CLayer*& background)
    {
        Companion* camp = new Companion;
        ScriptContext* context = GetScriptContext();
        ASSERT_NE(context, nullptr);
        lua_register(context->state, "trace", l_trace);
        const std::string idle = "function idle() trace('idle') end";
        ASSERT_TRUE(RunScriptBuffer(context->state, context->error_handler, idle.data(), idle.size(), L"test chunk"));
        background = new CLayer;
        AddScriptLayer(L"BG", background, kObjectLayer, 0);
        AddScriptLayer(L"face", new CLayer, kObjectLayer, 1);
        AddIdleTimer(L"face", "idle", 0.001);
        ASSERT_TRUE(ExecScript(*context, ScriptPath(L"order"), "start"));
        ASSERT_TRUE(IsTopProcess("Script"));
        camp->active = 1;
    }
};

TEST_F(FrameStepOrder, CompanionIdleTimersScriptThenObjects)
{
    const EffectHostOps effects = fake_effects();
    SetEffectHostOps(&effects);
    CLayer* layer = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartScene(layer));

    const double dt = 1.0 / 60;
    RunProcessPass(dt);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"effects", "companion", "idle", "script"}));
    EXPECT_EQ(g_effect_mask, 0x80000000u) << "only the scenario's effects advance";
    // The alpha item the step attached has run for this frame's time already.
    ASSERT_FALSE(layer->motion.empty());
    EXPECT_NEAR(layer->motion.front().elapsed, dt, 1e-9);

    // The script's wait (0.05 s) holds the next two frames; the third runs the script again.
    g_trace.clear();
    RunProcessPass(dt);
    RunProcessPass(dt);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"effects", "companion", "idle", "effects", "companion", "idle"}));
    g_trace.clear();
    RunProcessPass(dt);
    RunProcessPass(dt);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "script"), 1);
    ResetProcessList();
    SetEffectHostOps(nullptr);
}

// A shown list menu (a message menu here) holds back the script's step (and the touch areas'
// timers, which wait for no menu to be active): the effects, the scene below and the objects'
// motion go on.
TEST_F(FrameStepOrder, AShownListMenuStopsOnlyTheScriptStep)
{
    const EffectHostOps effects = fake_effects();
    SetEffectHostOps(&effects);
    CLayer* layer = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartScene(layer));
    MotionValue a{};
    a.i = 0;
    layer->motion.push_back(MotionItem(kMotionAlpha, 0, 1.0, a, a));
    CMenu* notice = ShowMessageMenu(100, L"notice", false, nullptr);
    ASSERT_NE(notice, nullptr);

    const double dt = 1.0 / 60;
    RunProcessPass(dt);
    RunProcessPass(dt);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"effects", "companion", "effects", "companion"}));
    ASSERT_FALSE(layer->motion.empty());
    EXPECT_GT(layer->motion.front().elapsed, 0) << "the objects stood still under the menu";
    delete notice;
    g_trace.clear();
    RunProcessPass(dt);
    EXPECT_EQ(std::count(g_trace.begin(), g_trace.end(), "script"), 1) << "the script did not step once the menu went";
    ResetProcessList();
    SetEffectHostOps(nullptr);
}

} // namespace
