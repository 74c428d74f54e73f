/*
 * Wraps one Win32 file handle with whole-or-nothing reads and writes. A null handle_ means closed,
 * and a failed open never stores INVALID_HANDLE_VALUE, so the other methods need only a null test.
 * Failures of open, seek, read and write return false and leave the reason in last_error_; a
 * successful open resets it to 0.
 */
#include "foundation/files/cfile.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <vector>

bool CFILE::open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    close();
    HANDLE h = CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
    // Only a writing open that failed for a missing folder is retried: for "a\b\c.txt" the folder
    // "a\b" is created first. Opening for reading never creates folders.
    if (h == INVALID_HANDLE_VALUE && (access & GENERIC_WRITE) &&
        GetLastError() == ERROR_PATH_NOT_FOUND) {
        size_t n = wcslen(path);
        if (n < 32768) {
            std::vector<wchar_t> folder(path, path + n + 1);
            PathRemoveFileSpecW(folder.data());
            // A bare file name leaves no folder part to create.
            if (folder[0] != 0)
                SHCreateDirectoryExW(nullptr, folder.data(), nullptr);
            h = CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        // Reports the retry's error if there was one, otherwise the first attempt's.
        last_error_ = GetLastError();
        return false;
    }
    handle_ = h;
    last_error_ = 0;
    return true;
}

bool CFILE::close()
{
    if (!handle_)
        return true;
    FlushFileBuffers(handle_);
    return close_no_flush();
}

bool CFILE::close_no_flush()
{
    if (!handle_)
        return true;
    BOOL ok = CloseHandle(handle_);
    // Cleared even when CloseHandle fails, so the same handle is never closed twice.
    handle_ = nullptr;
    if (!ok)
        last_error_ = GetLastError();
    return ok != FALSE;
}

bool CFILE::seek(uint64_t offset)
{
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!handle_ || !SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) {
        last_error_ = handle_ ? GetLastError() : ERROR_INVALID_HANDLE;
        return false;
    }
    return true;
}

bool CFILE::read(void* buffer, uint32_t size)
{
    DWORD got = 0;
    if (!handle_ || !ReadFile(handle_, buffer, size, &got, nullptr)) {
        last_error_ = handle_ ? GetLastError() : ERROR_INVALID_HANDLE;
        return false;
    }
    // ReadFile succeeds with a short count at the end of the file. Asking for 16 bytes with 10
    // left fails here, though the buffer and the file position have already changed.
    if (got != size) {
        last_error_ = ERROR_HANDLE_EOF;
        return false;
    }
    return true;
}

bool CFILE::write(const void* data, uint32_t size)
{
    DWORD put = 0;
    if (!handle_ || !WriteFile(handle_, data, size, &put, nullptr) || put != size) {
        last_error_ = handle_ ? GetLastError() : ERROR_INVALID_HANDLE;
        // A short write can come without an error code, so one is supplied to keep failure
        // distinct from 0.
        if (last_error_ == 0)
            last_error_ = ERROR_WRITE_FAULT;
        return false;
    }
    return true;
}

int64_t CFILE::size() const
{
    LARGE_INTEGER n;
    // Failure gives -1, since 0 is a valid size; last_error_ is left alone.
    if (!handle_ || !GetFileSizeEx(handle_, &n))
        return -1;
    return n.QuadPart;
}
