// STAND-IN implementations; see standin.h. Removed once the localisation folder provides them.
#include "graphics/private/standin.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace graphics_standin {

namespace {

// Tests fixed ranges of combining marks and variation selectors. Joiners such as U+200D are not
// among them, so sequences built with them are split.
bool is_combining(uint32_t cp)
{
    return (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x180B && cp <= 0x180D) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
           (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0x3099 && cp <= 0x309A) ||
           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0xE0100 && cp <= 0xE01EF);
}

// Length in units of the code point at text[i] and the code point itself.
int code_point_at(const wchar_t* text, int i, int end, uint32_t& cp)
{
    wchar_t c = text[i];
    // A surrogate pair counts only if both halves lie before end: 0xD83D 0xDE00 gives 0x1F600 and
    // length 2. A lone half is returned as it stands with length 1.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < end && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        return 2;
    }
    cp = c;
    return 1;
}

// Cuts the text into half-open ranges that cover it without gaps. "e", U+0301, "x" gives {0, 2}
// and {2, 3}, while a zero character stays alone and takes no marks.
std::vector<GraphemeSegment> split_graphemes(const wchar_t* text, int length)
{
    std::vector<GraphemeSegment> out;
    int i = 0;
    while (i < length) {
        int begin = i;
        uint32_t cp;
        i += code_point_at(text, i, length, cp);
        if (cp != 0) {
            // A base character takes the marks after it; leading marks group up to the first base.
            while (i < length && text[i] != 0) {
                uint32_t next;
                int n = code_point_at(text, i, length, next);
                if (!is_combining(next)) break;
                i += n;
            }
        }
        out.push_back({begin, i});
    }
    return out;
}

} // namespace

// Reports graphemes, line breaks and marked groups in text order. Returns 0 at the end, 1 if a
// group was still open there, and 100 as soon as a callback returns false.
int ForEachGraphemeEx(const wchar_t* text, int length, const GraphemeCallback& grapheme,
                      const GraphemeCallback& line_break, const GroupSelector& selector,
                      const GroupCallback& group)
{
    if (!text) return length == -1 ? 0 : E_INVALIDARG;
    if (length < 0) length = lstrlenW(text);
    if (length == 0) return 0;
    const std::vector<GraphemeSegment> segs = split_graphemes(text, length);
    // Succeeds only for one-unit segments, so a marker or line feed that carries a combining mark
    // is treated as ordinary text.
    auto single = [&](size_t i, wchar_t& c) {
        if (i >= segs.size() || segs[i].end - segs[i].begin != 1) return false;
        c = text[segs[i].begin];
        return true;
    };
    // An empty callback counts as true, so callers can leave out those they don't need.
    auto call = [](const auto& f, auto&&... args) { return f ? f(args...) : true; };
    bool skip_next = false, pass_next = false;
    int group_mark = 0, group_start = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
        const GraphemeSegment& g = segs[i];
        if (skip_next) { skip_next = false; continue; }
        bool ok = true;
        if (pass_next) {
            pass_next = false;
            ok = call(grapheme, g);
        } else {
            wchar_t c = 0, next = 0;
            bool has_char = single(i, c);
            bool next_single = single(i + 1, next);
            if (has_char && c == 0) continue;
            if (!has_char && g.end - g.begin == 2 && text[g.begin] == L'\r' && text[g.begin + 1] == L'\n') {
                ok = call(line_break, g);
            } else if (group_mark) {
                // The group's text excludes both markers. If the selector answers ']' for '[',
                // then "[ab]" reports {1, 3}.
                if (has_char && c == group_mark && !(next_single && next == c)) {
                    int mark = group_mark;
                    group_mark = 0;
                    ok = call(group, mark, GraphemeSegment{group_start, g.begin});
                }
            } else if (has_char && c == L'\n') {
                ok = call(line_break, g);
            } else if (has_char && c == L'\r') {
                if (next_single && next == L'\n') {
                    // The pair is reported as one break, so "a\r\nb" gives {1, 3}, and the line
                    // feed's own segment is skipped in the next round.
                    skip_next = true;
                    ok = call(line_break, GraphemeSegment{g.begin, segs[i + 1].end});
                } else {
                    ok = call(line_break, g);
                }
            } else if (int mark = (has_char && selector) ? selector(c) : 0) {
                // The selector returns the character that closes the group, or 0 for ordinary
                // text. A doubled opener is an escape: the first is swallowed and the second
                // passes as a plain grapheme.
                if (next_single && next == c) pass_next = true;
                else { group_mark = mark; group_start = g.end; }
            } else {
                ok = call(grapheme, g);
            }
        }
        if (!ok) return 100;
    }
    // An unclosed group gets the rest of the text: "[ab" reports {1, 3} and returns 1.
    if (group_mark) {
        if (!call(group, group_mark, GraphemeSegment{group_start, length})) return 100;
        return 1;
    }
    return 0;
}

} // namespace graphics_standin


namespace graphics_standin {
LANGID localize_langid() { return GetUserDefaultLangID(); }
UINT localize_codepage() { return CP_ACP; }
float localize_glyph_offset_factor() { return 0.0f; }
} // namespace graphics_standin
