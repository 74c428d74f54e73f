// The report header, the floor line, the report stream with its stat pairs and wrapped lists,
// and the cursor texts.
#include "battle/system/report.h"

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

#include "battle/floor/floor.h"
#include "battle/floor/grid_types.h"
#include "battle/system/system.h"
#include "data/btText.h"
#include "data/dungeon.h"
#include "data/info_records.h"
#include "foundation/log/debug_log.h"
#include "input_audio/input/key_config.h"

namespace tovel::battle {

namespace {

// Both limits count wide characters of the text held and are compared with >, so exactly 16383 or
// 150 still passes.
constexpr std::streamoff flush_threshold = 16383;
constexpr std::streamoff wrap_width = 150;

// The current locale with the "C" numbers: no digit grouping.
std::locale report_stream_locale()
{
    return std::locale(std::locale(), std::locale::classic(), std::locale::numeric);
}

// Gives null for kinds past 5, which write_floor_line then prints as a number in brackets.
const wchar_t* floor_kind_name(uint32_t kind)
{
    static const wchar_t* const names[] = {L"normal", L"monster", L"rest", L"boss", L"event", L"rescue"};
    return kind < std::size(names) ? names[kind] : nullptr;
}

std::wstring widen(const std::string& text)
{
    // Each char becomes one wide character without decoding, so this suits plain ASCII labels.
    return std::wstring(text.begin(), text.end());
}

// The cell index of a floor point: -1 outside the floor.
int32_t floor_cell(int64_t x, int64_t y)
{
    const int64_t w = stratum::floor_grid_width, h = stratum::floor_grid_height;
    if (x < 0 || y < 0 || x >= w || y >= h)
        return -1;
    // Cells are numbered row by row, and the 64-bit arguments let far-off points be compared with
    // the bounds before they are narrowed.
    return int32_t(x + y * w);
}

void write_turns(std::wostream& out, system_t& battle)
{
    out << L" turn:pc" << uint32_t(battle.pc_turns) << L":ex" << uint32_t(battle.ex_turns) << L":en"
        << uint32_t(battle.en_turns);
    if (battle.tw_turns != 0)
        out << L":tw" << uint32_t(battle.tw_turns);
}

} // namespace

// The signature also lets it be streamed as a manipulator, like std::endl.
std::wostream& write_crlf_flush(std::wostream& out)
{
    out << L"\r\n";
    out.flush();
    return out;
}

void write_floor_line(std::wostream& out, const char* label, int32_t serial, int32_t level, uint32_t floor_word)
{
    // The locale stays on the caller's stream, so the numbers report_header_text adds afterwards
    // are ungrouped too.
    out.imbue(report_stream_locale());
    if (label)
        out << widen(label) << L'\t';
    out << L"serial:" << serial << L" floor:" << uint16_t(floor_word & 0xFFFF) << L" level:" << level;
    // The low half is the floor number; the high half holds the kind in its low byte and flags
    // above it. 0x0203000C prints floor 12, kind 3 (boss) and, for bit 0x200, the suffix
    // ":pre_boss".
    const uint32_t type_word = floor_word >> 16;
    const uint32_t kind = type_word & 0xFF;
    out << L" type:";
    if (const wchar_t* name = floor_kind_name(kind))
        out << name;
    else
        out << L"(" << kind << L")";
    // Several flags can be set at once, and their suffixes come out in this table's order, not by
    // bit value: 0x1100 gives ":pre_rest:last".
    static const std::pair<uint32_t, const wchar_t*> suffixes[] = {
        {0x400, L":no_rest"}, {0x1000, L":pre_rest"}, {0x200, L":pre_boss"}, {0x100, L":last"}, {0x800, L":all_last"}};
    for (const auto& [bit, suffix] : suffixes)
        if (type_word & bit)
            out << suffix;
}

std::wstring report_header_text(system_t& battle, const char* title)
{
    std::wostringstream line;
    const floor_info_t& floor = battle.floor_info;
    write_floor_line(line, title, floor.floor_id, floor.depth, floor.number_and_type);
    line << L" style:" << widen(data::dungeon_kind_name(floor.mode).c_str());
    if (const info::floorinf_t* row = battle.item_floor_record())
        line << L" item:" << row->id;
    if (const info::floorinf_t* row = battle.stop_floor_record())
        line << L" trap:" << row->id;
    const data::dungeon_globals_t& dungeon = data::dungeon_globals();
    if (dungeon.maze_rank > 0) {
        line << L" maze_like:" << dungeon.maze_rank;
        if (dungeon.floor_argument != 0)
            line << L":" << dungeon.floor_argument;
    }
    // The label is written even when there is no difficulty or no text for it; the turn counts
    // then follow it directly.
    line << L" difficulty:";
    if (battle.difficulty)
        if (const data::battle_text_entry_t* text = data::get_battle_text(10, uint32_t(battle.difficulty->id)))
            line << data::battle_text_wide(text).c_str();
    write_turns(line, battle);
    return line.str();
}

void write_report_header(system_t& battle, const char* title)
{
    // The header is formatted in a stream of its own, so the log stream's locale is left alone.
    std::wostream& log = LOG::get_logstream();
    log << report_header_text(battle, title);
    write_crlf_flush(log);
}

// ---- the report stream

report_stream_t::report_stream_t(sink_t out) : out_(std::move(out))
{
    // An empty sink is replaced so that flush can call out_ without a check. The log switch is
    // read for each block, so a change takes effect at the next flush.
    if (!out_)
        out_ = [](const std::wstring& block) {
            if (DebugLogEnabled.load() != 0)
                debug_output_w(block.c_str(), false);
        };
    reset_stream();
}

// Text still held is dropped here, so the last flush is up to the caller.
report_stream_t::~report_stream_t() = default;

void report_stream_t::reset_stream()
{
    // Replacing the string does not reset the stream's error flags, hence the separate clear.
    // Positions start again at 0, and the line start has to follow them.
    text_.str(std::wstring());
    text_.clear();
    text_.imbue(report_stream_locale());
    line_start_ = 0;
}

void report_stream_t::line_end()
{
    text_ << L"\r\n";
    // The size is tested only after a complete line, so a block handed over from here does not end
    // in the middle of one.
    if (std::streamoff(text_.tellp()) > flush_threshold)
        flush();
}

void report_stream_t::flush()
{
    // An empty block never reaches the sink. The reset comes after the call, so the text stays
    // held if the sink throws.
    const std::wstring block = text_.str();
    if (!block.empty())
        out_(block);
    reset_stream();
}

// Call this before writing a list of names; otherwise the width is measured from an older mark or
// from the start of the block.
void report_stream_t::mark_line_start()
{
    line_start_ = text_.tellp();
}

void report_stream_t::write_wrapped_name(const std::wstring& name)
{
    if (name.empty())
        return;
    text_ << L' ' << name;
    // The test follows the write, so a name is never split and a line may run past the width by
    // its last name. With the mark at 1000, position 1150 stays on the line and 1151 ends it.
    if (std::streamoff(text_.tellp()) - line_start_ > wrap_width) {
        line_end();
        // The mark must come after line_end, which may flush and restart the positions at 0.
        mark_line_start();
    }
}

// Cuts toward 0 after the nudge: 2.9999999999999996 counts as 3, 2.5 as 2 and -0.5 as 0. NaN
// counts as 0.
int32_t stat_pair_value(double value)
{
    if (std::isnan(value) || value == 0.0)
        return 0;
    // One step away from 0 first, so that a sum that fell just short of a whole number counts.
    const double nudged = std::nextafter(value, value > 0 ? HUGE_VAL : -HUGE_VAL);
    // Values beyond the int32_t range, infinities included, are clamped first because converting
    // them would be undefined.
    if (nudged >= 2147483647.0)
        return INT32_MAX;
    if (nudged <= -2147483648.0)
        return INT32_MIN;
    return int32_t(std::trunc(nudged));
}

void write_stat_pair(std::wostream& out, wchar_t letter, double a, double b)
{
    const int32_t x = stat_pair_value(a), y = stat_pair_value(b);
    // The pair is left out only if both parts come to 0. Otherwise both are written, each with a
    // sign: 3.0 and -1.5 give "+3-1", 3.0 and 0.2 give "+3+0".
    if (x == 0 && y == 0)
        return;
    out << L' ' << letter << L':';
    for (const int32_t v : {x, y}) {
        if (v >= 0)
            out << L'+';
        out << v;
    }
}

std::wstring route_text(system_t& battle, int32_t from, int32_t to)
{
    const stratum::implement_t* floor = battle.floor_view.floor;
    const int32_t cells = int32_t(stratum::floor_grid_width * stratum::floor_grid_height);
    // No loaded floor or an index outside the grid gives an empty text, the same result as a route
    // without nodes.
    if (!floor || from < 0 || to < 0 || from >= cells || to >= cells)
        return {};
    const stratum::route_t route = floor->find_route(from, to, {});
    std::wostringstream text;
    text.imbue(std::locale::classic());
    for (size_t i = 0; i < route.nodes.size(); ++i) {
        const stratum::grid_point_t p = stratum::cell_index_to_point(uint32_t(route.nodes[i]));
        text << (i == 0 ? L"" : L", ") << L"(" << p.x << L"," << p.y << L")";
    }
    return text.str();
}

// ---- the cursor texts

std::wstring cursor_screen_text(const cursor_report_t& c)
{
    std::wostringstream out;
    out.imbue(report_stream_locale());
    // Only the capitals tell the first two cases apart: "On Screen" is for on_screen, "on screen"
    // for near_screen alone.
    out << (c.on_screen ? L"On Screen" : c.near_screen ? L"on screen" : L"OffScreen");
    out << L" world(" << c.world[0] << L"," << c.world[1] << L"," << c.world[2] << L")";
    out << L" screen(" << c.screen[0] << L"," << c.screen[1] << L")";
    return out.str();
}

std::wstring cursor_point_text(const cursor_report_t& c)
{
    std::wostringstream out;
    out.imbue(report_stream_locale());
    // The grid figures are the internal ones less 2, so internal 5 shows as grid 3. The cell index
    // below is taken from the unshifted values.
    auto shown = [](float v) { return std::isnan(v) ? v : v - 2.0f; };
    out << L"grid(" << shown(c.ground[0]) << L"," << shown(c.ground[1]) << L")";
    int32_t cell = -1;
    // NaN has no integer conversion, so such a point keeps cell -1. Under the default rounding
    // mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    if (!std::isnan(c.ground[0]) && !std::isnan(c.ground[1]))
        cell = floor_cell(int64_t(std::nearbyint(double(c.ground[0]))), int64_t(std::nearbyint(double(c.ground[1]))));
    out << L" internal(" << c.ground[0] << L"," << c.ground[1] << L":" << cell << L")";
    out << L" offset(" << c.offset[0] << L"," << c.offset[1] << L")";
    // The factor turns radians into degrees.
    out << L" dir(" << c.angle * 57.29578f << L")";
    return out.str();
}

std::wstring cursor_cell_text(system_t& battle, const cursor_report_t& c)
{
    std::wostringstream out;
    out.imbue(report_stream_locale());
    // INT32_MIN is shown unshifted. Widening to 64 bits keeps the subtraction from overflowing for
    // values just above it.
    auto shown = [](int32_t v) { return v == INT32_MIN ? int64_t(v) : int64_t(v) - 2; };
    out << L"grid(" << shown(c.cell[0]) << L"," << shown(c.cell[1]) << L")";
    out << L" internal(" << c.cell[0] << L"," << c.cell[1] << L":" << floor_cell(c.cell[0], c.cell[1]) << L")";
    out << L" offset(" << c.cell_offset[0] << L"," << c.cell_offset[1] << L")";
    out << L" dir(" << widen(data::direction_name(c.direction)) << L")";
    // The order here is en, pc, ex, unlike the pc, ex, en of write_turns; a nonzero tw count
    // follows after a dash.
    out << L" turn(" << uint32_t(battle.en_turns) << L":" << uint32_t(battle.pc_turns) << L":"
        << uint32_t(battle.ex_turns);
    if (battle.tw_turns != 0)
        out << L"-" << uint32_t(battle.tw_turns);
    out << L")";
    return out.str();
}

} // namespace tovel::battle
