// The save files' script functions: argument checks, the newest autosave for a negative slot,
// slots beyond the interrupt slot ignored, and the memory variables written into file 980.
#include "menus/save/save_bindings.h"

#include "menus/save/save_slots.h"
#include "script/engine_functions.h"
#include "script/script_engine.h"
#include "tests/menus/save/save_fixture.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

class SaveBindings : public save_test::SaveFolder {
protected:
    void SetUp() override
    {
        // The base goes first because it resets the script engine and the save slots; the bindings
        // are then installed on that clean state and registered with a new Lua state for each
        // test.
        SaveFolder::SetUp();
        InstallSaveBindings();
        L = luaL_newstate();
        RegisterScriptFunctions(L);
    }
    void TearDown() override
    {
        lua_close(L);
        SaveFolder::TearDown();
    }
    // Runs a chunk; its first result as text, or "error: ..." when it raised.
    std::string run(const char* code)
    {
        // Drops the result of the previous call, which run leaves on the stack.
        lua_settop(L, 0);
        if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            return std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "");
        // Booleans need their own branch because lua_tostring gives null for them. Other values
        // that have no string form, such as tables, come out as "nil".
        if (lua_isboolean(L, -1))
            return lua_toboolean(L, -1) ? "true" : "false";
        return lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
    }
    lua_State* L = nullptr;
};

TEST_F(SaveBindings, ArgumentsAreCheckedAndUnknownSlotsRefused)
{
    EXPECT_NE(run("return _LoadGameData({})").find("error in function '_LoadGameData'"), std::string::npos);
    EXPECT_NE(run("return _RedefinitionMemoryVar()").find("error in function '_RedefinitionMemoryVar'"), std::string::npos);
    // The codes separate the cases: 4 when the number leads to no slot that can be loaded, 1 when
    // the slot exists but is empty.
    EXPECT_EQ(run("return _LoadGameData(111)"), "4") << "beyond the interrupt slot";
    EXPECT_EQ(run("return _LoadGameData(-1)"), "4") << "no autosave yet";
    EXPECT_EQ(run("return _LoadGameData(3)"), "1") << "an empty slot";
    EXPECT_EQ(run("return _LoadGameFile(200)"), "false");
}

TEST_F(SaveBindings, ANegativeSlotLoadsTheNewestAutosave)
{
    Script::SetVar("Alpha", 8);
    ASSERT_EQ(SaveGame(L"Ring", "here", true, false, 0), 0);
    // Changed after the save, so that finding 8 again can come only from the load.
    Script::SetVar("Alpha", 1);
    EXPECT_EQ(run("return _LoadGameData(-1)"), "0");
    EXPECT_EQ(Script::GetVar("Alpha"), 8);
}

TEST_F(SaveBindings, RedefinitionWritesTheMemoryVariablesIntoFile980)
{
    // The name is registered before anything is saved, which makes MazeID one of the memory
    // variables.
    AddMemoryVarName("MazeID");
    EXPECT_EQ(run("return _RedefinitionMemoryVar('*')"), "false") << "no autosave yet";
    ASSERT_EQ(SaveGame(L"Ring", "here", true, false, 0), 0);
    // Set after the autosave, so 12 can get into the file only through the script call that
    // follows.
    Script::SetVar("MazeID", 12);
    EXPECT_EQ(run("return _RedefinitionMemoryVar('*')"), "true");
    // Cleared so that LoadMemoryVars has to bring the value back from the file.
    Script::SetVar("MazeID", 0);
    ASSERT_TRUE(LoadMemoryVars());
    EXPECT_EQ(Script::GetVar("MazeID"), 12);
}

} // namespace
