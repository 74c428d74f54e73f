// tovel::string_cast_t: conversions between the game's three character forms (narrow text in the
// thread code page, UTF-8, UTF-16), into shared strings or standard strings. All conversion work
// is done by the code-page layer (foundation/transcode/trans_code.h).
//
// A conversion failure is not reported: the result holds what was converted before it, usually
// nothing, so the caller receives an empty string. A negative length or size throws
// std::length_error ("string_cast_t<To,From>::work_t<R> length limit is ..."); an allocation
// failure throws std::bad_alloc. An empty result is always the null handle.
//
// The thread code page is resolved on a thread's first cast and kept for that thread's life.
#pragma once
#include <ostream>
#include <string>
#include <type_traits>

#include "foundation/strings/shared_string.h"

namespace tovel {

template <class To, class From>
struct string_cast_t {
    static_assert(!std::is_same_v<To, From>, "no conversion needed");
    static_assert((std::is_same_v<To, char> || std::is_same_v<To, char8_t> ||
                   std::is_same_v<To, wchar_t>) &&
                      (std::is_same_v<From, char> || std::is_same_v<From, char8_t> ||
                       std::is_same_v<From, wchar_t>),
                  "the game's character forms are char, char8_t and wchar_t");

    // Standard strings hold UTF-8 in std::string.
    using std_string = std::basic_string<std::conditional_t<std::is_same_v<To, char8_t>, char, To>>;

    // Converts `length` source units (a null text reads as empty) into `buffer` of `size` target
    // units and returns the units written, without the terminator. With no buffer and size 0 it
    // returns the units needed.
    static int work(const From* text, int length, To* buffer, int size);

    static basic_string_t<To> cast(const From* text, int length);
    static basic_string_t<To> cast(const basic_string_t<From>& text)
    {
        return cast(text.c_str(), text.length());
    }
    static std_string to_std(const From* text, int length);
};

} // namespace tovel

// UTF-8 to the thread code page.
tovel::basic_string_t<char> to_basic_string(const tovel::basic_string_t<char8_t>& text);
// A standard wide string to UTF-8.
tovel::basic_string_t<char8_t> to_u8string(const std::wstring& text);
// Narrow text (thread code page) to a standard wide string and to a std::string holding UTF-8.
std::wstring narrow_to_wstring(const char* text, int length);
std::string narrow_to_utf8_string(const char* text, int length);
// Wide text to a std::string in the thread code page.
std::string wide_to_narrow_string(const wchar_t* text, int length);
// UTF-8 to a standard wide string.
std::wstring utf8_to_wstring(const char* text, int length);

// Writes the text widened from the thread code page (no terminator, no quoting).
std::wostream& operator<<(std::wostream& out, const tovel::basic_string_t<char>& text);
