// CFILE: one Win32 file handle with the error code of its last failed operation. Every reader
// and writer of the file layer goes through it; it never throws. Destroying or re-opening closes
// the held handle (flushing it first).
#pragma once

#include <windows.h>

#include <cstdint>

class CFILE {
public:
    CFILE() = default;
    ~CFILE() { close(); }
    CFILE(const CFILE&) = delete;
    CFILE& operator=(const CFILE&) = delete;

    // CreateFileW; when writing into a folder that does not exist yet, the folder chain is
    // created and the open tried once more.
    bool open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
    // Flushes and closes the held handle; true when none is held or closing succeeds.
    bool close();
    // Closes without flushing (readers and failed writes need no flush).
    bool close_no_flush();
    // Moves to an offset from the start of the file.
    bool seek(uint64_t offset);
    // Reads exactly size bytes; a short read fails with ERROR_HANDLE_EOF.
    bool read(void* buffer, uint32_t size);
    bool write(const void* data, uint32_t size);
    // The size of the open file, or -1.
    int64_t size() const;

    HANDLE handle() const { return handle_; }
    bool is_open() const { return handle_ != nullptr; }
    DWORD last_error() const { return last_error_; }
    void set_last_error(DWORD error) { last_error_ = error; }

private:
    HANDLE handle_ = nullptr;
    DWORD last_error_ = 0;
};
