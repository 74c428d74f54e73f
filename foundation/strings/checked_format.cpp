/*
 * Formats a translated text in place of the English one only after both have been parsed into
 * lists of conversions and those lists agree in number, order and kind. The English list is
 * checked against the arguments first, since the translation is then judged by the English list
 * alone. Rendering never hands the whole format to the C library: it copies the literal text
 * itself and formats one conversion at a time with a rebuilt specifier. A translation that fails
 * at any step falls through to the English text, and the refusal is logged once through a set of
 * texts guarded by a mutex.
 */
#include "foundation/strings/checked_format.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "foundation/log/debug_log.h"

namespace {

// One parsed conversion. start and end are offsets into the format it came from, end being one
// past the letter, so it must be rendered with that same format. A width or precision of -1 means
// none was given, which keeps "%.0f" apart from "%f".
struct Conversion {
    std::size_t start = 0, end = 0;  // the text of the conversion, '%' to its letter
    std::wstring flags;
    int width = -1, precision = -1;
    wchar_t letter = 0;
    FormatArg::Kind kind = FormatArg::Kind::integer;
    bool wide = true;  // for c and s: the argument is wide
};

// Wider than any text a window shows: a larger width or precision is a broken format.
constexpr int kMaxWidth = 4096;
// The longest text formatted at all.
constexpr std::size_t kLongestText = 65536;

// Reads decimal digits from at and moves at past them. The fifth digit ends the read with a
// failure, so value stays below 100000 and cannot overflow. With no digits it succeeds with 0,
// which makes "%.f" a precision of 0.
bool read_number(const wchar_t* text, std::size_t& at, int& value)
{
    value = 0;
    std::size_t digits = 0;
    while (text[at] >= L'0' && text[at] <= L'9') {
        value = value * 10 + (text[at] - L'0');
        ++at;
        if (++digits > 4)
            return false;
    }
    return value <= kMaxWidth;
}

// The conversions of a format, or nothing when it holds one the checked formatter refuses.
std::optional<std::vector<Conversion>> parse(const wchar_t* format)
{
    std::vector<Conversion> out;
    for (std::size_t at = 0; format[at] != L'\0';) {
        if (format[at] != L'%') {
            ++at;
            continue;
        }
        // A "%%" takes no argument, so it gets no entry here; render turns it into a single
        // percent sign.
        if (format[at + 1] == L'%') {
            at += 2;
            continue;
        }
        Conversion c;
        c.start = at++;
        // wcschr also finds the terminating zero of its set, so without the first test the loop
        // would run past the end of the format. A leading 0 is taken here as a flag: "%05d" gives
        // the flags "0" and the width 5.
        while (format[at] != L'\0' && std::wcschr(L"-+ #0", format[at]) != nullptr)
            c.flags.push_back(format[at++]);
        if (format[at] >= L'0' && format[at] <= L'9' && !read_number(format, at, c.width))
            return std::nullopt;
        if (format[at] == L'.') {
            ++at;
            if (!read_number(format, at, c.precision))
                return std::nullopt;
        }
        // Size prefixes: h and l choose narrow or wide for c and s; the integer sizes all read
        // the same argument kind here.
        wchar_t size = 0;
        if (format[at] == L'h' || format[at] == L'w') {
            size = format[at++];
        } else if (format[at] == L'l') {
            size = L'l';
            ++at;
            if (format[at] == L'l')
                ++at;
        } else if (format[at] == L'I') {
            // The tests go left to right and stop at the first mismatch, so a format ending in
            // "%I" or "%I6" is not read beyond its terminator.
            if (format[at + 1] == L'6' && format[at + 2] == L'4')
                at += 3;
            else if (format[at + 1] == L'3' && format[at + 2] == L'2')
                at += 3;
            else
                ++at;
        }
        c.letter = format[at];
        switch (c.letter) {
        case L'd': case L'i': case L'u': case L'x': case L'X': case L'o':
            c.kind = FormatArg::Kind::integer;
            break;
        case L'c':
        case L'C':
            c.kind = FormatArg::Kind::integer;
            break;
        case L'f': case L'F': case L'e': case L'E': case L'g': case L'G':
            c.kind = FormatArg::Kind::real;
            break;
        case L's':
        case L'S':
            // A size prefix wins over the letter: "%hs" is narrow and "%lS" wide. Without a
            // prefix, s is wide and S narrow.
            c.wide = size == L'h' ? false : size == L'l' || size == L'w' ? true : c.letter == L's';
            c.kind = c.wide ? FormatArg::Kind::wide_text : FormatArg::Kind::narrow_text;
            break;
        default:
            // %n, %p, '*', positions, a lone '%' at the end, and anything unknown.
            return std::nullopt;
        }
        c.end = ++at;
        out.push_back(c);
    }
    return out;
}

// Only the kinds are compared, so a translation may use "%x" or another width where the English
// has "%d", but not "%f", nor "%hs" for "%s".
bool same_kinds(const std::vector<Conversion>& a, const std::vector<Conversion>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind)
            return false;
    return true;
}

// The kinds must match exactly, with no conversion between them: an int given for "%f" is refused.
bool args_fit(const std::vector<Conversion>& conversions, std::initializer_list<FormatArg> args)
{
    if (conversions.size() != args.size())
        return false;
    auto arg = args.begin();
    for (const Conversion& c : conversions)
        if ((arg++)->kind != c.kind)
            return false;
    return true;
}

// The formatted text, or nothing when it would not fit in capacity - 1 characters.
std::optional<std::wstring> render(const wchar_t* format, const std::vector<Conversion>& conversions,
                                   std::initializer_list<FormatArg> args, std::size_t capacity)
{
    std::wstring out;
    // The cap also bounds the scratch buffer, which is allocated in full on every call.
    capacity = std::min(capacity, kLongestText);
    std::vector<wchar_t> piece(capacity + 1);
    auto arg = args.begin();
    std::size_t at = 0;
    // Copies the format from at up to end, folding "%%" into one sign. It pairs percent signs as
    // parse does, so it reaches c.start exactly.
    auto literal_to = [&](std::size_t end) {
        while (at < end) {
            if (format[at] == L'%' && format[at + 1] == L'%') {
                out.push_back(L'%');
                at += 2;
            } else {
                out.push_back(format[at++]);
            }
        }
    };
    for (const Conversion& c : conversions) {
        literal_to(c.start);
        // Flags, width and precision are carried over, but the size prefix is replaced by the one
        // that fits the FormatArg member passed: integers are held as long long, so "%d" with
        // width 5 becomes "%5lld".
        std::wstring spec = L"%" + c.flags;
        if (c.width >= 0)
            spec += std::to_wstring(c.width);
        if (c.precision >= 0)
            spec += L"." + std::to_wstring(c.precision);
        const FormatArg& a = *arg++;
        int n = -1;
        switch (c.kind) {
        case FormatArg::Kind::integer:
            if (c.letter == L'c' || c.letter == L'C') {
                spec += L"lc";
                n = std::swprintf(piece.data(), piece.size(), spec.c_str(), static_cast<wint_t>(a.integer));
            } else if (c.letter == L'd' || c.letter == L'i') {
                spec += L"lld";
                n = std::swprintf(piece.data(), piece.size(), spec.c_str(), a.integer);
            } else {
                spec += L"ll";
                spec.push_back(c.letter);
                n = std::swprintf(piece.data(), piece.size(), spec.c_str(), static_cast<unsigned long long>(a.integer));
            }
            break;
        case FormatArg::Kind::real:
            spec.push_back(c.letter);
            n = std::swprintf(piece.data(), piece.size(), spec.c_str(), a.real);
            break;
        case FormatArg::Kind::wide_text:
            spec += L"ls";
            n = std::swprintf(piece.data(), piece.size(), spec.c_str(), a.wide != nullptr ? a.wide : L"(null)");
            break;
        case FormatArg::Kind::narrow_text:
            spec += L"hs";
            n = std::swprintf(piece.data(), piece.size(), spec.c_str(), a.narrow != nullptr ? a.narrow : "(null)");
            break;
        }
        // A negative result covers a piece that does not fit in the buffer as well as a formatting
        // error.
        if (n < 0)
            return std::nullopt;
        out.append(piece.data(), static_cast<std::size_t>(n));
        at = c.end;
        // Equal counts as too long, because one place is kept for the terminator: a capacity of 10
        // accepts 9 characters.
        if (out.size() >= capacity)
            return std::nullopt;
    }
    literal_to(std::wcslen(format));
    if (out.size() >= capacity)
        return std::nullopt;
    return out;
}

std::mutex& log_lock()
{
    static std::mutex lock;
    return lock;
}

// Read or change this set only with log_lock held; the function itself does not take the lock.
std::set<std::wstring>& logged()
{
    static std::set<std::wstring> texts;
    return texts;
}

// The key is the pair of texts, so one translation refused for two English texts is logged twice,
// while a second reason for the same pair is not. The lock is released before the log is written.
void log_once(const wchar_t* translated, const wchar_t* english, const char* why)
{
    {
        std::lock_guard<std::mutex> lock(log_lock());
        if (!logged().insert(std::wstring(translated) + L'\n' + english).second)
            return;
    }
    log_wprintf(L"Translated text refused (%hs), the English text is shown: \"%.200ls\" for \"%.200ls\"", why,
                translated, english);
}

} // namespace

std::wstring FormatTranslation(const wchar_t* translated, const wchar_t* english, std::initializer_list<FormatArg> args,
                               std::size_t capacity)
{
    // Returning here keeps the capacity - 1 below from wrapping round to a huge number.
    if (capacity == 0)
        return {};
    const wchar_t* source = english != nullptr ? english : L"";
    auto english_conversions = parse(source);
    if (!english_conversions || !args_fit(*english_conversions, args)) {
        // The program's own text and arguments disagree: show the text as it stands.
        log_once(source, source, "the English text does not match its arguments");
        return std::wstring(source).substr(0, capacity - 1);
    }
    // The same pointer for both means there is no translation to try, so the English text is not
    // parsed and rendered twice.
    if (translated != nullptr && translated != english) {
        auto conversions = parse(translated);
        if (!conversions || !same_kinds(*conversions, *english_conversions)) {
            log_once(translated, source, "its conversions differ");
        } else if (auto text = render(translated, *conversions, args, capacity)) {
            return *text;
        } else {
            log_once(translated, source, "too long");
        }
    }
    if (auto text = render(source, *english_conversions, args, capacity))
        return *text;
    // Even the English text is too long for the room: cut it.
    auto text = render(source, *english_conversions, args, kLongestText);
    // The full text is cut after formatting: with a capacity of 8, a text of 20 characters keeps
    // its first 7. If it does not fit in kLongestText either, or cannot be formatted, the result
    // is empty.
    return text ? text->substr(0, capacity - 1) : std::wstring();
}

std::size_t FormatTranslation(wchar_t* buffer, std::size_t size, const wchar_t* translated, const wchar_t* english,
                              std::initializer_list<FormatArg> args)
{
    if (buffer == nullptr || size == 0)
        return 0;
    // Passing size as the capacity limits the text to size - 1 characters, which leaves room for
    // the terminator written below.
    const std::wstring text = FormatTranslation(translated, english, args, size);
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
    return text.size();
}

void ResetFormatTranslationLog()
{
    std::lock_guard<std::mutex> lock(log_lock());
    logged().clear();
}
