/*
 * Breaks a message text into lines that fit a column width and hands the pieces, with their
 * positions, to a sink. Text is first cut into units (graphemes or whole groups), marked with
 * whether a line may break before them. At a newline or the text's end the gathered units are
 * flushed: runs are measured, the line is shortened until it fits, and the accepted runs are
 * emitted. Units and runs live in per-thread lists, so a sink must not start another layout from
 * its callbacks.
 */
#include "script_scene/message/text_layout.h"

#include "script_scene/scene_host/scene_host.h"
#include "locale/language/localize_info.h"
#include "locale/language/localized_texts.h"
#include "foundation/transcode/grapheme.h"
#include "foundation/strings/string_cast.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <vector>

namespace message {
namespace {

// Offsets are half-open ranges into the whole text and leave out the braces of a ruby group. glued
// forbids a line break before the unit, broken_word asks for a hyphen when a line ends with it,
// and prohibited_at_start lets the unit hang past the right edge as the last of its line.
struct MessageUnit {
    int start = 0, end = 0;
    int ruby_start = 0, ruby_end = 0;
    bool has_ruby = false;
    bool glued = false;
    bool broken_word = false;
    bool prohibited_at_start = false;
};

struct MessageRun {
    int first = 0, last = 0;  // unit positions, inclusive
    int width = 0;
};

thread_local std::vector<MessageUnit> t_units;
thread_local std::vector<MessageRun> t_runs;

bool contains_any(std::wstring_view text, std::wstring_view set)
{
    if (set.empty())
        return false;
    return text.find_first_of(set) != std::wstring_view::npos;
}

GRAPHEME::Selector make_selector(uint32_t style_flags)
{
    return [style_flags](int c) { return SelectGroupCloser(style_flags, c); };
}

// A text of at least five equal graphemes in a row (longer than nine code units) lets every word
// break anywhere. The answer belongs to the whole text, so it is worked out once a layout.
bool has_long_repeat(std::wstring_view text)
{
    if (text.size() <= 9)
        return false;
    std::wstring_view last;
    int run = 0;
    bool found = false;
    ForEachGrapheme(text.data(), int(text.size()), [&](const GRAPHEME::SSEGMENT& g) {
        std::wstring_view cur = text.substr(g.begin, g.end - g.begin);
        if (cur == last) {
            if (++run > 3) {
                found = true;
                return false;
            }
        } else {
            last = cur;
            run = 0;
        }
        return true;
    });
    return found;
}

class Layout {
public:
    Layout(const LayoutRules& rules, int start_x, int start_y, int line_height, std::wstring_view text,
           uint32_t colour, const MessageFacePtr& face, bool reveal, LayoutSink& sink)
        : rules_(rules), text_(text), colour_(colour), carried_(0), face_(face), reveal_(reveal), sink_(sink),
          start_x_(start_x), x_(start_x), y_(start_y), line_height_(line_height)
    {
        // With no cell size and a base size of 25 the em is int(27.5) = 27. At 28 columns and
        // start_x 0, right_ is ceil(27 * 30 + 20.25) = 831, and hang_ allows one and a half em
        // more, 831 + 40 = 871.
        const int em_fallback = int(1.1 * rules.base_size);
        int em = face->CellSize();
        if (em == 0)
            em = em_fallback;
        right_ = start_x + int(std::ceil(double(em) * (rules.columns + 2) + double(em) * 75 / 100));
        hang_ = right_ + (em * 150) / 100;
        style_ = face->StyleFlags();
        proportional_ = (face->DrawFlags() & kDrawProportional) != 0;
        repeat_breaks_ = rules.word_divider && has_long_repeat(text);
    }

    LayoutResult Run()
    {
        t_units.clear();
        LayoutResult result;
        const int walk = ForEachGraphemeEx(
            text_.data(), int(text_.size()),
            [this](const GRAPHEME::SSEGMENT& g) {
                AddUnit(g.begin, g.end);
                return true;
            },
            [this](const GRAPHEME::SSEGMENT&) {
                // The pending units must go out before y_ moves, or they would land one line too
                // low. On a blank line Flush finds nothing to emit, yet y_ still moves down.
                Flush();
                x_ = start_x_;
                y_ += line_height_;
                line_broken_ = true;
                return true;
            },
            make_selector(style_), [this](int closer, const GRAPHEME::SSEGMENT& inner) {
                AddGroup(closer, inner.begin, inner.end);
                return true;
            });
        Flush();
        t_units.clear();
        result.ok = walk >= 0;
        result.lines = lines_;
        result.units = units_;
        return result;
    }

private:
    std::wstring_view unit_text(const MessageUnit& u) const { return text_.substr(u.start, u.end - u.start); }

    void AddGroup(int closer, int a, int b)
    {
        // a and b bound the text inside the brackets. In "{base/ru}" at offset 0 they are 1 and 8
        // and the slash is at k = 4, so the base is 1 to 5 and the reading 6 to 8.
        MessageUnit unit;
        if (closer == '}') {
            if (a >= b)
                return;
            const std::wstring_view inner = text_.substr(a, b - a);
            const size_t k = inner.find(L'/');
            if (k == 0)
                return;
            if (k == std::wstring_view::npos) {
                unit.start = a;
                unit.end = b;
            } else {
                unit.start = a;
                unit.end = a + int(k);
                if (rules_.use_ruby && a + int(k) + 1 < b) {
                    unit.has_ruby = true;
                    unit.ruby_start = a + int(k) + 1;
                    unit.ruby_end = b;
                }
            }
        } else {
            // Other groups keep their brackets, because the face or DrawBase has to read the code
            // again: "[FF0000]" at offset 0 has inner bounds 1 and 7 and becomes the unit 0 to 8.
            // The minimum holds the end inside the text.
            unit.start = a - 1;
            unit.end = std::min<int>(b + 1, int(text_.size()));
        }
        t_units.push_back(unit);
    }

    void AddUnit(int a, int b)
    {
        if (a >= b)
            return;
        MessageUnit unit;
        // A doubled opener reaches us as its second character: the unit keeps both, so the run
        // still shows one plain opener when it is drawn or walked again.
        if (b - a == 1 && a > 0 && text_[a - 1] == text_[a] && SelectGroupCloser(style_, text_[a]) != 0)
            --a;
        unit.start = a;
        unit.end = b;
        t_units.push_back(unit);
        MessageUnit& u = t_units.back();
        const std::wstring_view g = unit_text(u);
        // Returns before the word rules, so repeat_breaks_ cannot clear this glue.
        if (rules_.prohibit_line_start && contains_any(g, rules_.no_line_start)) {
            u.glued = true;
            u.prohibited_at_start = true;
            return;
        }
        if (t_units.size() < 2)
            return;
        const std::wstring_view previous = unit_text(t_units[t_units.size() - 2]);
        if (rules_.word_divider) {
            // A space sticks to the word before it, so a line breaks after it: in "go on" the
            // first o, the space and the n are glued, while the second o is free to start a line.
            if (IsWordGlue(previous) && (IsWordGlue(g) || g == L" "))
                u.glued = true;
            // Overrides the glue just set: a break may fall inside a word, and broken_word makes
            // Emit add a hyphen there.
            if (repeat_breaks_) {
                u.glued = false;
                u.broken_word = true;
            }
        } else if (IsDigitGrapheme(g) && IsDigitGrapheme(previous)) {
            // Without word division a break may fall between letters, but a number such as 120
            // stays whole.
            u.glued = true;
        }
    }

    int width(std::wstring_view s) const { return s.empty() ? 0 : face_->Measure(s); }

    // Runs of units [first, first + count): contiguous units of equal glue without ruby are
    // measured as one string.
    int BuildRuns(size_t first, size_t count)
    {
        // Refilled for each trial length, so once Flush settles on a count the list matches
        // exactly the units Emit is to draw.
        t_runs.clear();
        int total = 0;
        for (size_t i = first; i < first + count; ++i) {
            const MessageUnit& u = t_units[i];
            if (!t_runs.empty()) {
                MessageRun& run = t_runs.back();
                const MessageUnit& p = t_units[size_t(run.last)];
                // A gap between the offsets, as the braces of "a{b}c" leave, ends a run; otherwise
                // the braces would be measured and drawn. Differing glue also ends it, so "gone"
                // under word division gives the runs "g" and "one".
                if (p.end == u.start && !p.has_ruby && !u.has_ruby && p.glued == u.glued) {
                    run.last = int(i);
                    continue;
                }
            }
            t_runs.push_back(MessageRun{int(i), int(i), 0});
        }
        for (MessageRun& run : t_runs) {
            run.width = width(text_.substr(t_units[size_t(run.first)].start,
                                           t_units[size_t(run.last)].end - t_units[size_t(run.first)].start));
            total += run.width;
        }
        return total;
    }

    void Flush()
    {
        x_ = start_x_;
        size_t pos = 0;
        while (pos < t_units.size()) {
            if (x_ <= start_x_)
                LineHead(t_units[pos]);
            size_t n = t_units.size() - pos;
            for (;;) {
                const int w = BuildRuns(pos, n);
                const int limit = t_units[pos + n - 1].prohibited_at_start ? hang_ : right_;
                if (x_ + w <= limit)
                    break;
                // Steps back to the first unit of the last word, then drops that word. With "go
                // on" too wide, i goes from 5 to 4 and n becomes 3, leaving "go ". If i reaches 1
                // the line is one glued stretch and is emitted whole, even past the limit, so n
                // stays at 1 or more and the outer loop always advances.
                size_t i = n;
                while (i > 1 && t_units[pos + i - 1].glued)
                    --i;
                if (i <= 1)
                    break;
                n = i - 1;
            }
            Emit(pos, n);
            pos += n;
            if (pos < t_units.size()) {
                x_ = start_x_;
                y_ += line_height_;
                line_broken_ = true;
            }
        }
        t_units.clear();
    }

    void LineHead(const MessageUnit& u)
    {
        const std::wstring_view g = unit_text(u);
        // Sets the unit's right edge where the indent ends: with an indent of 24 and a bracket of
        // 10, x_ moves by 14 and the text after the bracket starts at 24, level with indented
        // lines. Fonts that are not proportional get no shift.
        auto hang = [&] {
            if (proportional_)
                x_ += width(rules_.indent) - width(g);
        };
        if (rules_.indent_line_head) {
            // Gives the same shift as the last branch; the test matters when the indent text also
            // holds one of the openers, which would otherwise hang it.
            if (first_line_ && !rules_.indent.empty() && g == rules_.indent)
                x_ += width(rules_.indent);
            else if (contains_any(g, rules_.openers))
                hang();
            else
                x_ += width(rules_.indent);
        } else {
            hang();
        }
        first_line_ = false;
    }

    void Emit(size_t pos, size_t n)
    {
        for (size_t r = 0; r < t_runs.size(); ++r) {
            const MessageRun& run = t_runs[r];
            const MessageUnit& first = t_units[size_t(run.first)];
            const MessageUnit& last = t_units[size_t(run.last)];
            std::wstring_view base = text_.substr(first.start, last.end - first.start);
            // A hyphen needs text to follow the line's last unit. It is not part of run.width, so
            // the fitting in Flush does not count it.
            const bool hyphen = rules_.word_divider && r + 1 == t_runs.size() && last.broken_word &&
                                size_t(last.end) != text_.size();
            DrawBase(base, hyphen);
            // BuildRuns never joins a unit with ruby to another, so run.width is the width of this
            // base alone. The reading is placed from x_, so it must go out before x_ moves on.
            if (first.has_ruby && first.ruby_end > first.ruby_start)
                DrawRuby(text_.substr(first.ruby_start, first.ruby_end - first.ruby_start), run.width);
            x_ += run.width;
        }
        units_ += int(n);
        // Counted when text follows a break, not at the break itself: "a" with a trailing newline
        // stays at one line, and "a", a blank line and "b" make two.
        if (line_broken_) {
            line_broken_ = false;
            ++lines_;
        }
    }

    void DrawBase(std::wstring_view base, bool hyphen)
    {
        if (!reveal_) {
            if (rules_.draw_time > 0) {
                int gx = x_;
                ForEachGrapheme(base.data(), int(base.size()), [&](const GRAPHEME::SSEGMENT& g) {
                    std::wstring_view s = base.substr(g.begin, g.end - g.begin);
                    sink_.CursorAfter(*face_, gx, y_, int(s.size()));
                    gx += width(s);
                    return true;
                });
            }
            if (hyphen) {
                std::wstring with(base);
                with += L'\u2010';
                sink_.DrawRun(*face_, x_, y_, with, colour_, &carried_);
            } else {
                sink_.DrawRun(*face_, x_, y_, base, colour_, &carried_);
            }
            return;
        }
        int gx = x_;
        auto record = [&](std::wstring_view s) {
            sink_.Reveal(face_, gx, y_, s, reveal_colour_, true);
            sink_.CursorAfter(*face_, gx, y_, int(s.size()));
            gx += width(s);
        };
        ForEachGraphemeEx(
            base.data(), int(base.size()),
            [&](const GRAPHEME::SSEGMENT& g) {
                record(base.substr(g.begin, g.end - g.begin));
                return true;
            },
            nullptr, make_selector(style_),
            [&](int closer, const GRAPHEME::SSEGMENT& inner) {
                if (closer == ']') {
                    // Takes no width and no clock time; the colour is kept in the object, so it
                    // lasts over later runs until another code. An empty code brings colour_ back.
                    reveal_colour_ = ParseInlineColour(base.substr(inner.begin, inner.end - inner.begin), colour_,
                                                       style_);
                } else {
                    // Other groups are tags the font itself interprets: revealed whole.
                    const int a = std::max(0, inner.begin - 1);
                    const int b = std::min<int>(int(base.size()), inner.end + 1);
                    record(base.substr(a, b - a));
                }
                return true;
            });
        if (hyphen)
            record(L"\u2010");
    }

    void DrawRuby(std::wstring_view reading, int base_width)
    {
        MessageFacePtr ruby = sink_.RubyFace();
        if (!ruby)
            return;
        std::vector<std::pair<std::wstring_view, int>> graphemes;
        int total = 0;
        ForEachGrapheme(reading.data(), int(reading.size()), [&](const GRAPHEME::SSEGMENT& g) {
            std::wstring_view s = reading.substr(g.begin, g.end - g.begin);
            const int w = ruby->Measure(s);
            graphemes.emplace_back(s, w);
            total += w;
            return true;
        });
        if (graphemes.empty())
            return;
        // Spreads the slack evenly: a base of 60 and four graphemes of 10 leave 20, so gap is 20 /
        // 5 = 4 and they start at 4, 18, 32 and 46. A reading wider than its base hangs out
        // equally on both sides: 40 over 30 starts at -5.
        const int spare = base_width - total;
        const float gap = spare >= 1 ? float(spare) / float(graphemes.size() + 1) : 0.0f;
        float gx = float(x_) + gap + float(std::min(0, spare)) / 2.0f;
        const int ry = y_ + RubyLineOffset(rules_.base_size);
        for (const auto& [s, w] : graphemes) {
            if (reveal_) {
                // The clock stands still, so the reading takes no reveal time of its own.
                sink_.Reveal(ruby, int(gx), ry, s, reveal_colour_, false);
            } else {
                // A fresh value for each grapheme keeps the reading from changing the colour
                // carried by the base text.
                uint32_t carried = 0;
                sink_.DrawRun(*ruby, int(gx), ry, s, colour_, &carried);
            }
            gx += float(w) + gap;
        }
    }

    const LayoutRules& rules_;
    std::wstring_view text_;
    uint32_t colour_;
    uint32_t reveal_colour_ = colour_;
    uint32_t carried_;
    MessageFacePtr face_;
    bool reveal_;
    LayoutSink& sink_;
    int start_x_, x_, y_, line_height_;
    int right_ = 0, hang_ = 0;
    uint32_t style_ = 0;
    bool proportional_ = false;
    bool repeat_breaks_ = false;
    bool first_line_ = true;
    bool line_broken_ = false;
    int lines_ = 1;
    int units_ = 0;
};

bool is_glue_space(std::wstring_view g)
{
    return g.size() == 1 && (g[0] == 0x00A0 || g[0] == 0x2007 || g[0] == 0x202F);
}

uint32_t first_code_point(std::wstring_view g)
{
    if (g.empty())
        return 0;
    const uint32_t c = uint16_t(g[0]);
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired
    // surrogate is returned as it is.
    if (c >= 0xD800 && c < 0xDC00 && g.size() > 1 && uint16_t(g[1]) >= 0xDC00 && uint16_t(g[1]) < 0xE000)
        return 0x10000 + ((c - 0xD800) << 10) + (uint16_t(g[1]) - 0xDC00);
    return c;
}

// The walk over "{...}" groups and plain graphemes that StripMessageMarkup and GetMessageLength
// share: visit(text) for every piece of displayed text, newline() for each line break.
template <typename Visit, typename Newline>
void walk_displayed(std::wstring_view text, uint32_t style_flags, Visit visit, Newline newline)
{
    ForEachGraphemeEx(
        text.data(), int(text.size()),
        [&](const GRAPHEME::SSEGMENT& g) {
            visit(text.substr(g.begin, g.end - g.begin));
            return true;
        },
        [&](const GRAPHEME::SSEGMENT&) {
            newline();
            return true;
        },
        make_selector(style_flags),
        [&](int closer, const GRAPHEME::SSEGMENT& inner) {
            // Colour codes and angle groups have no displayed text. The treatment of brace groups
            // must match AddGroup, or stripped text would differ from what is laid out.
            if (closer != '}')
                return true;
            std::wstring_view group = text.substr(inner.begin, inner.end - inner.begin);
            const size_t k = group.find(L'/');
            if (k == 0)
                return true;
            if (k != std::wstring_view::npos)
                group = group.substr(0, k);
            ForEachGrapheme(group.data(), int(group.size()), [&](const GRAPHEME::SSEGMENT& g) {
                visit(group.substr(g.begin, g.end - g.begin));
                return true;
            });
            return true;
        });
}

} // namespace

int SelectGroupCloser(uint32_t style_flags, int c)
{
    const bool square = (style_flags & kStyleNoSquareGroups) == 0;
    const bool angle = (style_flags & kStyleAngleGroups) != 0;
    if (c == '{')
        return '}';
    if (c == '[' && square)
        return ']';
    if (c == '<' && square && angle)
        return '>';
    return 0;
}

bool IsWordGlue(std::wstring_view g)
{
    if (is_glue_space(g))
        return true;
    const uint32_t c = first_code_point(g);
    if (g.empty())
        return false;
    if (const IcuCharFunctions* icu = GetIcuCharFunctions())
        return icu->u_isalnum(int32_t(c)) != 0;
    // Without ICU, code points from 0xFFFF up count as letters without asking iswalnum, whose
    // argument is 16 bits wide on Windows.
    return c >= 0xFFFF || std::iswalnum(wint_t(c)) != 0;
}

bool IsDigitGrapheme(std::wstring_view g)
{
    if (g.empty())
        return false;
    const uint32_t c = first_code_point(g);
    if (const IcuCharFunctions* icu = GetIcuCharFunctions())
        return icu->u_isdigit(int32_t(c)) != 0;
    return c >= 0xFFFF || std::iswdigit(wint_t(c)) != 0;
}

LayoutRules LayoutRules::FromCurrent()
{
    // columns, base_size and draw_time keep their defaults; a caller that wants a reveal must set
    // draw_time itself.
    LayoutRules rules;
    const auto& info = localize_info_instance();
    rules.prohibit_line_start = info.wrap[0] != 0;
    rules.indent_line_head = info.wrap[1] != 0;
    rules.word_divider = info.worddivider != 0;
    rules.use_ruby = scene_host::current().use_ruby != 0;
    auto text = [](uint32_t index) {
        const wchar_t* t = get_localized_text(LocalizedTextSystem, index);
        // A null text becomes an empty rule, which matches nothing as a character set and has no
        // width as an indent.
        return std::wstring(t ? t : L"");
    };
    rules.no_line_start = text(10);
    rules.openers = text(11);
    rules.indent = text(223);
    return rules;
}

LayoutResult LayoutMessageText(const LayoutRules& rules, int start_x, int start_y, int line_height,
                               std::wstring_view text, uint32_t colour, const MessageFacePtr& face, bool reveal,
                               LayoutSink& sink)
{
    LayoutResult result;
    if (text.empty() || !face)
        return result;
    Layout layout(rules, start_x, start_y, line_height, text, colour, face, reveal && rules.draw_time > 0, sink);
    return layout.Run();
}

uint32_t ParseInlineColour(std::wstring_view code, uint32_t line_colour, uint32_t style_flags)
{
    if (code.empty() || (style_flags & kStyleFixedColour))
        return line_colour;
    uint32_t value = 0;
    for (wchar_t c : code) {
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            break;
        value = (value << 4) | uint32_t(digit);
    }
    // Judged by value, not by digit count, so "00FF0000" is as opaque as "FF0000".
    if (value < 0x1000000)
        value |= 0xFF000000u;
    // Both alphas multiply: 0x80 under a line alpha of 0x80 gives 128 * 128 / 255 = 64.
    const uint32_t alpha = ((value >> 24) * (line_colour >> 24)) / 255;
    return (alpha << 24) | (value & 0xFFFFFF);
}

std::wstring StripMessageMarkup(std::wstring_view text, uint32_t style_flags)
{
    std::wstring out;
    if (text.empty())
        return out;
    walk_displayed(
        text, style_flags, [&](std::wstring_view s) { out.append(s); }, [&] { out += L'\n'; });
    return out;
}

uint32_t GetMessageLength(std::wstring_view text, int kind, uint32_t style_flags)
{
    if (text.empty())
        return 0;
    if (kind == 1) {
        const std::wstring plain = StripMessageMarkup(text, style_flags);
        return uint32_t(wide_to_narrow_string(plain.c_str(), int(plain.size())).size());
    }
    uint32_t count = 0;
    walk_displayed(
        text, style_flags, [&](std::wstring_view s) { count += kind == 2 ? 1 : uint32_t(s.size()); },
        [&] { ++count; });
    return count;
}

int RubyLineOffset(int s)
{
    // The two fractions cancel, leaving 12500 - int(12483.65 * r^0.001). For s = 25, t is 27 and r
    // is 12, the product is about 12514.7 and the result -14: the reading sits 14 pixels above the
    // y of its base text. Sizes 0 to 2 make r zero and give 12500.
    const int t = int(1.1 * s);
    const int a = int(-1.1 * s);
    const int r = (4 * t) / 9;
    return (-4 * t) / 9 - (4 * a) / 9 - int(12483.65 * std::pow(double(r), 0.001)) + 12500;
}

DrawPointOffset DrawPointStart(int s)
{
    // y is RubyLineOffset with its sign turned, and x is r less than y: s = 25 gives r = 12, p =
    // -12514 and the offsets 2 and 14.
    const int t = int(1.1 * s);
    const int a = int(-1.1 * s);
    const int r = (4 * t) / 9;
    const int p = int(-12483.65 * std::pow(double(r), 0.001));
    return {(4 * a) / 9 - p - 12500, (-4 * t) / 9 - p - (4 * a) / 9 - 12500};
}

} // namespace message
