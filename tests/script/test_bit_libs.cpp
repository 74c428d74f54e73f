// bit32 and flag32: exact results with their signs, and the error messages.
#include "tests/script/script_test_support.h"

using script_test::ScriptEngineTest;

namespace {

class BitLibraries : public ScriptEngineTest {
protected:
    // The expression's value printed by Lua ("%.17g" for numbers, true/false), or the error.
    std::string Eval(const std::string& expression)
    {
        lua_State* s = L();
        // Seventeen digits show a double exactly, so a stray fraction or a wrong sign cannot be
        // rounded away as with Lua's shorter default format.
        const std::string code = "local v = " + expression +
                                 "\nif type(v) == 'number' then return string.format('%.17g', v) end"
                                 "\nreturn tostring(v)";
        // A failure to compile and a failure to run both leave their message on top of the stack,
        // so one branch handles the two.
        if (luaL_loadstring(s, code.c_str()) != 0 || lua_pcall(s, 0, 1, 0) != 0) {
            std::string error = "error: " + script_test::WithoutPosition(lua_tostring(s, -1));
            lua_pop(s, 1);
            return error;
        }
        std::string result = lua_tostring(s, -1);
        lua_pop(s, 1);
        return result;
    }
};

// In kResults the result is the printed value; in kErrors it is the message without the "error: "
// that Eval puts in front.
struct Case {
    const char* expression;
    const char* result;
};

// Inputs wrap to 32 bits after the fraction is cut: -1.9 becomes -1 and reads as 4294967295, while
// 4294967296 becomes 0. bnot, extract, replace and flag32's numbers come back signed, the other
// bit32 numbers unsigned. A negative count shifts the other way, and a count of 32 or more gives
// 0, except that arshift fills with the sign bit; rotation by 33 equals rotation by 1.
// extract(240, 4, 4) takes bits 4 to 7 of 0xF0, which is 15, and the width defaults to 1. In
// flag32.set, false or nil clears the flags and 1 sets them.
const Case kResults[] = {
    {"bit32.bnot(0)", "-1"},
    {"bit32.bnot(-1)", "0"},
    {"bit32.bor(4294967295)", "4294967295"},
    {"bit32.band(-1)", "4294967295"},
    {"bit32.band(4294967296)", "0"},
    {"bit32.band(0xF0, 0x3C, 0xFF)", "48"},
    {"bit32.bor(1, 2, 4)", "7"},
    {"bit32.bxor(5, 3)", "6"},
    {"bit32.band(-1.9)", "4294967295"},
    {"bit32.btest(6, 1)", "false"},
    {"bit32.btest(6, 2)", "true"},
    {"bit32.lshift(1, 31)", "2147483648"},
    {"bit32.lshift(1, 32)", "0"},
    {"bit32.lshift(1, -32)", "0"},
    {"bit32.lshift(8, -2)", "2"},
    {"bit32.rshift(2147483648, 31)", "1"},
    {"bit32.rshift(1, -4)", "16"},
    {"bit32.arshift(2147483648, 1)", "3221225472"},
    {"bit32.arshift(2147483648, 40)", "4294967295"},
    {"bit32.arshift(1, 40)", "0"},
    {"bit32.arshift(2147483648, -40)", "0"},
    {"bit32.arshift(3, -1)", "6"},
    {"bit32.lrotate(2147483649, 1)", "3"},
    {"bit32.lrotate(3, -1)", "2147483649"},
    {"bit32.lrotate(3, 33)", "6"},
    {"bit32.rrotate(3, 1)", "2147483649"},
    {"bit32.extract(240, 4, 4)", "15"},
    {"bit32.extract(240, 4)", "1"},
    {"bit32.extract(-1, 0, 32)", "-1"},
    {"bit32.extract(-1, 31)", "1"},
    {"bit32.extract(255, 1, 0)", "0"},
    {"bit32.replace(0, 5, 4, 3)", "80"},
    {"bit32.replace(255, 0, 0, 4)", "240"},
    {"bit32.replace(0, 1, 31)", "-2147483648"},
    {"flag32.set(1, false, 1)", "0"},
    {"flag32.set(0, 1, 2, 4)", "6"},
    {"flag32.set(-1, nil, 1)", "-2"},
    {"flag32.test(6, 1)", "false"},
    {"flag32.test(6, 2, 8)", "true"},
    {"flag32.up(0, 1, 8)", "9"},
    {"flag32.up(0, 2147483648)", "-2147483648"},
    {"flag32.down(15, 3)", "12"},
    {"flag32.up(1, 'x')", "1"},
    {"flag32.up(1, '6')", "7"},
};

// The field is checked before the sum, so extract(1, 32) reports the field alone. A sum of exactly
// 32 is accepted, as extract(-1, 0, 32) shows, while 31 + 2 = 33 is refused. A string as the first
// argument is refused even when it reads as a number, unlike the later '6' that flag32.up accepts.
const Case kErrors[] = {
    {"bit32.bnot()", "bit32.bnot: invalid arguments."},
    {"bit32.bnot(1, 2)", "bit32.bnot: invalid arguments."},
    {"bit32.band()", "bit32.band: invalid arguments."},
    {"bit32.bor('1')", "bit32.bor: invalid arguments."},
    {"bit32.bxor(1, nil)", "bit32.bxor: invalid arguments."},
    {"bit32.btest()", "bit32.btest: invalid arguments."},
    {"bit32.lrotate(1)", "bit32.lrotate: invalid arguments."},
    {"bit32.rrotate(1, 2, 3)", "bit32.rrotate: invalid arguments."},
    {"bit32.lshift(1, 'a')", "bit32.lshift: invalid arguments."},
    {"bit32.rshift()", "bit32.rshift: invalid arguments."},
    {"bit32.arshift(true, 1)", "bit32.arshift: invalid arguments."},
    {"bit32.extract(1)", "bit32.extract: invalid arguments."},
    {"bit32.extract(1, 31, 2)", "bit32.extract: out of range. (field + width) >= 32"},
    {"bit32.extract(1, 32)", "bit32.extract: out of range. field >= 32"},
    {"bit32.extract(1, 0, 0)", "bit32.extract: out of range. (field + width) >= 32"},
    {"bit32.replace(1, 2)", "bit32.replace: invalid arguments."},
    {"bit32.replace(1, 2, 32)", "bit32.replace: out of range. field >= 32"},
    {"bit32.replace(1, 2, 30, 3)", "bit32.replace: out of range. (field + width) >= 32"},
    {"flag32.up(1)", "flag32.up: invalid arguments."},
    {"flag32.down('1', 2)", "flag32.down: invalid arguments."},
    {"flag32.set(1, true)", "flag32.set: invalid arguments."},
    {"flag32.test(1, 2, 'x')", "flag32.test: invalid arguments."},
};

} // namespace

TEST_F(BitLibraries, ResultsHaveTheirExactValueAndSign)
{
    for (const Case& c : kResults) EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
}

TEST_F(BitLibraries, InvalidCallsRaiseTheirMessage)
{
    // The added prefix keeps a call that wrongly succeeds from matching, even if it returned the
    // same words.
    for (const Case& c : kErrors) EXPECT_EQ(Eval(c.expression), std::string("error: ") + c.result) << c.expression;
}

TEST_F(BitLibraries, AnInvalidCallFailsTheScriptCallWithItsMessage)
{
    // Defining the function succeeds because the arguments are checked when flag32.up runs, not
    // when the chunk is compiled.
    ASSERT_TRUE(Run("function bad_flags() return flag32.up(1) end"));
    // Drops what loading the engine and the chunk logged, so the matches below come from the
    // failing call.
    ClearLog();
    EXPECT_FALSE(CallScriptFunction(L(), Engine().error_handler, "bad_flags", nullptr, 0, nullptr));
    EXPECT_TRUE(LogHas(L"calling function<bad_flags> : SCRIPT RUNTIME ERROR : "));
    EXPECT_TRUE(LogHas(L"]:1: flag32.up: invalid arguments.\r\n-- Lua call stack\r\n"));
}
