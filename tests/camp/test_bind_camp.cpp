// _DAT_Camp from a script: each kind starts its facility, the facility's "Result" follows when the
// camp goes, and bad arguments are refused.
#include <lua.hpp>

#include "camp/core/bind_camp.h"
#include "camp_test_support.h"

using camp_test::CampTest;

namespace {

class CampBinding : public CampTest {
protected:
    void SetUp() override
    {
        CampTest::SetUp();
        L = luaL_newstate();
        luaL_openlibs(L);
        tovel::camp::open_camp_bindings(L);
    }
    void TearDown() override
    {
        lua_close(L);
        CampTest::TearDown();
    }
    // The chunk's boolean answer; "error" when it raised.
    std::string run(const char* chunk)
    {
        // A failed load and a failed call both leave one message on the stack, so a single pop
        // balances it. The call does not run when the load failed.
        if (luaL_loadstring(L, chunk) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            last_error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error";
        }
        // Lua counts nil and false as false and the rest as true, so a chunk that returns nothing
        // also answers "false".
        const std::string answer = lua_toboolean(L, -1) ? "true" : "false";
        lua_pop(L, 1);
        return answer;
    }
    lua_State* L = nullptr;
    std::string last_error;
};

} // namespace

TEST_F(CampBinding, EveryKindStartsItsFacility)
{
    struct case_t {
        const char* chunk;
        std::int32_t result; // -99: none written
    } cases[] = {
        {"return _DAT_Camp(1)", 0},
        {"return _DAT_Camp(2, 1)", 0},
        {"return _DAT_Camp(2, {1, 2})", 0},
        {"return _DAT_Camp(3)", 0},
        {"return _DAT_Camp(4)", -99},
        {"return _DAT_Camp(5)", -99},
        {"return _DAT_Camp(6, 1)", 0},
        {"return _DAT_Camp(7)", -99},
        {"return _DAT_Camp(7, 'barn_bg')", -99},
        {"return _DAT_Camp(8)", -99},
    };
    for (const auto& c : cases) {
        // The marker -99 is set again for each chunk. If it is still there after the release, the
        // facility wrote no result; a written 0 can be told apart from that.
        Script::SetVar("Result", -99);
        EXPECT_EQ(run(c.chunk), "true") << c.chunk << " " << last_error;
        EXPECT_TRUE(camp_body()) << c.chunk;
        tovel::camp::release_camp();
        EXPECT_EQ(Script::GetVar("Result"), c.result) << c.chunk;
    }
}

TEST_F(CampBinding, BadArgumentsAreRefused)
{
    // An unknown number is answered with false, but text or a missing argument raises a Lua error.
    // Neither way leaves a camp running.
    EXPECT_EQ(run("return _DAT_Camp(99)"), "false");
    EXPECT_FALSE(camp_body());
    EXPECT_EQ(run("return _DAT_Camp('camp')"), "error");
    EXPECT_NE(last_error.find("_DAT_Camp"), std::string::npos) << last_error;
    EXPECT_EQ(run("return _DAT_Camp()"), "error");
    EXPECT_FALSE(camp_body());
}
