// Walking a text by user-perceived characters (graphemes) instead of code units: measuring,
// drawing, splitting and filtering message text. ICU's character break iterator decides where a
// grapheme ends when "icuuc74.dll" sits in the program folder; otherwise a built-in rule joins a
// base character with the combining marks after it (a UTF-8 text is stepped by whole characters).
//
// ForEachGraphemeEx adds what text layout needs: line breaks (CR LF as one), dropped NULs and
// bracketed selector groups. Results: 0 every grapheme visited, 100 a callback stopped the walk,
// 1 the text ended inside an open group, E_INVALIDARG a null text. Walks run on any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#ifndef _HRESULT_DEFINED
#define _HRESULT_DEFINED
typedef long HRESULT;
#endif

namespace GRAPHEME {

// Positions in code units from the start of the walked text; end exclusive.
struct SSEGMENT {
    int begin;
    int end;
};

struct SGRAPHEMEEX {
    int begin;
    int end;
    int previous_begin;
    int next_end;
};

using SegmentCallback = std::function<bool(const SSEGMENT&)>;
// (closing mark, the group's inside)
using GroupCallback = std::function<bool(int, const SSEGMENT&)>;
// The closing mark of a character that opens a group, else 0.
using Selector = std::function<int(int)>;

} // namespace GRAPHEME

// length -1: up to the terminating zero.
int ForEachGrapheme(const wchar_t* text, int length, const GRAPHEME::SegmentCallback& callback);
// Over bytes; the caller skips empty texts.
int ForEachGraphemeUtf8(const char* text, const char* end, const GRAPHEME::SegmentCallback& callback);
int ForEachGraphemeEx(const wchar_t* text, int length, GRAPHEME::SegmentCallback grapheme,
                      GRAPHEME::SegmentCallback line_break, GRAPHEME::Selector selector,
                      GRAPHEME::GroupCallback group);

struct DecodedCodePoint {
    std::uint32_t code_point;
    HRESULT hr;  // S_OK, 100 (more follows), E_FAIL (starts with a combining mark), E_INVALIDARG
};
DecodedCodePoint DecodeCodePoint(const wchar_t* text, int length);

// ICU's character classes, when ICU is loaded.
struct IcuCharFunctions {
    using Test = std::int8_t(__cdecl*)(std::int32_t);
    Test u_islower, u_isupper, u_istitle, u_isdigit, u_isalpha, u_isalnum, u_isxdigit, u_ispunct, u_isgraph,
        u_isblank, u_isspace, u_iscntrl, u_isprint;
};
const IcuCharFunctions* GetIcuCharFunctions();

// Appends the grapheme when it is printable, one space for white space, nothing otherwise.
bool KeepPrintableGrapheme(const wchar_t* text, const GRAPHEME::SSEGMENT& grapheme, std::wstring& out);

bool IsCombiningMark(std::uint32_t code_point);
