// The read and choice histories: which pages of every scenario script the player has read (save
// file 900) and which choice codes were taken at every choice point (save file 901). They belong
// to the installation, not to a save slot: each is loaded on its first use in a run and kept.
// The read history decides whether the skip mode may run over the current page and colours text
// that was read before; the choice history is only added to.
//
// Files are little-endian without a header: a count, then per script its name (UTF-16, zero
// terminated) and its data. Every stored count is checked against the bytes that are left: a file
// that runs out keeps the entries read before the damage and is logged; a file that cannot be
// read makes the marking call answer false, and the next call tries again.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReadEntry {
    std::wstring name;
    std::vector<uint8_t> bits;
};
struct ChoiceEntry {
    std::wstring name;
    std::vector<std::vector<int32_t>> selects;
};

// True when the page had not been read before. The key is the script's file name without folder
// and extension, compared without regard to case.
bool MarkPageRead(const std::wstring& script_path, int32_t page);
bool IsCurrentPageUnread();
// The script process's write before it runs the script again: save file 900 when the current page
// was unread and entries changed.
void SaveReadHistoryIfChanged();
bool SaveReadHistory(const std::wstring& path);
bool LoadReadHistory(const std::wstring& path);
void ClearReadHistory();

bool MarkChoiceSeen(const std::wstring& script_path, int32_t select, int32_t code, int32_t index);
bool SaveChoiceHistory(const std::wstring& path);
bool LoadChoiceHistory(const std::wstring& path);
void ClearChoiceHistory();

// The scene reset: the current-page and changed flags cleared; entries stay.
void ResetReadHistoryFlags();
// Back to "not loaded in this run", entries emptied (tests).
void ForgetHistories();

const std::vector<ReadEntry>& ReadHistoryEntries();
const std::vector<ChoiceEntry>& ChoiceHistoryEntries();

// The image of a history file, and its parse: false on an overrun, with the whole entries read
// before it in out.
std::vector<uint8_t> BuildReadHistoryImage(const std::vector<ReadEntry>& entries);
bool ParseReadHistoryImage(const uint8_t* data, size_t size, std::vector<ReadEntry>& out);
std::vector<uint8_t> BuildChoiceHistoryImage(const std::vector<ChoiceEntry>& entries);
bool ParseChoiceHistoryImage(const uint8_t* data, size_t size, std::vector<ChoiceEntry>& out);
