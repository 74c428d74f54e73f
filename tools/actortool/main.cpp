// actortool: command scripts on the battle view's actors.
//   actortool play SCRIPT --demo FOLDER [--every N] [--shot DIR]
//                                   runs SCRIPT at a fixed step and prints each actor's position,
//                                   facing, height, scale, opacity, motion and hold state every N
//                                   frames; with --shot, the script's "shots" frames are drawn to DIR
//   actortool compare GOLDEN ACTUAL ...  golden pictures against this run's (99 % within 8)
// Errors go to stderr with a non-zero exit: 2 for a wrong command line.
#include <cstdio>
#include <cwchar>
#include <exception>
#include <string>
#include <vector>

#include "play.h"
#include "tools/common/picture_compare.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: actortool play SCRIPT --demo FOLDER [--every N] [--shot DIR]\n"
                         "       actortool compare GOLDEN ACTUAL ...\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args.size() % 2 == 1 && args[0] == L"compare")
        return tools::compare_pictures(std::vector<std::wstring>(args.begin() + 1, args.end()), "actortool");
    if (args.size() < 2 || args[0] != L"play")
        return usage();
    actortool::play_options_t o;
    o.script = args[1];
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (i + 1 >= args.size())
            return usage();
        const std::wstring& option = args[i];
        const std::wstring& value = args[++i];
        if (option == L"--demo") {
            o.demo_folder = value;
        } else if (option == L"--shot") {
            o.shot_folder = value;
        } else if (option == L"--every") {
            wchar_t* end = nullptr;
            const long n = std::wcstol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != 0 || n < 1 || n > 100000)
                return usage();
            o.every = int(n);
        } else {
            return usage();
        }
    }
    if (o.demo_folder.empty())
        return usage();
    try {
        return actortool::play(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "actortool: %s\n", e.what());
        return 1;
    }
}
