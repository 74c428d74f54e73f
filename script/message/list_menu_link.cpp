// The reading modes' question to the list menus.
#include "script/message/reading_modes.h"

// No list menu exists yet on this side of the program: none is ever shown.
bool AnyListMenuShown() { return false; }
