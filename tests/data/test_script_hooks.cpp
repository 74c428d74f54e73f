// The script data hooks on a real Lua state: answers, fallbacks and a balanced stack.
#include <gtest/gtest.h>

#include <tuple>

#include <lua.hpp>

#include "data/script_hooks.h"

using namespace tovel::data;

namespace {

// Each test gets its own Lua state, but the hooks see it only once the test passes it to
// set_script_state, so a test can also check the answers without one.
class ScriptHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        reset_storage_settings();
    }
    void TearDown() override
    {
        // The script state and the storage record outlive the fixture object. Both are cleared
        // before lua_close, or a hook called by a later test could reach a closed state.
        set_script_state(nullptr);
        reset_storage_settings();
        lua_close(L);
    }
    // ASSERT_EQ ends only run, not the test that called it: after a broken chunk the test goes on,
    // with the failure recorded and Lua's message still on the stack.
    void run(const char* chunk) { ASSERT_EQ(luaL_dostring(L, chunk), 0) << lua_tostring(L, -1); }

    lua_State* L = nullptr;
};

int handler_calls = 0;
int count_handler(lua_State* L)
{
    ++handler_calls;
    return 1; // keep the message
}

} // namespace

TEST_F(ScriptHooks, NoScriptStateGivesTheDefaults)
{
    EXPECT_EQ(bag_limit_from_script(), 3);
    EXPECT_EQ(spirit_init_mp_max(), 1);
    storage_settings_t s = storage_settings();
    EXPECT_EQ((std::tuple{s.third, s.second, s.first, s.valid}), (std::tuple{1, 1, 0, false}));
    EXPECT_EQ(container_reset_limit(container_kind::storage), 0);
    EXPECT_EQ(container_reset_limit(container_kind::delivery), -1);
    EXPECT_EQ(container_reset_limit(container_kind::other), -1);
}

TEST_F(ScriptHooks, ItemMaxInitAnswers)
{
    set_script_state(L);
    struct Case {
        const char* script;
        int32_t limit;
    };
    // Each chunk replaces the global that the case before left. 2 is raised to the minimum 3, 40
    // passes, and 1e12 is cut to the largest int32_t. A text that is no number, no result, an
    // error and a missing function all give 3.
    const Case cases[] = {
        {"function ItemMaxInit() return 2 end", 3},
        {"function ItemMaxInit() return 40 end", 40},
        {"function ItemMaxInit() return '40' end", 40}, // a text that reads as a number counts
        {"function ItemMaxInit() return 'many' end", 3},
        {"function ItemMaxInit() end", 3},
        {"function ItemMaxInit() error('broken') end", 3},
        {"ItemMaxInit = nil", 3},
        {"function ItemMaxInit() return 1e12 end", 2147483647},
    };
    for (const Case& c : cases) {
        run(c.script);
        const int top = lua_gettop(L);
        EXPECT_EQ(bag_limit_from_script(), c.limit) << c.script;
        EXPECT_EQ(container_reset_limit(container_kind::bag), c.limit) << c.script;
        EXPECT_EQ(lua_gettop(L), top) << c.script;
    }
}

TEST_F(ScriptHooks, SpiritInitGivesAtLeastOne)
{
    set_script_state(L);
    run("function SpiritInit() return 0 end");
    EXPECT_EQ(spirit_init_mp_max(), 1);
    run("function SpiritInit() return 25, 'extra' end");
    EXPECT_EQ(spirit_init_mp_max(), 25);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptHooks, StorageSettingsAreFetchedOncePerReset)
{
    set_script_state(L);
    // Two results where three are needed give no valid record, and the 5 is not taken over as
    // first.
    run("calls = 0 function DAT_GetStorageSettings() calls = calls + 1 return 5, 6 end");
    storage_settings_t s = storage_settings();
    EXPECT_FALSE(s.valid);
    EXPECT_EQ(s.first, 0);
    // Not asked again until the next game-data reset.
    run("function DAT_GetStorageSettings() calls = calls + 1 return 50, 6, 7 end");
    // This function would give three results, so a record that is still invalid shows that the
    // failed fetch above counts as done too.
    s = storage_settings();
    EXPECT_FALSE(s.valid);
    run("assert(calls == 1)");

    request_storage_settings_refetch();
    s = storage_settings();
    EXPECT_EQ((std::tuple{s.third, s.second, s.first, s.valid}), (std::tuple{7, 6, 50, true}));
    EXPECT_EQ(container_reset_limit(container_kind::storage), 50);
    EXPECT_EQ(lua_gettop(L), 0);

    // Without a state the flag stays set and the record is returned unchanged.
    set_script_state(nullptr);
    // Nothing can be fetched here, so the answer is the 50 from before. The request outlasts the
    // missing state: the read after set_script_state(L) takes the new 1 without a second request.
    request_storage_settings_refetch();
    EXPECT_EQ(storage_settings().first, 50);
    set_script_state(L);
    run("function DAT_GetStorageSettings() return 1, 2, 3 end");
    EXPECT_EQ(storage_settings().first, 1);
}

TEST_F(ScriptHooks, ResultsStayUntilReleasedAndTheHandlerRuns)
{
    handler_calls = 0;
    set_script_state(L, count_handler);
    lua_pushinteger(L, 99); // something of the caller's below the call
    run("function SpiritInit() return 1, 2, 3 end");
    {
        script_call_result r = call_spirit_init();
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.count(), 3);
        // One value of the caller's plus three results. The results stay on the stack while r
        // lives; the end of the block releases them and leaves 1.
        EXPECT_EQ(lua_gettop(L), 4);
        int32_t v;
        ASSERT_TRUE(r.integer_at(2, v));
        EXPECT_EQ(v, 3);
        EXPECT_FALSE(r.integer_at(3, v));
    }
    EXPECT_EQ(lua_gettop(L), 1);
    run("function SpiritInit() error('no') end");
    {
        script_call_result r = call_spirit_init();
        EXPECT_FALSE(r.ok());
        int32_t v;
        EXPECT_FALSE(r.integer_at(0, v));
    }
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(lua_gettop(L), 1);
}
