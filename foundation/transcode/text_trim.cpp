// Trimming and line endings. Line endings use the standard regular expression, compiled once.
// Trimming scans for white space instead: libstdc++'s ECMAScript matcher recurses once per
// repeated character, and a long run of white space overflowed the stack.
#include "foundation/transcode/text_trim.h"

#include <cwchar>
#include <iterator>
#include <regex>

namespace {

size_t MeasuredLength(const wchar_t* text, int length)
{
    if (!text) return 0;
    return length < 0 ? std::wcslen(text) : size_t(length);
}

// ECMAScript's \s: white space and line terminators.
bool IsEcmaSpace(wchar_t c)
{
    switch (c) {
    case L'\t': case L'\n': case 0x0B: case 0x0C: case L'\r': case L' ': case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace

std::wstring TrimWhitespace(const wchar_t* text, int length)
{
    size_t n = MeasuredLength(text, length);
    if (n == 0) return {};
    size_t begin = 0;
    while (begin < n && IsEcmaSpace(text[begin])) ++begin;
    size_t end = n;
    while (end > begin && IsEcmaSpace(text[end - 1])) --end;
    return std::wstring(text + begin, end - begin);
}

std::wstring NormalizeLineEndings(const wchar_t* text, int length)
{
    size_t n = MeasuredLength(text, length);
    if (n == 0) return {};
    static const std::wregex pattern(L"((\r\n)|\r|\n)", std::regex_constants::ECMAScript);
    static const std::wstring crlf = L"\r\n";
    std::wstring out;
    std::regex_replace(std::back_inserter(out), text, text + n, pattern, crlf);
    return out;
}
