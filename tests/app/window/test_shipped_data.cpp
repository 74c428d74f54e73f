// The game on the data as it ships (build/<arch>/release_data, what tools/package.sh puts beside
// the program): a first start reaches the main window and runs frames, and no file the game asks
// for on the way is missing: the archive "data.pak" and the loose language files hold them all.
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_start.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using marovel::test::wait_for;

void clear_settings()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
}

std::wstring lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    return text;
}

// The log lines in which the game says it did not find something it asked for ("File not
// found.", "script is not found.", "sprite file not found", ...), with the line before each (some
// messages name the file there). Two kinds of file are not in the demo data yet, so their absence
// says nothing about the package: the scenario scripts (script\) and the shell's sounds (sound\;
// the screenshot below plays one).
std::wstring missing_lines(const std::wstring& log)
{
    std::wstring out, previous;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find(L'\n', at);
        if (end == std::wstring::npos)
            end = log.size();
        std::wstring line = log.substr(at, end - at);
        const std::wstring both = lower(previous + L" " + line);
        const bool not_built_yet = both.find(L"\\script\\") != std::wstring::npos ||
                                   both.find(L"script/luascript") != std::wstring::npos ||
                                   both.find(L"\\sound\\") != std::wstring::npos;
        if (lower(line).find(L"not found") != std::wstring::npos && !not_built_yet)
            out += previous + L"\n" + line + L"\n";
        previous = line;
        at = end + 1;
    }
    return out;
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
    PostMessageW(window, WM_COMMAND, 41005, 0);
    EXPECT_TRUE(wait_for([&] { return fs::exists(fs::path(shots)) && !fs::is_empty(fs::path(shots), ignored); }, 30))
        << "no frame was presented";
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(game.wait_exit(60000));

    std::wstring log = marovel::test::read_utf16_file(log_path);
    ASSERT_FALSE(log.empty());
    const std::wstring missing = missing_lines(log);
    EXPECT_TRUE(missing.empty()) << narrow(missing);
    clear_settings();
}

} // namespace
