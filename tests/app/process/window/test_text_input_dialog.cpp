// The text entry of the scenario scripts: _input_text posts a request, the main window runs the
// dialog (resource 136), and _inputed_text reads what the player typed; Cancel keeps the initial
// text; a request read before its dialog ran answers 0 with the initial text.
#include "foundation/files/folders.h"
#include "app/dialogs/settings_dialog.h"
#include "app/graphics_switches.h"
#include "engine/process/process.h"
#include "locale/resource_ids.h"
#include "script/LuaScript.h"
#include "script/engine_functions.h"
#include "app/process/scene.h"
#include "script/scene_reset.h"
#include "script/script_engine.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <windows.h>

#include <string>

namespace {

// What the timer does to the dialog once it is there: type a text and press OK, or press Cancel.
std::wstring g_typed;
bool g_press_ok = true;
std::wstring g_prompt_seen;

VOID CALLBACK answer_dialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            if (GetDlgItem(w, IDC_TEXT_INPUT_EDIT)) {
                *reinterpret_cast<HWND*>(out) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    if (!dialog)
        return;  // not shown yet: the timer comes again
    KillTimer(nullptr, timer);
    wchar_t prompt[128]{};
    GetDlgItemTextW(dialog, IDC_TEXT_INPUT_PROMPT, prompt, 128);
    g_prompt_seen = prompt;
    if (g_press_ok) {
        SetDlgItemTextW(dialog, IDC_TEXT_INPUT_EDIT, g_typed.c_str());
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

class TextInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        HMODULE resources = marovel::test::program_resources();
        ASSERT_NE(resources, nullptr) << "the game program was not built";
        SetDialogResourceModule(resources);
        Script::ResetEngineState();
        ResetProcessList();
        InstallScriptScene();
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        marovel::test::use_program_folder(marovel::test::source_path(L"tests/script/fixtures"));
        ResetScene();
    }
    void TearDown() override
    {
        ResetScene();
        Script::ResetEngineState();
        marovel::test::use_program_folder(L"");
        SetDialogResourceModule(nullptr);
    }
    void Run(const std::string& source)
    {
        ScriptContext* c = GetScriptContext();
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(RunScriptBuffer(c->state, c->error_handler, source.data(), source.size(), L"test chunk"));
    }
    // The request the script posted, answered by the dialog as the main window would.
    void AnswerPosted()
    {
        MSG message;
        bool shown = false;
        while (PeekMessageW(&message, nullptr, WM_USER + 23, WM_USER + 23, PM_REMOVE)) {
            std::shared_ptr<TextInputRequest> request = FindTextInputRequest(message.lParam);
            ASSERT_NE(request, nullptr);
            const UINT_PTR timer = SetTimer(nullptr, 0, 50, answer_dialog);
            request->state = 1;
            RunTextInputDialog(nullptr, *request);
            request->state = 3;
            KillTimer(nullptr, timer);
            shown = true;
        }
        EXPECT_TRUE(shown) << "no request was posted";
    }
    std::string Global(const char* name)
    {
        lua_State* L = GetScriptContext()->state;
        lua_getglobal(L, name);
        const char* text = lua_tostring(L, -1);
        std::string value = text ? text : "(nil)";
        lua_pop(L, 1);
        return value;
    }
};

TEST_F(TextInput, OkGivesTheTypedText)
{
    g_typed = L"Lanatte";
    g_press_ok = true;
    Run("_input_text('Your name?', 'Orilan')");
    AnswerPosted();
    EXPECT_EQ(g_prompt_seen, L"Your name?");
    Run("accepted, text = _inputed_text()");
    EXPECT_EQ(Global("accepted"), "1");
    EXPECT_EQ(Global("text"), "Lanatte");
    // The request is taken: a second read finds none.
    Run("again = _inputed_text()");
    EXPECT_EQ(Global("again"), "-2");
}

TEST_F(TextInput, CancelKeepsTheInitialText)
{
    g_press_ok = false;
    Run("_input_text('Your name?', 'Orilan')");
    AnswerPosted();
    Run("accepted, text = _inputed_text()");
    EXPECT_EQ(Global("accepted"), "0");
    EXPECT_EQ(Global("text"), "Orilan");
}

TEST_F(TextInput, ANewerRequestSupersedesAnUnansweredOne)
{
    Run("_input_text('first', 'a')");
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER + 23, WM_USER + 23, PM_REMOVE));
    const LPARAM first = message.lParam;
    std::shared_ptr<TextInputRequest> older = FindTextInputRequest(first);
    ASSERT_NE(older, nullptr);
    Run("_input_text('second', 'b')");
    EXPECT_EQ(older->state, 4);
    // The first post now names no live request; read before its dialog ran, the second answers 0
    // with its initial text.
    EXPECT_EQ(FindTextInputRequest(first), nullptr);
    Run("accepted, text = _inputed_text()");
    EXPECT_EQ(Global("accepted"), "0");
    EXPECT_EQ(Global("text"), "b");
    while (PeekMessageW(&message, nullptr, WM_USER + 23, WM_USER + 23, PM_REMOVE)) {
    }
}

} // namespace
