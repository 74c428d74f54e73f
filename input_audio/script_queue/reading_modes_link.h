// The queue's link to the reading modes of the script engine: a queued call starts with the
// automatic and the skip mode off, so a battle's script does not race past its lines.
#pragma once

namespace tovel::core::script_queue {

// Automatic mode off, and the skip mode toggled off when it is on.
void reading_modes_off();

} // namespace tovel::core::script_queue
