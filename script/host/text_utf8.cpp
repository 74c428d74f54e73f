// UTF-8 and UTF-16 conversions of texts crossing the Lua boundary.
#include "script/host/host_services_local.h"

#include <windows.h>

namespace script_host {

// Malformed UTF-8 makes the measuring call return 0, which is how ok becomes false. Null or empty
// input also gives an empty string but leaves ok true, so only ok tells the two apart.
std::wstring utf8_to_wide(const char* text, size_t length, bool* ok)
{
    if (ok) *ok = true;
    if (!text || length == 0) return {};
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(length), nullptr, 0);
    if (n <= 0) {
        if (ok) *ok = false;
        return {};
    }
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, static_cast<int>(length), out.data(), n);
    return out;
}

std::wstring utf8_to_wide(const std::string& text, bool* ok)
{
    return utf8_to_wide(text.data(), text.size(), ok);
}

// With flags 0 an unpaired surrogate becomes U+FFFD instead of failing, hence no ok result here.
// The explicit length keeps embedded nulls and adds no terminator.
std::string wide_to_utf8(const std::wstring& text)
{
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace script_host
