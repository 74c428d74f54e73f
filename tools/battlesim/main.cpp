// battlesim: the battle without a window, for modders and tests.
//   battlesim probe [--data FOLDER] [--roundtrip] [--commands] SCENARIO.json
//   battlesim run [--data FOLDER] [--heap-noise SEED] [--turns N] [--present] SCENARIO.json
//   battlesim drive [--data FOLDER] [--heap-noise SEED] SCENARIO.json
//   battlesim save [--data FOLDER] SCENARIO.json --turns N OUT, battlesim restore [--data FOLDER] [--turns N] IN
//   [--save OUT] (save.h)
//   battlesim play --data FOLDER [--turns N] [--bare-floor] --frames N[:X:Y:W:H],... --out DIR SCENARIO.json
//   battlesim compare GOLDEN.png FRAME.png [GOLDEN.png FRAME.png ...]
//   battlesim pixels PICTURE.png X:Y:W:H [...]
// run prints the probe, then carries out the scenario's "decisions" and writes the turn log; with
// --heap-noise it stirs the heap before every decision, and the log must not change. With --turns
// N it runs N real turns of the scenario's "script" instead, each headed "== turn N"; a "round"
// decision lets every computer-controlled unit decide once.
// drive feeds the scenario's "frames" (keys, pad and mouse buttons per 1/60 s frame) to the
// battle's main object and prints what it read and did frame by frame (drive.h); --heap-noise stirs
// the heap before every frame, and the text must not change.
// play draws the run in a window and writes the chosen frames (or the given parts of them) as
// DIR\frame_NNNN.png (play.h; a scenario of "frames" is driven as drive drives it, on the drawn
// view); --bare-floor leaves the floor objects without actors;
// compare matches pictures with their goldens by the tools' one picture rule (picture_compare.h);
// pixels prints the darkest and brightest colour of regions of a picture (read-back checks).
// probe prints the battle built from the scenario: the floor, the seeds and generators, every unit in
// serial order with what it sees, its relations, step tests, skill permissions and default skill
// targets (with --roundtrip also its controllers saved and restored), and whether the battle's
// invariants hold; with --commands it then runs the scenario's "lua" chunks over that battle with
// the battle's script functions and prints the view commands each one queues (commands.h).
// Exit codes: 0 all hold, 1 an invariant is broken (the last line names it), 2 a wrong command
// line, a bad scenario or a failing "lua" chunk (the message on stderr names the place). The same
// scenario prints the same text on every run and build.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "battle/logic/rules_state.h"
#include "battle/system/running_battle.h"
#include "battle_view/system/battle_io.h"
#include "data/file_loading.h"
#include "tools/battlesim/commands.h"
#include "tools/battlesim/drive.h"
#include "tools/battlesim/play.h"
#include "tools/battlesim/probe.h"
#include "tools/battlesim/present.h"
#include "tools/battlesim/recording_actors.h"
#include "tools/battlesim/run.h"
#include "tools/battlesim/save.h"
#include "tools/battlesim/scenario.h"
#include "tools/common/picture_compare.h"

namespace {

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

int usage()
{
    std::fputs("usage: battlesim probe|run|drive|play [--data FOLDER] [--roundtrip] [--commands] [--heap-noise SEED] "
               "[--turns N] "
               "[--present] [--bare-floor] [--frames N[:X:Y:W:H],...] [--out DIR] SCENARIO.json\n"
               "       battlesim compare GOLDEN.png FRAME.png [...]\n"
               "       battlesim pixels PICTURE.png X:Y:W:H [...]\n",
               stderr);
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::wstring> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == L"save" || args[0] == L"restore"))
        return battlesim::save_main(args);
    if (!args.empty() && args[0] == L"compare" && args.size() >= 3 && args.size() % 2 == 1)
        return tools::compare_pictures(std::vector<std::wstring>(args.begin() + 1, args.end()), "battlesim");
    if (!args.empty() && args[0] == L"pixels" && args.size() >= 3)
        return battlesim::print_pixel_ranges(args[1], std::vector<std::wstring>(args.begin() + 2, args.end()));
    if (args.empty() || (args[0] != L"probe" && args[0] != L"run" && args[0] != L"drive" && args[0] != L"play"))
        return usage();
    battlesim::play_options_t play;
    std::wstring data_folder, scenario_path;
    bool roundtrip = false;
    bool present = false;
    bool commands = false;
    uint32_t heap_noise = 0;
    int32_t turns = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == L"--roundtrip") {
            roundtrip = true;
        } else if (args[i] == L"--present") {
            present = true;
        } else if (args[i] == L"--commands" && args[0] == L"probe") {
            commands = true;
        } else if (args[i] == L"--heap-noise" && i + 1 < args.size()) {
            wchar_t* end = nullptr;
            const unsigned long v = std::wcstoul(args[++i].c_str(), &end, 10);
            if (!end || *end || v == 0 || v > 0xFFFFFFFFul)
                return usage();
            heap_noise = uint32_t(v);
        } else if (args[i] == L"--turns" && i + 1 < args.size()) {
            wchar_t* end = nullptr;
            const unsigned long v = std::wcstoul(args[++i].c_str(), &end, 10);
            if (!end || *end || v == 0 || v > 100000ul)
                return usage();
            turns = int32_t(v);
        } else if (args[i] == L"--frames" && i + 1 < args.size()) {
            if (!battlesim::parse_frame_list(args[++i], play.frames))
                return usage();
        } else if (args[i] == L"--bare-floor" && args[0] == L"play") {
            play.bare_floor = true;
        } else if (args[i] == L"--out" && i + 1 < args.size()) {
            play.out_folder = args[++i];
        } else if (args[i] == L"--data" && i + 1 < args.size()) {
            data_folder = args[++i];
        } else if (scenario_path.empty()) {
            scenario_path = args[i];
        } else {
            return usage();
        }
    }
    play.turns = turns;
    if (scenario_path.empty() ||
        (args[0] == L"play" && (play.frames.empty() || play.out_folder.empty() || data_folder.empty())))
        return usage();
    if (!data_folder.empty())
        tovel::data::set_data_folder(data_folder);
    tovel::battle::install_battle_data_hooks();
    // A weapon knocked away asks the battle's data interface, as in the game's battles.
    tovel::battle::install_bag_acceptance();

    std::ifstream in(scenario_path.c_str(), std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "battlesim: %s: cannot read the scenario\n", utf8(scenario_path).c_str());
        return 2;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        const battlesim::scenario_t scenario = battlesim::read_scenario(text);
        std::ostringstream out;
        std::unique_ptr<battlesim::presenter_t> presenter =
            present && args[0] == L"run" ? std::make_unique<battlesim::presenter_t>() : nullptr;
        if (presenter) {
            // The presenting run plays on the recording actor layer: every unit stands on the view
            // before the first list, and a list that leaves the view busy breaks the run.
            presenter->busy_breaks_run = true;
            presenter->before_first = [&presenter, &out, &scenario, &text] {
                if (auto* battle = tovel::battle::running_system()) {
                    out << "-- actors\n";
                    const auto bodies = battlesim::play_bodies(scenario, text, *battle);
                    if (!battlesim::stand_recording_actors(*presenter, *battle, bodies, out))
                        out << "invariant broken: " << battlesim::view_busy_invariant << "\n";
                }
            };
        }
        std::string broken = args[0] == L"run"     ? battlesim::run(scenario, text, out, heap_noise, turns, presenter.get())
                                   : args[0] == L"drive" ? battlesim::drive(scenario, text, out, heap_noise)
                                   : args[0] == L"play"  ? battlesim::play(scenario, text, data_folder, play, out)
                                                         : battlesim::probe(scenario, out, roundtrip);
        if (commands && broken.empty())
            broken = battlesim::run_commands(scenario, *tovel::battle::running_system(), out);
        presenter.reset();
        battlesim::stop_recording_actors();
        const std::string printed = out.str();
        std::fwrite(printed.data(), 1, printed.size(), stdout);
        std::fflush(stdout);
        tovel::battle::end_battle();
        tovel::battle::logic::reset_rules_state();
        return broken.empty() ? 0 : 1;
    } catch (const battlesim::scenario_error& e) {
        std::fprintf(stderr, "battlesim: %s: %s\n", utf8(scenario_path).c_str(), e.what());
        return 2;
    }
}
