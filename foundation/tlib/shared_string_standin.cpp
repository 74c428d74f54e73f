// STAND-IN casts for the value encoding until foundation/strings provides the real ones.
#include "foundation/tlib/shared_string_standin.h"

#include <windows.h>

namespace tovel::standin {
namespace {

// Converts between UTF-8, the thread code page and UTF-16 with the Windows calls, using UTF-16 as
// the middle step between two 8-bit forms. The code page for narrowing is looked up once per
// thread and kept, with the system page as fallback if the lookup fails.
UINT thread_code_page()
{
    thread_local UINT cached = [] {
        CPINFOEXW info{};
        return GetCPInfoExW(CP_THREAD_ACP, 0, &info) ? info.CodePage : GetACP();
    }();
    return cached;
}

std::wstring to_wide(UINT cp, const char* text, int length)
{
    std::wstring out;
    if (!text || length == 0) return out;
    // The first call only measures. Given an explicit length, the result counts no terminator, so
    // the string gets exactly the text.
    int n = MultiByteToWideChar(cp, 0, text, length, nullptr, 0);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    n = MultiByteToWideChar(cp, 0, text, length, out.data(), n);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

std::string to_narrow(UINT cp, const wchar_t* text, int length)
{
    std::string out;
    if (!text || length == 0) return out;
    int n = WideCharToMultiByte(cp, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.resize(static_cast<size_t>(n));
    n = WideCharToMultiByte(cp, 0, text, length, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

} // namespace

basic_string_t<char> to_basic_string(const basic_string_t<char8_t>& text)
{
    const char* bytes = reinterpret_cast<const char*>(text.c_str());
    std::wstring wide = to_wide(CP_UTF8, bytes, text.length());
    // If widening failed, the empty wide text passes through as length 0 and ends as the null
    // handle.
    std::string narrow = to_narrow(thread_code_page(), wide.data(), static_cast<int>(wide.size()));
    return basic_string_t<char>(narrow.data(), static_cast<int>(narrow.size()));
}

std::wstring widen_thread_cp(const char* text, int length)
{
    // Measured here because passing -1 on to Windows would count the terminator as part of the
    // result.
    if (text && length < 0) length = static_cast<int>(std::strlen(text));
    return to_wide(CP_THREAD_ACP, text, length);
}

std::wstring widen_utf8(const char8_t* text, int length)
{
    const char* bytes = reinterpret_cast<const char*>(text);
    if (bytes && length < 0) length = static_cast<int>(std::strlen(bytes));
    return to_wide(CP_UTF8, bytes, length);
}

std::string narrow_thread_cp(const wchar_t* text, int length)
{
    if (text && length < 0) length = static_cast<int>(std::wcslen(text));
    return to_narrow(thread_code_page(), text, length);
}

} // namespace tovel::standin
