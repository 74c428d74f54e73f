// The test start option is a whole argument of its own: a path or another option that only holds
// the words does not turn it on.
#include "app/test_start.h"

#include <gtest/gtest.h>

namespace {

TEST(TestStartOption, OnlyTheWholeArgumentCounts)
{
    struct Case {
        const wchar_t* command_line;
        bool on;
    };
    const Case cases[] = {
        {L"\"C:\\game\\marovel_4.exe\" --test-start", true},
        {L"marovel_4.exe -x --test-start -y", true},
        {L"marovel_4.exe", false},
        {L"", false},
        {L"marovel_4.exe --test-start-now", false},
        {L"marovel_4.exe \"--test-start x\"", false},
        {L"--test-start", false}, // the program's own name
        {L"\"C:\\--test-start\\marovel_4.exe\"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasTestStartOption(c.command_line), c.on) << testing::PrintToString(std::wstring(c.command_line));
    EXPECT_FALSE(HasTestStartOption(nullptr));
}

} // namespace
