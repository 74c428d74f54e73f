// The resource backup of a destroyed battle: what its scene loaded stays loaded for the next
// battle. The backup is the Lua global "btl_backuped_resource" of the script state (a full
// userdata holding the resources, released by its collector), replacing an earlier one; without
// a script state the resources are released at once. The battle's release clears it.
// Game thread only.
#pragma once

#include <memory>
#include <vector>

struct lua_State;

namespace tovel::battle {

using resource_list_t = std::vector<std::shared_ptr<const void>>;

// Stores the backup in the script state (none: the resources go at once).
void store_resource_backup(resource_list_t resources);
// The same into a given state (null: the resources go at once).
void store_resource_backup(lua_State* state, resource_list_t resources);
// Sets the global to nil and collects the state's garbage (nothing without a state).
void clear_resource_backup(lua_State* state);
// The script state of the script context, or null.
lua_State* script_state();

} // namespace tovel::battle
