// The battle's developer reports in the debug log: the one-line header every console word
// writes (floor, style, difficulty and turn counters), the floor line inside it, the full battle
// dump of the console word "log" (party items, every unit and floor object, the floor grid, the
// floor's drop tables and the battle log), the orders in which the dump lists units and objects,
// and the three cursor texts of the engine's debug overlay.
//
// Every number is written the classic "C" way (no digit grouping). The dump is built in a report
// stream and reaches the log in blocks of about 16 K characters, each ending at a line end; the
// blocks are dropped while the debug log is switched off. Nothing here is shown on the screen.
// Game thread only; no state is kept between reports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace tovel::battle::unit {
class unit_t;
class object_t;
} // namespace tovel::battle::unit

namespace tovel::battle {

class system_t;
class console_view_t;

// Writes CR LF and flushes; the debug log stream passes the flushed line on.
std::wostream& write_crlf_flush(std::wostream& out);

// "[label TAB]serial:S floor:N level:L type:NAME[:flags]" of a floor word (number in the low 16
// bits, the type word in the high 16: its low byte the kind, 0x400 no_rest, 0x1000 pre_rest,
// 0x200 pre_boss, 0x100 last, 0x800 all_last).
void write_floor_line(std::wostream& out, const char* label, int32_t serial, int32_t level, uint32_t floor_word);

// The header line of a console word with its title, as text and written to the debug log.
std::wstring report_header_text(system_t& battle, const char* title);
void write_report_header(system_t& battle, const char* title);

// The stream the dump is built in. Flushed text goes to `out` (the debug output while the debug
// log is on, unless another is given).
class report_stream_t {
public:
    using sink_t = std::function<void(const std::wstring& block)>;
    explicit report_stream_t(sink_t out = {});
    ~report_stream_t();
    report_stream_t(const report_stream_t&) = delete;
    report_stream_t& operator=(const report_stream_t&) = delete;

    std::wostringstream& text() { return text_; }
    // CR LF; past 16383 characters the stream is flushed.
    void line_end();
    void flush();
    // Remembers where the next wrapped list starts.
    void mark_line_start();
    // A blank and the name (nothing for an empty name); past 150 characters since the line start
    // the line ends and a new line start is taken.
    void write_wrapped_name(const std::wstring& name);

private:
    void reset_stream();
    std::wostringstream text_;
    sink_t out_;
    std::streamoff line_start_ = 0;
};

// " L:+3-1": nothing when both values are 0 as whole numbers. Each value is nudged one step
// away from 0 before it is truncated, so 2.9999999999999996 counts as 3.
void write_stat_pair(std::wostream& out, wchar_t letter, double a, double b);
// The whole number the stat pair writes for a value.
int32_t stat_pair_value(double value);

// The dump's orders: the player, the companions without the devil flag by order number, the
// other units by row id, then the devil companions; objects by row id, items by their entries
// and texts, then by serial.
bool report_unit_less(system_t& battle, const unit::unit_t& a, const unit::unit_t& b);
bool object_report_less(const unit::object_t& a, const unit::object_t& b);

// The body of the console word "log" (after its header). The view (may be null) writes the
// battle log.
void write_battle_dump(system_t& battle, console_view_t* view, report_stream_t::sink_t out = {});

// What the cursor texts read of the main object's cursor record.
struct cursor_report_t {
    bool on_screen = false;     // the record's first screen flag
    bool near_screen = false;   // its second screen flag
    float world[3] = {0, 0, 0}; // the cursor's world position
    float screen[2] = {0, 0};   // its screen position
    float ground[2] = {0, 0};   // the ground point in floor units (NaN unknown)
    float offset[2] = {0, 0};   // from the player to the point
    float angle = 0.0f;         // radians; NaN none
    int32_t cell[2] = {INT32_MIN, INT32_MIN};
    int32_t cell_offset[2] = {0, 0};
    int32_t direction = -1;
};
// The route the floor finds between two cell numbers, for the console word "route": its cells as
// points "(x,y)", joined by ", " (empty when there is no route, a cell is off the floor, or the
// battle has no floor).
std::wstring route_text(system_t& battle, int32_t from, int32_t to);

std::wstring cursor_screen_text(const cursor_report_t& cursor);
std::wstring cursor_point_text(const cursor_report_t& cursor);
std::wstring cursor_cell_text(system_t& battle, const cursor_report_t& cursor);

} // namespace tovel::battle
