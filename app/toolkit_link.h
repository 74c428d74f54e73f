// The shell's side of the menu toolkit: it fills the toolkit's host record at start-up (pointer,
// cursor, clock, screen), refreshes the settings the toolkit reads every frame, and calls the
// list menus, the widget registry and the balloons at their places in the frame step and the
// window procedure.
#pragma once

#include <cstdint>

namespace shell {

// After the device, GDI+ and the input devices exist: the host record, the device the toolkit's
// guards act on, the default menu font and the default frame pictures ("frame.png" of the
// bitmap folder).
void StartMenuToolkit();
// Before the fonts and the device go: every list menu and balloon, the default pictures.
void StopMenuToolkit();
// Frame step, before the scene: list menus update, the registry advances, balloon marks clear.
void ToolkitFrameUpdate(double seconds);
// Frame step, in the scene after planes and sprites: list menus, widgets, the draw generation,
// then every speech balloon.
void ToolkitFrameDraw();
// Every message of the main window (never consumes it).
void ToolkitWindowMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);
// Whether a list menu exists (the title's menu, a script's choice list), hidden or not.
bool AnyListMenuOpen();
// Whether every list menu is hidden (also when there is none).
bool AllListMenusHidden();

} // namespace shell
