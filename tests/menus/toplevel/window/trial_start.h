// The demo scenario's first page in the running game: "trial" shows its first page at once, or,
// when the scenario opens on its title, after the title's "New Game" (the keyboard cursor taken up
// to the top button, Return on it; keys go on only until the title has taken the click).
#pragma once

#include "tests/app/window/game_process.h"
#include "tests/app/window/game_screen.h"

#include <windows.h>

namespace trial_test {

inline bool reach_first_page()
{
    using marovel::test::log_has;
    using marovel::test::send_key;
    using marovel::test::wait_for;
    if (!wait_for([] { return log_has(L"trial: page 1 top") || log_has(L"trial: title top"); }))
        return false;
    if (log_has(L"trial: page 1 top"))
        return true;
    Sleep(1500); // the title's buttons have scaled in
    const bool chosen = wait_for([] {
        for (int i = 0; i < 4; ++i) {
            send_key(VK_UP);
            Sleep(150);
        }
        send_key(VK_RETURN);
        return wait_for([] { return log_has(L"trial: title item"); }, 3);
    }, 40);
    return chosen && wait_for([] { return log_has(L"trial: page 1 top"); });
}

} // namespace trial_test
