// The debug console of the running battle's main object over the battle's view facade: its
// words' view commands go to the battle-wide sequence of the view, their sounds play at once,
// and the three cursor texts of the dump's report appear on the core's debug overlay while the
// main object keeps their registrations.
//
// The main object makes the link once, in its constructor, keeps it for its lifetime and calls
// `console->run(state)` at its console step; a true answer ends the frame. Game thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "battle/system/console.h"
#include "battle/system/report.h"

namespace tovel::battle {

class system_t;

struct battle_console_link_t {
    std::unique_ptr<battle_console_t> console;
    // The registrations of the cursor texts with the core's debug overlay (none without one).
    std::vector<std::shared_ptr<void>> console_listeners;
};

// The console for the main object of the battle. cursor reads the main object's cursor record
// each time the overlay asks (unset: the texts are not registered). The hooks' save flag is the
// script engine's system flag 1 unless the caller gives its own.
battle_console_link_t make_battle_console(system_t& battle, console_hooks_t hooks,
                                          std::function<cursor_report_t()> cursor);

// The console's view side over the battle's facade (the battle's view may be gone: then the
// commands are dropped and only the sounds play).
std::shared_ptr<console_view_t> make_facade_console_view(system_t& battle);

} // namespace tovel::battle
