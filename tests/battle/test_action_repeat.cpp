// The order builders' repeat counter: per action, with the run of keys sharing a first byte.
#include "battle/logic/action_repeat.h"
#include "battle/logic/rules_state.h"

#include <gtest/gtest.h>

using namespace tovel::battle::logic;

TEST(ActionRepeat, CountsWithinAnActionAndStartsOverAtTheNext)
{
    // The serial lives in shared rules state, so the test starts from its own value and puts 0
    // back at the end.
    rules_state().order_serial = 40;
    action_repeat_history_t history;
    EXPECT_EQ(record_action_repeat(history, "a1"), 1);
    EXPECT_EQ(record_action_repeat(history, "a2"), 2);
    // The return value counts recordings across keys, and an entry keeps the count of its latest
    // one: the second "a1" returns 3 and replaces its 1, while "a2" stays at 2.
    EXPECT_EQ(record_action_repeat(history, "a1"), 3);
    EXPECT_EQ(history.entries, (std::map<std::string, int32_t>{{"a1", 3}, {"a2", 2}}));
    EXPECT_EQ(history.last_first_byte, uint8_t('a'));
    EXPECT_EQ(history.run_length, 3);

    EXPECT_EQ(record_action_repeat(history, "b"), 4);
    EXPECT_EQ(history.run_length, 1) << "another first byte starts a new run";

    // The new serial clears the entries at the next recording but not the run, so "b" goes from 1
    // to 2.
    ++rules_state().order_serial;
    EXPECT_EQ(record_action_repeat(history, "b"), 5) << "the counter goes on across actions";
    EXPECT_EQ(history.entries, (std::map<std::string, int32_t>{{"b", 5}})) << "the next action forgets the keys";
    EXPECT_EQ(history.run_length, 2);
    EXPECT_EQ(record_action_repeat(history, ""), 6);
    EXPECT_EQ(history.last_first_byte, 0);
    rules_state().order_serial = 0;
}
