// The file-image cache and the holder of file bytes.
#include "graphics/image_cache.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "graphics/d3d_app.h"
#include "graphics/lru_budget_cache.h"
#include "graphics/private/graphics_local.h"
#include "graphics/wic.h"

using namespace gfx;

namespace {

// The one cache of the process. Entries share their memory with the holders, so evicting an entry
// does not pull the bytes from under a holder still using them.
struct Cache {
    LruBudgetCache<std::shared_ptr<GlobalMemory>, WideKeyHash> entries;
    bool budget_set = false;
    uint32_t lookups = 0;
    uint32_t hits = 0;
};

// The start-up budget is read on the first call, not during static initialisation. Call it with
// the graphics lock held, since the flag is a plain bool.
Cache& cache()
{
    static Cache c;
    if (!c.budget_set) {
        c.entries.set_budget(FileImageCacheBudget());
        c.budget_set = true;
    }
    return c;
}

int g_enabled = -1; // -1: the start-up default (the large-memory flag)
bool g_bypass = false;

// Reports the size stored with the entry, not GlobalSize, which may be larger than the block asked
// for.
void hand_out(FileImage& holder, const std::shared_ptr<GlobalMemory>& memory, int64_t entry_size, DWORD* size)
{
    holder.adopt_entry(memory);
    if (size) *size = static_cast<DWORD>(entry_size);
}

} // namespace

// The source is left empty, so its destructor does not unlock or free what now belongs to this
// holder.
FileImage::FileImage(FileImage&& other) noexcept
    : private_copy_(std::exchange(other.private_copy_, nullptr)),
      locked_(std::exchange(other.locked_, nullptr)),
      entry_(std::move(other.entry_)),
      cached_data_(std::exchange(other.cached_data_, nullptr))
{
}

FileImage& FileImage::operator=(FileImage&& other) noexcept
{
    if (this != &other) {
        reset();
        private_copy_ = std::exchange(other.private_copy_, nullptr);
        locked_ = std::exchange(other.locked_, nullptr);
        entry_ = std::move(other.entry_);
        cached_data_ = std::exchange(other.cached_data_, nullptr);
    }
    return *this;
}

FileImage::~FileImage() { reset(); }

void FileImage::reset()
{
    // Unlock comes before the reference is dropped, because dropping the last reference frees the
    // handle.
    if (locked_) GlobalUnlock(locked_);
    locked_ = nullptr;
    cached_data_ = nullptr;
    entry_.reset();
    if (private_copy_) LocalFree(private_copy_);
    private_copy_ = nullptr;
}

void FileImage::adopt_private(void* block)
{
    reset();
    private_copy_ = block;
}

void FileImage::adopt_entry(std::shared_ptr<GlobalMemory> memory)
{
    // The parameter holds its own reference, so the memory survives this reset even when the
    // holder already had the same entry.
    reset();
    entry_ = std::move(memory);
    if (entry_ && entry_->handle) {
        cached_data_ = GlobalLock(entry_->handle);
        if (cached_data_) locked_ = entry_->handle;
    }
}

bool ImageCacheEnabled() { return g_enabled < 0 ? LargeMemoryFlag() != 0 : g_enabled != 0; }
void SetImageCacheEnabled(bool enabled) { g_enabled = enabled ? 1 : 0; }
void SetImageCacheBypass(bool bypass) { g_bypass = bypass; }
bool ImageCacheWanted() { return ImageCacheEnabled() && !g_bypass; }

FileImage ReadFileImage(const wchar_t* path, bool use_cache, DWORD* size)
{
    if (size) *size = 0;
    if (!path) return FileImage();
    const LocalizedPath localized = ResolveLocalizedName(path, nullptr);
    const std::wstring resolved = localized.text ? localized.text : path;
    if (use_cache) return FileImageCache::Get(resolved.c_str(), size);
    FileImage holder;
    uint32_t bytes = 0;
    if (void* block = load_localized_file(resolved.c_str(), &bytes)) {
        holder.adopt_private(block);
        if (size) *size = bytes;
    }
    return holder;
}

FileImage FileImageCache::Get(const wchar_t* resolved_path, DWORD* size)
{
    if (size) *size = 0;
    FileImage holder;
    if (!resolved_path) return holder;
    // Held through loading and encoding, so a second thread asking for the same path waits and
    // then finds the entry.
    GraphicsLockGuard lock;
    Cache& c = cache();
    std::wstring key = resolved_path;
    // The key is lower-cased so that "A.PNG" and "a.png" share one entry; the file is still opened
    // with the path as given.
    if (!key.empty()) CharLowerBuffW(key.data(), static_cast<DWORD>(key.size()));
    ++c.lookups;
    if (auto* hit = c.entries.touch(key, GetClockSeconds())) {
        ++c.hits;
        hand_out(holder, hit->payload, hit->size, size);
        return holder;
    }
    uint32_t file_size = 0;
    void* bytes = LoadFileToMemory(resolved_path, &file_size, 0);
    if (!bytes) return holder;
    EncodedImage bmp;
    if (FAILED(EncodeImageForCache(bytes, file_size, bmp)) || !bmp.memory) {
        // Not a picture WIC knows: hand out the file itself, uncached, for D3DX to try.
        holder.adopt_private(bytes);
        if (size) *size = file_size;
        return holder;
    }
    LocalFree(bytes);
    const int64_t new_size = bmp.size;
    // The reference is used at once under the lock, as a later insert could evict the entry.
    auto& entry = c.entries.insert(key, std::move(bmp.memory), new_size, GetClockSeconds());
    hand_out(holder, entry.payload, entry.size, size);
    return holder;
}

// Holders already handed out keep their bytes. The budget stays as it was.
void ClearFileImageCache()
{
    GraphicsLockGuard lock;
    Cache& c = cache();
    c.lookups = 0;
    c.hits = 0;
    c.entries.clear();
}

FileImageCache::Stats FileImageCache::GetStats()
{
    GraphicsLockGuard lock;
    Cache& c = cache();
    return Stats{c.entries.bytes_used(), c.entries.budget(), c.lookups, c.hits, c.entries.size()};
}

// A smaller budget evicts nothing by itself; the next insert makes the room. The start-up budget
// is applied first inside cache(), so it cannot overwrite this one later.
void FileImageCache::SetBudget(int64_t bytes)
{
    GraphicsLockGuard lock;
    cache().entries.set_budget(bytes);
}
