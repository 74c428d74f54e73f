/*
 * Checks that a save either replaces its target completely or leaves the earlier contents in
 * place. The tests write a file under the fixture's folder, save over it, then compare the
 * returned result, the contents, the leftover temporary files and the log. Failures are provoked
 * by writers that throw or return zero, by a second thread that holds the target open, and by a
 * directory at the target path. The last test packs data into a file and unpacks it again.
 */
#include "foundation/files/safe_save.h"
#include "foundation/files/zf.h"
#include "tests/foundation/files_fixture.h"

#include <stdexcept>
#include <thread>

namespace {

using files_test::FileLayerTest;

class SafeSave : public FileLayerTest {
protected:
    void SetUp() override { use_folder(L"safe_save"); }

    // Counts by name pattern. The folder must end in a backslash because the pattern is appended
    // directly; a search that finds nothing gives 0.
    int temporary_files(const std::wstring& folder)
    {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((folder + L"QUI*.tmp").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return 0;
        int n = 0;
        do {
            ++n;
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        return n;
    }

    // Holds the file open without sharing for the given time on another thread.
    // Holds the file without sharing until `release` is set or `ms` have passed.
    std::thread hold(const std::wstring& path, DWORD ms, HANDLE ready, HANDLE release)
    {
        // Captures by value, so the thread has its own copy of the path and doesn't depend on the
        // caller's string.
        return std::thread([=] {
            // Share mode 0 refuses every other open, including the delete access that replacing
            // the file needs.
            HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            // Signalled even if the open failed, so the waiting test can't hang here.
            SetEvent(ready);
            WaitForSingleObject(release, ms);
            if (h != INVALID_HANDLE_VALUE)
                CloseHandle(h);
        });
    }
};

TEST_F(SafeSave, ReplacesTheTargetAndLeavesNoTemporaryFile)
{
    std::wstring path = write(L"slot.dat", "old contents");
    ASSERT_TRUE(SaveFileBuffer(path.c_str(), "new", 3, true));
    EXPECT_EQ(read(path), "new");
    EXPECT_EQ(temporary_files(root_), 0);
}

TEST_F(SafeSave, CreatesAMissingFolderChain)
{
    // Neither a nor b is created by this test, so the save has to make both before it can write
    // c.txt.
    std::wstring path = root_ + L"a\\b\\c.txt";
    ASSERT_TRUE(SaveFileBuffer(path.c_str(), "abc", 3, false));
    EXPECT_EQ(read(path), "abc");
}

TEST_F(SafeSave, ReplacesAReadOnlyTarget)
{
    std::wstring path = write(L"locked.dat", "old");
    // Windows normally refuses to overwrite a read-only file, so a plain replace would fail here.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SaveFileBuffer(path.c_str(), "new", 3, false));
    EXPECT_EQ(read(path), "new");
}

TEST_F(SafeSave, NullBufferEmptiesTheFile)
{
    std::wstring path = write(L"marovel_4.log", "old log");
    ASSERT_TRUE(SaveFileBuffer(path.c_str(), nullptr, 0, false));
    EXPECT_EQ(read(path), "");
}

TEST_F(SafeSave, WriterFailureKeepsThePreviousFile)
{
    std::wstring path = write(L"slot.dat", "previous");
    FileWriter throwing = [](CFILE& file) -> int {
        // Seven bytes are already written when the exception comes, so a partial file exists at
        // that moment. SaveFile must turn the exception into a false result.
        StandardWriter{"partial", 7}(file);
        throw std::runtime_error("disk full");
    };
    // Writes the same bytes, but the multiplication makes the result 0, which SaveFile must take
    // as failure.
    FileWriter failing = [](CFILE& file) { return StandardWriter{"partial", 7}(file) * 0; };
    for (const FileWriter* writer : {&throwing, &failing}) {
        // Without this, the second writer could pass on messages logged for the first.
        log_.clear();
        EXPECT_FALSE(SaveFile(path.c_str(), *writer, true));
        EXPECT_EQ(read(path), "previous");
        EXPECT_EQ(temporary_files(root_), 0);
        EXPECT_TRUE(logged(L"SaveFile:writer: error. --"));
        EXPECT_TRUE(logged(L" + \"" + root_));
    }
}

TEST_F(SafeSave, EmptyWriterNeverTouchesAnExistingFile)
{
    std::wstring path = write(L"slot.dat", "previous");
    EXPECT_FALSE(SaveFile(path.c_str(), FileWriter(), true));
    EXPECT_EQ(read(path), "previous");
    // A new file is created (empty) and the failure still reported.
    std::wstring fresh = root_ + L"fresh.dat";
    EXPECT_FALSE(SaveFile(fresh.c_str(), FileWriter(), true));
    EXPECT_EQ(read(fresh), "");
}

TEST_F(SafeSave, TargetHeldByAnotherHandle)
{
    // Held briefly: replaced after the retries. Held until the save gives up: the old contents
    // stay. The long hold ends only after the save returns, so a slow machine cannot stretch the
    // retries past it.
    struct Case {
        DWORD held_ms;
        bool saved;
    };
    for (const Case c : {Case{100, true}, Case{INFINITE, false}}) {
        SCOPED_TRACE(c.held_ms);
        log_.clear();
        std::wstring path = write(L"held.dat", "old");
        // Manual-reset events stay set, so a signal sent before the other thread starts waiting
        // isn't lost.
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread holder = hold(path, c.held_ms, ready, release);
        // The save must not start before the holder has opened the file, or it could win the race
        // and meet no obstacle.
        WaitForSingleObject(ready, INFINITE);
        bool saved = SaveFileBuffer(path.c_str(), "new", 3, false);
        // Must come before join: with INFINITE the holder waits for this event alone and would
        // never end. In the 100 ms case it may already have finished.
        SetEvent(release);
        holder.join();
        // The events are closed only after the join, since the holder still uses both until then.
        CloseHandle(release);
        CloseHandle(ready);
        EXPECT_EQ(saved, c.saved);
        // Read after the join, because the holder's exclusive handle would block this read too.
        EXPECT_EQ(read(path), c.saved ? "new" : "old");
        EXPECT_EQ(temporary_files(root_), 0);
        // The move error must be logged exactly when the save gave up; retries that end in success
        // leave no such entry.
        EXPECT_EQ(logged(L"SaveFile:MoveFileEx: error. "), !c.saved);
    }
}

TEST_F(SafeSave, InPlaceSaveReportsAnOpenFailure)
{
    std::wstring path = root_ + L"folder_in_the_way";
    // A directory can't be opened as a file for writing, so the open itself fails.
    CreateDirectoryW(path.c_str(), nullptr);
    EXPECT_FALSE(SaveFileNoTmpBuffer(path.c_str(), "x", 1));
    EXPECT_TRUE(logged(L"SaveFileNoTmp:CFILE::open: error. "));
}

TEST_F(SafeSave, ZippedFileReadsBack)
{
    std::string data(5000, 'z');
    std::wstring path = root_ + L"save\\save001.dat";
    ASSERT_TRUE(SaveZippedFile(path.c_str(), data.data(), static_cast<uint32_t>(data.size()), true));
    std::string block = read(path);
    uint32_t size = 0;
    void* back = ZipToByte(block.data(), block.size(), &size);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(back), size), data);
    // The unpacked buffer belongs to the caller and is released with LocalFree.
    LocalFree(back);
}

} // namespace
