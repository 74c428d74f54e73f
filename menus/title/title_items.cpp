// Definition and animation records of the title items, and the walk of a record's cells.
#include "menus/title/title_items.h"

#include "menus/title/title_local.h"

namespace tovel::title {

using detail::read_f32;
using detail::read_i32;
using detail::read_text;

// Turns raw title records into structs and expands a grid record into its cells. Parsing copies
// fields from fixed offsets without checking their values, so WalkCells deals with bad counts
// itself; it learns about title names only through the callback it is given. The source rectangles
// it returns are not yet reduced to the picture, which WrapSource does once the picture's size is
// known. Nothing here keeps state between calls.
std::vector<DefinitionRecord> ParseDefinitionRecords(const uint8_t* data, size_t size)
{
    std::vector<DefinitionRecord> records;
    if (!data)
        return records;
    // The bound asks for a whole record, so the fixed offsets below stay inside the data: 600
    // bytes give records at 0 and 252, and the last 96 bytes are left.
    for (size_t at = 0; at + kDefinitionRecordSize <= size; at += kDefinitionRecordSize) {
        const uint8_t* p = data + at;
        DefinitionRecord r;
        r.item_id = read_i32(p);
        for (int look = 0; look < 3; ++look)
            r.pictures[look] = read_text(p + 4 + 32 * look, 32);
        r.layer = read_i32(p + 100);
        r.flags = read_i32(p + 104);
        r.columns = read_i32(p + 108);
        r.rows = read_i32(p + 112);
        r.max_cells = read_i32(p + 116);
        r.arrangement = read_i32(p + 120);
        r.cell_width = read_i32(p + 124);
        r.cell_height = read_i32(p + 128);
        r.step_x = read_i32(p + 132);
        r.step_y = read_i32(p + 136);
        r.x0 = read_i32(p + 140);
        r.y0 = read_i32(p + 144);
        for (int look = 0; look < 3; ++look) {
            r.source_x[look] = read_i32(p + 148 + 8 * look);
            r.source_y[look] = read_i32(p + 152 + 8 * look);
        }
        r.script = read_text(p + 172, 32);
        r.label = read_text(p + 204, 32);
        r.first_index = read_i32(p + 236);
        r.first_second = read_i32(p + 240);
        r.mode = read_i32(p + 244);
        r.page_filter = read_i32(p + 248);
        records.push_back(std::move(r));
    }
    return records;
}

bool PageAdmits(int32_t page_filter, int32_t page)
{
    // 0 shows the record on every page, 3 on page 3 alone, and -3 on every page but 3, which
    // includes page -1.
    if (page_filter == 0)
        return true;
    if (page_filter > 0)
        return page == page_filter;
    // Negated in 64 bits because the lowest 32-bit value has no positive counterpart.
    return page != -int64_t(page_filter);
}

namespace {

// Wraps like the 32-bit arithmetic of the data's own tools instead of overflowing.
int32_t wrap32(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

IntRect grid_rect(int32_t x0, int32_t y0, int32_t column, int32_t row, int32_t step_x, int32_t step_y,
                  int32_t width, int32_t height)
{
    IntRect r;
    r.left = wrap32(int64_t(x0) + int64_t(column) * step_x);
    r.top = wrap32(int64_t(y0) + int64_t(row) * step_y);
    r.right = wrap32(int64_t(r.left) + width);
    r.bottom = wrap32(int64_t(r.top) + height);
    return r;
}

}  // namespace

std::vector<Cell> WalkCells(const DefinitionRecord& record, int32_t page, NameStateFn name_state,
                            const void* context)
{
    std::vector<Cell> cells;
    // Also keeps the divisions by columns and rows below from dividing by zero.
    if (record.columns <= 0 || record.rows <= 0 || record.max_cells <= 0)
        return cells;
    int64_t grid = int64_t(record.columns) * record.rows;
    // max_cells limits the cells visited, not those admitted: a 4 x 3 grid with max_cells 6 looks
    // at the first six, and may return fewer.
    int64_t walk_count = grid < record.max_cells ? grid : record.max_cells;
    // A damaged record must not walk billions of cells: no title screen holds more than this.
    if (walk_count > kMaxCellsPerRecord)
        walk_count = kMaxCellsPerRecord;
    int32_t running = record.first_index;
    int32_t running_second = record.first_second;
    for (int64_t k = 0; k < walk_count; ++k) {
        int32_t column, row;
        // With 4 columns and 3 rows, k = 5 lands in column 1, row 1 under arrangement 1 (row by
        // row) and in column 1, row 2 under arrangement 2 (column by column). Arrangement 3 runs
        // down the diagonal; other values stack the cells on the origin.
        if (record.arrangement == 1) {
            column = int32_t(k % record.columns);
            row = int32_t(k / record.columns);
        } else if (record.arrangement == 2) {
            column = int32_t(k / record.rows);
            row = int32_t(k % record.rows);
        } else if (record.arrangement == 3) {
            column = row = int32_t(k);
        } else {
            column = row = 0;
        }
        int32_t name_index = (page == 0 || record.first_index == -1) ? -1 : running;
        bool admitted = true;
        if (record.mode != -1) {
            int state = name_state ? name_state(context, name_index) : -1;
            // Only the low bytes count. Mode 2 keeps seen names and mode 1 unseen ones; a state of
            // -1 becomes 255, so neither takes it.
            admitted = (state & 0xFF) == (record.mode & 0xFF);
        }
        if (admitted) {
            Cell cell;
            cell.column = column;
            cell.row = row;
            cell.rect = grid_rect(record.x0, record.y0, column, row, record.step_x, record.step_y,
                                  record.cell_width, record.cell_height);
            // Source cells advance by the cell size, not by step_x and step_y, so gaps on the
            // screen need no gaps in the picture.
            for (int look = 0; look < 3; ++look)
                cell.source[look] = grid_rect(record.source_x[look], record.source_y[look], column, row,
                                              record.cell_width, record.cell_height, record.cell_width,
                                              record.cell_height);
            cell.value = record.mode == 1 ? -1 : running;
            cell.second_value = running_second;
            cell.name_index = name_index;
            cell.balloon_index = record.mode == -1 ? -1 : name_index;
            cells.push_back(cell);
        }
        // Refused cells count too, so the third cell of a record starting at 10 has 12 whatever
        // was refused before it. -1 means none and must not advance to 0, a real index.
        if (running != -1)
            running = wrap32(int64_t(running) + 1);
        if (running_second != -1)
            running_second = wrap32(int64_t(running_second) + 1);
    }
    return cells;
}

IntRect WrapSource(const IntRect& source, int32_t picture_width, int32_t picture_height)
{
    IntRect wrapped = source;
    // The size is taken before the origin moves and kept: in a picture 256 wide, 300 to 364
    // becomes 44 to 108. The right edge itself is not reduced, so it may pass the picture's edge.
    int32_t width = int32_t(uint32_t(source.right) - uint32_t(source.left));
    int32_t height = int32_t(uint32_t(source.bottom) - uint32_t(source.top));
    wrapped.left = picture_width > 0 ? source.left % picture_width : 0;
    wrapped.top = picture_height > 0 ? source.top % picture_height : 0;
    wrapped.right = int32_t(uint32_t(wrapped.left) + uint32_t(width));
    wrapped.bottom = int32_t(uint32_t(wrapped.top) + uint32_t(height));
    return wrapped;
}

std::vector<AnimationRecord> ParseAnimationRecords(const uint8_t* data, size_t size)
{
    std::vector<AnimationRecord> records;
    if (!data)
        return records;
    // Type and curve ids pass through unchecked, and time starts at the file's value, not at 0.
    for (size_t at = 0; at + kAnimationRecordSize <= size; at += kAnimationRecordSize) {
        const uint8_t* p = data + at;
        AnimationRecord r;
        r.item_id = read_i32(p);
        r.looks = read_i32(p + 4);
        r.start = read_f32(p + 8);
        r.duration = read_f32(p + 12);
        r.time = read_f32(p + 16);
        r.type = read_i32(p + 20);
        r.curve = read_i32(p + 24);
        r.reverse = read_i32(p + 28);
        r.a = read_f32(p + 32);
        r.b = read_f32(p + 36);
        r.c = read_f32(p + 40);
        r.d = read_f32(p + 44);
        records.push_back(r);
    }
    return records;
}

}  // namespace tovel::title
