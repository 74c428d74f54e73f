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
    using marovel::test::wait_for;
    if (!wait_for([] { return log_has(L"trial: page 1 top") || log_has(L"trial: title top"); }))
        return false;
    if (log_has(L"trial: page 1 top"))
        return true;
    return marovel::test::choose_new_game();
}

} // namespace trial_test
