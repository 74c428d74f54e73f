// Stand-in for neighbour services the file layer needs before they exist in the tree: the log
// writer, the program folder, error texts, code-page conversion, work buffers and the current
// language. Each function is replaced by a call into the real service once it is available.
#include "foundation/files/files_local.h"

#include <shlwapi.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace files_local {

// The functions here have the same signatures as those in files_neighbours.cpp, so a program can
// link only one of the two files.
void write_log_text(const std::wstring& text)
{
    OutputDebugStringW(text.c_str());
    OutputDebugStringW(L"\r\n");
}

bool log_enabled()
{
    return true;
}

const std::wstring& system_program_folder()
{
    // Worked out once, on first use, and kept until the program ends, which is why a reference can
    // be handed out.
    static const std::wstring folder = [] {
        std::vector<wchar_t> path(32768);
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A return value as large as the buffer means the path was cut, and a cut path would name
        // the wrong folder.
        if (n == 0 || n >= path.size())
            return std::wstring();
        PathRemoveFileSpecW(path.data());
        std::wstring result(path.data());
        // "C:\Game\game.exe" is cut to "C:\Game" and gets a backslash; a program in a drive root
        // leaves "C:\", which already has one.
        if (!result.empty() && result.back() != L'\\')
            result += L'\\';
        return result;
    }();
    return folder;
}

std::wstring system_language_folder()
{
    return L"lang_en-US";
}

std::wstring hresult_text(HRESULT code)
{
    wchar_t text[1024];
    // Inserts are ignored because no arguments are supplied for them, and the width mask drops the
    // message's own line breaks so that it fits one log line.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                 FORMAT_MESSAGE_MAX_WIDTH_MASK,
                             nullptr, static_cast<DWORD>(code), 1033, text, 1024, nullptr);
    if (n > 0)
        return std::wstring(text, n);
    wchar_t fallback[32];
    // Codes the system has no text for are shown as hex, for example "Error (0x80004005)" for
    // E_FAIL.
    swprintf(fallback, 32, L"Error (0x%08x)", static_cast<unsigned>(code));
    return fallback;
}

HRESULT errno_to_hresult(int error)
{
    switch (error) {
    // format_entry passes EINVAL when a format fails, which comes back as E_INVALIDARG.
    case ERANGE: return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    case ENOMEM: return E_OUTOFMEMORY;
    case EINVAL: return E_INVALIDARG;
    default: return E_FAIL;
    }
}

bool to_wide(UINT code_page, const char* text, int length, std::wstring& out)
{
    out.clear();
    if (length == 0)
        return true;
    // The first call only measures, the second converts into the sized text.
    int n = MultiByteToWideChar(code_page, 0, text, length, nullptr, 0);
    if (n <= 0)
        return false;
    out.resize(n);
    MultiByteToWideChar(code_page, 0, text, length, out.data(), n);
    // With length -1 the count includes the terminator: "ab" measures 3, and the extra zero is
    // removed to leave 2 characters. With an explicit length a final zero belongs to the text and
    // stays.
    if (length < 0 && !out.empty() && out.back() == 0)
        out.pop_back();
    return true;
}

bool from_wide(UINT code_page, const wchar_t* text, int length, std::string& out)
{
    out.clear();
    if (length == 0)
        return true;
    // The last two arguments have to be null for CP_UTF8; Windows rejects the call otherwise.
    int n = WideCharToMultiByte(code_page, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return false;
    out.resize(n);
    WideCharToMultiByte(code_page, 0, text, length, out.data(), n, nullptr, nullptr);
    if (length < 0 && !out.empty() && out.back() == 0)
        out.pop_back();
    return true;
}

WorkBufferW work_buffer_w(size_t characters)
{
    // A per-thread ring: a buffer stays valid until its thread has asked for 16 more.
    thread_local std::array<std::vector<wchar_t>, 16> ring;
    thread_local unsigned index = 0;
    index = (index + 1) % ring.size();
    std::vector<wchar_t>& buffer = ring[index];
    // Slots grow but do not shrink, so the capacity returned may exceed the request. It includes
    // the place for the terminator.
    if (buffer.size() < characters + 1)
        buffer.resize(characters + 1);
    buffer[0] = 0;
    return {buffer.data(), buffer.size()};
}

WorkBufferA work_buffer_a(size_t bytes)
{
    thread_local std::array<std::vector<char>, 16> ring;
    thread_local unsigned index = 0;
    index = (index + 1) % ring.size();
    std::vector<char>& buffer = ring[index];
    if (buffer.size() < bytes + 1)
        buffer.resize(bytes + 1);
    buffer[0] = 0;
    return {buffer.data(), buffer.size()};
}

} // namespace files_local
