// The title's galleries: the title names (one per gallery entry, each a '+'-separated list of up
// to eight picture or scene names), one byte of seen bits per title name, the log of names seen so
// far that the scrambled flag file in the save folder keeps, the balloon texts over hovered items,
// and the title modes with their page counts and current pages.
//
// Name k of title name i owns bit 1 << k of seen byte i. A name beginning with "*" is a
// placeholder: it cannot be marked or found and does not count for full completion. Names compare
// without regard to case in the current language.
//
// One state for the run (TitleNames()); ResetTitleNames() empties it for tests. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovel::title {

inline constexpr size_t kNameRecordSize = 64;
inline constexpr size_t kBalloonRecordSize = 64;
inline constexpr int kMaxNamesPerEntry = 8;

struct TitleNameState {
    std::vector<std::string> names;
    std::vector<uint8_t> seen;
    std::string seen_log;      // names with their terminating zeros, in the order seen
    std::wstring flag_path;    // empty until LoadTitleFlagData
    uint32_t scramble_code = 0;  // 0: not loaded
    std::vector<std::wstring> balloons;
    int32_t mode = -1;
    std::vector<int32_t> page_counts;    // per mode; -1: not paged
    std::vector<int32_t> current_pages;  // per mode; -1: none
};

TitleNameState& TitleNames();
void ResetTitleNames();

// The names of one title name: the list cut to 63 bytes, split at '+' (empty pieces are skipped).
std::vector<std::string> SplitTitleName(const std::string& list);

// Marks a name seen (narrow, in the language's code page); writes the flag file when save is set
// and the bit was new. False when no title name lists it.
bool SetMeFlagNarrow(const std::string& name, bool save);
bool FindFlag(const std::string& name);
bool SetFullCompFlag(bool save);
bool CheckFullCompFlag();
// 2 seen, 1 not seen, -1 no such title name (or a placeholder).
int TitleNameSeenState(int32_t index);

// The scrambling routine (it also unscrambles): words are the payload's whole 32-bit words,
// little-endian in place; mode 0 leaves them, 1 and 2 scramble, any other is refused. On success
// the mode becomes 0 (the payload is plain).
struct ScrambleState {
    uint32_t mode = 0;
    uint32_t seed = 0;
};
bool ScrambleTitleFlags(ScrambleState& state, size_t byte_length, uint8_t* words, uint32_t code);

// The flag file's bytes for the current log (mode 2, the given seed, the scrambled log).
std::vector<uint8_t> EncodeTitleFlagFile(const std::string& log, uint32_t seed, uint32_t code);
// Reads a flag file's bytes back into a plain log; false for an unknown mode. A file shorter than
// 10 bytes is an empty log.
bool DecodeTitleFlagFile(const uint8_t* data, size_t size, uint32_t code, std::string& log);

// Writes the flag file (fresh seed from the program-wide generator); false when there is nothing
// to write, no scramble code or the write failed.
bool SaveTitleFlagData();
// Loads the flag file of a save-folder file number (rebuilds the seen bytes from its log).
bool LoadTitleFlagData(int file_number);
// The same on a path (tests).
bool LoadTitleFlagFile(const std::wstring& path);

// Loaders from bytes (the bindings read the data files and pass them on).
bool SetTitleNameData(const uint8_t* data, size_t size);
bool SetTitleBalloonData(const uint8_t* data, size_t size);
bool SetTitleScrambleData(const uint8_t* data, size_t size);
bool SetTitlePageData(const uint8_t* data, size_t size);

// Pages of the current mode.
void SetCurrentTitlePage(int32_t page);
void StepTitlePage(int32_t step);
int32_t CurrentTitlePage();  // -1 when none
// The page count of the current mode (-1: not paged); nothing without a current mode.
void SetTitlePageMax(int32_t count);

// Sets every seen byte to 0xFF (the testers' "fullopen" switch).
void OpenAllTitleNames();

}  // namespace tovel::title
