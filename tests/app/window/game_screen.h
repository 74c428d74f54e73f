// Playing the started game from a test: keys through the system's input queue, the game's log
// read for the lines the demo scenario writes, and the picture of the next frame through the
// game's screenshot command.
#pragma once

#include "foundation/log/debug_log.h"
#include "tests/app/window/game_process.h"
#include "tests/app/window/game_start.h"
#include "tests/support/key_input.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace marovel::test {

// Asks the game's main window one of its registered questions (the answer is a count), with the
// question's two values; false when there is no window or it does not answer in time.
inline bool ask_game(const wchar_t* question, unsigned long& answer, WPARAM wparam = 0, LPARAM lparam = 0)
{
    const HWND window = game_window();
    const UINT message = RegisterWindowMessageW(question);
    DWORD_PTR result = 0;
    if (!window || !message ||
        !SendMessageTimeoutW(window, message, wparam, lparam, SMTO_ABORTIFHUNG, 10000, &result))
        return false;
    answer = static_cast<unsigned long>(result);
    return true;
}

// A count the game keeps (menus come to the front, command phases): the last answer stands when
// the game does not answer. On a loaded machine one frame (an effect's first load) can take over
// five seconds, and the system then reports the window hung at once; a reading of 0 there would
// look like a change of the count, a box that never came.
inline unsigned long ask_count(const wchar_t* question)
{
    static std::map<std::wstring, unsigned long> last;
    unsigned long answer = 0;
    if (ask_game(question, answer))
        return last[question] = answer;
    std::printf("the game did not answer \"%ls\" in time; its last answer stands\n", question);
    std::fflush(stdout);
    return last[question];
}

// Waits until the game has presented `count` more frames: whatever it was sent before has gone
// through a whole frame's input and step by then.
inline bool wait_frames(unsigned long count = 2, int seconds = 60)
{
    unsigned long start = 0;
    if (!ask_game(kPresentedFramesMessage, start))
        return false;
    return wait_for([&] {
        unsigned long now = 0;
        return ask_game(kPresentedFramesMessage, now) && now - start >= count;
    }, seconds);
}

// How many times a newly opened menu has started taking the keys: read it before the key that
// opens a menu, then wait_menu_after() that count.
inline unsigned long menu_fronts()
{
    return ask_count(kMenuFrontMessage);
}

// Waits until a menu newer than the count `before` takes the keys and no newer one follows for
// four frames: a screen that opens in steps (a tab row, then its cards) counts once a step, and a
// key sent after the first step would reach the wrong widget. By then the menu has seen every key
// up before the next press.
inline bool wait_menu_after(unsigned long before, int seconds = 60)
{
    if (!wait_for([&] { return menu_fronts() != before; }, seconds))
        return false;
    return wait_for([&] {
        const unsigned long seen = menu_fronts();
        return wait_frames(4) && menu_fronts() == seen;
    }, seconds);
}

// Keys reach the window with the focus. Should another program's window have taken it from the
// game (the game's log names that window), the focus goes back first, as a player clicks the
// game again; the driver's output tells it, with the game's line.
inline void keep_game_in_front()
{
    const HWND window = game_window();
    if (!window || !IsWindow(window))
        return;
    // A window of the game's own (a dialog, a box) takes the keys as the game meant.
    DWORD game = 0, front_owner = 0;
    GetWindowThreadProcessId(window, &game);
    if (const HWND front = GetForegroundWindow(); front && GetWindowThreadProcessId(front, &front_owner) && front_owner == game)
        return;
    const std::wstring log = read_utf16_file(GetLogFilePath());
    const size_t at = log.rfind(L"main window: the focus went to");
    std::string line;
    if (at != std::wstring::npos)
        for (size_t i = at; i < log.size() && log[i] != L'\r' && log[i] != L'\n'; ++i)
            line += log[i] < 0x80 ? char(log[i]) : '?';
    printf("the game's window had lost the focus; it is given back (%s)\n", line.empty() ? "the game's log names no window" : line.c_str());
    fflush(stdout);
    SetForegroundWindow(window);
    wait_frames(2, 10);
}

// The system pointer on a client point of the game's window, moved there by an input; the
// game's frames have read it when this returns.
inline void move_pointer(POINT client)
{
    POINT screen = client;
    ClientToScreen(game_window(), &screen);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = LONG(screen.x * 65535 / std::max(1, GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = LONG(screen.y * 65535 / std::max(1, GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
    SetCursorPos(screen.x, screen.y);
    wait_frames(3, 30);
}

// The left button down or up where the pointer is; each waits for the game's frames.
inline void left_button(bool up)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = up ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof in);
    wait_frames(3, 30);
}

// A key press the game cannot miss: down until the game has read it in a frame, then up until a
// frame has read that too, so the next press is a press of its own.
inline void send_key(WORD vk)
{
    keep_game_in_front();
    key_event(vk, false);
    wait_frames(2, 30);
    key_event(vk, true);
    wait_frames(2, 30);
}

// A key that goes down and up at once, read down in exactly one frame. A menu's cursor keys repeat
// while held: on a loaded machine two frames can outlast the repeat delay, and a held Down would
// light the row below the one asked for.
inline void tap_key(WORD vk)
{
    keep_game_in_front();
    key_event(vk, false);
    key_event(vk, true);
    wait_frames(2, 30);
}

// One notch of the wheel: away from the player (positive) or toward.
inline void wheel_notch(bool away)
{
    keep_game_in_front();
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    in.mi.mouseData = DWORD(away ? WHEEL_DELTA : -WHEEL_DELTA);
    SendInput(1, &in, sizeof in);
    wait_frames(3, 30);
}

// A key that opens a menu or a box, and the wait until it takes the keys.
inline bool open_with(WORD vk)
{
    const unsigned long before = menu_fronts();
    send_key(vk);
    return wait_menu_after(before);
}

// Whether the file's first bytes are the text (false while it is missing or shorter).
inline bool file_starts_with(const std::wstring& path, const std::string& start)
{
    std::string head(start.size(), '\0');
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return false;
    const size_t got = fread(head.data(), 1, head.size(), f);
    fclose(f);
    return got == head.size() && head == start;
}

inline std::wstring game_log() { return read_game_log_file(GetLogFilePath()); }

inline bool log_has(const wchar_t* text) { return game_log().find(text) != std::wstring::npos; }

// The game log's last lines, for a failure's message.
inline std::string tail_of_log()
{
    const std::wstring log = game_log();
    const std::wstring tail = log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
    std::string text;
    for (wchar_t c : tail)
        text += c < 0x80 ? char(c) : '?';
    return text;
}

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
        // A page's end may take a moment to reach the log (a fade, the script's step): a look
        // before the next press, so that a press never lands beyond the text.
        return wait_for([&] { return log_has(text); }, 1);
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
    // A click while the buttons still scale in may go nowhere: the keys come again until the
    // title has taken one. On a loaded machine the title may say so only after some seconds: the
    // keys come again only once the game has drawn enough frames to have said it, and never after
    // it has, for an Up that reached the story's first page would open its backlog.
    const auto taken = [] { return log_has(L"trial: title item"); };
    const bool chosen = wait_for([&] {
        if (taken())
            return true;
        for (int i = 0; i < 4; ++i)
            send_key(VK_UP);
        send_key(VK_RETURN);
        return wait_for(taken, 3) || (wait_frames(20, 60) && taken());
    }, 120);
    return chosen && log_has(L"trial: title item 1") && wait_for([] { return log_has(L"trial: page 1 top"); });
}

// The game's screenshot command writes the picture of its next frame (BMP with "CaptureFormat"
// 0); the pixels of the new file (32-bit, top row first), empty when none came. `taken` receives
// the new file's path.
inline std::vector<uint32_t> screenshot_pixels(HWND window, const std::wstring& folder, int& width, int& height,
                                               std::wstring* taken = nullptr)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The pictures already there, by name: two taken within a moment may carry the same time.
    auto pictures = [&] {
        std::set<std::wstring> names;
        for (auto it = fs::directory_iterator(fs::path(folder), error); it != fs::directory_iterator(); it.increment(error))
            if (it->path().extension() != L".tmp")
                names.insert(it->path().filename().wstring());
        return names;
    };
    const std::set<std::wstring> before = pictures();
    PostMessageW(window, WM_COMMAND, 41005, 0);
    std::vector<uint32_t> pixels;
    wait_for([&] {
        // The game writes a temporary file first and renames it: a file may go between the
        // listing and the look at its time, and a temporary one is not the picture.
        fs::path newest;
        fs::file_time_type newest_time{};
        for (const auto& entry : fs::directory_iterator(fs::path(folder), error)) {
            std::error_code gone;
            const fs::file_time_type time = entry.last_write_time(gone);
            if (gone || entry.path().extension() == L".tmp" || before.count(entry.path().filename().wstring()))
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
        if (rows != height)
            return false;
        if (taken)
            *taken = newest.wstring();
        return true;
    }, 30);
    return pixels;
}

} // namespace marovel::test
