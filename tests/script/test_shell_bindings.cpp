// Script functions the application shell serves: "_OpenConfig" runs the shell's handler and takes
// no arguments.
#include "tests/script/script_test_support.h"

#include "script/bind/binding_package.h"

using script_test::ScriptEngineTest;

namespace {

int g_opened = 0;

class ShellBindings : public ScriptEngineTest {
protected:
    void SetUp() override
    {
        ScriptEngineTest::SetUp();
        g_opened = 0;
        SetOpenConfigHandler([] { ++g_opened; });
    }
    void TearDown() override
    {
        SetOpenConfigHandler(nullptr);
        ScriptEngineTest::TearDown();
    }
};

TEST_F(ShellBindings, OpenConfigRunsTheShellsHandler)
{
    ASSERT_TRUE(Run("_OpenConfig()"));
    EXPECT_EQ(g_opened, 1);
}

TEST_F(ShellBindings, OpenConfigWithAnArgumentIsAnError)
{
    EXPECT_FALSE(Run("_OpenConfig(1)"));
    EXPECT_EQ(g_opened, 0);
    EXPECT_TRUE(LogHas(L"error in function '_OpenConfig'"));
}

TEST_F(ShellBindings, WithoutAHandlerNothingHappens)
{
    SetOpenConfigHandler(nullptr);
    EXPECT_TRUE(Run("_OpenConfig()"));
}

} // namespace
