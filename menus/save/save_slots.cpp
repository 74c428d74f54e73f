// The slot table, the autosave ring and writing images to slots.
#include "menus/save/save_slots.h"
#include "menus/save/save_local.h"
#include "menus/save/thumbnails.h"

#include "data/game_data_chunk.h"
#include "foundation/files/folders.h"
#include "foundation/files/safe_save.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"
#include "script/script_engine.h"
#include "script/script_frames.h"

#include <windows.h>

#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>
#include <set>
#include <utility>

namespace {

// One entry per slot, filled by RescanSaveSlots and kept current by SaveGameData. A default entry
// means that no readable save was found there.
SaveSlotInfo g_table[kSaveSlotCount];
bool g_scanned = false;
// The autosave slot written last, behind which the ring goes on; -1 until ScanSaveSlots has run.
int g_newest_auto = -1;
// The slot of the last load. -2 means none yet, which cannot equal the -1 of an unscanned ring;
// SaveGame sets -1 once the ring has moved on.
int g_loaded_slot = -2;
double g_loaded_at = 0;
SaveSlotHooks g_slot_hooks;
double (*g_clock)() = nullptr;
// While set, this is the time of every save, in the table and on the written files.
uint64_t (*g_file_time)() = nullptr;
uint64_t g_file_changes = 0;

const char* kind_word(int slot)
{
    return slot < kNormalSlotCount ? "Normal" : slot < kAutoSlotEnd ? "Auto" : "Interrupt";
}

uint64_t now_file_time()
{
    if (g_file_time)
        return g_file_time();
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

// Under a fixed save time (the tests' seam and the game's test start option) the written file
// carries that time too: a later start reads a card's date from the file.
void stamp_fixed_time(const std::wstring& path, uint64_t time)
{
    // Without a fixed time the file keeps the write time the system gave it.
    if (!g_file_time)
        return;
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    FILETIME ft;
    ft.dwLowDateTime = DWORD(time);
    ft.dwHighDateTime = DWORD(time >> 32);
    SetFileTime(file, nullptr, nullptr, &ft);
    CloseHandle(file);
}

// Cuts UTF-8 text to at most 31 bytes without splitting a character.
void copy_utf8_field(char (&field)[32], const std::string& text)
{
    // Backs up while the first byte left out is a continuation byte. With 30 ASCII bytes and one
    // three-byte character, n starts at 31, byte 31 is a continuation byte, byte 30 is the lead
    // byte, and 30 bytes are kept.
    size_t n = text.size() < 31 ? text.size() : 31;
    if (n < text.size())
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            --n;
    // Clearing the whole field ends the text with a zero and leaves no bytes of an earlier, longer
    // name in the file.
    memset(field, 0, sizeof field);
    memcpy(field, text.data(), n);
}

// 31 bytes fit with their closing zero; a label of 32 is already stored empty.
void copy_label_field(char (&field)[32], const std::string& label)
{
    memset(field, 0, sizeof field);
    // A label that does not fit is stored empty rather than cut into another label's name.
    if (label.size() < sizeof field)
        memcpy(field, label.data(), label.size());
}

std::string to_utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    // The first call only measures. The length is passed explicitly, so neither the count nor the
    // result includes a closing zero.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Drops the old game data together with the old variables and leaves a directory of one entry at
// offset 0. The caller has to append the game data again before the image is complete.
void build_script_chunk(SaveImage& image)
{
    image.data.clear();
    image.data.reserve(2048);
    image.directory.clear();
    std::vector<uint8_t> chunk = Script::BuildDataChunk(Script::Vars());
    image.directory.emplace_back(0u, uint32_t(chunk.size()));
    image.data = std::move(chunk);
}

} // namespace

double save_local::clock_seconds() { return g_clock ? g_clock() : GetClockSeconds(); }
void save_local::note_load(int slot)
{
    g_loaded_slot = slot;
    g_loaded_at = clock_seconds();
}
const SaveSlotHooks& save_local::hooks() { return g_slot_hooks; }
void save_local::note_file_change() { ++g_file_changes; }
uint64_t save_local::file_changes() { return g_file_changes; }

// An empty file is a success with no bytes. The sharing flags let the file be opened while another
// handle writes, renames or deletes it. On false the contents of bytes must not be used.
bool save_local::read_file(const std::wstring& path, std::vector<uint8_t>& bytes, uint64_t* write_time)
{
    bytes.clear();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    // The limit keeps the size within the DWORD count of the single ReadFile below.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= 0x7FFFFFFF;
    if (ok && write_time) {
        FILETIME written{};
        ok = GetFileTime(file, nullptr, nullptr, &written) != FALSE;
        *write_time = uint64_t(written.dwHighDateTime) << 32 | written.dwLowDateTime;
    }
    if (ok) {
        bytes.resize(size_t(size.QuadPart));
        DWORD got = 0;
        // A read that gives fewer bytes than the measured size counts as a failure, so a file that
        // shrank meanwhile is not taken for a whole one.
        ok = bytes.empty() || (ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

// The target is the first argument. The source is read completely before the target is touched, so
// an unreadable source leaves the target alone.
bool save_local::copy_file_whole(const std::wstring& target, const std::wstring& source)
{
    std::vector<uint8_t> bytes;
    if (!read_file(source, bytes))
        return false;
    note_file_change();
    ensure_save_folder(target);
    // A read-only target would refuse to be replaced.
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    return SaveFileBuffer(target.c_str(), bytes.data(), uint32_t(bytes.size()), true);
}

void save_local::ensure_save_folder(const std::wstring& path)
{
    std::wstring folder = path;
    // The call shortens the text in place by writing a zero, which the string does not notice; the
    // resize brings its length into line.
    PathRemoveFileSpecW(folder.data());
    folder.resize(wcslen(folder.c_str()));
    if (!folder.empty() && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
}

int SaveIdToSlot(int save_id)
{
    const int slot = save_id - kSaveIdBase;
    return slot >= 0 && slot < kSaveSlotCount ? slot : -1;
}

int LoadIdToSlot(int load_id)
{
    const int slot = load_id - kLoadIdBase;
    return slot >= 0 && slot < kSaveSlotCount ? slot : -1;
}

std::wstring SaveFileNumberPath(int number)
{
    const wchar_t* path = CreateWriteFileName(WriteFolderTable, kWriteSave, number);
    return path ? std::wstring(path) : std::wstring();
}

std::wstring SaveSlotFilePath(int slot, const wchar_t* extension)
{
    // Slots count from 0 and files from 1: slot 0 is file 1, slot 110 is file 111. A number above
    // kSaveSlotCount is taken as a file number already and is not shifted.
    std::wstring path = SaveFileNumberPath(slot > kSaveSlotCount ? slot : slot + 1);
    if (path.empty() || !extension || wcscmp(extension, L".dat") == 0)
        return path;
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'\\');
    // Only a dot behind the last backslash starts an extension; one in a folder's name is left
    // alone.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash))
        path.resize(dot);
    return path + extension;
}

// An index outside the table gives a shared empty entry, so callers can test valid without
// checking the range first.
const SaveSlotInfo& GetSaveSlotInfo(int slot)
{
    static const SaveSlotInfo empty;
    return slot >= 0 && slot < kSaveSlotCount ? g_table[slot] : empty;
}

SaveSlotInfo& SaveSlotEntry(int slot) { return g_table[slot >= 0 && slot < kSaveSlotCount ? slot : 0]; }

// The entry is cleared first, which gives three outcomes: a file that cannot be read leaves it
// neither valid nor damaged, one that does not decode leaves it damaged with its time, and a good
// one leaves it valid with header and time. Only the last returns true.
bool ReadSlotFile(const std::wstring& path, SaveSlotInfo& entry)
{
    entry = SaveSlotInfo();
    // One opening of the file gives its bytes and its time: the scan of 111 slots pays for each
    // file system call a hundred times over.
    std::vector<uint8_t> bytes;
    uint64_t time = 0;
    if (path.empty() || !save_local::read_file(path, bytes, &time))
        return false;
    SaveImage image;
    if (!DecodeSaveFile(bytes.data(), bytes.size(), 0, image, nullptr) || image.header.size == 0 ||
        image.header.marker != kSaveMarker) {
        entry.damaged = true;
        entry.time = time;
        // Each damaged file is named once for each state it is found in: the slot table is read
        // again after every write.
        static auto* named = new std::set<std::pair<std::wstring, uint64_t>>;
        // The write time is part of the key, so a file that is rewritten and found damaged again
        // is logged again.
        if (named->insert({path, time}).second)
            debug_wprintf(L"%S:%S: error. \"%s\" is damaged: it does not read as a save and cannot be loaded.",
                          "saveload", "ReadSlotFile", path.c_str());
        return false;
    }
    entry.header = image.header;
    entry.time = time;
    entry.valid = true;
    return true;
}

// Without force the files are read only once; later calls rely on the table. Code that changes
// slot files without updating their entries has to force a new scan.
void RescanSaveSlots(bool force)
{
    if (g_scanned && !force)
        return;
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        ReadSlotFile(SaveSlotFilePath(slot, L".dat"), g_table[slot]);
    g_scanned = true;
}

// Looks at first up to but not including end, and gives -1 when no slot there is valid. Of equal
// times the earlier slot wins, unlike in ScanSaveSlots.
int NewestSaveSlot(int first, int end)
{
    int newest = -1;
    for (int slot = first < 0 ? 0 : first; slot < end && slot < kSaveSlotCount; ++slot)
        if (g_table[slot].valid && (newest < 0 || g_table[slot].time > g_table[newest].time))
            newest = slot;
    return newest;
}

void ScanSaveSlots()
{
    // The answer for an empty ring: behind its last slot the ring wraps, so the first autosave
    // goes to kAutoSlotFirst.
    g_newest_auto = kAutoSlotEnd - 1;
    RescanSaveSlots(false);
    // The ring's newest slot is the one with the latest time (of equal times the later slot), so
    // the ring moves on behind it.
    int latest = -1;
    for (int slot = kAutoSlotFirst; slot < kAutoSlotEnd; ++slot)
        if (g_table[slot].valid && (latest < 0 || g_table[slot].time >= g_table[latest].time))
            latest = slot;
    if (latest < 0)
        return;
    g_newest_auto = latest;
    // When the ring's first saves hold that time, the newest is the last of that first run (a
    // ring that wrapped within one clock tick goes on behind it); empty slots are passed over.
    for (int slot = kAutoSlotFirst; slot < kAutoSlotEnd; ++slot) {
        if (!g_table[slot].valid)
            continue;
        // With the times 9, 9, 4, 9 the latest is the fourth slot, but the first run of nines ends
        // at the second, so the next autosave goes to the third. With 4, 9, 9 the loop stops at
        // once and the third slot stays the newest.
        if (g_table[slot].time != g_table[latest].time)
            break;
        g_newest_auto = slot;
    }
}

int NewestAutoSaveSlot() { return g_newest_auto; }

// Writes the image of the slot's kind and brings its table entry up to date. Gives 0 when written,
// 4 for an id outside the slots, 5 for an occupied player slot without force and 2 for a player
// slot that is held or could not be written. A failed autosave or interrupt save is only logged
// and still gives 0.
int SaveGameData(int save_id, bool force)
{
    const int slot = SaveIdToSlot(save_id);
    if (slot < 0)
        return 4;
    SaveImage& image = GetSaveImage(slot == kInterruptSlot ? 1 : 0);
    RescanSaveSlots(false);
    // Only player slots ask for force; autosave and interrupt slots are overwritten without it.
    if (!force && slot < kNormalSlotCount && g_table[slot].valid)
        return 5;
    // A copy or swap whose rollback failed still holds this slot's old bytes for the next start,
    // which would put them back over anything written now.
    if (slot < kNormalSlotCount && SlotHeldByUndoMarker(slot)) {
        debug_printf("%s:%s: error. game data(%d) held by an unfinished slot copy.", "saveload", "SaveGameData",
                     slot + 1);
        return 2;
    }
    // The replay block is made now and not at the save point, since the scene may have been read
    // further since. Without the hook the image keeps the block it has.
    if (const auto build = GetSaveReplayHooks().build_replay)
        image.replay = build();
    const std::wstring path = SaveSlotFilePath(slot, L".dat");
    save_local::ensure_save_folder(path);
    const bool auto_slot = slot >= kAutoSlotFirst && slot < kAutoSlotEnd;
    if (!WriteSaveImage(path.c_str(), image, true)) {
        debug_printf("%s:%s: error. %s game data(%d) save error.", "saveload", "SaveGameData", kind_word(slot),
                     slot + 1);
        // The slot keeps what it held: its entry still tells the truth about its file.
        return slot < kNormalSlotCount ? 2 : 0;
    }
    save_local::note_file_change();
    // One reading of the clock serves both the file's stamp and the table entry, so under a fixed
    // time the two agree.
    const uint64_t written_at = now_file_time();
    stamp_fixed_time(path, written_at);
    if (auto_slot) {
        const std::wstring copy = SaveFileNumberPath(kMemoryVarFileNumber);
        // Each autosave also becomes file 980, from which LoadMemoryVars and SaveMemoryVars work.
        // If the copy fails, the image is written there directly.
        if (!save_local::copy_file_whole(copy, path) && !WriteSaveImage(copy.c_str(), image, true))
            debug_printf("%s:%s: error. Global game data(%d) save error.", "saveload", "SaveGameData",
                         kMemoryVarFileNumber);
        // The old picture shows the save just overwritten, so it goes even when no new one is
        // queued, as during a replay.
        DeleteThumbnail(slot);
        const bool replaying = g_slot_hooks.is_replaying && g_slot_hooks.is_replaying();
        if (!replaying && g_slot_hooks.queue_thumbnail)
            g_slot_hooks.queue_thumbnail(slot);
    } else if (g_slot_hooks.write_thumbnail) {
        g_slot_hooks.write_thumbnail(slot);
    }
    // The entry is set from what was just written, which spares reading the whole table again.
    SaveSlotInfo& entry = g_table[slot];
    entry.header = image.header;
    entry.time = written_at;
    entry.valid = true;
    entry.damaged = false;
    return 0;
}

int SaveGame(const wchar_t* caption, const char* label, bool write, bool force, int kind)
{
    // The image is changed in place, so a save point with write false still prepares what a later
    // SaveGameData puts into a player slot.
    SaveImage& image = GetSaveImage(kind);
    bool chunk_kept = false;
    if (caption) {
        SaveHeader& h = image.header;
        h.size = kSaveHeaderSize;
        h.version = kSaveVersion;
        h.marker = kSaveMarker;
        h.program_version = PackedProgramVersion();
        memset(h.product, 0, sizeof h.product);
        // Nine characters without a closing zero; the cleared field supplies it.
        memcpy(h.product, "marovel_4", 9);
        if (caption[0] && caption[0] != L'*') {
            memset(h.caption, 0, sizeof h.caption);
            // At most 63 characters, so the last element of the cleared field stays zero.
            wcsncpy(h.caption, caption, 63);
        }
        std::wstring name;
        std::string top_label;
        GetScriptFrameName(0, name);
        GetScriptFrameLabel(0, top_label);
        copy_utf8_field(h.script, to_utf8(name));
        copy_label_field(h.label, label && label[0] ? std::string(label) : top_label);
    } else if (image.data.size() >= 4 && !image.directory.empty()) {
        // A battle's snapshot keeps the variables of the image and renews only the game data.
        image.data.resize(image.directory[0].first + image.directory[0].second);
        // Only the variables' entry stays; the renewed game data becomes the second one again
        // further down.
        image.directory.resize(1);
        chunk_kept = true;
    }
    // A snapshot of an image that holds no data yet also comes here and gets its variables from
    // the running script.
    if (!chunk_kept)
        build_script_chunk(image);
    std::vector<uint32_t> chunk{};
    // Appends behind the variables and reports the new chunk's offset and size, which become its
    // directory entry.
    if (!tovel::data::append_game_data_chunk(image.data, chunk))
        return 3;
    image.directory.emplace_back(chunk[0], chunk[1]);
    if (!write)
        return 0;
    int slot = kInterruptSlot;
    if (kind == 0) {
        if (g_newest_auto < 0)
            ScanSaveSlots();
        // An autosave less than a second after loading the newest autosave goes back into that
        // slot instead of using up another. Loaded at 10.0, a save at 10.4 rewrites it, while one
        // at 11.0 takes the next slot.
        if (g_loaded_slot == g_newest_auto && save_local::clock_seconds() - g_loaded_at < 1.0) {
            slot = g_newest_auto;
        } else {
            // Forgets the load, so later autosaves move the ring on until another slot is loaded.
            g_loaded_slot = -1;
            if (g_newest_auto < 0)
                ScanSaveSlots();
            slot = g_newest_auto + 1;
            // Behind the last autosave slot the ring starts again at its first, overwriting the
            // save there.
            if (slot < kAutoSlotFirst || slot >= kAutoSlotEnd)
                slot = kAutoSlotFirst;
            g_newest_auto = slot;
        }
    }
    return SaveGameData(kSaveIdBase + slot, force);
}

void InstallSaveSlotHooks(const SaveSlotHooks& hooks) { g_slot_hooks = hooks; }

// Null for either argument returns that clock to the system's. A fixed file time also turns on the
// stamping of written files.
void SetSaveClockForTests(double (*seconds)(), uint64_t (*file_time)())
{
    g_clock = seconds;
    g_file_time = file_time;
}

// Forgets the table, the ring and the last load, and puts the real clocks back; the files are read
// again at the next scan. The installed hooks stay.
void ResetSaveSlots()
{
    for (SaveSlotInfo& entry : g_table)
        entry = SaveSlotInfo();
    g_scanned = false;
    g_newest_auto = -1;
    g_loaded_slot = -2;
    g_loaded_at = 0;
    g_clock = nullptr;
    g_file_time = nullptr;
}
