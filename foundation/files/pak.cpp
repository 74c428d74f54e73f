/*
 * Mounts pak archives and answers lookups and reads from one merged, in-memory folder tree.
 * MountArchive reads an archive's headers, lists it in the shared table and hands its directory to
 * a thread that merges the names into the tree. ArchiveFind and ReadArchiveFile then look up
 * lower-cased keys there, and a read goes on to inflate the data from the archive the entry names.
 * The tree is guarded by index_lock; the archive list, handles, damage list and read buffer by
 * list_lock. Lookups see just what has been indexed so far, so wait for AreArchivesIndexed after
 * mounting with events.
 */
#include "foundation/files/pak.h"

#include "foundation/files/cfile.h"
#include "foundation/files/files_local.h"
#include "foundation/files/pak_format.h"

#include <process.h>
#include <shlwapi.h>

#include <atomic>
#include <cwchar>
#include <memory>
#include <unordered_map>

namespace {

// 32-bit FNV-1a over the key's UTF-16 units, low byte first.
struct KeyHash {
    // Both bytes of a unit are mixed in, so a plain ASCII letter takes two rounds, the second with
    // a zero byte. An empty key gives the start value 0x811C9DC5. Case changes the hash, so keys
    // must be lower-cased before they reach the map.
    size_t operator()(const std::wstring& key) const
    {
        uint32_t h = 0x811C9DC5u;
        for (wchar_t c : key) {
            h ^= static_cast<uint8_t>(c & 0xFF);
            h *= 0x01000193u;
            h ^= static_cast<uint8_t>((c >> 8) & 0xFF);
            h *= 0x01000193u;
        }
        return h;
    }
};

struct ArchiveFileEntry {
    uint64_t data_offset = 0;
    uint64_t size = 0;
    uint32_t packed_size = 0;
    uint32_t reserved = 0;
    FILETIME last_write_time{};
    // Language priority from -4 to 1; when two entries share a key, the lower rank wins.
    int16_t rank = 0;
    // Position in ArchiveTable::archives, which is how a read finds the open file again.
    uint16_t archive = 0;
};

struct ArchiveFolder;

// is_folder decides which part counts: file for a file, folder for a folder. A node turned from
// file to folder keeps its old file data, so test the flag first.
struct ArchiveIndexNode {
    bool is_folder = false;
    ArchiveFileEntry file;
    std::unique_ptr<ArchiveFolder> folder;
    uint16_t archive = 0;
};

struct ArchiveFolder {
    std::unordered_map<std::wstring, ArchiveIndexNode, KeyHash> nodes;
};

struct PakArchive {
    std::wstring path;
    pak::Image image; // headers only once indexed; the directory is handed to the index job
    CFILE file;
};

// The two locks are separate so that a long inflate under list_lock does not hold up lookups under
// index_lock. Code that needs both takes index_lock first.
struct ArchiveTable {
    CRITICAL_SECTION index_lock;
    CRITICAL_SECTION list_lock;
    ArchiveFolder root;
    std::vector<std::unique_ptr<PakArchive>> archives;
    std::vector<HANDLE> events;
    std::vector<HANDLE> threads; // indexing threads not yet waited for
    // One scratch buffer shared by all archive reads; use it only while holding list_lock.
    std::vector<uint8_t> read_buffer = std::vector<uint8_t>(65536);

    ArchiveTable()
    {
        InitializeCriticalSection(&index_lock);
        InitializeCriticalSection(&list_lock);
    }
};

ArchiveTable& table()
{
    // Never destroyed: indexing threads may still run while the process ends.
    static ArchiveTable* t = new ArchiveTable;
    return *t;
}

// One value for the whole process, not one per thread: a lookup or mount on another thread can
// replace it before the caller asks.
std::atomic<uint32_t> g_last_error{0};

struct Lock {
    explicit Lock(CRITICAL_SECTION& cs) : cs_(cs) { EnterCriticalSection(&cs_); }
    ~Lock() { LeaveCriticalSection(&cs_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    CRITICAL_SECTION& cs_;
};

// Everything an indexing thread needs, detached from PakArchive so that the thread does not touch
// the archive list. The event may be null and is signalled, not closed, by the thread.
struct ArchiveIndexJob {
    uint16_t archive = 0;
    uint32_t code_page = 0;
    std::wstring path;
    std::vector<uint8_t> entries;
    uint32_t top_count = 0;
    HANDLE event = nullptr;
};

// Turns a stored name into the form lookups use: wide, at most 513 characters, lower-cased. A name
// that cannot be converted from the archive's code page yields an empty key.
std::wstring make_key(const std::string& name, uint32_t code_page)
{
    std::wstring wide;
    // Nearly every stored name is plain ASCII, which reads the same in every code page.
    bool ascii = true;
    for (char c : name)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        wide.assign(name.begin(), name.end());
    else if (!files_local::to_wide(code_page, name.c_str(), static_cast<int>(name.size()), wide))
        wide.clear();
    if (wide.size() > 513)
        wide.resize(513);
    return files_local::lower_key(wide.c_str(), wide.size());
}

// Expects a lower-cased key. A key shorter than five characters simply compares unequal.
bool starts_with_lang(const std::wstring& key)
{
    return key.compare(0, 5, L"lang_") == 0;
}

// State inherited by the entries of one folder: the tree folder that receives them, their rank,
// and whether they are dropped.
struct WalkLevel {
    ArchiveFolder* folder;
    int16_t rank;
    bool skip;
};

// The quoted path is the archive's, not that of the clashing entry.
void log_clash(const wchar_t* message, const std::wstring& path)
{
    files_local::log_line(L"%ls \"%ls\"", message, path.empty() ? L"(NULL)" : path.c_str());
}

// Merges one archive into the tree; the caller holds index_lock. Language and adult folders get no
// node of their own: their contents go into the parent's folder with a rank. With another language
// current, "lang_en-US\ADULT\a.bmp" is stored in the root as "a.bmp" with rank -2 and so beats a
// plain "a.bmp" of rank 0. Ranks follow the language current at indexing time, so a later language
// change does not reorder them.
void index_directory(ArchiveIndexJob& job, ArchiveFolder& root)
{
    const std::wstring current = files_local::lower_key(GetCurrentLanguageFolder().c_str(),
                                                        GetCurrentLanguageFolder().size());
    const wchar_t* fallback_text = GetFallbackLanguageFolder();
    const std::wstring fallback =
        fallback_text ? files_local::lower_key(fallback_text, wcslen(fallback_text)) : L"";

    pak::DirectoryCursor cursor(job.entries.data(), job.entries.size(), job.top_count);
    std::vector<WalkLevel> levels = {{&root, 0, false}};
    pak::Entry entry;
    size_t depth = 0;
    while (cursor.next(entry, depth)) {
        // Drops the levels of folders already finished. A folder at depth 0 pushes levels[1] for
        // its children; the next entry at depth 0 cuts the list back to one level.
        levels.resize(depth + 1);
        // A copy, not a reference: the push_back calls below may move the vector's storage.
        const WalkLevel level = levels[depth];
        std::wstring key = make_key(entry.name, job.code_page);
        if (entry.is_folder()) {
            int16_t rank = 0;
            bool language = false;
            bool skip_language = false;
            // Language folders count only at the top of an archive. One that is neither current
            // nor fallback is skipped whole.
            if (depth == 0 && starts_with_lang(key)) {
                if (key == current) {
                    rank = -1;
                    language = true;
                } else if (!fallback.empty() && key == fallback) {
                    rank = 1;
                    language = true;
                } else {
                    skip_language = true;
                }
            } else if (depth == 0 && key == L"adult") {
                rank = -3;
                // Reached only inside a top-level language folder, since a plain folder passes
                // down rank 0. The current language's adult folder gets -4, the fallback's -2;
                // "adult" below a plain folder stays an ordinary folder.
                language = true;
            } else if (depth == 1 && key == L"adult" && (level.rank == -1 || level.rank == 1)) {
                rank = level.rank == -1 ? -4 : -2;
                language = true;
            }
            if (skip_language || level.skip) {
                // A skipped folder still needs a level, or its children's depth would point past
                // the list. The flag passes down to deeper folders too.
                levels.push_back({level.folder, level.rank, true});
            } else if (language) {
                levels.push_back({level.folder, rank, level.skip});
            } else {
                auto it = level.folder->nodes.find(key);
                if (it == level.folder->nodes.end()) {
                    ArchiveIndexNode node;
                    node.is_folder = true;
                    node.folder = std::make_unique<ArchiveFolder>();
                    node.archive = job.archive;
                    it = level.folder->nodes.emplace(key, std::move(node)).first;
                } else if (!it->second.is_folder) {
                    log_clash(L"Error: You are attempting to overwrite a file in the directory.", job.path);
                    // The folder takes over the file's node. With the opposite case below, where
                    // the file is dropped, a folder wins over a file of the same name in either
                    // order.
                    it->second.is_folder = true;
                    it->second.folder = std::make_unique<ArchiveFolder>();
                    it->second.archive = job.archive;
                }
                levels.push_back({it->second.folder.get(), level.rank, level.skip});
            }
            continue;
        }
        if (level.skip)
            continue;
        ArchiveFileEntry file;
        file.data_offset = entry.data_offset;
        file.size = entry.size;
        file.packed_size = entry.packed_size;
        file.reserved = entry.reserved;
        file.last_write_time.dwLowDateTime = static_cast<DWORD>(entry.last_write_time);
        file.last_write_time.dwHighDateTime = static_cast<DWORD>(entry.last_write_time >> 32);
        file.rank = level.rank;
        file.archive = job.archive;
        auto it = level.folder->nodes.find(key);
        if (it == level.folder->nodes.end()) {
            ArchiveIndexNode node;
            node.file = file;
            node.archive = job.archive;
            level.folder->nodes.emplace(key, std::move(node));
        } else if (it->second.is_folder) {
            log_clash(L"Error: You are attempting to overwrite the directory with a file.", job.path);
        } else {
            ArchiveFileEntry& held = it->second.file;
            // A lower rank wins whatever the dates. At equal rank the later write time wins, and
            // equal times keep the entry indexed first.
            if (file.rank < held.rank ||
                (file.rank == held.rank &&
                 CompareFileTime(&held.last_write_time, &file.last_write_time) < 0)) {
                held = file;
                it->second.archive = job.archive;
            }
        }
    }
}

// Takes ownership of the job and frees it on return. MountArchive also calls it directly when no
// thread can be started.
unsigned __stdcall archive_index_thread(void* argument)
{
    std::unique_ptr<ArchiveIndexJob> job(static_cast<ArchiveIndexJob*>(argument));
    ArchiveTable& t = table();
    {
        Lock lock(t.index_lock);
        try {
            // An exception leaving a thread function would end the process, so it is logged here.
            // Entries merged before the failure stay in the tree.
            index_directory(*job, t.root);
        } catch (const std::exception&) {
            files_local::log_line(L"%ls \"%ls\"", L"Error: The archive could not be indexed.",
                                  job->path.c_str());
        }
    }
    // Signalled after a failure as well, so that waiting code is not stuck on a bad archive.
    if (job->event)
        SetEvent(job->event);
    return 0;
}

std::vector<std::wstring>& damaged_archives()
{
    static auto* list = new std::vector<std::wstring>; // never destroyed
    return *list;
}

// Takes list_lock just for the list and releases it before logging. The reason text is read as
// UTF-8.
void log_damaged(const std::wstring& path, const char* what)
{
    {
        Lock lock(table().list_lock);
        damaged_archives().push_back(path);
    }
    std::wstring reason;
    files_local::to_wide(CP_UTF8, what, -1, reason);
    files_local::log_line(L"%ls \"%ls\"", (L"Error: Damaged archive (" + reason + L").").c_str(),
                          path.c_str());
}

// The caller must hold index_lock, and the returned pointer is good only while it does: indexing
// may overwrite the entry and a reset destroys it. On success finder.info holds the lower-cased
// key as the name, not the caller's spelling.
const ArchiveFileEntry* find_entry_locked(ArchiveFinder& finder, const wchar_t* path)
{
    ArchiveTable& t = table();
    std::wstring key = files_local::lower_key(path, wcslen(path));
    const std::wstring& program_key = GetProgramFolderKey();
    // Lets full and relative paths reach the same node: with the key "c:\game\",
    // "C:\Game\data\a.bmp" becomes "data\a.bmp". Backslashes left at the front are skipped below,
    // so the key may end with or without one.
    if (!program_key.empty() && key.compare(0, program_key.size(), program_key) == 0)
        key.erase(0, program_key.size());
    g_last_error = 0;
    const ArchiveFolder* folder = &t.root;
    size_t pos = 0;
    while (pos < key.size() && key[pos] == L'\\')
        ++pos;
    // Walks the folder parts by exact key; "?" and "*" have a meaning only in the last part.
    for (;;) {
        size_t slash = key.find(L'\\', pos);
        if (slash == std::wstring::npos)
            break;
        auto it = folder->nodes.find(key.substr(pos, slash - pos));
        if (it == folder->nodes.end() || !it->second.is_folder) {
            g_last_error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        folder = it->second.folder.get();
        pos = slash + 1;
    }
    std::wstring name = key.substr(pos);
    const std::wstring* found_key = nullptr;
    const ArchiveIndexNode* node = nullptr;
    if (name.find_first_of(L"?*") != std::wstring::npos) {
        for (const auto& [k, n] : folder->nodes) {
            // A name without a dot is tested with one added, so "*.*" also matches "readme". The
            // map is unordered, so which of several matches comes first is not defined.
            std::wstring candidate = k.find(L'.') == std::wstring::npos ? k + L"." : k;
            if (MatchWildcard(name.c_str(), candidate.c_str())) {
                found_key = &k;
                node = &n;
                break;
            }
        }
    } else {
        auto it = folder->nodes.find(name);
        if (it != folder->nodes.end()) {
            found_key = &it->first;
            node = &it->second;
        }
    }
    if (!node || node->is_folder) {
        g_last_error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    finder.info.name = *found_key;
    finder.info.size = node->file.size;
    finder.info.last_write_time = node->file.last_write_time;
    return &node->file;
}

} // namespace

// Case-insensitive match of the whole text; neither argument may be null. On a mismatch the last
// "*" takes one more character and matching resumes after it: for "*.pak" and "a.b.pak", the star
// first tries "a", fails at "b", then grows to "a.b" and matches. Earlier stars need no retry,
// since the last one can absorb whatever they would.
bool MatchWildcard(const wchar_t* pattern, const wchar_t* text)
{
    // Iterative matching with one back-tracking point for the last "*".
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*text) {
        if (*pattern == L'*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == L'?' || (*pattern && towupper(*pattern) == towupper(*text))) {
            ++pattern;
            ++text;
        } else if (star) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "*" accepts an empty text while "?" does not.
    while (*pattern == L'*')
        ++pattern;
    return *pattern == 0;
}

// True means the archive was opened, read and listed, not that indexing went well. Without an
// event the call returns after indexing; with one it may return earlier. A non-null event is
// signalled on every path, failures included.
bool MountArchive(const wchar_t* path, HANDLE event)
{
    g_last_error = 0;
    auto archive = std::make_unique<PakArchive>();
    archive->path = path ? path : L"";
    uint32_t error = 0;
    const char* what = "";
    if (!archive->file.open(archive->path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS)) {
        error = archive->file.last_error();
    } else {
        error = pak::read_image(archive->file, archive->image, &what);
        // Just invalid contents go on the damaged list; a file that cannot be opened only sets the
        // last error.
        if (error == ERROR_INVALID_DATA)
            log_damaged(archive->path, what);
    }
    if (error != 0) {
        g_last_error = error;
        archive->file.close();
        if (event)
            SetEvent(event);
        return false;
    }
    // The job must be filled before the archive is moved into the list, as the pointer is empty
    // afterwards.
    auto job = std::make_unique<ArchiveIndexJob>();
    job->code_page = archive->image.code_page;
    job->path = archive->path;
    job->entries.swap(archive->image.entries);
    job->top_count = archive->image.directory.top_count;
    job->event = event;
    ArchiveTable& t = table();
    {
        Lock lock(t.list_lock);
        // Archive numbers are 16 bits wide, so at most 65535 archives are listed, numbered 0 to
        // 65534.
        if (t.archives.size() >= 0xFFFF) {
            g_last_error = ERROR_TOO_MANY_OPEN_FILES;
            if (event)
                SetEvent(event);
            return false;
        }
        // Listed before indexing starts, so that an entry found in the tree already has an archive
        // to read from.
        t.archives.push_back(std::move(archive));
        job->archive = static_cast<uint16_t>(t.archives.size() - 1);
    }
    // Ownership passes to archive_index_thread, on a new thread or by the direct call below; do
    // not use raw after either.
    ArchiveIndexJob* raw = job.release();
    uintptr_t thread = _beginthreadex(nullptr, 0, archive_index_thread, raw, 0, nullptr);
    if (thread == 0) {
        // No thread: index here, so the archive is still usable.
        archive_index_thread(raw);
        return true;
    }
    HANDLE handle = reinterpret_cast<HANDLE>(thread);
    if (!event) {
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
    } else {
        Lock lock(t.list_lock);
        // Kept so that ResetArchiveTable can wait for the thread before clearing the tree.
        t.threads.push_back(handle);
    }
    return true;
}

// Mounts the matching files one after another and stops at the first failure; archives mounted
// before it stay mounted. False also when nothing but folders matched.
bool MountArchives(const wchar_t* pattern)
{
    if (!pattern)
        return false;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    const wchar_t* name_part = PathFindFileNameW(pattern);
    std::wstring folder(pattern, name_part);
    bool result = false;
    do {
        // "continue" in a do-while still evaluates the condition, so the search moves on to the
        // next file.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        // Manual-reset, so polling does not consume the signal. If creation fails, the null event
        // makes MountArchive wait for indexing instead.
        HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        {
            ArchiveTable& t = table();
            Lock lock(t.list_lock);
            t.events.push_back(event);
        }
        result = MountArchive((folder + fd.cFileName).c_str(), event);
        if (!result)
            break;
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return result;
}

// A null path returns false and leaves the last error untouched.
bool ArchiveFind(ArchiveFinder& finder, const wchar_t* path)
{
    if (!path)
        return false;
    ArchiveTable& t = table();
    Lock lock(t.index_lock);
    return find_entry_locked(finder, path) != nullptr;
}

// A null buffer asks only for the size. Otherwise at most capacity bytes are written: a 250-byte
// file read with capacity 100 gives the first 100 and sets size to 100. The size is set before
// inflating, so check the result before relying on it.
bool ReadArchiveFile(const wchar_t* path, void* buffer, uint32_t capacity, uint32_t* size)
{
    if (!path)
        return false;
    ArchiveTable& t = table();
    ArchiveFileEntry entry;
    {
        Lock lock(t.index_lock);
        ArchiveFinder finder;
        const ArchiveFileEntry* found = find_entry_locked(finder, path);
        if (!found)
            return false;
        // Copied because the pointer is no longer protected once index_lock is released.
        entry = *found;
    }
    uint32_t low_size = static_cast<uint32_t>(entry.size);
    if (!buffer) {
        if (size)
            *size = low_size;
        return true;
    }
    uint32_t count = capacity < low_size ? capacity : low_size;
    if (size)
        *size = count;
    // Held through the whole inflate, since the file and the read buffer are shared; archive reads
    // therefore run one at a time.
    Lock lock(t.list_lock);
    // A reset between the two locks may have emptied the list.
    if (entry.archive >= t.archives.size()) {
        g_last_error = ERROR_INVALID_DATA;
        return false;
    }
    PakArchive& archive = *t.archives[entry.archive];
    pak::Entry stored;
    stored.data_offset = entry.data_offset;
    stored.size = entry.size;
    stored.packed_size = entry.packed_size;
    uint32_t produced = 0;
    uint32_t error = pak::inflate_entry(archive.file, archive.image.data_start, stored,
                                        t.read_buffer.data(), t.read_buffer.size(), buffer, count,
                                        &produced);
    if (error != 0) {
        g_last_error = error;
        return false;
    }
    return true;
}

uint32_t GetArchiveLastError()
{
    return g_last_error;
}

// The copied handles still belong to the table: do not close them, and do not use them after
// ResetArchiveTable.
std::vector<HANDLE> GetArchiveEvents()
{
    ArchiveTable& t = table();
    Lock lock(t.list_lock);
    return t.events;
}

// Polls without waiting. True also when no archive was mounted with an event, and a failed mount
// counts as finished. Null events are passed over because those mounts waited for their indexing.
bool AreArchivesIndexed()
{
    for (HANDLE event : GetArchiveEvents()) {
        if (event && WaitForSingleObject(event, 0) != WAIT_OBJECT_0)
            return false;
    }
    return true;
}

std::vector<std::wstring> DamagedArchives()
{
    Lock lock(table().list_lock);
    return damaged_archives();
}

// Returns the table to its empty state. Handles are taken out under the lock, then waited for with
// no lock held: an indexing thread needs index_lock to finish, so waiting while holding it would
// deadlock.
void ResetArchiveTable()
{
    ArchiveTable& t = table();
    std::vector<HANDLE> threads;
    std::vector<HANDLE> events;
    {
        Lock lock(t.list_lock);
        threads.swap(t.threads);
        events.swap(t.events);
    }
    for (HANDLE h : threads) {
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
    for (HANDLE h : events) {
        if (h)
            CloseHandle(h);
    }
    // Both locks are held so that no lookup or read sees the tree and the archive list out of
    // step.
    Lock index(t.index_lock);
    Lock list(t.list_lock);
    t.archives.clear();
    t.root.nodes.clear();
    damaged_archives().clear();
    g_last_error = 0;
}
