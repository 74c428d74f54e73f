// The shop on small tables: the stock's prices and the expansion article, held counts, the counts
// a quantity window offers (room, money, the money cap, flag articles), paging by ten, and the
// purchase and sale carried out article by article.
#include <algorithm>

#include "camp/core/camp_io.h"
#include "camp/menus/shop.h"
#include "camp/viewers/money_viewer.h"
#include "camp_test_support.h"
#include "data/game_state.h"
#include "data/info_records.h"

using namespace camp_test;
using tovel::camp::io_t;
using tovel::camp::itemlike_menu_t;
using tovel::info::unitinf_t;

namespace {

constexpr std::int32_t potion = 0x21000001;   // kind 6, 50 a piece, stacks of 9
constexpr std::int32_t sword = 0x21000002;    // kind 7, 300
constexpr std::int32_t charm = 0x21000003;    // kind 9, 400
constexpr std::int32_t ticket = 0x21000004;   // kind 10, one-time article (mask 0x100), 200
constexpr std::int32_t expansion = 0x080200FF; // kind 10, use kind 7

// Builds a zeroed record and fills in the few fields the tests depend on. Outside mode 2 the price
// is ten times the price word, so 5 stands for 50 and 30 for 300.
unitinf_t article(std::int32_t id, std::int32_t kind, std::int32_t price_word, std::int32_t stack = 1,
                  std::int32_t use = 0, std::int32_t mask = 0)
{
    unitinf_t u{};
    u.id = id;
    u.kind = kind;
    u.size = 1;
    u.item.price_word = price_word;
    u.item.stack_limit = stack;
    u.item.stack_init = 1;
    u.item.use_code = use;
    u.item.use_value = mask;
    u.item_flags = 1;
    return u;
}

const unitinf_t* record(std::int32_t id) { return tovel::tables::btUnit.find(id); }

// Fixture that runs the shop through its menus. A test sets the tables, bag and money, calls
// open_shop, opens a list with open_list and confirms rows with decide; facility, system and
// command are filled by open_shop and are null before it.
class Shop : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_shop"; }
    void SetUp() override
    {
        CampTest::SetUp();
        tovel::camp::set_sort_setting_reader([] { return 2; });
        write_tables({});
    }
    void TearDown() override
    {
        tovel::camp::set_sort_setting_reader(nullptr);
        CampTest::TearDown();
    }
    // The articles above plus any extra records.
    void write_tables(std::vector<unitinf_t> extra)
    {
        std::vector<unitinf_t> units = {article(expansion, 10, 500, 1, 7), article(potion, 6, 5, 9),
                                        article(sword, 7, 30), article(charm, 9, 40),
                                        article(ticket, 10, 20, 1, 5, 0x100)};
        units.insert(units.end(), extra.begin(), extra.end());
        // Extra records can be given in any order, because the table is written by ascending id.
        // The expansion's id is the lowest of the five fixed articles, so it comes before the
        // others.
        std::sort(units.begin(), units.end(), [](const unitinf_t& a, const unitinf_t& b) { return a.id < b.id; });
        // Prices of the first, second and third expansion. Three entries also mean that after
        // three purchases there is no next one.
        write_table<tovel::info::expansioninf_t>(L"btExpansion", {{500}, {1000}, {2000}});
        write_table<unitinf_t>(L"btUnit", units);
    }
    void set_money(std::int32_t money) { tovel::data::set_signed_value(tovel::data::money, money); }
    void set_bag(std::int32_t limit, const std::vector<std::pair<std::int32_t, std::int32_t>>& stacks)
    {
        auto& bag = tovel::data::bag().edit();
        bag.entries.clear();
        bag.limit = limit;
        for (const auto& [id, count] : stacks) {
            tovel::data::item_t e(record(id), 2);
            // Equipment keeps the count its constructor gave it, so the 1 in {sword, 1} is not
            // used; for other articles the number is the size of that stack.
            if (!e.is_equipment())
                e.count = count;
            bag.entries.push_back(e);
        }
    }
    // A shop of the given stock, its command menu and camp io.
    void open_shop(std::int32_t mode, const std::vector<std::int32_t>& ids)
    {
        auto shop = std::make_shared<tovel::camp::shop_t>(mode);
        auto stock = tovel::camp::build_shop_stock(ids, mode);
        shop->stock = stock.stock;
        shop->expansion_limit = stock.expansion_limit;
        shop->expansion_record = stock.expansion_record;
        // A plain pointer that does not own the shop; it relies on the camp to hold the shared one
        // passed below.
        facility = shop.get();
        // A failed ASSERT here leaves this helper and not the test that called it, so the test
        // would go on with command unset.
        ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(), shop), 1);
        system = tovel::camp::current_system();
        command = tovel::camp::focused_menu();
        ASSERT_TRUE(command);
    }
    std::shared_ptr<itemlike_menu_t> open_list(bool stock)
    {
        tovel::inputter::state_t state;
        state.accept_input = 1;
        return stock ? tovel::camp::open_stock_list(*command, state) : tovel::camp::open_sale_list(*command, state);
    }
    // The data rows of a list, in order.
    template <class R> std::vector<const R*> data_rows(const itemlike_menu_t& menu)
    {
        // The pointers are borrowed from the menu's rows and must not be kept once the rows are
        // rebuilt, for example by turning the page. Rows whose data is of another type, or that
        // carry none, are passed over.
        std::vector<const R*> out;
        for (const auto& row : menu.rows)
            if (const auto* body = tovel::camp::row_value(row.value))
                if (const auto* data = dynamic_cast<const R*>(body->data.get()))
                    out.push_back(data);
        return out;
    }
    void decide(tovel::camp::menu_node_t& menu, std::size_t row)
    {
        tovel::inputter::state_t state;
        state.accept_input = 1;
        menu.decide(menu.rows.at(row), menu.rows.at(row).value, state, false);
    }
    std::size_t row_of(const itemlike_menu_t& menu, std::int32_t id)
    {
        // The first match wins: in a sale list with two stacks of potions this is the row of the
        // earlier stack. When nothing matches, the test is marked failed but goes on with row 0.
        for (std::size_t i = 0; i < menu.rows.size(); ++i)
            if (const auto* body = tovel::camp::row_value(menu.rows[i].value))
                if (const auto* item = dynamic_cast<const tovel::camp::item_data_t*>(body->data.get()))
                    if (item->entry.id == id)
                        return i;
        ADD_FAILURE() << "no row for " << id;
        return 0;
    }
    std::vector<std::int32_t> counts(const tovel::camp::menu_node_t& window)
    {
        // Rows that hold no whole number show up as -1, so {3, 2, 1, -1} reads as three counts and
        // the closing row.
        std::vector<std::int32_t> out;
        for (const auto& row : window.rows)
            out.push_back(row.value.kind() == any::KIND_INT ? row.value.as_int() : -1);
        return out;
    }

    tovel::camp::shop_t* facility = nullptr;
    std::shared_ptr<tovel::camp::system_t> system;
    std::shared_ptr<tovel::camp::menu_node_t> command;
};

} // namespace

TEST_F(Shop, StockPricesAndTheExpansionArticle)
{
    // 0xFF000002 is no article of its own: it brings the expansion in with a limit of 2. Prices of
    // stock are negative because they are what the money changes by.
    open_shop(0, {potion, sword, charm, static_cast<std::int32_t>(0xFF000002)});
    // By id: the expansion first, at the price of the next expansion.
    auto pairs = tovel::camp::stock_pairs(*facility);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_EQ(pairs[0].record->id, expansion);
    EXPECT_EQ(pairs[0].price, -500);
    EXPECT_EQ(pairs[1].price, -50);
    EXPECT_EQ(pairs[2].price, -300);
    EXPECT_EQ(pairs[3].price, -400);
    EXPECT_EQ(tovel::camp::article_flag_mask(*facility->expansion_record), 1u << 12);

    // One bought: repriced, and its mask is the next bit.
    tovel::data::set_signed_value(tovel::data::storage_expansion, 1 << 12);
    // Expansions bought are kept as bits from 12 upward: with bit 12 set the next is the second,
    // at 1000 and bit 13.
    pairs = tovel::camp::stock_pairs(*facility);
    EXPECT_EQ(pairs[0].price, -1000);
    EXPECT_EQ(tovel::camp::article_flag_mask(*facility->expansion_record), 1u << 13);
    // The shop's limit (2) reached: gone.
    tovel::data::set_signed_value(tovel::data::storage_expansion, 3 << 12);
    pairs = tovel::camp::stock_pairs(*facility);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].record->id, potion);
    // The mask still names bit 14, since the table holds a third expansion; the shop's limit
    // removes the row without changing the mask.
    EXPECT_EQ(tovel::camp::article_flag_mask(*facility->expansion_record), 1u << 14);
}

TEST_F(Shop, ExpansionLeavesAtTheTablesEnd)
{
    // The limit of 9 is above the table's three entries, so here it is the table and not the limit
    // that ends the sale: 7 << 12 sets bits 12, 13 and 14.
    open_shop(0, {potion, static_cast<std::int32_t>(0xFF000009)});
    tovel::data::set_signed_value(tovel::data::storage_expansion, 7 << 12);
    const auto pairs = tovel::camp::stock_pairs(*facility);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].record->id, potion);
    // No next expansion: no mask.
    EXPECT_EQ(tovel::camp::article_flag_mask(*facility->expansion_record), 0u);
}

TEST_F(Shop, SpecialCurrencyPricesComeFromTheUpperBits)
{
    // In mode 2 the price is the field from bit 21 up, so 12 << 21 gives -12 and the 5 in the
    // lower bits is ignored.
    unitinf_t token_price = article(0x21000010, 6, 5 | (12 << 21), 9);
    unitinf_t negative = article(0x21000011, 6, std::int32_t(0xFFE00000u | 5), 9);
    write_tables({token_price, negative});
    open_shop(2, {0x21000010, 0x21000011});
    const auto pairs = tovel::camp::stock_pairs(*facility);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].price, -12);
    // The shift is arithmetic: an upper field of all ones is -1, a price the row cannot take.
    EXPECT_EQ(pairs[1].price, 1);
}

TEST_F(Shop, HeldCountsOfStockRows)
{
    set_bag(20, {{potion, 3}, {sword, 1}, {potion, 4}});
    const auto held = tovel::camp::held_counts(tovel::data::bag().get());
    EXPECT_EQ(tovel::camp::shown_held_count(*record(potion), held), 7);
    EXPECT_EQ(tovel::camp::shown_held_count(*record(sword), held), 1);
    EXPECT_EQ(tovel::camp::shown_held_count(*record(charm), held), 0);
    // A one-time article counts whether its bits are bought; the expansion counts bits 12-30.
    EXPECT_EQ(tovel::camp::shown_held_count(*record(ticket), held), 0);
    // Bit 8 is the ticket's own and does not count as an expansion; bits 12, 14 and 30 make 3, the
    // last being the top of the range.
    tovel::data::set_signed_value(tovel::data::storage_expansion, 0x100 | (1 << 12) | (1 << 14) | (1 << 30));
    EXPECT_EQ(tovel::camp::shown_held_count(*record(ticket), held), 1);
    EXPECT_EQ(tovel::camp::shown_held_count(*record(expansion), held), 3);
}

TEST_F(Shop, CountsAPurchaseOffers)
{
    struct case_t {
        const char* name;
        std::int32_t id;
        std::int32_t limit;
        std::vector<std::pair<std::int32_t, std::int32_t>> bag;
        std::int32_t flags;
        std::int32_t price;
        std::int64_t amount;
        std::int32_t mode;
        std::int32_t count;
        std::int32_t error;
    };
    // Room is what the open stacks still take plus whole stacks for the free entries. With limit 3
    // and two entries in use, 9 - 7 = 2 and one free entry of 9 make 11. The count is the smaller
    // of room and money / price, so 150 / 50 gives 3.
    const case_t cases[] = {
        {"money for exactly three", potion, 20, {}, 0, -50, 150, 0, 3, 0},
        {"room before money", potion, 1, {{potion, 7}}, 0, -50, 100000, 0, 2, 0},
        {"free entries times the stack", potion, 3, {{potion, 7}, {sword, 1}}, 0, -50, 100000, 0, 11, 0},
        {"no money", potion, 20, {}, 0, -50, 49, 0, 0, 114},
        {"no tokens", potion, 20, {}, 0, -50, 49, 2, 0, 115},
        {"a full bag for equipment", sword, 1, {{potion, 9}}, 0, -300, 1000, 0, 0, 116},
        {"a full bag, full stacks", potion, 1, {{potion, 9}}, 0, -50, 1000, 0, 0, 116},
        {"one-time article", ticket, 20, {}, 0, -200, 1000, 0, 1, 0},
        {"one-time article bought", ticket, 20, {}, 0x100, -200, 1000, 0, 0, 116},
        {"a free article", charm, 20, {}, 0, 0, 0, 0, 1, 0},
        {"a huge amount", potion, -1, {}, 0, -1, 0x7FFFFFFFLL * 4, 0, 0x7FFFFFFF, 0},
    };
    // The free article is offered once, with no division by its price of 0. A limit of -1 stands
    // for no limit, and the quotient of the 64-bit amount is cut to the largest 32-bit value
    // instead of wrapping.
    for (const auto& c : cases) {
        set_bag(c.limit, c.bag);
        tovel::data::set_signed_value(tovel::data::storage_expansion, c.flags);
        const tovel::data::item_t entry(record(c.id), 2);
        const auto q = tovel::camp::purchase_quantity(entry, c.price, c.amount, c.mode);
        EXPECT_EQ(q.count, c.count) << c.name;
        EXPECT_EQ(q.error, c.error) << c.name;
    }
}

TEST_F(Shop, CountsASaleOffers)
{
    set_bag(20, {{potion, 5}, {sword, 1}, {potion, 7}});
    struct case_t {
        const char* name;
        std::int32_t index;
        std::int32_t price;
        std::int64_t amount;
        std::int32_t count;
        std::int32_t error;
        std::int32_t single;
    };
    // Stacks of the same article are added up, 5 + 7 = 12. With 120 left below the money cap, 120
    // / 50 allows 2. At the cap or above it the answer is error 113, while a price of 0 or less,
    // or an index outside the bag, gives error 117 with a count of 0.
    const case_t cases[] = {
        {"every stack of the item", 0, 50, 0, 12, 0, 0},
        {"the money cap", 0, 50, 99999999 - 120, 2, 0, 0},
        {"at the cap", 0, 50, 99999999, 0, 113, 0},
        {"above the cap", 2, 50, 99999999 + 1000LL, 0, 113, 0},
        {"equipment: one, as a confirmation", 1, 300, 0, 1, 0, 171},
        {"no price: never divided", 0, 0, 0, 0, 117, 0},
        {"a negative price", 0, -5, 0, 0, 117, 0},
        {"an index outside the bag", 9, 50, 0, 0, 117, 0},
    };
    for (const auto& c : cases) {
        const auto q = tovel::camp::sale_quantity(tovel::data::bag().get(), c.index, c.price, c.amount);
        EXPECT_EQ(q.count, c.count) << c.name;
        EXPECT_EQ(q.error, c.error) << c.name;
        EXPECT_EQ(q.single_text, c.single) << c.name;
    }
}

TEST_F(Shop, TwentyFiveArticlesMakeThreePages)
{
    std::vector<unitinf_t> extra;
    std::vector<std::int32_t> ids;
    for (std::int32_t i = 0; i < 25; ++i) {
        extra.push_back(article(0x21000100 + i, 6, 1 + i, 9));
        ids.push_back(0x21000100 + i);
    }
    write_tables(extra);
    open_shop(0, ids);
    auto list = open_list(true);
    ASSERT_TRUE(list);
    auto* plugin = dynamic_cast<tovel::camp::sell_menu_t::plugin_t*>(list->plugin.get());
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->pages, 3);
    EXPECT_EQ(plugin->second_caption(), L"< Page 1/3 >");
    // 25 = 10 + 10 + 5. The page is checked before it is turned, so the first count belongs to the
    // page the list opens on.
    const std::size_t per_page[] = {10, 10, 5};
    for (std::size_t page = 0; page < 3; ++page) {
        EXPECT_EQ(data_rows<tovel::camp::sell_menu_t::data_ex>(*list).size(), per_page[page]) << page;
        list->turn_page(1, true);
    }
    // Ten articles, the back row outside battles; no sort row in the stock list.
    EXPECT_EQ(plugin->row_count(), 11);
    EXPECT_EQ(plugin->width(), 462);
}

TEST_F(Shop, StockRowsShowHeldAndPrice)
{
    constexpr std::int32_t pebble = 0x21000020;
    write_tables({article(pebble, 6, 0, 9)});
    set_bag(20, {{potion, 3}});
    open_shop(0, {potion, charm, pebble});
    auto list = open_list(true);
    ASSERT_TRUE(list);
    const auto rows = data_rows<tovel::camp::sell_menu_t::data_ex>(*list);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->right_text(), L"    3     50");
    EXPECT_TRUE(rows[0]->is_enabled());
    EXPECT_EQ(rows[1]->right_text(), L"    0    400");
    // A base value of 0: shown free and never confirmable.
    EXPECT_EQ(rows[2]->right_text(), L"    0      0");
    EXPECT_FALSE(rows[2]->is_enabled());
    sounds.clear();
    // Confirming a disabled row opens no window: the focus stays on the list and the refusal sound
    // is heard.
    decide(*list, row_of(*list, pebble));
    EXPECT_EQ(tovel::camp::focused_menu(), list);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
}

TEST_F(Shop, BuyingThreeWithExactlyEnoughMoney)
{
    set_money(150);
    set_bag(20, {});
    open_shop(0, {potion});
    auto list = open_list(true);
    ASSERT_TRUE(list);
    sounds.clear();
    decide(*list, row_of(*list, potion));
    auto window = std::dynamic_pointer_cast<tovel::camp::sell_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(window);
    // 150 / 50 = 3, so the counts run from 3 down to 1 and a closing row follows. The cursor
    // starts on row 2, which is the count of 1.
    EXPECT_EQ(counts(*window), (std::vector<std::int32_t>{3, 2, 1, -1}));
    EXPECT_EQ(window->rows.back().value.kind(), any::KIND_BOOL);
    EXPECT_EQ(window->cursor, 2);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se001"});
    EXPECT_TRUE(tovel::camp::quantity_ready);
    EXPECT_FALSE(window->is_modal());
    // The window stands beside the list's row.
    EXPECT_EQ(window->anchor.x, tovel::camp::round_half_even(double(list->layout.x) + 462.0 - 7.0));

    // With Ctrl the cursor starts on the most.
    tovel::inputter::state_t state;
    // The window is closed first, so that the next decision opens a new one and picks its cursor
    // afresh.
    window->cancel(state, false);
    // The key as the decision finds it.
    auto& keys = tovel::input::di_application().keys;
    keys[0x11] = 0x80;
    decide(*list, row_of(*list, potion));
    // The key is let go at once, since the key state is shared and would affect later decisions.
    keys[0x11] = 0;
    window = std::dynamic_pointer_cast<tovel::camp::sell_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->cursor, 0);

    sounds.clear();
    // Row 0 is the count of 3: 150 - 3 x 50 = 0. The three go into one stack, and bought reads 1
    // although three pieces were bought.
    decide(*window, 0);
    EXPECT_FALSE(window->owned());
    EXPECT_EQ(tovel::data::signed_value_at(tovel::data::money), 0);
    ASSERT_EQ(tovel::data::bag().get().size(), 1u);
    EXPECT_EQ(tovel::data::bag().get().entries[0].count, 3);
    EXPECT_EQ(facility->bought, 1);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se087"});

    // Nothing left: the error row, and confirming it closes the window.
    sounds.clear();
    decide(*list, row_of(*list, potion));
    window = std::dynamic_pointer_cast<tovel::camp::sell_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(window);
    ASSERT_EQ(window->rows.size(), 1u);
    // The empty value tells the error row from the closing row, which holds a bool.
    EXPECT_TRUE(window->rows[0].value.empty());
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se003"});
    sounds.clear();
    decide(*window, 0);
    EXPECT_FALSE(window->owned());
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se002"});
}

TEST_F(Shop, AOneTimeArticleAddsOnlyItsFlags)
{
    set_money(1000);
    set_bag(20, {});
    open_shop(0, {ticket});
    auto list = open_list(true);
    ASSERT_TRUE(list);
    decide(*list, row_of(*list, ticket));
    auto window = std::dynamic_pointer_cast<tovel::camp::sell_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(window);
    // 1000 / 200 would allow five, but a one-time article is offered once.
    EXPECT_EQ(counts(*window), (std::vector<std::int32_t>{1, -1}));
    decide(*window, 0);
    // The purchase is recorded as the flag alone: the money falls by 200 and the bag stays empty.
    EXPECT_EQ(tovel::data::signed_value_at(tovel::data::storage_expansion), 0x100);
    EXPECT_EQ(tovel::data::signed_value_at(tovel::data::money), 800);
    EXPECT_EQ(tovel::data::bag().get().size(), 0u);
    // Bought: the window now opens on the no-room row.
    decide(*list, row_of(*list, ticket));
    window = std::dynamic_pointer_cast<tovel::camp::sell_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->rows.at(0).label, L"");
    EXPECT_TRUE(window->rows.at(0).value.empty());
}

TEST_F(Shop, SellingTwelveTakesTheChosenStackFirst)
{
    set_money(0);
    set_bag(20, {{potion, 5}, {sword, 1}, {potion, 7}});
    open_shop(0, {potion});
    auto list = open_list(false);
    ASSERT_TRUE(list);
    const auto rows = data_rows<tovel::camp::buy_menu_t::data_t>(*list);
    ASSERT_EQ(rows.size(), 3u);
    // A stack shows its size before the price of one piece; equipment shows the price alone.
    EXPECT_EQ(rows[0]->right_text(), L"x5     50");
    EXPECT_EQ(rows[1]->right_text(), L"   300");
    decide(*list, row_of(*list, potion));
    auto window = std::dynamic_pointer_cast<tovel::camp::buy_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(window);
    // Twelve counts, 5 + 7, and the closing row. Row 0 sells 12, which uses up both stacks: 12 x
    // 50 = 600.
    EXPECT_EQ(window->rows.size(), 13u);
    sounds.clear();
    decide(*window, 0);
    EXPECT_FALSE(window->owned());
    ASSERT_EQ(tovel::data::bag().get().size(), 1u);
    EXPECT_EQ(tovel::data::bag().get().entries[0].id, sword);
    EXPECT_EQ(tovel::data::signed_value_at(tovel::data::money), 600);
    EXPECT_EQ(facility->sold, 1);
    EXPECT_EQ(sounds, std::vector<std::wstring>{L"se087"});
}

TEST_F(Shop, SellingStopsAtTheMoneyCap)
{
    // Entry 9 is the cap on money, set far below the 99999999 that the sale counts above run into,
    // so that five potions are enough to reach it.
    write_config({{9, 1000}});
    write_tables({});
    set_money(880);
    set_bag(20, {{potion, 5}});
    open_shop(0, {potion});
    auto list = open_list(false);
    ASSERT_TRUE(list);
    decide(*list, row_of(*list, potion));
    auto window = std::dynamic_pointer_cast<tovel::camp::buy_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(window);
    // (1000 - 880) / 50 = 2.
    EXPECT_EQ(counts(*window), (std::vector<std::int32_t>{2, 1, -1}));
    decide(*window, 0);
    EXPECT_EQ(tovel::data::signed_value_at(tovel::data::money), 980);
    EXPECT_EQ(tovel::data::bag().get().entries.at(0).count, 3);
    // 980 + 50 is above the cap: the error row.
    decide(*list, row_of(*list, potion));
    window = std::dynamic_pointer_cast<tovel::camp::buy_menu_t>(tovel::camp::focused_menu());
    ASSERT_TRUE(window);
    ASSERT_EQ(window->rows.size(), 1u);
    EXPECT_TRUE(window->rows[0].value.empty());
}

TEST_F(Shop, SaleRowsOfKindNineTakeNoPropertyFactor)
{
    // Entry 16 is the factor for the property, 14 and 15 the ones for the weapon and the charm.
    // The sword's 2.0 and 0.5 cancel to 300, and the charm stays at 400; with the property factor
    // it would be 800.
    write_config({}, {{14, 0.5f}, {15, 1.0f}, {16, 2.0f}});
    write_tables({});
    set_bag(20, {{sword, 1}, {charm, 1}});
    auto& bag = tovel::data::bag().edit();
    bag.entries[0].appends[0] = 5;
    bag.entries[1].appends[0] = 5;
    open_shop(0, {potion});
    auto list = open_list(false);
    ASSERT_TRUE(list);
    const auto rows = data_rows<tovel::camp::buy_menu_t::data_t>(*list);
    ASSERT_EQ(rows.size(), 2u);
    // A weapon: 300 x 2.0 for its property, then x 0.5 (entry 14); a charm: 400 x 1.0 (entry 15).
    EXPECT_EQ(rows[0]->price, 300);
    EXPECT_EQ(rows[1]->price, 400);
}
