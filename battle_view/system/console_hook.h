// The battle's developer console as the main object meets it: made with the main object (its text
// listeners go into `console_listeners`) and asked once per frame at a fixed point of the frame.
// The console's own files define both. Game thread only.
#pragma once

#include "engine/core/frame_record.h"

namespace tovel::battle {

class main_t;

// Registers the console's text listeners with the main object.
void make_console_listeners(main_t& main);
// The console's frame: true when it ended the battle or used up the frame's input (the main
// object's frame then returns at once).
bool battle_debug_console(main_t& main, inputter::state_t& record);

} // namespace tovel::battle
