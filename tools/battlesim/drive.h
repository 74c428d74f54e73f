// The driven battle: the battle built as the probe builds it, its main object made, and the
// scenario's "frames" fed to it one 1/60 s frame at a time on the battle input clock ("frame_seconds"
// at the top gives another length to every frame and to the view's advance: 1/15 s is the longest
// frame the game makes, a loaded machine's). Each frame's keys, pad buttons and mouse buttons are
// the held ones; a key held in the frame before is not new.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "tools/battlesim/scenario.h"

namespace battlesim {

class presenter_t;

// A drive drawn on a device (play.h): the battle plays on the caller's view, whose first use
// (`presenter_t::before_first`) stands the actors, runs the scenario's "lua" chunks and draws frame
// 0; `drawn` runs after every frame with its number and length, once the view has advanced. The
// scenario's own "view" is refused then.
struct drawn_drive_t {
    presenter_t& presenter;
    std::function<void(int64_t frame, double seconds)> drawn;
};

// "frames": a list of {"keys": [NAME...], "pad": [BUTTON...], "mouse": [BUTTON...], "type": TEXT,
// "count": N, "hold": SECONDS, "queue": FOLLOW-UPS, "requests": REQUESTS, "pointer": [X, Y],
// "io": N, "args": [...], "party": {"mp": N}} (all optional; count repeats the frame, default 1;
// hold keeps the battle from taking a command for the seconds; queue adds follow-up actions,
// requests actions asked for outside a command; pointer moves the mouse over a floor cell,
// drive_pointer.h; io calls one operation of the battle's data interface with the args, see
// drive_io.h; party sets the party's MP and DP when given and prints the party's MP and satiety and
// whether the skill rows show skills free, and the DP when it was set; "switch_player": ID makes the
// party member the active player as the scripts do; "units": true prints every unit's record, cell,
// facing and HP). The scenario's "lua" chunks run before the first frame, while the battle is still
// being set up, with the battle's script functions (commands.h): what they place takes part in the
// battle as a script's placements do. "view": true at the top plays the battle's
// commands on a view without a window; "linked" also hooks the battle's placements to it as the
// game's view does; "actors" is "linked" with every unit's actor standing on the view first (the
// recording actors of `run --present`, bodies from "play"'s "actors") and the camera on the player.
// Per frame prints what the main object read and did, the turn counters when they change, the
// player's cell when it changes, the camera's target when it moves (with "actors") and the battle
// result when it is recorded. "moves": true at the top also prints every step a player's command
// makes, with its kind and whether the presentation halts on it. A bad frame throws scenario_error naming the place.
// A non-zero heap_noise_seed stirs the heap before every frame (heap_noise_t): the text must not change.
// Returns the name of a broken invariant, or empty.
std::string drive(const scenario_t& scenario, const std::string& json_text, std::ostream& out,
                  uint32_t heap_noise_seed = 0, const drawn_drive_t* drawn = nullptr);

} // namespace battlesim
