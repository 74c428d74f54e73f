#include "foundation/transcode/grapheme.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <mutex>

#include "foundation/platform/modules.h"

namespace {

using UErrorCode = int;
struct UText;
struct UBreakIterator;
constexpr int kBreakCharacter = 0;
constexpr std::int32_t kBreakDone = -1;

bool icu_failed(UErrorCode status)
{
    return status > 0;
}

struct IcuTextFunctions {
    UText*(__cdecl* close)(UText*);
    UText*(__cdecl* open_utf8)(UText*, const char*, std::int64_t, UErrorCode*);
    UText*(__cdecl* open_uchars)(UText*, const wchar_t*, std::int64_t, UErrorCode*);
};

struct IcuBreakFunctions {
    UBreakIterator*(__cdecl* open)(int, const char*, const wchar_t*, std::int32_t, UErrorCode*);
    void(__cdecl* close)(UBreakIterator*);
    void(__cdecl* set_utext)(UBreakIterator*, UText*, UErrorCode*);
    std::int32_t(__cdecl* first)(UBreakIterator*);
    std::int32_t(__cdecl* next)(UBreakIterator*);
    std::int32_t(__cdecl* last)(UBreakIterator*);
    std::int32_t(__cdecl* previous)(UBreakIterator*);
};

HMODULE GetIcuLibrary()
{
    static HMODULE module = LoadIcuLibrary();
    return module;
}

template <class F>
bool resolve(HMODULE module, F& target, const char* name)
{
    target = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    return target != nullptr;
}

const IcuTextFunctions* GetIcuTextFunctions()
{
    static const IcuTextFunctions* table = [] () -> const IcuTextFunctions* {
        static IcuTextFunctions f{};
        HMODULE m = GetIcuLibrary();
        bool ok = resolve(m, f.close, "utext_close_74");
        ok = resolve(m, f.open_utf8, "utext_openUTF8_74") && ok;
        ok = resolve(m, f.open_uchars, "utext_openUChars_74") && ok;
        return ok ? &f : nullptr;
    }();
    return table;
}

const IcuBreakFunctions* GetIcuBreakFunctions()
{
    static const IcuBreakFunctions* table = [] () -> const IcuBreakFunctions* {
        static IcuBreakFunctions f{};
        HMODULE m = GetIcuLibrary();
        bool ok = resolve(m, f.open, "ubrk_open_74");
        ok = resolve(m, f.close, "ubrk_close_74") && ok;
        ok = resolve(m, f.set_utext, "ubrk_setUText_74") && ok;
        ok = resolve(m, f.first, "ubrk_first_74") && ok;
        ok = resolve(m, f.next, "ubrk_next_74") && ok;
        ok = resolve(m, f.last, "ubrk_last_74") && ok;
        ok = resolve(m, f.previous, "ubrk_previous_74") && ok;
        return ok ? &f : nullptr;
    }();
    return table;
}

// Opens the text with open_text and walks its character breaks.
template <class OpenText>
int icu_walk(OpenText open_text, const GRAPHEME::SegmentCallback& callback)
{
    const IcuTextFunctions* text_functions = GetIcuTextFunctions();
    const IcuBreakFunctions* break_functions = GetIcuBreakFunctions();
    if (!text_functions || !break_functions)
        return E_NOTIMPL;
    UErrorCode status = 0;
    UText* text = open_text(*text_functions, &status);
    if (icu_failed(status) || !text) {
        if (text)
            text_functions->close(text);
        return E_FAIL;
    }
    struct Closer {
        const IcuTextFunctions* t;
        const IcuBreakFunctions* b;
        UText* text;
        UBreakIterator* iterator = nullptr;
        ~Closer()
        {
            if (iterator)
                b->close(iterator);
            t->close(text);
        }
    } closer{text_functions, break_functions, text};
    status = 0;
    closer.iterator = break_functions->open(kBreakCharacter, "root", nullptr, 0, &status);
    if (icu_failed(status) || !closer.iterator)
        return E_FAIL;
    break_functions->set_utext(closer.iterator, text, &status);
    if (icu_failed(status))
        return E_FAIL;
    std::int32_t begin = break_functions->first(closer.iterator);
    std::int32_t end = break_functions->next(closer.iterator);
    while (end != kBreakDone) {
        if (!callback({begin, end}))
            return 100;
        begin = end;
        end = break_functions->next(closer.iterator);
    }
    return 0;
}

// One code point at pos (a surrogate pair joined); units is set to its length.
std::uint32_t read_code_point(const wchar_t* text, int pos, int length, int& units)
{
    std::uint32_t c = std::uint16_t(text[pos]);
    if (c >= 0xD800 && c <= 0xDBFF && pos + 1 < length) {
        std::uint32_t low = std::uint16_t(text[pos + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            units = 2;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    units = 1;
    return c;
}

int next_grapheme_fallback(const wchar_t* text, int pos, int length)
{
    if (pos >= length)
        return length;
    if (text[pos] == 0)
        return pos + 1;
    int units = 1;
    read_code_point(text, pos, length, units);
    int i = pos + units;
    while (i < length && text[i] != 0) {
        std::uint32_t c = read_code_point(text, i, length, units);
        if (!IsCombiningMark(c))
            break;
        i += units;
    }
    return i;
}

// One UTF-8 character at pos; a byte that starts no valid sequence is a character of its own.
std::uint32_t read_utf8(const unsigned char* text, int pos, int length, int& units)
{
    unsigned char lead = text[pos];
    int need = 0;
    std::uint32_t c = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        c = lead & 0x07;
    }
    if (need == 0 || pos + need >= length) {
        units = 1;
        return lead;
    }
    for (int k = 1; k <= need; ++k) {
        unsigned char b = text[pos + k];
        if ((b & 0xC0) != 0x80) {
            units = 1;
            return lead;
        }
        c = (c << 6) | (b & 0x3F);
    }
    units = need + 1;
    return c;
}

int next_grapheme_utf8(const unsigned char* text, int pos, int length)
{
    if (pos >= length)
        return length;
    if (text[pos] == 0)
        return pos + 1;
    int units = 1;
    read_utf8(text, pos, length, units);
    int i = pos + units;
    while (i < length && text[i] != 0) {
        std::uint32_t c = read_utf8(text, i, length, units);
        if (!IsCombiningMark(c))
            break;
        i += units;
    }
    return i;
}

template <class Next>
int fallback_walk(int length, Next next, const GRAPHEME::SegmentCallback& callback)
{
    int begin = 0;
    int end = next(0);
    while (end < length) {
        if (!callback({begin, end}))
            return 100;
        begin = end;
        end = next(begin);
    }
    if (begin < length && !callback({begin, length}))
        return 100;
    return 0;
}

int ForEachGraphemeCore(const wchar_t* text, int length, const GRAPHEME::SegmentCallback& callback)
{
    int icu = icu_walk(
        [&](const IcuTextFunctions& f, UErrorCode* status) { return f.open_uchars(nullptr, text, length, status); },
        callback);
    if (icu >= 0)
        return icu;
    return fallback_walk(length, [&](int pos) { return next_grapheme_fallback(text, pos, length); }, callback);
}

class Layout {
public:
    Layout(const wchar_t* text, const GRAPHEME::SegmentCallback& grapheme, const GRAPHEME::SegmentCallback& line_break,
           const GRAPHEME::Selector& selector, const GRAPHEME::GroupCallback& group)
        : text_(text), grapheme_(grapheme), line_break_(line_break), selector_(selector), group_(group)
    {
    }

    bool run(const GRAPHEME::SGRAPHEMEEX& g)
    {
        if (g.begin == g.end)
            return true;
        if (skip_next_) {
            skip_next_ = false;
            return true;
        }
        if (pass_next_) {
            pass_next_ = false;
            return grapheme_({g.begin, g.end});
        }
        int ch = -1;
        int units = g.end - g.begin;
        if (units == 1) {
            ch = text_[g.begin];
            if (ch == 0)
                return true;
        } else if (units == 2 && text_[g.begin] == L'\r' && text_[g.begin + 1] == L'\n') {
            return line_break_({g.begin, g.end});
        }
        bool next_is_single = g.next_end - g.end == 1;
        if (group_close_ != 0) {
            bool next_same = next_is_single && int(text_[g.end]) == group_close_;
            if (ch != group_close_ || next_same)
                return true;
            int close = group_close_;
            group_close_ = 0;
            return group_(close, {group_start_, g.begin});
        }
        if (ch == L'\n')
            return line_break_({g.begin, g.end});
        if (ch == L'\r') {
            if (!(next_is_single && text_[g.end] == L'\n'))
                return line_break_({g.begin, g.end});
            skip_next_ = true;
            return line_break_({g.begin, g.next_end});
        }
        if (ch >= 0 && selector_) {
            int close = selector_(ch);
            if (close != 0) {
                if (next_is_single && int(text_[g.end]) == ch) {
                    pass_next_ = true;
                    return true;
                }
                group_close_ = close;
                group_start_ = g.end;
                return true;
            }
        }
        return grapheme_({g.begin, g.end});
    }

    bool group_open() const { return group_close_ != 0; }
    int group_close() const { return group_close_; }
    int group_start() const { return group_start_; }

private:
    const wchar_t* text_;
    const GRAPHEME::SegmentCallback& grapheme_;
    const GRAPHEME::SegmentCallback& line_break_;
    const GRAPHEME::Selector& selector_;
    const GRAPHEME::GroupCallback& group_;
    bool skip_next_ = false;
    bool pass_next_ = false;
    int group_close_ = 0;
    int group_start_ = 0;
};

} // namespace

bool IsCombiningMark(std::uint32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x180B && c <= 0x180D) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0x3099 && c <= 0x309A) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xE0100 && c <= 0xE01EF);
}

int ForEachGrapheme(const wchar_t* text, int length, const GRAPHEME::SegmentCallback& callback)
{
    if (!text)
        return E_INVALIDARG;
    if (length < 0)
        length = int(std::wcslen(text));
    if (length == 0)
        return 0;
    return ForEachGraphemeCore(text, length, callback);
}

int ForEachGraphemeUtf8(const char* text, const char* end, const GRAPHEME::SegmentCallback& callback)
{
    if (!text || !end || end < text)
        return E_INVALIDARG;
    int length = int(end - text);
    int icu = icu_walk(
        [&](const IcuTextFunctions& f, UErrorCode* status) { return f.open_utf8(nullptr, text, length, status); },
        callback);
    if (icu >= 0)
        return icu;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    return fallback_walk(length, [&](int pos) { return next_grapheme_utf8(bytes, pos, length); }, callback);
}

int ForEachGraphemeEx(const wchar_t* text, int length, GRAPHEME::SegmentCallback grapheme,
                      GRAPHEME::SegmentCallback line_break, GRAPHEME::Selector selector,
                      GRAPHEME::GroupCallback group)
{
    if (length < 0)
        length = text ? int(std::wcslen(text)) : 0;
    if (!text)
        return E_INVALIDARG;
    if (length == 0)
        return 0;
    auto yes = [](const GRAPHEME::SSEGMENT&) { return true; };
    if (!grapheme)
        grapheme = yes;
    if (!line_break)
        line_break = yes;
    if (!group)
        group = [](int, const GRAPHEME::SSEGMENT&) { return true; };
    Layout layout(text, grapheme, line_break, selector, group);
    GRAPHEME::SGRAPHEMEEX window{0, 0, 0, 0};
    bool first = true;
    auto shift = [&](int b, int e) {
        window.previous_begin = window.begin;
        window.begin = window.end;
        window.end = b;
        window.next_end = e;
    };
    int result = ForEachGraphemeCore(text, length, [&](const GRAPHEME::SSEGMENT& segment) {
        shift(segment.begin, segment.end);
        if (first) {
            first = false;
            return true;
        }
        return layout.run(window);
    });
    if (result == 0) {
        shift(length, length);
        if (window.begin != window.end && !layout.run(window))
            result = 100;
    }
    if (result == 0 && layout.group_open()) {
        group(layout.group_close(), {layout.group_start(), length});
        return 1;
    }
    return result;
}

DecodedCodePoint DecodeCodePoint(const wchar_t* text, int length)
{
    if (!text)
        return {0, E_INVALIDARG};
    if (length < 0)
        length = int(std::wcslen(text));
    if (length == 0)
        return {0, E_FAIL};
    if (length == 1)
        return {std::uint16_t(text[0]), S_OK};
    int units = 1;
    std::uint32_t c = read_code_point(text, 0, length, units);
    if (length == 2 && units == 2)
        return {c, S_OK};
    if (IsCombiningMark(c))
        return {0, E_FAIL};
    return {c, 100};
}

const IcuCharFunctions* GetIcuCharFunctions()
{
    static const IcuCharFunctions* table = [] () -> const IcuCharFunctions* {
        static IcuCharFunctions f{};
        HMODULE m = GetIcuLibrary();
        bool ok = true;
        ok = resolve(m, f.u_islower, "u_islower_74") && ok;
        ok = resolve(m, f.u_isupper, "u_isupper_74") && ok;
        ok = resolve(m, f.u_istitle, "u_istitle_74") && ok;
        ok = resolve(m, f.u_isdigit, "u_isdigit_74") && ok;
        ok = resolve(m, f.u_isalpha, "u_isalpha_74") && ok;
        ok = resolve(m, f.u_isalnum, "u_isalnum_74") && ok;
        ok = resolve(m, f.u_isxdigit, "u_isxdigit_74") && ok;
        ok = resolve(m, f.u_ispunct, "u_ispunct_74") && ok;
        ok = resolve(m, f.u_isgraph, "u_isgraph_74") && ok;
        ok = resolve(m, f.u_isblank, "u_isblank_74") && ok;
        ok = resolve(m, f.u_isspace, "u_isspace_74") && ok;
        ok = resolve(m, f.u_iscntrl, "u_iscntrl_74") && ok;
        ok = resolve(m, f.u_isprint, "u_isprint_74") && ok;
        return ok ? &f : nullptr;
    }();
    return table;
}

bool KeepPrintableGrapheme(const wchar_t* text, const GRAPHEME::SSEGMENT& grapheme, std::wstring& out)
{
    DecodedCodePoint decoded = DecodeCodePoint(text + grapheme.begin, grapheme.end - grapheme.begin);
    if (decoded.hr < 0)
        return true;
    const IcuCharFunctions* icu = GetIcuCharFunctions();
    std::uint32_t c = decoded.code_point;
    bool printable = icu ? icu->u_isprint(std::int32_t(c)) != 0 : (c > 0xFFFE || std::iswprint(wint_t(c)));
    if (printable) {
        out.append(text + grapheme.begin, size_t(grapheme.end - grapheme.begin));
        return true;
    }
    bool space = icu ? icu->u_isspace(std::int32_t(c)) != 0 : (c < 0xFFFF && std::iswspace(wint_t(c)));
    if (space)
        out.push_back(L' ');
    return true;
}
