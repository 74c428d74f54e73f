// The target menus of tools: which bag rows each one offers, the extra tool's refine in the camp
// with its preview, finding a bag tool again after the bag changed under the menu, the transfer
// over a battle, and refusals that change nothing.
#include "camp/core/facility.h"
#include "camp/menus/tool_target.h"
#include "data/item_names.h"
#include "item_menu_support.h"

#include <tuple>

using namespace camp_test;
using tovel::camp::io_t;
using tovel::camp::tool_ref_t;

namespace {

constexpr std::int32_t herb_id = 0x0A000001;
constexpr std::int32_t lens_id = 0x0A000003;
constexpr std::int32_t whetstone_id = 0x0A000004;
constexpr std::int32_t charm_id = 0x0A000005;
constexpr std::int32_t sword_id = 0x21000201;
constexpr std::int32_t mail_id = 0x21000301;

// Shares one table of tools and targets and a way to open a target menu for any bag tool. The
// tests pass the tool's id together with its bag index, as the menus need both to find the tool
// again.
class ToolTarget : public ItemMenuTest {
protected:
    std::wstring scratch_name() const override { return L"camp_tools"; }
    void SetUp() override
    {
        ItemMenuTest::SetUp();
        write_config({{10, 5}});
        // The numbers given to the tools are their use kinds: 1 for the lens, 4 for the whetstone
        // and 6 for the charm. Tests hand the same number to tool_menu. The sword's 7 and the
        // mail's 8 are the article kinds that part weapons from armour.
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{
                                   data_test::plain_item(herb_id, 9), tool_record(lens_id, 1),
                                   tool_record(whetstone_id, 4), tool_record(charm_id, 6),
                                   data_test::equipment(sword_id, 7), data_test::equipment(mail_id, 8)});
        // The whetstone raises a weapon's refine value by 2.
        write_table(L"btSkill", std::vector<tovel::info::skillinf_t>{effect_skill(whetstone_id, 14, 2, 7)});
        // Taken after the table is written, as these point to its records.
        herb = tovel::tables::btUnit.find(herb_id);
        lens = tovel::tables::btUnit.find(lens_id);
        whetstone = tovel::tables::btUnit.find(whetstone_id);
        charm = tovel::tables::btUnit.find(charm_id);
        sword = tovel::tables::btUnit.find(sword_id);
        mail = tovel::tables::btUnit.find(mail_id);
    }
    // Sets the whole bag, but of the storage just the limit, which gives a transfer room. The test
    // of a full storage lowers that limit again after this call.
    void bag_of(std::vector<tovel::data::item_t> entries)
    {
        auto& bag = tovel::data::bag().edit();
        bag.limit = 20;
        bag.entries = std::move(entries);
        tovel::data::storage().edit().limit = 20;
    }
    // The target menu of a bag tool (id, index) over a command menu.
    std::shared_ptr<tovel::camp::itemlike_menu_t> tool_menu(std::int32_t use_kind, std::int32_t id, std::int32_t index,
                                                            tovel::camp::io_ptr io = nullptr)
    {
        // Command 34 is there to give the target menu a parent. The tool menu is opened on it
        // directly, without going through the item list and its actions.
        auto command = open(std::make_shared<list_facility_t>(std::vector<std::int32_t>{34}), io);
        if (!command)
            return {};
        // Stands in for the key press that would normally open the menu.
        tovel::inputter::state_t state;
        state.accept_input = 1;
        return tovel::camp::open_tool_menu(*command, state, use_kind, tool_ref_t{id, index, nullptr}, false);
    }
    // Gives one value for each bag entry, in bag order, so an expected list can be read against
    // the call to bag_of. The checked at() throws for a row number outside the menu and does not
    // read past its rows.
    std::vector<bool> enabled_rows(const tovel::camp::menu_node_t& menu)
    {
        std::vector<bool> out;
        for (std::int32_t i = 0; i < std::int32_t(tovel::data::bag().get().entries.size()); ++i)
            out.push_back(menu.rows.at(data_row(menu, i)).enabled);
        return out;
    }
    const std::vector<tovel::data::item_t>& bag() { return tovel::data::bag().get().entries; }

    const tovel::info::unitinf_t *herb = nullptr, *lens = nullptr, *whetstone = nullptr, *charm = nullptr,
                                 *sword = nullptr, *mail = nullptr;
};

} // namespace

TEST_F(ToolTarget, EachMenuOffersItsTargets)
{
    // By index: 0 lens, 1 unidentified herb, 2 sword at level 0, 3 sword at level 4, 4 mail, 5
    // whetstone, 6 two charms. The tool_index values and the expected lists below depend on this
    // order.
    bag_of({stack_entry(lens, 1), stack_entry(herb, 1, tovel::data::item_unidentified), gear_entry(sword, 0),
            gear_entry(sword, 4), gear_entry(mail, 0), stack_entry(whetstone, 1), stack_entry(charm, 2)});
    struct case_t {
        const char* name;
        std::int32_t use_kind, tool_id, tool_index;
        bool battle;
        std::vector<bool> enabled;
    } cases[] = {
        {"appraise: unidentified entries", 1, lens_id, 0, false, {false, true, false, false, false, false, false}},
        // Only weapons below the limit (the raise then stops at the limit); armour is of another kind.
        {"extra: weapons that can rise", 4, whetstone_id, 5, false, {false, false, true, true, false, false, false}},
        {"transfer: grey in the camp", 6, charm_id, 6, false, {false, false, false, false, false, false, false}},
        // The charm's own stack of two can send one of itself; the unidentified herb cannot go.
        {"transfer: over a battle", 6, charm_id, 6, true, {true, false, true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        auto io = std::make_shared<recording_io_t>();
        // The two transfer cases differ in this flag alone: the same bag and charm offer nothing
        // in the camp and six of seven entries over a battle.
        io->battle = c.battle;
        auto menu = tool_menu(c.use_kind, c.tool_id, c.tool_index, io);
        ASSERT_TRUE(menu) << c.name;
        EXPECT_EQ(enabled_rows(*menu), c.enabled) << c.name;
        tovel::camp::release_camp();
    }
}

TEST_F(ToolTarget, TheExtraToolRefinesInTheCampAndIsUsedUp)
{
    // Two whetstones, so that using one leaves a stack whose count can be checked.
    bag_of({gear_entry(sword, 1), stack_entry(whetstone, 2)});
    auto menu = tool_menu(4, whetstone_id, 1);
    ASSERT_TRUE(menu);
    const std::size_t row = data_row(*menu, 0);
    // The description previews the raise of 2.
    const auto* body = tovel::camp::row_value(menu->rows[row].value);
    ASSERT_TRUE(body && body->data);
    // Starts from a value that is not the expected one, which proves that describe_mode wrote its
    // answer. A raise of 2 comes back as -2.
    std::int32_t mode = 3;
    body->data->describe_mode(mode);
    EXPECT_EQ(mode, -2);
    sounds.clear();
    decide(row);
    // Level 1 plus the whetstone's 2 gives 3. The change is made by the camp itself, without a
    // battle.
    EXPECT_EQ(bag()[0].level, 3);
    EXPECT_EQ(bag()[1].count, 1) << "one whetstone used";
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se001"});
}

TEST_F(ToolTarget, ABagToolIsFoundAgainAfterTheBagShortened)
{
    // The whetstone stands at index 2, the number the menu is opened with and which goes stale
    // below.
    bag_of({stack_entry(herb, 1), gear_entry(sword, 0), stack_entry(whetstone, 1)});
    auto menu = tool_menu(4, whetstone_id, 2);
    ASSERT_TRUE(menu);
    // The herb leaves the bag while the menu is open: the sword now stands at index 0 and the
    // whetstone at index 1, before the index the menu was opened with.
    tovel::data::bag().edit().entries.erase(tovel::data::bag().edit().entries.begin());
    // The menu's rows were built for the old bag, so a row's data is made by hand: target 0, where
    // the sword now stands, with a tool reference that still says 2. That index lies past the end
    // of the two remaining entries, so only the id can lead to the whetstone.
    auto moved = std::make_unique<tovel::camp::extra_menu_t::data_t>(*tovel::camp::current_system(), 0,
                                                                     tool_ref_t{whetstone_id, 2, nullptr});
    tovel::inputter::state_t state;
    // Confirming is called directly, so its result can be read: the menus close down to the one
    // above the command.
    EXPECT_EQ(moved->confirm(*menu, state), io_t::close_to_above_command);
    ASSERT_EQ(bag().size(), 1u) << "the whetstone found at its new index and used up";
    // The sword and not another entry was raised, from 0 to 2.
    EXPECT_EQ(bag()[0].level, 2);
}

TEST_F(ToolTarget, WithoutItsToolNothingChanges)
{
    bag_of({gear_entry(sword, 0), stack_entry(whetstone, 1)});
    auto menu = tool_menu(4, whetstone_id, 1);
    ASSERT_TRUE(menu);
    // The row is noted while the bag is still whole, since data_row works from the menu as it was
    // opened.
    const std::size_t row = data_row(*menu, 0);
    // Takes the whetstone away under the open menu. A search by id now finds nothing, so the
    // decision must be refused before the sword is touched.
    tovel::data::bag().edit().entries.pop_back();
    sounds.clear();
    decide(row);
    EXPECT_EQ(bag()[0].level, 0);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
}

TEST_F(ToolTarget, AToolThatCannotBeUsedHereLeavesTheTargetAlone)
{
    // The lens cannot be used in the camp: appraising waits for a use that would happen.
    bag_of({stack_entry(lens, 1), stack_entry(herb, 1, tovel::data::item_unidentified)});
    auto menu = tool_menu(1, lens_id, 0);
    ASSERT_TRUE(menu);
    sounds.clear();
    // The unidentified herb is a proper target, so the refusal comes from the lens and not from
    // the row.
    decide(data_row(*menu, 1));
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
    EXPECT_EQ(bag().size(), 2u);
    // The lens must not be spent on a use that did not happen.
    EXPECT_EQ(bag()[0].count, 1);
}

TEST_F(ToolTarget, TransferOverABattleMovesOneAndUsesTheToolAtItsNewIndex)
{
    // The last herb lies before the charm: when it leaves, the charm moves up by one.
    bag_of({stack_entry(herb, 1), stack_entry(charm, 1)});
    // The recorder answers close_all to the use of the tool and so stands for a battle that
    // accepts it.
    auto io = std::make_shared<recording_io_t>();
    io->answer = io_t::close_all;
    // Gives the active player a recognisable id that the tag is checked against further down.
    tovel::data::set_signed_value(tovel::data::active_player_id, 0x01000007);
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> tags;
    // Copies what the menu reports for each article it sends. The hook holds a reference to the
    // local vector, so it is removed again once the decision is done.
    tovel::camp::set_tool_item_tag([&tags](std::int32_t unit, std::int32_t tool, const tovel::data::item_t& entry) {
        tags.emplace_back(unit, tool, entry.id);
    });
    auto menu = tool_menu(6, charm_id, 1, io);
    ASSERT_TRUE(menu);
    decide(data_row(*menu, 0));
    tovel::camp::set_tool_item_tag(nullptr);
    // The charm was opened at index 1. Once the herb has left it stands at 0, and the recorded use
    // begins with that 0.
    EXPECT_EQ(io->calls, std::vector<std::string>{"use_in_camp 0 -1 0"});
    // The tool's battle messages of the player name the herb that went.
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(std::get<0>(tags[0]), 0x01000007);
    EXPECT_EQ(std::get<1>(tags[0]), charm_id);
    EXPECT_EQ(std::get<2>(tags[0]), herb_id);
    ASSERT_EQ(tovel::data::storage().get().entries.size(), 1u);
    EXPECT_EQ(tovel::data::storage().get().entries[0].id, herb_id);
    // The recorder notes the use without consuming anything, so the charm is still in the bag and
    // shows that the herb alone was moved.
    ASSERT_EQ(bag().size(), 1u);
    EXPECT_EQ(bag()[0].id, charm_id);
}

TEST_F(ToolTarget, TransferIntoAFullStorageShowsTheNotice)
{
    bag_of({gear_entry(sword, 0), stack_entry(charm, 1)});
    // A limit of 0 makes even an empty storage full.
    tovel::data::storage().edit().limit = 0;
    auto io = std::make_shared<recording_io_t>();
    auto menu = tool_menu(6, charm_id, 1, io);
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->rows[data_row(*menu, 0)].enabled) << "a full storage is still offered";
    decide(data_row(*menu, 0));
    // The notice is the sole call: the charm is not used when the article cannot be sent, and the
    // sword stays where it is.
    EXPECT_EQ(io->calls, std::vector<std::string>{"show_notice 0 177"});
    EXPECT_EQ(bag().size(), 2u);
}

TEST(CampToolTarget, DisabledNamesDarkenTheirColourTags)
{
    // In a colour tag each hex digit drops to about half: f becomes 8, a and 9 become 5, 2 becomes
    // 1. Tags of six and of four digits are both darkened. The closing [], the {02} and brackets
    // around anything but hex digits pass through unchanged.
    struct case_t {
        const wchar_t *in, *out;
    } cases[] = {
        {L"[ffffff]Sword[]", L"[888888]Sword[]"},
        {L"{02}[29aF]x", L"{02}[1558]x"},
        {L"[not]a tag", L"[not]a tag"},
        {L"plain", L"plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tovel::camp::darken_colour_tags(c.in), c.out);
}

TEST_F(ToolTarget, ClosingATargetMenuGivesTheFocusBackToTheActionMenu)
{
    // The unidentified herb gives the lens something to appraise, so its action row can lead on to
    // a target menu.
    bag_of({stack_entry(lens, 1), stack_entry(herb, 1, tovel::data::item_unidentified)});
    auto io = std::make_shared<recording_io_t>();
    auto command = open(std::make_shared<list_facility_t>(std::vector<std::int32_t>{34}), io);
    ASSERT_TRUE(command);
    auto list = decide(row_of(*command, 34));
    ASSERT_TRUE(list);
    auto actions = decide(data_row(*list, 0));
    // decide returns the menu it started from when a row opens nothing, so being non-null is not
    // enough and the result must also differ from the list.
    ASSERT_TRUE(actions && actions != list);
    // Row 83 of the action menu opens the targets. Here the whole chain is walked by decisions,
    // because the focus has to return along it.
    auto targets = decide(row_of(*actions, 83));
    ASSERT_TRUE(std::dynamic_pointer_cast<tovel::camp::itemlike_menu_t>(targets));
    ASSERT_NE(targets, actions);
    tovel::inputter::state_t state;
    targets->cancel(state, false);
    // One frame is run after the cancel so that the closing takes effect before ownership is
    // checked.
    frame(1.0 / 60.0);
    EXPECT_FALSE(targets->owned());
    // Drops the test's own reference as well, so the closed menu is not kept alive while the focus
    // is read.
    targets.reset();
    EXPECT_EQ(tovel::camp::focused_menu(), actions);
}
