// Effect files under the test driver: the shipped effect either compiles and runs its technique,
// or creating it fails cleanly so that drawing goes on without shaders.
#include <gtest/gtest.h>

#include <string>

#include "graphics/effect.h"
#include "tests/graphics/window/graphics_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_paths.h"

using namespace graphics_test;

TEST_F(DeviceTest, ShippedEffectLoadsOrFallsBackToNoShaders)
{
    const std::wstring path = marovel::test::source_path(L"graphics/shaders/Tint.fx");
    D3DEffect* effect = reinterpret_cast<D3DEffect*>(1);
    const HRESULT hr = D3D_CreateEffect(&effect, path.c_str());
    RecordProperty("compiled", SUCCEEDED(hr) ? "yes" : "no, drawn without shaders");
    if (FAILED(hr)) {
        // The fallback: no effect object, nothing registered, nothing in use.
        EXPECT_EQ(effect, nullptr);
        EXPECT_EQ(D3D_EffectCount(), 0u);
        EXPECT_EQ(D3D_FindEffect(path.c_str()), nullptr);
        EXPECT_EQ(D3D_EffectInUse(), nullptr);
        return;
    }
    ASSERT_NE(effect, nullptr);
    std::wstring upper = path;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    EXPECT_EQ(D3D_FindEffect(upper.c_str()), effect);
    EXPECT_EQ(effect->name, L"Tint.fx");
    EXPECT_EQ(effect->Begin(), S_OK);
    EXPECT_EQ(effect->Begin(), S_OK) << "beginning twice ends the first";
    EXPECT_EQ(D3D_EffectInUse(), effect);
    EXPECT_EQ(D3D_GetApplication()->Reset(nullptr), S_OK);
    EXPECT_EQ(effect->Release(), 0);
    EXPECT_EQ(D3D_EffectInUse(), nullptr) << "releasing the effect in use ends it";
}

namespace {

// An effect file no compiler takes: a vertex shader of a model that does not exist.
void write_broken_effect(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const char text[] = "technique T { pass P { VertexShader = compile vs_9_9 nothing(); } }";
    DWORD written = 0;
    WriteFile(file, text, sizeof text - 1, &written, nullptr);
    CloseHandle(file);
}

} // namespace

TEST_F(DeviceTest, EffectThatDoesNotCompileGivesNoEffect)
{
    const std::wstring folder = marovel::test::scratch_folder(L"graphics_effects");
    const std::wstring path = folder + L"\\broken.fx";
    write_broken_effect(path);
    D3DEffect* effect = nullptr;
    {
        marovel::test::LogCapture log(L"graphics_effects_log");
        EXPECT_LT(D3D_CreateEffect(&effect, path.c_str()), 0);
        // The compiler's text, then the file's line: letters and line ends only, nothing read past
        // the compiler's buffer.
        std::wstring text = log.text();
        if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
        const size_t file_line = text.find(L"\"" + path + L"\"");
        ASSERT_NE(file_line, std::wstring::npos) << "no line names the file";
        for (size_t i = 0; i < file_line; ++i)
            ASSERT_TRUE(text[i] >= 0x20 || text[i] == L'\r' || text[i] == L'\n' || text[i] == L'\t')
                << "a stray character " << unsigned(text[i]) << " at " << i << " of the log";
    }
    EXPECT_EQ(effect, nullptr);
    EXPECT_EQ(D3D_EffectCount(), 0u);

    const std::wstring missing = folder + L"\\missing.fx";
    EXPECT_EQ(D3D_CreateEffect(&effect, missing.c_str()), E_OUTOFMEMORY);
    EXPECT_EQ(effect, nullptr);
}

// Every field and scene that is made asks for its effect again: a file the compiler refused is
// compiled once on a device, and each later request gets the same error without a compile (its
// failure logged once). A file that could not be read is looked for again.
TEST_F(DeviceTest, AnEffectTheCompilerRefusedIsNotCompiledAgain)
{
    const std::wstring folder = marovel::test::scratch_folder(L"graphics_effects_refused");
    const std::wstring path = folder + L"\\refused.fx";
    D3DEffect* effect = nullptr;
    ASSERT_EQ(D3D_CreateEffect(&effect, path.c_str()), E_OUTOFMEMORY) << "no file yet";

    write_broken_effect(path);
    marovel::test::LogCapture log(L"graphics_effects_refused_log");
    const HRESULT first = D3D_CreateEffect(&effect, path.c_str());
    ASSERT_LT(first, 0);
    ASSERT_NE(first, E_OUTOFMEMORY) << "the file now there was not read";
    std::wstring upper = path;
    CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
    for (const std::wstring& again : {path, path, upper}) {
        effect = reinterpret_cast<D3DEffect*>(1);
        EXPECT_EQ(D3D_CreateEffect(&effect, again.c_str()), first);
        EXPECT_EQ(effect, nullptr);
    }
    EXPECT_EQ(D3D_EffectCount(), 0u);
    EXPECT_EQ(log.count(L"\"" + path + L"\""), 1) << "the refused file was compiled more than once";
}
