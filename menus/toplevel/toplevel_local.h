// What the top-level menu units share among themselves.
#pragma once

namespace toplevel_local {

// Empties the stack and the listener list (tests).
void reset_stack();
// Every message-box key back to "not yet seen up".
void reset_messagebox_keys();

} // namespace toplevel_local
