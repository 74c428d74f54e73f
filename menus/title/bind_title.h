// The title screen's script functions (the galleries' names, pages and seen flags, and the title
// items). The shell adds OpenTitleBindings to the script engine's registrars at start-up.
#pragma once

#include <string>

struct lua_State;

void OpenTitleBindings(lua_State* state);

namespace tovel::title {
// "name%03d" with 7 gives "name007": the first integer conversion is replaced by the number, the
// rest of the text stays literal (a script's text is never used as a format).
std::string FormatTitleFileName(const std::string& name, int number);
}  // namespace tovel::title
