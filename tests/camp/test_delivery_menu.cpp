// The delivery counter: an entry moves into the bag like a withdraw row; the all-to-storage
// command asks first, moves what fits in list order and says whether some stayed; it is grey
// with nothing delivered or with a storage that takes none of it.
#include "camp/core/facility.h"
#include "camp/menus/delivery_menu.h"
#include "item_menu_support.h"

using namespace camp_test;
using tovel::camp::io_t;

namespace {

constexpr std::int32_t herb_id = 0x0A000001;
constexpr std::int32_t sword_id = 0x21000201;
constexpr std::int32_t shield_id = 0x21000301;

// Gives the delivery tests a small item table, the texts the counter uses and helpers that fill
// the containers and read them back. The base class supplies the opened menu, the recorded boxes
// and sounds and the answer to questions.
class DeliveryMenu : public ItemMenuTest {
protected:
    std::wstring scratch_name() const override { return L"camp_delivery"; }
    void SetUp() override
    {
        ItemMenuTest::SetUp();
        write_table(L"btUnit", std::vector<tovel::info::unitinf_t>{data_test::plain_item(herb_id, 9),
                                                                   data_test::equipment(sword_id, 7),
                                                                   data_test::equipment(shield_id, 8)});
        // Each text is distinct, so a box tells which branch ran: 181 and 182 ask and report when
        // everything fits, 183 and 184 when only a part does, 185 and 186 explain a grey command.
        // 52 labels the command row.
        write_texts(L"btTextSystem", {{0,
                                       {{52, {"All to storage"}},
                                        {181, {"all?"}},
                                        {182, {"all moved"}},
                                        {183, {"some?"}},
                                        {184, {"some moved"}},
                                        {185, {"nothing"}},
                                        {186, {"full"}}}}});
        // Looked up after the table is written, since the pointers lead to records of the table as
        // it was loaded.
        herb = tovel::tables::btUnit.find(herb_id);
        sword = tovel::tables::btUnit.find(sword_id);
        shield = tovel::tables::btUnit.find(shield_id);
    }
    // Sets all three containers at once, so nothing from an earlier case remains. The bag is
    // emptied and given 10 places, which keeps it from limiting any test here; the storage limit
    // counts entries and not pieces.
    void containers(std::vector<tovel::data::item_t> deliveries, std::vector<tovel::data::item_t> stored,
                    std::int32_t storage_limit)
    {
        auto& bag = tovel::data::bag().edit();
        bag.limit = 10;
        bag.entries.clear();
        auto& storage = tovel::data::storage().edit();
        storage.limit = storage_limit;
        storage.entries = std::move(stored);
        // No limit is set for the delivery box; it only receives the entries, in the order the
        // test lists them.
        tovel::data::delivery_box().edit().entries = std::move(deliveries);
    }
    // Opens the counter's command menu and decides on its row 49, which leads to the list. Call
    // containers() first, as the list shows what the containers hold when it opens.
    std::shared_ptr<tovel::camp::menu_node_t> delivery_list()
    {
        auto command = open(std::make_shared<tovel::camp::delivery_t>());
        return decide(row_of(*command, 49));
    }
    // Finds the all-to-storage row by its text number, so its place among the entries does not
    // matter. Rows without such a body give a null pointer and are passed over; size_t(-1) means
    // no row matched.
    static std::size_t command_row(const tovel::camp::menu_node_t& menu)
    {
        for (std::size_t i = 0; i < menu.rows.size(); ++i)
            if (const auto* body = tovel::camp::row_value(menu.rows[i].value); body && body->text_id == 52)
                return i;
        return std::size_t(-1);
    }
    // Keeps the container's order, so comparing the result also checks in which order entries were
    // moved.
    std::vector<std::int32_t> ids(tovel::data::container_part_t& part)
    {
        std::vector<std::int32_t> out;
        for (const auto& e : part.get().entries)
            out.push_back(e.id);
        return out;
    }
    // Copies each wide character into a char, which holds for the plain ASCII texts written in
    // SetUp.
    std::vector<std::string> box_texts()
    {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            out.push_back(std::string(b.text.begin(), b.text.end()));
        return out;
    }

    const tovel::info::unitinf_t* herb = nullptr;
    const tovel::info::unitinf_t* sword = nullptr;
    const tovel::info::unitinf_t* shield = nullptr;
};

} // namespace

// Row 1 is the second delivery, the sword. It must reach the bag while the herb stays, which shows
// that the chosen entry moves and not the first one.
TEST_F(DeliveryMenu, AnEntryMovesIntoTheBag)
{
    containers({stack_entry(herb, 3), gear_entry(sword, 1)}, {}, 5);
    auto list = delivery_list();
    ASSERT_TRUE(list);
    decide(data_row(*list, 1));
    EXPECT_EQ(ids(tovel::data::bag()), std::vector<std::int32_t>{sword_id});
    EXPECT_EQ(ids(tovel::data::delivery_box()), std::vector<std::int32_t>{herb_id});
}

// Drives the command through its whole path, from the question over the answer to the move and the
// closing message, and compares both containers afterwards.
TEST_F(DeliveryMenu, AllToStorageAsksMovesWhatFitsAndSaysSo)
{
    struct case_t {
        const char* name;
        std::int32_t storage_limit;
        bool yes;
        std::vector<std::string> texts;
        // `left` is what the delivery box must still hold and `stored` what the storage must have
        // gained, both in list order. After a no, `left` is the full delivery and `stored` is
        // empty.
        std::vector<std::int32_t> left, stored;
    } cases[] = {
        {"everything fits", 5, true, {"all?", "all moved"}, {}, {sword_id, herb_id, shield_id}},
        // Two free slots: the sword and the herb go, the shield stays listed.
        {"part fits", 2, true, {"some?", "some moved"}, {shield_id}, {sword_id, herb_id}},
        {"answered no", 5, false, {"all?"}, {sword_id, herb_id, shield_id}, {}},
    };
    for (const auto& c : cases) {
        containers({gear_entry(sword, 0), stack_entry(herb, 2), gear_entry(shield, 0)}, {}, c.storage_limit);
        auto list = delivery_list();
        ASSERT_TRUE(list) << c.name;
        const std::size_t row = command_row(*list);
        ASSERT_NE(row, std::size_t(-1)) << c.name;
        EXPECT_TRUE(list->rows[row].enabled) << c.name;
        // Opening the list goes through a decision as well, so the records are cleared here and
        // hold only what the command itself causes.
        boxes.clear();
        sounds.clear();
        // Must be set before the decision, because the question is answered while decide() runs.
        answer_yes = c.yes;
        decide(row);
        EXPECT_EQ(box_texts(), c.texts) << c.name;
        // The list holds exactly one sound in all three cases, so neither the answer nor the
        // closing message adds another.
        EXPECT_EQ(sounds, std::vector<std::wstring>{L"se001"}) << c.name;
        EXPECT_EQ(ids(tovel::data::delivery_box()), c.left) << c.name;
        EXPECT_EQ(ids(tovel::data::storage()), c.stored) << c.name;
        // The same node has the focus again after the boxes, so the list was kept and not replaced
        // by a new one.
        EXPECT_EQ(tovel::camp::focused_menu(), list) << c.name;
        // The list shows what stayed (the command row and the back row around it).
        std::size_t data_rows = 0;
        // Looks up a row for each index that must remain; with one entry left only index 0 is
        // asked for. An index without a row gives size_t(-1) and adds nothing, so the sum falls
        // short.
        for (std::size_t i = 0; i < c.left.size(); ++i)
            data_rows += data_row(*list, std::int32_t(i)) != std::size_t(-1) ? 1 : 0;
        EXPECT_EQ(data_rows, c.left.size()) << c.name;
        // Closes the camp so the next case opens its list over freshly filled containers.
        tovel::camp::release_camp();
    }
}

// A grey command can still be chosen: it asks nothing, but shows why it is grey and plays the
// refusal sound.
TEST_F(DeliveryMenu, TheCommandIsGreyWithNothingToMove)
{
    struct case_t {
        const char* name;
        std::vector<tovel::data::item_t> deliveries, stored;
        const char* text;
    } cases[] = {
        {"nothing delivered", {}, {}, "nothing"},
        {"a full storage with no stack to fill", {gear_entry(sword, 0)}, {gear_entry(shield, 0)}, "full"},
    };
    for (const auto& c : cases) {
        // A limit of 1 serves both cases. With no deliveries the storage still has its place free,
        // so the reason is the empty box; in the other case the shield takes the only place and
        // the sword has no stack to join.
        containers(c.deliveries, c.stored, 1);
        auto list = delivery_list();
        ASSERT_TRUE(list) << c.name;
        const std::size_t row = command_row(*list);
        ASSERT_NE(row, std::size_t(-1)) << c.name;
        EXPECT_FALSE(list->rows[row].enabled) << c.name;
        EXPECT_EQ(list->rows[row].colour, 0xFF808080u) << c.name;
        boxes.clear();
        sounds.clear();
        decide(row);
        EXPECT_EQ(box_texts(), std::vector<std::string>{c.text}) << c.name;
        EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"}) << c.name;
        tovel::camp::release_camp();
    }
}

// Works on the state and the move directly, without opening a camp. The storage has 1 of 1 places
// taken, yet its entry is the same herb, so the 2 delivered pieces join the 5 stored ones and make
// 7.
TEST_F(DeliveryMenu, AFullStorageWithRoomInAStackStillTakesDeliveries)
{
    containers({stack_entry(herb, 2)}, {stack_entry(herb, 5)}, 1);
    // Being blocked depends on the deliveries as well as on the free places, so a full storage
    // alone must not set it.
    EXPECT_FALSE(tovel::camp::delivery_state().blocked);
    EXPECT_FALSE(tovel::camp::delivery_state().empty);
    EXPECT_TRUE(tovel::camp::move_deliveries_to_storage());
    EXPECT_EQ(tovel::data::storage().get().entries[0].count, 7);
}
