// The link of two restored actors, one holding the other: whichever creation command runs last, the
// link is made only once both actors exist, and it ties the held actor to its holder.
#include "actor_test_support.h"
#include "battle_view/actor/hug.h"
#include "battle_view/system/view_link.h"

using namespace actor_test;

namespace {

constexpr UNIT_ID holder_id = 10;
constexpr UNIT_ID held_id = 11;

// A creation command that runs after a delay; a negative delay makes the actor at once instead and
// gives no node (the actor was made before).
struct made_t {
    double delay;
};

struct link_case_t {
    const char* name;
    made_t holder;
    made_t held;
};

} // namespace

class RestoredLinks : public ActorTest {
protected:
    node_ptr creation(UNIT_ID unit, std::int32_t info, std::int32_t x, double delay)
    {
        if (delay < 0.0) {
            add(unit, info, x, 4);
            return nullptr;
        }
        node_ptr wait = run(view_->wait_time(delay));
        return wait->push(facade_->add_actor(init(unit, info, x, 4)));
    }
    bool linked()
    {
        auto held = find_actor_by_unit(view_.get(), held_id);
        auto holder = find_actor_by_unit(view_.get(), holder_id);
        auto h = held ? held->hug.lock() : nullptr;
        return h && h->holder == holder.get() && h->held == held.get() && held->is_held();
    }
};

TEST_F(RestoredLinks, TheLinkWaitsForBothActors)
{
    const link_case_t cases[] = {
        {"the held actor is made later", {0.0}, {0.25}},
        {"the holder is made later", {0.25}, {0.0}},
        {"both are made at the same frame", {0.0}, {0.0}},
        {"only the holder has a command", {0.25}, {-1.0}},
        {"only the held unit has a command", {-1.0}, {0.25}},
        {"neither has a command", {-1.0}, {-1.0}},
    };
    for (const link_case_t& c : cases) {
        SCOPED_TRACE(c.name);
        view_->erase_actor(held_id);
        view_->erase_actor(holder_id);
        {
            // The restore holds the creation nodes only while it queues them.
            const node_ptr holder = creation(holder_id, 1, 2, c.holder.delay);
            const node_ptr held = creation(held_id, 2, 3, c.held.delay);
            tovel::battle::link_restored_actors(*facade_, holder_id, held_id, holder, held);
        }
        const double last = std::max(c.holder.delay, c.held.delay);
        if (last > 0.0) {
            // Half-way, one actor at most exists and nothing is linked yet.
            steps(6);
            EXPECT_FALSE(linked());
        }
        steps(30);
        EXPECT_TRUE(find_actor_by_unit(view_.get(), holder_id));
        EXPECT_TRUE(find_actor_by_unit(view_.get(), held_id));
        EXPECT_TRUE(linked());
        EXPECT_TRUE(view_->get_unit_sequences()->empty()) << "every command has run";
    }
}
