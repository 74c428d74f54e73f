// The camp's script function "_DAT_Camp" (kind, argument): opens a camp facility and answers
// whether the camp started. install_camp (camp/core/system.h) adds it to every new Lua state.
#pragma once

struct lua_State;

namespace tovel::camp {

void open_camp_bindings(lua_State* L);

} // namespace tovel::camp
