// savetool: the modders' view of the game's save files.
//
//   savetool make IN.json OUT.dat [--v5]   writes a save file through the game's own writer
//   savetool print IN.dat                  prints what a save file holds as JSON; a file the game
//                                          would not load prints "refused: <file>: <reason>" and
//                                          exits 1; the game data shows as statetool prints it
//                                          (item records from the data folder STATETOOL_DATA)
//   savetool scan DIR                      the slot table as the game sees DIR (save001.dat for
//                                          slot 0 ... save111.dat for the interrupt slot)
//   savetool thumb make | print            thumbnails (tools/savetool/thumb.cpp)
//   savetool fixtures DIR                  a full slot folder for the save menus (fixtures.cpp)
//
// IN.json: {"caption": "...", "script": "trial", "label": "top", "program_version": 0,
// "variables": {"Name": 1, ...}, "game_data": "chunk made by statetool" (absent: a new game's),
// "replay": {"count": 3, "choices": [[1, 0], ...]}}. 64-bit values may be texts ("0x...").
// --v5 writes the older 208-byte header (fixtures of the reader).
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
#include "foundation/files/safe_save.h"
#include "menus/save/save_image.h"
#include "menus/save/save_slots.h"
#include "script/script_engine.h"
#include "tools/savetool/savetool.h"
#include "tools/statetool/state_json.h"

// The first call asks for the size, the second fills the text. Lengths are passed explicitly, so
// no terminating zero is counted. An empty text or a failed conversion reports 0 and gives an
// empty string.
std::string savetool::narrow(const std::wstring& text)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Fills the header and puts only the variables into the data. The caller must append the game data
// afterwards, because readers expect the variables as the first chunk and the game data as the
// second.
SaveImage savetool::new_image(const std::wstring& caption, const std::string& script, const std::string& label,
                              uint32_t program_version, const Script::VarMap& vars)
{
    SaveImage image;
    SaveHeader& h = image.header;
    h.marker = kSaveMarker;
    h.program_version = program_version;
    memcpy(h.product, "marovel_4", 9);
    // Copies at most 63 characters, so a longer caption is cut silently. A script or label that is
    // too long throws instead.
    wcsncpy(h.caption, caption.c_str(), 63);
    if (script.size() > 31 || label.size() > 31)
        throw std::runtime_error("script and label take at most 31 bytes");
    memcpy(h.script, script.data(), script.size());
    memcpy(h.label, label.data(), label.size());
    image.data = Script::BuildDataChunk(vars);
    return image;
}

namespace {

using nlohmann::ordered_json;
using savetool::narrow;

int usage()
{
    std::fprintf(stderr, "usage: savetool make IN.json OUT.dat [--v5] | print IN.dat | scan DIR\n"
                         "       savetool thumb make IN.png SLOT CAPTION OUT.bmp [--mosaic] [--palette]\n"
                         "       savetool thumb print IN.bmp [SLOT]\n"
                         "       savetool fixtures DIR\n");
    return 2;
}

// Only a file that cannot be opened throws; an empty one gives an empty vector. Binary mode keeps
// the bytes unchanged.
std::vector<uint8_t> read_file(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + std::filesystem::path(path).string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Texts are read with base 0, so "0x10" is 16, "10" is 10 and "010" is octal 8; a text without
// digits gives 0. Integers pass through int64_t, so -1 becomes 0xFFFFFFFFFFFFFFFF. Fractions,
// lists and objects throw.
uint64_t number(const ordered_json& v)
{
    if (v.is_string())
        return std::strtoull(v.get<std::string>().c_str(), nullptr, 0);
    if (v.is_number_integer())
        return uint64_t(v.get<int64_t>());
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    throw std::runtime_error("a number expected: " + v.dump());
}

// The reverse of narrow, with the same two calls and the same empty result on failure.
std::wstring widen(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}


// Appends the low byte first: 0x12345678 is stored as 78 56 34 12.
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// The same image with the version-5 header (narrow caption of at most 63 bytes).
std::vector<uint8_t> encode_v5(const SaveImage& image)
{
    // Encodes in the current layout and then rebuilds the header around the caption. The first 80
    // bytes are kept, the caption at 80 to 207 shrinks from 128 bytes to 64, and the two 32-byte
    // blocks behind it move up. That turns a header of 272 bytes into one of 208.
    const std::vector<uint8_t> v6 = EncodeSaveImage(image);
    std::vector<uint8_t> out(v6.begin(), v6.begin() + 80);
    out[4] = 5;
    std::string caption = narrow(SaveHeaderCaption(image.header));
    // Pads or cuts to exactly 64 bytes, and the last one is then forced to zero. A caption of 70
    // UTF-8 bytes keeps its first 63; the cut counts bytes, not characters.
    caption.resize(64, '\0');
    caption[63] = 0;
    out.insert(out.end(), caption.begin(), caption.end());
    out.insert(out.end(), v6.begin() + 208, v6.begin() + 240);
    out.insert(out.end(), v6.begin() + 240, v6.begin() + 272);
    out.insert(out.end(), v6.begin() + 272, v6.end());
    // The first four bytes hold the total length, low byte first. They must be rewritten once
    // everything is in place, because the result is 64 bytes shorter: 1000 becomes 936.
    const uint32_t total = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = uint8_t(total >> (8 * i));
    return out;
}

// Builds the image from the JSON in stages: header and variables, then the game data, then the
// optional replay. The image is complete before either writer sees it.
int make(const std::wstring& in_path, const std::wstring& out_path, bool v5)
{
    const std::vector<uint8_t> text = read_file(in_path);
    const ordered_json j = ordered_json::parse(text.begin(), text.end());
    Script::VarMap vars;
    // j is const, and operator[] on a const object needs an existing key, so contains is asked
    // first here and below.
    if (j.contains("variables"))
        for (const auto& [name, value] : j["variables"].items())
            vars[name] = number(value);
    SaveImage image = savetool::new_image(widen(j.value("caption", std::string())), j.value("script", std::string()),
                                          j.value("label", std::string()),
                                          uint32_t(number(j.value("program_version", ordered_json(0)))), vars);
    if (j.contains("game_data")) {
        // The chunk's path counts from the folder of the JSON file, not from the current
        // directory: "cases\a.json" naming "b.bin" reads "cases\b.bin". An absolute path replaces
        // the folder.
        const std::filesystem::path chunk = std::filesystem::path(in_path).parent_path() /
                                            std::filesystem::path(widen(j["game_data"].get<std::string>()));
        const std::vector<uint8_t> bytes = read_file(chunk.wstring());
        // The bytes go in as they are, with no check of their content, behind the variables
        // already there.
        image.data.insert(image.data.end(), bytes.begin(), bytes.end());
    } else {
        tovel::data::encode_game_data(image.data);
    }
    if (j.contains("replay")) {
        const ordered_json& r = j["replay"];
        const ordered_json choices = r.value("choices", ordered_json::array());
        // The replay is a row of 32-bit values: a leading 1, the count, the number of choices,
        // then two values for each choice. Count 3 with the single choice [1, 0] is written as 1,
        // 3, 1, 1, 0, or 20 bytes. describe() reads the same offsets, so change both together.
        put32(image.replay, 1);
        put32(image.replay, uint32_t(number(r.value("count", ordered_json(0)))));
        put32(image.replay, uint32_t(choices.size()));
        for (const ordered_json& c : choices) {
            // at() throws when a choice has fewer than two values, and nothing has been written by
            // then.
            put32(image.replay, uint32_t(number(c.at(0))));
            put32(image.replay, uint32_t(number(c.at(1))));
        }
    }
    // The normal path leaves the encoding to the game's writer. The older header is encoded here,
    // so its finished bytes go straight to SaveZippedFile.
    if (!v5)
        return WriteSaveImage(out_path.c_str(), image, true) ? 0 : 1;
    const std::vector<uint8_t> bytes = encode_v5(image);
    return SaveZippedFile(out_path.c_str(), bytes.data(), uint32_t(bytes.size()), true) ? 0 : 1;
}

// Rebuilds the JSON view from a loaded image. Directory entries are pairs of offset and size;
// entry 0 is the variables and entry 1 the game data, and a missing entry leaves its part empty or
// out.
ordered_json describe(const SaveImage& image)
{
    ordered_json j;
    j["caption"] = narrow(SaveHeaderCaption(image.header));
    j["script"] = SaveHeaderScript(image.header);
    j["label"] = SaveHeaderLabel(image.header);
    j["program_version"] = image.header.program_version;
    // The length search stops at 64, so a field filled to its end without a zero is not read past.
    j["product"] = std::string(image.header.product, strnlen(image.header.product, 64));
    ordered_json vars = ordered_json::object();
    Script::VarMap map;
    if (!image.directory.empty() && Script::SetData(map, image.data.data(), image.directory[0].second))
        for (const auto& [name, value] : map) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%016llx", static_cast<unsigned long long>(value));
            // Values up to 0x7FFFFFFF appear as plain numbers and larger ones as hexadecimal text:
            // 0x80000000 prints as "0x0000000080000000". number() takes both forms, so the
            // variables can be fed back to make.
            if (value <= 0x7FFFFFFFull)
                vars[name] = value;
            else
                vars[name] = hex;
        }
    j["variables"] = vars;
    j["game_data_bytes"] = image.directory.size() > 1 ? image.directory[1].second : 0;
    // The game data as statetool prints it: the bag, the storage, the companions and the rest.
    if (image.directory.size() > 1) {
        const auto [at, size] = image.directory[1];
        // The range is checked against the data before decoding. The order matters:
        // decode_game_data loads the game's shared state, and print_state_json, which takes no
        // argument, prints that state.
        if (size_t(at) + size <= image.data.size() && tovel::data::decode_game_data(image.data.data() + at, size))
            j["game_data"] = statetool::print_state_json();
        else
            j["game_data"] = "refused";
    }
    // Twelve bytes are the three leading values; anything shorter is left out of the output.
    if (image.replay.size() >= 12) {
        auto at = [&](size_t i) {
            return uint32_t(image.replay[i]) | uint32_t(image.replay[i + 1]) << 8 | uint32_t(image.replay[i + 2]) << 16 |
                   uint32_t(image.replay[i + 3]) << 24;
        };
        ordered_json choices = ordered_json::array();
        const uint32_t count = at(8);
        // The count comes from the file, so the loop also stops at the end of the bytes. A count
        // of 5 in a replay of 28 bytes yields two choices, since 12 + 2 * 8 is 28.
        for (uint32_t i = 0; i < count && 12 + 8 * size_t(i) + 8 <= image.replay.size(); ++i)
            choices.push_back({int32_t(at(12 + 8 * i)), int32_t(at(16 + 8 * i))});
        j["replay"] = {{"count", at(4)}, {"choices", choices}};
    }
    return j;
}

int print(const std::wstring& path)
{
    // Item records come from the data folder given, as statetool reads them; the post-load stir
    // reads the clock, and the tool prints what the file holds.
    if (const char* data = std::getenv("STATETOOL_DATA"))
        tovel::data::set_data_folder(widen(data));
    tovel::data::set_dungeon_clock([] { return 0.0; });
    SaveImage image;
    std::string reason;
    // A refused file is a normal answer of this command, so the reason goes to stdout in place of
    // the JSON, with exit code 1.
    if (!ReadSaveFile(path.c_str(), 0, image, &reason)) {
        std::printf("refused: %s: %s\n", std::filesystem::path(path).string().c_str(), reason.c_str());
        return 1;
    }
    // Reading can succeed without yielding a built image; that case is refused here, before
    // describe() uses the header.
    if (!image.built()) {
        std::printf("refused: %s: no save marker\n", std::filesystem::path(path).string().c_str());
        return 1;
    }
    std::printf("%s\n", describe(image).dump(1).c_str());
    return 0;
}

// Slots count from 0 and file names from 1, so slot 0 is save001.dat.
int scan(const std::wstring& folder)
{
    ordered_json slots = ordered_json::array();
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        wchar_t name[32];
        swprintf(name, 32, L"save%03d.dat", slot + 1);
        SaveSlotInfo entry;
        // A slot whose file is absent or unreadable is skipped without a message, so the numbers
        // in the table can have gaps.
        if (!ReadSlotFile((std::filesystem::path(folder) / name).wstring(), entry))
            continue;
        slots.push_back({{"slot", slot},
                         {"kind", slot < kNormalSlotCount ? "normal" : slot < kAutoSlotEnd ? "auto" : "interrupt"},
                         {"caption", narrow(SaveHeaderCaption(entry.header))},
                         {"label", SaveHeaderLabel(entry.header)}});
    }
    std::printf("%s\n", slots.dump(1).c_str());
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // argc includes the program's name, so this asks for a command and at least one argument.
    if (argc < 3)
        return usage();
    const std::wstring command = argv[1];
    try {
        // The number of arguments must fit exactly. A known command with a wrong count matches no
        // branch and reaches usage() at the end.
        if (command == L"make" && (argc == 4 || (argc == 5 && std::wstring(argv[4]) == L"--v5")))
            return make(argv[2], argv[3], argc == 5);
        if (command == L"print" && argc == 3)
            return print(argv[2]);
        if (command == L"scan" && argc == 3)
            return scan(argv[2]);
        if (command == L"fixtures" && argc == 3)
            return savetool::fixtures(argv[2]);
        if (command == L"thumb") {
            const int result = savetool::thumb(argc, argv);
            // A negative result means the thumb arguments were not accepted; control then falls
            // through to usage().
            if (result >= 0)
                return result;
        }
    } catch (const std::exception& e) {
        // Exceptions from the commands, such as an unreadable file, bad JSON or a label that is
        // too long, end here as one line on stderr and exit code 1.
        std::fprintf(stderr, "savetool: %s\n", e.what());
        return 1;
    }
    return usage();
}
