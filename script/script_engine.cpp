// Engine start-up and tear-down, CallScript and RestartScript, the script variables and the
// "SCR " chunk.
#include "script/script_engine.h"

#include <lua.hpp>

#include <cstring>

#include "script/LuaScript.h"
#include "script/engine_functions.h"
#include "script/host/host_services_local.h"
#include "script/scene_reset.h"
#include "script/script_log.h"
#include "script/script_process.h"

namespace {

// Owns the script engine's lifetime and the variable map that C++ code and saves share. Initialize
// builds a context with its Lua state and publishes it through SetScriptContext; CallScript and
// RestartScript go through Initialize first, so they always find a context. Finalize takes down
// both the context and the variables, while the memory-variable names and the "init" marker
// outlive it until ResetEngineState. The map holds bare 64-bit patterns, so a reader has to use
// the accessor that matches the writer. SetData and BuildDataChunk turn such a map into the
// little-endian save chunk and back.
Script::VarMap g_vars;
std::vector<std::string> g_memory_var_names;
bool g_init_done = false;

// Tag at 0, version at 4, total length at 8, each four bytes; the entries follow at 12.
constexpr size_t kChunkHeader = 12;

uint32_t read_le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t read_le64(const uint8_t* p)
{
    return static_cast<uint64_t>(read_le32(p)) | static_cast<uint64_t>(read_le32(p + 4)) << 32;
}

void write_le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void call_hook(ScriptContext& context, const char* name)
{
    CallScriptFunction(context.state, context.error_handler, name, nullptr, 0, nullptr);
}

} // namespace

namespace Script {

VarMap& Vars() { return g_vars; }

bool Initialize()
{
    if (GetScriptContext()) return true;
    auto* context = new ScriptContext();
    // The context is published before OpenLuaState, which is given no context of its own.
    SetScriptContext(context);
    OpenLuaState();
    context->host_callback = ScriptHostCallback;
    context->user_data = 0;
    LoadScript(*context, ScriptPath(L"_global"));
    if (context->state) RegisterScriptFunctions(context->state);
    call_hook(*context, "reload");
    // The marker survives Finalize, so an engine built again in the same run gets "reload" but not
    // a second "init".
    if (!g_init_done) {
        call_hook(*context, "init");
        g_init_done = true;
    }
    RegisterMemoryVars();
    return true;
}

void Finalize()
{
    if (ScriptContext* context = GetScriptContext()) {
        // The context is reset while it is still the published one, then unhooked, and freed last,
        // so GetScriptContext never returns a deleted object.
        ResetScriptContext(*context);
        SetScriptContext(nullptr);
        delete context;
    }
    g_vars.clear();
}

bool IsInitialized() { return GetScriptContext() != nullptr; }

int32_t GetVar(const std::string& name)
{
    auto it = g_vars.find(name);
    // A missing name reads as 0 and is not added to the map. Only the low half counts: a stored
    // double 1.0 is 0x3FF0000000000000 and reads as 0 here.
    return it == g_vars.end() ? 0 : static_cast<int32_t>(static_cast<uint32_t>(it->second));
}

double GetVarF(const std::string& name)
{
    auto it = g_vars.find(name);
    if (it == g_vars.end()) return 0.0;
    double value;
    // The bits are copied, not converted: an integer 1 written by SetVar comes back as a tiny
    // denormal, not as 1.0.
    std::memcpy(&value, &it->second, sizeof value);
    return value;
}

void GetVarRaw(const std::string& name, uint32_t& low, uint32_t& high)
{
    auto it = g_vars.find(name);
    uint64_t v = it == g_vars.end() ? 0 : it->second;
    low = static_cast<uint32_t>(v);
    high = static_cast<uint32_t>(v >> 32);
}

void SetVar(const std::string& name, int32_t value)
{
    // The cast to unsigned keeps the high half 0: -1 is stored as 0x00000000FFFFFFFF, and GetVar
    // turns it back into -1.
    g_vars[name] = static_cast<uint32_t>(value);
}

void SetVarF(const std::string& name, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    g_vars[name] = bits;
}

bool SetData(VarMap& map, const void* chunk, size_t size)
{
    map.clear();
    const auto* bytes = static_cast<const uint8_t*>(chunk);
    if (!bytes || size < 4 || std::memcmp(bytes, "SCR ", 4) != 0) {
        ScriptLogLine(L"error: Script::SetData: not a script variable chunk.");
        return false;
    }
    if (size < kChunkHeader) {
        ScriptLogLine(L"error: Script::SetData: damaged script variable chunk (header).");
        return false;
    }
    const uint32_t total = read_le32(bytes + 8);
    // The chunk may be shorter than the buffer; bytes after its own length are ignored.
    if (total < kChunkHeader || total > size) {
        ScriptLogLine(L"error: Script::SetData: damaged script variable chunk (length " + std::to_wstring(total) +
                      L" of " + std::to_wstring(size) + L" bytes).");
        return false;
    }
    // Read into a new map first: a damaged chunk must not leave half of its variables behind.
    VarMap parsed;
    size_t pos = kChunkHeader;
    while (pos < total) {
        const void* end = std::memchr(bytes + pos, 0, total - pos);
        // The terminator and the eight value bytes must lie inside the chunk. A name "ab" at 12
        // ends at 14, so the length must be at least 14 + 1 + 8 = 23.
        if (!end || static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes) + 1 + 8 > total) {
            ScriptLogLine(L"error: Script::SetData: damaged script variable chunk (entry at " +
                          std::to_wstring(pos) + L").");
            return false;
        }
        const size_t name_end = static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes);
        std::string name(reinterpret_cast<const char*>(bytes + pos), name_end - pos);
        // If a name occurs twice, emplace keeps the first value.
        parsed.emplace(std::move(name), read_le64(bytes + name_end + 1));
        pos = name_end + 1 + 8;
    }
    map = std::move(parsed);
    return true;
}

std::vector<uint8_t> BuildDataChunk(const VarMap& map)
{
    std::vector<uint8_t> out{'S', 'C', 'R', ' '};
    write_le32(out, 1);
    // A placeholder for the length, filled in once the entries are written. One variable "ab"
    // gives 12 + 3 + 8 = 23 bytes.
    write_le32(out, 0);
    for (const auto& [name, value] : map) {
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
        write_le32(out, static_cast<uint32_t>(value));
        write_le32(out, static_cast<uint32_t>(value >> 32));
    }
    const auto total = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<uint8_t>(total >> (8 * i));
    return out;
}

const std::vector<std::string>& MemoryVarNames() { return g_memory_var_names; }

void ResetEngineState()
{
    Finalize();
    g_memory_var_names.clear();
    g_init_done = false;
}

} // namespace Script

int CallScript(const std::wstring& path, const char* label)
{
    Script::Initialize();
    ResetScriptWheelAccumulator();
    ScriptContext* context = GetScriptContext();
    const size_t depth = context->frames.size();
    PushScriptFrame(*context, path, label, L": CallScript:");
    // A failed jump function leaves the frame pushed; only a missing script fails the call.
    return context->frames.size() > depth ? 1 : 0;
}

void RestartScript()
{
    ResetScene();
    // ResetScene may have finalized the engine, so the context is fetched only after this call has
    // made sure there is one.
    Script::Initialize();
    ResetScriptWheelAccumulator();
    ExecScript(*GetScriptContext(), ScriptPath(L"trial"), "restart");
}

void RegisterMemoryVars()
{
    for (const char* name : {"SystemFlag", "CompleteFlag", "MazeClear", "MazeID"}) AddMemoryVarName(name);
}

void AddMemoryVarName(const std::string& name)
{
    // Initialize registers the same names again after every Finalize, so a listed name must not be
    // added twice.
    for (const std::string& listed : g_memory_var_names)
        if (listed == name) return;
    g_memory_var_names.push_back(name);
}

std::wstring ScriptPath(const std::wstring& name) { return script_host::script_folder_path(name); }
