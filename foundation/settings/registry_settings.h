// The settings store: every persistent setting is a registry value of the current user under
// HKEY_CURRENT_USER\Software\QuillaneWorks\marovel_4_trial, in the sections "main", "voice" and
// "custom" (a null or empty section is the product key itself). The store only reads, writes,
// tests and deletes raw values; their meaning and defaults belong to their owners. Each call opens
// and closes its own key, so any thread may call; nothing here logs or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

bool RegSettingExists(const wchar_t* section, const wchar_t* name);
// Reads at most capacity bytes into data. A stored value larger than capacity is not copied and
// the read fails; size_out (when given) is 0 on failure and the bytes read on success.
bool RegReadSetting(const wchar_t* section, const wchar_t* name, void* data, std::uint32_t capacity,
                    std::uint32_t* size_out);
// The usual case: a REG_DWORD setting into a 4-byte variable.
bool RegReadDword(const wchar_t* section, const wchar_t* name, std::uint32_t* value);
// Creates the key chain when missing. type is a registry value type (REG_DWORD, REG_BINARY, ...).
bool RegWriteSetting(const wchar_t* section, const wchar_t* name, std::uint32_t type, const void* data,
                     std::uint32_t size);
// As RegWriteSetting; a size of 0 is replaced by the size the type and data imply (strings are
// wide, as the registry stores them).
bool RegWriteSettingSized(const wchar_t* section, const wchar_t* name, std::uint32_t type, const void* data,
                          std::uint32_t size);
bool RegWriteDword(const wchar_t* section, const wchar_t* name, std::uint32_t value);
// A setting left at its default is not created, but once stored it is always updated:
// -1 when value == default_value and no value is stored (nothing written), else 1 written, 0 failed.
int RegWriteDwordIfChanged(const wchar_t* section, const wchar_t* name, std::uint32_t value,
                           std::uint32_t default_value);
// A value or key that does not exist counts as deleted.
bool RegDeleteSetting(const wchar_t* section, const wchar_t* name);
// The names of the values a section holds (empty when it has none or cannot be read).
std::vector<std::wstring> RegListSettingNames(const wchar_t* section);

// The 12 custom key entries ("KeyCustom" of section "custom", 48 bytes); 0 until it can be read.
constexpr int kCustomKeyCount = 12;
std::int32_t GetCustomKey(int index);
// Forgets the read custom key table, so the next GetCustomKey reads the registry again.
void ResetCustomKeyTable();

// While no table is stored, GetCustomKey asks the registry again (a player or a tool may store one
// while the game runs), but only once something under the table's key has changed since the read
// that failed: that read arms a registry notice, which the system's thread pool turns into a flag
// the next call reads instead of asking. A write or delete through this store sets the flag
// itself, so the game's own change is read at the next call; a table another program stores is
// read at the first call after its notice has come. When no notice can be armed, every call asks.
// A frame of the game asks once: while a CustomKeyFrame lives, a read that found no table answers
// 0 to the frame's later calls without asking again, and the next frame asks afresh, so a table
// stored while the game runs is read on a later frame, not halfway through one. A frame begun
// inside another (a modal loop run from a pass) asks afresh, and so does the outer one after it.
class CustomKeyFrame {
public:
    CustomKeyFrame();
    ~CustomKeyFrame();
    CustomKeyFrame(const CustomKeyFrame&) = delete;
    CustomKeyFrame& operator=(const CustomKeyFrame&) = delete;
};
