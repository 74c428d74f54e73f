// TRANS_CODE: the one layer through which the game converts text between code pages (any Windows
// code page, UTF-8, UTF-16). It prefers the system's MLANG converter (mlang.dll) and falls back
// to MultiByteToWideChar / WideCharToMultiByte. The C run-time and C++ locales are never used:
// the run time has no UTF-8 locale and libstdc++ knows only "C".
//
// Every outcome is a length and an HRESULT; nothing here throws to its caller. A failure has
// length 0 and a negative HRESULT: E_INVALIDARG (buffer and capacity disagree, or MLANG cannot
// convert the pair), STRSAFE_E_INSUFFICIENT_BUFFER (the text needs the whole capacity, leaving no
// room for the terminator), E_FAIL, HRESULT_FROM_WIN32 of a system error, or the HRESULT of a
// caught standard exception.
//
// Lengths count source units (bytes, or UTF-16 units) and are exact: callers measure
// zero-terminated texts first. Results count target units without the terminator; a null buffer
// with capacity 0 asks for the required length.
//
// Conversions run on any thread without locks. The thread code page (CP_THREAD_ACP) is resolved
// once per thread and kept for the thread's life.
#pragma once
#include <cstdint>
#include <string>

#ifndef _HRESULT_DEFINED
#define _HRESULT_DEFINED
typedef long HRESULT;
#endif

namespace TRANS_CODE {

struct Result {
    int length;  // target units written, without the terminator
    HRESULT hr;
};

// A converted text in a work buffer (foundation/transcode/work_buffer.h lifetime). On failure `text`
// is a static empty text and `length` 0.
template <class T>
struct TempText {
    const T* text;
    int length;
    HRESULT hr;
};

// Source descriptors, built by the caller on the stack; texts are borrowed. `mode` is the state
// word MLANG keeps for stateful encodings: callers set it to 0.
struct MultiByteText {
    uint32_t codePage;
    const char* text;
    int length;
    uint32_t mode;
};
struct Utf8Text {
    const char8_t* text;
    int length;
    uint32_t mode;
};
struct WideText {
    uint32_t codePage;  // target
    const wchar_t* text;
    int length;
    uint32_t mode;
};
struct WideUtf8Text {
    const wchar_t* text;
    int length;
    uint32_t mode;
};
struct WidePlainText {
    const wchar_t* text;
    int length;
};
struct RecodeText {
    uint32_t targetCodePage;
    uint32_t sourceCodePage;
    const char* text;
    int length;
    uint32_t mode;
};

// The loaded MLANG entries; opaque outside the layer.
struct MLANG;

// CP_ACP, CP_OEMCP, CP_MACCP, CP_SYMBOL and CP_THREAD_ACP to the real code page; others unchanged.
uint32_t ResolveCodePage(uint32_t codePage);
// The process-wide MLANG converter, or null when mlang.dll or one of its entries is missing.
const MLANG* GetMLang();
// Test support: with true, GetMLang answers null as if mlang.dll were missing.
void SetMLangDisabledForTesting(bool disabled);

// The system conversions with flags 0, results checked by the layer's rules.
Result MultiByteToWideCharChecked(uint32_t codePage, const char* text, int length, wchar_t* buffer,
                                  int capacity);
Result WideCharToMultiByteChecked(uint32_t codePage, const wchar_t* text, int length, char* buffer,
                                  int capacity);
// MLANG's ConvertINetMultiByteToUnicode with the same rules.
Result MLangToWide(const MLANG& mlang, uint32_t* mode, uint32_t codePage, const char* text,
                   int length, wchar_t* buffer, int capacity);
// The rules applied to an MLANG call's HRESULT and output count (S_FALSE: pair not supported).
Result MLangResult(HRESULT hr, int count, char* buffer, int capacity);

// Core conversions into a caller's buffer.
Result ToWide(const MultiByteText& source, wchar_t* buffer, int capacity);
Result Utf8ToWide(const Utf8Text& source, wchar_t* buffer, int capacity);
Result WideToMultiByteCore(uint32_t* mode, char* buffer, int capacity, uint32_t codePage,
                           const wchar_t* text, int length);
Result MultiByteToMultiByteCore(const MLANG* mlang, uint32_t* mode, char* buffer, int capacity,
                                uint32_t targetCodePage, const char* text, int length,
                                uint32_t sourceCodePage);
// Recoding through the thread's wide scratch, without MLANG.
Result MultiByteViaWide(char* buffer, int capacity, uint32_t targetCodePage, const char* text,
                        int length, uint32_t sourceCodePage);
// The thread's wide scratch string (1024 spaces at first; grown on demand).
std::wstring& GetWideScratch();

// Conversions into work buffers.
TempText<char> ToMultiByte(const WideText& source);
TempText<wchar_t> CopyWideToWorkBuffer(const WidePlainText& source);

} // namespace TRANS_CODE

// UTF-16 to UTF-8 in a byte work buffer of 4 x length + 10.
TRANS_CODE::TempText<char> WideToUtf8Buffer(const TRANS_CODE::WideUtf8Text& source);
// A narrow text in the thread code page widened into a work buffer; a null text, or a failed
// conversion, gives a static empty text.
const wchar_t* ansi_to_wide_temp(const char* text);
