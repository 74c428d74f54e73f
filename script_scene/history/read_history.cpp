/*
 * Keeps two in-memory tables keyed by script name, a bitmap of pages and lists of choice codes,
 * and converts them to and from byte images. Both marking functions first pass through
 * ensure_loaded, then find or add the script's entry and set a bit or append a code. A newly read
 * page only raises flags and is written later by SaveReadHistoryIfChanged, whereas a new choice is
 * saved at once. The two formats share the build, parse, load and save templates and differ only
 * in the body function for one entry.
 */
#include "script_scene/history/read_history.h"

#include "script_scene/scene_host/scene_host.h"
#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/files/safe_save.h"
#include "foundation/log/debug_log.h"
#include "script_scene/system_flags.h"

#include <windows.h>

#include <algorithm>

namespace {

constexpr int kReadHistoryFile = 900;
constexpr int kChoiceHistoryFile = 901;

struct ReadHistory {
    std::vector<ReadEntry> entries;
    bool loaded = false;
    // Outcome of the latest MarkPageRead; it also gates SaveReadHistoryIfChanged.
    bool current_unread = false;
    // Set when a new bit is added and dropped after a successful conditional save, a clear or a
    // reset.
    bool changed = false;
} g_read;

struct ChoiceHistory {
    std::vector<ChoiceEntry> entries;
    bool loaded = false;
} g_choice;

std::wstring history_path(int number) { return CreateWriteFileName(WriteFolderTable, kWriteSave, number); }

// The script's file name without drive, folder and extension.
std::wstring history_key(const std::wstring& path)
{
    size_t start = path.find_last_of(L"\\/:");
    start = start == std::wstring::npos ? 0 : start + 1;
    std::wstring name = path.substr(start);
    // Only the last extension goes: "data\scene.01.lua" becomes "scene.01". Scripts of the same
    // name in different folders share one entry.
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}

// The pointer leads into the vector, so adding an entry invalidates it; callers take back() again
// after a push_back.
template <typename Entry>
Entry* find_entry(std::vector<Entry>& entries, const std::wstring& key)
{
    for (Entry& e : entries)
        if (lstrcmpiW(e.name.c_str(), key.c_str()) == 0)
            return &e;
    return nullptr;
}

// Bounds-checked cursor over a borrowed buffer that must outlive it. pos_ never passes size_, so
// size_ - pos_ cannot wrap, and comparing that remainder avoids an overflowing pos_ + count.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool u32(uint32_t& out)
    {
        if (size_ - pos_ < 4)
            return false;
        // Built byte by byte, so neither alignment nor host byte order matters: 2C 01 00 00 gives
        // 300.
        out = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
              uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool name(std::wstring& out)
    {
        out.clear();
        for (;;) {
            if (size_ - pos_ < 2)
                return false;
            const wchar_t c = wchar_t(data_[pos_] | data_[pos_ + 1] << 8);
            pos_ += 2;
            if (c == 0)
                return true;
            out += c;
        }
    }
    bool bytes(size_t count, std::vector<uint8_t>& out)
    {
        // Checked before the assign, so a huge stored length fails without allocating memory for
        // it.
        if (size_ - pos_ < count)
            return false;
        out.assign(data_ + pos_, data_ + pos_ + count);
        pos_ += count;
        return true;
    }
    size_t left() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

void put_u32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Mirrors Reader::name: two bytes a character, low byte first, then a zero character as the end
// mark.
void put_name(std::vector<uint8_t>& out, const std::wstring& name)
{
    for (wchar_t c : name) {
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t((c >> 8) & 0xFF));
    }
    out.push_back(0);
    out.push_back(0);
}

// Reads a whole history file: false when it cannot be read or is damaged.
template <typename Entry>
bool load_file(const std::wstring& path, bool (*parse)(const uint8_t*, size_t, std::vector<Entry>&),
               std::vector<Entry>& out, const char* what)
{
    uint32_t size = 0;
    void* data = load_localized_file(path.c_str(), &size);
    if (!data)
        return false;
    std::vector<Entry> parsed;
    // An empty file counts as an empty history; the parser would refuse it for lacking the count.
    const bool ok = size == 0 || parse(static_cast<const uint8_t*>(data), size, parsed);
    // The parsed entries own copies of their data, so the block can go before they are used.
    LocalFree(data);
    // A damaged file keeps the entries read before the damage; nothing past its data is read.
    if (!ok)
        debug_wprintf(L"%hs: the file is damaged; %u entries kept: %ls", what, unsigned(parsed.size()),
                      path.c_str());
    out = std::move(parsed);
    // Damage still answers true, so ensure_loaded treats the history as loaded and does not read
    // the file again.
    return true;
}

// The first use in a run reads the file; a file that exists but cannot be read leaves the history
// unloaded, so the next use tries again.
bool ensure_loaded(bool& loaded, void (*clear)(), int number, bool (*load)(const std::wstring&))
{
    if (loaded)
        return true;
    clear();
    const std::wstring path = history_path(number);
    // A file that does not exist is a valid empty history and counts as loaded.
    if (FileExistsResolved(path.c_str()) && !load(path))
        return false;
    loaded = true;
    return true;
}

bool ensure_read_loaded() { return ensure_loaded(g_read.loaded, ClearReadHistory, kReadHistoryFile, LoadReadHistory); }
bool ensure_choice_loaded()
{
    return ensure_loaded(g_choice.loaded, ClearChoiceHistory, kChoiceHistoryFile, LoadChoiceHistory);
}

} // namespace

namespace {

// A history image: a count, then per script its name and its data (written and read by body).
template <typename Entry, typename Body>
std::vector<uint8_t> build_image(const std::vector<Entry>& entries, Body body)
{
    std::vector<uint8_t> out;
    put_u32(out, uint32_t(entries.size()));
    for (const Entry& e : entries) {
        put_name(out, e.name);
        body(out, e);
    }
    return out;
}

template <typename Entry, typename Body>
bool parse_image(const uint8_t* data, size_t size, std::vector<Entry>& out, Body body)
{
    Reader in(data, size);
    uint32_t count = 0;
    if (!in.u32(count))
        return false;
    out.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // A fresh entry each round means one that fails halfway is dropped, never added in part.
        // The count is not used to reserve memory; a too large one simply ends at the first failed
        // read.
        Entry e;
        if (!in.name(e.name) || !body(in, e))
            return false;
        out.push_back(std::move(e));
    }
    return true;
}

template <typename Entry>
bool save_image(const std::wstring& path, const std::vector<Entry>& entries,
                std::vector<uint8_t> (*build)(const std::vector<Entry>&))
{
    const std::vector<uint8_t> image = build(entries);
    return SaveFileBuffer(path.c_str(), image.data(), uint32_t(image.size()), false);
}

} // namespace

std::vector<uint8_t> BuildReadHistoryImage(const std::vector<ReadEntry>& entries)
{
    // One script "a" with the single byte 05 becomes 01 00 00 00, 61 00 00 00, 01 00 00 00, 05:
    // script count, name with its terminator, byte count, bits.
    return build_image(entries, [](std::vector<uint8_t>& out, const ReadEntry& e) {
        put_u32(out, uint32_t(e.bits.size()));
        out.insert(out.end(), e.bits.begin(), e.bits.end());
    });
}

bool ParseReadHistoryImage(const uint8_t* data, size_t size, std::vector<ReadEntry>& out)
{
    return parse_image(data, size, out, [](Reader& in, ReadEntry& e) {
        uint32_t bytes = 0;
        return in.u32(bytes) && in.bytes(bytes, e.bits);
    });
}

std::vector<uint8_t> BuildChoiceHistoryImage(const std::vector<ChoiceEntry>& entries)
{
    return build_image(entries, [](std::vector<uint8_t>& out, const ChoiceEntry& e) {
        put_u32(out, uint32_t(e.selects.size()));
        // Empty lists are written too, as a count of 0, because a list's position is its select
        // number.
        for (const auto& codes : e.selects) {
            put_u32(out, uint32_t(codes.size()));
            for (int32_t code : codes)
                put_u32(out, uint32_t(code));
        }
    });
}

bool ParseChoiceHistoryImage(const uint8_t* data, size_t size, std::vector<ChoiceEntry>& out)
{
    return parse_image(data, size, out, [](Reader& in, ChoiceEntry& e) {
        uint32_t selects = 0;
        // Every list takes at least its count: a larger count cannot be in the file.
        if (!in.u32(selects) || selects > in.left() / 4)
            return false;
        e.selects.resize(selects);
        for (auto& codes : e.selects) {
            uint32_t k = 0;
            if (!in.u32(k) || k > in.left() / 4)
                return false;
            codes.resize(k);
            for (int32_t& code : codes) {
                uint32_t v = 0;
                // The result needs no test: k was checked against the bytes left, so these k reads
                // cannot run out.
                in.u32(v);
                code = int32_t(v);
            }
        }
        return true;
    });
}

bool MarkPageRead(const std::wstring& script_path, int32_t page)
{
    // Cleared ahead of the early return, so a negative page or a failed load does not leave the
    // previous page's answer standing.
    g_read.current_unread = false;
    if (page < 0 || !ensure_read_loaded())
        return false;
    const std::wstring key = history_key(script_path);
    ReadEntry* entry = find_entry(g_read.entries, key);
    // Eight pages share a byte, lowest bit first: page 13 is byte 1, bit 5 (mask 0x20). The bitmap
    // grows with zeros, so skipped pages stay unread.
    const size_t byte = size_t(page) >> 3;
    if (!entry) {
        g_read.entries.push_back(ReadEntry{key, {}});
        entry = &g_read.entries.back();
    }
    if (entry->bits.size() < byte + 1)
        entry->bits.resize(byte + 1, 0);
    const uint8_t bit = uint8_t(1u << (page & 7));
    // Must be taken before the bit is set below, or every page would look read.
    const bool unread = (entry->bits[byte] & bit) == 0;
    g_read.current_unread = unread;
    if (unread)
        g_read.changed = true;
    entry->bits[byte] |= bit;
    // Reaching an unread page turns the message skip mode off unless skipping unseen text is
    // allowed.
    if (unread && !scene_host::current().skip_unseen)
        SystemFlag(kMsgSkipMode) = 0;
    return unread;
}

bool IsCurrentPageUnread() { return g_read.current_unread; }

void SaveReadHistoryIfChanged()
{
    // With the current page already read nothing is written, and earlier changes wait for a later
    // call. A failed save leaves changed set, so the next call can try again.
    if (g_read.current_unread && g_read.changed && SaveReadHistory(history_path(kReadHistoryFile)))
        g_read.changed = false;
}

bool SaveReadHistory(const std::wstring& path) { return save_image(path, g_read.entries, BuildReadHistoryImage); }

// Leaves the loaded flag alone: if it is still false, the next MarkPageRead clears these entries
// and reads save file 900.
bool LoadReadHistory(const std::wstring& path)
{
    ClearReadHistory();
    return load_file(path, ParseReadHistoryImage, g_read.entries, "LoadReadHistory");
}

void ClearReadHistory()
{
    g_read.entries.clear();
    g_read.current_unread = false;
    g_read.changed = false;
}

// True means the code is now in the history, whether it was known or just added; false comes from
// a negative select or a failed load. The last parameter is ignored.
bool MarkChoiceSeen(const std::wstring& script_path, int32_t select, int32_t code, int32_t)
{
    if (select < 0 || !ensure_choice_loaded())
        return false;
    const std::wstring key = history_key(script_path);
    ChoiceEntry* entry = find_entry(g_choice.entries, key);
    if (entry && size_t(select) < entry->selects.size()) {
        const auto& codes = entry->selects[size_t(select)];
        // A known code returns here, which keeps lists free of duplicates and avoids rewriting the
        // file.
        if (std::find(codes.begin(), codes.end(), code) != codes.end())
            return true;
    }
    if (!entry) {
        g_choice.entries.push_back(ChoiceEntry{key, {}});
        entry = &g_choice.entries.back();
    }
    // Choice points passed over get empty lists: select 2 in a new script makes three lists, 0 and
    // 1 empty.
    if (entry->selects.size() <= size_t(select))
        entry->selects.resize(size_t(select) + 1);
    entry->selects[size_t(select)].push_back(code);
    // The whole history is written for each new code, so no changed flag is needed. A failed save
    // does not alter the answer; the code stays in memory and goes out with the next save.
    SaveChoiceHistory(history_path(kChoiceHistoryFile));
    return true;
}

bool SaveChoiceHistory(const std::wstring& path)
{
    return save_image(path, g_choice.entries, BuildChoiceHistoryImage);
}

bool LoadChoiceHistory(const std::wstring& path)
{
    ClearChoiceHistory();
    return load_file(path, ParseChoiceHistoryImage, g_choice.entries, "LoadChoiceHistory");
}

// The loaded flag stays as it was, so after a load in this run the next mark starts from an empty
// list, not from the file.
void ClearChoiceHistory() { g_choice.entries.clear(); }

// Pages marked but not yet saved stay in memory, yet SaveReadHistoryIfChanged writes them only
// after another new page sets changed again.
void ResetReadHistoryFlags()
{
    g_read.current_unread = false;
    g_read.changed = false;
}

void ForgetHistories()
{
    g_read = ReadHistory{};
    g_choice = ChoiceHistory{};
}

// Gives the live vector without triggering a load, so it may be empty before the first mark; later
// marks can move its elements.
const std::vector<ReadEntry>& ReadHistoryEntries() { return g_read.entries; }
const std::vector<ChoiceEntry>& ChoiceHistoryEntries() { return g_choice.entries; }
