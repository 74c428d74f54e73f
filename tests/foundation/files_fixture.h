// Shared set-up of the file layer's tests: a scratch program folder, a chosen language, fresh
// folder tables and archive index, and the file layer's log lines collected for inspection.
#pragma once

#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "foundation/files/pak.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace files_test {

// The overrides, the archive table and the language cache live outside the object, so a derived
// fixture calls use_folder before touching files and TearDown undoes it.
class FileLayerTest : public ::testing::Test {
protected:
    void use_folder(const std::wstring& name, const std::wstring& language = L"lang_en-US")
    {
        ResetArchiveTable();
        // The trailing backslash lets tests append a relative name directly, and write() starts
        // its search for separators right after it.
        root_ = marovel::test::scratch_folder(name) + L"\\";
        files_local::set_program_folder_override(root_);
        files_local::set_language_folder_override(language);
        ResetLanguageFolderCache();
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        // The observer holds this fixture's address, which is why TearDown removes it before log_
        // goes away. The lock allows for lines that arrive on a thread other than the test's.
        files_local::set_log_observer([this](const std::wstring& line) {
            std::lock_guard<std::mutex> lock(log_mutex_);
            log_.push_back(line);
        });
    }

    // Changes the language in mid-test; root_, the files already written and the collected log
    // lines stay.
    void set_language(const std::wstring& language)
    {
        ResetArchiveTable();
        files_local::set_language_folder_override(language);
        ResetLanguageFolderCache();
    }

    void TearDown() override
    {
        files_local::set_log_observer(nullptr);
        ResetArchiveTable();
        files_local::set_program_folder_override(L"");
        files_local::set_language_folder_override(L"");
        ResetLanguageFolderCache();
    }

    // Writes a file below the scratch root (relative path with backslashes), creating folders.
    std::wstring write(const std::wstring& relative, const std::string& bytes)
    {
        std::wstring path = root_ + relative;
        // Creates the parents from the outside in: for "lang_en-US\data\a.dat" first lang_en-US,
        // then lang_en-US\data. A folder that already exists makes the call fail, which does no
        // harm here.
        for (size_t i = root_.size(); i < path.size(); ++i) {
            if (path[i] == L'\\')
                CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
        }
        // CREATE_ALWAYS empties an existing file, so a test can write the same name again with
        // other content.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << "cannot write fixture file";
        DWORD n = 0;
        if (!bytes.empty())
            WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(h);
        return path;
    }

    static std::string read(const std::wstring& path)
    {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        // A failed open gives this marker, so it can be told from an empty file, which gives "".
        if (h == INVALID_HANDLE_VALUE)
            return "<missing>";
        std::string bytes(GetFileSize(h, nullptr), '\0');
        DWORD n = 0;
        if (!bytes.empty())
            ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(h);
        return bytes;
    }

    bool logged(const std::wstring& fragment)
    {
        // Matches part of a line, so callers need not know what the logger puts around the
        // message.
        std::lock_guard<std::mutex> lock(log_mutex_);
        return std::any_of(log_.begin(), log_.end(),
                           [&](const std::wstring& line) { return line.find(fragment) != std::wstring::npos; });
    }

    std::vector<std::wstring> log_lines()
    {
        std::lock_guard<std::mutex> lock(log_mutex_);
        return log_;
    }

    std::wstring root_;
    std::mutex log_mutex_;
    std::vector<std::wstring> log_;
};

} // namespace files_test
