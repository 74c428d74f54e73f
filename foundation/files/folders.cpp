/*
 * Builds file paths from numbered table entries and finds the language variant of a file that
 * really exists. A read path may carry the kLocalizePoint marker; ResolveLocalizedName replaces it
 * with the first language folder that holds the file, or removes it. Probing looks for a loose
 * file under the program folder first and then in the archives. RegisterDataFolders has to run
 * before names are built, because the id maps are empty until then. The maps and write folders
 * share one recursive mutex, while the language folder names are cached separately.
 */
#include "foundation/files/folders.h"

#include "foundation/files/files_local.h"
#include "foundation/files/pak.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstdarg>
#include <cwchar>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

// Kept apart from the other failures: an id that is not in the table is returned to the caller but
// not logged.
constexpr HRESULT kNotFoundInTable = static_cast<HRESULT>(0x8007054F);
constexpr HRESULT kInsufficientBuffer = static_cast<HRESULT>(0x8007007A);
// ResolveLocalizedName steps over the marker by this count to reach the rest of the path. The
// assertion stops the build if the marker text changes length.
constexpr size_t kMarkerLength = 19;
static_assert(sizeof(kLocalizePoint) / sizeof(wchar_t) - 1 == kMarkerLength);

// A null prefix means no marker at all, while an empty one puts the marker directly behind the
// program folder. The successor is the id to try when this entry's file does not exist, and -1
// ends the chain.
struct ReadFolderEntry {
    int id;
    const wchar_t* prefix; // null: no language variants
    const wchar_t* format;
    const wchar_t* extension;
    int successor;
};

// base is the number given to GetWriteBaseFolder, which decides the root folder; the remaining
// fields work as in the read entries.
struct WriteFolderEntry {
    int id;
    int base;
    const wchar_t* format;
    const wchar_t* extension;
    int successor;
};

// Formats are used with the caller's arguments as they are, so each id fixes their types: entry 1
// takes an integer, most others a wide text. Entries joined by a successor have to take the same
// arguments. The row with id -1 ends the table and is not registered.
const ReadFolderEntry kReadFolders[] = {
    {0, nullptr, L"%s", nullptr, -1},
    {1, nullptr, L"music\\bgm%02da", L".wav", -1},
    {2, nullptr, L"movie\\%s", L".avi", -1},
    {3, L"doc\\", L"%s", nullptr, -1},
    {4, L"", L"data\\%s", L".dat", -1},
    {5, L"", L"sprite\\%s", L".spr", -1},
    {6, L"", L"script\\%s", L".scb", -1},
    {7, L"", L"script\\%s", L".lua", -1},
    {8, nullptr, L"sound\\%s", L".ogg", 9},
    {9, nullptr, L"sound\\%s", L".wav", -1},
    {10, L"", L"voice\\%s", L".ogg", 11},
    {11, L"", L"voice\\%s", L".wav", -1},
    {12, nullptr, L"shader\\%s", L".fxo", 13},
    {13, nullptr, L"shader\\%s", L".fx", -1},
    {14, L"", L"articulated\\%s", L".sspj", 15},
    {15, L"", L"articulated\\%s", L".bpj", -1},
    {16, L"", L"model\\%s", L".model3.json", -1},
    {17, L"", L"bmp\\%s", L".png", 18},
    {18, L"", L"bmp\\%s", L".jpg", -1},
    {19, L"", L"bmp\\effect\\%s", L".png", -1},
    {20, L"", L"mesh\\%s", L".x", -1},
    {21, nullptr, L"mesh\\map\\%s", L".x", -1},
    {22, nullptr, L"mesh\\map\\%sway", L".x", -1},
    {23, nullptr, L"mesh\\map\\%splane", L".x", -1},
    {24, L"", L"mesh\\obj\\%s", L".x", -1},
    {25, L"", L"mesh\\enemy\\%s", L".x", -1},
    {26, nullptr, L"mesh\\effect\\%s", L".x", -1},
    {27, nullptr, L"mesh\\bmd\\%s", L".bmd", -1},
    {-1, nullptr, nullptr, nullptr, -1},
};
static_assert(sizeof(kReadFolders) / sizeof(kReadFolders[0]) == 29);

// Entry 3 takes two wide texts and entries 1 and 2 an integer; a call with other argument types
// would read its arguments wrongly.
const WriteFolderEntry kWriteFolders[] = {
    {0, 1, L"%s", nullptr, -1},
    {1, 1, L"save\\save%03d", L".dat", -1},
    {2, 3, L"save\\save%03d", L".dat", -1},
    {3, 2, L"%s\\%s", L".tmp", -1},
    {4, 1, L"edit\\%s", nullptr, -1},
    {5, 4, L"%s", nullptr, -1},
    {-1, 0, nullptr, nullptr, -1},
};
static_assert(sizeof(kWriteFolders) / sizeof(kWriteFolders[0]) == 7);

// 32-bit FNV-1a over the id's four bytes, lowest first.
struct IdHash {
    size_t operator()(int id) const
    {
        // The cast makes the shifts work on plain bits, so a negative id hashes like any other
        // value.
        uint32_t h = 0x811C9DC5u;
        uint32_t v = static_cast<uint32_t>(id);
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 0x01000193u;
        }
        return h;
    }
};

// The mutex is recursive because format_id holds it while entry_base calls GetWriteBaseFolder,
// which locks it again; RegisterDataFolders and SetWriteSubfolder nest the same way. Bases run
// from 1 to 4, so slot 0 of the cache arrays stays unused.
struct FolderState {
    std::recursive_mutex mutex;
    std::unordered_map<int, const ReadFolderEntry*, IdHash> read;
    std::unordered_map<int, const WriteFolderEntry*, IdHash> write;
    std::wstring subfolder1 = L"\\";
    std::wstring subfolder3 = L"\\";
    std::wstring base_cache[5];
    bool base_built[5] = {};
};

FolderState& folders()
{
    static FolderState state;
    return state;
}

std::wstring known_folder(int csidl)
{
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return std::wstring();
    return path;
}

// Writes text at buffer[*used], keeping room for the terminator.
bool append(wchar_t* buffer, size_t capacity, size_t* used, const wchar_t* text)
{
    // used leaves out the terminator, so the next piece overwrites it. With capacity 10 and 4
    // characters used, a text of 5 just fits (4 + 5 + 1 = 10); one of 6 is refused and the buffer
    // stays as it was.
    size_t n = wcslen(text);
    if (*used + n + 1 > capacity)
        return false;
    wmemcpy(buffer + *used, text, n + 1);
    *used += n;
    return true;
}

bool path_has_extension(const wchar_t* path)
{
    // The extension of the last component: a dot after the last backslash that is not the
    // component's first character and is followed by no space.
    const wchar_t* name = wcsrchr(path, L'\\');
    name = name ? name + 1 : path;
    const wchar_t* dot = wcsrchr(name, L'.');
    // A name such as "v1.2" counts as having an extension, so the entry's own is not added.
    // "name." and "a.b c" do not count and do get it.
    return dot && dot[1] != 0 && !wcschr(dot, L' ');
}

void log_format_failure(HRESULT hr, const wchar_t* function)
{
    files_local::log_line(L"error: %ls: %08x %ls", function, static_cast<unsigned>(hr),
                          files_local::hresult_text(hr).c_str());
}

// The first argument only selects the read or the write table by its type and is never looked at.
// The caller must hold the folder mutex.
const ReadFolderEntry* find_entry(const ReadFolderEntry*, int id)
{
    auto& map = folders().read;
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

const WriteFolderEntry* find_entry(const WriteFolderEntry*, int id)
{
    auto& map = folders().write;
    auto it = map.find(id);
    return it == map.end() ? nullptr : it->second;
}

const wchar_t* entry_prefix(const ReadFolderEntry& e) { return e.prefix; }
const wchar_t* entry_prefix(const WriteFolderEntry&) { return nullptr; }
// The read entries' base is the program folder as it is kept: a path asked for every frame (an
// effect's picture by name) copies nothing to find it.
const std::wstring& entry_base(const ReadFolderEntry&) { return files_local::program_folder(); }
std::wstring entry_base(const WriteFolderEntry& e) { return GetWriteBaseFolder(e.base); }

// Builds base folder, optional prefix and marker, formatted name and extension in that order. If
// the entry has a successor and the file does not exist, the whole path is built again from the
// next entry. For sound entry 8 and the name "hit" that means sound\hit.ogg, then sound\hit.wav.
// The last path of a chain is returned without a check, so success does not prove that a file
// exists.
template <class Entry>
HRESULT format_entry(wchar_t* buffer, size_t capacity, const Entry* entry, va_list args)
{
    for (;;) {
        if (!buffer)
            return E_INVALIDARG;
        if (capacity == 0)
            return kInsufficientBuffer;
        buffer[0] = 0;
        size_t used = 0;
        // Nothing has to be cleared on this failure: append writes nothing when the text does not
        // fit, so the buffer is still empty. A folder returned by value lives until this
        // expression ends, long enough for the copy.
        if (!append(buffer, capacity, &used, entry_base(*entry).c_str()))
            return kInsufficientBuffer;
        if (const wchar_t* prefix = entry_prefix(*entry)) {
            if (!append(buffer, capacity, &used, prefix) ||
                !append(buffer, capacity, &used, kLocalizePoint)) {
                buffer[0] = 0;
                return kInsufficientBuffer;
            }
        }
        // The run-time library's own formatting: "%s" in a wide format takes a wide text.
        va_list copy;
        // Formatting uses up an argument list, so each pass works on a copy. The original stays
        // usable for the second pass and for a successor entry.
        va_copy(copy, args);
        int needed = _vscwprintf(entry->format, copy);
        va_end(copy);
        if (needed < 0) {
            buffer[0] = 0;
            return files_local::errno_to_hresult(EINVAL);
        }
        size_t room = capacity - used;
        // needed leaves out the terminator. Measuring first means a name that is too long is
        // refused as a whole and never written cut off.
        if (static_cast<size_t>(needed) + 1 > room) {
            buffer[0] = 0;
            return kInsufficientBuffer;
        }
        va_copy(copy, args);
        int n = _vsnwprintf(buffer + used, room, entry->format, copy);
        va_end(copy);
        if (n < 0) {
            buffer[0] = 0;
            return files_local::errno_to_hresult(EINVAL);
        }
        buffer[used + n] = 0;
        used += n;
        // The check runs on the finished path, so an extension in the caller's name replaces the
        // table's one.
        if (entry->extension && !path_has_extension(buffer)) {
            if (!append(buffer, capacity, &used, entry->extension)) {
                buffer[0] = 0;
                return kInsufficientBuffer;
            }
        }
        // This looks through the language folders and the archives as well, so a file found in
        // either stops the chain.
        if (entry->successor < 0 || FileExistsResolved(buffer))
            return S_OK;
        const Entry* next = find_entry(entry, entry->successor);
        if (!next) {
            buffer[0] = 0;
            return kNotFoundInTable;
        }
        entry = next;
    }
}

template <class Entry>
HRESULT format_id(wchar_t* buffer, size_t capacity, int id, va_list args, const wchar_t* function)
{
    // The lock is held through the whole build, disk probes included, so the tables and write
    // folders cannot change between two steps.
    std::lock_guard<std::recursive_mutex> lock(folders().mutex);
    const Entry* entry = find_entry(static_cast<const Entry*>(nullptr), id);
    if (!entry) {
        if (buffer && capacity > 0)
            buffer[0] = 0;
        return kNotFoundInTable;
    }
    HRESULT hr = format_entry(buffer, capacity, entry, args);
    if (FAILED(hr) && hr != kNotFoundInTable)
        log_format_failure(hr, function);
    return hr;
}

template <class Entry>
const wchar_t* format_id_temp(int id, va_list args, const wchar_t* function)
{
    std::lock_guard<std::recursive_mutex> lock(folders().mutex);
    const Entry* entry = find_entry(static_cast<const Entry*>(nullptr), id);
    if (!entry)
        return L"";
    // The 260 characters on top of the base folder are for prefix, marker, name and extension. A
    // path that does not fit the buffer's capacity comes back as an empty text, not a shortened
    // one.
    files_local::WorkBufferW work = files_local::work_buffer_w(entry_base(*entry).size() + 260);
    HRESULT hr = format_entry(work.text, work.capacity, entry, args);
    if (FAILED(hr)) {
        if (work.capacity > 0)
            work.text[0] = 0;
        if (hr != kNotFoundInTable)
            log_format_failure(hr, function);
    }
    return work.text;
}

// The getters hand out references and pointers into these strings, so they should not be kept
// across a ResetLanguageFolderCache.
struct LanguageFolders {
    std::mutex mutex;
    bool built = false;
    std::wstring current;          // "lang_xx-YY"
    std::wstring current_adult;    // current + "\ADULT"
    std::wstring fallback;         // "lang_en-US", empty while en-US is current
    std::wstring fallback_adult;   // fallback + "\ADULT", or empty
    bool program_key_built = false;
    std::wstring program_key;
    std::wstring program_key_folder;  // the program folder the key was built from
};

LanguageFolders& language_folders()
{
    static LanguageFolders state;
    // The lock ends with this function, so a caller may take the mutex itself afterwards. Calling
    // this while already holding it would deadlock, because the mutex is not recursive.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.built) {
        state.current = files_local::current_language_folder();
        state.current_adult = MakeAdultFolderName(state.current);
        // With en-US current a fallback would repeat the same folders, so both names stay empty
        // and the getters answer null.
        if (_wcsicmp(state.current.c_str(), L"lang_en-US") != 0) {
            state.fallback = L"lang_en-US";
            state.fallback_adult = MakeAdultFolderName(state.fallback);
        } else {
            state.fallback.clear();
            state.fallback_adult.clear();
        }
        state.built = true;
    }
    return state;
}

// The language folders in the order every lookup tries them: the current language's ADULT
// folder, "ADULT", en-US's ADULT folder (unless en-US is current), the current language folder,
// the plain path (empty), then en-US's folder (unless current).
std::vector<std::wstring> language_candidates()
{
    // With "lang_ja-JP" current the order is "lang_ja-JP\ADULT", "ADULT", "lang_en-US\ADULT",
    // "lang_ja-JP", the plain path, "lang_en-US". With en-US current the two fallback entries drop
    // out and four remain.
    std::vector<std::wstring> order = {GetLanguageAdultFolder(), L"ADULT"};
    if (const wchar_t* fallback_adult = GetFallbackAdultFolder())
        order.push_back(fallback_adult);
    order.push_back(GetCurrentLanguageFolder());
    order.push_back(std::wstring());
    if (const wchar_t* fallback = GetFallbackLanguageFolder())
        order.push_back(fallback);
    return order;
}

bool is_absolute(const wchar_t* path)
{
    return !PathIsRelativeW(path);
}

std::wstring join_program(const wchar_t* path)
{
    if (is_absolute(path))
        return path;
    // Relative paths start at the program folder, not at the process's current directory. Plain
    // concatenation works because that folder ends with a backslash.
    return files_local::program_folder() + path;
}

bool ends_with_backslash(const std::wstring& s)
{
    return !s.empty() && s.back() == L'\\';
}

// True when some component of the relative path, followed by a backslash, names the current
// language folder, "lang_en-US" or "ADULT" (letter case ignored).
bool names_language_folder(const wchar_t* relative)
{
    const LanguageFolders& lf = language_folders();
    const std::wstring names[] = {lf.current, L"lang_en-US", L"ADULT"};
    const wchar_t* p = relative;
    for (;;) {
        const wchar_t* slash = wcschr(p, L'\\');
        // The last component has no backslash behind it and is not compared: "bmp\adult\a.png"
        // names a language folder, a file called "ADULT" does not.
        if (!slash)
            return false;
        size_t n = static_cast<size_t>(slash - p);
        for (const std::wstring& name : names) {
            // Comparing the lengths first keeps a longer name that merely begins like a language
            // folder from matching.
            if (n == name.size() && _wcsnicmp(p, name.c_str(), n) == 0)
                return true;
        }
        p = slash + 1;
    }
}

} // namespace

void RegisterDataFolders(const wchar_t* subfolder)
{
    FolderState& state = folders();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // The new maps are filled aside and swapped in under the lock, so a repeated call replaces the
    // old contents completely. They hold pointers into the constant tables, which live as long as
    // the program.
    decltype(state.read) read;
    decltype(state.write) write;
    for (const ReadFolderEntry* e = kReadFolders; e->id != -1; ++e)
        read.emplace(e->id, e);
    for (const WriteFolderEntry* e = kWriteFolders; e->id != -1; ++e)
        write.emplace(e->id, e);
    state.read.swap(read);
    state.write.swap(write);
    SetWriteSubfolder(1, subfolder);
    SetWriteSubfolder(3, L"");
}

void SetWriteSubfolder(int base, const wchar_t* text)
{
    std::wstring value = L"\\";
    if (text && *text) {
        // The result has one backslash on either end: "Game" becomes "\Game\", "\Game" becomes
        // "\Game\" too, and null or empty text leaves a single "\". That lets it be set directly
        // behind a known folder that ends without a backslash.
        value = text[0] == L'\\' ? L"" : L"\\";
        value += text;
        if (!ends_with_backslash(value))
            value += L'\\';
    }
    FolderState& state = folders();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    if (base == 1) {
        state.subfolder1 = value;
        // Bases 1 and 4 both contain this subfolder, so both have to be built again on next use.
        state.base_built[1] = state.base_built[4] = false;
    } else if (base == 3) {
        state.subfolder3 = value;
        state.base_built[3] = false;
    }
}

std::wstring GetWriteBaseFolder(int base)
{
    if (base < 1 || base > 4)
        return std::wstring();
    FolderState& state = folders();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // Each base is built on first use and then served from the cache until SetWriteSubfolder marks
    // it as not built. The caller gets a copy, so a later change does not touch a path it is
    // already using.
    if (!state.base_built[base]) {
        std::wstring root;
        switch (base) {
        case 1: root = known_folder(CSIDL_PERSONAL) + state.subfolder1; break;
        case 3: root = known_folder(CSIDL_PERSONAL) + state.subfolder3; break;
        case 4: root = known_folder(CSIDL_LOCAL_APPDATA) + state.subfolder1; break;
        case 2: {
            std::vector<wchar_t> temp(32768);
            DWORD n = GetTempPathW(static_cast<DWORD>(temp.size()), temp.data());
            // A count of the buffer's size or more means the temporary path did not fit; the base
            // is then empty.
            root = (n > 0 && n < temp.size()) ? std::wstring(temp.data(), n) : std::wstring();
            if (!root.empty() && !ends_with_backslash(root))
                root += L'\\';
            break;
        }
        }
        state.base_cache[base] = root;
        state.base_built[base] = true;
    }
    return state.base_cache[base];
}

namespace {

// Both builders take the table's kind from the caller; only the log line's name is shared.
const wchar_t* format_temp(FolderTable table, int id, va_list args)
{
    // The table argument picks the entry type, and with it the map, the base folder and whether a
    // marker can appear.
    return table == FolderTable::read ? format_id_temp<ReadFolderEntry>(id, args, L"CreateFileName")
                                      : format_id_temp<WriteFolderEntry>(id, args, L"CreateFileName");
}

HRESULT format_buffer(wchar_t* buffer, size_t capacity, FolderTable table, int id, va_list args)
{
    return table == FolderTable::read
        ? format_id<ReadFolderEntry>(buffer, capacity, id, args, L"CreateFileName")
        : format_id<WriteFolderEntry>(buffer, capacity, id, args, L"CreateFileName");
}

} // namespace

const wchar_t* CreateFileName(FolderTable table, int id, ...)
{
    va_list args;
    va_start(args, id);
    const wchar_t* result = format_temp(table, id, args);
    va_end(args);
    return result;
}

HRESULT CreateFileName(wchar_t* buffer, size_t capacity, FolderTable table, int id, ...)
{
    va_list args;
    va_start(args, id);
    HRESULT hr = format_buffer(buffer, capacity, table, id, args);
    va_end(args);
    return hr;
}

const wchar_t* CreateWriteFileName(FolderTable table, int id, ...)
{
    // Does the same as CreateFileName: the table argument, not the function's name, decides where
    // the path points, and failures are logged under CreateFileName.
    va_list args;
    va_start(args, id);
    const wchar_t* result = format_temp(table, id, args);
    va_end(args);
    return result;
}

HRESULT CreateWriteFileName(wchar_t* buffer, size_t capacity, FolderTable table, int id, ...)
{
    va_list args;
    va_start(args, id);
    HRESULT hr = format_buffer(buffer, capacity, table, id, args);
    va_end(args);
    return hr;
}

std::wstring GetCommonFolder()
{
    const wchar_t* raw = CreateWriteFileName(WriteFolderTable, kWriteLocalAppData, L"..\\Common");
    // Folding the ".." swaps the last folder of the base for a sibling: "X\Game\..\Common" becomes
    // "X\Common". If no name could be built the text is empty, and nothing is created.
    std::wstring base = files_local::canonicalize_path(raw);
    if (base.empty())
        return base;
    std::wstring name = base;
    // A file squatting on the name is stepped around; the bound keeps a folder full of such
    // files from turning this into an endless walk.
    for (unsigned counter = 1; counter <= 1000; ++counter) {
        DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (SHCreateDirectoryExW(nullptr, name.c_str(), nullptr) == ERROR_SUCCESS ||
                (GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
                return name;
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            return name;
        }
        // The suffix goes on the original name, not on the last one tried, so the names run base,
        // base_1, base_2 and so on up to base_999.
        name = base + L"_" + std::to_wstring(counter);
    }
    return std::wstring();
}

// The buffer must hold 514 characters. A text of up to 513 fits with its terminator; a longer one
// is refused, not cut. A return of 0 stands for failure as well as for empty text, and the buffer
// is empty in both cases.
int MultiByteToWideBuf(UINT code_page, wchar_t* buffer, const char* text)
{
    constexpr size_t kCapacity = 514;
    std::wstring wide;
    buffer[0] = 0;
    if (!files_local::to_wide(code_page, text ? text : "", -1, wide) || wide.size() >= kCapacity)
        return 0;
    wmemcpy(buffer, wide.c_str(), wide.size() + 1);
    return static_cast<int>(wide.size());
}

const wchar_t* create_file_name_narrow(int id, const char* name)
{
    // The converted name is needed only until CreateFileName has formatted it, so one buffer per
    // thread is enough. It is passed as a wide text, so ids whose format expects a number cannot
    // be used here. A name that does not convert is formatted as empty.
    thread_local wchar_t buffer[514];
    MultiByteToWideBuf(CP_THREAD_ACP, buffer, name);
    return CreateFileName(ReadFolderTable, id, buffer);
}

LocalizedPath ResolveLocalizedName(const wchar_t* path, bool* found, std::unique_ptr<wchar_t[]> input)
{
    if (found)
        *found = false;
    LocalizedPath result;
    if (!path)
        path = input.get();
    const wchar_t* marker = path ? wcsstr(path, kLocalizePoint) : nullptr;
    if (!marker) {
        // Without a marker nothing is copied: text points at the caller's path, which must outlive
        // the result, or into the array moved to storage. Moving the owner leaves the array where
        // it is, so the pointer stays valid. found stays false here even if the file exists.
        result.text = path;
        result.storage = std::move(input);
        return result;
    }
    const std::wstring head(path, marker);
    const std::wstring tail(marker + kMarkerLength);

    auto candidate = [&](const std::wstring& folder) {
        // For head "C:\Game\", tail "bmp\a.png" and folder "lang_ja-JP" this gives
        // "C:\Game\lang_ja-JP\bmp\a.png"; an empty folder gives the plain path without a doubled
        // backslash.
        return folder.empty() ? head + tail : head + folder + L"\\" + tail;
    };
    auto keep = [&](const std::wstring& text) {
        result.storage.reset(new wchar_t[text.size() + 1]);
        wmemcpy(result.storage.get(), text.c_str(), text.size() + 1);
        result.text = result.storage.get();
    };

    for (const std::wstring& folder : language_candidates()) {
        std::wstring text = candidate(folder);
        // Only loose files are checked for language variants. If there is none, the plain path is
        // returned, and a later ProbeFile can still find that one in an archive.
        if (IsLooseFile(text.c_str(), nullptr)) {
            keep(text);
            if (found)
                *found = true;
            return result;
        }
    }
    keep(head + tail);
    return result;
}

LocalizedPath GetLocalizedPath(const wchar_t* path, bool* found)
{
    return ResolveLocalizedName(path, found, nullptr);
}

bool FileExistsResolved(const wchar_t* path)
{
    bool found = false;
    LocalizedPath resolved = ResolveLocalizedName(path, &found);
    // found is set only for a marked path with a loose file behind it. Unmarked paths and archived
    // files need the probe below.
    if (found)
        return true;
    return resolved.text && ProbeFile(resolved.text, nullptr) != 0;
}

bool IsLooseFile(const wchar_t* path, file_info* info)
{
    if (!path || !*path)
        return false;
    std::wstring full = join_program(path);
    DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (info) {
        // The attributes are queried a second time for size and date. If the file disappears in
        // between, the answer is false and info is left untouched.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(full.c_str(), GetFileExInfoStandard, &data))
            return false;
        // info gets the full path, which LoadFileToMemory then opens without having to join it to
        // the program folder again.
        info->name = full;
        info->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        info->last_write_time = data.ftLastWriteTime;
    }
    return true;
}

bool FindInArchives(const wchar_t* path, file_info* info)
{
    if (!path)
        return false;
    ArchiveFinder finder;
    // The search text also matches inside "..\", so both kinds of component send the path through
    // folding before the lookup.
    if (wcsstr(path, L".\\")) {
        std::wstring canonical = files_local::canonicalize_path(path);
        // The comma expression copies the entry's data only after a successful find and then
        // yields true.
        return ArchiveFind(finder, canonical.c_str()) && (!info || (*info = finder.info, true));
    }
    return ArchiveFind(finder, path) && (!info || (*info = finder.info, true));
}

int ProbeFile(const wchar_t* path, file_info* info)
{
    // Loose files are asked first, so a file on disk hides an archived one of the same path.
    if (IsLooseFile(path, info))
        return 1;
    if (FindInArchives(path, info))
        return -1;
    return 0;
}

ProgramRelativePath SplitProgramRelativePath(const wchar_t* path)
{
    ProgramRelativePath result;
    if (!path) {
        result.status = E_INVALIDARG;
        return result;
    }
    if (PathIsRelativeW(path)) {
        const std::wstring& folder = files_local::program_folder();
        // Together with its terminator the joined path must fit into 32768 characters, so a length
        // of 32767 is the longest accepted.
        if (folder.size() + wcslen(path) >= 32768) {
            result.status = kInsufficientBuffer;
            return result;
        }
        result.full = folder + path;
        // relative points into full, so full must not be changed while relative is in use.
        result.relative = result.full.c_str() + folder.size();
        return result;
    }
    result.full = path;
    const std::wstring& key = GetProgramFolderKey();
    std::wstring lower = files_local::lower_key(path, wcslen(path));
    if (!key.empty() && lower.compare(0, key.size(), key) == 0) {
        // The comparison uses lower-cased text, but the result points into the path as the caller
        // wrote it. The key's length is a valid offset there because lower-casing does not change
        // the number of characters.
        result.relative = result.full.c_str() + key.size();
    } else {
        // A path outside the program folder is no failure: full is set and the status is S_FALSE.
        result.status = S_FALSE;
    }
    return result;
}

// S_OK means a file was found and its path copied out. S_FALSE means no search was made or nothing
// was found, and the buffer holds the full form of the given path.
HRESULT FindLocalizedDataFile(wchar_t* buffer, size_t capacity, const wchar_t* path)
{
    if (!buffer || !path)
        return E_INVALIDARG;
    if (capacity == 0)
        return kInsufficientBuffer;
    ProgramRelativePath split = SplitProgramRelativePath(path);
    if (FAILED(split.status))
        return split.status;
    auto copy_out = [&](const std::wstring& text) -> bool {
        if (text.size() + 1 > capacity)
            return false;
        wmemcpy(buffer, text.c_str(), text.size() + 1);
        return true;
    };
    // A path that already carries the marker or names a language folder has made its choice and is
    // not searched again.
    if (split.relative && !wcsstr(split.relative, kLocalizePoint) &&
        !names_language_folder(split.relative)) {
        std::vector<std::wstring> candidates = language_candidates();
        // The empty candidate must stay empty, because the loop below recognises the plain path by
        // it.
        for (std::wstring& folder : candidates)
            if (!folder.empty())
                folder += L"\\";
        const std::wstring folder_key = GetProgramFolderKey();
        const std::wstring relative = split.relative;
        for (const std::wstring& candidate : candidates) {
            std::vector<std::wstring> tries;
            if (candidate.empty()) {
                tries.push_back(split.full);
            } else {
                // For "bmp\a.png" and "lang_ja-JP" the first try is "lang_ja-JP\bmp\a.png" and the
                // second "bmp\lang_ja-JP\a.png", both below the program folder. A name without a
                // backslash has just the first form. The folder key is lower-cased, which Windows
                // file lookup accepts, so a path found this way has a lower-case program folder.
                tries.push_back(folder_key + candidate + relative);
                size_t slash = relative.find(L'\\');
                if (slash != std::wstring::npos)
                    tries.push_back(folder_key + relative.substr(0, slash + 1) + candidate +
                                    relative.substr(slash + 1));
            }
            for (const std::wstring& t : tries) {
                if (t.size() >= 32768)
                    return kInsufficientBuffer;
                if (FileExistsResolved(t.c_str()))
                    return copy_out(t) ? S_OK : kInsufficientBuffer;
            }
        }
    }
    return copy_out(split.full) ? S_FALSE : kInsufficientBuffer;
}

// Gives the number of characters written without the terminator, or 0 when nothing was written.
// The prefix alone takes 8 characters, so a capacity of 8 or less is refused at once.
size_t MakeFileUrl(wchar_t* buffer, size_t capacity, const wchar_t* path, int length, bool escape)
{
    if (!buffer || !path || capacity <= 8)
        return 0;
    std::wstring text(path, length < 0 ? wcslen(path) : static_cast<size_t>(length));
    for (wchar_t& c : text) {
        if (c == L'\\')
            c = L'/';
    }
    std::wstring url = L"file:///";
    if (escape) {
        // Everything but unreserved characters, the path and drive separators is escaped as
        // UTF-8 bytes.
        std::string utf8;
        if (files_local::from_wide(CP_UTF8, text.c_str(), static_cast<int>(text.size()), utf8)) {
            static const char hex[] = "0123456789ABCDEF";
            for (unsigned char c : utf8) {
                if (isalnum(c) || strchr("-._~/:", c)) {
                    url += static_cast<wchar_t>(c);
                } else {
                    url += L'%';
                    url += static_cast<wchar_t>(hex[c >> 4]);
                    url += static_cast<wchar_t>(hex[c & 15]);
                }
            }
        } else {
            url += text;
        }
    } else {
        url += text;
    }
    if (url.size() + 1 > capacity)
        return 0;
    wmemcpy(buffer, url.c_str(), url.size() + 1);
    return url.size();
}

const std::wstring& GetProgramFolderKey()
{
    LanguageFolders& lf = language_folders();
    std::lock_guard<std::mutex> lock(lf.mutex);
    // Built again when tests or tools have pointed the file layer at another folder since.
    const std::wstring& folder = files_local::program_folder();
    // The folder is compared by its text, so a changed override is noticed here without a reset.
    if (!lf.program_key_built || lf.program_key_folder != folder) {
        lf.program_key = files_local::lower_key(folder.c_str(), folder.size());
        lf.program_key_folder = folder;
        lf.program_key_built = true;
    }
    return lf.program_key;
}

std::wstring MakeAdultFolderName(const std::wstring& folder)
{
    return folder + L"\\ADULT";
}

const std::wstring& GetCurrentLanguageFolder()
{
    return language_folders().current;
}

const wchar_t* GetLanguageAdultFolder()
{
    return language_folders().current_adult.c_str();
}

const wchar_t* GetFallbackLanguageFolder()
{
    const LanguageFolders& lf = language_folders();
    // Null tells the caller that the current language is the fallback itself and there is no
    // further folder to try.
    return lf.fallback.empty() ? nullptr : lf.fallback.c_str();
}

const wchar_t* GetFallbackAdultFolder()
{
    const LanguageFolders& lf = language_folders();
    return lf.fallback_adult.empty() ? nullptr : lf.fallback_adult.c_str();
}

void ResetLanguageFolderCache()
{
    LanguageFolders& lf = language_folders();
    std::lock_guard<std::mutex> lock(lf.mutex);
    // Only the flags are cleared; the next call of language_folders or GetProgramFolderKey builds
    // the strings again. It has to follow set_language_folder_override for the new language to be
    // used.
    lf.built = false;
    lf.program_key_built = false;
}
