// The lower menu over what lies underfoot: its rows by the kind of the thing and the data
// interface's tests, grey rows in the camp, battle actions that close the chain, the tool and
// swap rows that open their lists, and a refused action's notice.
#include "camp/menus/lower_menu.h"
#include "item_menu_support.h"

using namespace camp_test;
using tovel::camp::io_t;
using tovel::camp::lower_menu_t;

namespace {

// The recorded calls print ids in decimal, so 0x0A000002 appears in the expected strings as
// 167772162 and 0x0A000003 as 167772163.
constexpr std::int32_t herb_id = 0x0A000001;
constexpr std::int32_t scroll_id = 0x0A000002;
constexpr std::int32_t lens_id = 0x0A000003;
constexpr std::int32_t sword_id = 0x21000201;

// Puts one of four records on the io's floor and opens the menu through the underfoot command, 36,
// so the tests take the same way in as a player's choice. `command` is kept as a member so that a
// test can see whether an action closed the whole chain.
class LowerMenu : public ItemMenuTest {
protected:
    std::wstring scratch_name() const override { return L"camp_lower"; }
    void SetUp() override
    {
        ItemMenuTest::SetUp();
        // Written before the lookups below, which return pointers to records in this table.
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{data_test::plain_item(herb_id, 9),
                                                                   tool_record(scroll_id, 2), tool_record(lens_id, 1),
                                                                   data_test::equipment(sword_id, 7)});
        // Each text has four strings. The last is the notice for a refusal: a refused 90 shows
        // "cannot".
        write_texts(L"btTextSystem", {{0, {{91, {"Swap", "", "", "no swap"}}, {90, {"Pick up", "", "", "cannot"}}}}});
        herb = tovel::tables::btUnit.find(herb_id);
        scroll = tovel::tables::btUnit.find(scroll_id);
        lens = tovel::tables::btUnit.find(lens_id);
        sword = tovel::tables::btUnit.find(sword_id);
        auto& bag = tovel::data::bag().edit();
        bag.limit = 10;
        // The bag's one entry is unidentified, which gives the appraise list something it can act
        // on.
        bag.entries = {stack_entry(herb, 1, tovel::data::item_unidentified)};
    }
    // The lower menu over the io's floor, from a command menu listing the underfoot command.
    std::shared_ptr<lower_menu_t> lower(std::shared_ptr<recording_io_t> io)
    {
        command = open(std::make_shared<list_facility_t>(std::vector<std::int32_t>{36, 43}), io);
        if (!command)
            return {};
        // Null when the decision leaves the focus on some other menu, for example when nothing
        // lies underfoot and the command menu keeps it.
        return std::dynamic_pointer_cast<lower_menu_t>(decide(row_of(*command, 36)));
    }
    static std::vector<std::int32_t> values(const tovel::camp::menu_node_t& menu)
    {
        std::vector<std::int32_t> out;
        for (const auto& r : menu.rows)
            out.push_back(tovel::camp::row_id(r.value));
        return out;
    }

    const tovel::info::unitinf_t *herb = nullptr, *scroll = nullptr, *lens = nullptr, *sword = nullptr;
    std::shared_ptr<tovel::camp::menu_node_t> command;
};

} // namespace

TEST_F(LowerMenu, RowsByWhatLiesUnderfoot)
{
    struct case_t {
        const char* name;
        bool battle;
        tovel::data::item_t item;
        // Zero means no floor object. In the last case the item is left empty instead, so the menu
        // is built from the object alone and has the single row 97.
        std::int32_t object;
        std::vector<std::int32_t> rows;
        bool keep_on_switch;
    } cases[] = {
        {"a usable item", true, stack_entry(scroll, 1), 0, {83, 86, 88, 87, 90, 91}, true},
        {"an item of kind 6 has no use row", true, stack_entry(herb, 1), 0, {86, 88, 87, 90, 91}, true},
        {"equipment", true, gear_entry(sword, 0), 0, {84, 86, 88, 87, 90, 91}, false},
        {"in the camp every row but back is grey", false, stack_entry(scroll, 1), 0, {-83, -86, -88, -87, -90, -91, 43}, true},
        {"a floor object", true, {}, 0x01000001, {97}, true},
    };
    for (const auto& c : cases) {
        auto io = std::make_shared<recording_io_t>();
        io->battle = c.battle;
        // `yes` is the io's answer to the tests a row depends on. Outside battle it is false here,
        // and the rows come out grey except for back.
        io->yes = c.battle;
        io->floor.item = c.item;
        if (c.object)
            io->floor.objects.push_back({1, c.object, 3});
        auto menu = lower(io);
        ASSERT_TRUE(menu) << c.name;
        EXPECT_EQ(values(*menu), c.rows) << c.name;
        // Over a battle back is the close button; in the camp the last row.
        EXPECT_EQ(menu->close_button, c.battle ? std::optional<std::int32_t>(43) : std::nullopt) << c.name;
        EXPECT_EQ(menu->keep_on_switch, c.keep_on_switch) << c.name;
        EXPECT_EQ(menu->captions.size(), 1u) << c.name;
        tovel::camp::release_camp();
    }
}

TEST_F(LowerMenu, NothingUnderfootBuzzes)
{
    auto command_menu = open(std::make_shared<list_facility_t>(std::vector<std::int32_t>{36}),
                             std::make_shared<recording_io_t>());
    ASSERT_TRUE(command_menu);
    sounds.clear();
    // The command menu keeps the focus: no lower menu opens, and the buzz is the one sign that the
    // choice was taken.
    EXPECT_EQ(decide(row_of(*command_menu, 36)), command_menu);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
}

TEST_F(LowerMenu, BattleActionsCloseTheChain)
{
    // The last number of use_underfoot_item_as is the mode, and it does not follow the order of
    // the rows: 86 gives 0, 88 gives 2 and 87 gives 1. Plain use, 83, passes the item's id instead
    // and is the one row here that plays a sound.
    struct case_t {
        std::int32_t row;
        const char* call;
        bool sound;
    } cases[] = {
        {83, "use_underfoot_item 167772162 0 0", true},
        {86, "use_underfoot_item_as 0", false},
        {88, "use_underfoot_item_as 2", false},
        {87, "use_underfoot_item_as 1", false},
        {90, "pick_up_underfoot", false},
    };
    for (const auto& c : cases) {
        auto io = std::make_shared<recording_io_t>();
        io->floor.item = stack_entry(scroll, 1);
        auto menu = lower(io);
        ASSERT_TRUE(menu) << c.row;
        sounds.clear();
        decide(row_of(*menu, c.row));
        EXPECT_EQ(io->calls, std::vector<std::string>{c.call}) << c.row;
        EXPECT_EQ(sounds, c.sound ? std::vector<std::wstring>{L"se001"} : std::vector<std::wstring>{}) << c.row;
        EXPECT_FALSE(command->owned()) << "result 6 closes every menu";
        tovel::camp::release_camp();
    }
}

TEST_F(LowerMenu, ARefusedActionBuzzesAndShowsItsNotice)
{
    auto io = std::make_shared<recording_io_t>();
    io->answer = io_t::refused;
    io->floor.item = stack_entry(scroll, 1);
    auto menu = lower(io);
    ASSERT_TRUE(menu);
    sounds.clear();
    decide(row_of(*menu, 90));
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
    // ASSERT, because the next line reads the first box and there would be none to read if the
    // notice failed to appear.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"cannot");
    EXPECT_TRUE(menu->owned());
}

// The battle's step after an accepted action runs once per action that did not refuse, with
// (true, false, false), before the chain closes; a refusal does not run it, and nothing runs
// once the battle has taken its step away.
TEST_F(LowerMenu, TheBattlesStepFollowsEveryAcceptedAction)
{
    struct case_t {
        const char* name;
        io_t::result_id answer;
        bool installed;
        std::vector<std::string> steps;
    } cases[] = {
        {"an accepted action", io_t::close_all, true, {"step 1 0 0 menus open"}},
        {"an action that stays", io_t::stay, true, {"step 1 0 0 menus open"}},
        {"a refused action", io_t::refused, true, {}},
        {"no step installed", io_t::close_all, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> steps;
        // Weak, so that the step can look at the menu without keeping it alive. It is captured by
        // reference and filled in once the menu is open, which is after the step was installed.
        std::weak_ptr<tovel::camp::menu_node_t> seen;
        if (c.installed)
            tovel::camp::set_after_menu_action([&steps, &seen](bool a, bool b, bool d) {
                // The text records whether the lower menu is still owned at the moment the step
                // runs. A step that came after the chain had closed would read "menus closed" and
                // fail the comparison.
                steps.push_back(std::string("step ") + (a ? "1" : "0") + (b ? " 1" : " 0") + (d ? " 1" : " 0") +
                                (seen.lock() && seen.lock()->owned() ? " menus open" : " menus closed"));
            });
        auto io = std::make_shared<recording_io_t>();
        io->answer = c.answer;
        io->floor.item = stack_entry(scroll, 1);
        auto menu = lower(io);
        ASSERT_TRUE(menu) << c.name;
        seen = menu;
        decide(row_of(*menu, 90));
        EXPECT_EQ(steps, c.steps) << c.name;
        // The step refers to locals of this pass, so it is removed before they are destroyed.
        // Running it afterwards returns false, which shows that none is installed.
        tovel::camp::set_after_menu_action(nullptr);
        EXPECT_FALSE(tovel::camp::run_after_menu_action(true, false, false)) << c.name;
        tovel::camp::release_camp();
    }
}

TEST_F(LowerMenu, ATargetToolOpensItsMenuAndUsesTheCopy)
{
    auto io = std::make_shared<recording_io_t>();
    io->floor.item = stack_entry(lens, 1);
    auto menu = lower(io);
    ASSERT_TRUE(menu);
    auto list = std::dynamic_pointer_cast<tovel::camp::itemlike_menu_t>(decide(row_of(*menu, 83)));
    ASSERT_TRUE(list) << "the appraise list over the bag";
    // Deciding the use row of a tool that needs a target must not act yet: the io hears nothing
    // until an entry has been chosen.
    EXPECT_TRUE(io->calls.empty());
    const std::size_t herb_row = data_row(*list, 0);
    // data_row answers -1 when the entry has no row, and indexing the rows with that would read
    // far out of range.
    ASSERT_NE(herb_row, std::size_t(-1));
    EXPECT_TRUE(list->rows[herb_row].enabled) << "an unidentified entry can be appraised";
    decide(herb_row);
    // The id is the tool's, not that of the bag entry chosen. The second number is -1, where plain
    // use of the scroll passes 0.
    EXPECT_EQ(io->calls, std::vector<std::string>{"use_underfoot_item 167772163 -1 0"});
    EXPECT_FALSE(command->owned());
}

TEST_F(LowerMenu, AChangeOfPlayerRebuildsOnlyAnEquipmentMenu)
{
    for (const bool equipment : {false, true}) {
        auto io = std::make_shared<recording_io_t>();
        io->floor.item = equipment ? gear_entry(sword, 0) : stack_entry(scroll, 1);
        auto menu = lower(io);
        ASSERT_TRUE(menu);
        // Emptied by hand so that a rebuild can be seen: if the switch rebuilds the menu the rows
        // are back, otherwise the list stays empty. The outcome matches keep_on_switch, which is
        // false for equipment and true for the scroll.
        menu->rows.clear();
        menu->on_switch_player(0);
        EXPECT_EQ(!menu->rows.empty(), equipment) << "a rebuild fills the rows again";
        tovel::camp::release_camp();
    }
}
