// The storage's lists on a small bag and storage: one article a confirmation, the whole stack as
// far as it fits with Ctrl, refusals that leave both containers as they were, the captions and
// count headers, and the swap list over a battle.
#include "camp/core/facility.h"
#include "camp/menus/lower_menu.h"
#include "camp/menus/storage_menus.h"
#include "item_menu_support.h"

using namespace camp_test;
using tovel::camp::io_t;

namespace {

constexpr std::int32_t herb_id = 0x0A000001;
constexpr std::int32_t sword_id = 0x21000201;

// Gives the tests one article that stacks and one that does not, and lets each test set both
// containers from scratch. Moves are then judged by counts for the herb and by levels for the
// sword.
class StorageMenus : public ItemMenuTest {
protected:
    std::wstring scratch_name() const override { return L"camp_storage"; }
    void SetUp() override
    {
        ItemMenuTest::SetUp();
        // The herb's 9 is the height of a full stack, the number behind the expected 9 in the Ctrl
        // case.
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{data_test::plain_item(herb_id, 9),
                                                                   data_test::equipment(sword_id, 7)});
        // Looked up after the table has been written, because the pointers refer to its records.
        herb = tovel::tables::btUnit.find(herb_id);
        sword = tovel::tables::btUnit.find(sword_id);
    }
    // Replaces the contents and limits of both containers, so nothing is left over from an earlier
    // case. A limit counts slots, not articles: a stack of 7 herbs fills one.
    void containers(std::vector<tovel::data::item_t> bag_entries, std::int32_t bag_limit,
                    std::vector<tovel::data::item_t> storage_entries, std::int32_t storage_limit)
    {
        auto& bag = tovel::data::bag().edit();
        bag.limit = bag_limit;
        bag.entries = std::move(bag_entries);
        auto& storage = tovel::data::storage().edit();
        storage.limit = storage_limit;
        storage.entries = std::move(storage_entries);
    }
    const std::vector<tovel::data::item_t>& bag() { return tovel::data::bag().get().entries; }
    const std::vector<tovel::data::item_t>& storage() { return tovel::data::storage().get().entries; }
    // The storage facility's list of command 47 or 48.
    std::shared_ptr<tovel::camp::menu_node_t> list_of(std::int32_t command)
    {
        // Opens a new camp on every call. A test that wants a second list releases the first camp
        // beforehand.
        auto menu = open(std::make_shared<tovel::camp::storage_t>());
        return decide(row_of(*menu, command));
    }

    const tovel::info::unitinf_t* herb = nullptr;
    const tovel::info::unitinf_t* sword = nullptr;
};

} // namespace

TEST_F(StorageMenus, EntrustMovesOneArticleOrWithCtrlAsManyAsFit)
{
    struct case_t {
        const char* name;
        bool ctrl;
        std::int32_t bag_left, stored;
    } cases[] = {
        {"one article", false, 4, 8},
        // The storage's one slot holds a stack of 7 with room for 2 more.
        {"as many as fit", true, 3, 9},
    };
    for (const auto& c : cases) {
        // With a limit of 1 there is no second slot for what does not fit. Of the 5 herbs Ctrl
        // moves 2, which fills the stack from 7 to 9 and leaves 3. Without Ctrl one moves, leaving
        // 4 and 8.
        containers({stack_entry(herb, 5)}, 10, {stack_entry(herb, 7)}, 1);
        auto list = list_of(47);
        ASSERT_TRUE(list) << c.name;
        sounds.clear();
        decide(data_row(*list, 0), c.ctrl);
        ASSERT_EQ(bag().size(), 1u) << c.name;
        EXPECT_EQ(bag()[0].count, c.bag_left) << c.name;
        ASSERT_EQ(storage().size(), 1u) << c.name;
        EXPECT_EQ(storage()[0].count, c.stored) << c.name;
        // The confirmation sounds once, also when Ctrl moves several articles.
        EXPECT_EQ(sounds, std::vector<std::wstring>{L"se001"}) << c.name;
        EXPECT_TRUE(tovel::data::storage().decoded());
        tovel::camp::release_camp();
    }
}

TEST_F(StorageMenus, AFullContainerRefusesAndNothingMoves)
{
    struct case_t {
        const char* name;
        std::int32_t command;
    } cases[] = {{"entrust into a full storage", 47}, {"withdraw into a full bag", 48}};
    for (const auto& c : cases) {
        // Both hold one sword in their one slot: no stack to merge into.
        containers({gear_entry(sword, 1)}, 1, {gear_entry(sword, 2)}, 1);
        auto list = list_of(c.command);
        ASSERT_TRUE(list) << c.name;
        sounds.clear();
        decide(data_row(*list, 0));
        // A refusal has its own sound, se003, where a completed move plays se001.
        EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"}) << c.name;
        ASSERT_EQ(bag().size(), 1u) << c.name;
        EXPECT_EQ(bag()[0].level, 1) << c.name;
        ASSERT_EQ(storage().size(), 1u) << c.name;
        EXPECT_EQ(storage()[0].level, 2) << c.name;
        // A refusal also leaves the list open, so the player can choose again.
        EXPECT_TRUE(list->owned()) << c.name;
        tovel::camp::release_camp();
    }
}

TEST_F(StorageMenus, WithdrawMovesIntoTheBagAndTheHeadersCountTheOtherContainer)
{
    // The bag holds 1 of 4 slots and the storage 2 of 6. As these numbers all differ, a header
    // that counted the wrong container would show.
    containers({stack_entry(herb, 1)}, 4, {gear_entry(sword, 3), stack_entry(herb, 2)}, 6);
    auto list = list_of(48);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title, L"") << "the fixed caption of text 48 (no texts in this table)";
    // Row 0 is the count header, which is why the articles are reached through data_row.
    ASSERT_FALSE(list->rows.empty());
    EXPECT_EQ(list->rows[0].label, L"1/4") << "the bag's count and limit";
    decide(data_row(*list, 0));
    ASSERT_EQ(bag().size(), 2u);
    // The level 3 sword is added behind the herb that was already in the bag.
    EXPECT_EQ(bag()[1].level, 3);
    EXPECT_EQ(storage().size(), 1u);
    // The header is read again after a new layout, which brings its label up to the changed bag.
    list->relayout();
    EXPECT_EQ(list->rows[0].label, L"2/4");

    tovel::camp::release_camp();
    list = list_of(47);
    ASSERT_TRUE(list);
    // One herb stack is left in the storage after the withdrawal, hence 1 of 6.
    EXPECT_EQ(list->rows[0].label, L"1/6") << "the storage's count and limit";
}

TEST_F(StorageMenus, SwapRowsAreGreyInTheCampAndExchangeOverABattle)
{
    containers({stack_entry(herb, 2), gear_entry(sword, 0)}, 10, {}, 10);
    for (const bool battle : {false, true}) {
        auto io = std::make_shared<recording_io_t>();
        // The battle flag, the general yes and the answer to the exchange change together, so the
        // camp pass fails at the grey row and the battle pass goes all the way through.
        io->battle = battle;
        io->yes = battle;
        io->answer = battle ? io_t::close_to_command : io_t::refused;
        // The article underfoot, which the swap list offers to exchange for one from the bag.
        io->floor.item = gear_entry(sword, 4);
        auto command = open(std::make_shared<list_facility_t>(std::vector<std::int32_t>{36, 43}), io);
        ASSERT_TRUE(command);
        auto lower = decide(row_of(*command, 36));
        ASSERT_TRUE(std::dynamic_pointer_cast<tovel::camp::lower_menu_t>(lower)) << battle;
        // A grey entry carries its command number negated, so the same row is found as 91 over a
        // battle and as -91 in the camp.
        const std::size_t swap = row_of(*lower, battle ? 91 : -91);
        // row_of answers with the largest size_t when no row has the command. The row must
        // therefore be listed even when it is grey.
        ASSERT_NE(swap, std::size_t(-1)) << battle;
        auto list = decide(swap);
        if (!battle) {
            // decide hands back the menu that has the focus afterwards, here still the lower menu.
            EXPECT_EQ(list, lower) << "a grey row opens nothing";
            tovel::camp::release_camp();
            continue;
        }
        ASSERT_TRUE(std::dynamic_pointer_cast<tovel::camp::itemlike_menu_t>(list));
        for (std::int32_t i = 0; i < 2; ++i)
            EXPECT_TRUE(list->rows[data_row(*list, i)].enabled);
        sounds.clear();
        // Chooses the sword at bag index 1, and the recorded exchange carries the same 1.
        decide(data_row(*list, 1));
        EXPECT_EQ(io->calls, std::vector<std::string>{"swap_with_underfoot 1"});
        EXPECT_TRUE(sounds.empty()) << "the exchange cleared the stay byte";
        EXPECT_FALSE(list->owned());
        EXPECT_FALSE(lower->owned()) << "result 5 closes down to the command menu";
        // Closing stops at the command menu: the two menus above it are gone and it stays open
        // itself.
        EXPECT_TRUE(command->owned());
        tovel::camp::release_camp();
    }
}
