// A clean top-level layer for every case: the toolkit's fakes, an invisible main window that
// collects the posted messages, recorded sounds, a key table of the test's own and a Lua state
// whose "system_voice" functions the case defines.
#pragma once

#include "engine/process/process.h"
#include "graphics/d3d_app.h"
#include "menus/system_menus.h"
#include "menus/toplevel/messagebox.h"
#include "menus/toplevel/toplevel.h"
#include "script/LuaScript.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"
#include "tests/ui/ui_test_support.h"
#include "ui/menu2/menu2.h"

#include <lua.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toplevel_test {

inline std::vector<std::wstring> g_sounds;
inline bool g_keys[256] = {};
inline std::vector<std::wstring> g_native_texts;
inline int g_native_answer = IDYES;

class ToplevelTest : public ui_test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ResetToplevelForTests();
        ResetSystemFlags();
        window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
        D3D_SetMainWindow(window_);
        g_sounds.clear();
        g_native_texts.clear();
        g_native_answer = IDYES;
        for (bool& key : g_keys)
            key = false;
        toplevel_host_t host;
        host.play_sound = [](const wchar_t* name) { g_sounds.push_back(name); };
        host.message_box = [](HWND__*, const wchar_t* text, const wchar_t*, unsigned) {
            g_native_texts.push_back(text);
            return g_native_answer;
        };
        InstallToplevelHost(host);
        SetMessageBoxKeySource([](int key) { return g_keys[key & 0xFF]; });
        Script::ResetEngineState();
        Script::Initialize();
    }
    void TearDown() override
    {
        ResetToplevelForTests();
        SetMessageBoxKeySource(nullptr);
        Script::ResetEngineState();
        D3D_SetMainWindow(nullptr);
        DestroyWindow(window_);
        ResetSystemFlags();
        ToolkitTest::TearDown();
    }

    // Runs Lua code in the scripts' state (the system voices are defined this way).
    void lua(const char* code)
    {
        lua_State* L = state();
        ASSERT_NE(L, nullptr);
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);
    }
    lua_State* state() { return GetScriptContext() ? GetScriptContext()->state : nullptr; }

    // One frame of the layer: the step message to every menu; whether the scene beneath may step.
    bool step()
    {
        std::shared_ptr<toplevel_t> process = FindSystemMenuProcess();
        return !process || process->Update(1.0 / 60.0) != 0;
    }
    // Sets a key and steps once.
    void key(int vk, bool down)
    {
        g_keys[vk] = down;
        step();
    }
    void tap(int vk)
    {
        key(vk, true);
        key(vk, false);
    }
    // Takes the posted message of that id; false when none waits.
    bool posted(unsigned message, MSG* out = nullptr)
    {
        MSG m;
        if (!PeekMessageW(&m, window_, message, message, PM_REMOVE))
            return false;
        if (out)
            *out = m;
        return true;
    }
    template <class T>
    T* front_menu()
    {
        const auto& menus = toplevel_menus();
        return menus.empty() ? nullptr : dynamic_cast<T*>(menus.front().get());
    }
    // The texts of the front menu's grid rows.
    std::vector<std::wstring> rows()
    {
        std::vector<std::wstring> out;
        if (toplevel_menus().empty())
            return out;
        menu2::CMenu2* grid = toplevel_menus().front()->grid();
        for (std::int32_t row = 0; row < grid->GetItemCount(); ++row)
            out.push_back(grid->GetItem({0, row})->text);
        return out;
    }

    HWND window_ = nullptr;
};

} // namespace toplevel_test
