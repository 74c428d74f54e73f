// The refinery on a small price table (limit 5; prices 250, 300, 400, 600, 1000): which steps are
// offered for which money, the step menu's rows and messages, paying exactly for the steps the
// data interface applied, and "Result".
#include "camp/core/facility.h"
#include "camp/core/solid_flash.h"
#include "camp/menus/refine_menu.h"
#include "camp/viewers/money_viewer.h"
#include "camp/viewers/status_viewer.h"
#include "item_menu_support.h"

using namespace camp_test;
using tovel::camp::io_t;
using tovel::camp::refine_menu_t;
using tovel::camp::refine_options_t;

namespace {

constexpr std::int32_t sword_id = 0x21000201;
constexpr std::int32_t mail_id = 0x21000301;
constexpr std::int32_t money_index = 3;

// Fixture that drives the refinery through its menus: a test fills the bag and the money with
// bag_of, reaches the step menu with steps_for and confirms rows with decide. Bag, money and camp
// outlive a single step, so tests that open a camp in a loop release it after each case.
class RefineMenu : public ItemMenuTest {
protected:
    std::wstring scratch_name() const override { return L"camp_refine"; }
    void SetUp() override
    {
        ItemMenuTest::SetUp();
        // Element 5 is 1000; each lower one trunc((above x 0.5 + 100) / 10) x 10.
        write_config({{10, 5}, {11, 1000}, {13, 100}}, {{12, 0.5f}});
        // With those entries the prices run down from 1000: (1000 x 0.5 + 100) / 10 x 10 = 600,
        // then 400, 300 and 250, where 300 x 0.5 + 100 is exactly 250.
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{data_test::equipment(sword_id, 7),
                                                                   data_test::equipment(mail_id, 8)});
        sword = tovel::tables::btUnit.find(sword_id);
        mail = tovel::tables::btUnit.find(mail_id);
    }
    void bag_of(std::vector<tovel::data::item_t> entries, std::int32_t money)
    {
        auto& bag = tovel::data::bag().edit();
        bag.limit = 30;
        bag.entries = std::move(entries);
        tovel::data::set_signed_value(money_index, money);
    }
    // The refinery's command menu, the list and the step menu for bag entry `index`.
    std::shared_ptr<refine_menu_t> steps_for(std::int32_t index, tovel::camp::io_ptr io = nullptr)
    {
        // A new refinery for each call starts its count of refines afresh, and the fixture keeps a
        // reference so that a test can read that count after the step menu has closed.
        refinery = std::make_shared<tovel::camp::refinery_t>();
        auto command = open(refinery, io);
        decide(row_of(*command, 44));
        auto list = tovel::camp::focused_menu();
        // Sounds made on the way here are dropped, so what a test finds in the list comes from
        // confirming the bag row.
        sounds.clear();
        decide(data_row(*list, index));
        return std::dynamic_pointer_cast<refine_menu_t>(tovel::camp::focused_menu());
    }
    std::int32_t money() const { return tovel::data::signed_value_at(money_index); }

    const tovel::info::unitinf_t* sword = nullptr;
    const tovel::info::unitinf_t* mail = nullptr;
    std::shared_ptr<tovel::camp::refinery_t> refinery;
};

// A data interface that applies at most one step of a refine.
class stingy_io_t : public tovel::camp::camp_io_t {
public:
    // Passes a clamped step count on to the ordinary implementation, so the change to the entry
    // and the returned result still come from the normal path: a request for 3 becomes 1, and with
    // refuse set it becomes 0.
    tovel::camp::counted_result_t refine(tovel::data::item_container_t* c, std::int32_t index, std::int32_t delta) override
    {
        return camp_io_t::refine(c, index, refuse ? 0 : std::min(delta, 1));
    }
    bool refuse = false;
};

} // namespace

TEST_F(RefineMenu, OffersFollowTheMoneyAndTheLimit)
{
    struct case_t {
        const char* name;
        std::int32_t level;
        std::int64_t money;
        bool first_free;
        // Tells whether the entry can rise at all, apart from the money: it is true with no offers
        // at money 0, and false at level 5 with 5000 in hand.
        bool answer;
        // Costs are running sums with a minus sign: 250, 250 + 300 = 550, 550 + 400 = 950. An
        // empty map means that no step is offered.
        std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> offers; // key -> {level, cost}
    } cases[] = {
        {"enough for three", 0, 1000, false, true, {{1, {1, -250}}, {2, {2, -550}}, {3, {3, -950}}}},
        {"exactly two", 0, 550, false, true, {{1, {1, -250}}, {2, {2, -550}}}},
        {"one short of two", 0, 549, false, true, {{1, {1, -250}}}},
        {"nothing affordable", 0, 0, false, true, {}},
        {"first step previewed", 0, 0, true, true, {{1, {1, -250}}}},
        {"one below the top", 4, 5000, false, true, {{1, {5, -1000}}}},
        {"at the top", 5, 5000, false, false, {}},
        // From -2 the first two steps are priced at element 1 each and end below 0: only the
        // steps that reach 0 or more are offered.
        {"below zero",
         -2,
         5000,
         false,
         true,
         {{2, {-1, -500}}, {3, {1, -750}}, {4, {2, -1050}}, {5, {3, -1450}}, {6, {4, -2050}}, {7, {5, -3050}}}},
    };
    for (const auto& c : cases) {
        refine_options_t options;
        const bool answer = tovel::camp::refine_options(options, gear_entry(sword, c.level), c.money, c.first_free);
        EXPECT_EQ(answer, c.answer) << c.name;
        std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> got;
        for (const auto& [key, o] : options)
            got[key] = {o.level, o.cost};
        EXPECT_EQ(got, c.offers) << c.name;
    }
}

TEST_F(RefineMenu, StepsAreListedFromTheLargestAndTheCursorStartsOnOne)
{
    // 600 covers 250 + 300 = 550 but not the 950 for three steps, so two steps are listed,
    // followed by a row with an empty label.
    bag_of({gear_entry(sword, 0)}, 600);
    auto steps = steps_for(0);
    ASSERT_TRUE(steps);
    EXPECT_EQ(labels(*steps), (std::vector<std::wstring>{L"+2", L"+1", L""}));
    EXPECT_EQ(steps->cursor, 1);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se001"});
    // Resting on "+2" previews its price.
    steps->set_cursor(0);
    EXPECT_EQ(tovel::camp::current_system()->money_viewer->pending(), -550);
}

TEST_F(RefineMenu, RefiningPaysThePriceFlashesAndSetsTheResult)
{
    bag_of({gear_entry(sword, 0)}, 600);
    auto steps = steps_for(0);
    ASSERT_TRUE(steps);
    const auto flashes = tovel::camp::toplevel_draw_count();
    sounds.clear();
    decide(0);
    EXPECT_EQ(tovel::data::bag().get().entries[0].level, 2);
    EXPECT_EQ(money(), 50);
    EXPECT_EQ(refinery->refined, 1);
    EXPECT_EQ(tovel::camp::toplevel_draw_count(), flashes + 1);
    EXPECT_EQ(sounds, (std::vector<std::wstring>{L"ef014", L"ef228"}));
    EXPECT_FALSE(steps->owned()) << "a refine closes the step menu";
    // The fixture's own reference goes before the camp is released, so that it does not outlast
    // the camp; the script variable is read after both.
    refinery.reset();
    tovel::camp::release_camp();
    EXPECT_EQ(Script::GetVar("Result"), 1);
}

TEST_F(RefineMenu, MessagesInsteadOfSteps)
{
    // Each case ends in a single message row in place of the steps: 249 is one short of the first
    // price, level 5 is the configured limit, and the mail is of kind 8 where the sword is of kind
    // 7.
    struct case_t {
        const char* name;
        tovel::data::item_t entry;
        std::int32_t money;
        std::int32_t message;
        const wchar_t* sound;
    } cases[] = {
        {"too little money", gear_entry(sword, 0), 249, 114, L"se003"},
        {"at the limit", gear_entry(sword, 5), 5000, 118, L"se003"},
        {"not a weapon", gear_entry(mail, 0), 5000, 168, L"se003"},
    };
    for (const auto& c : cases) {
        bag_of({c.entry}, c.money);
        sounds.clear();
        auto steps = steps_for(0);
        ASSERT_TRUE(steps) << c.name;
        EXPECT_EQ(steps->message, c.message) << c.name;
        ASSERT_EQ(steps->rows.size(), 1u) << c.name;
        EXPECT_EQ(sounds, std::vector<std::wstring>{c.sound}) << c.name;
        if (c.message == 114) {
            EXPECT_EQ(tovel::camp::current_system()->money_viewer->pending(), -250) << "the first price still shows";
        }
        // Confirming the message closes the menu; nothing changed.
        decide(0);
        EXPECT_FALSE(steps->owned()) << c.name;
        EXPECT_EQ(money(), c.money) << c.name;
        tovel::camp::release_camp();
        refinery.reset();
    }
    EXPECT_EQ(Script::GetVar("Result"), 0) << "nothing was refined";
}

TEST_F(RefineMenu, OnlyTheAppliedStepsArePaidAndARefusalCostsNothing)
{
    // 1000 covers the 950 for three steps, so row 0 asks for +3. One step is applied and its own
    // price is taken: 1000 - 250 = 750, not 1000 - 950 = 50.
    bag_of({gear_entry(sword, 0)}, 1000);
    auto io = std::make_shared<stingy_io_t>();
    auto steps = steps_for(0, io);
    ASSERT_TRUE(steps);
    decide(0); // "+3", of which one step is applied
    EXPECT_EQ(tovel::data::bag().get().entries[0].level, 1);
    EXPECT_EQ(money(), 750);

    // The entry is now at level 1, where the next two steps cost 300 + 400 = 700 and fit into 750.
    // Row 0 therefore has a price, and the refusal must leave the money as it was.
    io->refuse = true;
    steps = steps_for(0, io);
    ASSERT_TRUE(steps);
    sounds.clear();
    decide(0);
    EXPECT_EQ(money(), 750);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
}

TEST_F(RefineMenu, ListRowsAreWhiteOnlyForWeaponsThatCanRise)
{
    // A sword that can rise, a sword at the limit and an entry that is no weapon. A grey row can
    // still be confirmed, because the step menu is what tells the player the reason.
    bag_of({gear_entry(sword, 0), gear_entry(sword, 5), gear_entry(mail, 0)}, 600);
    auto command = open(std::make_shared<tovel::camp::refinery_t>());
    auto list = decide(row_of(*command, 44));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rows[data_row(*list, 0)].colour, 0xFFFFFFFFu);
    EXPECT_EQ(list->rows[data_row(*list, 1)].colour, 0xFF808080u);
    EXPECT_EQ(list->rows[data_row(*list, 2)].colour, 0xFF808080u);
    EXPECT_TRUE(list->rows[data_row(*list, 2)].enabled) << "every row can be confirmed";
}

// The refinery's list keeps the active player's record in the status viewer while it is open:
// mode 1, or mode 3 for a player whose record carries bit 6 of its share flags; none for a player
// without a unit record.
TEST_F(RefineMenu, TheListKeepsThePlayersStatusEntry)
{
    constexpr std::int32_t hero_id = 0x01000010;
    constexpr std::int32_t marked_id = 0x01000011;
    tovel::info::unitinf_t hero = data_test::unit_record(hero_id, 2);
    tovel::info::unitinf_t marked = data_test::unit_record(marked_id, 2);
    marked.share_flags = 0x40;
    // This replaces the table SetUp wrote, so sword is looked up again before gear_entry uses it.
    // The mail is not in the new table, and its pointer is not used here.
    write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{data_test::equipment(sword_id, 7), hero, marked});
    sword = tovel::tables::btUnit.find(sword_id);
    struct case_t {
        const char* name;
        std::int32_t player;
        std::int32_t mode; // 0: no record shown
    } cases[] = {
        {"a player", hero_id, 1},
        {"a player with bit 6", marked_id, 3},
        {"a player without a record", 0x01000099, 0},
    };
    for (const auto& c : cases) {
        bag_of({gear_entry(sword, 0)}, 600);
        tovel::data::set_signed_value(tovel::data::active_player_id, c.player);
        auto command = open(std::make_shared<tovel::camp::refinery_t>());
        ASSERT_TRUE(command) << c.name;
        decide(row_of(*command, 44));
        auto system = tovel::camp::current_system();
        ASSERT_TRUE(system && system->status_viewer) << c.name;
        auto shown = system->status_viewer->current();
        EXPECT_EQ(shown ? shown->mode : 0, c.mode) << c.name;
        // The test's own references to the record and later to the list are dropped, since a held
        // reference could keep the record alive and hide whether closing the list let it go.
        shown.reset();
        // Closing the list lets the record go.
        auto list = tovel::camp::focused_menu();
        tovel::inputter::state_t state;
        state.accept_input = 1;
        list->cancel(state, false);
        list.reset();
        EXPECT_FALSE(system->status_viewer->current()) << c.name;
        tovel::camp::release_camp();
    }
}
