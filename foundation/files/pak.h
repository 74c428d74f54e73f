// Mounted ".pak" archives: at start-up every archive beside the program is opened, its directory
// read and inflated at once, and then indexed on a thread of its own into one process-wide tree.
// Language folders are folded away while indexing, so a plain path ("data\a.dat") finds the best
// language variant (current language's ADULT, ADULT, en-US's ADULT, current language, plain,
// en-US). Lookups and reads go through ProbeFile and LoadFileToMemory like loose files.
//
// Archives stay open and indexed until the process ends; the index only grows. The index lock
// serialises indexing threads and lookups; the list lock guards the archive list and every read,
// since all reads share one 64 KiB buffer and each archive's single handle.
#pragma once

#include "foundation/files/folders.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct ArchiveFinder {
    file_info info;
};

// Mounts every archive matching a pattern ("<program folder>*.pak"), one event each; stops at
// the first failure. The result is the last mount's result, false when nothing matched.
bool MountArchives(const wchar_t* pattern);
// Mounts one archive. With an event it returns before indexing ends and sets the event when it
// does (also on failure); without one it waits for the index.
bool MountArchive(const wchar_t* path, HANDLE event);
// Finds a file entry by path (absolute below the program folder, or relative; "?" and "*" allowed
// in the last component).
bool ArchiveFind(ArchiveFinder& finder, const wchar_t* path);
// With a null buffer reports the inflated size; otherwise inflates up to capacity bytes.
bool ReadArchiveFile(const wchar_t* path, void* buffer, uint32_t capacity, uint32_t* size);

// The Win32 error of the last mount, lookup or read (2 for a missing path, 11 for a file that
// is not an archive, 13 for a damaged one).
uint32_t GetArchiveLastError();
// The events of MountArchives in mounting order; the start-up dialog waits for all of them.
std::vector<HANDLE> GetArchiveEvents();
// True when every mounted archive has been indexed.
bool AreArchivesIndexed();
// The archives a mount found damaged (cut short, altered), by path, in the order found.
std::vector<std::wstring> DamagedArchives();

// Waits for indexing, closes every archive and empties the index and the event list.
void ResetArchiveTable();

// Case-insensitive wildcard match ("*" any run, "?" one character).
bool MatchWildcard(const wchar_t* pattern, const wchar_t* text);
