// STAND-IN: small private copies of foundation and localisation services the graphics layer
// calls (log, error texts, clock, system DLL loading, whole-file reads, grapheme walking,
// start-up memory values). They live in their own namespace so that they never clash with the
// real services; each is removed once the owning folder provides it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

namespace graphics_standin {

extern int DebugLogEnabled;
void debug_printf(const char* format, ...);
void debug_wprintf(const wchar_t* format, ...);
void debug_output(UINT code_page, const char* text, bool line_end);

// Text of an HRESULT for log lines; valid until the next call on the same thread.
const char* GetHResultText(HRESULT code);
// "%llu%s" below 1024, else two decimals with a unit in powers of 1024.
const char* FormatByteSizeU(uint64_t count);

double GetClockSeconds();
HMODULE LoadLibraryFromSystem(const wchar_t* name);

// Whole file in a LocalAlloc block with four zero bytes behind the data; null when missing.
void* LoadFileToMemory(const wchar_t* path, DWORD* size, DWORD max_bytes);
// The same after the language variant of the path was chosen.
void* load_localized_file(const wchar_t* path, DWORD* size, int flags);

// Byte budget of the file-image cache and the large-memory flag, fixed at start-up.
int32_t FileImageCacheBudget();
int32_t LargeMemoryFlag();

struct GraphemeSegment { int begin; int end; };
using GraphemeCallback = std::function<bool(const GraphemeSegment&)>;
using GroupSelector = std::function<int(int)>;
using GroupCallback = std::function<bool(int, const GraphemeSegment&)>;
// Walks text by graphemes with line breaks and bracketed groups; see the graphics README.
int ForEachGraphemeEx(const wchar_t* text, int length, const GraphemeCallback& grapheme,
                      const GraphemeCallback& line_break, const GroupSelector& selector,
                      const GroupCallback& group);

} // namespace graphics_standin

namespace graphics_standin {
// Writes the bytes safely (temporary file, then replace); nonzero on success.
int SaveFile(const wchar_t* path, const void* bytes, DWORD size);
}

namespace graphics_standin {
// The current language record's fields the font layer reads.
LANGID localize_langid();
UINT localize_codepage();
float localize_glyph_offset_factor();
}
