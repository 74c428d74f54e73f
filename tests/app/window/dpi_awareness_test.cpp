// The game declares that it scales itself to each monitor: its window, dialogs and pages ask their
// monitor's DPI and lay themselves out for it, which works only when the system knows the program
// does so (otherwise it answers 96 and stretches the window as a picture). The declaration is the
// program's manifest; the system's own manifest reader reads it here, from the game program and
// from this window test program, which carries the same declaration so that it runs the game's
// windows as the game does.
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

constexpr const wchar_t* kSettings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";
constexpr const wchar_t* kSettings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";

// One setting of an activation context (null: the process's own, the one its start read), or
// "(none)" when the context does not hold it.
std::wstring setting(HANDLE context, const wchar_t* space, const wchar_t* name)
{
    wchar_t text[128] = {};
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, space, name, text, 128, &written))
        return L"(none)";
    return text;
}

// The declaration a program carries as its manifest resource, read as the system reads it when
// the program starts; an empty handle when the program has none.
struct ProgramManifest {
    HANDLE context = INVALID_HANDLE_VALUE;
    explicit ProgramManifest(const std::wstring& program)
    {
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = program.c_str();
        request.lpResourceName = CREATEPROCESS_MANIFEST_RESOURCE_ID;
        context = CreateActCtxW(&request);
    }
    ~ProgramManifest()
    {
        if (context != INVALID_HANDLE_VALUE)
            ReleaseActCtx(context);
    }
};

std::wstring own_program()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

TEST(DpiAwareness, TheGameAndItsWindowTestsDeclarePerMonitorScaling)
{
    // Per monitor, version 2 first (Windows 10 from 1703 on), then version 1 (Windows 10 before
    // it); systems that do not read the 2016 setting take the 2005 one, per monitor as well.
    for (const std::wstring& program : {marovel::test::game_program_path(), own_program()}) {
        SCOPED_TRACE(std::string(program.begin(), program.end()));
        ProgramManifest manifest(program);
        if (manifest.context == INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "no manifest (error " << GetLastError() << ")";
            continue;
        }
        EXPECT_EQ(setting(manifest.context, kSettings2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
        EXPECT_EQ(setting(manifest.context, kSettings2005, L"dpiAware"), L"true/pm");
    }
    // The running test program's own context is the one the loader took from that resource.
    EXPECT_EQ(setting(nullptr, kSettings2016, L"dpiAwareness"), L"PerMonitorV2, PerMonitor");
}

} // namespace
