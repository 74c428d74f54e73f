/*
 * Loads the speaker table on the first lookup, finds a speaker's record and builds the displayed
 * name from its format. The table is never empty: a missing or too short file yields one default
 * record, and record 0 answers for a null or unknown name. Returned references point into g_table,
 * which is not changed after loading.
 */
#include "script_scene/message/speaker_names.h"

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"

#include <windows.h>

namespace {

// Two texts of 32 two-byte units at 0 and 64, then two 32-bit values at 128 and 132, low byte
// first.
constexpr size_t kRecordSize = 136;
constexpr size_t kTextUnits = 32;

std::vector<SpeakerName> g_table;
bool g_loaded = false;

std::wstring read_text(const uint8_t* p)
{
    std::wstring out;
    // The bound ends a text that fills all 32 units and so has no terminating zero.
    for (size_t i = 0; i < kTextUnits; ++i) {
        const wchar_t c = wchar_t(p[2 * i] | p[2 * i + 1] << 8);
        if (c == 0)
            break;
        out += c;
    }
    return out;
}

uint32_t read_u32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

std::vector<SpeakerName> default_table() { return {SpeakerName{L"*", L"%s", 0, 0xFFFFFFFF}}; }

void ensure_loaded()
{
    if (g_loaded)
        return;
    g_loaded = true;
    uint32_t size = 0;
    void* data = load_localized_file(CreateFileName(ReadFolderTable, kReadData, L"mainName"), &size);
    if (data) {
        g_table = ParseSpeakerNames(static_cast<const uint8_t*>(data), size);
        LocalFree(data);
    } else {
        g_table = default_table();
    }
}

} // namespace

std::vector<SpeakerName> ParseSpeakerNames(const uint8_t* data, size_t size)
{
    // An incomplete record at the end is ignored: 300 bytes give 2 records and leave 28 unread.
    const size_t count = data ? size / kRecordSize : 0;
    if (count == 0)
        return default_table();
    std::vector<SpeakerName> table;
    table.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * kRecordSize;
        table.push_back(SpeakerName{read_text(p), read_text(p + 64), int32_t(read_u32(p + 128)), read_u32(p + 132)});
    }
    return table;
}

const SpeakerName& FindSpeakerName(const wchar_t* name)
{
    ensure_loaded();
    if (name)
        for (size_t i = 1; i < g_table.size(); ++i)
            if (g_table[i].name == name)
                return g_table[i];
    return g_table[0];
}

std::wstring FormatSpeakerName(const SpeakerName& record, const std::wstring& name)
{
    if (record.format.empty())
        return name;
    std::wstring out;
    bool substituted = false;
    const std::wstring& f = record.format;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == L'%' && i + 1 < f.size()) {
            if (f[i + 1] == L'%') {
                out += L'%';
                ++i;
                continue;
            }
            // Only the first %s is replaced, and any other lone percent sign is copied as it
            // stands. The format "[%s] 100%%" with the name "Ann" gives "[Ann] 100%".
            if (f[i + 1] == L's' && !substituted) {
                out += name;
                substituted = true;
                ++i;
                continue;
            }
        }
        out += f[i];
    }
    return out;
}
