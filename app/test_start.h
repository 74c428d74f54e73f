// The test start option: "--test-start" on the command line makes a run repeatable. It fixes the
// program-wide random state and the seeds made after it, reads a clock of 0 for every stir of the
// battle's generators (the units' stir, a controller's and the dungeon record's after a load) and
// stamps every save with one fixed time, so a path played twice gives the same battle, the same
// save bytes and the same save cards. Without the option nothing of it applies.
#pragma once

// Whether the command line holds `option` as one argument of its own (the program's name, the
// first argument, is not one).
bool HasCommandLineOption(const wchar_t* command_line, const wchar_t* option);
// Whether the command line holds the option as one argument of its own.
bool HasTestStartOption(const wchar_t* command_line);

// The save time the option stamps: 2024-01-01 12:00 UTC as a FILETIME count.
constexpr unsigned long long kTestStartSaveTime = 133485840000000000ull;

// Applies the option when the command line holds it; true when it did. Runs once at start-up,
// after the program's random state was first seeded.
bool ApplyTestStartOption(const wchar_t* command_line);
// Whether the option was applied at start-up. The test drivers' messages that change what the
// battle shows answer only then.
bool TestStartApplied();
