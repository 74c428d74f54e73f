#include "data/file_loading.h"

#include <windows.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"

namespace tovel::data {
namespace {

std::wstring& data_folder()
{
    static std::wstring folder;
    return folder;
}

// The data files' bytes as they were last read, by resolved path. Every reset of the game data
// reads the tables, the tuning and the battle texts again; while a file keeps its place (loose or
// in an archive), size and write time, its next read is served from here instead of opening it
// again. A file written less than two seconds before it was read is not kept: a file system
// whose times are coarse could give a quick second edit of the same size the same time.
struct kept_file_t {
    int where = 0;
    uint64_t size = 0;
    FILETIME write_time{};
    std::vector<uint8_t> bytes;
};

// Tables load under their own locks, so two threads can read files at once.
std::mutex g_kept_lock;

std::unordered_map<std::wstring, kept_file_t>& kept_files()
{
    static std::unordered_map<std::wstring, kept_file_t> files;
    return files;
}

uint64_t ticks(FILETIME t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

bool same_file(const kept_file_t& kept, int where, const file_info& info)
{
    return kept.where == where && kept.size == info.size && ticks(kept.write_time) == ticks(info.last_write_time);
}

// Settled: written at least two seconds (in 100 ns ticks) before now.
bool settled(FILETIME written)
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return ticks(written) + 20000000u <= ticks(now);
}

// A LocalAlloc block of the bytes with four zero bytes behind them, as the file layer gives.
void* block_of(const std::vector<uint8_t>& bytes)
{
    auto* block = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, bytes.size() + 4));
    if (!block)
        return nullptr;
    std::memcpy(block, bytes.data(), bytes.size());
    std::memset(block + bytes.size(), 0, 4);
    return block;
}

} // namespace

void* load_localized_file(const wchar_t* path, size_t& size)
{
    size = 0;
    if (!path || !*path)
        return nullptr;
    LocalizedPath resolved = ResolveLocalizedName(path, nullptr);
    if (!resolved.text)
        return nullptr;
    const std::wstring key = resolved.text;
    file_info info;
    const int where = ProbeFile(resolved.text, &info);
    if (where != 0) {
        std::lock_guard<std::mutex> lock(g_kept_lock);
        auto it = kept_files().find(key);
        if (it != kept_files().end() && same_file(it->second, where, info)) {
            void* block = block_of(it->second.bytes);
            if (block)
                size = it->second.bytes.size();
            return block;
        }
    }
    uint32_t length = 0;
    void* block = LoadFileToMemory(resolved.text, &length, 0);
    // An empty file counts as missing: no table or tuning data is ever empty on purpose.
    if (block && length == 0) {
        LocalFree(block);
        block = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(g_kept_lock);
        // Kept only when the read got what the probe saw (the file did not change between).
        if (block && where != 0 && length == info.size && settled(info.last_write_time)) {
            kept_file_t& kept = kept_files()[key];
            kept.where = where;
            kept.size = info.size;
            kept.write_time = info.last_write_time;
            kept.bytes.assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + length);
        } else {
            kept_files().erase(key);
        }
    }
    size = block ? length : 0;
    return block;
}

void free_loaded_file(void* block)
{
    if (block)
        LocalFree(block);
}

std::wstring data_table_path(const wchar_t* name)
{
    if (!data_folder().empty())
        return data_folder() + L"\\" + name + L".dat";
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadData, name);
    return path ? std::wstring(path) : std::wstring();
}

void set_data_folder(const std::wstring& folder)
{
    data_folder() = folder;
}

void reset_data_folder()
{
    data_folder().clear();
}

} // namespace tovel::data
