/*
 * Finds an option among the parsed command-line arguments and, on a match, replaces the time and
 * random sources of the run with fixed ones. ApplyTestStartOption sets a flag that
 * TestStartApplied reports from then on; nothing here clears it. The replacement clocks are plain
 * functions without state, so they can be called for the rest of the run.
 */
#include "app/test_start.h"

#include "battle/logic/controllers.h"
#include "battle/unit/unit.h"
#include "data/dungeon_record.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/random_fixed.h"
#include "menus/save/save_slots.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace {

// The fixed start of the seed source under the option.
constexpr std::uint32_t kTestStartSeed = 0x4D34u;

double zero_seconds() { return 0.0; }
uint64_t fixed_save_time() { return kTestStartSaveTime; }

} // namespace

bool HasCommandLineOption(const wchar_t* command_line, const wchar_t* option)
{
    // CommandLineToArgvW answers an empty string with the path of the running program, so an empty
    // line is turned away first.
    if (!command_line || !*command_line)
        return false;
    int count = 0;
    wchar_t** args = CommandLineToArgvW(command_line, &count);
    if (!args)
        return false;
    bool found = false;
    // The first argument is the program itself.
    for (int i = 1; i < count && !found; ++i)
        found = std::wcscmp(args[i], option) == 0;
    // The array and its strings are one block owned by the caller, so it is freed after the last
    // comparison.
    LocalFree(args);
    return found;
}

bool HasTestStartOption(const wchar_t* command_line) { return HasCommandLineOption(command_line, L"--test-start"); }

namespace {
bool g_test_start_applied = false;
}

bool TestStartApplied() { return g_test_start_applied; }

bool ApplyTestStartOption(const wchar_t* command_line)
{
    if (!HasTestStartOption(command_line))
        return false;
    g_test_start_applied = true;
    FixProgramRandomState(kTestStartSeed);
    tovel::battle::unit::set_stir_clock([] { return 0u; });
    tovel::battle::unit::set_stir_counter(0);
    tovel::battle::logic::set_controller_clock(zero_seconds);
    tovel::data::set_dungeon_clock(zero_seconds);
    SetSaveClockForTests(nullptr, fixed_save_time);
    debug_printf("test start: fixed random state, stir clocks and save time");
    return true;
}
