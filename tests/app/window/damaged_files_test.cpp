// The game started over damaged copies of its own files, as a player may have them after a
// download broke off: a cut-short language file is named in a box and the game goes on in its
// compiled-in English (its window menu in English letters, no other language taken in its place);
// a cut-short archive is named in a box and the program ends cleanly. Each box as the player sees
// it is held against its golden picture.
#include "app/main_window.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "locale/resource_ids.h"
#include "foundation/settings/registry_settings.h"
#include "tests/app/window/game_start.h"
#include "tests/support/golden_picture.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using marovel::test::find_process_window;
using marovel::test::read_utf16_file;
using marovel::test::wait_for;

// Cuts a file down to half its length.
void cut_short(const fs::path& file)
{
    const auto size = fs::file_size(file);
    fs::resize_file(file, size / 2);
}

// A message box of the process (a dialog with an OK button and no Yes) and its text, gathered
// from its static controls; null when none came within a minute.
HWND message_box_of(DWORD pid, std::wstring& text)
{
    HWND found = nullptr;
    wait_for([&] {
        HWND d = find_process_window(pid, L"#32770");
        if (d && GetDlgItem(d, IDOK) && !GetDlgItem(d, IDYES))
            found = d;
        return found != nullptr;
    }, 60);
    text.clear();
    if (!found)
        return nullptr;
    EnumChildWindows(found, [](HWND child, LPARAM data) -> BOOL {
        wchar_t name[32]{};
        GetClassNameW(child, name, 32);
        if (_wcsicmp(name, L"Static") == 0) {
            wchar_t line[1024]{};
            GetWindowTextW(child, line, 1024);
            *reinterpret_cast<std::wstring*>(data) += line;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&text));
    return found;
}

// The box as it stands on the screen inside its frame (the message, its icon and the button): its
// client area's pixels (0x00RRGGBB, rows top first) once two readings a quarter of a second apart
// agree, so that a box still drawing itself is not taken; empty when it has no size.
std::vector<uint32_t> box_picture(HWND box, UINT& width, UINT& height)
{
    RECT r{};
    GetClientRect(box, &r);
    width = UINT(std::max<LONG>(0, r.right - r.left));
    height = UINT(std::max<LONG>(0, r.bottom - r.top));
    if (width == 0 || height == 0)
        return {};
    auto read = [&] {
        std::vector<uint32_t> pixels(size_t(width) * height);
        HDC window = GetDC(box);
        HDC memory = CreateCompatibleDC(window);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = LONG(width);
        info.bmiHeader.biHeight = -LONG(height);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap && bits) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, int(width), int(height), window, 0, 0, SRCCOPY);
            GdiFlush();
            const uint32_t* p = static_cast<const uint32_t*>(bits);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = p[i] & 0x00FFFFFFu;
            SelectObject(memory, old);
            DeleteObject(bitmap);
        }
        DeleteDC(memory);
        ReleaseDC(box, window);
        return pixels;
    };
    std::vector<uint32_t> last = read();
    for (int tries = 0; tries < 20; ++tries) {
        Sleep(250);
        std::vector<uint32_t> next = read();
        if (next == last)
            break;
        last = std::move(next);
    }
    return last;
}

// The box against its golden picture (tests/app/window/golden/NAME.png).
void expect_box_golden(HWND box, const wchar_t* name)
{
    UINT width = 0, height = 0;
    const std::vector<uint32_t> picture = box_picture(box, width, height);
    ASSERT_FALSE(picture.empty()) << "the box has no size";
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    marovel::test::expect_golden_picture(std::wstring(L"tests/app/window/golden/") + name, picture, width, height);
}

std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

TEST(DamagedFiles, ACutShortLanguageFileIsNamedAndTheGameGoesOnInEnglish)
{
    marovel::test::fresh_trial_settings();
    const std::wstring folder = marovel::test::game_folder_with(L"damaged_language", L"demo");
    const fs::path language = fs::path(folder) / L"lang_en-US.bin";
    ASSERT_TRUE(fs::exists(language));
    cut_short(language);
    marovel::test::GameProcess game;
    ASSERT_TRUE(game.start(folder));
    const DWORD pid = game.pi.dwProcessId;

    std::wstring text;
    HWND box = message_box_of(pid, text);
    ASSERT_NE(box, nullptr) << "no box named the damaged language file";
    EXPECT_NE(text.find(L"lang_en-US.bin"), std::wstring::npos) << narrow(text);
    expect_box_golden(box, L"damaged_language_box");
    marovel::test::press(box, IDOK);

    const char* failed = "";
    const HWND window = marovel::test::pass_first_start(pid, &failed);
    ASSERT_NE(window, nullptr) << failed;
    // The compiled-in English, not the other language the folder holds (whose letters the
    // machine's fonts may draw as boxes).
    const std::wstring log = read_utf16_file(GetLogFilePath());
    EXPECT_NE(log.find(L"lang_en-US.bin"), std::wstring::npos) << "the log does not name the file";
    EXPECT_NE(log.find(L"Locale           en-US"), std::wstring::npos) << "another language was taken";
    EXPECT_EQ(log.find(L"Locale           ja-JP"), std::wstring::npos) << "the Japanese language was taken";
    // The player's language setting is left for the mended file.
    std::uint32_t setting = 0;
    EXPECT_FALSE(RegReadDword(L"main", L"Language", &setting) && setting == 0x411) << "the setting became Japanese";
    PostMessageW(window, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_TRUE(game.wait_exit(60000));
}

TEST(DamagedFiles, ACutShortArchiveIsNamedAndTheProgramEnds)
{
    const std::wstring shipped = marovel::test::build_path(L"release_data");
    ASSERT_TRUE(fs::exists(fs::path(shipped) / L"data.pak")) << "the release_data target has not run";
    marovel::test::fresh_trial_settings();
    const std::wstring folder = marovel::test::game_folder_with(L"damaged_archive", L"release_data");
    const fs::path archive = fs::path(folder) / L"data.pak";
    cut_short(archive);
    marovel::test::GameProcess game;
    ASSERT_TRUE(game.start(folder));

    std::wstring text;
    HWND box = message_box_of(game.pi.dwProcessId, text);
    ASSERT_NE(box, nullptr) << "no box named the damaged archive";
    EXPECT_NE(text.find(L"data.pak"), std::wstring::npos) << narrow(text);
    expect_box_golden(box, L"damaged_archive_box");
    marovel::test::press(box, IDOK);
    ASSERT_TRUE(game.wait_exit(60000)) << "the program did not end after the box";
    DWORD code = 1;
    GetExitCodeProcess(game.pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    const std::wstring log = read_utf16_file(GetLogFilePath());
    EXPECT_NE(log.find(L"Damaged archive"), std::wstring::npos);
    EXPECT_NE(log.find(L"is damaged; the game ends"), std::wstring::npos);
}

} // namespace
