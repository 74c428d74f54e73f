// The six conversion pairs of the string casts and how their results are sized.
#include "foundation/strings/string_cast.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "foundation/transcode/trans_code.h"

namespace tovel {
namespace {

// Converts text between the three character forms by choosing the code-page call for a target and
// source pair at compile time and running it twice: once without a buffer to learn the size, once
// to write. Both cast and to_std take this path through work, which checks the sizes and replaces
// null text before the call. The free functions at the end pick a pair for the common uses. A pair
// without a specialisation does not compile, because the general template has no body.
template <class To, class From>
struct pair_traits;

// Builds a pair's two exception texts from the type names as written, target first, so the
// arguments must keep the order of the specialisation they stand in.
#define TOVEL_CAST_LIMITS(TO, FROM)                                                              \
    static constexpr const char* length_limit =                                                  \
        "string_cast_t<" #TO "," #FROM ">::work_t<R> length limit is std::numeric_limits<int>::max()."; \
    static constexpr const char* size_limit =                                                    \
        "string_cast_t<" #TO "," #FROM ">::work_t<R> size limit is std::numeric_limits<int>::max().";

template <>
struct pair_traits<wchar_t, char> {
    TOVEL_CAST_LIMITS(wchar_t, char)
    static TRANS_CODE::Result run(const char* text, int length, wchar_t* buffer, int size)
    {
        return TRANS_CODE::ToWide({CP_THREAD_ACP, text, length, 0}, buffer, size);
    }
};

template <>
struct pair_traits<char, wchar_t> {
    TOVEL_CAST_LIMITS(char, wchar_t)
    static TRANS_CODE::Result run(const wchar_t* text, int length, char* buffer, int size)
    {
        // Each call starts with its own zero mode, so the measuring pass carries nothing over into
        // the writing pass.
        uint32_t mode = 0;
        return TRANS_CODE::WideToMultiByteCore(&mode, buffer, size,
                                               TRANS_CODE::ResolveCodePage(CP_THREAD_ACP), text,
                                               length);
    }
};

template <>
struct pair_traits<wchar_t, char8_t> {
    TOVEL_CAST_LIMITS(wchar_t, char8_t)
    static TRANS_CODE::Result run(const char8_t* text, int length, wchar_t* buffer, int size)
    {
        return TRANS_CODE::Utf8ToWide({text, length, 0}, buffer, size);
    }
};

template <>
struct pair_traits<char8_t, wchar_t> {
    TOVEL_CAST_LIMITS(char8_t, wchar_t)
    static TRANS_CODE::Result run(const wchar_t* text, int length, char8_t* buffer, int size)
    {
        uint32_t mode = 0;
        return TRANS_CODE::WideToMultiByteCore(&mode, reinterpret_cast<char*>(buffer), size,
                                               CP_UTF8, text, length);
    }
};

template <>
struct pair_traits<char8_t, char> {
    TOVEL_CAST_LIMITS(char8_t, char)
    static TRANS_CODE::Result run(const char* text, int length, char8_t* buffer, int size)
    {
        uint32_t mode = 0;
        // The target page follows the buffer and the source page comes last, after the text; the
        // reverse pair swaps the two.
        return TRANS_CODE::MultiByteToMultiByteCore(
            TRANS_CODE::GetMLang(), &mode, reinterpret_cast<char*>(buffer), size, CP_UTF8, text,
            length, TRANS_CODE::ResolveCodePage(CP_THREAD_ACP));
    }
};

template <>
struct pair_traits<char, char8_t> {
    TOVEL_CAST_LIMITS(char, char8_t)
    static TRANS_CODE::Result run(const char8_t* text, int length, char* buffer, int size)
    {
        uint32_t mode = 0;
        return TRANS_CODE::MultiByteToMultiByteCore(
            TRANS_CODE::GetMLang(), &mode, buffer, size,
            TRANS_CODE::ResolveCodePage(CP_THREAD_ACP), reinterpret_cast<const char*>(text),
            length, CP_UTF8);
    }
};

#undef TOVEL_CAST_LIMITS

// Counts units up to the first zero, so the buffer must hold one. It is needed only when the
// writing pass returns a negative count.
template <class T>
int measure(const T* text)
{
    int n = 0;
    while (text[n]) ++n;
    return n;
}

} // namespace

template <class To, class From>
int string_cast_t<To, From>::work(const From* text, int length, To* buffer, int size)
{
    using traits = pair_traits<To, From>;
    // Tested before null text is replaced, so null with length -1 still throws. Here -1 does not
    // mean "measure to the terminator" as it does in the shared string constructors.
    if (length < 0) throw std::length_error(traits::length_limit);
    if (size < 0) throw std::length_error(traits::size_limit);
    static constexpr From empty[1] = {};
    // Null text drops whatever length came with it, so the conversion never reads through a null
    // pointer.
    if (!text) {
        text = empty;
        length = 0;
    }
    TRANS_CODE::Result result = traits::run(text, length, buffer, size);
    // After a failure, ends the units already converted with a zero if one still fits: 3 units in
    // a buffer of 8 put it at index 3, while a full buffer is left alone.
    if (FAILED(result.hr) && buffer && result.length < size) buffer[result.length] = 0;
    return result.length;
}

template <class To, class From>
basic_string_t<To> string_cast_t<To, From>::cast(const From* text, int length)
{
    if (length < 0) throw std::length_error(pair_traits<To, From>::length_limit);
    int needed = work(text, length, nullptr, 0);
    // Nothing to convert, or a failed conversion: no block is made.
    if (needed == 0) return {};
    // One unit more than measured: needed 5 gives capacity 6, and the block adds its own
    // terminator beyond that. A negative measurement still gets a block of one unit.
    int capacity = needed < 0 ? 1 : needed + 1;
    detail::string_header* block = detail::allocate_string_block<To>(capacity);
    To* chars = detail::string_chars<To>(block);
    int count = work(text, length, chars, needed < 0 ? capacity : needed + 1);
    if (count < 0) count = measure(chars);
    if (count > capacity) count = capacity;
    // A handle must never point to a block of length 0, so the unused block is freed directly; no
    // handle owns it yet.
    if (count == 0) {
        detail::free_string_block(block);
        return {};
    }
    // The block was made with its capacity as length; this replaces it with the real count, 5
    // instead of 6 in the case above, before the handle takes over the reference.
    detail::finish_string_block<To>(block, count);
    return basic_string_t<To>::adopt(block);
}

template <class To, class From>
typename string_cast_t<To, From>::std_string string_cast_t<To, From>::to_std(const From* text,
                                                                              int length)
{
    if (length < 0) throw std::length_error(pair_traits<To, From>::length_limit);
    int needed = work(text, length, nullptr, 0);
    if (needed < 0) needed = 0;
    std_string out;
    // The conversion is offered one unit less than the string holds, so the last one stays zero
    // and measure has a place to stop. With needed 5 the string has 7 units, 6 are offered and
    // index 6 is untouched.
    out.resize(size_t(needed) + 2);
    int count = work(text, length, reinterpret_cast<To*>(out.data()), needed + 1);
    if (count < 0) count = measure(out.c_str());
    out.resize(size_t(count));
    return out;
}

// The template bodies are in this source file, so other sources can link only to the pairs
// instantiated here. A new pair needs both a specialisation and a line in this list.
template struct string_cast_t<wchar_t, char>;
template struct string_cast_t<char, wchar_t>;
template struct string_cast_t<wchar_t, char8_t>;
template struct string_cast_t<char8_t, wchar_t>;
template struct string_cast_t<char8_t, char>;
template struct string_cast_t<char, char8_t>;

} // namespace tovel

tovel::basic_string_t<char> to_basic_string(const tovel::basic_string_t<char8_t>& text)
{
    return tovel::string_cast_t<char, char8_t>::cast(text);
}

tovel::basic_string_t<char8_t> to_u8string(const std::wstring& text)
{
    // Must come before the narrowing to int: a size of 0x100000000 would turn into 0 and silently
    // give an empty result.
    if (text.size() > 0x7FFFFFFF)
        throw std::length_error(
            "string_cast_t<char8_t,wchar_t>::work_t<R> length limit is std::numeric_limits<int>::max().");
    return tovel::string_cast_t<char8_t, wchar_t>::cast(text.data(), int(text.size()));
}

std::wstring narrow_to_wstring(const char* text, int length)
{
    return tovel::string_cast_t<wchar_t, char>::to_std(text, length);
}

std::string narrow_to_utf8_string(const char* text, int length)
{
    return tovel::string_cast_t<char8_t, char>::to_std(text, length);
}

std::string wide_to_narrow_string(const wchar_t* text, int length)
{
    return tovel::string_cast_t<char, wchar_t>::to_std(text, length);
}

std::wstring utf8_to_wstring(const char* text, int length)
{
    return tovel::string_cast_t<wchar_t, char8_t>::to_std(reinterpret_cast<const char8_t*>(text),
                                                          length);
}

std::wostream& operator<<(std::wostream& out, const tovel::basic_string_t<char>& text)
{
    std::wstring wide = narrow_to_wstring(text.c_str(), text.length());
    // Writing by count keeps embedded zero characters and ignores the stream's field width.
    return out.write(wide.data(), std::streamsize(wide.size()));
}
