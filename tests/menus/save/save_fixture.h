// A save folder of the test's own, emptied before every case, and the clock seams.
#pragma once

#include "foundation/files/folders.h"
#include "menus/save/save_slots.h"
#include "script/script_engine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace save_test {

// Read by the installed clock on every call, so a test can move the time by assigning to it.
inline double g_now = 1000.0;
// Goes up by one with each reading, so two readings within a test never give the same file time.
inline uint64_t g_file_time = 130000000000000000ull;

// The result is empty both for a file that cannot be opened and for one without content.
inline std::vector<uint8_t> read_bytes(const std::wstring& path)
{
    std::vector<uint8_t> out;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return out;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    out.resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!out.empty())
        ReadFile(file, out.data(), DWORD(out.size()), &got, nullptr);
    CloseHandle(file);
    return out;
}

inline bool write_bytes(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // With no bytes the write is skipped, since CREATE_ALWAYS has already left an empty file.
    const bool ok = bytes.empty() || WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok;
}

inline bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A save folder of a test's own under a name: emptied when set up, the clock seams installed.
class save_folder_t {
public:
    void set_up(const std::wstring& name)
    {
        RegisterDataFolders((L"marovel_4_tests\\" + name).c_str());
        // The folder is taken from the path of a slot's file by cutting after the last backslash.
        // It keeps that backslash, so file names can be appended directly, and it depends on the
        // data folders having been registered just before.
        folder_ = SaveFileNumberPath(1);
        folder_.resize(folder_.rfind(L'\\') + 1);
        // On the first run the folder does not exist yet; the search then fails and nothing is
        // removed.
        clear_folder();
        // CreateDirectoryW makes one level at a time, so the base folder has to come first. A
        // failure because the folder already exists is ignored.
        CreateDirectoryW(GetWriteBaseFolder(1).c_str(), nullptr);
        CreateDirectoryW(folder_.c_str(), nullptr);
        // Script variables, images and slots live in the process, so leftovers of an earlier test
        // are dropped here as well as in tear_down.
        Script::ResetEngineState();
        ResetSaveImages();
        ResetSaveSlots();
        g_now = 1000.0;
        g_file_time = 130000000000000000ull;
        SetSaveClockForTests([] { return g_now; }, [] { return g_file_time++; });
    }
    // Resets the state in memory and the write subfolder. The files stay on disk until the next
    // set_up under the same name.
    void tear_down()
    {
        ResetSaveSlots();
        ResetSaveImages();
        Script::ResetEngineState();
        SetWriteSubfolder(1, L"");
    }
    // The running test's name as a folder name, prefixed.
    static std::wstring test_folder_name(const char* prefix)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Widens the name one char at a time, which is right for plain ASCII names.
        std::wstring name(prefix, prefix + strlen(prefix));
        return name + std::wstring(info->name(), info->name() + strlen(info->name()));
    }
    // Does not descend into subfolders: RemoveDirectoryW removes a folder only when it is empty.
    // Names that begin with a dot are skipped, which covers "." and "..".
    void clear_folder()
    {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder_ + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return;
        do {
            const std::wstring path = folder_ + found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (found.cFileName[0] != L'.')
                    RemoveDirectoryW(path.c_str());
            } else {
                // DeleteFileW fails on a read-only file, so the attribute is cleared first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    // Every file name of the save folder.
    std::vector<std::wstring> files() const
    {
        std::vector<std::wstring> out;
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder_ + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return out;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                out.push_back(found.cFileName);
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return out;
    }
    std::wstring folder_;
};

class SaveFolder : public ::testing::Test, protected save_folder_t {
protected:
    void SetUp() override { set_up(folder_name()); }
    void TearDown() override { tear_down(); }
    // Called from SetUp and not from a constructor, so an override in a derived fixture takes
    // effect.
    virtual std::wstring folder_name() const { return test_folder_name("save_"); }
};

} // namespace save_test
