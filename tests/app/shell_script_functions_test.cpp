// The shell's script functions with the shell's own handlers: the encoders the server requests
// use, and the information server, which stays silent while network use is off.
#include "app/shell_script_functions.h"
#include "foundation/settings/registry_settings.h"
#include "script/bind/binding_package.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace {

class ShellScriptFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallShellScriptFunctions();
        L = luaL_newstate();
        OpenShellBindings(L);
    }
    void TearDown() override
    {
        lua_close(L);
        SetShellScriptHandlers(ShellScriptHandlers{});
        RegDeleteSetting(L"main", L"ConnectNetwork");
    }
    // The value of one Lua expression as text ("nil", "true" and "false" for those values).
    std::string eval(const std::string& expression)
    {
        const std::string chunk = "return " + expression;
        if (luaL_dostring(L, chunk.c_str()) != 0)
            return std::string("error: ") + lua_tostring(L, -1);
        std::string text = lua_isnil(L, -1)       ? "nil"
                           : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                  : lua_tostring(L, -1);
        lua_settop(L, 0);
        return text;
    }
    lua_State* L = nullptr;
};

TEST_F(ShellScriptFunctions, EncodersAreTheRequestsOwn)
{
    EXPECT_EQ(eval("_UrlEncode('a b&c')"), "a%20b%26c");
    EXPECT_EQ(eval("_EncodeBase64('abc')"), "YWJj");
    EXPECT_EQ(eval("_EncodeBase64('a')"), "YQ==");
    EXPECT_EQ(eval("_EncodeBase64('\\255\\255\\255\\251\\239\\190', true)"), "%2f%2f%2f%2f%2b%2b%2b%2b");
}

TEST_F(ShellScriptFunctions, NothingIsRequestedWhileNetworkUseIsOff)
{
    RegWriteDword(L"main", L"ConnectNetwork", 0);
    EXPECT_EQ(eval("_RequestGameServer('news.php', 'id=1')"), "nil");
    EXPECT_EQ(eval("CheckUpdate()"), "false");
}

} // namespace
