// The script error report: message, Lua call stack with locals and upvalues, value printing.
#include "tests/script/script_test_support.h"

#include "foundation/files/folders.h"
#include "script/script_error_report.h"


using script_test::ScriptEngineTest;

namespace {

// Raises errors inside Lua functions and compares the text that the script error handler builds
// from them. ReportOf runs a global function with the handler installed, while Printed checks how
// a single value is written. Most tests first define their functions in a chunk and then call them
// by name, because the line numbers and variables in the report come from that chunk. Both helpers
// leave the Lua stack as they found it.
class ErrorReport : public ScriptEngineTest {
protected:
    // The report the handler makes of an error raised by calling `function`.
    std::string ReportOf(const char* function)
    {
        lua_State* s = L();
        // The handler goes below the function, which is why lua_pcall finds it at -2. Lua calls it
        // before the failed levels are unwound, so it can still read their variables.
        lua_pushcfunction(s, ScriptErrorHandler);
        lua_getglobal(s, function);
        EXPECT_NE(lua_pcall(s, 0, 0, -2), 0);
        // Copied before the pop, since Lua owns the text and may free it once the value has left
        // the stack.
        std::string report = lua_tostring(s, -1);
        lua_pop(s, 2);
        return report;
    }

    std::wstring Printed(const char* expression)
    {
        lua_State* s = L();
        // The "return " in front leaves the value of the expression on the stack, where
        // PrintLuaValue picks it up.
        EXPECT_EQ(luaL_dostring(s, (std::string("return ") + expression).c_str()), 0);
        std::wstring text;
        LuaValuePrintOptions options;
        options.state = s;
        // The printer walks through tables with pushes and pops of its own; comparing the height
        // before and after shows that it cleans up.
        const int top = lua_gettop(s);
        PrintLuaValue(text, options);
        EXPECT_EQ(lua_gettop(s), top);
        lua_pop(s, 1);
        return text;
    }
};

// Puts a C function between two Lua functions, so that the stack of an error raised inside has a C
// level in its middle.
int call_back_into_lua(lua_State* L)
{
    lua_getglobal(L, "innermost");
    lua_call(L, 0, 0);
    return 0;
}

} // namespace

TEST_F(ErrorReport, ListsTheCallStackWithLocalsAndUpvalues)
{
    ASSERT_TRUE(Run(R"(
local shared = { 10, 20, x = 1 }
function inner(count)
  local name = "tea"
  local nothing = nil
  local _hidden = 5
  for i = 1, 1 do
    error("went wrong")
  end
end
function outer()
  local seen = shared
  inner(3)
end
)"));
    const std::string report = ReportOf("outer");
    const std::string expected_head = "[string \"test chunk\"]:8: went wrong\r\n-- Lua call stack\r\n";
    ASSERT_EQ(report.substr(0, expected_head.size()), expected_head) << report;
    // Variables come in the order of their declaration, and a nil one is listed too.
    EXPECT_NE(report.find("\"[string \"test chunk\"]\"(8): inner() count=3 name=\"tea\" nothing=nil i=1\r\n"),
              std::string::npos)
        << report;
    // The upvalue shared comes before the local seen. Both name the same table, and it is written
    // out in full each time.
    EXPECT_NE(report.find("]\"(13): shared={10,20, \"x\"=1} seen={10,20, \"x\"=1}\r\n--\r\n"), std::string::npos)
        << report;
    // Names with a leading underscore are left out, and so are the hidden control variables Lua
    // keeps for a for loop.
    EXPECT_EQ(report.find("_hidden"), std::string::npos);
    EXPECT_EQ(report.find("(for"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 4), "--\r\n");
    // The C level of error() before the first Lua level is not listed.
    EXPECT_EQ(report.find("[C]"), std::string::npos);
}

TEST_F(ErrorReport, UpvaluesOfTheFailingFunctionAreListed)
{
    ASSERT_TRUE(Run("local limit = 4\nfunction capped() local over = limit + 1; error('too many') end"));
    // limit is 4 and over is 4 + 1 = 5; both stand on the line of the failing function.
    const std::string report = ReportOf("capped");
    EXPECT_NE(report.find("(2): limit=4 over=5\r\n"), std::string::npos) << report;
}

TEST_F(ErrorReport, CLevelsAfterTheFirstLuaLevelAreListed)
{
    lua_register(L(), "call_back_into_lua", call_back_into_lua);
    ASSERT_TRUE(Run("function innermost() error('deep') end\nfunction via_c() call_back_into_lua() end"));
    const std::string report = ReportOf("via_c");
    const size_t inner = report.find("(1):");
    const size_t c_level = report.find("\"[C]\": call_back_into_lua()");
    const size_t outer = report.find("(2):");
    ASSERT_NE(inner, std::string::npos) << report;
    ASSERT_NE(c_level, std::string::npos) << report;
    ASSERT_NE(outer, std::string::npos) << report;
    EXPECT_LT(inner, c_level);
    EXPECT_LT(c_level, outer);
}

TEST_F(ErrorReport, NonTextErrorsAreUnknownAndFilePathsUseBackslashes)
{
    // Level 0 keeps Lua from putting a position in front, so the report starts with the message
    // itself. After the escapes of C++ and Lua, x/ is followed by one backslash, and the pair
    // shrinks to a single separator. An error value that is a table has no text to show.
    ASSERT_TRUE(Run("function raise_table() error({}) end\n"
                    "function raise_path() error('in data/maps/a.txt and x/\\\\y', 0) end"));
    // rfind with position 0 only looks at the start of the text, so this is a test for the
    // beginning of the report.
    EXPECT_EQ(ReportOf("raise_table").rfind("unknown error\r\n-- Lua call stack\r\n", 0), 0u);
    EXPECT_EQ(ReportOf("raise_path").rfind("in data\\maps\\a.txt and x\\y\r\n", 0), 0u);
    EXPECT_EQ(NormalizeScriptPath(L"a/b/\\c\\d"), L"a\\b\\c\\d");
}

TEST_F(ErrorReport, APrecompiledScriptNamesItsFileInTheScriptFolder)
{
    // The @ marks the chunk name as a file name in Lua. It is stored in the compiled bytes, so the
    // report can name file and line without the source text.
    const std::string bytes =
        script_test::CompileChunk("function from_file()\n  error('stop')\nend", "@maps/town.lua");
    ASSERT_FALSE(bytes.empty());
    ScriptContext& c = Engine();
    ASSERT_TRUE(RunScriptBuffer(c.state, c.error_handler, bytes.data(), bytes.size(), L"town"));
    const std::string report = ReportOf("from_file");
    const LocalizedPath resolved = ResolveLocalizedName(ScriptPath(L"maps\\town.lua").c_str(), nullptr);
    // A wide string must not be built from a null pointer, so the test stops here if the name was
    // not resolved.
    ASSERT_NE(resolved.text, nullptr);
    const std::wstring wide_path = resolved.text;
    const std::string path(wide_path.begin(), wide_path.end()); // the test folder's path is ASCII
    EXPECT_NE(report.find("maps\\town.lua:2: stop\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find(path + "(2):"), std::string::npos) << report;
}

TEST_F(ErrorReport, ValuesPrintByType)
{
    // Numbers show six significant digits, so 1/3 becomes 0.333333. Quotes inside a text are not
    // escaped. In a table the list values come first without keys, and the keyed ones follow after
    // a comma and a space.
    struct Case {
        const char* expression;
        const wchar_t* text;
    } cases[] = {
        {"nil", L"nil"},
        {"true", L"true"},
        {"1.5", L"1.5"},
        {"1/3", L"0.333333"},
        {"1e20", L"1e+20"},
        {"'say \"hi\"'", L"\"say \"hi\"\""},
        {"{}", L"{}"},
        {"{1}", L"{1}"},
        {"{a = true}", L"{\"a\"=true}"},
        {"{10, 20, x = 1}", L"{10,20, \"x\"=1}"},
        {"{{1, 2}, {}}", L"{{1,2},{}}"},
    };
    for (const Case& c : cases) EXPECT_EQ(Printed(c.expression), c.text) << c.expression;

    // Functions and threads print with details that vary from run to run, so only the beginning is
    // compared.
    EXPECT_EQ(Printed("print").rfind(L"fun(", 0), 0u);
    EXPECT_EQ(Printed("coroutine.create(function() end)").rfind(L"co(", 0), 0u);
    EXPECT_EQ(Printed("newproxy()").find(L",0>"), Printed("newproxy()").size() - 3);
    // A table that holds itself is printed once, not forever.
    const std::wstring cyclic = Printed("(function() local t = {1}; t.self = t; return t end)()");
    EXPECT_EQ(cyclic.rfind(L"{1, \"self\"={", 0), 0u) << cyclic;

    LuaValuePrintOptions none;
    none.state = L();
    // An index beyond the top of the stack holds no value at all, which prints differently from
    // nil.
    none.index = lua_gettop(L()) + 5;
    std::wstring text;
    PrintLuaValue(text, none);
    EXPECT_EQ(text, L"none");
}

TEST_F(ErrorReport, UserdataPrintsItsTostringText)
{
    // newproxy(true) gives each userdata a metatable of its own, so one can get a working
    // __tostring and the other a failing one.
    ASSERT_TRUE(Run("named = newproxy(true)\ngetmetatable(named).__tostring = function() return 'lamp' end\n"
                    "broken = newproxy(true)\ngetmetatable(broken).__tostring = function() error('no') end"));
    std::wstring text;
    LuaValuePrintOptions options;
    options.state = L();
    lua_getglobal(L(), "named");
    PrintLuaValue(text, options);
    lua_pop(L(), 1);
    EXPECT_EQ(text.substr(text.size() - 8), L",0,lamp>") << text;
    text.clear();
    lua_getglobal(L(), "broken");
    // No lua_pcall surrounds this call, so the printer has to catch the error of __tostring
    // itself. The value then prints without the extra text.
    PrintLuaValue(text, options);
    lua_pop(L(), 1);
    EXPECT_EQ(text.substr(text.size() - 3), L",0>") << text;
}
