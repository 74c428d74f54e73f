// Voices: the 0.25 s spacing per speaker on the injected clock, immediate lines, lists, the
// follow-ups, the extra sound of lines 33 and 34 and voices turned off.
#include "actor_test_support.h"

#include "battle_view/actor/voices.h"

namespace {

using namespace actor_test;

// A line that was really played, with the injected clock's time at that moment.
struct played_t {
    std::int32_t speaker, line;
    double at;
};

class VoiceTest : public ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        auto& s = side_services();
        // The spacing is measured on this clock, which moves only when a test moves it, so the
        // results do not depend on real time.
        s.clock = [this] { return clock_; };
        s.voices_audible = [this] { return audible_; };
        s.play_voice_entry = [this](const voice_line_t& e) { return play({e}); };
        s.play_voice_group = [this](const std::vector<voice_line_t>& g) { return play(g); };
        s.play_sound = [this](const wchar_t* name, float) { log_.sounds.push_back(name); };
    }

    // Plays the first entry of a group (the voice layer's pick is its own business).
    voice_played_t play(const std::vector<voice_line_t>& group)
    {
        // When voices are off or the group is empty, the result goes back as constructed and
        // nothing is logged.
        voice_played_t out;
        if (!audible_ || group.empty())
            return out;
        played_.push_back({group[0].speaker, group[0].line, clock_});
        out.started = true;
        out.speaker = group[0].speaker;
        out.line = group[0].line;
        return out;
    }

    // Advances the clock and the core together.
    void wait(double seconds)
    {
        // The added 0.5 rounds to the nearest tick. Without it, 0.29 * 100 comes out just under 29
        // and would be cut to 28.
        const int n = int(seconds * 100.0 + 0.5);
        for (int i = 0; i < n; ++i) {
            // The clock moves before the step, so the scheduler sees the new time in the same
            // tick.
            clock_ += 0.01;
            step(0.01);
        }
    }

    double clock_ = 100.0;
    bool audible_ = true;
    std::vector<played_t> played_;
};

TEST_F(VoiceTest, QueuedLinesOfOneSpeakerAreSpacedAQuarterSecond)
{
    run(make_speak_command(view_.get(), 7, 20, {}));
    run(make_speak_command(view_.get(), 7, 21, {}));
    // A step of no length: the first line must not need time to pass.
    step(0.0);
    ASSERT_EQ(played_.size(), 1u) << "the first plays at once";
    EXPECT_EQ(played_[0].line, 20);
    wait(0.2);
    EXPECT_EQ(played_.size(), 1u);
    // Now 0.26 s have passed, one tick beyond the spacing. The tolerance below is just over one
    // tick of 0.01 s.
    wait(0.06);
    ASSERT_EQ(played_.size(), 2u);
    EXPECT_NEAR(played_[1].at - played_[0].at, 0.25, 0.011);
    wait(0.1);
    EXPECT_FALSE(speak_t::current()) << "an idle scheduler removes itself";
}

TEST_F(VoiceTest, ImmediateLinesNeverWaitButPushTheNextTime)
{
    speak_entry(view_.get(), {7, 0, 3}, {});
    speak_entry(view_.get(), {7, 0, 4}, {});
    EXPECT_EQ(played_.size(), 2u);
    // Two lines spoken at the same time leave one spacing of 0.25 s, not two: the next time is set
    // from the clock, not added to the earlier one.
    EXPECT_DOUBLE_EQ(voice_next_times()[7], clock_ + 0.25);
    speak_entry(view_.get(), {7, 0, 2}, {});
    EXPECT_EQ(played_.size(), 2u) << "a queued line waits for the immediate one";
    wait(0.3);
    EXPECT_EQ(played_.size(), 3u);
}

TEST_F(VoiceTest, AListPlaysOneImmediateLineAndQueuesTheRest)
{
    speak_entries(view_.get(), {{1, 0, 3}, {2, 0, 5}, {3, 0, 9}}, {});
    EXPECT_EQ(played_.size(), 1u) << "exactly one of the immediate lines";

    played_.clear();
    speak_entries(view_.get(), {{4, 0, 20}, {4, 0, 21}, {5, 0, 22}}, {});
    ASSERT_EQ(played_.size(), 2u) << "one group for each speaker";
    // Speaker 4 has just spoken, so this line waits its 0.25 s even though it comes from a new
    // list.
    speak_entries(view_.get(), {{4, 0, 23}}, {});
    EXPECT_EQ(played_.size(), 2u);
    wait(0.26);
    EXPECT_EQ(played_.size(), 3u);
}

TEST_F(VoiceTest, FollowUpsAndTheCryOfLines33And34)
{
    follow_ups_t follow{{33, {9, 40}}};
    speak_entry(view_.get(), {7, 0, 33}, follow);
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(log_.sounds, std::vector<std::wstring>{L"sc025"});
    EXPECT_DOUBLE_EQ(voice_next_times()[9], voice_next_times()[7]) << "the follow-up waits like its leader";
    wait(0.26);
    ASSERT_EQ(played_.size(), 2u);
    EXPECT_EQ(played_[1].speaker, 9);
    EXPECT_EQ(played_[1].line, 40);
}

TEST_F(VoiceTest, VoicesOffPlayNothingAndRecordNoTime)
{
    audible_ = false;
    speak_entry(view_.get(), {7, 0, 3}, {});
    speak_entry(view_.get(), {7, 0, 20}, {});
    EXPECT_TRUE(played_.empty());
    // Looked up with count, because reading a missing key with [] would add it to a map.
    EXPECT_EQ(voice_next_times().count(7), 0u);
    speak_entry(view_.get(), {0, 0, 3}, {});
    speak_entry(view_.get(), {7, 0, 0}, {});
    EXPECT_TRUE(played_.empty());
}

TEST_F(VoiceTest, FacadeVoiceMethodsSpeakWhenRunAndANullListIsQuiet)
{
    follow_ups_t follow{{3, {9, 40}}};
    node_ptr one = facade_->speak(7, 3, follow);
    node_ptr list = facade_->speak_lines(std::vector<voice_line_t>{{8, 0, 4}}, {});
    node_ptr empty = facade_->speak_lines(std::vector<voice_line_t>{}, {});
    // The nodes hold the request until they are run, so making one early does not use up a
    // speaker's time.
    EXPECT_TRUE(played_.empty()) << "making the nodes speaks nothing";
    run(one);
    run(list);
    run(empty);
    ASSERT_EQ(played_.size(), 2u);
    EXPECT_EQ(played_[0].speaker, 7);
    EXPECT_EQ(played_[1].speaker, 8);
    wait(0.26);
    ASSERT_EQ(played_.size(), 3u) << "the speak method keeps its follow-ups";
    EXPECT_EQ(played_[2].speaker, 9);
    EXPECT_EQ(played_[2].line, 40);
}

} // namespace
