// The process stack: construction order, lookup, raising and the process pass.
#include <string>

#include <gtest/gtest.h>

#include "engine/process/process.h"

namespace {

// Checks the process stack with processes that log their name and time step in milliseconds, so
// one string shows who stepped, in what order and with how much time. Constructing a process puts
// it on top of the global list, which the fixture therefore empties before and after each test.
// The preset result decides whether the pass goes on to the process below.
class counting_t : public CProcess {
public:
    counting_t(const char* name, std::string* log, int result = 1) : CProcess(name), log(log), result(result) {}
    int Update(double dt) override
    {
        *log += name() + "(" + std::to_string(static_cast<int>(dt * 1000)) + ")";
        if (on_update)
            on_update();
        return result;
    }
    std::string* log;
    int result;
    std::function<void()> on_update;
};

class ProcessStack : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessList(); }
    void TearDown() override { ResetProcessList(); }
};

} // namespace

TEST_F(ProcessStack, NewestIsTopAndRaisingKeepsTheOthersInOrder)
{
    CProcess a("A"), b("B"), c("A");
    EXPECT_EQ(GetTopProcess(), &c);
    // Both a at index 0 and c at index 2 are named A; the search favours the newest, so it gives
    // 2.
    EXPECT_EQ(*FindProcess("A"), 2u);
    EXPECT_FALSE(FindProcess("Z").has_value());
    EXPECT_EQ(RaiseProcess(&a), &a);
    EXPECT_EQ(process_list(), (std::vector<CProcess*>{&b, &c, &a}));
    EXPECT_EQ(RaiseProcess(&a), &a);
    EXPECT_EQ(RaiseProcess(nullptr), nullptr);
    EXPECT_TRUE(IsTopProcess("A"));
}

TEST_F(ProcessStack, ReleaseDeletesAtTheLastReference)
{
    auto* p = new CProcess("P");
    // A new process starts with one reference. This makes two, so the first Release leaves 1 and
    // the second deletes the object, after which p must not be used.
    p->AddRef();
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(process_list().size(), 1u);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_TRUE(process_list().empty());
}

TEST_F(ProcessStack, SystemMenuLetsTheProcessBelowStepButNotASuspendedOne)
{
    std::string log;
    counting_t game("Game", &log);
    counting_t menu("SystemMenu", &log, 1);
    RunProcessPass(0.016);
    EXPECT_EQ(log, "SystemMenu(16)Game(16)");
    log.clear();
    game.active = 0;
    RunProcessPass(0.016);
    EXPECT_EQ(log, "SystemMenu(16)");
    log.clear();
    // With result 0 the menu ends the pass, so the game does not step even though it is active
    // again.
    menu.result = 0;
    game.active = 1;
    RunProcessPass(0.016);
    EXPECT_EQ(log, "SystemMenu(16)");
}

TEST_F(ProcessStack, ProcessPushedDuringAPassStepsAtOnceWithZeroTime)
{
    std::string log;
    counting_t base("Base", &log);
    std::unique_ptr<counting_t> pushed;
    base.on_update = [&] {
        if (!pushed)
            pushed = std::make_unique<counting_t>("Pushed", &log);
    };
    RunProcessPass(0.016);
    // The new process steps within the pass that created it, but with zero time, so the 16 ms are
    // not counted for it as well.
    EXPECT_EQ(log, "Base(16)Pushed(0)");
}
