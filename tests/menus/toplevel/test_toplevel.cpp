// The top-level menu stack: the SystemMenu process lives exactly while a menu does, hooks see the
// messages newest first, the listeners hear "opened" and "closed" once each (also when one
// unsubscribes inside its callback), the system layer closes together, the scene beneath is put to
// sleep and restored exactly, and the scripts' system voices fall back to a sound.
#include "menus/system_menus.h"
#include "menus/toplevel/toplevel.h"
#include "tests/menus/toplevel/toplevel_fixture.h"
#include "tests/support/lock_probe.h"

#include "graphics/sprite/sprite.h"
#include "ui/legacy/balloon.h"
#include "ui/legacy/menu.h"
#include "ui/menu2/widgets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using toplevel_test::g_sounds;
using toplevel_test::ToplevelTest;

// Shared by all probe menus of a case. Entries stand in call order, so comparing the whole vector
// checks both who was called and in what order.
std::vector<std::string> g_log;

// A menu that logs the messages it sees and answers them as told.
class probe_menu_t : public toplevel_menu_ex {
public:
    probe_menu_t(std::uint8_t layer, std::string name, bool pass = true)
        : toplevel_menu_ex(layer), name_(std::move(name)), pass_(pass)
    {
    }
    // Logs the answer but leaves the menu open, so one menu can be sent several decisions in a
    // row.
    void on_decide(menu2::CMenu2&, bool accepted, const menu2::GridT*, bool) override
    {
        g_log.push_back(name_ + (accepted ? " decide" : " cancel"));
    }
    // Messages other than the step pass with true and leave no trace, so g_log holds just steps
    // and decisions.
    bool handle_message(HWND__*, unsigned message, std::uintptr_t, std::intptr_t) override
    {
        if (message != kToplevelStepMessage)
            return true;
        g_log.push_back(name_);
        // The step is logged before the menu closes itself. The constant false is returned without
        // reading a member after close(), which matters when the stack held the last reference.
        if (close_on_step) {
            close(true);
            return false;
        }
        return pass_;
    }
    bool close_on_step = false;

private:
    std::string name_;
    bool pass_;
};

// A menu without a hook (as the save and load menus).
class plain_menu_t : public toplevel_menu_t {
public:
    using toplevel_menu_t::toplevel_menu_t;
    void on_decide(menu2::CMenu2&, bool, const menu2::GridT*, bool) override {}
};

// The flag is widened from std::uint8_t to int, so a failed comparison prints it as a number and
// not as a character.
struct heard_t {
    bool opened;
    int flag;
};
std::vector<heard_t> g_heard;
void hear(bool opened, std::uint8_t flag, void*) { g_heard.push_back({opened, flag}); }

// Adds the two logs to the common fixture. They are globals that outlive a case, so SetUp empties
// them after the base has reset the layer.
class ToplevelStack : public ToplevelTest {
protected:
    void SetUp() override
    {
        ToplevelTest::SetUp();
        g_log.clear();
        g_heard.clear();
    }
    // The returned pointer is a second owner beside the stack. A case that checks what happens
    // once a menu is gone therefore closes it and then resets its own pointer.
    std::shared_ptr<probe_menu_t> push(std::uint8_t layer, const char* name, bool pass = true)
    {
        auto menu = std::make_shared<probe_menu_t>(layer, name, pass);
        push_toplevel_menu(menu);
        return menu;
    }
};

TEST_F(ToplevelStack, TheProcessLivesWhileAMenuDoes)
{
    EXPECT_FALSE(FindProcess("SystemMenu").has_value());
    auto first = push(0, "a");
    ASSERT_TRUE(FindProcess("SystemMenu").has_value());
    EXPECT_TRUE(IsTopProcess("SystemMenu"));
    auto second = push(0, "b");
    EXPECT_EQ(ToplevelMenuCount(), 2);
    // The older menu goes first, which shows that the process is not tied to the menu that brought
    // it up.
    first->close(false);
    first.reset();
    EXPECT_TRUE(FindProcess("SystemMenu").has_value()) << "one menu still holds it";
    second->close(false);
    second.reset();
    EXPECT_FALSE(FindProcess("SystemMenu").has_value());
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(ToplevelStack, HooksSeeTheStepNewestFirstAndTheFirstRefusalHoldsTheRest)
{
    auto older = push(0, "older");
    auto newer = push(0, "newer");
    EXPECT_TRUE(step()) << "both let the scene beneath run";
    EXPECT_EQ(g_log, (std::vector<std::string>{"newer", "older"}));
    g_log.clear();
    // The newest menu is asked first and answers false, so the walk stops there: the log has one
    // entry although three menus are open.
    auto holding = push(0, "holding", false);
    EXPECT_FALSE(step());
    EXPECT_EQ(g_log, (std::vector<std::string>{"holding"})) << "older menus do not get the step";
}

TEST_F(ToplevelStack, AHookThatClosesItsOwnMenuEndsTheWalkAndTheLayer)
{
    g_heard.clear();
    ASSERT_TRUE(add_toplevel_listener(hear, nullptr));
    {
        auto menu = push(0, "self");
        menu->close_on_step = true;
    }
    // The fixture's step() holds a shared_ptr to the process during Update, so the process can be
    // ended from within. The false is Update's own answer; with no process to find, step() would
    // give true.
    EXPECT_FALSE(step()) << "the step that ended the layer lets nothing else step";
    EXPECT_EQ(ToplevelMenuCount(), 0);
    EXPECT_FALSE(FindProcess("SystemMenu").has_value());
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_TRUE(g_heard[0].opened);
    EXPECT_FALSE(g_heard[1].opened);
    EXPECT_EQ(g_heard[1].flag, 1) << "closed with flag true marks the caller";
    remove_toplevel_listener(hear, nullptr);
}

TEST_F(ToplevelStack, ListenersHearOpenedOnceAndClosedWithTheDirtyFlag)
{
    ASSERT_TRUE(add_toplevel_listener(hear, nullptr));
    auto a = push(0, "a");
    auto b = push(0, "b");
    // Across this case the entries are: 0 opened, 1 closed with flag 0, 2 opened again, 3 closed
    // with flag 1. The second menu adds none, because the layer is already open.
    ASSERT_EQ(g_heard.size(), 1u) << "one opened for the whole layer";
    EXPECT_TRUE(g_heard[0].opened);
    a->close(false);
    b->close(false);
    a.reset();
    b.reset();
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_FALSE(g_heard[1].opened);
    EXPECT_EQ(g_heard[1].flag, 0);
    auto c = push(0, "c");
    // The menu is then closed with false, yet the listener hears 1: the mark made while the layer
    // was open is enough to set the flag.
    mark_toplevel_caller();
    c->close(false);
    c.reset();
    ASSERT_EQ(g_heard.size(), 4u);
    EXPECT_EQ(g_heard[3].flag, 1);
    EXPECT_TRUE(remove_toplevel_listener(hear, nullptr));
    EXPECT_FALSE(remove_toplevel_listener(hear, nullptr));
}

std::vector<int> g_calls;
// Removes itself while the notification is still walking the listeners. With three registered,
// taking out index 0 moves the second one to index 0, so a plain index walk going on to 1 would
// miss it.
void first_listener(bool, std::uint8_t, void*)
{
    g_calls.push_back(1);
    remove_toplevel_listener(first_listener, nullptr);
}
void second_listener(bool, std::uint8_t, void*) { g_calls.push_back(2); }
void third_listener(bool, std::uint8_t, void*) { g_calls.push_back(3); }

TEST_F(ToplevelStack, AListenerThatUnsubscribesInItsCallbackSkipsNoOneAndRepeatsNoOne)
{
    g_calls.clear();
    add_toplevel_listener(first_listener, nullptr);
    add_toplevel_listener(second_listener, nullptr);
    add_toplevel_listener(third_listener, nullptr);
    // The listeners are called directly, with no menu involved. The first one is still heard in
    // this round and is gone from the next, which leaves 3 and 2.
    notify_toplevel_listeners(true, 0);
    EXPECT_EQ(g_calls, (std::vector<int>{1, 2, 3}));
    g_calls.clear();
    notify_toplevel_listeners(false, 0);
    EXPECT_EQ(g_calls, (std::vector<int>{3, 2})) << "closed goes back to front";
    remove_toplevel_listener(second_listener, nullptr);
    remove_toplevel_listener(third_listener, nullptr);
}

// Layer 0 stands for script menus and layer 1 for the system's. The local pointers keep all three
// objects alive, so the fall in the count from 3 to 1 comes from closing and not from destruction.
TEST_F(ToplevelStack, CloseSystemMenuTakesTheSystemLayerAndLeavesScriptMenus)
{
    auto script_menu = push(0, "script");
    auto system_menu = push(1, "system");
    auto from_system = push(1, "save");
    EXPECT_TRUE(is_system_layer_open());
    EXPECT_TRUE(close_system_menu(false));
    ASSERT_EQ(ToplevelMenuCount(), 1);
    EXPECT_EQ(toplevel_menus().front(), script_menu);
    EXPECT_FALSE(is_system_layer_open());
    EXPECT_FALSE(close_system_menu(false)) << "nothing of the system layer is left";
    close_all_toplevel_menus();
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(ToplevelStack, TheSystemMenuToggleFollowsFlagSeven)
{
    EXPECT_TRUE(can_toggle_system_menu());
    // SystemFlag gives a writable reference into global state; the fixture resets the flags before
    // and after each case, so this setting does not leak into the next.
    SystemFlag(kDisableSystemMenu) = 1;
    EXPECT_FALSE(can_toggle_system_menu());
    EXPECT_FALSE(toggle_system_menu());
}

TEST_F(ToplevelStack, MenusWithoutHooksDoNotHoldTheScene)
{
    auto menu = std::make_shared<plain_menu_t>(0);
    push_toplevel_menu(menu);
    ASSERT_TRUE(FindSystemMenuProcess());
    // The menu is on the stack and the process runs, but nothing is registered that could refuse
    // the step, so step() is true.
    EXPECT_EQ(FindSystemMenuProcess()->hook_count(), 0u);
    EXPECT_TRUE(step());
}

TEST_F(ToplevelStack, TheGridMenuDecisionReachesTheMenu)
{
    auto menu = push(0, "grid");
    menu->grid()->AppendItem(menu2::CMenu2Item(0, L"row", any::CAny(std::int32_t(1))));
    menu->grid()->FireSelect(true, nullptr, false);
    menu->grid()->FireSelect(false, nullptr, false);
    EXPECT_EQ(g_log, (std::vector<std::string>{"grid decide", "grid cancel"}));
}

TEST_F(ToplevelStack, ASettingsChangeSeenMeanwhileIsPostedAgainAfterTheLastMenu)
{
    auto menu = push(0, "a");
    // The handler is called directly, so nothing is in the queue at first. posted() also removes
    // what it finds, and the message seen after the close must therefore be newly posted.
    EXPECT_NE(FindSystemMenuProcess()->MsgProc(window_, kToplevelSettingsMessage, 0, 0), 0)
        << "the window procedure handles it as well";
    EXPECT_FALSE(posted(kToplevelSettingsMessage));
    menu->close(false);
    menu.reset();
    EXPECT_TRUE(posted(kToplevelSettingsMessage));
}

TEST_F(ToplevelStack, TheSceneBeneathSleepsAndComesBackExactly)
{
    // None of these objects is handed to push(); the layer has to find them by itself. Each kind
    // comes with a state that must survive: a second colour, a menu already asleep, a balloon
    // already hidden, a sprite's loop flag.
    auto* list = new CMenu();
    list->items.push_back(std::make_unique<CMenuItem>());
    list->items.back()->colour = 0xFFFF8040;
    list->items.push_back(std::make_unique<CMenuItem>());
    list->items.back()->colour = 0x80202020;
    auto* already = new CMenu();
    already->flags = 0x8002;
    CBalloon* shown = CreateTextBalloon(10, 10, L"hello", nullptr, 0);
    CBalloon* hidden = CreateTextBalloon(10, 10, L"there", nullptr, BALLOON_HIDDEN);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    ISprite sprite;
    sprite.shown = true;
    sprite.flags = SPRITE_PLAYING | SPRITE_LOOP;

    auto menu = push(0, "a");
    EXPECT_EQ(list->flags & 0x8002u, 0x8002u);
    // Each colour channel is halved and alpha is kept: FF becomes 7F, 80 becomes 40, 40 becomes
    // 20. Doubling 7F would give FE, so the exact restore below needs the original colour to be
    // remembered.
    EXPECT_EQ(list->items[0]->colour, 0xFF7F4020u);
    EXPECT_EQ(list->items[1]->colour, 0x80101010u);
    EXPECT_NE(shown->flags & BALLOON_HIDDEN, 0u);
    EXPECT_FALSE(sprite.shown);
    // Only the playing bit is taken away, so the sprite can carry on as a loop after waking.
    EXPECT_EQ(sprite.flags, std::uint32_t(SPRITE_LOOP));
    EXPECT_NE(menu2::CWidgets::GetInstance().minimum_z, 0u) << "the barrier holds the older widgets";

    menu->close(false);
    menu.reset();
    EXPECT_EQ(list->flags & 0x8002u, 0u);
    EXPECT_EQ(list->items[0]->colour, 0xFFFF8040u);
    EXPECT_EQ(list->items[1]->colour, 0x80202020u);
    EXPECT_EQ(already->flags, 0x8002u) << "a menu that was asleep already stays asleep";
    EXPECT_EQ(shown->flags & BALLOON_HIDDEN, 0u);
    EXPECT_NE(hidden->flags & BALLOON_HIDDEN, 0u);
    EXPECT_TRUE(sprite.shown);
    EXPECT_EQ(sprite.flags, std::uint32_t(SPRITE_PLAYING | SPRITE_LOOP));
    EXPECT_EQ(menu2::CWidgets::GetInstance().minimum_z, 0u);
    DeleteBalloon(shown);
    DeleteBalloon(hidden);
}

// The scene is put to sleep and woken under the widgets' lock, and the lock is left as it was
// found: still held by whoever held it around the menu.
TEST_F(ToplevelStack, TheSceneSleepsAndWakesUnderTheWidgetsLockAndLeavesItAsFound)
{
    // This thread already holds the lock when the menu opens and closes, so any entry made on the
    // way must nest and be matched by one leave.
    lock_enter(menu2::GetWidgetsLock());
    auto menu = push(0, "a");
    EXPECT_NE(menu2::CWidgets::GetInstance().minimum_z, 0u);
    menu->close(false);
    menu.reset();
    // Asked from another thread, because the holder could enter again and would learn nothing.
    // This check catches a leave too many; the one after lock_leave catches an enter too many.
    EXPECT_FALSE(marovel::test::free_for_another_thread(menu2::GetWidgetsLock())) << "let go under its holder";
    lock_leave(menu2::GetWidgetsLock());
    EXPECT_TRUE(marovel::test::free_for_another_thread(menu2::GetWidgetsLock())) << "still held";
}

class SystemVoice : public ToplevelTest {};

TEST_F(SystemVoice, AVoiceThatPlayedKeepsTheFallbackSilent)
{
    // Covers the ways a voice can fail to play: a function returning false, one that raises an
    // error, an entry that is no function, and a name the table lacks.
    lua("system_voice = { pre_quit = function() return true end, post_quit = function() return false end,"
        " broken = function() error('no voice') end, notafunction = 3 }");
    struct case_t {
        const char* name;
        bool played;
        bool fallback_heard;
    } cases[] = {
        {"pre_quit", true, false},   {"post_quit", false, true}, {"broken", false, true},
        {"notafunction", false, true}, {"missing", false, true},
    };
    for (const case_t& c : cases) {
        g_sounds.clear();
        // The depth is compared for each case, since an error message or a non-function value left
        // behind would pile up on the shared state.
        const int top = lua_gettop(state());
        EXPECT_EQ(PlaySystemVoice(c.name, L"se001"), c.played) << c.name;
        EXPECT_EQ(!g_sounds.empty(), c.fallback_heard) << c.name;
        EXPECT_EQ(lua_gettop(state()), top) << c.name << ": the Lua stack is balanced";
    }
    g_sounds.clear();
    // The voice reports false here too, so the fallback path is taken with a null name and has to
    // stay silent.
    EXPECT_FALSE(PlaySystemVoice("post_quit", nullptr));
    EXPECT_TRUE(g_sounds.empty()) << "no fallback, no sound";
}

TEST_F(SystemVoice, WithoutTheTableEveryStepPlaysItsFallback)
{
    // The fixture starts a fresh script state for each case, so system_voice is not defined here
    // and the lookup must cope without the table itself.
    EXPECT_FALSE(PlaySystemVoice("post_save", L"se001"));
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se001"}));
}

} // namespace
