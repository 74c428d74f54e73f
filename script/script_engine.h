// Start-up and tear-down of the script engine, the two entry points that start script code, and
// the script variables.
//
// Script variables are one program-wide map from name (bytes, case-sensitive) to an 8-byte value
// without a type of its own: integer writers store a signed 32-bit value in the low half and 0 in
// the high half, SetVarF stores a double in all eight bytes. The scripts, the camp, the battle
// system, the HUD and the saves share it; saves carry it as an "SCR " chunk.
//
// Memory variables are the names whose values are taken over from the latest autosave at
// start-up.
//
// Main thread only; no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Script {

using VarMap = std::map<std::string, uint64_t>;

// The program's variables.
VarMap& Vars();

// Builds the engine once (context, Lua state, "_global", the engine functions, "reload", "init"
// once per run, the memory variables). True.
bool Initialize();
// Closes the state, frees the context and empties the variables.
void Finalize();
bool IsInitialized();

int32_t GetVar(const std::string& name);
double GetVarF(const std::string& name);
void GetVarRaw(const std::string& name, uint32_t& low, uint32_t& high);
void SetVar(const std::string& name, int32_t value);
void SetVarF(const std::string& name, double value);

// Replaces the whole map by the variables of an "SCR " chunk of at most `size` bytes. False, with
// the map empty and a log line, when the chunk is not one or is damaged; never reads past `size`.
bool SetData(VarMap& map, const void* chunk, size_t size);
// The "SCR " chunk of a map (version 1), as saves store it.
std::vector<uint8_t> BuildDataChunk(const VarMap& map);

const std::vector<std::string>& MemoryVarNames();

// Empties the variables and the memory-variable names and forgets that "init" ran: the state of a
// fresh program run. Finalizes the engine first. For tests and a full new start.
void ResetEngineState();

} // namespace Script

// Initialises the engine when needed and pushes a frame for the script at the label. 1 when the
// push succeeded (also when the script's jump function failed), 0 when the file is missing.
int CallScript(const std::wstring& path, const char* label);
// Resets the scene, initialises the engine and executes "trial" at "restart".
void RestartScript();

void RegisterMemoryVars();
void AddMemoryVarName(const std::string& name);

// The full path of a script by name ("script\<name>.scb" below the program folder).
std::wstring ScriptPath(const std::wstring& name);
