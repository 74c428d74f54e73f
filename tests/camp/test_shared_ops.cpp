// The camp's shared operations: the translation matrix, the sort key, the cursor store, a
// companion's record and the delayed figure.
#include "camp/core/camp_io.h"
#include "camp/core/shared_ops.h"
#include "camp_test_support.h"
#include "data/game_state.h"
#include "ui/menu2/appearance.h"

using camp_test::CampTest;
using camp_test::test_facility_t;
using camp_test::test_menu_t;

// Zero offsets give the one shared identity matrix, so a caller must not write to the result; the
// offset (1, 0) makes a new matrix for each call, with the x offset in m[3][0].
TEST(CampSharedOps, TranslationOfZeroIsTheSharedIdentity)
{
    auto a = tovel::camp::translation_matrix(0, 0);
    auto b = tovel::camp::translation_matrix(0, 0);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a.get(), tovel::graphic::identity_matrix().get());
    auto c = tovel::camp::translation_matrix(1, 0);
    auto d = tovel::camp::translation_matrix(1, 0);
    EXPECT_NE(c.get(), d.get());
    EXPECT_EQ(c->m[3][0], 1.0f);
    EXPECT_EQ(c->m[3][1], 0.0f);
    EXPECT_EQ(c->m[0][0], 1.0f);
    EXPECT_EQ(a->m[3][0], 0.0f);
}

TEST(CampSharedOps, SortKeyMovesTheCounterOnlyOnAChange)
{
    struct node_t : tovel::draw::node_t {
        void draw(tovel::draw::context_t&) override {}
    } node;
    auto& counter = tovel::draw::container_t::change_counter();
    // The counter is not tied to this node, so its value is copied first and the checks are
    // relative to it. Setting the same order and sub-order leaves it alone; changing just the
    // sub-order from 1.5 to 2 moves it by one.
    const auto start = counter;
    tovel::camp::set_sort_key(node, 5, 1.5f);
    EXPECT_EQ(counter, start + 1);
    tovel::camp::set_sort_key(node, 5, 1.5f);
    EXPECT_EQ(counter, start + 1);
    tovel::camp::set_sort_key(node, 5, 2.0f);
    EXPECT_EQ(counter, start + 2);
    EXPECT_EQ(node.order, 5);
    EXPECT_EQ(node.sub_order, 2.0f);
}

// A row of -1 marks a menu without rows, where the cursor has nothing to stand on; this menu,
// which is not paged, reports page 0 of 1.
TEST_F(CampTest, CaptureStoreOfAMenu)
{
    ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(),
                                      std::make_shared<test_facility_t>(false, true, false)),
              1);
    auto system = tovel::camp::current_system();
    auto menu = tovel::camp::make_node<test_menu_t>(*system, nullptr, L"m", false, std::vector<std::int32_t>{0, 1, 2});
    menu->set_cursor(2);
    auto store = tovel::camp::capture_store(*menu);
    EXPECT_EQ(store.row, 2);
    EXPECT_EQ(store.page, 0);
    EXPECT_EQ(store.page_count, 1);
    auto empty = tovel::camp::make_node<test_menu_t>(*system, nullptr, L"e", false, std::vector<std::int32_t>{});
    EXPECT_EQ(tovel::camp::capture_store(*empty).row, -1);
}

// The figures come from two stores under the same id: level and youkon from the record, map_value
// from the separate map. An id without a record, 0 included, reads as level 0.
TEST_F(CampTest, ValetInfo)
{
    tovel::data::valet_record_t valet;
    valet.id = 0x10000001;
    valet.level = 7;
    valet.youkon[1] = 3;
    valet.youkon[3] = 2;
    tovel::data::valets().edit()[valet.id] = valet;
    tovel::data::valet_youriki_map().edit()[valet.id] = 40;
    const auto info = tovel::camp::get_valet_info(valet.id);
    EXPECT_EQ(info.level, 7);
    EXPECT_EQ(info.map_value, 40);
    EXPECT_EQ(info.youkon[1], 3);
    EXPECT_EQ(info.youkon[3], 2);
    const auto none = tovel::camp::get_valet_info(0);
    EXPECT_EQ(none.level, 0);
    EXPECT_EQ(tovel::camp::get_valet_info(0x10000009).level, 0);
}

TEST_F(CampTest, FigureAppearsAfterItsDelay)
{
    std::vector<std::int32_t> made;
    tovel::camp::set_figure_maker([&made](void* view, std::int32_t, std::int32_t race, float x, float y, double scale) {
        EXPECT_EQ(view, nullptr);
        EXPECT_EQ(x, 1184.0f);
        EXPECT_EQ(y, 684.0f);
        EXPECT_DOUBLE_EQ(scale, 0.4);
        made.push_back(race);
        return std::make_shared<int>(race);
    });
    ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(),
                                      std::make_shared<test_facility_t>(true, true, false)),
              1);
    auto holder = tovel::camp::show_figure(*tovel::camp::current_system(), 9, 0.25);
    // Two frames make 0.2, still short of the 0.25 delay. The third brings 0.3, and the check
    // after the fourth leaves open which of the two makes the figure.
    frame(0.1);
    frame(0.1);
    EXPECT_TRUE(made.empty());
    frame(0.1);
    frame(0.1);
    EXPECT_EQ(made, std::vector<std::int32_t>{9});
    EXPECT_TRUE(holder->figure);
    frame(0.1);
    EXPECT_EQ(made.size(), 1u);
    // The maker captures made by reference, so it is taken out before made goes out of scope.
    tovel::camp::set_figure_maker(nullptr);
}

// Halving is done channel by channel with the remainder dropped: FF gives 7F, 7F gives 3F and 03
// gives 01, while the alpha stays 80. The pressed colour is element 2.
TEST(CampAppearanceColour, PressedIsHalfBrightWithTheSameAlpha)
{
    menu2::CStandardCursorAppearance cursor(100.0f, 20.0f);
    cursor.dirty = false;
    tovel::camp::set_appearance_color(cursor, 0x80FF7F03u);
    EXPECT_EQ(cursor.colours[0], 0x80FF7F03u);
    EXPECT_EQ(cursor.colours[1], 0x80FF7F03u);
    EXPECT_EQ(cursor.colours[2], 0x807F3F01u);
    EXPECT_TRUE(cursor.dirty);
    cursor.dirty = false;
    tovel::camp::set_appearance_color(cursor, 0x80FF7F03u);
    EXPECT_FALSE(cursor.dirty) << "the same colour re-runs nothing";
    tovel::camp::reset_appearance_color(cursor);
    for (std::uint32_t c : cursor.colours)
        EXPECT_EQ(c, 0xFF40FF80u);
}
