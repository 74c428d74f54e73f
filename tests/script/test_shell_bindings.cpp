// Script functions the application shell serves: "_OpenConfig" runs the shell's handler and takes
// no arguments; the web-site list, the encoders, the information server and the update query go
// to the shell's handlers after their arguments are checked.
#include "tests/script/script_test_support.h"

#include "script/bind/binding_package.h"

using script_test::ScriptEngineTest;

namespace {

// Counts the handler's runs. It is a global because the lambda that raises it captures nothing.
int g_opened = 0;

class ShellBindings : public ScriptEngineTest {
protected:
    void SetUp() override
    {
        ScriptEngineTest::SetUp();
        g_opened = 0;
        SetOpenConfigHandler([] { ++g_opened; });
    }
    void TearDown() override
    {
        // Handlers are registered outside the fixture and would outlive it. A null handler and a
        // default-constructed set put back the state without a shell.
        SetOpenConfigHandler(nullptr);
        SetShellScriptHandlers(ShellScriptHandlers{});
        ScriptEngineTest::TearDown();
    }
};

TEST_F(ShellBindings, OpenConfigRunsTheShellsHandler)
{
    ASSERT_TRUE(Run("_OpenConfig()"));
    EXPECT_EQ(g_opened, 1);
}

TEST_F(ShellBindings, OpenConfigWithAnArgumentIsAnError)
{
    EXPECT_FALSE(Run("_OpenConfig(1)"));
    // The argument check comes before the handler: a bad call must not open anything.
    EXPECT_EQ(g_opened, 0);
    EXPECT_TRUE(LogHas(L"error in function '_OpenConfig'"));
}

TEST_F(ShellBindings, WithoutAHandlerNothingHappens)
{
    // Takes out the handler from SetUp; the function must then do nothing and still succeed.
    SetOpenConfigHandler(nullptr);
    EXPECT_TRUE(Run("_OpenConfig()"));
}

// Stand-ins for the shell's handlers that show what the bindings handed over.
std::string g_request;

// Each handler marks its answer, for instance "b64e(" when escaping is asked for and "b64(" when
// not, so the script can tell which handler ran and with which arguments.
ShellScriptHandlers recording_handlers()
{
    ShellScriptHandlers h;
    h.website_list = [](int kind) {
        // Kind 0 gives two entries and any other kind one. The script's call without an argument
        // sees both, so the binding passes 0 by default.
        std::vector<std::pair<std::string, int>> list{{"Home", 1}};
        if (kind == 0)
            list.push_back({"News", 5});
        return list;
    };
    h.url_encode = [](std::string_view text) { return "url(" + std::string(text) + ")"; };
    h.base64_encode = [](std::string_view text, bool escape) {
        return std::string(escape ? "b64e(" : "b64(") + std::string(text) + ")";
    };
    h.request_game_server = [](const char* path, const char* extra, std::string& answer) {
        // Null pointers are written as "<null>", which keeps an argument left out apart from an
        // empty one.
        g_request = std::string(path ? path : "<null>") + "|" + (extra ? extra : "<null>");
        // A false answer stands for a failed request, which the script sees as nil.
        if (path && std::string(path) == "fail")
            return false;
        answer = "answer";
        return true;
    };
    h.update_available = [] { return true; };
    h.language_missing = [](std::string_view folder) { return folder == "other game"; };
    return h;
}

TEST_F(ShellBindings, FunctionsReachTheShellsHandlers)
{
    // Must come before the script runs, since SetUp installs only the _OpenConfig handler.
    SetShellScriptHandlers(recording_handlers());
    g_request.clear();
    // The checks are Lua asserts in a single chunk: the first one that fails ends it and makes Run
    // false, and the log then shows which it was.
    ASSERT_TRUE(Run("local all = _GetWebSiteInfomations()\n"
                    "local tagged = _GetWebSiteInfomations(1)\n"
                    "assert(#all == 2 and all[2][1] == 'News' and all[2][2] == 5)\n"
                    "assert(#tagged == 1 and tagged[1][1] == 'Home')\n"
                    "assert(_UrlEncode('a b') == 'url(a b)')\n"
                    "assert(_EncodeBase64('abc') == 'b64(abc)')\n"
                    "assert(_EncodeBase64('abc', true) == 'b64e(abc)')\n"
                    "assert(_RequestGameServer('news.php', 'id=3') == 'answer')\n"
                    "assert(_RequestGameServer('fail') == nil)\n"
                    "assert(CheckUpdate() == true)\n"
                    "assert(_LanguageListLacksCurrentLanguage('other game') == true)\n"
                    "assert(_LanguageListLacksCurrentLanguage('marovel_4') == false)\n"))
        << std::string(log_.begin(), log_.end());
    // g_request keeps only the latest request. That was 'fail' without a second argument, so the
    // handler got a null pointer for extra.
    EXPECT_EQ(g_request, "fail|<null>");
}

TEST_F(ShellBindings, WrongArgumentsAreScriptErrors)
{
    // With the handlers in place, the failures below can come only from the argument checks.
    SetShellScriptHandlers(recording_handlers());
    struct Case {
        const char* source;
        const wchar_t* function;
    };
    const Case cases[] = {
        {"_GetWebSiteInfomations('x')", L"'_GetWebSiteInfomations'"},
        {"_UrlEncode({})", L"'_UrlEncode'"},
        {"_UrlEncode('a', 'b')", L"'_UrlEncode'"},
        {"_EncodeBase64('a', 3)", L"'_EncodeBase64'"},
        {"_RequestGameServer(1, {})", L"'_RequestGameServer'"},
        {"CheckUpdate(1)", L"'CheckUpdate'"},
        {"_LanguageListLacksCurrentLanguage()", L"'_LanguageListLacksCurrentLanguage'"},
    };
    // The log is cleared before each case, so a function name found in it belongs to that case and
    // not to an earlier one.
    for (const Case& c : cases) {
        ClearLog();
        EXPECT_FALSE(Run(c.source)) << c.source;
        EXPECT_TRUE(LogHas(std::wstring(L"error in function ") + c.function)) << c.source;
    }
}

TEST_F(ShellBindings, WithoutHandlersTheFunctionsAnswerAsOffline)
{
    // No shell handlers are set here. The functions answer with an empty list, nil or false and
    // raise no error, so scripts can call them without asking first whether a shell is there.
    ASSERT_TRUE(Run("assert(#_GetWebSiteInfomations() == 0)\n"
                    "assert(_RequestGameServer('news.php') == nil)\n"
                    "assert(CheckUpdate() == false)\n"
                    "assert(_UrlEncode('x') == nil)\n"
                    "assert(_LanguageListLacksCurrentLanguage('x') == false)\n"));
}

} // namespace
