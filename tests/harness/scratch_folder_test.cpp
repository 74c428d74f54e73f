// The tests' scratch folders: a run of the game end to end names a scratch root of its own
// (MAROVEL_TEST_SCRATCH), so two runs at once no longer copy the game into the same folder and
// remove each other's files; without it the build folder's "test-scratch" holds them.
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool starts_with(const std::wstring& text, const std::wstring& head)
{
    return text.size() >= head.size() && _wcsnicmp(text.c_str(), head.c_str(), head.size()) == 0;
}

TEST(ScratchFolder, LiesUnderTheRunsOwnRootWhenItNamesOne)
{
    const char* build = std::getenv("MAROVEL_BUILD_DIR");
    ASSERT_TRUE(build && *build);
    const std::string own = std::string(build) + "/test-scratch-own-root";
    ASSERT_EQ(_putenv_s("MAROVEL_TEST_SCRATCH", own.c_str()), 0);
    const std::wstring mine = marovel::test::scratch_folder(L"probe");
    ASSERT_EQ(_putenv_s("MAROVEL_TEST_SCRATCH", ""), 0);
    const std::wstring shared = marovel::test::scratch_folder(L"probe");

    EXPECT_TRUE(starts_with(mine, marovel::test::build_path(L"test-scratch-own-root\\"))) << std::filesystem::path(mine).string();
    EXPECT_TRUE(std::filesystem::is_directory(mine));
    EXPECT_TRUE(starts_with(shared, marovel::test::build_path(L"test-scratch\\"))) << std::filesystem::path(shared).string();
    std::error_code ignored;
    std::filesystem::remove_all(marovel::test::build_path(L"test-scratch-own-root"), ignored);
}

} // namespace
