/*
 * Holds the part of the file layer's seam that needs no outside service: log formatting, the
 * overrides for program and language folder, and path folding. Log lines go to an optional
 * observer first and then to write_log_text. Each folder getter prefers its override and otherwise
 * asks the matching system_ function. One mutex guards the observer and the language override,
 * while the program folder override is left unguarded.
 */
#include "foundation/files/files_local.h"

#include <cstdarg>
#include <cwctype>
#include <mutex>
#include <vector>

namespace files_local {

// Provided by the neighbour seam (files_standin.cpp until the log lands).
void write_log_text(const std::wstring& text);
const std::wstring& system_program_folder();
std::wstring system_language_folder();

namespace {

std::mutex g_seam_mutex;
std::function<void(const std::wstring&)> g_observer;
std::wstring g_folder_override;
std::wstring g_language_override;

} // namespace

void log_line(const wchar_t* format, ...)
{
    if (!log_enabled())
        return;
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        // The argument list is started afresh in each round, because formatting uses it up.
        va_list args;
        va_start(args, format);
        int n = _vsnwprintf(buffer.data(), buffer.size() - 1, format, args);
        va_end(args);
        if (n >= 0 && static_cast<size_t>(n) < buffer.size() - 1) {
            buffer[n] = 0;
            break;
        }
        // The buffer grows fourfold from 1024 up to 262144 characters (0x40000); a longer line is
        // cut there instead of growing without end.
        if (buffer.size() >= 0x40000) {
            buffer.back() = 0;
            break;
        }
        buffer.resize(buffer.size() * 4);
    }
    std::wstring text(buffer.data());
    std::function<void(const std::wstring&)> observer;
    {
        std::lock_guard<std::mutex> lock(g_seam_mutex);
        // The observer is copied under the lock and called outside it, so it may log or replace
        // itself without blocking on the same mutex.
        observer = g_observer;
    }
    if (observer)
        observer(text);
    write_log_text(text);
}

void set_log_observer(std::function<void(const std::wstring&)> observer)
{
    std::lock_guard<std::mutex> lock(g_seam_mutex);
    g_observer = std::move(observer);
}

const std::wstring& program_folder()
{
    // The override is set by tests and tools before they name files, never while other threads
    // build paths, so the returned reference stays stable while it is used.
    if (!g_folder_override.empty())
        return g_folder_override;
    return system_program_folder();
}

void set_program_folder_override(const std::wstring& folder)
{
    g_folder_override = folder;
    // Paths are made by plain concatenation with this folder, so the backslash has to be there:
    // "D:\data" is kept as "D:\data\".
    if (!g_folder_override.empty() && g_folder_override.back() != L'\\')
        g_folder_override += L'\\';
}

} // namespace files_local

namespace files_local {

std::wstring current_language_folder()
{
    {
        std::lock_guard<std::mutex> lock(g_seam_mutex);
        if (!g_language_override.empty())
            return g_language_override;
    }
    return system_language_folder();
}

void set_language_folder_override(const std::wstring& folder)
{
    // folders.cpp caches the language folder on first use, so a change made after that shows only
    // once ResetLanguageFolderCache has been called.
    std::lock_guard<std::mutex> lock(g_seam_mutex);
    g_language_override = folder;
}

} // namespace files_local

namespace files_local {

std::wstring canonicalize_path(const std::wstring& path)
{
    // The root ("C:\", "\\server\share\" or a leading "\") stays; the rest is split on
    // backslashes and rebuilt without "." and with ".." taking back one component.
    size_t root_end = 0;
    if (path.size() >= 2 && path[1] == L':')
        root_end = (path.size() >= 3 && path[2] == L'\\') ? 3 : 2;
    else if (path.compare(0, 2, L"\\\\") == 0)
        root_end = 2;
    else if (!path.empty() && path[0] == L'\\')
        root_end = 1;
    std::vector<std::wstring> parts;
    size_t start = root_end;
    bool trailing = false;
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos)
            end = path.size();
        std::wstring part = path.substr(start, end - start);
        trailing = end < path.size() && end + 1 == path.size();
        // A ".." with nothing left to take back is dropped, so it cannot climb above the root.
        // Empty parts vanish too: "data\\.\a\..\b.dat" written with a doubled backslash becomes
        // "data\b.dat".
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (part != L"." && !part.empty()) {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::wstring result = path.substr(0, root_end);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += L'\\';
        result += parts[i];
    }
    if (trailing && !parts.empty())
        result += L'\\';
    return result;
}

std::wstring lower_key(const wchar_t* text, size_t length)
{
    // The text is taken by length and needs no terminator. Each character maps to exactly one, so
    // the key has the same length as the text; SplitProgramRelativePath relies on that.
    std::wstring key(text, length);
    for (wchar_t& c : key)
        c = static_cast<wchar_t>(towlower(c));
    return key;
}

} // namespace files_local
