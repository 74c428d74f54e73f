// The shell's side of the scenario scene: the providers the scene reads the player's settings,
// the message font, the ducked channel volumes and the top-level menus' state through, and the
// message font listener. Installed at start-up before the first scene; again is harmless.
#pragma once

namespace shell {
void InstallSceneHost();
} // namespace shell
