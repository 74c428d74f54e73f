// Fixtures of the floor tests: hand-drawn floors, table files in a scratch folder.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "battle/floor/floor.h"
#include "data/file_loading.h"
#include "tests/data/data_test_support.h"

namespace floor_test {

using namespace tovel::stratum;

// A floor drawn as text: '#' rock, '.' passage, digits room cells (room number = digit). Tiles:
// one per room in a row, each with the open sides and tips given.
struct drawn_tile_t {
    int32_t type;
    int32_t number;
    int32_t sides[4];
    int32_t tips[4][2];
};

inline void fill_drawn(ROGUE::CRogueMap& map, const std::vector<std::string>& rows,
                       const std::vector<drawn_tile_t>& tiles)
{
    map.height = int32_t(rows.size());
    map.width = int32_t(rows[0].size());
    map.cells.clear();
    int rooms = 0;
    for (const std::string& row : rows)
        for (char ch : row) {
            ROGUE::SCell c;
            if (ch == '.') {
                c = {0, ROGUE::cell_passage, -1, 1, 0, {0, 0}};
            } else if (ch >= '1' && ch <= '9') {
                c = {0, ROGUE::cell_room, ch - '0', 1, 0, {0, 0}};
                rooms = std::max(rooms, ch - '0');
            }
            map.cells.push_back(c);
        }
    map.tile_cols = int32_t(tiles.size());
    map.tile_rows = 1;
    map.tiles.clear();
    for (const drawn_tile_t& d : tiles) {
        ROGUE::STile t;
        t.type = d.type;
        t.number = d.number;
        std::memcpy(t.sides, d.sides, sizeof t.sides);
        std::memcpy(t.tips, d.tips, sizeof t.tips);
        map.tiles.push_back(t);
    }
    map.rooms.clear();
    for (int r = 0; r < rooms; ++r)
        map.rooms.push_back({r, 0, 1, 1});
    map.room_rects.assign(size_t(rooms), {});
}

// Two rooms joined by one corridor of four passage cells (x 4-7 on row 2).
inline map_fill_t two_rooms()
{
    return [](ROGUE::CRogueMap& map) {
        fill_drawn(map,
                   {"############", "#111####222#", "#111....222#", "#111####222#", "############"},
                   {{ROGUE::tile_room, 1, {9, 9, 3, 9}, {{-1, -1}, {-1, -1}, {4, 2}, {-1, -1}}},
                    {ROGUE::tile_room, 2, {3, 9, 9, 9}, {{7, 2}, {-1, -1}, {-1, -1}, {-1, -1}}}});
    };
}

// Writes an FLD0 table of records into folder\name.dat.
template <typename T>
void write_table(const std::wstring& folder, const wchar_t* name, const std::vector<T>& records)
{
    data_test::bytes_t bytes;
    for (const T& r : records)
        data_test::put_record(bytes, r);
    data_test::write_file(folder + L"\\" + name + L".dat", data_test::fld0(bytes));
}

// Points the data tables at a scratch folder for the life of the object.
class table_folder {
public:
    explicit table_folder(const std::wstring& name) : folder_(marovel::test::scratch_folder(name))
    {
        tovel::data::set_data_folder(folder_);
        reset();
    }
    ~table_folder()
    {
        tovel::data::reset_data_folder();
        reset();
    }
    const std::wstring& path() const { return folder_; }
    void reset()
    {
        tables::btRoom.reset();
        tables::btField.reset();
    }

private:
    std::wstring folder_;
};

} // namespace floor_test
