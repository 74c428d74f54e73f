// Folder ids and file names: every file the game touches is named by a folder id and a name.
// Data files are named by a read-folder id and live below the program folder, loose or inside the
// mounted ".pak" archives, with per-language variants; user files are named by a write-folder id
// and live below per-user folders.
//
// Paths of read ids whose folder has language variants carry the marker "@LOCALIZAE_POINT@|\";
// ResolveLocalizedName picks the variant (current language's ADULT, ADULT, en-US's ADULT, current
// language, plain, en-US) before a path is opened or probed.
//
// The folder tables, the write subfolders and the cached base folders sit under one recursive
// lock; every function here may be called from any thread. Texts returned in work buffers stay
// valid for a few steps of the game loop: copy what you keep.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

// The marker of a language folder inside a data path.
inline constexpr wchar_t kLocalizePoint[] = L"@LOCALIZAE_POINT@|\\";

struct file_info {
    std::wstring name;
    uint64_t size = 0;
    FILETIME last_write_time{};
};

// Which compiled-in table a path builder reads. Both tables are empty until RegisterDataFolders.
enum class FolderTable { read, write };
inline constexpr FolderTable ReadFolderTable = FolderTable::read;
inline constexpr FolderTable WriteFolderTable = FolderTable::write;

// Read-folder ids (stored in data and scripts; never renumber).
enum ReadFolderId : int {
    kReadRaw = 0, kReadMusic = 1, kReadMovie = 2, kReadDoc = 3, kReadData = 4, kReadSprite = 5,
    kReadScriptBinary = 6, kReadScript = 7, kReadSound = 8, kReadSoundWave = 9, kReadVoice = 10,
    kReadVoiceWave = 11, kReadShader = 12, kReadShaderSource = 13, kReadArticulated = 14,
    kReadArticulatedBinary = 15, kReadModel = 16, kReadBitmap = 17, kReadBitmapJpeg = 18,
    kReadEffectBitmap = 19, kReadMesh = 20, kReadMapMesh = 21, kReadMapWayMesh = 22,
    kReadMapPlaneMesh = 23, kReadObjectMesh = 24, kReadEnemyMesh = 25, kReadEffectMesh = 26,
    kReadBmd = 27,
};
enum WriteFolderId : int {
    kWriteUser = 0, kWriteSave = 1, kWriteSaveDocuments = 2, kWriteTemporary = 3, kWriteEdit = 4,
    kWriteLocalAppData = 5,
};

// Builds both tables and sets write subfolder 1 to the given text ("QuillaneWorks\marovel_4_trial").
void RegisterDataFolders(const wchar_t* subfolder);
// Sets the subfolder of a write base (1 or 3) and forgets that base's cached root.
void SetWriteSubfolder(int base, const wchar_t* text);
// The root folder of a write base (1 to 4), with a trailing backslash; empty for other bases.
std::wstring GetWriteBaseFolder(int base);

// The data path of a read id in a work buffer; the static empty text for an unknown id. The
// arguments fill the id's wide printf format ("%s" takes a wide text).
const wchar_t* CreateFileName(FolderTable table, int id, ...);
// The same into a caller's buffer: S_OK, 0x8007054F for an unknown id, E_INVALIDARG for a null
// buffer, STRSAFE_E_INSUFFICIENT_BUFFER when it does not fit (the buffer is then empty).
HRESULT CreateFileName(wchar_t* buffer, size_t capacity, FolderTable table, int id, ...);
// The path of a write id (saves, temporary files, edits, the log).
const wchar_t* CreateWriteFileName(FolderTable table, int id, ...);
HRESULT CreateWriteFileName(wchar_t* buffer, size_t capacity, FolderTable table, int id, ...);

// The folder "Common" beside the product folder under the local application data, created when
// missing; a file of that name is stepped around with "_1", "_2", ...
std::wstring GetCommonFolder();
// CreateFileName of the read table for a name in the thread code page.
const wchar_t* create_file_name_narrow(int id, const char* name);
// Converts narrow text (null = empty) into a buffer of 514 characters; the length, 0 on failure.
int MultiByteToWideBuf(UINT code_page, wchar_t* buffer, const char* text);

// A resolved path: text points into storage when a language candidate was built, otherwise at
// the caller's own text.
struct LocalizedPath {
    const wchar_t* text = nullptr;
    std::unique_ptr<wchar_t[]> storage;
};
LocalizedPath ResolveLocalizedName(const wchar_t* path, bool* found,
                                   std::unique_ptr<wchar_t[]> input = nullptr);
LocalizedPath GetLocalizedPath(const wchar_t* path, bool* found);
bool FileExistsResolved(const wchar_t* path);

// 1 a loose file, -1 an entry of a mounted archive, 0 neither.
int ProbeFile(const wchar_t* path, file_info* info);
bool IsLooseFile(const wchar_t* path, file_info* info);
bool FindInArchives(const wchar_t* path, file_info* info);

// S_OK with the found language variant's full path, S_FALSE with the full path unchanged.
HRESULT FindLocalizedDataFile(wchar_t* buffer, size_t capacity, const wchar_t* path);

struct ProgramRelativePath {
    std::wstring full;
    const wchar_t* relative = nullptr; // points into full, or null
    HRESULT status = S_OK;
};
ProgramRelativePath SplitProgramRelativePath(const wchar_t* path);

// "file:///" + the path with "/" for "\"; the characters written, 0 on failure.
size_t MakeFileUrl(wchar_t* buffer, size_t capacity, const wchar_t* path, int length, bool escape);

// The program folder lower-cased: archive lookups drop it from the front of a path.
const std::wstring& GetProgramFolderKey();
// Current language folder + "\ADULT"; "lang_en-US" and "lang_en-US\ADULT" as fallbacks, or null
// while en-US is current. Built once on first use.
const wchar_t* GetLanguageAdultFolder();
const wchar_t* GetFallbackLanguageFolder();
const wchar_t* GetFallbackAdultFolder();
std::wstring MakeAdultFolderName(const std::wstring& folder);
const std::wstring& GetCurrentLanguageFolder();

// Forgets the language folders and candidates built from the current language and the program
// folder key (tests that change either call it).
void ResetLanguageFolderCache();
