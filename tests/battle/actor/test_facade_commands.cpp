// The view facade's decoration commands: footers (text, number, the one value that picks by the
// record), condition icons, the markers of a set of units and the voice lines. Each method only
// makes its node; the node acts when its sequence runs it.
#include <windows.h>

#include "actor_test_support.h"

#include "battle/actor/footer.h"
#include "battle/actor/icons.h"
#include "battle/actor/decorations.h"

namespace {

using namespace actor_test;

std::wstring footer_text(const actor_t& a)
{
    return a.footer && a.footer->text ? std::wstring(a.footer->text->text.c_str()) : L"<none>";
}

class FacadeCommandTest : public ActorTest {
protected:
    std::shared_ptr<actor_t> with_marker(UNIT_ID unit, std::int32_t kind, std::int32_t info = 2)
    {
        auto i = init(unit, info);
        i->marker_kind = kind;
        return view_->add_actor(i);
    }
};

TEST_F(FacadeCommandTest, FooterMethodsActOnlyWhenRun)
{
    auto r = records_;
    // The flag makes set_footer_value choose the number: unit 1, made with info 1, shows 12 and a
    // gauge, while unit 2, made with info 2, shows its text and no gauge.
    r[1].flags |= actor_flag_marker3;
    rewrite(r);
    auto number = with_marker(1, 8, 1);
    auto text_only = with_marker(2, 8, 2);

    // All four nodes are made before the first one runs. Three rows share one actor, so their
    // order matters: the text row drops the gauge and the number row brings it back.
    struct case_t {
        const char* what;
        std::shared_ptr<actor_t> actor;
        node_ptr node;
        const wchar_t* text;
        bool gauge;
    } cases[] = {
        {"value on a numbered record", number,
         facade_->set_footer_value(1, make_shared_wstring(L"slime"), 0, 12.0, 30.0), L"12", true},
        {"value on a text-only record", text_only,
         facade_->set_footer_value(2, make_shared_wstring(L"chest"), 0, 12.0, 30.0), L"chest", false},
        {"text", number, facade_->set_footer_text(1, make_shared_wstring(L"named")), L"named", false},
        {"number", number, facade_->set_footer_number(1, 7.0, 10.0, 1), L"7", true},
    };
    for (auto& c : cases) {
        // Read anew for each row, since the shared actor still shows what the last row left, such
        // as 12 before "named".
        const std::wstring before = footer_text(*c.actor);
        ASSERT_TRUE(c.node) << c.what;
        EXPECT_EQ(footer_text(*c.actor), before) << c.what << ": nothing happens before the node runs";
        run(c.node);
        EXPECT_EQ(footer_text(*c.actor), c.text) << c.what;
        EXPECT_EQ(bool(c.actor->footer->gauge), c.gauge) << c.what;
    }
    EXPECT_TRUE(number->footer->gauge->gold) << "mode 1 is the gold gauge";
    // No actor was added here for unit 99; the node has to run through without one.
    run(facade_->set_footer_value(99, make_shared_wstring(L"nobody"), 0, 1.0, 1.0));
}

TEST_F(FacadeCommandTest, ConditionsReplaceTheIconsAndAnEmptyListDropsThem)
{
    auto a = add(1, 1);
    node_ptr node = facade_->set_conditions(1, {5, 3}, {});
    EXPECT_FALSE(a->conditions);
    run(node);
    ASSERT_TRUE(a->conditions);
    // Given as 5, 3 and kept in ascending order.
    EXPECT_EQ(a->conditions->ids, (std::vector<std::int32_t>{3, 5}));
    run(facade_->set_conditions(1, {}, {}));
    EXPECT_FALSE(a->conditions);
}

TEST_F(FacadeCommandTest, MarkerMethodsCopyTheirSet)
{
    auto a = with_marker(1, 2), b = with_marker(2, 2);
    std::set<UNIT_ID> units{2};
    node_ptr update = facade_->update_markers(units);
    // A node that kept a reference to the set would now mark unit 1 as well.
    units.insert(1);
    run(update);
    EXPECT_FALSE(a->marker.in_set) << "the set was copied when the node was made";
    EXPECT_TRUE(b->marker.in_set);
    EXPECT_TRUE(b->marker.ended);
    // Unit 1 was never in the updated set; naming it in the reset must do no harm.
    run(facade_->reset_markers({1, 2}));
    EXPECT_FALSE(b->marker.ended);
    EXPECT_TRUE(view_->markers.ended.empty());
}

} // namespace
