// Formatting with texts that come from data: a translated format is used only when its
// conversions are those of the built-in English text it replaces, taken in the same order with
// the same kinds of argument, and when the result fits. Otherwise the English text is formatted
// instead and the translation is logged once. A format can never read an argument that is not
// there, write through one (%n), or overflow the caller's buffer.
//
// Formats follow the Windows wide conventions: %s and %c take wide arguments, %S, %hs and %C
// narrow ones, %ls wide; flags, width and precision as printf, without '*' and positions.
// Threads: any.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

class FormatArg {
public:
    enum class Kind { integer, real, wide_text, narrow_text };

    FormatArg(int v) : kind(Kind::integer), integer(v) {}
    FormatArg(long v) : kind(Kind::integer), integer(v) {}
    FormatArg(long long v) : kind(Kind::integer), integer(v) {}
    FormatArg(unsigned v) : kind(Kind::integer), integer(static_cast<long long>(v)) {}
    FormatArg(unsigned long v) : kind(Kind::integer), integer(static_cast<long long>(v)) {}
    FormatArg(unsigned long long v) : kind(Kind::integer), integer(static_cast<long long>(v)) {}
    FormatArg(wchar_t v) : kind(Kind::integer), integer(v) {}
    FormatArg(double v) : kind(Kind::real), real(v) {}
    FormatArg(const wchar_t* v) : kind(Kind::wide_text), wide(v) {}
    FormatArg(const std::wstring& v) : kind(Kind::wide_text), wide(v.c_str()) {}
    FormatArg(const char* v) : kind(Kind::narrow_text), narrow(v) {}

    Kind kind;
    long long integer = 0;
    double real = 0.0;
    const wchar_t* wide = nullptr;
    const char* narrow = nullptr;
};

// The translation (or the English text) formatted; at most capacity - 1 characters.
std::wstring FormatTranslation(const wchar_t* translated, const wchar_t* english,
                               std::initializer_list<FormatArg> args, std::size_t capacity = 1024);
// The same into buffer[size] (size > 0), always terminated; returns the characters written.
std::size_t FormatTranslation(wchar_t* buffer, std::size_t size, const wchar_t* translated, const wchar_t* english,
                              std::initializer_list<FormatArg> args);

// Forgets which translations were logged (tests).
void ResetFormatTranslationLog();
