// The script functions the shell serves besides "_OpenConfig": the web-site list, the
// information server, the update query and the text encoders.
#pragma once

// Hands the shell's handlers to the script bindings (start-up).
void InstallShellScriptFunctions();
