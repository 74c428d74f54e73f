// The floor's state while a battle runs: cell lookups, explored marks for the radar, the floor
// restore from a battle backup and the debug dump.
#include <algorithm>
#include <cstring>
#include <optional>

#include "battle/floor/floor.h"

namespace tovel::stratum {

const ROGUE::SCell& implement_t::cell_at(const grid_point_t& p) const
{
    const grid_no n = grid_cell_index(p);
    // The unsigned cast rejects negative indices as well: -1 becomes 4294967295, which is not
    // below N. The second test covers a cell array shorter than N.
    if (uint32_t(n) < uint32_t(N) && size_t(n) < rogue->cells.size())
        return rogue->cells[size_t(n)];
    return ROGUE::CRogueMap::outside_cell;
}

int32_t implement_t::room_of_cell(grid_no n) const
{
    if (uint32_t(n) >= uint32_t(N) || size_t(n) >= rogue->cells.size())
        return -1;
    // Cell numbers count rooms from 1, so number 3 is room 2. Number 0 gives -1, which the
    // unsigned test below turns into the "no room" result.
    const int32_t r = rogue->cells[size_t(n)].number - 1;
    return uint32_t(r) < uint32_t(N) ? r : -1;
}

void implement_t::mark_cell(const grid_point_t& p, int32_t radius)
{
    ROGUE::SCell* c = rogue->cell_ptr(p.x, p.y);
    if (!c || grid_cell_index(p) == -1)
        return;
    // The old marks are kept to tell a new mark from a repeated one. The radar rectangle is
    // refreshed either way; only marks_dirty depends on the change.
    const uint32_t before = c->marks;
    c->marks |= ROGUE::mark_explored;
    rogue->radar_update_rect(p.x - radius, p.y - radius, p.x + radius, p.y + radius);
    if (!marks_dirty && c->marks != before)
        marks_dirty = 1;
}

void implement_t::mark_cell_index(grid_no n, int32_t radius)
{
    mark_cell(cell_index_to_point(uint32_t(n)), radius);
}

void implement_t::mark_cells(const std::vector<grid_no>& list)
{
    if (list.empty())
        return;
    // A single entry goes through mark_cell with radius 0 and returns without the full redraw that
    // ends a longer list.
    if (list.size() == 1) {
        mark_cell_index(list.front(), 0);
        return;
    }
    for (grid_no n : list) {
        if (n == -1)
            continue;
        grid_point_t p = cell_index_to_point(uint32_t(n));
        ROGUE::SCell* c = rogue->cell_ptr(p.x, p.y);
        if (!c)
            continue;
        const uint32_t before = c->marks;
        c->marks |= ROGUE::mark_explored;
        // While marks_dirty is clear, cells already explored are skipped. The first new mark sets
        // it, and from then on each valid cell updates the radar. With a list of explored, new,
        // explored, the first is skipped and the other two are updated.
        if (marks_dirty) {
            rogue->radar_update_rect(p.x, p.y, p.x, p.y);
        } else if (c->marks != before) {
            marks_dirty = 1;
            rogue->radar_update_rect(p.x, p.y, p.x, p.y);
        }
    }
    rogue->radar_redraw();
}

// Makes r the current room and reveals it on the radar, where -1 stands for no room. Repeating the
// current room does nothing. marks_dirty is raised only if the reveal changed the marks of a cell
// in the room.
void implement_t::set_current_room(int32_t r)
{
    if (r == current)
        return;
    current = r;
    // Rooms count from 0 here but from 1 in room_bounds, hence r + 1.
    auto reveal = [&] {
        int x0, y0, x1, y1;
        if (r != -1 && rogue->room_bounds(r + 1, x0, y0, x1, y1))
            rogue->radar_update_rect(x0, y0, x1, y1);
    };
    // With the flag already set there is no change left to detect, so the snapshot is skipped.
    if (marks_dirty) {
        reveal();
        return;
    }
    // The marks must be copied before reveal() runs, since the loop after it compares them with
    // the live cells. The rectangle's x1 and y1 are exclusive.
    remembered.clear();
    const grid_rect_t rect = room_rect(r);
    for (int y = rect.y0; y < rect.y1; ++y)
        for (int x = rect.x0; x < rect.x1; ++x) {
            const grid_no n = grid_cell_index(grid_point_t{x, y});
            if (n != -1)
                remembered.push_back({n, rogue->cells[size_t(n)].marks});
        }
    reveal();
    for (const auto& [n, marks] : remembered)
        if (rogue->cells[size_t(n)].marks != marks) {
            marks_dirty = 1;
            break;
        }
}

void implement_t::clear_marks()
{
    for (ROGUE::SCell& c : rogue->cells)
        c.marks = 0;
    rogue->radar_clear_mask();
    remembered.clear();
    marks_dirty = 1;
    // Forgetting the current room matters: if it stayed 4, the next set_current_room(4) would
    // return early and the room would not be revealed again.
    current = -1;
}

void implement_t::reveal_all()
{
    for (ROGUE::SCell& c : rogue->cells)
        c.marks |= ROGUE::mark_seen;
    rogue->radar_redraw();
}

namespace {

// Little-endian reads that never pass the end of the record.
class record_reader_t {
public:
    // Keeps the pointer without copying, so the record must outlive the reader. The position
    // starts at 0 and moves only after a length check, so at_ <= length_ holds throughout.
    record_reader_t(const uint8_t* data, size_t length) : data_(data), length_(length) {}
    bool skip(size_t n)
    {
        // Comparing with the bytes left, rather than testing at_ + n, avoids a sum that could wrap
        // for a huge n; the subtraction cannot go below zero.
        if (n > length_ - at_)
            return false;
        at_ += n;
        return true;
    }
    bool i32(int32_t& out)
    {
        if (4 > length_ - at_)
            return false;
        out = word_at(data_ + at_);
        at_ += 4;
        return true;
    }
    // The next n bytes, or null when fewer are left; the read moves past them.
    const uint8_t* take(size_t n)
    {
        if (n > length_ - at_)
            return nullptr;
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }
    static int32_t word_at(const uint8_t* p)
    {
        // Building the word from bytes works for any alignment and host byte order: 01 02 00 00
        // gives 513. There is no length check here, so callers must already know that four bytes
        // are present.
        return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    // Whether count records of size bytes each are still there.
    bool holds(int32_t count, size_t size) const { return count >= 0 && uint64_t(count) * size <= length_ - at_; }

private:
    const uint8_t* data_;
    size_t length_;
    size_t at_ = 0;
};

struct restored_map_t {
    int32_t tile_cols = 0, tile_rows = 0, width = 0, height = 0;
    std::vector<ROGUE::STile> tiles;
    std::vector<ROGUE::SRoom> rooms;
    std::vector<ROGUE::SCell> cells;
    std::vector<ROGUE::SRoom> room_rects;
};

bool read_rect(record_reader_t& in, ROGUE::SRoom& r)
{
    // The && chain fixes the reading order and stops at the first word that is missing.
    return in.i32(r.x) && in.i32(r.y) && in.i32(r.w) && in.i32(r.h);
}

// Parses the whole record into a new map first, so that a damaged record changes nothing.
std::optional<restored_map_t> parse_backup(const uint8_t* data, size_t length)
{
    if (!data)
        return std::nullopt;
    record_reader_t in(data, length);
    restored_map_t m;
    int32_t t = 0;
    // The first word is skipped unread; backup_map writes 0 there.
    if (!in.skip(4) || !in.i32(m.tile_cols) || !in.i32(m.tile_rows) || !in.i32(t))
        return std::nullopt;
    // Sizes are both zero or both positive: a zero width with a huge height would hold no cells
    // and still make every row walk run for ever.
    auto sizes_agree = [](int32_t a, int32_t b) { return a >= 0 && b >= 0 && (a == 0) == (b == 0); };
    // The product is taken in 64 bits, because 65536 x 65536 would wrap to 0 in 32 bits and match
    // a count of 0. The holds() test comes before the resize, so a false count cannot ask for
    // memory the record does not back.
    if (!sizes_agree(m.tile_cols, m.tile_rows) || int64_t(m.tile_cols) * m.tile_rows != t || !in.holds(t, 60))
        return std::nullopt;
    m.tiles.resize(size_t(t));
    // The memcpy below is only right while a tile is exactly fifteen words without padding.
    static_assert(sizeof(ROGUE::STile) == 15 * sizeof(int32_t));
    // Every tile's bytes are there (checked above), so each is read from its 60 bytes at once.
    for (ROGUE::STile& tile : m.tiles) {
        // A tile is fifteen 32-bit words in the record, in member order.
        const uint8_t* p = in.take(60);
        int32_t words[15];
        for (int i = 0; i < 15; ++i)
            words[i] = record_reader_t::word_at(p + 4 * i);
        std::memcpy(&tile, words, sizeof tile);
    }
    int32_t rooms = 0;
    if (!in.i32(rooms) || !in.holds(rooms, 16))
        return std::nullopt;
    m.rooms.resize(size_t(rooms));
    for (ROGUE::SRoom& r : m.rooms)
        if (!read_rect(in, r))
            return std::nullopt;
    int32_t c = 0;
    if (!in.i32(m.width) || !in.i32(m.height) || !in.i32(c))
        return std::nullopt;
    if (!sizes_agree(m.width, m.height) || int64_t(m.width) * m.height != c || !in.holds(c, 25))
        return std::nullopt;
    m.cells.resize(size_t(c));
    for (ROGUE::SCell& cell : m.cells) {
        // Cells are packed (25 bytes: tile, kind, number, floor byte, marks, 8 unused): their
        // members are read into locals, never through references into the cell. Every cell's
        // bytes are there (checked above).
        const uint8_t* p = in.take(25);
        const int32_t tile = record_reader_t::word_at(p), kind = record_reader_t::word_at(p + 4),
                      number = record_reader_t::word_at(p + 8), marks = record_reader_t::word_at(p + 13);
        cell.tile = tile;
        cell.kind = kind;
        cell.number = number;
        cell.floor = p[12];
        cell.marks = uint32_t(marks);
        // The record's last 8 bytes per cell are ignored, so a restored cell has zeros there
        // whatever was stored.
        cell.reserved[0] = cell.reserved[1] = 0;
    }
    int32_t k = 0;
    if (!in.i32(k) || !in.holds(k, 16))
        return std::nullopt;
    m.room_rects.resize(size_t(k));
    for (ROGUE::SRoom& r : m.room_rects)
        if (!read_rect(in, r))
            return std::nullopt;
    // Bytes after the last rectangle are not looked at, so a longer record is still accepted.
    return m;
}

} // namespace

bool implement_t::restore_map(const uint8_t* record, size_t length)
{
    if (!rogue)
        return false;
    // Both failure returns come before the first assignment, so false means the current map is
    // unchanged.
    std::optional<restored_map_t> parsed = parse_backup(record, length);
    if (!parsed)
        return false;
    ROGUE::CRogueMap& m = *rogue;
    m.tile_cols = parsed->tile_cols;
    m.tile_rows = parsed->tile_rows;
    m.tiles = std::move(parsed->tiles);
    m.rooms = std::move(parsed->rooms);
    m.width = parsed->width;
    m.height = parsed->height;
    m.cells = std::move(parsed->cells);
    m.room_rects = std::move(parsed->room_rects);
    // These calls come after all members are replaced, so they work on the restored map and not on
    // a mix of old and new.
    publish_size();
    m.radar_redraw();
    return true;
}

// Writes the layout parse_backup reads, so the two must change together. The length is 36 bytes
// plus 60 per tile, 16 per room, 25 per cell and 16 per room rectangle: a plain 21 by 15 floor
// gives 36 + 60 + 16 + 12500 + 16 = 12628. A map must exist, as rogue is dereferenced unchecked.
std::vector<uint8_t> implement_t::backup_map() const
{
    std::vector<uint8_t> out;
    // Low byte first, the inverse of word_at: 513 goes out as 01 02 00 00. Taking the value by
    // copy also avoids binding a reference to a member of a packed cell.
    auto put = [&](int32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    };
    const ROGUE::CRogueMap& m = *rogue;
    put(0);
    put(m.tile_cols);
    put(m.tile_rows);
    put(int32_t(m.tiles.size()));
    for (const ROGUE::STile& t : m.tiles) {
        int32_t words[15];
        std::memcpy(words, &t, sizeof words);
        for (int32_t w : words)
            put(w);
    }
    put(int32_t(m.rooms.size()));
    for (const ROGUE::SRoom& r : m.rooms) {
        put(r.x);
        put(r.y);
        put(r.w);
        put(r.h);
    }
    put(m.width);
    put(m.height);
    put(int32_t(m.cells.size()));
    for (const ROGUE::SCell& c : m.cells) {
        put(c.tile);
        put(c.kind);
        put(c.number);
        // The floor member takes a single byte, which is why the marks that follow start at offset
        // 13 of the cell.
        out.push_back(c.floor);
        put(int32_t(c.marks));
        put(c.reserved[0]);
        put(c.reserved[1]);
    }
    put(int32_t(m.room_rects.size()));
    for (const ROGUE::SRoom& r : m.room_rects) {
        put(r.x);
        put(r.y);
        put(r.w);
        put(r.h);
    }
    return out;
}

std::string implement_t::dump_floor()
{
    std::string out = rogue->Dump();
    char line[64];
    snprintf(line, sizeof line, "grid %d x %d\n", int(W), int(H));
    out += line;
    for (int y = 0; y < H; ++y) {
        std::string row(8, ' ');
        for (int x = 0; x < W; ++x) {
            const ROGUE::SCell& c = rogue->cell(x, y);
            // The order of the tests decides the symbol: rock first, then numbered rooms, then
            // other cells with floor as a blank, and X for the rest. Room numbers are printed from
            // 0, so number 11 prints as "10" and pushes the rest of its row one column right.
            if (c.kind == ROGUE::cell_rock)
                row += '#';
            else if (c.kind == ROGUE::cell_room && c.number >= 1)
                row += std::to_string(c.number - 1);
            else if (c.floor)
                row += ' ';
            else
                row += 'X';
        }
        out += row + "\n";
    }
    return out;
}

} // namespace tovel::stratum
