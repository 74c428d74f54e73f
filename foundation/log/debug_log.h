// The program's one debug log. Every text goes to the debugger and, once the log file's path is
// known, is appended to "marovel_4.log" in the user's write folder: a UTF-16 little-endian file
// that starts with the byte-order mark FF FE. The file is opened, written and closed for every
// text, so a crash loses nothing that was logged before it.
//
// Threads: any thread may log. The printf family formats into thread-local buffers (no lock);
// the log stream and the deferred queue each have their own lock.
//
// Format conventions: narrow formats are C99 printf formats (%s a narrow text, %S or %ls a wide
// one). Wide formats follow the Windows conventions: %s and %c take wide arguments, %S and %C
// narrow ones (%ls and %hs are the same in both and always safe).
#pragma once

#include "foundation/platform/locks.h"

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>
#include <ostream>

// While 0 the printf family, the log stream's flush and the deferred log write nothing; the two
// writing primitives below do not look at it.
extern std::atomic<int> DebugLogEnabled;

// Writing primitives.
// Text (may be null) to the debugger and the log file, then "\r\n" when line_end is set.
void debug_output_w(const wchar_t* text, bool line_end);
// Narrow text in the given code page (CP_ACP, CP_THREAD_ACP, CP_UTF8, ...). A null text or a failed
// conversion writes only the line end, when asked.
void debug_output(unsigned code_page, const char* text, bool line_end);

// The printf family: each writes one line (the formatted text and "\r\n"). Texts longer than
// 262143 characters are cut.
void debug_printf(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void debug_vprintf(const char* format, va_list args);
void debug_printf_utf8(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void debug_vprintf_utf8(const char* format, va_list args);
void debug_wprintf(const wchar_t* format, ...);
void debug_vwprintf(const wchar_t* format, va_list args);
// Unformatted narrow text in the thread code page: debug_trace adds no line end and ignores null
// or empty text; debug_trace_line writes the text (empty counts as none) and a line end.
void debug_trace(const char* text);
void debug_trace_line(const char* text);

// Formatting into the caller's buffers; nothing is logged.
// Count written, or -1 (and an empty buffer) when the text does not fit or the format fails.
// The run-time here has no per-call locales: numbers are formatted the "C" way.
int format_narrow(char* buffer, std::size_t size, const char* format, va_list args);
constexpr std::size_t kFormatBuffer32k = 32768;
// Count written into a buffer of kFormatBuffer32k characters, -1 on overflow or error.
int swprintf_32k(wchar_t* buffer, const wchar_t* format, ...);
// No limit: the caller guarantees the room.
int swprintf_unbounded(wchar_t* buffer, const wchar_t* format, ...);

// A type's name as the source writes it ("tovel::Interface::msgbox_t"), for log lines that say
// what kind of object they speak of; the compiler's own name when it cannot be read back.
std::string readable_type_name(const std::type_info& type);

// The log file's full path; empty (and tried again on the next call) while it cannot be built.
const wchar_t* GetLogFilePath();

// Texts logged before the log file's path is known wait here.
struct DeferredLogQueue {
    critical_section_t* lock;
    std::vector<std::wstring> texts;
};
DeferredLogQueue& GetDeferredLog();
// Takes every queued text out and writes each as one line (while logging is enabled).
void FlushDeferredLog();
// One line for the log: written (after any queued lines) when the log path is known, queued
// otherwise.
void log_wline(const wchar_t* text);
void log_wprintf(const wchar_t* format, ...);
void log_printf_utf8(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// The UTF-8 to UTF-16 conversion of log_printf_utf8: the text layer's, which the program installs
// at start-up (null: none). A line it cannot convert, or any line before it is installed, goes
// through the system's conversion, invalid bytes becoming U+FFFD, so no line is lost.
using utf8_log_converter_t = const wchar_t* (*)(const char* text);
void set_utf8_log_converter(utf8_log_converter_t converter);

namespace tovel::LOG {

// Collects wide characters until flushed (std::flush, std::endl), then writes them as one piece
// without adding a line end of its own.
class logstreambuf : public std::wstreambuf {
public:
    logstreambuf();
    ~logstreambuf() override;

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    std::vector<wchar_t> buffer_;
};

class logstream : public std::wostream {
public:
    logstream();
    ~logstream() override;

private:
    logstreambuf buf_;
};

logstream& get_logstream();

} // namespace tovel::LOG

// Takes path as the built log path from now on (a tool or a test that keeps its log elsewhere).
// The deferred queue is kept: its lines go out before the next line.
void OverrideLogFilePath(const wchar_t* path);

// Puts the log back to its start state: logging enabled, the deferred queue and the log stream
// emptied, the path forgotten; then OverrideLogFilePath(path) when a path is given.
void ResetDebugLog(const wchar_t* path = nullptr);
