/*
 * Carries text from the logging calls to the debugger and the log file. The printf family formats
 * into per-thread buffers, narrow text is converted to UTF-16 by debug_output, and everything ends
 * in debug_output_w, which appends to the file only once a path has been published. GetLogFilePath
 * or OverrideLogFilePath publishes it; until then log_wline and the calls built on it queue their
 * lines, and the first such line afterwards sends the queue out ahead of itself. The wide stream
 * collects characters under its own lock and passes them on when flushed.
 */
#include "foundation/log/debug_log.h"

#include "foundation/log/log_local.h"
#include "foundation/platform/locks.h"
#include "foundation/platform/product.h"
#include "foundation/platform/thread_slot.h"

#include <windows.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <atomic>
#include <memory>
#include <mutex>

std::atomic<int> DebugLogEnabled{1};

namespace {

constexpr std::size_t kLogPathCapacity = 32768;
// 262144 characters including the terminator; the wide buffer therefore takes 512 KB for each
// thread that uses it.
constexpr std::size_t kThreadBuffer = 0x40000;

// The log path: empty until built. Readers only test the first character, so a path that is
// being built is either seen whole (after the release store) or not at all.
wchar_t g_log_path[kLogPathCapacity];
// True means g_log_path holds a finished path. It is changed only under g_log_path_mutex, and the
// release store paired with an acquire load makes the characters visible to a thread that sees
// true.
std::atomic<bool> g_log_path_known{false};
std::mutex g_log_path_mutex;

// Per-thread formatting buffers, allocated on a thread's first use so that threads that never
// log pay nothing, and let go as the thread ends.
struct ThreadBuffers {
    // Also receives the converted text of the narrow calls, so it has to be separate from the two
    // buffers below. Its contents last until the same thread's next log call.
    std::unique_ptr<wchar_t[]> wide;
    std::unique_ptr<char[]> narrow;
    std::unique_ptr<char[]> narrow_utf8;
};
thread_slot<ThreadBuffers>& thread_buffers()
{
    static thread_slot<ThreadBuffers>* slot = new thread_slot<ThreadBuffers>;  // used until the process ends
    return *slot;
}

wchar_t* thread_wide_buffer()
{
    ThreadBuffers& buffers = thread_buffers().get();
    if (!buffers.wide) buffers.wide.reset(new wchar_t[kThreadBuffer]);
    return buffers.wide.get();
}

char* thread_narrow_buffer(std::unique_ptr<char[]>& slot)
{
    if (!slot) slot.reset(new char[kThreadBuffer]);
    return slot.get();
}

// Does not try to build the path: until GetLogFilePath or OverrideLogFilePath has succeeded, text
// written through debug_output_w reaches the debugger only.
const wchar_t* known_log_path()
{
    return g_log_path_known.load(std::memory_order_acquire) ? g_log_path : nullptr;
}

// The game's threads write their lines one at a time: the file is opened for each line and
// shared for reading only, so a line written while another thread held it open would be lost.
CRITICAL_SECTION& log_file_lock()
{
    static CRITICAL_SECTION& section = make_lasting_critical_section();
    return section;
}

void append_to_log_file(const wchar_t* path, const wchar_t* text, bool line_end)
{
    EnterCriticalSection(&log_file_lock());
    // Leaves the section on every return, including the early one. On the normal path the handle
    // is already closed by then, so the next thread's open does not collide with it.
    struct leave_t {
        ~leave_t() { LeaveCriticalSection(&log_file_lock()); }
    } leave;
    // OPEN_ALWAYS keeps the lines already in the file, so the pointer has to be moved to the end
    // before writing.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_FLAG_RANDOM_ACCESS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // Another program holds it: this line reaches the debugger only.
    LARGE_INTEGER zero{};
    LARGE_INTEGER end{};
    DWORD written = 0;
    // An end position of 0 means a new or emptied file, the only case in which the byte-order mark
    // is written.
    if (SetFilePointerEx(file, zero, &end, FILE_END) && end.QuadPart == 0) {
        static const unsigned char bom[2] = {0xFF, 0xFE};
        WriteFile(file, bom, 2, &written, nullptr);
    }
    if (text) {
        int length = lstrlenW(text);
        // Lengths count UTF-16 units while WriteFile takes bytes, hence the doubling here and the
        // 4 bytes for the line end.
        if (length > 0) WriteFile(file, text, static_cast<DWORD>(length) * 2, &written, nullptr);
    }
    if (line_end) WriteFile(file, L"\r\n", 4, &written, nullptr);
    CloseHandle(file);
}

CRITICAL_SECTION* queue_lock(DeferredLogQueue& queue)
{
    return queue.lock;
}

} // namespace

void debug_output_w(const wchar_t* text, bool line_end)
{
    if (text) OutputDebugStringW(text);
    if (line_end) OutputDebugStringW(L"\r\n");
    if (const wchar_t* path = known_log_path()) append_to_log_file(path, text, line_end);
}

void debug_output(unsigned code_page, const char* text, bool line_end)
{
    if (text) {
        wchar_t* wide = thread_wide_buffer();
        // The length of -1 converts the terminator as well, so even an empty text returns 1, and 0
        // means failure.
        if (MultiByteToWideChar(code_page, 0, text, -1, wide, static_cast<int>(kThreadBuffer)) > 0) {
            debug_output_w(wide, line_end);
            return;
        }
    }
    if (line_end) debug_output_w(nullptr, true);
}

namespace {

// Formats into one of the thread's narrow buffers; a format error leaves an empty text, which
// is written as a bare line end.
const char* format_thread_narrow(std::unique_ptr<char[]>& slot, const char* format, va_list args)
{
    char* buffer = thread_narrow_buffer(slot);
    buffer[0] = '\0';
    // vsnprintf returns the full length for a text that is too long and has already stored a
    // terminated cut version, so only a negative result empties the buffer.
    if (format && std::vsnprintf(buffer, kThreadBuffer, format, args) < 0) buffer[0] = '\0';
    buffer[kThreadBuffer - 1] = '\0';
    return buffer;
}

} // namespace

void debug_vprintf(const char* format, va_list args)
{
    if (!DebugLogEnabled.load()) return;
    debug_output(CP_THREAD_ACP, format_thread_narrow(thread_buffers().get().narrow, format, args), true);
}

void debug_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    debug_vprintf(format, args);
    va_end(args);
}

void debug_vprintf_utf8(const char* format, va_list args)
{
    if (!DebugLogEnabled.load()) return;
    debug_output(CP_UTF8, format_thread_narrow(thread_buffers().get().narrow_utf8, format, args), true);
}

void debug_printf_utf8(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    debug_vprintf_utf8(format, args);
    va_end(args);
}

void debug_vwprintf(const wchar_t* format, va_list args)
{
    if (!DebugLogEnabled.load()) return;
    wchar_t* buffer = thread_wide_buffer();
    buffer[0] = L'\0';
    // The run-time's own wide formatter, for the Windows meaning of %s in wide formats. It
    // returns -1 both for a cut text (kept) and for a bad format (nothing useful in the buffer).
    if (format && _vsnwprintf(buffer, kThreadBuffer - 1, format, args) < 0 &&
        wcsnlen(buffer, kThreadBuffer - 1) < kThreadBuffer - 1) {
        buffer[0] = L'\0';
    }
    // _vsnwprintf adds no terminator when the text fills its limit, so the last place is set by
    // hand.
    buffer[kThreadBuffer - 1] = L'\0';
    debug_output_w(buffer, true);
}

void debug_wprintf(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    debug_vwprintf(format, args);
    va_end(args);
}

// Does not look at DebugLogEnabled, so the text goes out even while the printf family is silent.
void debug_trace(const char* text)
{
    if (!text || !*text) return;
    debug_output(CP_THREAD_ACP, text, false);
}

void debug_trace_line(const char* text)
{
    debug_output(CP_THREAD_ACP, (text && *text) ? text : nullptr, true);
}

int format_narrow(char* buffer, std::size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0) return -1;
    int n = format ? std::vsnprintf(buffer, size, format, args) : -1;
    // vsnprintf returns the length it needed: with size 8, seven characters fit, while eight
    // return 8 and are refused rather than cut.
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        buffer[0] = '\0';
        return -1;
    }
    return n;
}

int swprintf_32k(wchar_t* buffer, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, kFormatBuffer32k, format, args);
    va_end(args);
    // A text of exactly 32768 characters returns that count but has no terminator, so it is
    // refused; 32767 is the longest that fits.
    if (n < 0 || static_cast<std::size_t>(n) >= kFormatBuffer32k) {
        buffer[0] = L'\0';
        return -1;
    }
    return n;
}

// A failed format returns a negative number and, unlike swprintf_32k, does not empty the buffer.
int swprintf_unbounded(wchar_t* buffer, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, static_cast<std::size_t>(INT_MAX), format, args);
    va_end(args);
    return n;
}

const wchar_t* GetLogFilePath()
{
    if (g_log_path_known.load(std::memory_order_acquire)) return g_log_path;
    std::lock_guard<std::mutex> hold(g_log_path_mutex);
    // Tested again under the mutex, as another thread may have built the path while this one
    // waited. A relaxed load is enough here because the mutex already orders the accesses.
    if (!g_log_path_known.load(std::memory_order_relaxed)) {
        wchar_t name[64];
        _snwprintf(name, 64, L"%ls.log", product::kProductCode);
        name[63] = L'\0';
        if (build_log_file_path(g_log_path, kLogPathCapacity, name) && g_log_path[0]) {
            g_log_path_known.store(true, std::memory_order_release);
        } else {
            // Clears any partly built text, so callers see an empty path while the flag stays
            // false and the next call tries again.
            g_log_path[0] = L'\0';
        }
    }
    return g_log_path;
}

DeferredLogQueue& GetDeferredLog()
{
    static DeferredLogQueue* queue = new DeferredLogQueue{&make_lasting_critical_section(), {}};
    return *queue;
}

void FlushDeferredLog()
{
    DeferredLogQueue& queue = GetDeferredLog();
    std::vector<std::wstring> texts;
    EnterCriticalSection(queue_lock(queue));
    // The swap empties the queue under the lock and the writing happens outside it, so threads can
    // go on queueing during slow file output. Lines left over when logging is switched off midway
    // are dropped, since they are no longer in the queue.
    texts.swap(queue.texts);
    LeaveCriticalSection(queue_lock(queue));
    for (const std::wstring& text : texts) {
        if (!DebugLogEnabled.load()) break;
        debug_output_w(text.empty() ? nullptr : text.c_str(), true);
    }
}

// DebugLogEnabled is not tested when a line is queued, only when it is written, so lines queued
// while it is 0 still appear if it is set again before the flush.
void log_wline(const wchar_t* text)
{
    if (known_log_path()) {
        DeferredLogQueue& queue = GetDeferredLog();
        EnterCriticalSection(queue_lock(queue));
        bool queued = !queue.texts.empty();
        LeaveCriticalSection(queue_lock(queue));
        if (queued) FlushDeferredLog();
        if (DebugLogEnabled.load()) debug_output_w((text && *text) ? text : nullptr, true);
        return;
    }
    DeferredLogQueue& queue = GetDeferredLog();
    EnterCriticalSection(queue_lock(queue));
    // An exception that escaped here would skip LeaveCriticalSection and block every later user of
    // the queue.
    try {
        queue.texts.emplace_back(text ? text : L"");
    } catch (...) {
        // Out of memory: this line is lost, the program goes on.
    }
    LeaveCriticalSection(queue_lock(queue));
}

void log_wprintf(const wchar_t* format, ...)
{
    auto line = std::make_unique<wchar_t[]>(kFormatBuffer32k);
    va_list args;
    va_start(args, format);
    int n = format ? _vsnwprintf(line.get(), kFormatBuffer32k - 1, format, args) : -1;
    va_end(args);
    line[kFormatBuffer32k - 1] = L'\0';
    // A negative result with a full buffer is a cut text and is kept; with a shorter one the
    // format failed, and the line becomes empty. A null format also ends here, as make_unique
    // zeroes the buffer.
    if (n < 0 && wcsnlen(line.get(), kFormatBuffer32k - 1) < kFormatBuffer32k - 1) line[0] = L'\0';
    log_wline(line.get());
}

namespace {
std::atomic<utf8_log_converter_t> g_utf8_log_converter{nullptr};
} // namespace

void set_utf8_log_converter(utf8_log_converter_t converter) { g_utf8_log_converter.store(converter); }

void log_printf_utf8(const char* format, ...)
{
    auto text = std::make_unique<char[]>(kFormatBuffer32k);
    va_list args;
    va_start(args, format);
    if (!format || std::vsnprintf(text.get(), kFormatBuffer32k, format, args) < 0) text[0] = '\0';
    va_end(args);
    if (utf8_log_converter_t convert = g_utf8_log_converter.load()) {
        // An empty answer for a text that is not empty is a refusal.
        const wchar_t* converted = convert(text.get());
        // A null answer is a refusal too; both kinds fall through to the system's conversion
        // below.
        if (converted && (*converted || !text[0])) {
            log_wline(converted);
            return;
        }
    }
    auto wide = std::make_unique<wchar_t[]>(kFormatBuffer32k);
    if (MultiByteToWideChar(CP_UTF8, 0, text.get(), -1, wide.get(), static_cast<int>(kFormatBuffer32k)) <= 0) {
        wide[0] = L'\0';
    }
    log_wline(wide.get());
}

namespace tovel::LOG {

namespace {

// sync holds this lock while debug_output_w takes the log file's lock, so code running under the
// file's lock must not use the stream.
CRITICAL_SECTION& GetLogStreamLock()
{
    static CRITICAL_SECTION& section = make_lasting_critical_section();
    return section;
}

} // namespace

logstreambuf::logstreambuf()
{
    buffer_.reserve(4096);
}

logstreambuf::~logstreambuf()
{
    sync();
}

// No put area is set up, so each character written to the stream arrives here. Null characters are
// dropped because sync passes the text on as a terminated string. The result 0 differs from eof,
// so even a character lost to a failed allocation does not put the stream into an error state.
logstreambuf::int_type logstreambuf::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof())) return 0;
    wchar_t c = traits_type::to_char_type(ch);
    if (c == L'\0') return 0;
    EnterCriticalSection(&GetLogStreamLock());
    try {
        buffer_.push_back(c);
    } catch (...) {
    }
    LeaveCriticalSection(&GetLogStreamLock());
    return 0;
}

int logstreambuf::sync()
{
    EnterCriticalSection(&GetLogStreamLock());
    if (!buffer_.empty()) {
        try {
            buffer_.push_back(L'\0');
            if (DebugLogEnabled.load() && buffer_[0] != L'\0') debug_output_w(buffer_.data(), false);
        } catch (...) {
        }
        // Runs whether or not the text was written, so a flush while logging is disabled discards
        // it.
        buffer_.clear();
    }
    LeaveCriticalSection(&GetLogStreamLock());
    return 0;
}

logstream::logstream() : std::wostream(&buf_) {}

logstream::~logstream()
{
    // buf_ still exists while this body runs; its own destructor then finds nothing left to write.
    flush();
}

logstream& get_logstream()
{
    static logstream stream;
    return stream;
}

} // namespace tovel::LOG

void OverrideLogFilePath(const wchar_t* path)
{
    std::lock_guard<std::mutex> hold(g_log_path_mutex);
    // The flag goes down before the characters change and up after they are complete. The path is
    // cleared before the argument is read, so the pointer returned by GetLogFilePath must not be
    // passed in.
    g_log_path_known.store(false, std::memory_order_release);
    g_log_path[0] = L'\0';
    // The strict comparison leaves room for the terminator. A null, empty or longer path leaves
    // the log without one until GetLogFilePath builds the default.
    if (path && *path && wcslen(path) < kLogPathCapacity) {
        wcscpy(g_log_path, path);
        g_log_path_known.store(true, std::memory_order_release);
    }
}

void ResetDebugLog(const wchar_t* path)
{
    DebugLogEnabled.store(1);
    // Forgetting the path first keeps lines logged during the reset out of the old file.
    OverrideLogFilePath(nullptr);
    DeferredLogQueue& queue = GetDeferredLog();
    EnterCriticalSection(queue_lock(queue));
    queue.texts.clear();
    LeaveCriticalSection(queue_lock(queue));
    // Whatever the stream has collected but not flushed is dropped, not written to the new file.
    DebugLogEnabled.store(0);
    tovel::LOG::get_logstream().flush();
    DebugLogEnabled.store(1);
    OverrideLogFilePath(path);
}

std::string readable_type_name(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer has to release it with free
    // rather than delete.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}
