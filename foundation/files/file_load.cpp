/*
 * Loads whole files into memory and turns their bytes into UTF-16 text. A load probes for the file
 * first, and the sign of the probe's answer chooses between a mounted archive and a disk read
 * through CFILE. Text decoding runs on such a block, or on a copy of bytes the caller already
 * holds; both ways meet in decode_terminated, which turns exceptions into a log line and an empty
 * text. The remaining functions are thin conversions between narrow and wide text on top of
 * TRANS_CODE writers.
 */
#include "foundation/files/file_load.h"

#include "foundation/files/cfile.h"
#include "foundation/files/files_local.h"
#include "foundation/files/pak.h"
#include "foundation/transcode/writer.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// A null path is accepted because LoadFileToMemory reports a null argument through here too.
void log_path(const wchar_t* message, const wchar_t* path)
{
    files_local::log_line(L"%ls \"%ls\"", message, path ? path : L"(NULL)");
}

std::wstring widen(const char* text)
{
    std::wstring wide;
    files_local::to_wide(CP_ACP, text, -1, wide);
    return wide;
}

} // namespace

// ProbeFile fills info and tells the source: above zero a loose file, below zero an archived one.
// The block is allocated from the probed size before anything is read, and is freed again here
// when the read fails, so a caller owns memory only when it gets a non-null pointer.
void* LoadFileToMemory(const wchar_t* path, uint32_t* size, uint32_t maximum)
{
    if (size)
        *size = 0;
    file_info info;
    int where = path ? ProbeFile(path, &info) : 0;
    if (where == 0) {
        log_path(L"File not found.", path);
        return nullptr;
    }
    uint32_t n = static_cast<uint32_t>(info.size);
    // A maximum only lowers the count: 16 on a file of 100 bytes reads 16, while 200 still reads
    // 100.
    if (maximum != 0 && maximum < n)
        n = maximum;
    if (n > 0xFFFFFFFFu - 4)
        return nullptr;
    auto* block = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(n) + 4));
    if (!block)
        return nullptr;
    // Four zero bytes end wide text even after an odd count: with 5 data bytes the third 16-bit
    // unit is half data, and the fourth is fully zero.
    std::memset(block + n, 0, 4);
    bool ok = false;
    uint32_t got = 0;
    if (where < 0) {
        // FindInArchives folds such paths before its lookup, so the read has to ask for the same
        // folded name to reach the entry that was probed.
        std::wstring canonical = wcsstr(path, L".\\") ? files_local::canonicalize_path(path) : path;
        ok = ReadArchiveFile(canonical.c_str(), block, n, &got);
    } else {
        CFILE file;
        if (file.open(info.name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN)) {
            DWORD read = 0;
            // ReadFile is called directly because CFILE::read treats a short read as a failure,
            // while here a shorter file still counts as loaded.
            ok = ReadFile(file.handle(), block, n, &read, nullptr) != FALSE;
            got = read;
            // The file shrank between the probe and the read: keep the terminator behind what
            // was really read.
            if (ok && read < n)
                std::memset(block + read, 0, 4);
            file.close_no_flush();
        }
    }
    if (size)
        *size = got;
    if (!ok) {
        LocalFree(block);
        return nullptr;
    }
    return block;
}

void* load_localized_file(const wchar_t* path, uint32_t* size)
{
    if (size)
        *size = 0;
    // The result may own the text it points to, so it has to stay alive until the load below has
    // used the path.
    LocalizedPath resolved = ResolveLocalizedName(path, nullptr);
    if (!resolved.text)
        return nullptr;
    return LoadFileToMemory(resolved.text, size, 0);
}

namespace {

std::wstring decode_block(const wchar_t* path, const uint8_t* bytes, uint32_t size,
                          UINT default_code_page, const std::regex* pattern)
{
    // This test has to come before the UTF-16 one: FF FE 00 00 also begins with the UTF-16 mark FF
    // FE and would otherwise be decoded as 16-bit text.
    if (size >= 4 && ((bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0) ||
                      (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF))) {
        log_path(L"Unsupported UTF-XX.", path);
        return std::wstring();
    }
    if (size >= 4 && bytes[0] == '+' && bytes[1] == '/' && bytes[2] == 'v' &&
        (bytes[3] == '8' || bytes[3] == '9' || bytes[3] == '+' || bytes[3] == '/')) {
        CheckedWideString converted =
            ToWideStringChecked({65000, reinterpret_cast<const char*>(bytes), static_cast<int>(size), 0});
        if (FAILED(converted.result.hr)) {
            log_path(files_local::hresult_text(converted.result.hr).c_str(), path);
            return std::wstring();
        }
        std::wstring text = std::move(converted.text);
        // In UTF-7 the last character of the mark also carries bits of the text behind it, so the
        // mark cannot be cut off as bytes. The whole block is converted and the decoded mark, one
        // wide character, is dropped afterwards.
        if (!text.empty())
            text.erase(0, 1);
        return text;
    }
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        std::wstring text;
        files_local::to_wide(CP_UTF8, reinterpret_cast<const char*>(bytes + 3), static_cast<int>(size - 3), text);
        return text;
    }
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // Assembled unit by unit: the block need not be aligned for wchar_t.
        std::wstring text(size / 2 - 1, L'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
        return text;
    }
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        // The count leaves out the mark and any odd last byte: a size of 7 gives 7 / 2 - 1 = 2
        // units, taken from bytes 2 to 5.
        std::wstring text(size / 2 - 1, L'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<wchar_t>((bytes[2 + 2 * i] << 8) | bytes[3 + 2 * i]);
        return text;
    }
    UINT code_page = default_code_page;
    // Reached only without a recognised mark, so a mark in the file wins over both the pattern and
    // the default code page.
    if (pattern) {
        const char* begin = reinterpret_cast<const char*>(bytes);
        const char* end = begin;
        while (end < begin + size && *end != '\r' && *end != '\n')
            ++end;
        std::cmatch match;
        // A pattern without a capture group fails here as well, since match then holds just the
        // whole match. The exception, like those std::stoul throws for text that is no number,
        // ends in decode_terminated.
        if (!std::regex_search(begin, end, match, *pattern) || match.size() < 2)
            throw std::runtime_error("Could not get codepage from line.");
        code_page = static_cast<UINT>(std::stoul(match[1].str()));
    }
    return ToWideString(code_page, reinterpret_cast<const char*>(bytes), static_cast<int>(size));
}

} // namespace

namespace {

// Decodes a block that carries four zero bytes behind its size (as LoadFileToMemory leaves it).
std::wstring decode_terminated(const wchar_t* path, const uint8_t* block, uint32_t size, UINT default_code_page,
                               const std::regex* pattern)
{
    // The pattern search, the number conversion and allocations can throw; catching here lets
    // DecodeTextFile go on to free its block.
    try {
        return decode_block(path, block, size, default_code_page, pattern);
    } catch (const std::exception& e) {
        log_path(widen(e.what()).c_str(), path);
    } catch (...) {
        log_path(L"Could not load text file.", path);
    }
    return std::wstring();
}

} // namespace

std::wstring DecodeTextFile(const wchar_t* path, UINT default_code_page, const std::regex* pattern)
{
    uint32_t size = 0;
    void* block = LoadFileToMemory(path, &size, 0);
    if (!block)
        return std::wstring();
    std::wstring text = decode_terminated(path, static_cast<const uint8_t*>(block), size, default_code_page, pattern);
    LocalFree(block);
    return text;
}

std::wstring DecodeTextBytes(const wchar_t* name, const uint8_t* bytes, uint32_t size, UINT default_code_page,
                             const std::regex* pattern)
{
    // The copy provides the four zero bytes that decode_terminated expects behind the data. With
    // size 0 the source pointer is not touched, so it may be null.
    std::vector<uint8_t> block(size_t(size) + 4, 0);
    if (size)
        std::memcpy(block.data(), bytes, size);
    return decode_terminated(name, block.data(), size, default_code_page, pattern);
}

std::wstring ToWString(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

std::wstring ToWideString(UINT code_page, const char* text, int length)
{
    std::wstring wide;
    if (!text)
        return wide;
    files_local::to_wide(code_page, text, length, wide);
    return wide;
}

CheckedWideString ToWideStringChecked(const TRANS_CODE::MultiByteText& source)
{
    CheckedWideString out;
    TRANS_CODE::StringWriter<wchar_t> writer(out.text);
    out.result = TRANS_CODE::WriteMultiByte(source, writer, false);
    return out;
}

namespace {

// Converts into an owned wide array: one allocation of the requested size plus a terminator.
class UniquePtrWriter final : public TRANS_CODE::Writer<wchar_t> {
public:
    // The writer keeps a reference, so the target pointer has to outlive it.
    explicit UniquePtrWriter(std::unique_ptr<wchar_t[]>& target) : target_(target) {}
    TRANS_CODE::WriterBuffer<wchar_t> allocate(size_t n) override
    {
        // A size that would overflow asks for the largest one, which then fails to allocate.
        const size_t largest = SIZE_MAX / sizeof(wchar_t);
        size_t count = n >= largest ? largest : n + 1;
        // Releasing first means the old and new arrays never exist together, and the target is
        // null if the allocation throws.
        target_.reset();
        target_.reset(new wchar_t[count]);
        // The reported length leaves out the extra element, which commit needs for its terminator
        // when the text fills the buffer.
        return {target_.get(), static_cast<int>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n)};
    }
    void commit(int length) override { target_[length] = 0; }
    void abort() override { target_.reset(); }

private:
    std::unique_ptr<wchar_t[]>& target_;
};

} // namespace

std::unique_ptr<wchar_t[]> TransCode(const char* text)
{
    std::unique_ptr<wchar_t[]> owned;
    if (!text)
        text = "";
    int length = static_cast<int>(strlen(text));
    // Empty text gets an array holding just the terminator, so a null result stays reserved for a
    // failed conversion.
    if (length == 0) {
        owned.reset(new wchar_t[1]{0});
        return owned;
    }
    UniquePtrWriter writer(owned);
    TRANS_CODE::Result r = TRANS_CODE::WriteMultiByte({CP_ACP, text, length, 0}, writer, true);
    if (FAILED(r.hr))
        owned.reset();
    return owned;
}

std::string WideToNarrowString(UINT code_page, const std::wstring& text, bool bound)
{
    std::string narrow;
    if (text.empty())
        return narrow;
    TRANS_CODE::StringWriter<char> writer(narrow);
    TRANS_CODE::WriteFromWide({code_page, text.c_str(), static_cast<int>(text.size()), 0}, writer, bound);
    return narrow;
}

const char* WideToUtf8Temp(const wchar_t* text, int length)
{
    if (!text)
        text = L"";
    if (length < 0)
        length = static_cast<int>(wcslen(text));
    return TRANS_CODE::ToMultiByte({CP_UTF8, text, length, 0}).text;
}

bool ProbeFileNarrow(const char* path, file_info* info)
{
    std::unique_ptr<wchar_t[]> wide = TransCode(path);
    if (!wide)
        return false;
    // With a null path the resolver works on the array handed over and keeps it in its result, so
    // resolved.text stays valid through the probe.
    LocalizedPath resolved = ResolveLocalizedName(nullptr, nullptr, std::move(wide));
    return resolved.text && ProbeFile(resolved.text, info) != 0;
}

file_info_ansi ToFileInfoAnsi(const file_info& info)
{
    file_info_ansi result;
    result.name = WideToNarrowString(CP_ACP, info.name, false);
    result.size = info.size;
    result.last_write_time = info.last_write_time;
    return result;
}
