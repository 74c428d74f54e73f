// The demo scenario's first page in the running game: "trial" shows its first page at once, or,
// when the scenario opens on its title, after the title's "New Game" (the keyboard cursor taken up
// to the top button, Return on it; keys go on only until the title has taken the click).
#pragma once

#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_screen.h"
#include "tests/app/window/game_start.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace trial_test {

inline bool reach_first_page()
{
    using marovel::test::log_has;
    using marovel::test::wait_for;
    if (!wait_for([] { return log_has(L"trial: page 1 top") || log_has(L"trial: title top"); }))
        return false;
    if (log_has(L"trial: page 1 top"))
        return true;
    return marovel::test::choose_new_game();
}

// The demo game running in a fresh "marovel_4_trial" registry key with BMP screenshots, in front,
// on the first page of "trial".
struct running_trial {
    marovel::test::GameProcess game;
    HWND window = nullptr;
    std::wstring shots;  // the screenshot folder
};

// Clears the trial's registry key and registers its data folders; the caller removes its own
// save files after this, once their paths are known, and then starts the game.
inline void prepare(running_trial& run)
{
    marovel::test::fresh_trial_settings();
    RegWriteDword(L"main", L"CaptureFormat", 0);
    run.shots = std::wstring(CreateWriteFileName(WriteFolderTable, kWriteUser, L"ss"));
}

// Starts the game from a copy of the demo folder named after the test and reads up to the
// scenario's first page.
inline ::testing::AssertionResult reach_first_page(running_trial& run, const wchar_t* folder_name)
{
    const std::wstring folder = marovel::test::game_folder_with(folder_name, L"demo");
    if (!run.game.start(folder))
        return ::testing::AssertionFailure() << "the game did not start";
    const char* failed = "";
    run.window = marovel::test::pass_first_start(run.game.pi.dwProcessId, &failed);
    if (run.window == nullptr)
        return ::testing::AssertionFailure() << failed;
    SetForegroundWindow(run.window);
    if (!reach_first_page())
        return ::testing::AssertionFailure() << "the scenario did not start";
    return ::testing::AssertionSuccess();
}

} // namespace trial_test
