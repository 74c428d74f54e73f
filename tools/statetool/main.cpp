// statetool: the modders' view of the game-data chunk of a save.
//
//   statetool make IN.json OUT   builds a chunk from the parts described in IN.json with the
//                                game's own setters and encoder
//   statetool print IN           restores the chunk with the game's decoder and prints the same
//                                JSON; a refused chunk prints "refused: <file>" and exits 1; a
//                                running battle the save carries is printed under "battle"
//
// The JSON names the parts by their chunk keys; every part is printed, absent records
// ("status", "dungeon") are left out. Ids may be numbers or texts in C notation ("0x21000010");
// 64-bit values are texts. Item records are looked up in the data folder given by
// STATETOOL_DATA (none: items carry no record).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/dungeon_record.h"
#include "data/file_loading.h"
#include "data/game_data_chunk.h"
#include "tools/statetool/battle_json.h"
#include "tools/statetool/state_json.h"

namespace {

using nlohmann::ordered_json;
using namespace tovel::data;

std::vector<uint8_t> read_file(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the input file");
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int usage()
{
    std::fputs("usage: statetool make IN.json OUT | statetool print IN\n", stderr);
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return usage();
    if (const char* data = std::getenv("STATETOOL_DATA")) {
        std::string folder(data);
        set_data_folder(std::wstring(folder.begin(), folder.end()));
    }
    // The post-load stir reads the clock; the tool prints what the file holds.
    set_dungeon_clock([] { return 0.0; });
    std::wstring command = argv[1];
    try {
        if (command == L"make" && argc == 4) {
            std::vector<uint8_t> text = read_file(argv[2]);
            ordered_json j = ordered_json::parse(text.begin(), text.end());
            statetool::make_state_json(j);
            std::vector<uint8_t> image;
            encode_game_data(image);
            std::ofstream out(std::filesystem::path(argv[3]), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
            return out ? 0 : 1;
        }
        if (command == L"print" && argc == 3) {
            std::vector<uint8_t> bytes = read_file(argv[2]);
            if (!decode_game_data(bytes.data(), bytes.size())) {
                std::printf("refused: %ls\n", argv[2]);
                return 1;
            }
            ordered_json printed = statetool::print_state_json();
            if (!battle_resume_image().empty())
                printed["battle"] = statetool::battle_json(battle_resume_image());
            std::printf("%s\n", printed.dump(1).c_str());
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "statetool: %s\n", e.what());
        return 1;
    }
    return usage();
}
