// A fresh script engine for each test: engine state reset, the program folder at
// tests/script/fixtures (scripts from its script folder, as the game reads them), and everything
// the engine logs collected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lua.hpp>

#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "script/LuaScript.h"
#include "script/script_engine.h"
#include "script/script_log.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"

namespace script_test {

// A Lua error message without the position prefix Lua puts before it ("[string \"...\"]:1: ").
inline std::string WithoutPosition(const std::string& message)
{
    if (message.rfind("[string \"", 0) != 0) return message;
    const size_t end = message.find("\"]:");
    if (end == std::string::npos) return message;
    const size_t colon = message.find(": ", end + 3);
    return colon == std::string::npos ? message : message.substr(colon + 2);
}

// A precompiled chunk of the source, as a script compiler would store it.
inline std::string CompileChunk(const std::string& source, const char* chunk_name)
{
    lua_State* other = luaL_newstate();
    std::string bytes;
    if (luaL_loadbuffer(other, source.data(), source.size(), chunk_name) == 0) {
        lua_dump(other, [](lua_State*, const void* p, size_t n, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
            return 0;
        }, &bytes);
    }
    lua_close(other);
    return bytes;
}

class ScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Script::ResetEngineState();
        ResetDebugLog((marovel::test::scratch_folder(L"script_log") + L"\\test.log").c_str());
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        marovel::test::use_program_folder(marovel::test::source_path(L"tests/script/fixtures"));
        SetScriptLogCaptureForTests([this](const std::wstring& text) { log_ += text; });
    }

    void TearDown() override
    {
        Script::ResetEngineState();
        marovel::test::use_program_folder(L"");
        SetScriptLogCaptureForTests(nullptr);
        SetScriptErrorCount(0);
        ResetDebugLog();
    }

    // The engine with its context and state, "_global" loaded.
    ScriptContext& Engine()
    {
        Script::Initialize();
        return *GetScriptContext();
    }
    lua_State* L() { return Engine().state; }

    // Runs Lua source in the engine's state; true when it ran.
    bool Run(const std::string& source)
    {
        ScriptContext& c = Engine();
        return RunScriptBuffer(c.state, c.error_handler, source.data(), source.size(), L"test chunk");
    }

    // The log as lines (line ends removed).
    std::vector<std::wstring> LogLines() const
    {
        std::vector<std::wstring> lines;
        size_t start = 0;
        for (size_t end; (end = log_.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
            lines.push_back(log_.substr(start, end - start));
        if (start < log_.size()) lines.push_back(log_.substr(start));
        return lines;
    }
    bool LogHas(const std::wstring& piece) const { return log_.find(piece) != std::wstring::npos; }
    void ClearLog() { log_.clear(); }

    std::wstring log_;
};

} // namespace script_test
