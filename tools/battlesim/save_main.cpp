// The command lines of "battlesim save" and "battlesim restore".
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "battle/logic/controllers.h"
#include "battle/logic/rules_state.h"
#include "battle/system/running_battle.h"
#include "data/dungeon_record.h"
#include "data/file_loading.h"
#include "tools/battlesim/save.h"
#include "tools/battlesim/scenario.h"

namespace battlesim {

namespace {

// Gives back 2 so that a caller can print the help and leave with `return usage()`. Exit code 2
// also covers a scenario error and a file that cannot be read or written, while 1 is kept for a
// restore that returns false.
int usage()
{
    std::fputs("usage: battlesim save [--data FOLDER] SCENARIO.json --turns N OUT | "
               "battlesim restore [--data FOLDER] [--view] [--turns N] IN [--save OUT]\n",
               stderr);
    return 2;
}

// Binary mode matters because the same reader takes the scenario's JSON and a saved chunk, whose
// bytes must arrive without newline translation.
bool read_file(const std::wstring& path, std::string& text)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool write_file(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Runs once the chunk or the printed text is held in local buffers, since it ends the battle they
// were made from.
void finish()
{
    tovel::battle::end_battle();
    tovel::battle::logic::reset_rules_state();
}

} // namespace

// args must not be empty: args[0] is read as the command name without a check.
int save_main(const std::vector<std::wstring>& args)
{
    std::vector<std::wstring> plain;
    std::wstring data_folder, save_path;
    int32_t turns = 0;
    bool on_view = false;
    for (size_t i = 1; i < args.size(); ++i) {
        // An option that takes a value matches only when another argument follows it. Otherwise it
        // falls through to the plain arguments, so `restore IN --save` ends with two of them and
        // gets the usage text.
        if (args[i] == L"--data" && i + 1 < args.size()) {
            data_folder = args[++i];
        } else if (args[i] == L"--save" && args[0] == L"restore" && i + 1 < args.size()) {
            save_path = args[++i];
        } else if (args[i] == L"--view" && args[0] == L"restore") {
            on_view = true;
        } else if (args[i] == L"--turns" && i + 1 < args.size()) {
            wchar_t* end = nullptr;
            const unsigned long v = std::wcstoul(args[++i].c_str(), &end, 10);
            // The whole argument must be a number from 1 to 100000: "12x" stops at the x, and "-1"
            // wraps to a huge value above the limit. As 0 is refused, turns == 0 below means the
            // option was not given.
            if (!end || *end || v == 0 || v > 100000ul)
                return usage();
            turns = int32_t(v);
        } else {
            plain.push_back(args[i]);
        }
    }
    if ((args[0] == L"save" && (plain.size() != 2 || turns == 0)) || (args[0] == L"restore" && plain.size() != 1))
        return usage();
    if (!data_folder.empty())
        tovel::data::set_data_folder(data_folder);
    tovel::battle::install_battle_data_hooks();
    // Loads stir the generators with the clock: a fixed clock keeps round trips exact.
    tovel::battle::logic::set_controller_clock([] { return 0.0; });
    tovel::data::set_dungeon_clock([] { return 0.0; });
    std::string text;
    if (!read_file(plain[0], text)) {
        std::fprintf(stderr, "battlesim: %ls: cannot read the input\n", plain[0].c_str());
        return 2;
    }
    if (args[0] == L"save") {
        try {
            const scenario_t scenario = read_scenario(text);
            // The turn log is collected only because save_battle needs a stream; it is not
            // printed.
            std::ostringstream log;
            const std::vector<uint8_t> chunk = save_battle(scenario, text, turns, log);
            finish();
            if (!write_file(plain[1], chunk)) {
                std::fprintf(stderr, "battlesim: %ls: cannot write the save\n", plain[1].c_str());
                return 2;
            }
            std::printf("saved %u bytes\n", unsigned(chunk.size()));
            return 0;
        } catch (const scenario_error& e) {
            std::fprintf(stderr, "battlesim: %ls: %s\n", plain[0].c_str(), e.what());
            return 2;
        }
    }
    std::ostringstream out;
    std::vector<uint8_t> saved;
    // The conversion to unsigned keeps each byte's value, so a char of -1 becomes 255.
    const std::vector<uint8_t> chunk(text.begin(), text.end());
    // A null pointer tells restore_battle that no second save is wanted.
    const bool ok = restore_battle(chunk, out, save_path.empty() ? nullptr : &saved, on_view, turns);
    finish();
    const std::string printed = out.str();
    std::fwrite(printed.data(), 1, printed.size(), stdout);
    std::fflush(stdout);
    // A failed restore writes nothing, so a file already at that path stays as it was.
    if (ok && !save_path.empty() && !write_file(save_path, saved)) {
        std::fprintf(stderr, "battlesim: %ls: cannot write the save\n", save_path.c_str());
        return 2;
    }
    return ok ? 0 : 1;
}

} // namespace battlesim
