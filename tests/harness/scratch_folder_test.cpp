// The tests' scratch folders: a run of the game end to end names a scratch root of its own
// (MAROVEL_TEST_SCRATCH), so two runs at once no longer copy the game into the same folder and
// remove each other's files; without it the build folder's "test-scratch" holds them. Two runs of
// one test program at once each have folders of their own.
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include "tests/harness/self_run.h"

#include <cstdio>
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

// What the run beside the test below does: names its folder "probe" and leaves.
TEST(ScratchFolder, NamesItsFolderForTheRunBesideIt)
{
    const char* asked = std::getenv("MAROVEL_SCRATCH_PROBE");
    if (!asked || std::string(asked) != "1")
        GTEST_SKIP() << "run only by ScratchFolder.ARunBesideAnotherOfTheSameProgramHasFoldersOfItsOwn";
    std::printf("folder %s\n", std::filesystem::path(marovel::test::scratch_folder(L"probe")).string().c_str());
    std::fflush(stdout);
}

// Two runs of one program at once (a test run by hand beside the whole suite in the same build):
// the second run's folders are not the first's, and making them leaves the first's files alone.
TEST(ScratchFolder, ARunBesideAnotherOfTheSameProgramHasFoldersOfItsOwn)
{
    const char* build = std::getenv("MAROVEL_BUILD_DIR");
    ASSERT_TRUE(build && *build);
    const std::string root = std::string(build) + "/test-scratch-runs-beside";
    ASSERT_EQ(_putenv_s("MAROVEL_TEST_SCRATCH", root.c_str()), 0);
    const std::wstring mine = marovel::test::scratch_folder(L"probe");
    const std::filesystem::path kept = std::filesystem::path(mine) / L"kept.txt";
    std::FILE* file = _wfopen(kept.c_str(), L"wb");
    ASSERT_TRUE(file);
    std::fclose(file);

    const harness_test::self_run_t run = harness_test::run_self(L"ScratchFolder.NamesItsFolderForTheRunBesideIt",
                                                                {{L"MAROVEL_SCRATCH_PROBE", L"1"}}, 60000);
    ASSERT_EQ(_putenv_s("MAROVEL_TEST_SCRATCH", ""), 0);
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.code, 0u) << run.output;
    const std::string& output = run.output;

    const std::size_t at = output.find("folder ");
    ASSERT_NE(at, std::string::npos) << output;
    const std::string theirs = output.substr(at + 7, output.find_first_of("\r\n", at) - at - 7);
    EXPECT_NE(theirs, std::filesystem::path(mine).string());
    EXPECT_TRUE(starts_with(std::filesystem::path(theirs).wstring(), marovel::test::build_path(L"test-scratch-runs-beside\\")))
        << theirs;
    EXPECT_TRUE(std::filesystem::exists(kept)) << "the run beside it emptied this run's folder";
}

} // namespace
