// Choices and links without a window: the marks and hot keys of choice rows, a choice answered
// from the history, link navigation by arrow keys, wheel keys, link activation with its group,
// touch areas and idle timers, the blur under menus over a shown battle, and what a scene reset
// leaves.
#include "app/shell_globals.h"
#include "engine/host/host.h"
#include "foundation/files/folders.h"
#include "engine/core/core.h"
#include "engine/core/registry.h"
#include "engine/process/mode_process.h"
#include "engine/process/process.h"
#include "script/LuaScript.h"
#include "script_scene/message/page_waits.h"
#include "script_scene/objects/script_objects.h"
#include "app/process/scene.h"
#include "app/process/script_process_local.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "script/script_log.h"
#include "script_scene/system_flags.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"
#include "ui/legacy/menu.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

namespace {

class SceneCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        marovel::test::use_program_folder(marovel::test::source_path(L"tests/script/fixtures"));
        SetScriptLogCaptureForTests([this](const std::wstring& text) { log_ += text; });
        SetScriptErrorCount(0);
        ResetScene();
    }
    void TearDown() override
    {
        ResetScene();
        Script::ResetEngineState();
        marovel::test::use_program_folder(L"");
        SetScriptLogCaptureForTests(nullptr);
        SetScriptErrorCount(0);
    }
    bool Run(const std::string& source)
    {
        ScriptContext* c = GetScriptContext();
        return RunScriptBuffer(c->state, c->error_handler, source.data(), source.size(), L"test chunk");
    }
    CMenu* Shown() { return CMenu::List().empty() ? nullptr : CMenu::List().back(); }
    CSprite* Sprite(const wchar_t* name, float x, float y)
    {
        auto sprite = std::make_unique<CSprite>();
        sprite->x = x;
        sprite->y = y;
        CSprite* raw = sprite.get();
        AddScriptSprite(name, std::move(sprite), 10);
        return raw;
    }
    CLayer* Layer(const wchar_t* name, float x, float y, uint32_t colour)
    {
        auto* layer = new CLayer;
        layer->position[0] = x;
        layer->position[1] = y;
        layer->scale[0] = layer->scale[1] = 1.0f;
        layer->colour = colour;
        AddScriptLayer(name, layer, 1, 100);
        return layer;
    }
    std::string Log() const { return std::string(log_.begin(), log_.end()); }
    std::wstring log_;
};

TEST_F(SceneCommands, ChoiceRowsTakeTheirMarks)
{
    // The hot key is the character after its mark.
    AddChoiceItem(L"!&+YYes", 7, L"");
    AddChoiceItem(L"&-NNo", 8, L"");
    AddChoiceItem(L"*Heading", 0, L"");
    AddChoiceItem(L"@Locked", 0, L"");
    AddChoiceItem(L"+Centre", 0, L"");
    CMenu* menu = CurrentChoiceMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemCount(), 5u);
    EXPECT_EQ(menu->items[0]->text, L" Yes(Y) ");
    EXPECT_EQ(menu->items[1]->text, L" No ");
    EXPECT_EQ(menu->items[2]->flags, MENUITEM_SKIP);
    EXPECT_EQ(menu->items[2]->colour, 0xFF0090FFu);
    EXPECT_EQ(menu->items[3]->flags, MENUITEM_NO_DECIDE);
    EXPECT_EQ(menu->items[4]->flags, MENUITEM_CENTRE);
    EXPECT_EQ(menu->items[0]->value, 7);
    // An item of marks only drops the menu being built.
    AddChoiceItem(L"&", 0, L"");
    EXPECT_EQ(CurrentChoiceMenu(), nullptr);
}

TEST_F(SceneCommands, HotKeysDecideTheirRowsOnlyOnANewPress)
{
    AddChoiceItem(L"!&+YYes", 7, L"");
    AddChoiceItem(L"&-NNo", 8, L"");
    AddChoiceItem(L"&1One", 9, L"");
    CMenu* menu = CurrentChoiceMenu();
    ShowChoice(3, false, 0, {});
    ASSERT_TRUE(IsChoiceOpen());
    EXPECT_EQ(menu->selection, 0) << "the '!' row starts selected";
    uint8_t keys[256] = {};
    // N is already held when the menu shows: the first step only learns it.
    keys['N'] = 0x80;
    EXPECT_EQ(ChoiceHotKeyStep(menu, keys), 0);
    EXPECT_TRUE(CMenu::Exists(menu));
    keys['N'] = 0;
    EXPECT_EQ(ChoiceHotKeyStep(menu, keys), 0);
    keys[VK_NUMPAD1] = 0x80;
    EXPECT_EQ(ChoiceHotKeyStep(menu, keys), 1);
    EXPECT_FALSE(CMenu::Exists(menu));
    EXPECT_EQ(Script::GetVar("Result"), 2);
    EXPECT_EQ(Script::GetVar("Code"), 9);
    ASSERT_EQ(ChoiceHistory().size(), 1u);
    EXPECT_EQ(ChoiceHistory()[0].first, 2);
    EXPECT_EQ(ChoiceHistory()[0].second, 9);
    EXPECT_FALSE(IsChoiceOpen());
}

TEST_F(SceneCommands, ACancelRecordsMinusOneAndAReplayAnswersFromTheHistory)
{
    ShowChoice(1, true, 0, {"a", "b"});
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->CallCallback(MENUCB_CANCEL, 0), 1);
    EXPECT_EQ(Script::GetVar("Result"), -1);
    EXPECT_EQ(Script::GetVar("Code"), -1);
    ASSERT_EQ(ChoiceHistory().size(), 1u);
    // A replay shows nothing and takes the entries in order; one too many logs and changes
    // nothing.
    ChoiceHistory() = {{1, 1}};
    GetReplayState().replaying = true;
    ShowChoice(1, false, 0, {"a", "b"});
    EXPECT_TRUE(CMenu::List().empty());
    EXPECT_EQ(Script::GetVar("Result"), 1);
    ShowChoice(2, false, 0, {"a", "b"});
    EXPECT_EQ(Script::GetVar("Result"), 1);
    GetReplayState().replaying = false;
}

TEST_F(SceneCommands, ArrowKeysPickTheLinkInTheirDirection)
{
    Sprite(L"left", 100, 300);
    Sprite(L"right", 900, 300);
    Sprite(L"upright", 600, 100);
    AddLink(L"left", 1, {});
    AddLink(L"right", 2, {});
    AddLink(L"upright", 3, {});
    AddLink(L"missing", 4, {});
    ASSERT_EQ(LinkCount(), 3u) << "a name without a sprite adds nothing";
    // From the middle: right prefers the link straight ahead over the nearer one off the line.
    EXPECT_EQ(PickLinkInDirection(500, 300, VK_RIGHT), 1);
    EXPECT_EQ(PickLinkInDirection(500, 300, VK_LEFT), 0);
    EXPECT_EQ(PickLinkInDirection(500, 300, VK_UP), 2);
    // Nothing below and nothing hovered: the nearest link.
    EXPECT_EQ(PickLinkInDirection(580, 350, VK_DOWN), 2);
}

TEST_F(SceneCommands, ChoosingALinkSetsItsGroupAndEndsTheWait)
{
    Sprite(L"a", 100, 100);
    Sprite(L"b", 200, 100);
    AddLink(L"a", 5, {});
    AddLink(L"b", 7, {});
    StartLink(true, L"", L"");
    EXPECT_TRUE(LinksActive());
    EXPECT_EQ(GetPageWaits().wait_counter, 1);
    ActivateLink(1);
    EXPECT_EQ(Script::GetVar("Code"), 7);
    EXPECT_EQ(GetPageWaits().wait_counter, 0);
    EXPECT_FALSE(LinksActive());
    EXPECT_EQ(LinkCount(), 0u);
    ASSERT_EQ(ChoiceHistory().size(), 1u);
    EXPECT_EQ(ChoiceHistory()[0].first, 1);
    EXPECT_EQ(ChoiceHistory()[0].second, 7);
    // A cancel without a cancel link: Code -1, {-1, -1} recorded.
    AddLink(L"a", 5, {});
    StartLink(true, L"", L"");
    ActivateLink(-1);
    EXPECT_EQ(Script::GetVar("Code"), -1);
    EXPECT_EQ(ChoiceHistory().back().first, -1);
    EXPECT_EQ(ChoiceHistory().back().second, -1);
}

TEST_F(SceneCommands, TheInitialLinkTakesThePointerOnlyWhenTheGameMayMoveIt)
{
    Sprite(L"a", 100, 100);
    AddLink(L"a", 5, {});
    // A window for the pointer's client point (the desktop's client area is the screen).
    tovel::host::record.main_window = GetDesktopWindow();
    const std::uint32_t auto_move = shell::settings().CursorAutoMove;
    // The pointer put on the link shows the hand (2); a pointer left alone keeps the arrow (1).
    for (const std::uint32_t setting : {1u, 0u}) {
        shell::settings().CursorAutoMove = setting;
        tovel::host::SetCursorType(0);
        SetCursorPos(3, 4);
        StartLink(true, L"a", L"");
        EXPECT_EQ(tovel::host::current_cursor_type(), setting ? 2 : 1) << "CursorAutoMove " << setting;
        POINT at{};
        GetCursorPos(&at);
        EXPECT_EQ(at.x, setting ? 100 : 3) << "CursorAutoMove " << setting;
        EXPECT_EQ(at.y, setting ? 100 : 4) << "CursorAutoMove " << setting;
        ActivateLink(0);
        AddLink(L"a", 5, {});
    }
    shell::settings().CursorAutoMove = auto_move;
    tovel::host::record.main_window = nullptr;
}

TEST_F(SceneCommands, WheelMessagesBecomeArrowKeys)
{
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    }
    LinkWheelKeyAccumulator() = 0;
    EXPECT_EQ(HandleScriptProcessMessageForTests(WM_MOUSEWHEEL, MAKEWPARAM(0, 240)), 0);
    EXPECT_EQ(LinkWheelKeyAccumulator(), 0);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.wParam, WPARAM(VK_UP));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) << "one key a message";
    EXPECT_EQ(HandleScriptProcessMessageForTests(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(-130)))), 0);
    EXPECT_EQ(LinkWheelKeyAccumulator(), -10);
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(m.wParam, WPARAM(VK_DOWN));
}

TEST_F(SceneCommands, TouchAreasAnswerClicksAndIdleTimersFireAfterRest)
{
    Script::Initialize();
    ASSERT_TRUE(Run("function touched() SetVar('Touched', GetVar('Touched') + 1) end\n"
                    "function idle() SetVar('Idle', GetVar('Idle') + 1) end"));
    CLayer* layer = Layer(L"s_girl", 400, 300, 0xFFFFFFFF);
    // x 0.5 and y 0.25 are fractions of the screen: the centre lies at (640, 180) from the layer.
    AddTouchArea(L"s_girl", "touched", 0.5, 0.25, 100, 100);
    AddIdleTimer(L"s_girl", "idle", 10.0);
    StepTouchAreasAt(0.1, 1040, 480, true, false, true);
    EXPECT_EQ(Script::GetVar("Touched"), 1);
    StepTouchAreasAt(0.1, 1200, 480, true, false, true);
    EXPECT_EQ(Script::GetVar("Touched"), 1) << "outside the area";
    for (int i = 0; i < 99; ++i)
        StepTouchAreasAt(0.1, 0, 0, false, false, true);
    EXPECT_EQ(Script::GetVar("Idle"), 0);
    StepTouchAreasAt(0.11, 0, 0, false, false, true);
    EXPECT_EQ(Script::GetVar("Idle"), 1);
    // Translucent: no clicks, and the timer stays full.
    layer->colour = 0x80FFFFFF;
    StepTouchAreasAt(0.1, 1040, 480, true, false, true);
    EXPECT_EQ(Script::GetVar("Touched"), 1);
    // Its layer gone, the entry goes on the next frame.
    ClearScriptObjects(L"s_girl");
    StepTouchAreasAt(0.1, 1040, 480, true, false, true);
    EXPECT_EQ(Script::GetVar("Touched"), 1);
}

TEST_F(SceneCommands, MessageMenusShowOneRowALine)
{
    CMenu* menu = ShowMessageMenu(100, L"*Notice\r\n+centre/plain//", false, nullptr);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->ItemCount(), 3u);
    EXPECT_EQ(menu->items[0]->text, L"Notice");
    EXPECT_EQ(menu->items[0]->flags, MENUITEM_SKIP | MENUITEM_NO_HIGHLIGHT);
    EXPECT_EQ(menu->items[0]->colour, 0xFF0090FFu);
    EXPECT_EQ(menu->items[1]->flags, MENUITEM_CENTRE | MENUITEM_NO_HIGHLIGHT);
    EXPECT_EQ(menu->items[2]->text, L"plain");
    EXPECT_TRUE(menu->IsActive());
    // Down on the last row closes it.
    menu->selection = 2;
    EXPECT_EQ(menu->CallCallback(MENUCB_DOWN, 0), 1);
    EXPECT_FALSE(CMenu::Exists(menu));
    EXPECT_EQ(WithoutBracedGroups(L"a{x1}b\n"), L"ab\n");
    EXPECT_EQ(WithoutBracedGroups(L"a{open"), L"a");
}

class ModeCore : public tovel::core::stepping::core_t {
public:
    using tovel::core::stepping::core_t::core_t;
};

// Message menus lie on the blur of a shown battle; choices on the blur of a game core that draws
// the scene beneath it (the camp's core).
TEST_F(SceneCommands, MessageMenusOverAShownBattleAndChoicesOverTheCampLieOnTheBlur)
{
    auto backdrop = [](CMenu* menu) { return menu && (menu->flags & MENU_BACKDROP) != 0; };
    auto choice = [this] {
        ShowChoice(1, false, 0, {"a", "b"});
        return Shown();
    };
    auto& battle = tovel::process::stepping::battle_owner();
    EXPECT_FALSE(backdrop(choice())) << "no battle";
    EXPECT_FALSE(backdrop(ShowMessageMenu(100, L"notice", false, nullptr)));
    ASSERT_EQ(battle.create([] { return tovel::pre_shared::make<ModeCore>(nullptr, nullptr); }), 1);
    EXPECT_FALSE(backdrop(ShowMessageMenu(100, L"notice", false, nullptr))) << "a battle made but not shown";
    // BTL_SetVisible(true).
    battle.body->visible = 1;
    EXPECT_TRUE(backdrop(ShowMessageMenu(100, L"notice", false, nullptr))) << "over the shown battle";
    EXPECT_FALSE(backdrop(choice())) << "a choice over a battle core that draws nothing beneath it";
    // BTL_SetVisible(false): the battle is hidden.
    battle.body->visible = 0;
    EXPECT_FALSE(backdrop(ShowMessageMenu(100, L"notice", false, nullptr)));
    delete battle.body;

    // The camp's core over the scene: the current core with its backdrop on.
    auto camp = tovel::pre_shared::make<ModeCore>(nullptr, nullptr);
    tovel::core::core_registry_enter(camp);
    EXPECT_FALSE(backdrop(choice())) << "a core without its backdrop";
    camp->set_background(true);
    EXPECT_TRUE(backdrop(choice())) << "a choice over the camp";
    camp.reset();
    EXPECT_FALSE(backdrop(choice())) << "the camp has gone";
}

TEST_F(SceneCommands, TheSceneResetLeavesNoMenuLinkOrWait)
{
    ShowChoice(1, false, 0, {"a", "b"});
    Sprite(L"a", 100, 100);
    AddLink(L"a", 5, {});
    StartLink(false, L"", L"");
    SystemFlag(kDisableInput) = 1;
    SystemFlag(kLoadEnable) = 0;
    GetPageWaits().script_wait = 3;
    ResetScene();
    EXPECT_TRUE(CMenu::List().empty());
    EXPECT_FALSE(IsChoiceOpen());
    EXPECT_FALSE(LinksActive());
    EXPECT_EQ(LinkCount(), 0u);
    EXPECT_EQ(GetPageWaits().wait_counter, 0);
    EXPECT_EQ(GetPageWaits().script_wait, 0);
    EXPECT_EQ(SystemFlag(kDisableInput), 0);
    EXPECT_EQ(SystemFlag(kLoadEnable), 1);
    EXPECT_TRUE(ScriptObjects().empty());
    EXPECT_TRUE(process_list().empty());
    EXPECT_TRUE(GetScriptContext() != nullptr) << "the engine is ready for the next start";
    // The next _select makes a new menu.
    ShowChoice(2, false, 0, {"c"});
    EXPECT_EQ(CMenu::List().size(), 1u);
}

} // namespace
