// The view facade's decoration commands: condition icons and the markers of a set of units (the
// footer methods are with the footers, the voice methods with the voices). Each method only makes
// its node; the node acts when its sequence runs it.
#include <windows.h>

#include "actor_test_support.h"

#include "battle_view/actor/icons.h"
#include "battle_view/actor/decorations.h"

namespace {

using namespace actor_test;

class FacadeCommandTest : public ActorTest {};

TEST_F(FacadeCommandTest, ConditionsReplaceTheIconsAndAnEmptyListDropsThem)
{
    auto a = add(1, 1);
    node_ptr node = facade_->set_conditions(1, {5, 3}, {});
    EXPECT_FALSE(a->conditions);
    run(node);
    ASSERT_TRUE(a->conditions);
    EXPECT_EQ(a->conditions->ids, (std::vector<std::int32_t>{3, 5}));
    run(facade_->set_conditions(1, {}, {}));
    EXPECT_FALSE(a->conditions);
}

TEST_F(FacadeCommandTest, MarkerMethodsCopyTheirSet)
{
    std::shared_ptr<actor_t> a, b;
    for (auto* actor : {&a, &b}) {
        auto i = init(actor == &a ? 1 : 2, 2);
        i->marker_kind = 2;
        *actor = view_->add_actor(i);
    }
    std::set<UNIT_ID> units{2};
    node_ptr update = facade_->update_markers(units);
    units.insert(1);
    run(update);
    EXPECT_FALSE(a->marker.in_set) << "the set was copied when the node was made";
    EXPECT_TRUE(b->marker.in_set);
    EXPECT_TRUE(b->marker.ended);
    run(facade_->reset_markers({1, 2}));
    EXPECT_FALSE(b->marker.ended);
    EXPECT_TRUE(view_->markers.ended.empty());
}

} // namespace
