// The Lua host: calls by name, chunks, script files, print and coroutine_resume.
#include "tests/script/script_test_support.h"

#include <cstring>

using script_test::ScriptEngineTest;

namespace {

class LuaHost : public ScriptEngineTest {};

// An engine function that calls back into Lua with a failing call, as engine code may.
int call_missing_function(lua_State* L)
{
    // The call goes through the context's own state and error handler, and its false result is
    // dropped here. The failure can therefore reach the outer caller only through what the host
    // itself records.
    ScriptContext* c = GetScriptContext();
    CallScriptFunction(c->state, c->error_handler, "no_such_function", nullptr, 0, nullptr);
    return 0;
}

struct DestroyFlag {
    bool* destroyed;
    // Reports through a pointer to an outside flag, because the guard itself is gone by the time
    // the test looks.
    ~DestroyFlag() { *destroyed = true; }
};
bool g_destroyed = false;

int raise_with_guard(lua_State* L)
{
    // luaL_error does not return, so only stack unwinding can run this destructor. A plain longjmp
    // out of the function would skip it and leave g_destroyed false.
    DestroyFlag guard{&g_destroyed};
    return luaL_error(L, "engine refused");
}

} // namespace

TEST_F(LuaHost, CallPassesArgumentsAndPadsMissingResultsWithNil)
{
    // tostring is needed for b and c because Lua's concatenation raises an error on booleans and
    // nil. With "x", 2.5 and true the joined text is "x/2.5/true", which also proves the argument
    // order.
    ASSERT_TRUE(Run("function pair(a, b, c) return a .. '/' .. tostring(b) .. '/' .. tostring(c) end\n"
                    "function one() return 7 end"));
    ScriptValues args, results;
    args.AddString("x");
    args.AddNumber(2.5);
    args.AddBoolean(true);
    ASSERT_TRUE(CallScriptFunction(L(), Engine().error_handler, "pair", &results, 1, &args));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_STREQ(results.GetString(0), "x/2.5/true");

    // Emptied so that the size check below counts the values of the second call alone.
    results.clear();
    // one() returns a single value but three are asked for, so slot 0 holds 7 and slots 1 and 2
    // are filled with Nil. The null argument list stands for a call without arguments.
    ASSERT_TRUE(CallScriptFunction(L(), Engine().error_handler, "one", &results, 3, nullptr));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].type, ScriptValue::Number);
    EXPECT_EQ(results[0].number, 7.0);
    EXPECT_EQ(results[1].type, ScriptValue::Nil);
    EXPECT_EQ(results[2].type, ScriptValue::Nil);
    // Index 5 lies past the three results; the answer is null, not a read out of range.
    EXPECT_EQ(results.GetString(5), nullptr);
}

TEST_F(LuaHost, CallOfAGlobalThatIsNotAFunctionFailsWithoutTouchingTheStack)
{
    ASSERT_TRUE(Run("config = { 1, 2 }"));
    // Taken after Run, so the comparison below covers the failing call and nothing else.
    const int top = lua_gettop(L());
    ClearLog();
    EXPECT_FALSE(CallScriptFunction(L(), Engine().error_handler, "config", nullptr, 0, nullptr));
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(GetScriptErrorCount(), 1);
    EXPECT_TRUE(LogHas(L"script/LuaScript : calling function<config> : the function not found.\r\n"));
}

TEST_F(LuaHost, ALuaErrorIsReportedWithItsClassAndTheStateStaysUsable)
{
    ASSERT_TRUE(Run("function explode() error('boom') end\nfunction fine() return true end"));
    ClearLog();
    const int top = lua_gettop(L());
    EXPECT_FALSE(CallScriptFunction(L(), Engine().error_handler, "explode", nullptr, 0, nullptr));
    EXPECT_EQ(lua_gettop(L()), top);
    // The class and the message are matched apart because error() puts the chunk's position in
    // front of "boom", between the two fragments.
    EXPECT_TRUE(LogHas(L"script/LuaScript : calling function<explode> : SCRIPT RUNTIME ERROR : "));
    EXPECT_TRUE(LogHas(L"boom\r\n-- Lua call stack\r\n"));
    EXPECT_TRUE(CallScriptFunction(L(), Engine().error_handler, "fine", nullptr, 0, nullptr));
    // The failed call before this one had raised the count; a successful call brings it back to 0.
    EXPECT_EQ(GetScriptErrorCount(), 0);
}

TEST_F(LuaHost, ANestedFailedCallMakesTheOuterCallFail)
{
    lua_register(L(), "call_missing_function", call_missing_function);
    ASSERT_TRUE(Run("function outer() call_missing_function() return 1 end"));
    ScriptValues results;
    // outer() runs to its end and delivers its 1, yet the answer is false: a failure nested inside
    // a call counts against the call that encloses it. A caller must not take filled results as a
    // sign of success.
    EXPECT_FALSE(CallScriptFunction(L(), Engine().error_handler, "outer", &results, 1, nullptr));
    ASSERT_EQ(results.size(), 1u); // its own protected call succeeded
    EXPECT_GE(GetScriptErrorCount(), 1);
}

TEST_F(LuaHost, ALuaErrorFromEngineCodeUnwindsItsDestructors)
{
    lua_register(L(), "raise_with_guard", raise_with_guard);
    ASSERT_TRUE(Run("function calls_engine() raise_with_guard() end"));
    // The flag is a global, so a true left from an earlier run in the same process would hide a
    // destructor that did not run.
    g_destroyed = false;
    EXPECT_FALSE(CallScriptFunction(L(), Engine().error_handler, "calls_engine", nullptr, 0, nullptr));
    EXPECT_TRUE(g_destroyed);
    EXPECT_TRUE(LogHas(L"engine refused"));
}

TEST_F(LuaHost, ChunksReportCompileAndRunFailuresApart)
{
    ClearLog();
    // "local" is a reserved word, so the parser refuses the chunk before any of it runs, and the
    // report speaks of loading.
    EXPECT_FALSE(Run("local = 1"));
    EXPECT_TRUE(LogHas(L"script/LuaScript : loading buffer : SCRIPT SYNTAX ERROR : "));
    ClearLog();
    // This one compiles and fails only when it runs, so the report speaks of executing instead.
    EXPECT_FALSE(Run("error('late')"));
    EXPECT_TRUE(LogHas(L"script/LuaScript : executing buffer : SCRIPT RUNTIME ERROR : "));
    EXPECT_TRUE(Run("ran = true"));
}

TEST_F(LuaHost, APrecompiledChunkRunsLikeSource)
{
    // The bytes travel with their length, because a compiled chunk contains zero bytes that would
    // end a C string early.
    const std::string bytes = script_test::CompileChunk("precompiled_answer = 42", "=compiled");
    ASSERT_FALSE(bytes.empty());
    ScriptContext& c = Engine();
    ASSERT_TRUE(RunScriptBuffer(c.state, c.error_handler, bytes.data(), bytes.size(), L"compiled"));
    // lua_getglobal pushes one value; the pop at the end takes it off again so the stack is left
    // level.
    lua_getglobal(c.state, "precompiled_answer");
    EXPECT_EQ(lua_tonumber(c.state, -1), 42.0);
    lua_pop(c.state, 1);
}

TEST_F(LuaHost, AScriptFileRunsOncePerStateAndAgainAfterAFailure)
{
    const std::wstring folder = marovel::test::scratch_folder(L"lua_host_load");
    // ASSERT_NE expands to a return without a value, so the lambda must return void. A failed open
    // ends only the lambda, not the test.
    auto write = [](const std::wstring& path, const char* text) {
        FILE* f = _wfopen(path.c_str(), L"wb");
        ASSERT_NE(f, nullptr);
        fwrite(text, 1, std::strlen(text), f);
        fclose(f);
    };
    ScriptContext& c = Engine();
    const std::wstring counter = folder + L"\\counter.scb";
    // The script counts its own runs: loads is 1 after the first LoadScript and would be 2 if the
    // second one ran the chunk again.
    write(counter, "loads = (loads or 0) + 1");
    EXPECT_TRUE(LoadScript(c, counter));
    EXPECT_TRUE(LoadScript(c, counter));
    ASSERT_TRUE(Run("assert(loads == 1)"));

    const std::wstring broken = folder + L"\\broken.scb";
    // tries goes up before the error is raised, so a failed attempt still leaves its mark. Two
    // attempts give 2, which shows that a script that failed is not remembered as loaded.
    write(broken, "tries = (tries or 0) + 1; error('not yet')");
    EXPECT_FALSE(LoadScript(c, broken));
    EXPECT_FALSE(LoadScript(c, broken));
    ASSERT_TRUE(Run("assert(tries == 2)"));

    ClearLog();
    EXPECT_FALSE(LoadScript(c, folder + L"\\absent.scb"));
    EXPECT_TRUE(LogHas(L"error: LoadScript: script is not found. " + folder + L"\\absent.scb\r\n"));
}

TEST_F(LuaHost, PrintWritesTabSeparatedValuesAndALineEnd)
{
    // Start-up writes lines to the log, so the engine has to be up before the log is cleared.
    Engine();
    ClearLog();
    ASSERT_TRUE(Run("print('a', 1, nil)"));
    EXPECT_EQ(log_, L"a\t1\tnil\r\n");
    ClearLog();
    ASSERT_TRUE(Run("print('', 'b')"));
    // An empty value still takes its place, so the line begins with the tab.
    EXPECT_EQ(log_, L"\tb\r\n");
}

TEST_F(LuaHost, CoroutineResumeAnswersLikeTheStandardOneWithTheHostReport)
{
    // The first resume passes a = 1 and yields 2; the second makes b = 5 and returns 10; the third
    // finds the coroutine dead. An argument that is no coroutine raises an error instead of
    // answering false, hence the pcall.
    ASSERT_TRUE(Run(R"(
        local co = coroutine.create(function(a) local b = coroutine.yield(a + 1); return b * 2 end)
        local ok, v = coroutine_resume(co, 1)
        assert(ok == true and v == 2)
        ok, v = coroutine_resume(co, 5)
        assert(ok == true and v == 10)
        ok, v = coroutine_resume(co)
        assert(ok == false and v == "cannot resume dead coroutine", v)
        local bad = coroutine.create(function() local inside = "here"; error("inner failure") end)
        ok, v = coroutine_resume(bad)
        assert(ok == false)
        report = v
        local ok2, msg = pcall(coroutine_resume, 12)
        assert(not ok2 and msg:find("coroutine expected"), msg)
    )"));
    lua_getglobal(L(), "report");
    const std::string report = lua_tostring(L(), -1);
    lua_pop(L(), 1);
    EXPECT_NE(report.find("inner failure\r\n-- Lua call stack\r\n"), std::string::npos) << report;
    // Lua leaves the stack of a failed coroutine in place, so the report can still list its local
    // variables with their values.
    EXPECT_NE(report.find("inside=\"here\""), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - 4), "--\r\n");
}

TEST_F(LuaHost, TheStateHasTheHostGlobalsAndABindingOfThePackage)
{
    ASSERT_TRUE(Run("assert(type(bit32.band) == 'function' and type(flag32.up) == 'function')\n"
                    "assert(type(coroutine_resume) == 'function' and type(GetVar) == 'function')"));
}

TEST_F(LuaHost, ReportScriptErrorNamesTheStatusClass)
{
    lua_State* s = L();
    struct Case {
        int status;
        const char* text;
    } cases[] = {
        {LUA_ERRRUN, "SCRIPT RUNTIME ERROR : m"}, {LUA_ERRSYNTAX, "SCRIPT SYNTAX ERROR : m"},
        {LUA_ERRMEM, "SCRIPT MEMORY ERROR : m"},  {LUA_ERRFILE, "SCRIPT FILE ERROR : m"},
        {LUA_ERRERR, " : m"},
    };
    // One push serves all the cases and the short buffer below, so ReportScriptError has to leave
    // the message on the stack.
    lua_pushstring(s, "m");
    for (const Case& c : cases) {
        char buffer[64];
        ReportScriptError(buffer, sizeof buffer, s, c.status);
        EXPECT_STREQ(buffer, c.text);
    }
    // Eight bytes hold seven characters and the terminator, so the report is cut after "SCRIPT "
    // and still ends in a zero.
    char tiny[8];
    ReportScriptError(tiny, sizeof tiny, s, LUA_ERRRUN);
    EXPECT_STREQ(tiny, "SCRIPT ");
    lua_pop(s, 1);
}

TEST_F(LuaHost, WithTheDebugLogOffReportsAreDroppedButPrintStillWrites)
{
    Engine();
    ClearLog();
    // With the switch at 0 the failure report is dropped, but the call still answers false.
    DebugLogEnabled = 0;
    EXPECT_FALSE(CallScriptFunction(L(), Engine().error_handler, "absent", nullptr, 0, nullptr));
    EXPECT_TRUE(log_.empty());
    ASSERT_TRUE(Run("print('still')"));
    DebugLogEnabled = 1;
    EXPECT_EQ(log_, L"still\r\n");
}

TEST_F(LuaHost, ReportsReachTheLogFileWithScriptTextNeverAFormat)
{
    const std::wstring log_path = marovel::test::scratch_folder(L"script_log_file") + L"\\game.log";
    ResetDebugLog(log_path.c_str());
    Engine();
    // The function name holds conversion specifiers. Used as a format it would make the writer
    // fetch arguments that were not passed, so the name has to come out letter for letter.
    EXPECT_FALSE(CallScriptFunction(L(), Engine().error_handler, "odd%s%n%d", nullptr, 0, nullptr));
    FILE* f = _wfopen(log_path.c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    std::wstring text;
    wchar_t c;
    while (fread(&c, sizeof c, 1, f) == 1) text += c;
    fclose(f);
    EXPECT_NE(text.find(L"script/LuaScript : calling function<odd%s%n%d> : the function not found.\r\n"),
              std::wstring::npos);
}

TEST_F(LuaHost, AScriptWithASyntaxErrorIsReportedAndNotCountedAsLoaded)
{
    ScriptContext& c = Engine();
    ClearLog();
    EXPECT_FALSE(LoadScript(c, ScriptPath(L"syntax_error")));
    EXPECT_TRUE(LogHas(L"script/LuaScript : loading buffer : SCRIPT SYNTAX ERROR : "));
    // The path must stay out of loaded_scripts, or a later LoadScript would take the script as
    // already run.
    EXPECT_EQ(c.loaded_scripts.count(ScriptPath(L"syntax_error")), 0u);
    EXPECT_EQ(GetScriptErrorCount(), 1);
}
