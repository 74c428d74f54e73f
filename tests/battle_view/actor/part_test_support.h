// Fixture of the motion part tests: the actor tests' view with the part bodies installed, an
// action of unit 10 and a timing record, and the two kinds of track cursors a test needs.
#pragma once

#include <functional>
#include <memory>

#include "actor_test_support.h"
#include "battle/act/motion_parts.h"
#include "battle_view/act/part_bodies.h"

namespace actor_test {

namespace act = tovel::battle::act;

class PartTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        act::install_part_bodies();
        context_ = std::make_unique<act::execute_context_t>(facade_.get());
        fresh_cursors();
        action_.user.unit = 10;
    }
    void TearDown() override
    {
        context_.reset();
        cursors_ = {};
        ActorTest::TearDown();
    }
    // Cursors that never start, so what a part pushes stays visible on them.
    void fresh_cursors()
    {
        cursors_.a = std::make_shared<tovel::driver::dummy_t>();
        cursors_.b = std::make_shared<tovel::driver::dummy_t>();
    }
    // Cursors on the view's sequences, which play what a part pushes.
    void playing_cursors()
    {
        cursors_.a = view_->get_unit_sequences()->push(view_->callback(std::function<void()>{}));
        cursors_.b = view_->get_shared_state()->push(view_->callback(std::function<void()>{}));
    }
    void emit(const act::part_t& part, double time = 0.0, bool secondary = false)
    {
        part.emit(cursors_, *context_, action_, time, timing_, motion_, secondary);
    }
    void prepare(const act::part_t& part, double time = 0.0)
    {
        part.prepare(*context_, action_, time, timing_);
    }
    bool idle() const { return view_->get_unit_sequences()->empty() && view_->get_shared_state()->empty(); }
    // Plays the view until it is idle, for at most 600 frames.
    void run_out()
    {
        for (int i = 0; i < 600 && !idle(); ++i)
            step();
    }

    act::track_cursors cursors_;
    act::action_t action_;
    act::timing_t timing_;
    act::motion_t motion_;
    std::unique_ptr<act::execute_context_t> context_;
};

} // namespace actor_test
