/*
 * Turns wide printf arguments into shared or fixed-buffer texts, trims and converts texts, draws
 * seeds, and wraps a payload for the scripts. The variadic formatter only collects its arguments
 * and hands them to the va_list form, where the work is done. Text builders answer an empty shared
 * text when there is nothing to hold. Each seed function makes one draw of its own and differs
 * only in which words it hands out, and in what order.
 */
#include "data/utilities.h"

#include <cwchar>
#include <cwctype>

#include "data/values.h"
#include "foundation/platform/random.h"
#include "foundation/strings/string_cast.h"

namespace tovel::data {

tovel::shared_wstring format_shared_wstring(const wchar_t* format, va_list args)
{
    if (!format)
        return {};
    // First a counting pass, then the text into a buffer of exactly that size.
    va_list count_args;
    // Walking a va_list uses it up, so the counting pass gets its own copy and args stays fresh
    // for the writing pass.
    va_copy(count_args, args);
    int n = _vscwprintf(format, count_args);
    va_end(count_args);
    if (n <= 0)
        return {};
    // The count leaves out the terminator, hence one more character: "abc" counts 3 and needs 4.
    std::wstring text(size_t(n) + 1, L'\0');
    int written = vswprintf_s(text.data(), text.size(), format, args);
    if (written <= 0)
        return {};
    return make_shared_wstring(text.data(), written);
}

tovel::shared_wstring format_shared_wstring(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    tovel::shared_wstring s = format_shared_wstring(format, args);
    va_end(args);
    return s;
}

tovel::shared_wstring trim_trailing_space(const tovel::shared_wstring& text)
{
    int n = text.length();
    const wchar_t* c = text.c_str();
    while (n > 0 && std::iswspace(wint_t(c[n - 1])))
        --n;
    // With nothing to trim, the same shared text goes back and no new one is built.
    if (n == text.length())
        return text;
    return n > 0 ? make_shared_wstring(c, n) : tovel::shared_wstring();
}

std::string to_utf8_text(const tovel::shared_wstring& text)
{
    if (text.empty())
        return {};
    tovel::basic_string_t<char8_t> u8 = to_u8string(std::wstring(text.c_str(), size_t(text.length())));
    return std::string(reinterpret_cast<const char*>(u8.c_str()), size_t(u8.length()));
}

void write_narrow_text(std::wostream& stream, const char* text)
{
    stream << to_wide(text);
}

int format_into_buffer(wchar_t (&buffer)[128], const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    // The non-raising form: a text that does not fit is refused, not a fault of the program.
    int n = _vsnwprintf_s(buffer, 128, _TRUNCATE, format, args);
    va_end(args);
    // _TRUNCATE leaves the cut-off text in the buffer, so it is cleared here.
    if (n < 0)
        buffer[0] = L'\0';
    return n;
}

uint32_t seed_from_global_random()
{
    random_seed_t seed;
    return MakeRandomSeed(seed).w0;
}

void seed_pair_from_global_random(uint32_t out[2])
{
    random_seed_t seed;
    MakeRandomSeed(seed);
    out[0] = seed.w1;
    out[1] = seed.w0;
}

void seed_block_from_global_random(uint32_t out[4])
{
    random_seed_t seed;
    MakeRandomSeed(seed);
    out[0] = seed.w0;
    out[1] = seed.w1;
    out[2] = seed.w2;
    out[3] = seed.w3;
}

std::shared_ptr<btl_backuped_resource_t> make_backuped_resource(btl_backuped_resource_t::payload_t payload)
{
    return std::make_shared<btl_backuped_resource_t>(std::move(payload));
}

} // namespace tovel::data
