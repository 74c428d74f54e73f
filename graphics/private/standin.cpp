// STAND-IN implementations; see standin.h. Removed once foundation and locale provide them.
#include "graphics/private/standin.h"

#include <shlwapi.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace graphics_standin {

int DebugLogEnabled = 1;

void debug_output(UINT code_page, const char* text, bool line_end)
{
    if (text) {
        int n = MultiByteToWideChar(code_page, 0, text, -1, nullptr, 0);
        if (n > 0) {
            std::vector<wchar_t> wide(n);
            MultiByteToWideChar(code_page, 0, text, -1, wide.data(), n);
            OutputDebugStringW(wide.data());
        }
    }
    if (line_end) OutputDebugStringW(L"\r\n");
}

void debug_printf(const char* format, ...)
{
    if (!DebugLogEnabled) return;
    char buffer[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    debug_output(CP_THREAD_ACP, buffer, true);
}

void debug_wprintf(const wchar_t* format, ...)
{
    if (!DebugLogEnabled) return;
    wchar_t buffer[4096];
    va_list args;
    va_start(args, format);
    _vsnwprintf(buffer, 4095, format, args);
    buffer[4095] = 0;
    va_end(args);
    OutputDebugStringW(buffer);
    OutputDebugStringW(L"\r\n");
}

const char* GetHResultText(HRESULT code)
{
    thread_local char text[64];
    struct Named { HRESULT code; const char* name; };
    static const Named names[] = {
        {S_OK, "S_OK"}, {E_FAIL, "E_FAIL"}, {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"}, {E_NOTIMPL, "E_NOTIMPL"},
        {static_cast<HRESULT>(0x88760868), "D3DERR_DEVICELOST"},
        {static_cast<HRESULT>(0x88760869), "D3DERR_DEVICENOTRESET"},
        {static_cast<HRESULT>(0x8876017C), "D3DERR_OUTOFVIDEOMEMORY"},
        {static_cast<HRESULT>(0x8876086C), "D3DERR_INVALIDCALL"},
        {static_cast<HRESULT>(0x88760818), "D3DERR_WRONGTEXTUREFORMAT"},
    };
    for (const Named& n : names)
        if (n.code == code) return n.name;
    snprintf(text, sizeof text, code >= 0 ? "Success" : "Error (0x%08lx)", static_cast<unsigned long>(code));
    return text;
}

const char* FormatByteSizeU(uint64_t count)
{
    thread_local char text[64];
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
    if (count < 1024) {
        snprintf(text, sizeof text, "%llu%s", static_cast<unsigned long long>(count), units[0]);
        return text;
    }
    double value = static_cast<double>(count);
    int unit = 0;
    while (value >= 1024.0 && unit < 6) { value /= 1024.0; ++unit; }
    snprintf(text, sizeof text, "%.2f%s", value, units[unit]);
    return text;
}

double GetClockSeconds()
{
    static LARGE_INTEGER frequency, start;
    static bool ready = [] {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        return true;
    }();
    (void)ready;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

HMODULE LoadLibraryFromSystem(const wchar_t* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return nullptr;
    }
    std::vector<wchar_t> folder(32768), path(32768);
    if (!GetSystemDirectoryW(folder.data(), 32768)) return nullptr;
    if (!PathCombineW(path.data(), folder.data(), name)) return nullptr;
    return LoadLibraryW(path.data());
}

void* LoadFileToMemory(const wchar_t* path, DWORD* size, DWORD max_bytes)
{
    if (size) *size = 0;
    if (!path) return nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        debug_wprintf(L"File not found. \"%s\"", path);
        return nullptr;
    }
    LARGE_INTEGER length{};
    void* block = nullptr;
    if (GetFileSizeEx(file, &length) && length.QuadPart < 0x7FFFFFF0) {
        DWORD want = static_cast<DWORD>(length.QuadPart);
        if (max_bytes && want > max_bytes) want = max_bytes;
        block = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, want + 4);
        DWORD got = 0;
        if (block && ReadFile(file, block, want, &got, nullptr) && got == want) {
            if (size) *size = got;
        } else if (block) {
            LocalFree(block);
            block = nullptr;
        }
    }
    CloseHandle(file);
    return block;
}

void* load_localized_file(const wchar_t* path, DWORD* size, int)
{
    return LoadFileToMemory(path, size, 0);
}

namespace {
MEMORYSTATUSEX memory_status()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    return status;
}
} // namespace

int32_t FileImageCacheBudget()
{
    static const int32_t budget = [] {
        MEMORYSTATUSEX status = memory_status();
        uint64_t value = status.ullTotalVirtual > 0x9FFFFFFFull ? 0x20000000ull : 0x10000000ull;
        if (status.ullTotalPhys < (32ull << 30)) value = std::min<uint64_t>(value, status.ullTotalPhys / 8);
        return static_cast<int32_t>(std::max<uint64_t>(value, 0x8000000ull));
    }();
    return budget;
}

int32_t LargeMemoryFlag()
{
    static const int32_t flag = memory_status().ullTotalPhys >= 0x40000000ull ? 1 : 0;
    return flag;
}

namespace {

bool is_combining(uint32_t cp)
{
    return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x180B && cp <= 0x180D) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0x3099 && cp <= 0x309A) ||
           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

// Length in units of the code point at text[i] and the code point itself.
int code_point_at(const wchar_t* text, int i, int end, uint32_t& cp)
{
    wchar_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < end && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        return 2;
    }
    cp = c;
    return 1;
}

std::vector<GraphemeSegment> split_graphemes(const wchar_t* text, int length)
{
    std::vector<GraphemeSegment> out;
    int i = 0;
    while (i < length) {
        int begin = i;
        uint32_t cp;
        i += code_point_at(text, i, length, cp);
        if (cp != 0) {
            // A base character takes the marks after it; leading marks group up to the first base.
            while (i < length && text[i] != 0) {
                uint32_t next;
                int n = code_point_at(text, i, length, next);
                if (!is_combining(next)) break;
                i += n;
            }
        }
        out.push_back({begin, i});
    }
    return out;
}

} // namespace

int ForEachGraphemeEx(const wchar_t* text, int length, const GraphemeCallback& grapheme,
                      const GraphemeCallback& line_break, const GroupSelector& selector,
                      const GroupCallback& group)
{
    if (!text) return length == -1 ? 0 : E_INVALIDARG;
    if (length < 0) length = lstrlenW(text);
    if (length == 0) return 0;
    const std::vector<GraphemeSegment> segs = split_graphemes(text, length);
    auto single = [&](size_t i, wchar_t& c) {
        if (i >= segs.size() || segs[i].end - segs[i].begin != 1) return false;
        c = text[segs[i].begin];
        return true;
    };
    auto call = [](const auto& f, auto&&... args) { return f ? f(args...) : true; };
    bool skip_next = false, pass_next = false;
    int group_mark = 0, group_start = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
        const GraphemeSegment& g = segs[i];
        if (skip_next) { skip_next = false; continue; }
        bool ok = true;
        if (pass_next) {
            pass_next = false;
            ok = call(grapheme, g);
        } else {
            wchar_t c = 0, next = 0;
            bool has_char = single(i, c);
            bool next_single = single(i + 1, next);
            if (has_char && c == 0) continue;
            if (!has_char && g.end - g.begin == 2 && text[g.begin] == L'\r' && text[g.begin + 1] == L'\n') {
                ok = call(line_break, g);
            } else if (group_mark) {
                if (has_char && c == group_mark && !(next_single && next == c)) {
                    int mark = group_mark;
                    group_mark = 0;
                    ok = call(group, mark, GraphemeSegment{group_start, g.begin});
                }
            } else if (has_char && c == L'\n') {
                ok = call(line_break, g);
            } else if (has_char && c == L'\r') {
                if (next_single && next == L'\n') {
                    skip_next = true;
                    ok = call(line_break, GraphemeSegment{g.begin, segs[i + 1].end});
                } else {
                    ok = call(line_break, g);
                }
            } else if (int mark = (has_char && selector) ? selector(c) : 0) {
                if (next_single && next == c) pass_next = true;
                else { group_mark = mark; group_start = g.end; }
            } else {
                ok = call(grapheme, g);
            }
        }
        if (!ok) return 100;
    }
    if (group_mark) {
        if (!call(group, group_mark, GraphemeSegment{group_start, length})) return 100;
        return 1;
    }
    return 0;
}

} // namespace graphics_standin

namespace graphics_standin {

int SaveFile(const wchar_t* path, const void* bytes, DWORD size)
{
    if (!path) return 0;
    std::wstring temp = std::wstring(path) + L".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes, size, &written, nullptr) && written == size;
    CloseHandle(file);
    if (ok) ok = MoveFileExW(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING);
    if (!ok) DeleteFileW(temp.c_str());
    return ok ? 1 : 0;
}

} // namespace graphics_standin

namespace graphics_standin {
LANGID localize_langid() { return GetUserDefaultLangID(); }
UINT localize_codepage() { return CP_ACP; }
float localize_glyph_offset_factor() { return 0.0f; }
} // namespace graphics_standin
