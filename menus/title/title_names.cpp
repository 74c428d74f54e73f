// Title names, seen bits, the scrambled flag file, balloon texts and pages.
#include "menus/title/title_names.h"

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/files/safe_save.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/current_language.h"
#include "foundation/platform/random.h"
#include "menus/system_menus.h"
#include "menus/title/title_local.h"

#include <windows.h>

#include <cstring>

namespace tovel::title {

using detail::read_u32;
using detail::write_u32;

namespace {

// Holds the title names, their seen bits, the balloon texts and the page of each title mode, all
// in this one state. Seen names are kept twice: as bits in seen, for lookups, and as
// zero-terminated names in seen_log, which is what the flag file stores. Loading needs the names
// and the scramble code to be set first; it then replays the stored log to rebuild the bits. It
// also remembers the path that later saves write to.
TitleNameState g_state;

bool names_equal(const std::string& a, const std::string& b)
{
    // The exact match comes first to spare the conversions. Otherwise the names are compared
    // without regard to case under the current language's rules, and a name that converts to
    // nothing matches nothing.
    if (a == b)
        return true;
    auto language = current_language();
    std::wstring wa = ToWideString(language->codepage, a.c_str(), int(a.size()));
    std::wstring wb = ToWideString(language->codepage, b.c_str(), int(b.size()));
    if (wa.empty() || wb.empty())
        return false;
    return CompareStringW(language->lcid, NORM_IGNORECASE, wa.c_str(), int(wa.size()), wb.c_str(),
                          int(wb.size())) == CSTR_EQUAL;
}

enum class Walk { find, mark };

// Finds the name among the title names; for mark, sets its bit and logs it when new.
bool walk_names(const std::string& name, Walk walk, bool save)
{
    TitleNameState& s = g_state;
    if (name.empty() || name[0] == '*' || s.names.empty())
        return false;
    // Stops at the shorter of the two lists, so a name without a seen byte is never found. The
    // first match ends the walk, and later duplicates of the name keep their own bits.
    for (size_t i = 0; i < s.names.size() && i < s.seen.size(); ++i) {
        std::vector<std::string> tokens = SplitTitleName(s.names[i]);
        for (size_t j = 0; j < tokens.size(); ++j) {
            if (j >= size_t(kMaxNamesPerEntry)) {
                debug_printf(walk == Walk::find ? "Title: FindFlag error: item(\"%s\") fname(\"%s\")"
                                                : "Title: SetMeFlag error: item(\"%s\") fname(\"%s\")",
                             s.names[i].c_str(), name.c_str());
                break;
            }
            // Reading the first character relies on SplitTitleName never returning an empty token.
            if (tokens[j][0] == '*' || !names_equal(tokens[j], name))
                continue;
            uint8_t bit = uint8_t(1u << j);
            if (walk == Walk::find)
                return (s.seen[i] & bit) != 0;
            // A name already seen is neither logged nor saved again, so marking the same picture
            // repeatedly causes no file writes.
            if (s.seen[i] & bit)
                return true;
            s.seen[i] |= bit;
            // Logs the name as the caller spelled it, not as the list does; the comparison ignores
            // case, so a reload still finds it.
            s.seen_log.append(name);
            s.seen_log.push_back('\0');
            if (save)
                SaveTitleFlagData();
            return true;
        }
    }
    return false;
}

// Walks every non-placeholder name as full completion does; mark sets the clear bits.
bool walk_all(bool mark, const char* what)
{
    TitleNameState& s = g_state;
    if (s.names.empty())
        return false;
    for (size_t i = 0; i < s.names.size(); ++i) {
        if (i >= s.seen.size()) {
            debug_printf("Title: %s error: %d < %d", what, int(s.seen.size()), int(i));
            return false;
        }
        std::vector<std::string> tokens = SplitTitleName(s.names[i]);
        // Checked before the bits are used, since the shift below has to stay within one byte.
        if (tokens.size() > size_t(kMaxNamesPerEntry)) {
            debug_printf("Title: %s error: item(\"%s\") %d", what, s.names[i].c_str(), 0);
            return false;
        }
        for (size_t j = 0; j < tokens.size(); ++j) {
            uint8_t bit = uint8_t(1u << j);
            if (tokens[j][0] == '*' || (s.seen[i] & bit))
                continue;
            // When only checking, the first clear bit settles the answer, so true means that every
            // real name has been seen.
            if (!mark)
                return false;
            s.seen[i] |= bit;
            s.seen_log.append(tokens[j]);
            s.seen_log.push_back('\0');
        }
    }
    return true;
}

}  // namespace

TitleNameState& TitleNames() { return g_state; }
void ResetTitleNames() { g_state = TitleNameState{}; }

std::vector<std::string> SplitTitleName(const std::string& list)
{
    // The list is copied into a 64-byte buffer before it is split.
    std::string text = list.substr(0, std::min(list.size(), kNameRecordSize - 1));
    // Cuts the text at an embedded zero, as a C string would end there.
    text = text.substr(0, std::strlen(text.c_str()));
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at <= text.size()) {
        size_t plus = text.find('+', at);
        if (plus == std::string::npos)
            plus = text.size();
        // Empty pieces are dropped and do not use up a bit: "a++b" gives "a" for bit 0 and "b" for
        // bit 1. Changing this would shift the meaning of the seen bits.
        if (plus > at)
            tokens.push_back(text.substr(at, plus - at));
        at = plus + 1;
    }
    return tokens;
}

bool SetMeFlagNarrow(const std::string& name, bool save) { return walk_names(name, Walk::mark, save); }
bool FindFlag(const std::string& name) { return walk_names(name, Walk::find, false); }

bool SetFullCompFlag(bool save)
{
    if (!walk_all(true, "SetFullCompFlag"))
        return false;
    if (save)
        SaveTitleFlagData();
    return true;
}

bool CheckFullCompFlag() { return walk_all(false, "CheckFullCompFlag"); }

int TitleNameSeenState(int32_t index)
{
    const TitleNameState& s = g_state;
    if (index < 0 || size_t(index) >= s.names.size())
        return -1;
    const std::string& list = s.names[size_t(index)];
    if (list.empty() || list[0] == '*')
        return -1;
    // One seen scene is enough: an entry of three names with bits 2 counts as seen, though two of
    // its scenes are not.
    bool seen = size_t(index) < s.seen.size() && s.seen[size_t(index)] != 0;
    return seen ? 2 : 1;
}

bool ScrambleTitleFlags(ScrambleState& state, size_t byte_length, uint8_t* words, uint32_t code)
{
    // Mode 0 means the words are already plain. The mode is set back to 0 at the end, so a second
    // call with the same state changes nothing.
    if (state.mode == 0)
        return true;
    if (state.mode != 1 && state.mode != 2)
        return false;
    uint32_t running = state.seed;
    // Only whole words are changed; up to three bytes at the end stay as they are, in both
    // directions.
    size_t count = byte_length / 4;
    for (size_t i = 0; i < count; ++i) {
        // The running value turns over every 256 words, the first included. In mode 2 with seed 5
        // and code 3, it becomes 0xFFFFFFFA, so the first word is combined with 0xFFFFFFFD and the
        // second with 0.
        if (i % 256 == 0)
            running = state.mode == 1 ? (running == 0 ? 1u : 0u) : ~running;
        running += code;
        // XOR undoes itself, so the same call with the same mode, seed and code both encodes and
        // decodes.
        write_u32(words + 4 * i, read_u32(words + 4 * i) ^ running);
    }
    state.mode = 0;
    return true;
}

std::vector<uint8_t> EncodeTitleFlagFile(const std::string& log, uint32_t seed, uint32_t code)
{
    std::vector<uint8_t> bytes(8 + log.size());
    // The header of mode and seed stays unscrambled, because decoding needs both before it can
    // start.
    write_u32(bytes.data(), 2);
    write_u32(bytes.data() + 4, seed);
    std::memcpy(bytes.data() + 8, log.data(), log.size());
    ScrambleState state{2, seed};
    ScrambleTitleFlags(state, log.size(), bytes.data() + 8, code);
    return bytes;
}

bool DecodeTitleFlagFile(const uint8_t* data, size_t size, uint32_t code, std::string& log)
{
    log.clear();
    // Eight header bytes and the shortest entry, one character with its zero, make 10. Anything
    // smaller counts as an empty log, not as an error.
    if (!data || size < 10)
        return true;
    ScrambleState state{read_u32(data), read_u32(data + 4)};
    // Works on a copy, so the caller's block is left unchanged.
    std::vector<uint8_t> payload(data + 8, data + size);
    if (!ScrambleTitleFlags(state, payload.size(), payload.data(), code))
        return false;
    log.assign(reinterpret_cast<const char*>(payload.data()), payload.size());
    return true;
}

bool SaveTitleFlagData()
{
    TitleNameState& s = g_state;
    // With no name logged, no code or no path there is nothing to write, and an existing file is
    // left alone.
    if (s.seen_log.empty() || s.scramble_code == 0 || s.flag_path.empty())
        return false;
    std::vector<uint8_t> bytes = EncodeTitleFlagFile(s.seen_log, xorshift128_bits32(), s.scramble_code);
    return SaveFileBuffer(s.flag_path.c_str(), bytes.data(), uint32_t(bytes.size()), true);
}

bool LoadTitleFlagData(int file_number)
{
    const wchar_t* path = CreateWriteFileName(WriteFolderTable, kWriteSave, file_number);
    return LoadTitleFlagFile(path ? std::wstring(path) : std::wstring());
}

bool LoadTitleFlagFile(const std::wstring& path)
{
    TitleNameState& s = g_state;
    s.flag_path = path;
    s.seen_log.clear();
    if (s.names.empty() || s.scramble_code == 0) {
        debug_printf("Title: LoadFlag error.");
        return false;
    }
    // One cleared byte for each name. This also drops bits from an earlier load, so the state
    // mirrors the new file alone.
    s.seen.assign(s.names.size(), 0);
    // A missing file is a normal first run: nothing is seen yet, and the load succeeds.
    if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    uint32_t size = 0;
    void* block = LoadFileToMemory(path.c_str(), &size, 0);
    if (!block)
        return true;
    std::string log;
    bool decoded = DecodeTitleFlagFile(static_cast<const uint8_t*>(block), size, s.scramble_code, log);
    bool short_file = size < 10;
    LocalFree(block);
    if (!decoded) {
        debug_printf("Title: LoadFlag error.");
        return false;
    }
    if (short_file)
        return true;
    for (size_t at = 0; at < log.size();) {
        size_t length = std::strlen(log.c_str() + at);
        // Replaying through the marking walk rebuilds both bits and log, and leaves out names that
        // are no longer listed or come twice. Saving is off here, as each save would overwrite the
        // file with a half-built log.
        if (length > 0)
            SetMeFlagNarrow(log.substr(at, length), false);
        at += length + 1;
    }
    // Writes the rebuilt log back under a new seed. If no name was recognised, the log is empty
    // and the file stays untouched.
    SaveTitleFlagData();
    return true;
}

bool SetTitleNameData(const uint8_t* data, size_t size)
{
    if (!data || size < kNameRecordSize)
        return false;
    std::vector<std::string> names;
    for (size_t at = 0; at + kNameRecordSize <= size; at += kNameRecordSize)
        names.push_back(detail::read_text(data + at, kNameRecordSize));
    // Replaces only the names; the seen bytes get their new size when a flag file is loaded.
    g_state.names = std::move(names);
    return true;
}

bool SetTitleBalloonData(const uint8_t* data, size_t size)
{
    if (!data || size < kBalloonRecordSize)
        return false;
    std::vector<std::wstring> balloons;
    for (size_t at = 0; at + kBalloonRecordSize <= size; at += kBalloonRecordSize) {
        std::wstring text;
        for (size_t k = 0; k < kBalloonRecordSize / 2; ++k) {
            // Each character is two bytes, low byte first. A text without a zero takes the whole
            // record.
            wchar_t ch = wchar_t(data[at + 2 * k] | data[at + 2 * k + 1] << 8);
            if (ch == 0)
                break;
            text.push_back(ch);
        }
        balloons.push_back(std::move(text));
    }
    g_state.balloons = std::move(balloons);
    return true;
}

bool SetTitleScrambleData(const uint8_t* data, size_t size)
{
    if (!data || size < 4) {
        debug_printf("Title: LoadScranbleCode error.");
        return false;
    }
    uint32_t code = read_u32(data);
    if (code == 0) {
        // A code of 0 would write the seen log nearly in the clear: the data must bring its own.
        debug_printf("Title: LoadScranbleCode error.");
        return false;
    }
    g_state.scramble_code = code;
    return true;
}

bool SetTitlePageData(const uint8_t* data, size_t size)
{
    if (!data || size < 4)
        return false;
    std::vector<int32_t> counts;
    for (size_t at = 0; at + 4 <= size; at += 4)
        counts.push_back(detail::read_i32(data + at));
    g_state.page_counts = std::move(counts);
    // No mode is current after new counts arrive, so the page functions do nothing until one is
    // set.
    g_state.mode = -1;
    return true;
}

void SetCurrentTitlePage(int32_t page)
{
    TitleNameState& s = g_state;
    if (s.mode < 0)
        return;
    // Each mode remembers its own page; modes skipped by the growth get -1, no page.
    if (s.current_pages.size() <= size_t(s.mode))
        s.current_pages.resize(size_t(s.mode) + 1, -1);
    s.current_pages[size_t(s.mode)] = page;
}

void StepTitlePage(int32_t step)
{
    TitleNameState& s = g_state;
    if (s.mode < 0 || size_t(s.mode) >= s.page_counts.size())
        return;
    int32_t count = s.page_counts[size_t(s.mode)];
    if (count == -1)
        return;
    // Steps wrap to the far end without carrying the excess: with 5 pages, 5 + 1 gives 1, 1 - 1
    // gives 5, and 4 + 3 also gives 1. The sum is 64-bit so that a large step cannot overflow.
    int64_t page = int64_t(CurrentTitlePage()) + step;
    if (page <= 0)
        page = count;
    else if (page > count)
        page = 1;
    SetCurrentTitlePage(int32_t(page));
}

int32_t CurrentTitlePage()
{
    const TitleNameState& s = g_state;
    if (s.mode < 0 || size_t(s.mode) >= s.current_pages.size())
        return -1;
    return s.current_pages[size_t(s.mode)];
}

void SetTitlePageMax(int32_t count)
{
    TitleNameState& s = g_state;
    if (s.mode < 0)
        return;
    // Modes in between get -1, which StepTitlePage takes as having no pages to step through.
    if (s.page_counts.size() <= size_t(s.mode))
        s.page_counts.resize(size_t(s.mode) + 1, -1);
    s.page_counts[size_t(s.mode)] = count;
}

void OpenAllTitleNames()
{
    // Changes the bits in memory only: nothing enters seen_log, so a save does not store them and
    // the next load clears them.
    for (uint8_t& byte : g_state.seen)
        byte = 0xFF;
}

}  // namespace tovel::title

// The scene marks every picture it shows (the language's code page, as the name lists are).
void SetMeFlag(const wchar_t* picture, bool save)
{
    if (!picture)
        return;
    std::string name = WideToNarrowString(current_language()->codepage, picture, false);
    // Most callers' pictures need not be title names: the result is dropped, and an unlisted name
    // changes nothing.
    tovel::title::SetMeFlagNarrow(name, save);
}
