// File images: ReadFileImage hands out a picture file's bytes in a holder that keeps them
// alive. With the cache the first read decodes the picture with WIC and keeps it as an
// uncompressed BMP in movable global memory (a DDS with alpha when the picture has transparent
// pixels, which a BMP would lose); later reads of the same path get those bytes.
// The cache evicts the least recently used pictures to stay within its byte budget.
//
// The cache map, counters and entries are guarded by graphics_lock; a holder may be used
// without the lock on the thread that got it, because it keeps its memory referenced and locked.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

// Movable global memory shared by the cache and the holders; freed with the last reference.
struct GlobalMemory {
    HGLOBAL handle = nullptr;
    explicit GlobalMemory(HGLOBAL h) : handle(h) {}
    ~GlobalMemory() { if (handle) GlobalFree(handle); }
    GlobalMemory(const GlobalMemory&) = delete;
    GlobalMemory& operator=(const GlobalMemory&) = delete;
};

class FileImage {
public:
    FileImage() = default;
    FileImage(FileImage&& other) noexcept;
    FileImage& operator=(FileImage&& other) noexcept;
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;
    ~FileImage();

    const void* data() const { return private_copy_ ? private_copy_ : cached_data_; }
    bool empty() const { return data() == nullptr; }
    // True when the bytes came from the cache (a BMP or DDS), not from the file itself.
    bool cached() const { return cached_data_ != nullptr && !private_copy_; }

    // Takes ownership of a LocalAlloc'd block.
    void adopt_private(void* block);
    // Takes a reference to a cache entry's memory and locks it.
    void adopt_entry(std::shared_ptr<GlobalMemory> memory);

private:
    void reset();
    void* private_copy_ = nullptr;
    HGLOBAL locked_ = nullptr;
    std::shared_ptr<GlobalMemory> entry_;
    const void* cached_data_ = nullptr;
};

// Reads a whole picture file, from the cache when use_cache is set. An unreadable file gives
// an empty holder and size 0.
FileImage ReadFileImage(const wchar_t* path, bool use_cache, DWORD* size);

// Whether loads should use the cache now: image caching enabled and not bypassed.
bool ImageCacheWanted();
void SetImageCacheEnabled(bool enabled);
bool ImageCacheEnabled();
void SetImageCacheBypass(bool bypass);
void ClearFileImageCache();

namespace FileImageCache {
FileImage Get(const wchar_t* resolved_path, DWORD* size);

struct Stats {
    int64_t bytes_used;
    int64_t budget;
    uint32_t lookups;
    uint32_t hits;
    size_t entries;
};
Stats GetStats();
// The budget is fixed at start-up; tests set their own.
void SetBudget(int64_t bytes);
} // namespace FileImageCache
