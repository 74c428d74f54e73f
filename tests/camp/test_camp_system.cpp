// The camp system and its nodes: start and release, the adopted process, the result table, the
// input guard after the last menu, the focus stack, "Result" of every facility, command rows.
#include <windows.h>

#include <algorithm>

#include "battle_view/hud/msgbox.h"
#include "camp/core/camp_io.h"
#include "camp/menus/notices.h"
#include "camp/menus/submenu.h"
#include "camp_test_support.h"
#include "data/game_data_chunk.h"
#include "engine/host/host.h"
#include "menus/system_menus.h"
#include "script_scene/system_flags.h"
#include "ui/menu2/menu2.h"
#include "ui/widget/frame_backdrop.h"
#include "ui/widget/menu.h"

using namespace camp_test;
using tovel::camp::handle_result;
using tovel::camp::make_node;
using tovel::camp::system_t;

namespace {

// A process that records each step: whether it was the top and whether "Camp" was active.
class fake_process_t : public CProcess {
public:
    explicit fake_process_t(const char* name) : CProcess(name) {}
    // The counter is shared by these processes and is not reset, so a test compares it before and
    // after.
    ~fake_process_t() override { ++destroyed; }
    static inline int destroyed = 0;
    int Update(double dt) override
    {
        steps.push_back(dt);
        was_top.push_back(GetTopProcess() == this);
        const auto camp = FindProcess("Camp");
        // FindProcess gives a place in the list, or nothing. Without a "Camp" process true is
        // recorded, so a false means that the camp was found and was inactive.
        camp_active.push_back(camp ? process_list()[*camp]->active != 0 : true);
        return 1;
    }
    int Draw() override
    {
        ++draws;
        return 1;
    }
    std::vector<double> steps;
    std::vector<bool> was_top;
    std::vector<bool> camp_active;
    int draws = 0;
};

std::shared_ptr<system_t> start(std::shared_ptr<tovel::camp::facilitator_t> facility)
{
    EXPECT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(), std::move(facility)), 1);
    return tovel::camp::current_system();
}

// A chain command menu -> a -> b -> c, newest last.
struct chain_t {
    std::shared_ptr<test_menu_t> command, a, b, c;
    // Each node after the first gets the one before it as its parent. The members are extra
    // owners: they keep a node object alive even after the system has dropped it, until the chain
    // goes.
    explicit chain_t(system_t& system)
    {
        command = make_node<test_menu_t>(system, nullptr, L"command", true);
        a = make_node<test_menu_t>(system, command.get(), L"a", false);
        b = make_node<test_menu_t>(system, a.get(), L"b", false);
        c = make_node<test_menu_t>(system, b.get(), L"c", false);
    }
};

std::vector<std::wstring> live(const std::vector<std::weak_ptr<test_menu_t>>& nodes)
{
    std::vector<std::wstring> out;
    // A node counts as gone when its object has expired or when the system no longer owns it, so a
    // removed node that a test still holds is left out.
    for (const auto& n : nodes)
        if (auto l = n.lock(); l && l->owned())
            out.push_back(l->name);
    return out;
}

} // namespace

TEST_F(CampTest, ResultTableOnAChain)
{
    // What a result does to the chain when c returns it: negative ones are not handled, 0 keeps
    // the menus, 1 refreshes c, 2 closes c, 3 closes c and b, 4 goes back to the first menu above
    // the command menu, 5 to the command menu, and 6 closes that as well. On this chain 3 and 4
    // leave the same menus; the next test tells them apart.
    struct case_t {
        std::int32_t result;
        bool handled;
        std::vector<std::wstring> left;
    } cases[] = {
        {-2, false, {L"command", L"a", L"b", L"c"}},
        {-1, false, {L"command", L"a", L"b", L"c"}},
        {0, true, {L"command", L"a", L"b", L"c"}},
        {1, true, {L"command", L"a", L"b", L"c"}},
        {2, true, {L"command", L"a", L"b"}},
        {3, true, {L"command", L"a"}},
        {4, true, {L"command", L"a"}},
        {5, true, {L"command"}},
        {6, true, {}},
    };
    auto system = start(std::make_shared<test_facility_t>(false, true, false));
    ASSERT_TRUE(system);
    for (const auto& c : cases) {
        std::vector<std::weak_ptr<test_menu_t>> all;
        std::shared_ptr<test_menu_t> target;
        {
            // The chain ends with this block, so the system is left as owner and target is the one
            // extra reference.
            chain_t chain(*system);
            all = {chain.command, chain.a, chain.b, chain.c};
            target = chain.c;
        }
        const int before = target->refreshes;
        tovel::inputter::state_t state;
        state.accept_input = 1;
        EXPECT_EQ(handle_result(*target, c.result, state), c.handled) << c.result;
        // A handled result takes the step's input, so the key that closed a menu does not act on
        // the one beneath it as well.
        EXPECT_EQ(state.accept_input, c.handled ? 0 : 1) << c.result;
        if (c.result == 1) {
            EXPECT_EQ(target->refreshes, before + 1);
        }
        target.reset();
        EXPECT_EQ(live(all), c.left) << "result " << c.result;
        for (auto& w : all)
            if (auto n = w.lock(); n && n->owned())
                tovel::camp::remove_node(*n);
    }
}

TEST_F(CampTest, ResultFourFromThreeLevelsUpLeavesOneMenuAboveTheCommandMenu)
{
    auto system = start(std::make_shared<test_facility_t>(false, true, false));
    std::vector<std::weak_ptr<test_menu_t>> all;
    std::shared_ptr<test_menu_t> target;
    {
        chain_t chain(*system);
        // With d on top of c, closing two menus as result 3 does would leave b open too. Result 4
        // closes d, c and b and stops at a.
        target = make_node<test_menu_t>(*system, chain.c.get(), L"d", false);
        all = {chain.command, chain.a, chain.b, chain.c, target};
    }
    tovel::inputter::state_t state;
    EXPECT_TRUE(handle_result(*target, 4, state));
    target.reset();
    EXPECT_EQ(live(all), (std::vector<std::wstring>{L"command", L"a"}));
}

TEST_F(CampTest, TheLastMenuArmsTheQuarterSecondGuard)
{
    auto facility = std::make_shared<test_facility_t>(true, true, false);
    auto system = start(facility);
    ASSERT_TRUE(system);
    auto second = make_node<test_menu_t>(*system, facility->first.lock().get(), L"second", false);
    system->shared_state().input_hold = 0.0;
    EXPECT_EQ(tovel::camp::live_node_count(), 2);
    tovel::inputter::state_t state;
    auto first = facility->first.lock();
    // The second menu goes while the first is still open, so no hold is set. Removing the first
    // brings the count to 0 and arms 0.25 s; the local pointers are dropped along the way so that
    // they keep no node alive.
    tovel::camp::remove_node(*second);
    second.reset();
    EXPECT_EQ(system->shared_state().input_hold, 0.0) << "a menu is still open";
    tovel::camp::remove_node(*first);
    first.reset();
    EXPECT_EQ(tovel::camp::live_node_count(), 0);
    EXPECT_DOUBLE_EQ(system->shared_state().input_hold, 0.25);
}

TEST_F(CampTest, TheGuardFollowsTheInjectedFrameTime)
{
    auto facility = std::make_shared<test_facility_t>(true, true, false);
    auto system = start(facility);
    // Keeps the camp process alive without a menu.
    auto busy = std::make_shared<int>(0);
    system->busy_tokens().tokens.push_back(busy);
    frame(0.01);
    auto first = facility->first.lock();
    tovel::camp::remove_node(*first);
    first.reset();
    // The recorder runs inside the system's step and notes whether that step was given input. It
    // is added after the menu has gone, so its first entry belongs to the hold.
    auto rec = engine_test::add_recorder(*system);
    std::vector<bool> accepted;
    rec->action = [&](tovel::advancer::state_t& r) { accepted.push_back(r.accept_input != 0); };
    // Six frames of 0.1 s make 0.6 s. The first two fall within the 0.25 s and the sixth lies well
    // past it; the frames between are not checked.
    for (int i = 0; i < 6; ++i)
        frame(0.1);
    ASSERT_EQ(accepted.size(), 6u);
    // Held for 0.25 s: the first frames refuse input, later ones take it again.
    EXPECT_FALSE(accepted[0]);
    EXPECT_FALSE(accepted[1]);
    EXPECT_TRUE(accepted[5]);
}

TEST_F(CampTest, FocusStackFollowsTheNewestMenu)
{
    auto system = start(std::make_shared<test_facility_t>(false, true, false));
    chain_t chain(*system);
    EXPECT_EQ(tovel::camp::focused_menu(), chain.c);
    // This moves a to the top of the focus stack. When a is removed, focus goes to c, the next in
    // the stack, and not to a's parent.
    tovel::camp::focus(*chain.a);
    EXPECT_EQ(tovel::camp::focused_menu(), chain.a);
    tovel::camp::remove_node(*chain.a);
    chain.a.reset();
    EXPECT_EQ(tovel::camp::focused_menu(), chain.c);
    // Removing a leaves its descendants alone: c is still open under b.
    EXPECT_EQ(tovel::camp::parent(*chain.c), chain.b);
}

TEST_F(CampTest, CursorMovesAndHoverFollows)
{
    auto system = start(std::make_shared<test_facility_t>(false, true, false));
    auto menu = make_node<test_menu_t>(*system, nullptr, L"m", false, std::vector<std::int32_t>{0, 1, 2, 3});
    EXPECT_EQ(menu->cursor, 0);
    menu->move_cursor(2);
    EXPECT_EQ(menu->cursor, 2);
    // 2 + 9 is held at the last row, 3, and 3 - 9 at row 0; the cursor does not wrap.
    menu->move_cursor(9);
    EXPECT_EQ(menu->cursor, 3);
    menu->move_cursor(-9);
    EXPECT_EQ(menu->cursor, 0);
    menu->set_cursor(2);
    // A rebuild keeps the cursor row.
    menu->relayout();
    EXPECT_EQ(menu->cursor, 2);
    ASSERT_TRUE(menu->cursor_value());
    // This is the value of the row, not its index. The two agree here because the rows hold 0 to
    // 3.
    EXPECT_EQ(menu->cursor_value()->as_int(), 2);
}

namespace {

// A test menu that keeps the row values its hover was asked for.
class hover_log_menu_t : public test_menu_t {
public:
    using test_menu_t::test_menu_t;
    // Takes the place of the base's handler and writes -1 when there is no row value, so a hover
    // over nothing is logged too.
    void on_hover(const any::CAny* value, std::vector<std::shared_ptr<void>>&) override
    {
        hovered.push_back(value ? value->as_int() : -1);
    }
    std::vector<std::int32_t> hovered;
};

} // namespace

// The camp's notice and question are the core's own boxes: menus of the camp core (not boxes of
// the top-level layer) whose answer reaches the caller when the box closes.
TEST_F(CampTest, NoticesAndQuestionsAreTheCoresBoxes)
{
    tovel::camp::set_toolkit_menus(true);
    auto system = start(std::make_shared<test_facility_t>(false, true, false));
    // The null pointer argument carries just the type of box and is not read. The loop keeps the
    // last match among the system's nodes.
    auto box_of = [&]<class Box>(Box*) {
        std::shared_ptr<Box> found;
        for (const auto& node : system->owned())
            if (auto box = std::dynamic_pointer_cast<Box>(node))
                found = box;
        return found;
    };
    int closed = 0;
    ASSERT_TRUE(tovel::camp::show_notice(L"Saved.\r\n+Book", [&] { ++closed; }));
    EXPECT_EQ(ToplevelMenuCount(), 0);
    auto notice = box_of(static_cast<tovel::Interface::notice_msgbox_t*>(nullptr));
    ASSERT_TRUE(notice);
    ASSERT_TRUE(notice->menu);
    EXPECT_EQ(notice->menu->item_count(), 2);
    tovel::inputter::state_t state;
    state.accept_input = 1;
    menu2::CMenu2Item* item = nullptr;
    any::CAny* value = nullptr;
    bool handled = false;
    // The hook is called directly in place of a key press. Item and value are null, as closing the
    // notice needs neither.
    notice->menu->decide_hook(state, item, value, handled);
    EXPECT_EQ(closed, 1);
    // An empty notice shows nothing.
    EXPECT_FALSE(tovel::camp::show_notice(L""));

    // -1 stands for no answer yet, so a question that does not call back is told apart from a No.
    int yes = -1;
    ASSERT_TRUE(tovel::camp::ask_question(L"Return to the title?", L"Unsaved progress will be lost.",
                                          [&](bool answer) { yes = answer ? 1 : 0; }));
    EXPECT_EQ(ToplevelMenuCount(), 0);
    auto query = box_of(static_cast<tovel::Interface::query_msgbox_t*>(nullptr));
    ASSERT_TRUE(query);
    ASSERT_TRUE(query->menu);
    EXPECT_TRUE(query->yes_first);
    // Cancelling answers No, although Yes is the first row: the callback gets false and yes
    // becomes 0.
    query->menu->cancel_hook(state, item, value, handled);
    EXPECT_EQ(yes, 0);
}

// A key moves the toolkit grid's cursor, not the menu's: the menu's row follows the grid's, and
// the hover is asked again for the row now under the cursor, which Return then decides.
TEST_F(CampTest, TheGridCursorMovedByAKeyMovesTheMenuRowAndItsHover)
{
    tovel::camp::set_toolkit_menus(true);
    auto system = start(std::make_shared<test_facility_t>(false, true, false));
    auto menu = make_node<hover_log_menu_t>(*system, nullptr, L"m", false, std::vector<std::int32_t>{10, 11, 12});
    ASSERT_TRUE(menu->menu);
    menu2::CMenu2& grid = menu->menu->grid();
    // Hovers from making the menu are dropped, so the log holds just what the grid's moves cause.
    menu->hovered.clear();
    // A grid place is column, then row; this one is the last column of row 2. The menu takes over
    // row 2 and logs one hover with that row's value, 12.
    grid.SetCursor(menu2::GridT{grid.GetColumnCount() - 1, 2}, true);
    EXPECT_EQ(menu->cursor, 2);
    EXPECT_EQ(menu->hovered, std::vector<std::int32_t>{12});
    ASSERT_TRUE(menu->cursor_value());
    EXPECT_EQ(menu->cursor_value()->as_int(), 12);
    grid.SetCursor(menu2::GridT{grid.GetColumnCount() - 1, 1}, true);
    EXPECT_EQ(menu->cursor, 1);
    EXPECT_EQ(menu->hovered, (std::vector<std::int32_t>{12, 11}));
}

TEST_F(CampTest, SwitchPlayerReachesLiveListenersAndDropsExpiredOnes)
{
    auto system = start(std::make_shared<test_facility_t>(false, true, false));
    auto a = make_node<test_menu_t>(*system, nullptr, L"a", false);
    auto b = make_node<test_menu_t>(*system, nullptr, L"b", false);
    EXPECT_EQ(system->switch_listeners.size(), 2u);
    tovel::camp::remove_node(*a);
    // The listener list does not keep a menu alive. With the last strong reference gone, a's entry
    // has expired, and the notification drops it: two listeners become one.
    a.reset();
    tovel::camp::notify_switch_player(system.get(), 5);
    EXPECT_EQ(system->switch_listeners.size(), 1u);
}

TEST_F(CampTest, AdoptsTheScriptWithoutRaisingIt)
{
    fake_process_t script("Script");
    // The three flags tell whether the facility opens a first menu, whether the script is skipped,
    // and whether the battle is stepped. Here the script is to be stepped.
    auto system = start(std::make_shared<test_facility_t>(true, false, false));
    ASSERT_TRUE(camp_body());
    frame(0.02);
    frame(0.02);
    ASSERT_EQ(script.steps.size(), 2u);
    // The second frame is the one looked at. The script is stepped from within the camp while the
    // camp stays on top and active.
    EXPECT_FALSE(script.was_top[1]);
    EXPECT_TRUE(script.camp_active[1]);
    EXPECT_EQ(GetTopProcess(), camp_body());
    // The camp holds a reference to the adopted process, which is a local object here, so it has
    // to let go before the test ends.
    tovel::camp::release_camp();
}

TEST_F(CampTest, RaisesTheBattleOverAnInactiveCamp)
{
    fake_process_t battle("Battle");
    fake_process_t script("Script");
    auto system = start(std::make_shared<test_facility_t>(true, false, true));
    frame(0.02);
    frame(0.02);
    // Both processes are present, but with the battle flag set just the battle is stepped. During
    // that step it is on top and the camp is inactive.
    EXPECT_TRUE(script.steps.empty());
    ASSERT_EQ(battle.steps.size(), 2u);
    EXPECT_TRUE(battle.was_top[1]);
    EXPECT_FALSE(battle.camp_active[1]);
    // Restored afterwards.
    EXPECT_EQ(GetTopProcess(), camp_body());
    EXPECT_EQ(camp_body()->active, 1);
    tovel::camp::release_camp();
}

// The camp's menus stand over what they were opened from: each of its frames first draws the
// newest visible process beneath it, the battle, or the story scene while the battle is hidden.
TEST_F(CampTest, EachFrameDrawsTheSceneBeneathTheCampFirst)
{
    fake_process_t script("Script");
    // Made after the script and so above it, which makes the battle the one drawn. Once hidden it
    // is passed over and its count stays at 1.
    fake_process_t battle("Battle");
    auto system = start(std::make_shared<test_facility_t>(true, false, true));
    frame(0.02);
    EXPECT_EQ(battle.draws, 1);
    EXPECT_EQ(script.draws, 0);
    battle.visible = 0;
    frame(0.02);
    EXPECT_EQ(battle.draws, 1);
    EXPECT_EQ(script.draws, 1);
    tovel::camp::release_camp();
}

// From the first camp on, new frames and widget menus lie on a blur of what is behind them.
TEST_F(CampTest, TheFirstCampTurnsTheFrameBackdropsOn)
{
    // The switch is global and stays on. It is reset before the test, or an earlier camp could
    // make the check pass, and again at the end, so later tests start with it off.
    tovel::widget::reset_frame_backdrop_switch();
    // Making the camp facility is enough to turn the switch on; no camp is started here.
    auto camp = tovel::camp::make_camp(0);
    EXPECT_TRUE(tovel::widget::frame_backdrop_switch());
    camp.reset();
    EXPECT_TRUE(tovel::widget::frame_backdrop_switch()) << "the switch stays on for the run";
    tovel::widget::reset_frame_backdrop_switch();
}

TEST_F(CampTest, SkipScriptStepsNothing)
{
    fake_process_t script("Script");
    auto system = start(std::make_shared<test_facility_t>(true, true, false));
    frame(0.02);
    frame(0.02);
    EXPECT_TRUE(script.steps.empty());
    tovel::camp::release_camp();
}

TEST_F(CampTest, AnAdoptedProcessThatGoesIsForgotten)
{
    // On the heap because it ends by its reference count: the last release deletes it.
    auto* script = new fake_process_t("Script");
    auto system = start(std::make_shared<test_facility_t>(true, false, false));
    frame(0.02);
    EXPECT_EQ(script->steps.size(), 1u);
    // The camp keeps its own reference; the process leaves the list without being stepped again.
    script->Release();
    auto& list = process_list();
    // Taking it off the list by hand leaves the camp's reference as the last one. In the next
    // frame the camp finds the process missing and lets go, which destroys it.
    list.erase(std::find(list.begin(), list.end(), script));
    const int before = fake_process_t::destroyed;
    frame(0.02);
    EXPECT_EQ(fake_process_t::destroyed, before + 1);
    tovel::camp::release_camp();
}

TEST_F(CampTest, SkipInputNeverSpeedsTheCampUp)
{
    auto system = start(std::make_shared<test_facility_t>(true, true, false));
    EXPECT_EQ(system->skip_speed(), 1.0);
    tovel::camp::release_camp();
}

TEST_F(CampTest, ASecondStartReleasesTheFirst)
{
    // 11 and 22 show whose result was written. While the first camp runs Result is 0; the second
    // start releases it, and 11 appears.
    start(std::make_shared<test_facility_t>(true, true, false, 11));
    CProcess* first_body = camp_body();
    ASSERT_TRUE(first_body);
    EXPECT_EQ(Script::GetVar("Result"), 0);
    start(std::make_shared<test_facility_t>(true, true, false, 22));
    EXPECT_EQ(Script::GetVar("Result"), 11);
    ASSERT_TRUE(camp_body());
    tovel::camp::release_camp();
    EXPECT_EQ(Script::GetVar("Result"), 22);
    EXPECT_FALSE(camp_body());
    EXPECT_FALSE(tovel::camp::current_system());
}

TEST_F(CampTest, TheCampEndsWithItsLastMenu)
{
    auto facility = std::make_shared<test_facility_t>(true, true, false, 5);
    start(facility);
    facility.reset();
    frame(0.02);
    ASSERT_TRUE(camp_body());
    auto first = std::static_pointer_cast<test_facility_t>(tovel::camp::current_system()->facility)->first.lock();
    tovel::inputter::state_t state;
    // Cancelling closes the menu, but the camp's process is gone after the next frame. The local
    // pointer is dropped before that frame so that it does not hold the menu.
    first->cancel(state, false);
    first.reset();
    EXPECT_EQ(sounds.back(), L"se002");
    frame(0.02);
    EXPECT_FALSE(camp_body());
    EXPECT_EQ(Script::GetVar("Result"), 5);
}

TEST_F(CampTest, AFacilityWithoutAMenuPlaysRefusal)
{
    start(std::make_shared<test_facility_t>(false, true, false));
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), L"se003");
}

TEST_F(CampTest, TheShortcutFacilityOpensItsSlotsRow)
{
    tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(), std::make_shared<tovel::camp::shortcut_t>(3));
    auto menu = tovel::camp::focused_menu();
    ASSERT_TRUE(menu);
    // Ten slot rows and back; the cursor on the pressed slot.
    EXPECT_EQ(menu->rows.size(), 11u);
    EXPECT_EQ(menu->cursor, 3);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(CampTest, UnknownOpenerKindIsRefused)
{
    EXPECT_FALSE(tovel::camp::open_camp_facility(4, 0));
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
    EXPECT_FALSE(camp_body());
}

TEST_F(CampTest, GameDataResetReleasesTheCamp)
{
    tovel::camp::install_camp();
    start(std::make_shared<test_facility_t>(true, true, false, 9));
    ASSERT_TRUE(camp_body());
    tovel::data::reset_game_data();
    EXPECT_FALSE(camp_body());
    EXPECT_EQ(Script::GetVar("Result"), 9);
}

TEST_F(CampTest, ClosingTheMenuLayerPutsCampBackOnTop)
{
    auto system = start(std::make_shared<test_facility_t>(true, true, false));
    // A process made later goes on top of the camp. Opening the modal layer leaves that order;
    // closing it raises the camp.
    CProcess other("Script");
    ASSERT_EQ(GetTopProcess(), &other);
    tovel::host::notify_modal(true);
    EXPECT_EQ(GetTopProcess(), &other);
    tovel::host::notify_modal(false);
    EXPECT_EQ(GetTopProcess(), camp_body());
    tovel::camp::release_camp();
}

TEST_F(CampTest, EveryFacilityWritesItsResult)
{
    using namespace tovel::camp;
    // The shop's result has one bit for buying and one for selling: bought gives 1, sold 2, both
    // 3. The amount does not count, as three sold still give 2. make_camp(1) writes nothing, even
    // with a result of 2.
    struct case_t {
        const char* name;
        // A maker, not a finished facility, so each one is built when its turn comes and after the
        // one before it was released.
        std::function<std::shared_ptr<facilitator_t>()> make;
        std::int32_t expected; // -99: nothing written
    } cases[] = {
        {"shop untouched", [] { return std::make_shared<shop_t>(0); }, 0},
        {"shop bought", [] { auto s = std::make_shared<shop_t>(0); s->bought = 1; return s; }, 1},
        {"shop sold", [] { auto s = std::make_shared<shop_t>(2); s->sold = 3; return s; }, 2},
        {"shop both", [] { auto s = std::make_shared<shop_t>(0); s->bought = 1; s->sold = 1; return s; }, 3},
        {"refinery untouched", [] { return std::make_shared<refinery_t>(); }, 0},
        {"refinery refined", [] { auto r = std::make_shared<refinery_t>(); r->refined = 1; return r; }, 1},
        {"camp closed", [] { return make_camp(0); }, 0},
        {"camp save", [] { auto c = make_camp(0); c->result = 1; return c; }, 1},
        {"camp load", [] { auto c = make_camp(0); c->result = 2; return c; }, 2},
        {"camp leave", [] { auto c = make_camp(0); c->result = 3; return c; }, 3},
        {"camp with a flag", [] { auto c = make_camp(1); c->result = 2; return c; }, -99},
        {"storage", [] { return std::make_shared<storage_t>(); }, -99},
        {"delivery", [] { return std::make_shared<delivery_t>(); }, -99},
        {"barn", [] { return std::make_shared<barn_t>(L"bg"); }, -99},
        {"workshop", [] { return std::make_shared<workshop_t>(); }, -99},
        {"shortcut", [] { return std::make_shared<shortcut_t>(0); }, -99},
    };
    for (const auto& c : cases) {
        Script::SetVar("Result", -99);
        ASSERT_EQ(start_camp(std::make_shared<camp_io_t>(), c.make()), 1) << c.name;
        release_camp();
        EXPECT_EQ(Script::GetVar("Result"), c.expected) << c.name;
    }
}

TEST_F(CampTest, FacilityBytesAsTheSystemReadsThem)
{
    using namespace tovel::camp;
    // Made with 0 the camp skips the script and steps a battle; made with 1 it has both flags off,
    // so the script goes on beneath it.
    auto camp0 = make_camp(0);
    EXPECT_EQ(camp0->skip_script, 1);
    EXPECT_EQ(camp0->step_battle, 1);
    auto camp1 = make_camp(1);
    EXPECT_EQ(camp1->skip_script, 0);
    EXPECT_EQ(camp1->step_battle, 0);
    EXPECT_FALSE(camp0->is_plain_facility());
    EXPECT_TRUE(std::make_shared<refinery_t>()->skip_script);
    shortcut_t shortcut(2);
    // With these flags the shortcut's camp would step the script. The test over a battle further
    // down shows its opener changing that.
    EXPECT_EQ(shortcut.skip_script, 0);
    EXPECT_EQ(shortcut.step_battle, 0);
}

TEST_F(CampTest, CommandRowsOfEachFacility)
{
    using namespace tovel::camp;
    struct row_t {
        std::int32_t id;
        bool enabled;
        std::uint32_t colour;
        bool operator==(const row_t&) const = default;
    };
    auto rows_of = [](command_facilitator_t& f) {
        std::vector<row_t> rows;
        // The interface and the request live for this one call, so a facility must not keep the
        // pointer it is given.
        camp_io_t io;
        command_request_t request{&io, false, [&rows](std::int32_t id, bool enabled, std::uint32_t colour) {
                                      rows.push_back({id, enabled, colour});
                                  }};
        f.add_commands(request);
        return rows;
    };
    const std::uint32_t w = row_white, y = row_yellow;
    // With saving on the camp lists row 41. Loading is off, which keeps row 40 in the list but
    // disabled.
    SystemFlag(kSaveEnable) = 1;
    SystemFlag(kLoadEnable) = 0;
    auto camp = make_camp(0);
    EXPECT_EQ(rows_of(*camp), (std::vector<row_t>{{34, true, w}, {69, true, w}, {41, true, w}, {40, false, w}, {43, true, w}}));
    // The rows special to a facility come first in yellow; the shared ones, 35 and 43, end the
    // list in white. The barn has 75 in place of 35.
    shop_t shop0(0), shop2(2);
    EXPECT_EQ(rows_of(shop0), (std::vector<row_t>{{45, true, y}, {46, true, y}, {35, true, w}, {43, true, w}}));
    EXPECT_EQ(rows_of(shop2), (std::vector<row_t>{{53, true, y}, {35, true, w}, {43, true, w}}));
    refinery_t refinery;
    EXPECT_EQ(rows_of(refinery), (std::vector<row_t>{{44, true, y}, {46, true, y}, {35, true, w}, {43, true, w}}));
    storage_t storage;
    EXPECT_EQ(rows_of(storage), (std::vector<row_t>{{47, true, y}, {48, true, y}, {35, true, w}, {43, true, w}}));
    delivery_t delivery;
    EXPECT_EQ(rows_of(delivery), (std::vector<row_t>{{49, true, y}, {35, true, w}, {43, true, w}}));
    barn_t barn(nullptr);
    EXPECT_EQ(rows_of(barn), (std::vector<row_t>{{54, true, y}, {56, true, y}, {61, true, y}, {75, true, w}, {43, true, w}}));
    workshop_t workshop;
    EXPECT_EQ(rows_of(workshop), (std::vector<row_t>{{92, true, y}, {93, true, y}, {94, true, y}, {35, true, w}, {43, true, w}}));
    // The flag is global and would carry over to later tests.
    SystemFlag(kSaveEnable) = 0;
}

namespace {
// The battle's side of the interface as far as these tests need it.
class battle_io_t : public tovel::camp::camp_io_t {
public:
    bool is_battle() const override { return true; }
    bool get_battle_flag() override { return true; }
    bool is_player_free() override { return false; }
};
int g_battle_ios_made = 0;
tovel::camp::io_ptr make_test_battle_io()
{
    // Counts the interfaces made, so a test can see that a start makes one and a refusal none.
    ++g_battle_ios_made;
    return std::make_shared<battle_io_t>();
}
} // namespace

TEST_F(CampTest, DuringABattleTheCampTakesTheBattlesInterface)
{
    tovel::camp::battle_io_maker() = &make_test_battle_io;
    g_battle_ios_made = 0;
    ASSERT_TRUE(tovel::camp::run_with_io(std::make_shared<test_facility_t>(true, false, true)));
    auto system = tovel::camp::current_system();
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->io->is_battle());
    EXPECT_EQ(g_battle_ios_made, 1);
    // The battle's opener: one interface a start, refusals for other kinds.
    tovel::camp::install_camp();
    // Kind 3 is refused without an interface being made: the count is 2, not 3, after the start
    // that follows.
    EXPECT_FALSE(tovel::camp::battle_hooks().open_camp_facility(3, 0));
    EXPECT_EQ(sounds.back(), L"se003");
    EXPECT_TRUE(tovel::camp::battle_hooks().open_camp_facility(1, 0));
    EXPECT_EQ(g_battle_ios_made, 2);
    EXPECT_TRUE(tovel::camp::current_system()->io->is_battle());
    tovel::camp::release_camp();
    // Put back to null, or the camps of later tests could start over a battle.
    tovel::camp::battle_io_maker() = nullptr;
}

// The battle's shortcut key opens the shortcut's camp over the running battle, above the script
// that waits for the battle's end: the camp steps the battle, raised, and never the script (whose
// step would run the camp again from inside its own step, and go on past the battle).
TEST_F(CampTest, TheShortcutsCampOverABattleStepsTheBattleAndNotTheScript)
{
    tovel::camp::battle_io_maker() = &make_test_battle_io;
    fake_process_t script("Script");
    fake_process_t battle("Battle");
    tovel::camp::install_camp();
    // 10 opens the shortcut facility, whose own flags step no battle. The battle's opener sets
    // them for it, so the battle gets both steps and the script none.
    ASSERT_TRUE(tovel::camp::battle_hooks().open_camp_facility(10, 0));
    ASSERT_TRUE(camp_body());
    ASSERT_TRUE(tovel::camp::focused_menu()) << "no shortcuts menu";
    frame(0.02);
    frame(0.02);
    EXPECT_TRUE(script.steps.empty()) << "the script beneath the battle was stepped by the camp";
    ASSERT_EQ(battle.steps.size(), 2u);
    EXPECT_TRUE(battle.was_top[1]);
    EXPECT_EQ(GetTopProcess(), camp_body());
    tovel::camp::release_camp();
    // Without a battle the shortcut's camp keeps its own bytes.
    tovel::camp::battle_io_maker() = nullptr;
    ASSERT_TRUE(tovel::camp::open_camp_facility(10, 0));
    EXPECT_EQ(tovel::camp::current_system()->facility->step_battle, 0);
    tovel::camp::release_camp();
}

TEST_F(CampTest, CampCommandsOverABattle)
{
    using namespace tovel::camp;
    battle_io_t io;
    std::vector<std::pair<std::int32_t, bool>> rows;
    command_request_t request{&io, false, [&rows](std::int32_t id, bool enabled, std::uint32_t) {
                                  rows.push_back({id, enabled});
                              }};
    // With saving off row 42 stands disabled where 41 was, and over a battle no row 40 is listed.
    SystemFlag(kSaveEnable) = 0;
    auto camp = make_camp(0);
    camp->add_commands(request);
    // Nothing underfoot: 36 is listed disabled; the battle flag greys 38 and 60; no saving: 42.
    EXPECT_EQ(rows, (std::vector<std::pair<std::int32_t, bool>>{
                        {34, true}, {36, false}, {37, true}, {38, false}, {60, false}, {69, true}, {42, false}, {43, true}}));
    EXPECT_EQ(camp->underfoot(), nullptr);
}

namespace {

// What opens for a row of a scrolled list stands beside the row the player sees: the parent's
// cursor counted from its first shown row, not from its first row.
TEST_F(CampTest, AMenuOpenedForARowOfAScrolledListStandsBesideTheShownRow)
{
    tovel::camp::set_toolkit_menus(true);
    auto system = start(std::make_shared<test_facility_t>(false, true, false));
    std::vector<std::int32_t> results(30);
    for (std::int32_t i = 0; i < 30; ++i)
        results[std::size_t(i)] = 100 + i;
    auto list = make_node<test_menu_t>(*system, nullptr, L"list", false, results);
    ASSERT_TRUE(list && list->menu);
    list->layout.x = 300;
    list->layout.y = 100;
    list->layout.width = 200;
    menu2::CMenu2& grid = list->menu->grid();
    // A fixed row height of 20 lets places be worked out: the lower edge of row 14 is 100 + 15 x
    // 20 = 400, and 493 is 7 short of the right edge, 300 + 200.
    grid.SetFixedCellSize(200, 20);
    grid.SetCursor(menu2::GridT{grid.GetColumnCount() - 1, 14}, true);
    ASSERT_EQ(list->cursor, 14);
    auto child = make_node<test_menu_t>(*system, list.get(), L"child", false);
    ASSERT_TRUE(child);
    // Not scrolled: the row's own place.
    grid.SetScroll(0, 0);
    EXPECT_EQ(tovel::camp::visible_cursor_row(*list), 14);
    EXPECT_EQ(tovel::camp::anchor_below_cursor(*child), (std::pair<std::int32_t, std::int32_t>{493, 100 + 20 * 15}));
    // Scrolled by ten rows: the fifth shown row.
    grid.SetScroll(0, 200);
    // 200 pixels are ten rows, so row 14 shows as row 4 and the child stands at 100 + 5 x 20 =
    // 200.
    ASSERT_EQ(tovel::camp::visible_cursor_row(*list), 4) << "the list did not scroll";
    EXPECT_EQ(tovel::camp::anchor_below_cursor(*child), (std::pair<std::int32_t, std::int32_t>{493, 100 + 20 * 5}));
}

} // namespace
