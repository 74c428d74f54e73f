// Starting the game as a player does, for window tests: a scratch folder with the built program
// and a data folder of the build, the game's windows and dialogs found by process, and the first
// start's questions answered.
#pragma once

#include "app/main_window.h"
#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "menus/save/save_slots.h"
#include "tests/app/window/game_process.h"
#include "tests/support/test_paths.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace marovel::test {

struct WindowFinder {
    DWORD pid;
    const wchar_t* class_name;
    HWND found = nullptr;
};

inline BOOL CALLBACK find_window_of(HWND window, LPARAM data)
{
    auto* f = reinterpret_cast<WindowFinder*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    if (pid == f->pid && wcscmp(name, f->class_name) == 0 && IsWindowVisible(window)) {
        f->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of the process with that class name, or null.
inline HWND find_process_window(DWORD pid, const wchar_t* class_name)
{
    WindowFinder f{pid, class_name};
    EnumWindows(find_window_of, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// A dialog of the process that holds a control with that id; null when none came within a minute.
inline HWND find_dialog_with(DWORD pid, int control)
{
    HWND found = nullptr;
    wait_for([&] {
        HWND d = find_process_window(pid, L"#32770");
        if (d && GetDlgItem(d, control))
            found = d;
        return found != nullptr;
    }, 60);
    return found;
}

inline void press(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A UTF-16LE file (the game's log) as text, byte-order mark included; empty when it is missing.
inline std::wstring read_utf16_file(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::wstring text(bytes.size() / 2, L'\0');
    memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

// The game's log, read again and again while the game plays (a long run of battles writes
// megabytes): the text read before is kept and only the bytes the game appended since are read.
// A log shorter than before, or whose first bytes or whose bytes before the kept end differ, is
// another log (a new start's) and is read whole.
inline std::wstring read_game_log_file(const std::wstring& path)
{
    kept_log_t& kept = kept_game_log();
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in) {
        kept = {};
        return {};
    }
    in.seekg(0, std::ios::end);
    const unsigned long long size = static_cast<unsigned long long>(in.tellg());
    auto bytes_at = [&](unsigned long long at, unsigned long long count) {
        std::string bytes(static_cast<size_t>(count), '\0');
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        bytes.resize(static_cast<size_t>(in.gcount()));
        return bytes;
    };
    const bool same = !kept.path.empty() && kept.path == path && size >= kept.bytes &&
                      bytes_at(0, kept.head.size()) == kept.head &&
                      bytes_at(kept.bytes - kept.tail.size(), kept.tail.size()) == kept.tail;
    if (!same) {
        kept = {};
        kept.path = path;
    }
    const unsigned long long even = (size - kept.bytes) / 2 * 2;
    if (even > 0) {
        const std::string added = bytes_at(kept.bytes, even);
        const size_t read = added.size() / 2 * 2;
        const size_t before = kept.text.size();
        kept.text.resize(before + read / 2);
        memcpy(kept.text.data() + before, added.data(), read);
        kept.bytes += read;
        const unsigned long long head = std::min<unsigned long long>(kept.bytes, 4096);
        if (kept.head.size() < head)
            kept.head = bytes_at(0, head);
        const unsigned long long tail = std::min<unsigned long long>(kept.bytes, 256);
        kept.tail = bytes_at(kept.bytes - tail, tail);
    }
    return kept.text;
}

// The log lines in which the game says it did not find something it asked for ("File not
// found.", "script is not found.", "sprite file not found", ...), with the line before each (some
// messages name the file there). The scenario scripts (script\) are not in the demo data yet, so
// their absence is left out.
inline std::wstring log_missing_files(const std::wstring& log)
{
    auto lower = [](std::wstring text) {
        for (wchar_t& c : text)
            c = wchar_t(std::towlower(c));
        return text;
    };
    std::wstring out, previous;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find(L'\n', at);
        if (end == std::wstring::npos)
            end = log.size();
        std::wstring line = log.substr(at, end - at);
        const std::wstring both = lower(previous + L" " + line);
        const bool not_built_yet = both.find(L"\\script\\") != std::wstring::npos ||
                                   both.find(L"script/luascript") != std::wstring::npos;
        if (lower(line).find(L"not found") != std::wstring::npos && !not_built_yet)
            out += previous + L"\n" + line + L"\n";
        previous = line;
        at = end + 1;
    }
    return out;
}

// A fresh scratch folder holding the game program and a copy of a data folder of the build
// ("demo" as the tools make it, "release_data" as it ships), or the program and the data that
// MAROVEL_GAME_EXE and MAROVEL_GAME_DATA name (the package). Throws when a file does not copy, so
// no test runs the game on half its data.
inline std::wstring game_folder_with(const std::wstring& scratch, const std::wstring& data)
{
    namespace fs = std::filesystem;
    const fs::path folder(scratch_folder(scratch));
    const fs::path from(game_data_path(data));
    // The build's data folders also hold CMake's own files, which a configure step beside the
    // tests (the package's build in CI's second lane) writes again as temporary files: they are no
    // game data, and copying one that vanishes under the walk failed a played test.
    auto build_file = [](const fs::path& name) {
        const std::wstring leaf = name.filename().wstring();
        return leaf == L"CMakeFiles" || leaf.rfind(L"cmake_install.cmake", 0) == 0 ||
               leaf.rfind(L"CTestTestfile.cmake", 0) == 0;
    };
    for (auto walk = fs::recursive_directory_iterator(from); walk != fs::recursive_directory_iterator(); ++walk) {
        const fs::directory_entry& entry = *walk;
        if (build_file(entry.path())) {
            if (entry.is_directory())
                walk.disable_recursion_pending();
            continue;
        }
        const fs::path to = folder / fs::relative(entry.path(), from);
        if (entry.is_directory())
            fs::create_directories(to);
        else
            fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
    }
    // Last: the package's folder holds a program of its own, and the program asked for wins. (This
    // library's copy_file does not overwrite an existing file here; removed first.)
    fs::remove(folder / L"marovel_4.exe");
    fs::copy_file(fs::path(game_program_path()), folder / L"marovel_4.exe");
    return folder.wstring();
}

// The demo game's settings as on a first start: its registry key removed and its data folders
// registered (the save paths depend on them).
inline void fresh_trial_settings()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\QuillaneWorks\\marovel_4_trial");
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
}

// The settings a played game starts with beside the first start's: with MAROVEL_E2E_GLARE=0
// (tests/e2e/battle.sh sets it for the build's program) the Other page's glare is off, as a
// player may set it. On the software renderer the tests draw with, the field's glare costs nine
// screen-sized passes a frame, two thirds of a battle frame's pixels, and the battle's own clock
// falls behind at a few frames a second; the glare's drawing is held by the battle simulator's
// drawn goldens and by the package's played tests, which keep the player's defaults.
// With MAROVEL_E2E_TEXTURE_FILTER=N (battle.sh sets 1, "Linear", for the build's program) the
// Other page's texture filters are N, as a player may set them: the software renderer's
// anisotropic filtering scans, for each pixel, every texel of the footprint's bounding box, and a
// draw whose texture footprint is large has held one frame for minutes (the game then answers
// nothing); the default (the best filter the device offers) stays with the package's tests.
inline void played_game_settings()
{
    char value[8] = {};
    if (GetEnvironmentVariableA("MAROVEL_E2E_GLARE", value, sizeof value) > 0 && value[0] == '0')
        RegWriteDword(L"main", L"GlareEnable", 0);
    if (GetEnvironmentVariableA("MAROVEL_E2E_TEXTURE_FILTER", value, sizeof value) > 0 && value[0] >= '0' &&
        value[0] <= '5') {
        RegWriteDword(L"main", L"TextureFilterMin", std::uint32_t(value[0] - '0'));
        RegWriteDword(L"main", L"TextureFilterMag", std::uint32_t(value[0] - '0'));
    }
}

// Every save slot's file and thumbnail removed: the save and load menus show empty slots.
inline void remove_save_slots()
{
    std::error_code ignored;
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        std::filesystem::remove(std::filesystem::path(SaveSlotFilePath(slot, L".dat")), ignored);
        std::filesystem::remove(std::filesystem::path(SaveSlotFilePath(slot, L".bmp")), ignored);
    }
}

// A first start with fresh settings: answers the network question with "no", presses the
// start-up dialog's start button once the archives are indexed, and returns the main window;
// null when a step did not come within a minute, with the step's name in `failed`.
// The started game's main window: keys go to it and its frames are counted (set when the start
// passes it).
inline HWND& game_window()
{
    static HWND window = nullptr;
    return window;
}

inline HWND pass_first_start(DWORD pid, const char** failed)
{
    HWND question = find_dialog_with(pid, IDNO);
    if (!question)
        return *failed = "network question", nullptr;
    press(question, IDNO);
    HWND startup = find_dialog_with(pid, 1270);
    if (!startup)
        return *failed = "start-up dialog", nullptr;
    if (!wait_for([&] { return IsWindowEnabled(GetDlgItem(startup, IDOK)) != FALSE; }))
        return *failed = "start button enabled", nullptr;
    press(startup, IDOK);
    HWND window = nullptr;
    if (!wait_for([&] { return (window = find_process_window(pid, kMainWindowClass)) != nullptr; }))
        *failed = "main window";
    game_window() = window;
    return window;
}

} // namespace marovel::test
