// Playing the started game from a test: keys through the system's input queue, the game's log
// read for the lines the demo scenario writes, and the picture of the next frame through the
// game's screenshot command.
#pragma once

#include "foundation/log/debug_log.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_start.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace marovel::test {

inline void send_key(WORD vk)
{
    INPUT in[2]{};
    for (int i = 0; i < 2; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = vk;
        in[i].ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(1, &in[0], sizeof(INPUT));
    Sleep(80);  // the key-down gets a frame of its own as soon as the game takes it
    SendInput(1, &in[1], sizeof(INPUT));
}

inline std::wstring game_log() { return read_utf16_file(GetLogFilePath()); }

inline bool log_has(const wchar_t* text) { return game_log().find(text) != std::wstring::npos; }

// How many times the text stands in the log so far.
inline size_t log_count(const wchar_t* text)
{
    const std::wstring log = game_log();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::wstring::npos; at = log.find(text, at + 1))
        ++n;
    return n;
}

// Presses the key until the log shows the text (a press can land while the page still reveals).
inline bool press_until(WORD vk, const wchar_t* text, int seconds = 30)
{
    return wait_for([&] {
        if (log_has(text))
            return true;
        send_key(vk);
        Sleep(300);
        return log_has(text);
    }, seconds);
}

// Presses the key, then waits up to `pause` seconds for the text before pressing again: for a
// key whose second press would already reach what the first one opened (a page's Return before a
// choice), when a loaded machine is slow to show the first press's outcome.
inline bool press_once_until(WORD vk, const wchar_t* text, int pause = 5, int seconds = 60)
{
    return wait_for([&] {
        if (log_has(text))
            return true;
        send_key(vk);
        return wait_for([&] { return log_has(text); }, pause);
    }, seconds);
}

// The title: Up moves the keyboard cursor onto the buttons and up to "New Game", the top one;
// Return clicks it. Keys go on only until the title has taken the click, so that none reaches
// the story's first page.
inline bool choose_new_game()
{
    if (!wait_for([] { return log_has(L"trial: title top"); }))
        return false;
    Sleep(1500);  // the buttons have scaled in
    const bool chosen = wait_for([&] {
        for (int i = 0; i < 4; ++i) {
            send_key(VK_UP);
            Sleep(150);
        }
        send_key(VK_RETURN);
        return wait_for([] { return log_has(L"trial: title item"); }, 3);
    }, 40);
    return chosen && log_has(L"trial: title item 1") && wait_for([] { return log_has(L"trial: page 1 top"); });
}

// The game's screenshot command writes the picture of its next frame (BMP with "CaptureFormat"
// 0); the pixels of the new file (32-bit, top row first), empty when none came.
inline std::vector<uint32_t> screenshot_pixels(HWND window, const std::wstring& folder, int& width, int& height)
{
    namespace fs = std::filesystem;
    std::error_code error;
    auto count = [&] {
        size_t n = 0;
        for (auto it = fs::directory_iterator(fs::path(folder), error); it != fs::directory_iterator(); it.increment(error))
            if (it->path().extension() != L".tmp")
                ++n;
        return n;
    };
    const size_t before = count();
    PostMessageW(window, WM_COMMAND, 41005, 0);
    std::vector<uint32_t> pixels;
    wait_for([&] {
        if (count() <= before)
            return false;
        // The game writes a temporary file first and renames it: a file may go between the
        // listing and the look at its time, and a temporary one is not the picture.
        fs::path newest;
        fs::file_time_type newest_time{};
        for (const auto& entry : fs::directory_iterator(fs::path(folder), error)) {
            std::error_code gone;
            const fs::file_time_type time = entry.last_write_time(gone);
            if (gone || entry.path().extension() == L".tmp")
                continue;
            if (newest.empty() || time > newest_time) {
                newest = entry.path();
                newest_time = time;
            }
        }
        if (newest.empty())
            return false;
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageW(nullptr, newest.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (!bitmap)
            return false;  // still being written
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        width = info.bmWidth;
        height = std::abs(info.bmHeight);
        BITMAPINFO request{};
        request.bmiHeader.biSize = sizeof request.bmiHeader;
        request.bmiHeader.biWidth = width;
        request.bmiHeader.biHeight = -height;
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 32;
        pixels.assign(size_t(width) * size_t(height), 0);
        HDC dc = GetDC(nullptr);
        const int rows = GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &request, DIB_RGB_COLORS);
        ReleaseDC(nullptr, dc);
        DeleteObject(bitmap);
        return rows == height;
    }, 30);
    return pixels;
}

} // namespace marovel::test
