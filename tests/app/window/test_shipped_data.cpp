// The game on the data as it ships (build/<arch>/release_data, what tools/package.sh puts beside
// the program): a first start reaches the main window and runs frames, and no file the game asks
// for on the way is missing: the archive "data.pak" and the loose language files hold them all.
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_start.h"
#include "tests/support/test_paths.h"
#include "locale/resource_ids.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using marovel::test::wait_for;

void clear_settings()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
}

std::string narrow(const std::wstring& text)
{
    return fs::path(text).string();
}

TEST(ShippedData, FirstStartFindsEveryFileItAsksFor)
{
    const std::wstring data = marovel::test::build_path(L"release_data");
    ASSERT_TRUE(fs::exists(fs::path(data + L"\\data.pak"))) << "the release_data target has not run";

    clear_settings();
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    const std::wstring log_path = GetLogFilePath();
    std::wstring folder = marovel::test::game_folder_with(L"shipped_data", L"release_data");
    marovel::test::GameProcess game;
    ASSERT_TRUE(game.start(folder));
    DWORD pid = game.pi.dwProcessId;

    // The start button waits for the archive to be indexed.
    const char* failed = "";
    HWND window = marovel::test::pass_first_start(pid, &failed);
    ASSERT_NE(window, nullptr) << failed;

    // A screenshot is written only from a presented frame: the first script and the frame step
    // have run by then.
    const std::wstring shots = std::wstring(CreateWriteFileName(WriteFolderTable, kWriteUser, L"ss"));
    std::error_code ignored;
    fs::remove_all(fs::path(shots), ignored);
    PostMessageW(window, WM_COMMAND, IDM_SCREENSHOT, 0);
    EXPECT_TRUE(wait_for([&] { return fs::exists(fs::path(shots)) && !fs::is_empty(fs::path(shots), ignored); }, 30))
        << "no frame was presented";
    PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
    ASSERT_TRUE(game.wait_exit(60000));

    std::wstring log = marovel::test::read_utf16_file(log_path);
    ASSERT_FALSE(log.empty());
    const std::wstring missing = marovel::test::log_missing_files(log);
    EXPECT_TRUE(missing.empty()) << narrow(missing);
    clear_settings();
}

// Started from a shortcut or a command line in another folder, the game finds its archive beside
// the program, not in the folder it was started from, and its scenario reaches the title.
TEST(ShippedData, StartedFromAnotherFolderReachesTheTitle)
{
    clear_settings();
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    const std::wstring log_path = GetLogFilePath();
    const std::wstring folder = marovel::test::game_folder_with(L"shipped_elsewhere", L"release_data");
    const std::wstring elsewhere = marovel::test::scratch_folder(L"shipped_elsewhere_cwd");
    ASSERT_FALSE(fs::exists(fs::path(elsewhere + L"\\data.pak")));
    marovel::test::GameProcess game;
    ASSERT_TRUE(game.start(folder, L"", elsewhere));
    const char* failed = "";
    HWND window = marovel::test::pass_first_start(game.pi.dwProcessId, &failed);
    ASSERT_NE(window, nullptr) << failed;
    EXPECT_TRUE(wait_for([&] {
        return marovel::test::read_utf16_file(log_path).find(L"trial: title top") != std::wstring::npos;
    }, 90)) << "the title did not come";
    PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
    ASSERT_TRUE(game.wait_exit(60000));
    clear_settings();
}

} // namespace
