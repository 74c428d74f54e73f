#include "app/frame_watch.h"

#include "battle_view/system/main_object.h"
#include "foundation/log/debug_log.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

std::atomic<unsigned long> g_beats{0};
std::atomic<bool> g_waiting{false};
// Set by the watch when it logs a stop; the main thread's next beat takes it and logs the report.
std::atomic<bool> g_report_due{false};
FrameWatchReport g_report = &tovel::battle::describe_running_battle_waits;
// The main thread's own: the last beat's tick and the longest while between two beats.
ULONGLONG g_last_beat = 0;
ULONGLONG g_longest_away = 0;
HANDLE g_thread = nullptr;
DWORD g_thread_id = 0;
HANDLE g_stop = nullptr;
HANDLE g_main = nullptr;
ULONG_PTR g_stack_base = 0;
unsigned g_still_ms = kFrameWatchStill;
unsigned g_slow_ms = kFrameWatchSlow;

constexpr int kMostFrames = 32;
constexpr size_t kStackCopy = 256 * 1024;
unsigned char g_stack_copy[kStackCopy];
ULONG_PTR g_image = 0;
ULONG_PTR g_image_end = 0;

// Where the main thread stands and the addresses of the program's code found on its stack from
// there up (the calls it is in, innermost first, among older values the stack still holds). The
// thread is held only while its registers are read and its stack is copied: nothing here takes a
// lock the held thread could own, and every byte read lies between its stack pointer and the
// stack's base.
int main_thread_frames(ULONG_PTR* out)
{
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    if (SuspendThread(g_main) == DWORD(-1))
        return 0;
    size_t copied = 0;
    ULONG_PTR ip = 0;
    if (GetThreadContext(g_main, &context)) {
#if defined(__x86_64__)
        const ULONG_PTR sp = ULONG_PTR(context.Rsp);
        ip = ULONG_PTR(context.Rip);
#else
        const ULONG_PTR sp = ULONG_PTR(context.Esp);
        ip = ULONG_PTR(context.Eip);
#endif
        if (sp != 0 && sp < g_stack_base) {
            copied = std::min<size_t>(kStackCopy, size_t(g_stack_base - sp)) & ~(sizeof(ULONG_PTR) - 1);
            std::memcpy(g_stack_copy, reinterpret_cast<const void*>(sp), copied);
        }
    }
    ResumeThread(g_main);
    int n = 0;
    if (ip)
        out[n++] = ip;
    for (size_t at = 0; at + sizeof(ULONG_PTR) <= copied && n < kMostFrames; at += sizeof(ULONG_PTR)) {
        ULONG_PTR value = 0;
        std::memcpy(&value, g_stack_copy + at, sizeof value);
        if (value > g_image && value < g_image_end)
            out[n++] = value;
    }
    return n;
}

// Where the main thread stands, as " MODULE+0xOFFSET" (or " 0xADDRESS") for each address found.
void where_main_stands(char* line, size_t size)
{
    ULONG_PTR frames[kMostFrames] = {};
    const int count = main_thread_frames(frames);
    size_t used = 0;
    line[0] = 0;
    for (int i = 0; i < count && used < size - 64; ++i) {
        HMODULE module = nullptr;
        wchar_t path[MAX_PATH] = L"";
        const wchar_t* name = nullptr;
        if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               reinterpret_cast<LPCWSTR>(frames[i]), &module) &&
            GetModuleFileNameW(module, path, MAX_PATH)) {
            const wchar_t* slash = std::wcsrchr(path, L'\\');
            name = slash ? slash + 1 : path;
        }
        const int n = name ? std::snprintf(line + used, size - used, " %ls+0x%llx", name,
                                           static_cast<unsigned long long>(frames[i] - reinterpret_cast<ULONG_PTR>(module)))
                           : std::snprintf(line + used, size - used, " 0x%llx", static_cast<unsigned long long>(frames[i]));
        if (n <= 0)
            break;
        used = std::min(size - 1, used + size_t(n));
    }
}

char g_slow_where[2048];

DWORD WINAPI watch_main(void*)
{
    unsigned long seen = g_beats.load();
    ULONGLONG since = GetTickCount64();
    bool stopped = false, sampled = false;
    // The loop came round: a stop or a slow turn it ends is told as it ends.
    auto came_round = [&](unsigned long now, ULONGLONG tick) {
        if (stopped)
            debug_printf("main window: the message loop came round again after %llu s",
                         static_cast<unsigned long long>((tick - since) / 1000));
        else if (sampled)
            debug_printf("main window: a turn of the message loop took about %llu ms; at %u ms the main thread stood at%s",
                         static_cast<unsigned long long>(tick - since), g_slow_ms, g_slow_where);
        seen = now;
        since = tick;
        stopped = sampled = false;
    };
    while (WaitForSingleObject(g_stop, std::min(250u, std::max(50u, g_still_ms / 4))) == WAIT_TIMEOUT) {
        const unsigned long now = g_beats.load();
        const ULONGLONG tick = GetTickCount64();
        if (now != seen || g_waiting.load()) {
            came_round(now, tick);
            continue;
        }
        // A turn slower than a player bears: where it stood is told once the turn ends.
        bool sampled_now = false;
        if (!sampled && tick - since >= g_slow_ms) {
            sampled = sampled_now = true;
            where_main_stands(g_slow_where, sizeof g_slow_where);
        }
        if (!stopped && tick - since >= g_still_ms) {
            stopped = true;
            // A stop seen at the same look as the slow mark stands where that mark just read.
            char where[2048];
            if (sampled_now)
                std::memcpy(where, g_slow_where, sizeof where);
            else
                where_main_stands(where, sizeof where);
            debug_printf("main window: the message loop has not come round for %u s; the main thread stands at%s",
                         unsigned((tick - since) / 1000), where);
            g_report_due.store(true);
        }
    }
    // The watch ends (the game's end): a stop or a slow turn the loop ended since the last look is
    // still told, however late a loaded machine let this thread look.
    if (g_beats.load() != seen)
        came_round(g_beats.load(), GetTickCount64());
    return 0;
}

// What the game waits on after a logged stop, told once, on the main thread, where reading it is
// safe: the watch's own thread only reads the stack of a thread it holds.
void tell_due_report()
{
    if (!g_report_due.load(std::memory_order_relaxed) || !g_report_due.exchange(false) || !g_report)
        return;
    try {
        const std::string report = g_report();
        if (!report.empty())
            debug_printf("main window: as the message loop came round after its stop, the game waits on:\n%s",
                         report.c_str());
    } catch (const std::exception& e) {
        debug_printf("main window: what the game waits on could not be told (%s)", e.what());
    }
}

} // namespace

void FrameWatchBeat(bool waiting)
{
    // The longest while the loop stayed away between two beats outside its wait for messages.
    const ULONGLONG tick = GetTickCount64();
    if (!g_waiting.load(std::memory_order_relaxed) && g_last_beat != 0 && tick - g_last_beat > g_longest_away)
        g_longest_away = tick - g_last_beat;
    g_last_beat = tick;
    g_waiting.store(waiting);
    g_beats.fetch_add(1);
    tell_due_report();
}

unsigned long long TakeLongestFrameMs()
{
    const ULONGLONG longest = g_longest_away;
    g_longest_away = 0;
    return longest;
}

void SetFrameWatchReport(FrameWatchReport report)
{
    g_report = report;
}

void StartFrameWatch(unsigned still_ms, unsigned slow_ms)
{
    if (g_thread)
        return;
    g_still_ms = still_ms;
    g_slow_ms = std::min(slow_ms, still_ms);
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_main,
                         THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0))
        return;
    ULONG_PTR low = 0;
    GetCurrentThreadStackLimits(&low, &g_stack_base);
    // The program's own image: its code addresses are the ones a stop is told by.
    HMODULE image = GetModuleHandleW(nullptr);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(image) + dos->e_lfanew);
    g_image = reinterpret_cast<ULONG_PTR>(image);
    g_image_end = g_image + nt->OptionalHeader.SizeOfImage;
    g_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_stop)
        g_thread = CreateThread(nullptr, 0, watch_main, nullptr, 0, &g_thread_id);
    if (g_thread)
        debug_printf("main window: the watch over the message loop is thread %04lx", g_thread_id);
    if (!g_thread) {
        debug_printf("main window: no watch over the message loop (%lu)", GetLastError());
        if (g_stop)
            CloseHandle(g_stop);
        CloseHandle(g_main);
        g_stop = g_main = nullptr;
    }
}

void StopFrameWatch()
{
    if (!g_thread)
        return;
    SetEvent(g_stop);
    WaitForSingleObject(g_thread, INFINITE);
    // A stop the watch logged after the loop's last beat (a loaded machine lets the watch look
    // late) still has what the game waits on told.
    tell_due_report();
    CloseHandle(g_thread);
    CloseHandle(g_stop);
    CloseHandle(g_main);
    g_thread = g_stop = g_main = nullptr;
}
