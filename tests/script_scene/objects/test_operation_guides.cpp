// The scene's operation guide list: stepped in order once a walk, finished guides and empty
// entries removed, and a list that the guides change while they step.
#include "script_scene/objects/operation_guides.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One entry for each Step call, in call order. The fakes share it, so a test reads the order of a
// whole walk from it.
std::vector<std::string> g_steps;

class FakeGuide : public OperationGuide {
public:
    FakeGuide(std::string name, int frames) : name_(std::move(name)), frames_(frames) {}
    bool Step() override
    {
        g_steps.push_back(name_);
        // Runs inside the guide's own step, before the countdown, so a callback can change the
        // list while the walk is still busy with this entry.
        if (during)
            during();
        // Counts down before comparing: a guide made with 1 finishes at its first step, one made
        // with 3 at its third.
        return --frames_ <= 0;
    }
    std::function<void()> during;

private:
    std::string name_;
    int frames_;
};

class OperationGuideList : public ::testing::Test {
protected:
    void SetUp() override
    {
        OperationGuides().clear();
        g_steps.clear();
    }
    void TearDown() override { OperationGuides().clear(); }
};

TEST_F(OperationGuideList, GuidesStepInOrderUntilTheyFinish)
{
    auto a = std::make_shared<FakeGuide>("a", 1);
    auto b = std::make_shared<FakeGuide>("b", 3);
    OperationGuides().push_back(a);
    OperationGuides().push_back(nullptr);
    OperationGuides().push_back(b);
    StepOperationGuides();
    EXPECT_EQ(g_steps, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(OperationGuides().size(), 1u) << "a finished and the empty entry is gone";
    EXPECT_EQ(OperationGuides().front(), b);
    StepOperationGuides();
    StepOperationGuides();
    EXPECT_TRUE(OperationGuides().empty());
    EXPECT_EQ(g_steps, (std::vector<std::string>{"a", "b", "b", "b"}));
    StepOperationGuides();
    EXPECT_EQ(g_steps.size(), 4u) << "an empty list steps nothing";
}

TEST_F(OperationGuideList, AnEmptyEntryIsToBeRemoved)
{
    // True means the entry is to go. Null gives it at once; a guide of 2 frames gives false, then
    // true.
    EXPECT_TRUE(StepOperationGuide(nullptr));
    FakeGuide showing("s", 2);
    EXPECT_FALSE(StepOperationGuide(&showing));
    EXPECT_TRUE(StepOperationGuide(&showing));
}

TEST_F(OperationGuideList, AGuideAddedDuringTheWalkStepsInTheSameWalk)
{
    auto late = std::make_shared<FakeGuide>("late", 2);
    auto first = std::make_shared<FakeGuide>("first", 1);
    // The new guide has 2 frames, so its step in this walk leaves it on the list with one to go,
    // while the guide that added it is removed.
    first->during = [late] { OperationGuides().push_back(late); };
    OperationGuides().push_back(first);
    StepOperationGuides();
    EXPECT_EQ(g_steps, (std::vector<std::string>{"first", "late"}));
    ASSERT_EQ(OperationGuides().size(), 1u);
    EXPECT_EQ(OperationGuides().front(), late);
}

TEST_F(OperationGuideList, AGuideThatClearsEarlierEntriesIsRemovedByIdentity)
{
    auto old_guide = std::make_shared<FakeGuide>("old", 5);
    auto hider = std::make_shared<FakeGuide>("hider", 1);
    auto last = std::make_shared<FakeGuide>("last", 5);
    // The hider takes the older guide off the list while it steps, then finishes itself.
    hider->during = [old_guide] {
        // Erasing the first entry moves the hider from index 1 to 0 and the last guide from 2 to
        // 1. A walk that trusted its old index would then remove the last guide in place of the
        // finished hider.
        auto& guides = OperationGuides();
        for (auto it = guides.begin(); it != guides.end(); ++it)
            if (*it == old_guide) {
                guides.erase(it);
                // The erase invalidates the iterator, so the loop must end here.
                break;
            }
    };
    OperationGuides() = {old_guide, hider, last};
    StepOperationGuides();
    EXPECT_EQ(g_steps, (std::vector<std::string>{"old", "hider", "last"})) << "each guide once";
    ASSERT_EQ(OperationGuides().size(), 1u);
    EXPECT_EQ(OperationGuides().front(), last);
}

}  // namespace
