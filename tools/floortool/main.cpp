// floortool: shows modders what the game makes of a btRoom row, with the game's own floor code.
//
//   floortool gen TABLE KEY SEED [MODE]        prints the tile plan and the floor dump
//   floortool backup TABLE KEY SEED OUT [MODE] writes the floor's battle-backup map record
//   floortool restore IN                       restores a backup record and prints its dump
//   floortool view TABLE KEY SEED [--field FOLDER\NAME] [--shot OUT.png] [--shaders 0] [--no-stencil]
//                  [--shadow-at X,Z]
//                                              draws the floor with the game's 3D layer (the data
//                                              folder is the one above the table's folder)
//   floortool compare GOLDEN ACTUAL ...        golden pictures against this run's (99 % within 8)
//
// TABLE is a btRoom table file ("...\btRoom.dat"); KEY the floor key; SEED the 16-byte seed as
// four 32-bit words "x,y,z,w" (decimal or 0x hexadecimal); MODE 0 generated (the default), 1 the
// row's plain size, 2 a plain floor of drawn size, 3 the fixed plain floor.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/floor/floor.h"
#include "data/file_loading.h"
#include "tools/common/picture_compare.h"
#include "tools/floortool/view.h"

namespace {

using namespace tovel::stratum;

std::string narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? char(c) : '?';
    return s;
}

uint32_t parse_word(const std::wstring& text)
{
    size_t used = 0;
    unsigned long long v = std::stoull(text, &used, 0);
    if (used != text.size() || v > 0xFFFFFFFFull)
        throw std::runtime_error("\"" + narrow(text) + "\" is not a 32-bit number");
    return uint32_t(v);
}

xorshift128_t parse_seed(const std::wstring& text)
{
    uint32_t w[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t comma = text.find(L',', start);
        if ((comma == std::wstring::npos) != (i == 3))
            throw std::runtime_error("the seed is four words \"x,y,z,w\"");
        w[i] = parse_word(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        start = comma + 1;
    }
    return {w[0], w[1], w[2], w[3]};
}

// Points the game's table loader at the folder of a btRoom table file.
void use_table(const std::wstring& table)
{
    std::filesystem::path p(table);
    if (_wcsicmp(p.filename().c_str(), L"btRoom.dat") != 0)
        throw std::runtime_error("TABLE must be a file named btRoom.dat");
    if (!std::filesystem::exists(p))
        throw std::runtime_error("cannot read " + narrow(table));
    tovel::data::set_data_folder(p.parent_path().wstring());
    tables::btRoom.reset();
}

std::unique_ptr<holder_t> build(const std::wstring& table, const std::wstring& key, const std::wstring& seed,
                                int mode)
{
    use_table(table);
    auto holder = std::make_unique<holder_t>();
    int32_t size[2] = {0, 0};
    if (!holder->request(parse_seed(seed), nullptr, nullptr, mode, parse_word(key), size))
        throw std::runtime_error("rouge map error.");
    return holder;
}

int gen(const std::wstring& table, const std::wstring& key, const std::wstring& seed, int mode)
{
    auto holder = build(table, key, seed, mode);
    std::fputs(holder->floor()->dump_floor().c_str(), stdout);
    return 0;
}

int backup(const std::wstring& table, const std::wstring& key, const std::wstring& seed, const std::wstring& out,
           int mode)
{
    auto holder = build(table, key, seed, mode);
    const std::vector<uint8_t> record = holder->floor()->backup_map();
    std::ofstream o(std::filesystem::path(out), std::ios::binary | std::ios::trunc);
    o.write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    if (!o)
        throw std::runtime_error("cannot write " + narrow(out));
    return 0;
}

int restore(const std::wstring& in)
{
    std::ifstream file(std::filesystem::path(in), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + narrow(in));
    const std::vector<uint8_t> record((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    holder_t holder;
    holder.build(nullptr, nullptr, [](ROGUE::CRogueMap& m) { fill_plain_map(m, 1, 1); });
    if (!holder.floor()->restore_map(record.data(), record.size()))
        throw std::runtime_error(narrow(in) + ": not a battle-backup map record (damaged or cut short)");
    std::fputs(holder.floor()->dump_floor().c_str(), stdout);
    return 0;
}

int view_command(int argc, wchar_t** argv)
{
    floortool::view_options_t options;
    for (int i = 5; i < argc; ++i) {
        const std::wstring option = argv[i];
        if (option == L"--no-stencil") {
            options.stencil = false;
            continue;
        }
        if (i + 1 >= argc)
            throw std::runtime_error("an option needs a value");
        if (option == L"--field")
            options.field = narrow(argv[++i]);
        else if (option == L"--shot")
            options.shot = argv[++i];
        else if (option == L"--shaders")
            options.shaders = parse_word(argv[++i]) != 0;
        else if (option == L"--shadow-at") {
            const std::wstring value = argv[++i];
            const std::size_t comma = value.find(L',');
            wchar_t* end_x = nullptr;
            wchar_t* end_z = nullptr;
            const double x = std::wcstod(value.c_str(), &end_x);
            const double z = comma == std::wstring::npos ? 0.0 : std::wcstod(value.c_str() + comma + 1, &end_z);
            if (comma == std::wstring::npos || end_x != value.c_str() + comma || end_z == nullptr || *end_z != 0 ||
                !std::isfinite(x) || !std::isfinite(z))
                throw std::runtime_error("--shadow-at takes X,Z");
            options.shadow_at = true;
            options.shadow[0] = float(x);
            options.shadow[1] = float(z);
        }
        else
            throw std::runtime_error("unknown option " + narrow(option));
    }
    auto holder = build(argv[2], argv[3], argv[4], 0);
    const std::filesystem::path data = std::filesystem::absolute(std::filesystem::path(argv[2])).parent_path().parent_path();
    return floortool::view(*holder->floor(), parse_seed(argv[4]), data.wstring(), options);
}

int usage()
{
    std::fputs("usage: floortool gen TABLE KEY SEED [MODE]\n"
               "       floortool backup TABLE KEY SEED OUT [MODE]\n"
               "       floortool restore IN\n"
               "       floortool view TABLE KEY SEED [--field FOLDER\\NAME] [--shot OUT.png] [--shaders 0] [--no-stencil]\n"
               "                      [--shadow-at X,Z]\n"
               "       floortool compare GOLDEN ACTUAL ...\n",
               stderr);
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    try {
        const std::wstring command = argc > 1 ? argv[1] : L"";
        if (command == L"gen" && (argc == 5 || argc == 6))
            return gen(argv[2], argv[3], argv[4], argc == 6 ? int(parse_word(argv[5])) : 0);
        if (command == L"backup" && (argc == 6 || argc == 7))
            return backup(argv[2], argv[3], argv[4], argv[5], argc == 7 ? int(parse_word(argv[6])) : 0);
        if (command == L"restore" && argc == 3)
            return restore(argv[2]);
        if (command == L"view" && argc >= 5)
            return view_command(argc, argv);
        if (command == L"compare" && argc >= 4 && argc % 2 == 0)
            return tools::compare_pictures(std::vector<std::wstring>(argv + 2, argv + argc), "floortool");
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floortool: %s\n", e.what());
        return 1;
    }
}
