// Every movement and appearance part kind plays alone in an action on a fresh view: no exception
// leaves it, every token it made is released and the view is idle within 600 frames.
#include "part_test_support.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "battle_view/act/action_sequence.h"
#include "battle_view/hud/tokens.h"

using namespace actor_test;

namespace {

// Plays the parts one at a time through the same prepare, emit and run path that a whole motion
// takes. part_of_kind builds the part for a number, setting fields only where the case gives them
// values, and the test wraps it in a motion with one user, one target, one pile-up unit and one
// companion. The kinds the test loops over are exactly the cases of the switch. A number added to
// the loop without a case gets a null pointer, which stops the test at its first assertion after
// the part is made.
std::shared_ptr<act::part_t> part_of_kind(int kind)
{
    switch (kind) {
    case 1: {
        auto p = std::make_shared<act::step_t>();
        p->conditions = 1u << 21 | 1u << 22;
        p->distance = 0.3f;
        return p;
    }
    case 9: return std::make_shared<act::shake_t>();
    case 12: {
        auto p = std::make_shared<act::warp_t>();
        p->mode = 1;
        return p;
    }
    case 13: { // a warp in (kind 12, mode 2)
        auto p = std::make_shared<act::warp_t>();
        p->mode = 2;
        return p;
    }
    case 14: return std::make_shared<act::user_move_t>();
    case 16: {
        auto p = std::make_shared<act::blow_t>();
        p->time_per_cell = 0.1;
        return p;
    }
    case 18: {
        auto p = std::make_shared<act::alpha_t>();
        p->level = 0.5;
        p->duration = 0.5;
        return p;
    }
    case 19: return std::make_shared<act::valets_flash_t>();
    case 20: {
        auto p = std::make_shared<act::recipro_t>();
        p->mode = 1;
        p->time1 = p->time2 = p->time3 = 0.1;
        return p;
    }
    case 21: {
        auto p = std::make_shared<act::scale_t>();
        p->scale = 1.5f;
        p->duration = 0.5;
        p->ramp_in = -0.25;
        return p;
    }
    case 24: {
        auto p = std::make_shared<act::dark_t>();
        p->time = 0.2;
        return p;
    }
    case 26: {
        auto p = std::make_shared<act::passive_anime_t>();
        p->state = 11;
        p->time = 0.3;
        return p;
    }
    case 28: return std::make_shared<act::rise_t>();
    case 29: return std::make_shared<act::fall_t>();
    case 30: return std::make_shared<act::toss_t>();
    default: return nullptr;
    }
}

class PartKinds : public PartTest {};

TEST_F(PartKinds, EachKindPlaysAloneOnAFreshView)
{
    for (int kind : {1, 9, 12, 13, 14, 16, 18, 19, 20, 21, 24, 26, 28, 29, 30}) {
        SCOPED_TRACE(kind);
        // The framework has already called SetUp once, so the first TearDown closes that one, and
        // the last SetUp of the loop is closed by the framework's own TearDown. An early return
        // from the ASSERT below also leaves exactly one SetUp open.
        TearDown();
        SetUp();
        add(10, 1, 2, 3);
        add(20, 1, 3, 3);
        add(30, 1, 4, 3);
        add(40, 2, 2, 4);
        action_.user.rect_before = {2, 3, 3, 4};
        action_.user.rect_after = {3, 4, 4, 5};
        action_.user.facing = 2;
        action_.user.flags = 1;
        action_.actor_rect = {3, 3, 4, 4};
        action_.companions = {40};
        auto s = std::make_shared<act::subject_t>();
        s->unit = 20;
        s->hits = 2;
        s->dead = true;
        s->rect_before = {3, 3, 4, 4};
        s->rect_after = {5, 3, 6, 4};
        s->displacement = std::make_unique<act::displacement_t>();
        s->displacement->rect_after = s->rect_after;
        s->pileup = std::make_shared<act::pileup_t>();
        s->pileup->unit = 30;
        s->pileup->rect_before = {4, 3, 5, 4};
        s->pileup->rect_after = {6, 3, 7, 4};
        action_.subjects[20] = s;
        // The subject of the kind before is gone with the map entry it had.
        action_.multi_hit_targets.clear();
        action_.multi_hit_targets.push_back(s.get());
        timing_.t0 = 0.1;
        timing_.t1 = 0.2;
        timing_.t2 = 0.3;
        timing_.t3 = 0.5;
        timing_.t6 = 0.3;
        timing_.t8 = 0.6;
        // Read after the actors are added, so whatever tokens they hold are part of the baseline
        // and only those made for the part can shift the count.
        const auto tokens = tovel::Interface::live_tokens();
        auto part = part_of_kind(kind);
        ASSERT_NE(part, nullptr);
        const act::part_t& body = *part;
        // For a polymorphic part_t, typeid on a reference yields the concrete class, such as
        // step_t for kind 1, so the lookup is by the real part type.
        EXPECT_TRUE(act::has_part_body(typeid(body)));
        act::motion_t m;
        m.parts_always[0x100][0.1].push_back(part);
        // Kind 16 is marked as having a prepare phase whatever its part answers; the others follow
        // needs_prepare.
        m.has_prepare = part->needs_prepare() || kind == 16;
        tovel::Interface::timeline_t line;
        line.facade = facade_.get();
        // Both starts do nothing when they run. They give the timeline one node in the shared
        // state and one in the unit sequences for the emitted commands to refer to.
        line.first_start = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
        line.second_start = view_->get_unit_sequences()->push(view_->callback(std::function<void()>{}));
        // Prepare comes before emit, as emit works on the prepared motion. The timeline is cleared
        // before the frames run, so the test itself keeps no hold on the two start nodes. A throw
        // is recorded as a failure and the loop still goes on to the next kind.
        EXPECT_NO_THROW({
            act::prepare_motion(m, *context_, action_, timing_);
            act::emit_motion(m, line, *context_, action_, timing_, false);
            line = {};
            run_out();
        });
        EXPECT_TRUE(idle());
        // The part, the motion and the action are still alive here, so the tokens must have been
        // given back by the finished run, not by the destruction of these objects.
        EXPECT_EQ(tovel::Interface::live_tokens(), tokens);
    }
}

} // namespace
