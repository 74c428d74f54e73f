// The shape of the monitor the game started on: width / height of the screen area the shell
// measures at start-up, 16/9 until it does. Wide displays widen the battle's framing looks by it.
// Main thread only; host::reset puts it back.
#pragma once

namespace tovel::host {

double& display_aspect();

} // namespace tovel::host
