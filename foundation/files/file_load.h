// Whole-file loading and text decoding. LoadFileToMemory reads a data file from disk or from a
// mounted archive into a LocalAlloc'd block that the caller frees with LocalFree; the block
// carries four zero bytes behind the data, so text can be used in place as a terminated narrow or
// wide string. DecodeTextFile turns a text file of any supported encoding into UTF-16.
// Nothing here throws; failures are logged and give null or an empty result.
#pragma once

#include "foundation/files/folders.h"
#include "foundation/transcode/trans_code.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>

// Reads a file (loose or archived; the path already resolved) into a LocalAlloc block of the
// bytes read plus four zero bytes. maximum 0 reads the whole file. The size out gets the count
// read, also after a failure. Null for a missing file ("File not found." is logged).
void* LoadFileToMemory(const wchar_t* path, uint32_t* size, uint32_t maximum);

// Reads a whole file after picking its language variant; the block ends with at least a zero
// 16-bit word and belongs to the caller (LocalFree). Null when the file is missing: callers that
// want an empty block test for null.
void* load_localized_file(const wchar_t* path, uint32_t* size);

// Decodes a text file by its byte-order mark (UTF-7, UTF-8, UTF-16 either order); other files
// are read in the default code page, or in the code page the pattern's first capture group finds
// on the first line. Empty on any failure.
std::wstring DecodeTextFile(const wchar_t* path, UINT default_code_page, const std::regex* code_page_pattern);
// The same over a file's bytes already in memory; name only names the file in log lines.
std::wstring DecodeTextBytes(const wchar_t* name, const uint8_t* bytes, uint32_t size, UINT default_code_page,
                             const std::regex* code_page_pattern);

std::wstring ToWString(const wchar_t* text);
// Narrow text (null = empty; length -1 = up to the terminator) to wide; empty on failure.
std::wstring ToWideString(UINT code_page, const char* text, int length);
// The same with the conversion's result (length and HRESULT) for callers that report failures.
struct CheckedWideString {
    std::wstring text;
    TRANS_CODE::Result result{0, 0};
};
CheckedWideString ToWideStringChecked(const TRANS_CODE::MultiByteText& source);
// Narrow text in the ANSI code page to an owned wide array; null when it does not convert.
std::unique_ptr<wchar_t[]> TransCode(const char* text);
std::string WideToNarrowString(UINT code_page, const std::wstring& text, bool bound);
// UTF-8 of a wide text in a temporary buffer that lives a few steps of the game loop.
const char* WideToUtf8Temp(const wchar_t* text, int length);

struct file_info_ansi {
    std::string name;
    uint64_t size = 0;
    FILETIME last_write_time{};
};
bool ProbeFileNarrow(const char* path, file_info* info);
file_info_ansi ToFileInfoAnsi(const file_info& info);
