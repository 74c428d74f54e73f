/*
 * Collects the message being shown into one current record and files finished records in the list
 * that the window pages through. The setters and AppendBacklogLine fill the current record piece
 * by piece; CommitBacklogRecord stores a copy unless it is blank and then clears it for the next
 * message. RecordLog does all of this in one call, with the unfinished record set aside meanwhile.
 * Nothing is added to the list while the window is open, so the rows it points at stay as they
 * are. SplitBacklogText and FitBacklogLines turn raw text into at most three lines when a message
 * has more.
 */
#include "script_scene/backlog/backlog.h"

#include "foundation/log/debug_log.h"
#include "graphics/markup.h"
#include "locale/language/localized_texts.h"
#include "script_scene/message/message_window.h"
#include "script_scene/system_flags.h"

#include <algorithm>
#include <cwctype>

namespace {

Backlog* g_backlog = nullptr;

// The spacing set of the cleaning: white space and the language's own spacing characters.
const std::wstring& spacing_extra()
{
    // Looked up at the first call and kept from then on. When the text is missing, space, tab,
    // carriage return and line feed stand in.
    static const std::wstring extra = [] {
        const wchar_t* t = get_localized_text(LocalizedTextSystem, 13);
        return std::wstring(t ? t : L" \t\r\n");
    }();
    return extra;
}

bool is_spacing(wchar_t c) { return std::iswspace(wint_t(c)) || spacing_extra().find(c) != std::wstring::npos; }

bool all_spacing(std::wstring_view text)
{
    // An empty string counts as all spacing, so empty lines are treated as blank by both callers.
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return is_spacing(c); });
}

// The limit to below 0x80 keeps out any wide digits that iswxdigit may accept in some locales.
bool is_hex(wchar_t c) { return std::iswxdigit(wint_t(c)) && c < 0x80; }
bool is_word(wchar_t c) { return c == L'_' || std::iswalnum(wint_t(c)); }

// Colour codes: '{', hexadecimal digits, '}'.
std::wstring remove_colour_codes(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text[i] == L'{') {
            // Only a complete code is skipped: "{ff00aa}text" becomes "text" and "{}" goes too,
            // while "{name}" and an unclosed brace stay. Only the brace is copied on a mismatch,
            // so "{{ff}" still loses its inner code and leaves "{".
            size_t j = i + 1;
            while (j < text.size() && is_hex(text[j]))
                ++j;
            if (j < text.size() && text[j] == L'}') {
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// The markup of a line: '&', an optional '-' and a word character at its start, and every '*',
// '@', '+' and '!'.
std::wstring remove_line_markup(const std::wstring& line)
{
    size_t i = 0;
    if (!line.empty() && line[0] == L'&') {
        // The prefix goes only as a whole: "&-aHello!" becomes "Hello", while in "&- x" no word
        // character follows and the prefix stays.
        size_t j = 1;
        if (j < line.size() && line[j] == L'-')
            ++j;
        if (j < line.size() && is_word(line[j]))
            i = j + 1;
    }
    std::wstring out;
    for (; i < line.size(); ++i) {
        const wchar_t c = line[i];
        if (c != L'*' && c != L'@' && c != L'+' && c != L'!')
            out += c;
    }
    return out;
}

std::wstring displayable(const std::wstring& line)
{
    // One element more than the line leaves room for the terminating null. The result is built up
    // to that null, so its size is the displayed length and not the buffer's.
    std::vector<wchar_t> buffer(line.size() + 1);
    StripTextMarkup(buffer.data(), buffer.size(), line.data(), line.data() + line.size(), 0);
    return std::wstring(buffer.data());
}

// A line as a join shows it: leading spacing and bracket groups stripped (the last leading group's
// content kept in front), trailing spacing and groups dropped.
std::wstring format_for_join(const std::wstring& line)
{
    // For example " [a] [b]text [c] " becomes "[b]text": both leading groups are passed, the last
    // one's content is kept, and the trailing group is cut.
    size_t begin = 0, end = line.size();
    std::wstring kept;
    for (;;) {
        while (begin < end && is_spacing(line[begin]))
            ++begin;
        if (begin < end && line[begin] == L'[') {
            // A bracket that is never closed is ordinary text and ends the stripping.
            const size_t close = line.find(L']', begin + 1);
            if (close == std::wstring::npos || close >= end)
                break;
            // Each group replaces the one before, so an empty "[]" as the last leading group
            // leaves nothing to put in front.
            kept = line.substr(begin + 1, close - begin - 1);
            begin = close + 1;
            continue;
        }
        break;
    }
    for (;;) {
        while (end > begin && is_spacing(line[end - 1]))
            --end;
        if (end > begin && line[end - 1] == L']') {
            // An opening bracket before begin belongs to what was already stripped, so the closing
            // one stays as text.
            const size_t open = line.rfind(L'[', end - 1);
            if (open == std::wstring::npos || open < begin)
                break;
            end = open;
            continue;
        }
        break;
    }
    std::wstring rest = line.substr(begin, end - begin);
    if (!kept.empty())
        return L"[" + kept + L"]" + rest;
    return rest;
}

// Joins the lines from first up to but not including last; "A" and "B" give "A []B". An empty
// range gives an empty string.
std::wstring join(const std::vector<std::wstring>& lines, size_t first, size_t last)
{
    std::wstring out;
    for (size_t i = first; i < last; ++i) {
        if (i > first)
            out += L" []";
        out += format_for_join(lines[i]);
    }
    return out;
}

void clear_current(BacklogRecord& record)
{
    record.lines.clear();
    record.voices.clear();
    record.face.clear();
    record.name.clear();
    // The font is taken from the current window and not blanked, so a record for which
    // SetBacklogFont is never called still has one.
    GetCurrentWindowFontStyle(record.font);
}

void add_text(BacklogRecord& record, const std::wstring& text)
{
    for (std::wstring& line : SplitBacklogText(text))
        record.lines.push_back(std::move(line));
}

void print_record(const BacklogRecord& r)
{
    debug_wprintf(L" name  : %ls", r.name.c_str());
    if (!r.face.empty())
        debug_wprintf(L" face  : %ls", r.face.c_str());
    for (const std::wstring& v : r.voices)
        debug_wprintf(L" voice : %ls", v.c_str());
    for (size_t i = 0; i < r.lines.size(); ++i)
        debug_wprintf(i == 0 ? L" msg   : %ls" : L"         %ls", r.lines[i].c_str());
}

} // namespace

Backlog& GetBacklog()
{
    // Created by the first caller. ResetBacklog empties the object and does not replace it, so
    // references handed out earlier stay valid.
    if (!g_backlog)
        g_backlog = new Backlog;
    return *g_backlog;
}

std::vector<std::wstring> SplitBacklogText(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    // Empty text gives one empty line, whereas text made only of line breaks gives no lines at
    // all.
    if (text.empty()) {
        lines.emplace_back();
        return lines;
    }
    const std::wstring rest = remove_colour_codes(text);
    if (rest.find_first_of(L"\r\n") == std::wstring::npos) {
        lines.push_back(rest);
        return lines;
    }
    std::wstring current;
    for (size_t i = 0; i < rest.size(); ++i) {
        const wchar_t c = rest[i];
        // Runs of line breaks yield no empty lines: "a\r\n\r\nb" gives "a" and "b".
        if (c == L'\r' || c == L'\n') {
            if (!current.empty())
                lines.push_back(std::move(current));
            // A moved-from string has no specified content, so it is cleared before the next line
            // is gathered.
            current.clear();
            if (c == L'\r' && i + 1 < rest.size() && rest[i + 1] == L'\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

// Four or more lines are reduced to two or three by joining the neighbours of the longest one,
// which itself stays unjoined. Lengths are measured on the displayed text, so markup does not
// count.
void FitBacklogLines(std::vector<std::wstring>& lines)
{
    for (std::wstring& line : lines)
        line = remove_line_markup(line);
    // Blank lines are dropped only when there are more than three lines; a shorter message keeps
    // its blank lines as spacing.
    if (lines.size() > 3) {
        std::vector<std::wstring> kept;
        for (std::wstring& line : lines)
            if (!all_spacing(displayable(line)))
                kept.push_back(std::move(line));
        lines = std::move(kept);
    }
    if (lines.size() < 4)
        return;
    size_t longest = 0, longest_length = 0;
    std::vector<size_t> lengths;
    for (size_t i = 0; i < lines.size(); ++i) {
        lengths.push_back(displayable(lines[i]).size());
        // Only a strictly longer line takes over, so the first of several equally long lines is
        // chosen.
        if (lengths[i] > longest_length || i == 0) {
            longest = i;
            longest_length = lengths[i];
        }
    }
    std::vector<std::wstring> result;
    const size_t n = lines.size();
    // Lengths 5, 9, 4, 3 keep the second line alone between the first and a join of the last two.
    // With 5, 9, 4, 9 the tie goes to the last line, and the first three are joined above it.
    if (longest == 0) {
        result = {lines[0], join(lines, 1, n)};
    } else if (lengths[n - 1] == longest_length) {
        result = {join(lines, 0, n - 1), lines[n - 1]};
    } else {
        result = {join(lines, 0, longest), lines[longest], join(lines, longest + 1, n)};
    }
    lines = std::move(result);
}

bool IsBacklogOpen();

void AddBacklogVoice(const std::wstring& voice)
{
    // Ignored while the window is open, so a replay from the backlog does not add to the current
    // record. Empty names are stored as well; the replay passes over them.
    if (!IsBacklogOpen())
        GetBacklog().current.voices.push_back(voice);
}

void SetBacklogFace(const std::wstring& face)
{
    if (!IsBacklogOpen())
        GetBacklog().current.face = face;
}

void SetBacklogName(const std::wstring& name)
{
    if (!IsBacklogOpen())
        GetBacklog().current.name = name;
}

void SetBacklogFont(const D3DFontDesc& font)
{
    if (!IsBacklogOpen())
        GetBacklog().current.font = font;
}

void AppendBacklogLine(const std::wstring& text)
{
    BacklogRecord& r = GetBacklog().current;
    if (!r.lines.empty() && (text.empty() || text[0] != L'[')) {
        const std::wstring& previous = r.lines.back();
        const size_t close = previous.rfind(L']');
        // Looks at the last closing bracket of the previous line. After "[x]one" the text "two" is
        // added as "[]two"; after "[]two" the text "three" is added unchanged, because that line
        // already holds an empty pair. Text with its own bracket and a record's first line are
        // also added as they are.
        const bool bracket_kept = close != std::wstring::npos && (close == 0 || previous[close - 1] == L'[');
        if (!bracket_kept) {
            r.lines.push_back(L"[]" + text);
            return;
        }
    }
    r.lines.push_back(text);
}

void RecordLog(const std::wstring& text, const std::wstring& name, const std::wstring& voice,
               const std::wstring& face)
{
    Backlog& backlog = GetBacklog();
    // The helpers below work on the shared current record, so the unfinished message is moved out
    // of the way and put back at the end, also when nothing was recorded.
    BacklogRecord aside = std::move(backlog.current);
    backlog.current = BacklogRecord();
    if (!IsBacklogOpen()) {
        BacklogRecord& r = backlog.current;
        r.name = name;
        r.face = face;
        AddBacklogVoice(voice);
        GetCurrentWindowFontStyle(r.font);
        add_text(r, text);
        FitBacklogLines(r.lines);
        CommitBacklogRecord();
    }
    backlog.current = std::move(aside);
}

void CommitBacklogRecord()
{
    Backlog& backlog = GetBacklog();
    BacklogRecord& r = backlog.current;
    if (!IsBacklogOpen() && !SystemFlag(kDisableRecord)) {
        // A record with no voices and nothing but spacing, or no lines at all, is not stored, even
        // if it has a name or a face.
        const bool blank =
            r.voices.empty() && std::all_of(r.lines.begin(), r.lines.end(), [](const std::wstring& l) {
                return all_spacing(l);
            });
        if (!blank) {
            // Each record is a heap object of its own, so the row pointers held by a window stay
            // valid when the list grows.
            auto stored = std::make_unique<BacklogRecord>(r);
            backlog.records.push_back(std::move(stored));
        }
    }
    // Cleared whether or not it was stored, so a message that was not recorded does not run into
    // the next one.
    clear_current(r);
}

void DumpBacklog(bool verbose)
{
    Backlog& backlog = GetBacklog();
    if (backlog.records.empty()) {
        if (verbose)
            debug_printf("<none>");
        return;
    }
    // The open window's rows, once it shows a full page of them.
    if (IsBacklogOpen() && BacklogRow(3)) {
        // Ends at the first empty row or after the last one, since BacklogRow returns null for row
        // 4.
        for (int row = 0; const BacklogRecord* record = BacklogRow(row); ++row) {
            debug_printf("<back %d>", row);
            print_record(*record);
        }
    }
    if (verbose)
        debug_printf("<new>");
    print_record(*backlog.records.back());
}

void ResetBacklog()
{
    Backlog& backlog = GetBacklog();
    // The window goes first because its rows point into the records cleared next.
    backlog.window.reset();
    backlog.records.clear();
    clear_current(backlog.current);
}
