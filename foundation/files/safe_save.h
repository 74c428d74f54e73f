// Safe saving: every file the game writes goes through SaveFile (a writer fills a temporary file
// in the target's folder, which then replaces the target, so a crash or a full disk never leaves
// a half-written save), SaveFileNoTmp (in place) or SaveZippedFile (a "ZF" block through
// SaveFile). Nothing throws; failures are logged and reported as false, and once the temporary
// file is open a failure never touches the target.
#pragma once

#include "foundation/files/cfile.h"

#include <cstdint>
#include <functional>

// Writes the whole contents through the open file; non-zero for success. An exception it
// throws counts as failure.
using FileWriter = std::function<int(CFILE&)>;

// The writer over one buffer; null data writes nothing and succeeds (creating or emptying).
struct StandardWriter {
    const void* data = nullptr;
    uint32_t size = 0;
    int operator()(CFILE& file) const;
};

bool SaveFile(const wchar_t* path, const FileWriter& writer, bool flush);
bool SaveFileNoTmp(const wchar_t* path, const FileWriter& writer, bool flush);
bool SaveFileBuffer(const wchar_t* path, const void* data, uint32_t size, bool flush);
bool SaveFileNoTmpBuffer(const wchar_t* path, const void* data, uint32_t size);
bool SaveZippedFile(const wchar_t* path, const void* data, uint32_t size, bool flush);

// The kill seam of the tests: the safe writer numbers its steps (the temporary file, the write,
// the flush and close, the attribute reset, the replace) in one count with the steps of whoever
// else calls SafeSaveStep (the save slots' copies). Armed with n, everything stops before step n
// as a killed program would: that step and every later one report false and do nothing, and the
// temporary file stays. 0 disarms it and restarts the count. Only tests arm it.
void SetSafeSaveStopForTests(int step);
int SafeSaveStepsForTests();
// Counts a step; false once the seam has stopped the program.
bool SafeSaveStep();
// The seam has stopped the program.
bool SafeSaveStopped();
