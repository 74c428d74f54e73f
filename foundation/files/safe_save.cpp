/*
 * Runs a caller's writer over an open file and reports whether it succeeded. SaveFile points the
 * writer at a temporary file in the target's folder, closes that file and moves it over the
 * target, while SaveFileNoTmp truncates the target and writes straight into it. The buffer and
 * zipped variants wrap their bytes in a StandardWriter and join one of these two paths. SaveFile
 * passes a SafeSaveStep before each stage, and those steps share one counter and one stop mark.
 */
#include "foundation/files/safe_save.h"

#include "foundation/files/files_local.h"
#include "foundation/files/zf.h"

#include <shlwapi.h>

#include <vector>

namespace {

int g_stop_at = 0;
int g_steps = 0;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kWriteFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN;

// Calling an empty std::function would throw, so it is tested first. That case, a zero result and
// an exception all reach the callers as 0.
int run_writer(const FileWriter& writer, CFILE& file)
{
    if (!writer)
        return 0;
    try {
        return writer(file);
    } catch (...) {
        return 0;
    }
}

void log_temp_name(const wchar_t* temp)
{
    files_local::log_line(L" + \"%ls\"", temp);
}

bool exists(const wchar_t* path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Without a temporary file the save can only go in place. That is safe for a new file; an
// existing one is kept rather than risked.
bool save_in_place_unless_existing(const wchar_t* path, const FileWriter& writer, bool flush)
{
    if (exists(path)) {
        files_local::log_line(L"SaveFile: no temporary file; the existing file is kept. \"%ls\"", path);
        return false;
    }
    return SaveFileNoTmp(path, writer, flush);
}

} // namespace

void SetSafeSaveStopForTests(int step)
{
    g_stop_at = step;
    g_steps = 0;
}

int SafeSaveStepsForTests() { return g_steps; }

bool SafeSaveStopped() { return g_stop_at != 0 && g_steps >= g_stop_at; }

// Armed with 3, the first two calls return true; the third raises the count to 3 and returns
// false, and later calls return false without counting.
bool SafeSaveStep()
{
    if (SafeSaveStopped())
        return false;
    ++g_steps;
    return !SafeSaveStopped();
}

int StandardWriter::operator()(CFILE& file) const
{
    if (!data)
        return 1;
    DWORD written = 0;
    if (!WriteFile(file.handle(), data, size, &written, nullptr) || written != size) {
        DWORD error = GetLastError();
        // A short write can leave no error code, so a zero is replaced to keep the file from
        // recording a failure as success.
        if (error == 0)
            error = ERROR_WRITE_FAULT;
        file.set_last_error(error);
        files_local::log_line(L"StandardWriter:CFILE::write: error. %lu", static_cast<unsigned long>(error));
        return 0;
    }
    return 1;
}

bool SaveFileNoTmp(const wchar_t* path, const FileWriter& writer, bool flush)
{
    CFILE file;
    // CREATE_ALWAYS empties an existing target before the writer runs, so its old contents are
    // gone whatever the writer returns.
    if (!file.open(path, GENERIC_WRITE, kShareAll, CREATE_ALWAYS, kWriteFlags)) {
        files_local::log_line(L"SaveFileNoTmp:CFILE::open: error. %lu", static_cast<unsigned long>(file.last_error()));
        return false;
    }
    int result = run_writer(writer, file);
    if (flush)
        file.close();
    else
        file.close_no_flush();
    if (!result)
        files_local::log_line(L"SaveFileNoTmp:writer: error. --");
    return result != 0;
}

bool SaveFile(const wchar_t* path, const FileWriter& writer, bool flush)
{
    if (!path)
        return false;
    if (!writer)
        return save_in_place_unless_existing(path, writer, flush);
    // PathFindFileNameW returns a pointer into path, so the characters before it are the folder:
    // D:\a\b.sav gives D:\a\, trimmed below to D:\a.
    std::wstring folder(path, static_cast<const wchar_t*>(PathFindFileNameW(path)));
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    std::vector<wchar_t> temp(32768);
    if (!SafeSaveStep())
        return false;
    // With 0 as the unique number, GetTempFileNameW also creates the file, so failures from here
    // on have a file to delete.
    if (!GetTempFileNameW(folder.c_str(), L"QUI", 0, temp.data()))
        return save_in_place_unless_existing(path, writer, flush);
    CFILE file;
    if (!file.open(temp.data(), GENERIC_WRITE, kShareAll, CREATE_ALWAYS, kWriteFlags)) {
        files_local::log_line(L"SaveFile:CFILE::open: error. %lu", static_cast<unsigned long>(file.last_error()));
        log_temp_name(temp.data());
        DeleteFileW(temp.data());
        return save_in_place_unless_existing(path, writer, flush);
    }
    if (!SafeSaveStep())
        return false;
    int result = run_writer(writer, file);
    if (!SafeSaveStep())
        return false;
    // The data must be on disk before it replaces the old file.
    bool closed = (result || flush) ? file.close() : file.close_no_flush();
    // A failed close counts like a failed writer, because buffered data may not have reached the
    // disk; the target has not been touched yet.
    if (!result || !closed) {
        files_local::log_line(L"SaveFile:writer: error. --");
        log_temp_name(temp.data());
        DeleteFileW(temp.data());
        return false;
    }
    if (!SafeSaveStep())
        return false;
    // MoveFileExW cannot replace a read-only file, so the attributes are cleared first. The result
    // is ignored because a new target has none to clear.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    if (!SafeSaveStep())
        return false;
    DWORD move_flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | (flush ? MOVEFILE_WRITE_THROUGH : 0);
    if (MoveFileExW(temp.data(), path, move_flags))
        return true;
    DWORD error = GetLastError();
    DWORD slept = 0;
    DWORD pause = 30;
    // Only errors that another program's brief hold on the file can cause are retried. The pauses
    // run 30, 60, 120, 240, 250, 250 and 250 ms, so the last attempt comes after 1200 ms.
    while ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) &&
           slept < 1000) {
        Sleep(pause);
        slept += pause;
        pause = pause * 2 > 250 ? 250 : pause * 2;
        if (MoveFileExW(temp.data(), path, move_flags))
            return true;
        error = GetLastError();
    }
    files_local::log_line(L"SaveFile:MoveFileEx: error. %lu", static_cast<unsigned long>(error));
    log_temp_name(temp.data());
    DeleteFileW(temp.data());
    return false;
}

bool SaveFileBuffer(const wchar_t* path, const void* data, uint32_t size, bool flush)
{
    return SaveFile(path, StandardWriter{data, size}, flush);
}

bool SaveFileNoTmpBuffer(const wchar_t* path, const void* data, uint32_t size)
{
    return SaveFileNoTmp(path, StandardWriter{data, size}, true);
}

bool SaveZippedFile(const wchar_t* path, const void* data, uint32_t size, bool flush)
{
    uint32_t total = 0;
    void* block = ByteToZip(-1, data, size, &total);
    if (!block) {
        files_local::log_line(L"SaveZippedFile:ByteToZip: error. --");
        return false;
    }
    // StandardWriter only borrows the block, and SaveFile has finished with it on return, so it is
    // freed afterwards on success and failure alike.
    bool ok = SaveFile(path, StandardWriter{block, total}, flush);
    if (!ok)
        files_local::log_line(L"SaveZippedFile:SaveFile: error. --");
    LocalFree(block);
    return ok;
}
