// The extension-text reader: tokenizer, comment skipping, line counting and error lines.
#include "graphics/field/text_loader.h"

#include "foundation/files/file_load.h"
#include "foundation/log/debug_log.h"

#include <windows.h>

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <limits>

namespace {

// The tokenizer's position, shared by every reader (one text at a time).
char* g_token_cursor = nullptr;

// strchr also matches the string's own terminator, so the zero byte is ruled out first; without
// that test the delimiter-skipping loop in GetToken would run off the end of the text.
bool is_delimiter(char c, const char* delimiters)
{
    return c != '\0' && std::strchr(delimiters, c) != nullptr;
}

// Steps by whole characters in the thread's code page, so the second byte of a double-byte
// character is never examined as if it were a character of its own.
char* next_char(char* p)
{
    char* next = CharNextExA(CP_THREAD_ACP, p, 0);
    // CharNextExA stays put on the terminator; never loop there.
    return next == p && *p != '\0' ? p + 1 : next;
}

} // namespace

char* GetToken(char* start, const char* delimiters)
{
    // A null start continues from where the last call stopped. Once the end has been reported the
    // cursor is null, so further null calls keep returning null until a new start is given.
    if (start != nullptr)
        g_token_cursor = start;
    char* p = g_token_cursor;
    if (p == nullptr || *p == '\0') {
        g_token_cursor = nullptr;
        return nullptr;
    }
    while (is_delimiter(*p, delimiters))
        p = next_char(p);
    if (*p == '\0') {
        g_token_cursor = nullptr;
        return nullptr;
    }
    char* token;
    char* end;
    // With the input "a, b" in quotes the token is a, b without the quotes. An unclosed quote
    // takes everything up to the end of the text, line breaks included.
    if (*p == '"') {
        token = p + 1;
        end = token;
        while (*end != '\0' && *end != '"')
            end = next_char(end);
    } else {
        token = p;
        end = p;
        while (*end != '\0' && !is_delimiter(*end, delimiters))
            ++end;
    }
    // The text ends in two zero bytes, so stepping past the terminator stays inside it.
    *end = '\0';
    g_token_cursor = end + 1;
    return token;
}

// The path stays "*" in error lines until LoadFile or SetPath gives a real one, as for a text
// parsed straight from memory.
CTextLoader::CTextLoader(const char* name) : name_(name != nullptr ? name : ""), path_(L"*") {}

CTextLoader::~CTextLoader() = default;

void CTextLoader::Log(const wchar_t* message)
{
    if (DebugLogEnabled.load() == 0)
        return;
    debug_output_w(message != nullptr && message[0] != L'\0' ? message : nullptr, true);
}

const char* CTextLoader::GetDelimiters()
{
    return ", \t\r\n";
}

bool CTextLoader::IsComment(const char* token)
{
    return token != nullptr && token[0] == '/' && token[1] == '/';
}

bool CTextLoader::IsKeyword(const char* token)
{
    return token != nullptr && token[0] == '@';
}

bool CTextLoader::IsInteger(const char* token)
{
    if (token == nullptr)
        return false;
    const unsigned char c = static_cast<unsigned char>(token[0]);
    return (c >= '0' && c <= '9') || c == '+' || c == '-';
}

bool CTextLoader::IsNumber(const char* token)
{
    return IsInteger(token) || (token != nullptr && token[0] == '.');
}

bool CTextLoader::LoadFile(const wchar_t* path)
{
    uint32_t size = 0;
    void* block = load_localized_file(path, &size);
    // The block is released here with LocalFree on both ways out; Parse works on its own copy, so
    // nothing refers to the block afterwards. A failed load leaves the earlier path in place.
    if (block == nullptr || size == 0) {
        if (block != nullptr)
            LocalFree(block);
        return false;
    }
    path_ = path != nullptr ? path : L"";
    const bool ok = Parse(block, size);
    LocalFree(block);
    return ok;
}

bool CTextLoader::Parse(const void* data, std::size_t size)
{
    // The tokenizer writes zero bytes into its input, so it gets this working copy while text_
    // keeps the line breaks. Both have the same layout, so a token's offset in one is valid in the
    // other. The two extra zeros let GetToken step past the last token.
    std::vector<char> work(size + 2, '\0');
    if (size != 0)
        std::memcpy(work.data(), data, size);
    text_ = work;
    tokenBase_ = work.data();
    pushedBack_ = 0;
    token_ = GetToken(tokenBase_, GetDelimiters());
    SkipComments();
    const bool ok = OnParse(token_);
    // Tokens die with the working copy; leave nothing pointing into it.
    tokenBase_ = nullptr;
    token_ = nullptr;
    g_token_cursor = nullptr;
    return ok;
}

char* CTextLoader::NextToken()
{
    // Returns token_ as it stands, without reading the text; a pushed-back end of text comes back
    // as null.
    if (pushedBack_ != 0) {
        pushedBack_ = 0;
        return token_;
    }
    token_ = GetToken(nullptr, GetDelimiters());
    SkipComments();
    return token_;
}

namespace {

// Finds the line holding offset in text (size bytes without the two trailing zeros); also the
// offset where the following line starts (0 when no line break follows).
int walk_lines(const std::vector<char>& text, std::size_t offset, std::size_t* next_start)
{
    // The two zeros added by Parse are not part of the text, so they are left out of the count.
    const std::size_t size = text.size() >= 2 ? text.size() - 2 : 0;
    std::size_t start = 0;
    int line = 1;
    if (next_start != nullptr)
        *next_start = 0;
    for (;;) {
        std::size_t brk = start;
        while (brk < size && text[brk] != '\r' && text[brk] != '\n')
            ++brk;
        if (brk >= size)
            return line;
        std::size_t after = brk + 1;
        if (text[brk] == '\r' && after < size && text[after] == '\n')
            ++after;
        if (offset >= start && offset <= brk) {
            if (next_start != nullptr)
                *next_start = after;
            return line;
        }
        ++line;
        start = after;
    }
}

} // namespace

int CTextLoader::LineOf(std::size_t offset) const
{
    return walk_lines(text_, offset, nullptr);
}

void CTextLoader::SkipComments()
{
    // Only the comment's first word has been cut so far, so the tokenizer is restarted at the
    // following line. The loop repeats because that line may begin with another comment. Line ends
    // are looked up in text_, since the tokenizer may have overwritten those in the working copy.
    while (token_ != nullptr && IsComment(token_)) {
        std::size_t next = 0;
        walk_lines(text_, static_cast<std::size_t>(token_ - tokenBase_), &next);
        // Zero means the comment is on the last line with no break after it, so the text is
        // finished.
        if (next == 0 || next >= text_.size()) {
            g_token_cursor = nullptr;
            token_ = nullptr;
            return;
        }
        token_ = GetToken(tokenBase_ + next, GetDelimiters());
    }
}

void CTextLoader::Error(const wchar_t* message)
{
    constexpr std::size_t kLineSize = 36864;
    // The error is placed at the last token read. With no token, as at the end of the text, the
    // largest offset makes LineOf give the last line.
    const std::size_t position = token_ != nullptr && tokenBase_ != nullptr
        ? static_cast<std::size_t>(token_ - tokenBase_)
        : std::numeric_limits<std::size_t>::max();
    const int line = LineOf(position);
    std::vector<wchar_t> buffer(kLineSize, L'\0');
    int n = _snwprintf(buffer.data(), kLineSize - 1, L"%S: error: file(%s): line(%d): ", name_.c_str(),
                       path_.c_str(), line);
    // A negative result means the prefix was cut short, so its real length is measured before the
    // room for the message is worked out.
    if (n < 0)
        n = static_cast<int>(wcsnlen(buffer.data(), kLineSize - 1));
    if (message != nullptr) {
        const std::size_t room = kLineSize - 1 - static_cast<std::size_t>(n);
        wcsncat(buffer.data(), message, room);
    }
    buffer[kLineSize - 1] = L'\0';
    Log(buffer.data());
}

void CTextLoader::Print(const char* format, ...)
{
    char narrow[4096];
    va_list args;
    va_start(args, format);
    const int n = format_narrow(narrow, sizeof narrow, format, args);
    va_end(args);
    // If formatting fails the message becomes empty, but the line with name, file and line number
    // is still written by Error.
    if (n < 0)
        narrow[0] = '\0';
    const std::wstring wide = ToWideString(CP_ACP, narrow, -1);
    Error(wide.c_str());
}
