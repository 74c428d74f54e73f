// puppettool: a modder's tool for the puppet definitions.
//   puppettool dump [--data FOLDER] [KIND NAME]   the definitions as the game reads them
//   puppettool show KIND NAME [MOTION] --demo FOLDER [--shot OUT.png] [--frames N] [--facing DEG] [--turn DEG] [--face ID]
//                   [--at X,[Y,]Z] [--look X,Z] [--distance D] [--scale S] [--shadow SIZE]
//                   [--accessory SLOT NAME]
//                                                 a puppet on the demo floor in the 3D layer
//   puppettool compare GOLDEN ACTUAL ...          golden pictures against this run's (99 % within 8)
// Errors go to stderr with a non-zero exit: 2 for a wrong command line.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/file_loading.h"
#include "dump.h"
#include "tools/common/picture_compare.h"
#include "puppet/definition.h"
#include "show.h"

namespace {

// Returns the exit code for a wrong command line, so callers can write "return usage()".
int usage()
{
    std::fprintf(stderr, "usage: puppettool dump [--data FOLDER] [KIND NAME]\n"
                         "       puppettool show KIND NAME [MOTION] --demo FOLDER [--shot OUT.png] [--frames N] [--turn DEG]\n"
                         "                       [--face ID]\n"
                         "                       [--facing DEG] [--at X,[Y,]Z] [--look X,Z] [--distance D] [--scale S] [--shadow SIZE]\n"
                         "                       [--accessory SLOT NAME]\n"
                         "       puppettool compare GOLDEN ACTUAL ...\n");
    return 2;
}

// Accepts a text only if all of it is one finite number. An empty text fails because end does not
// move, "1.5x" because end stops at the x, and "inf" or an overflowing number at the isfinite
// test. The output is overwritten even on failure.
bool parse_float(const std::wstring& text, float& out)
{
    wchar_t* end = nullptr;
    out = std::wcstof(text.c_str(), &end);
    return end != text.c_str() && *end == 0 && std::isfinite(out);
}

// Expects the arguments after "show": a one-character kind, a name, perhaps a motion, then options
// with their values.
int show_command(std::vector<std::wstring> args)
{
    puppettool::show_options_t o;
    if (args.size() < 2 || args[0].size() != 1)
        return usage();
    o.kind = static_cast<char>(args[0][0]);
    o.name = args[1];
    std::size_t i = 2;
    // Remembers an explicit --turn, so that a --facing given later does not overwrite it.
    bool turn_given = false;
    // The third argument counts as a motion only when it does not begin with "--"; rfind from
    // position 0 is the prefix test.
    if (i < args.size() && args[i].rfind(L"--", 0) != 0)
        o.motion = args[i++];
    for (; i < args.size(); ++i) {
        const std::wstring& option = args[i];
        // Each option takes at least one value, so an option at the very end is an error.
        if (i + 1 >= args.size())
            return usage();
        const std::wstring& value = args[++i];
        float f = 0.0f;
        // A value that fails its check makes the whole condition false, and the chain runs on to
        // the final else. So "--frames 0" matches no branch and ends in usage().
        if (option == L"--demo") {
            o.demo_folder = value;
        } else if (option == L"--shot") {
            o.shot = value;
        } else if (option == L"--frames" && parse_float(value, f) && f >= 1.0f && f <= 100000.0f) {
            // The range is checked before the cast, and a fraction is dropped: 2.9 becomes 2.
            o.frames = static_cast<int>(f);
        } else if (option == L"--facing" && parse_float(value, f)) {
            o.facing = f * 0.017453292f;
            // show() turns the puppet when turn_to differs from facing. Without --turn the two
            // must stay equal, so "--facing 90" sets both to about 1.5708.
            if (!turn_given)
                o.turn_to = o.facing;
        } else if (option == L"--turn" && parse_float(value, f)) {
            o.turn_to = f * 0.017453292f;
            turn_given = true;
        } else if (option == L"--face" && parse_float(value, f) && f >= 0.0f && f < 1000.0f) {
            o.face = static_cast<int>(f);
        } else if (option == L"--distance" && parse_float(value, f) && f > 0.0f) {
            o.distance = f;
        } else if (option == L"--scale" && parse_float(value, f) && f > 0.0f) {
            o.scale = f;
        } else if (option == L"--shadow" && parse_float(value, f) && f >= 0.0f) {
            o.shadow = f;
        } else if (option == L"--at") {
            // X,Z or X,Y,Z from the camera target.
            std::vector<float> values;
            std::size_t start = 0;
            // The test is <= so that an empty piece after a last comma is still looked at: "1,2,"
            // yields "" as its third piece, which parse_float refuses.
            while (start <= value.size()) {
                const std::size_t comma = value.find(L',', start);
                const std::wstring piece = value.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
                if (!parse_float(piece, f))
                    return usage();
                values.push_back(f);
                if (comma == std::wstring::npos)
                    break;
                start = comma + 1;
            }
            // Two values are X and Z and leave the height at its default: "3,5" gives {3, 0, 5}.
            if (values.size() == 2) {
                o.at[0] = values[0], o.at[2] = values[1];
            } else if (values.size() == 3) {
                o.at[0] = values[0], o.at[1] = values[1], o.at[2] = values[2];
            } else {
                return usage();
            }
        } else if (option == L"--look") {
            // X,Z: the camera's target moves this far over the field (the puppet with it).
            const std::size_t comma = value.find(L',');
            float z = 0.0f;
            // The missing comma is tested first, because npos + 1 would wrap to 0. "1,2,3" is
            // refused, since "2,3" is not one number.
            if (comma == std::wstring::npos || !parse_float(value.substr(0, comma), f) ||
                !parse_float(value.substr(comma + 1), z))
                return usage();
            o.look[0] = f, o.look[1] = z;
        } else if (option == L"--accessory" && parse_float(value, f) && f >= 0.0f && f < 64.0f && i + 1 < args.size()) {
            const auto slot = static_cast<std::size_t>(f);
            // Growing the list leaves the slots in between empty, and show() skips those.
            // "--accessory 2 NAME" makes three slots with only the last one filled.
            if (o.accessories.size() <= slot)
                o.accessories.resize(slot + 1);
            o.accessories[slot] = args[++i];
        } else {
            return usage();
        }
    }
    if (o.demo_folder.empty())
        return usage();
    try {
        return puppettool::show(o);
    } catch (const std::exception& e) {
        // Failures while running exit with 1, which keeps them apart from the 2 of a wrong command
        // line.
        std::fprintf(stderr, "puppettool: %s\n", e.what());
        return 1;
    }
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    // The count includes the word "compare" itself, so whole pairs make it odd: one pair is 3. An
    // even count falls through to usage().
    if (args.size() >= 3 && args.size() % 2 == 1 && args[0] == L"compare")
        return tools::compare_pictures(std::vector<std::wstring>(args.begin() + 1, args.end()), "puppettool");
    if (!args.empty() && args[0] == L"show")
        return show_command(std::vector<std::wstring>(args.begin() + 1, args.end()));
    if (args.empty() || args[0] != L"dump")
        return usage();
    args.erase(args.begin());
    // --data is accepted only straight after "dump", and it takes effect before the definitions
    // are requested below.
    if (args.size() >= 2 && args[0] == L"--data") {
        tovel::data::set_data_folder(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    char kind = 0;
    std::wstring name;
    // What remains must be both KIND and NAME or nothing at all; a single argument is refused.
    if (args.size() == 2) {
        if (args[0].size() != 1)
            return usage();
        kind = static_cast<char>(args[0][0]);
        name = args[1];
    } else if (!args.empty()) {
        return usage();
    }
    std::shared_ptr<tovel::puppet::shared_t> table = tovel::puppet::get_shared_definitions();
    std::ostringstream text;
    // The name is put in upper case here because dump_definitions compares it exactly.
    puppettool::dump_definitions(text, *table, kind, tovel::puppet::upper_ascii(make_shared_wstring(name)).c_str());
    // The text is complete in memory before the first byte goes out, so an exception during the
    // dump leaves no half output.
    std::fwrite(text.str().data(), 1, text.str().size(), stdout);
    return 0;
}
