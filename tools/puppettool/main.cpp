// puppettool: a modder's tool for the puppet definitions.
//   puppettool dump [--data FOLDER] [KIND NAME]   the definitions as the game reads them
// Errors go to stderr with a non-zero exit: 2 for a wrong command line.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/file_loading.h"
#include "dump.h"
#include "puppet/definition.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: puppettool dump [--data FOLDER] [KIND NAME]\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.empty() || args[0] != L"dump")
        return usage();
    args.erase(args.begin());
    if (args.size() >= 2 && args[0] == L"--data") {
        tovel::data::set_data_folder(args[1]);
        args.erase(args.begin(), args.begin() + 2);
    }
    char kind = 0;
    std::wstring name;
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
    puppettool::dump_definitions(text, *table, kind, tovel::puppet::upper_ascii(make_shared_wstring(name)).c_str());
    std::fwrite(text.str().data(), 1, text.str().size(), stdout);
    return 0;
}
