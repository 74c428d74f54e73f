// cursortool: writes the game's cursor table and draws its cursor sheets.
//   cursortool TABLE.json OUT_TABLE.dat OUT_FOLDER
// Each image of the JSON gets one 360-byte record in the table; a picture name also gets a PNG
// sheet in OUT_FOLDER: one column a cursor shape, one row an animation frame, each cell an arrow
// in the shape's colour.
#include <nlohmann/json.hpp>

#include "tools/common/write_png.h"
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Stores v low byte first at a fixed place, so 32 becomes 20 00 00 00. Nothing checks the range:
// at + 4 must not pass the end of b.
void put32(std::vector<std::uint8_t>& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = std::uint8_t(v >> (8 * i));
}

std::wstring widen(const std::string& s)
{
    // The length is passed explicitly, so no terminator is counted; an empty text gives n = 0 and
    // an empty result.
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), w.data(), n);
    return w;
}

// An arrow whose tip is the cell's top-left corner: inside when below the diagonal and within
// the arrow's length.
bool in_arrow(int x, int y, int size)
{
    // With size 32 the arrow is 24 rows long. Row 10 is filled up to x = 6 by the first width
    // test; row 20 reaches x = 17, because the second one adds the tail below half the length.
    int len = size * 3 / 4;
    if (y >= len || x > y)
        return false;
    if (x < y / 2 + 2)
        return true;
    return x - y / 2 < len / 3 && y > len / 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: cursortool TABLE.json OUT_TABLE.dat OUT_FOLDER\n");
        return 2;
    }
    nlohmann::json doc;
    try {
        std::ifstream in(argv[1]);
        // A file that cannot be opened also ends in the catch, since parsing a failed stream
        // throws.
        doc = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cursortool: %ls: %s\n", argv[1], e.what());
        return 1;
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::vector<std::uint8_t> table;
    for (const auto& image : doc.at("images")) {
        std::vector<std::uint8_t> r(360, 0);
        std::wstring picture = widen(image.value("picture", std::string()));
        // Stops at 31 UTF-16 units, so bytes 62 and 63 stay 0 as the terminator.
        for (size_t i = 0; i < picture.size() && i < 31; ++i) {
            r[2 * i] = std::uint8_t(picture[i] & 0xFF);
            r[2 * i + 1] = std::uint8_t(picture[i] >> 8);
        }
        int kind = image.value("kind", 0);
        r[64] = std::uint8_t(kind & 0xFF);
        r[65] = std::uint8_t((kind >> 8) & 0xFF);
        int cell = image.value("cell", 32);
        put32(r, 96, std::uint32_t(cell));
        put32(r, 100, std::uint32_t(cell));
        const auto& shapes = image.at("shapes");
        int rows = 1;
        // Sixteen pairs of 8 bytes fill 104 to 231 and sixteen more fill 232 to 359, the record's
        // end, so a 17th shape would write outside r. Shape 3 uses 128, 132, 256 and 260.
        for (size_t s = 0; s < shapes.size() && s < 16; ++s) {
            const auto& shape = shapes[s];
            put32(r, 104 + 8 * s, shape.value("hot_x", 0));
            put32(r, 108 + 8 * s, shape.value("hot_y", 0));
            int frames = shape.value("frames", 1);
            put32(r, 232 + 8 * s, std::uint32_t(frames));
            put32(r, 236 + 8 * s, shape.value("interval", 0u));
            rows = std::max(rows, frames);
        }
        table.insert(table.end(), r.begin(), r.end());
        // The record is already in the table here; this skips only the drawing and writing of the
        // sheet.
        if (picture.empty() || kind == 42)
            continue;
        int columns = int(shapes.size());
        int width = columns * cell, height = rows * cell;
        std::vector<std::uint32_t> pixels(size_t(width * height), 0);
        for (int c = 0; c < columns; ++c) {
            std::uint32_t colour = shapes[size_t(c)].value("colour", 0xFFFFFFFFu);
            for (int row = 0; row < rows; ++row) {
                for (int y = 0; y < cell; ++y) {
                    for (int x = 0; x < cell; ++x) {
                        if (!in_arrow(x - row, y, cell))
                            continue;
                        // Neighbours are judged by the formula, not by pixels already drawn, so
                        // the drawing order has no effect and coordinates outside the cell never
                        // become an index.
                        bool edge = !in_arrow(x - row - 1, y, cell) || !in_arrow(x - row + 1, y, cell) ||
                                    !in_arrow(x - row, y - 1, cell) || !in_arrow(x - row, y + 1, cell);
                        // With cell 32 and three columns, row 1, c 2, y 5, x 4 is (32 + 5) * 96 +
                        // 64 + 4 = 3620.
                        pixels[size_t((row * cell + y) * width + c * cell + x)] = edge ? 0xFF000000u : colour;
                    }
                }
            }
        }
        std::wstring path = std::wstring(argv[3]) + L"\\" + picture + L".png";
        if (!tools::write_png(path, width, height, pixels)) {
            std::fprintf(stderr, "cursortool: cannot write %ls\n", path.c_str());
            return 1;
        }
    }
    // Written last, so a sheet that fails ends the run before the table is touched.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(table.data()), std::streamsize(table.size()));
    if (!out) {
        std::fprintf(stderr, "cursortool: cannot write %ls\n", argv[2]);
        return 1;
    }
    return 0;
}
