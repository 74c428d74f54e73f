// The file layer's costs: indexing a mounted archive's directory, and reading a file out of an
// archive or loose through the loader against its baseline, a plain read of the same file.
#include "bench/bench_random.h"
#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/files/files_local.h"
#include "foundation/files/pak.h"
#include "foundation/files/pak_format.h"

#include <benchmark/benchmark.h>

#include <windows.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

struct BenchData {
    std::wstring root;
    std::wstring many_pak;    // thousands of small entries
    std::wstring big_pak;     // one large entry
    std::wstring one_pak;     // a single tiny entry: the fixed cost of mounting
    std::wstring big_name = L"big\\level.bin";
    size_t big_size = 8u << 20;
    size_t many_count = 0;
};

void write_file(const std::wstring& path, const std::string& bytes)
{
    for (size_t i = 3; i < path.size(); ++i) {
        if (path[i] == L'\\')
            CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

// Game-like data: runs of repeated records with some noise, roughly 3:1 compressible.
std::string sample_bytes(size_t size, unsigned seed)
{
    bench::twister_t random(seed);
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        uint32_t v = random();
        bytes.append(reinterpret_cast<const char*>(&v), 4);
        bytes.append("record:hp=100,mp=50;", 20);
    }
    bytes.resize(size);
    return bytes;
}

const BenchData& data()
{
    static BenchData d = [] {
        BenchData b;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        b.root = std::wstring(temp) + L"marovel_bench_files\\";
        // Many small files in a few folders, as tables, scripts and sprites are stored.
        const std::wstring many = b.root + L"many_src\\";
        for (int folder = 0; folder < 20; ++folder) {
            for (int i = 0; i < 200; ++i) {
                write_file(many + L"folder" + std::to_wstring(folder) + L"\\file" + std::to_wstring(i) + L".dat",
                           sample_bytes(256, folder * 1000 + i));
                ++b.many_count;
            }
        }
        write_file(b.root + L"one_src\\one.dat", "1");
        b.one_pak = b.root + L"one.pak";
        pak::write_archive(b.root + L"one_src", b.one_pak, nullptr);
        b.many_pak = b.root + L"many.pak";
        pak::write_archive(many, b.many_pak, nullptr);
        // The archived big file and its loose twin under one data root.
        const std::wstring big = b.root + L"big_src\\";
        write_file(big + b.big_name, sample_bytes(b.big_size, 1));
        b.big_pak = b.root + L"data_root\\big.pak";
        pak::write_archive(big, b.big_pak, nullptr);
        write_file(b.root + L"loose_root\\" + b.big_name, sample_bytes(b.big_size, 1));
        return b;
    }();
    return d;
}

void BM_ArchiveMountAndIndex(benchmark::State& state)
{
    const BenchData& d = data();
    for (auto _ : state) {
        bool ok = MountArchive(d.many_pak.c_str(), nullptr);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        ResetArchiveTable();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.many_count));
}
// Indexing runs on its own thread: wall time is what start-up waits for.
BENCHMARK(BM_ArchiveMountAndIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fixed cost of a mount (open, two reads, one inflate, the indexing thread).
void BM_ArchiveMountOneEntry(benchmark::State& state)
{
    const BenchData& d = data();
    for (auto _ : state) {
        bool ok = MountArchive(d.one_pak.c_str(), nullptr);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        ResetArchiveTable();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArchiveMountOneEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArchiveLookup(benchmark::State& state)
{
    const BenchData& d = data();
    ResetArchiveTable();
    MountArchive(d.many_pak.c_str(), nullptr);
    int i = 0;
    for (auto _ : state) {
        ArchiveFinder finder;
        std::wstring path = L"folder" + std::to_wstring(i % 20) + L"\\file" + std::to_wstring(i % 200) + L".dat";
        benchmark::DoNotOptimize(ArchiveFind(finder, path.c_str()));
        ++i;
    }
    ResetArchiveTable();
}
BENCHMARK(BM_ArchiveLookup);

void read_big(benchmark::State& state, const std::wstring& folder)
{
    const BenchData& d = data();
    ResetArchiveTable();
    files_local::set_program_folder_override(folder);
    ResetLanguageFolderCache();
    MountArchive(d.big_pak.c_str(), nullptr);
    const std::wstring path = folder + d.big_name;
    for (auto _ : state) {
        uint32_t size = 0;
        void* block = LoadFileToMemory(path.c_str(), &size, 0);
        if (!block || size != d.big_size)
            state.SkipWithError("read failed");
        LocalFree(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.big_size));
    ResetArchiveTable();
    files_local::set_program_folder_override(L"");
    ResetLanguageFolderCache();
}

// Against its baseline (the same packed bytes read in one go and inflated by zlib directly) about
// 0.76x under Wine: the inflate (BM_InflateBigEntry) is most of both, and the archive feeds it
// 64 KiB at a time through one reused buffer that stays in the cache, where the baseline inflates
// from a 2.7 MiB buffer it has just filled.
void BM_ReadFromArchive(benchmark::State& state)
{
    read_big(state, data().root + L"data_root\\");
}
BENCHMARK(BM_ReadFromArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLooseFile(benchmark::State& state)
{
    read_big(state, data().root + L"loose_root\\");
}
BENCHMARK(BM_ReadLooseFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The loose read's baseline: the same bytes with one ReadFile of the loose file into a fresh
// block of the same size, allocated as the loader allocates it. A fresh block is what any loader
// that hands out its data must pay for; under Wine the first touch of fresh pages by the read costs
// more than the copy itself, so a reused buffer would leave that out and flatter the floor.
void read_fresh_block(benchmark::State& state)
{
    const BenchData& d = data();
    const std::wstring path = d.root + L"loose_root\\" + d.big_name;
    for (auto _ : state) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        void* block = LocalAlloc(LMEM_FIXED, d.big_size + 4);
        DWORD n = 0;
        if (h == INVALID_HANDLE_VALUE || !block || !ReadFile(h, block, static_cast<DWORD>(d.big_size), &n, nullptr) ||
            n != d.big_size)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(block);
        LocalFree(block);
        CloseHandle(h);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.big_size));
}

void BM_ReadLooseFile_Baseline(benchmark::State& state) { read_fresh_block(state); }
BENCHMARK(BM_ReadLooseFile_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the archived entry's packed bytes lie in its archive: found once through the archive's
// own directory, so the baseline below reads exactly the bytes the loader inflates.
struct PackedSpan {
    uint64_t offset = 0;
    uint32_t packed_size = 0;
    uint64_t size = 0;
};

bool find_packed_span(const std::wstring& archive, PackedSpan& span)
{
    CFILE file;
    if (!file.open(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL))
        return false;
    pak::Image image;
    const char* what = nullptr;
    if (pak::read_image(file, image, &what) != 0)
        return false;
    pak::DirectoryCursor cursor(image.entries.data(), image.entries.size(), image.directory.top_count);
    pak::Entry entry;
    size_t depth = 0;
    while (cursor.next(entry, depth)) {
        if (entry.is_folder())
            continue;
        span.offset = image.data_start + entry.data_offset;
        span.packed_size = entry.packed_size;
        span.size = entry.size;
        return true;
    }
    return false;
}

// The archive read's baseline: the same work with zlib directly. The archive stays open (as a
// mounted one does); each read seeks to the entry, reads its packed bytes with one ReadFile into
// a buffer kept between reads, and inflates them with one call into a fresh block of the
// inflated size, allocated as the loader allocates it. (A plain read of the loose file, which
// inflates nothing, is BM_ReadLooseFile_Baseline.)
void BM_ReadFromArchive_Baseline(benchmark::State& state)
{
    const BenchData& d = data();
    PackedSpan span;
    if (!find_packed_span(d.big_pak, span) || span.size != d.big_size) {
        state.SkipWithError("the archived entry was not found");
        return;
    }
    HANDLE h = CreateFileW(d.big_pak.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        state.SkipWithError("the archive could not be opened");
        return;
    }
    std::vector<uint8_t> packed(span.packed_size);
    for (auto _ : state) {
        LARGE_INTEGER at;
        at.QuadPart = static_cast<LONGLONG>(span.offset);
        DWORD n = 0;
        void* block = LocalAlloc(LMEM_FIXED, d.big_size + 4);
        z_stream in{};
        bool ok = block && SetFilePointerEx(h, at, nullptr, FILE_BEGIN) &&
                  ReadFile(h, packed.data(), span.packed_size, &n, nullptr) && n == span.packed_size &&
                  inflateInit2(&in, -15) == Z_OK;
        if (ok) {
            in.next_in = packed.data();
            in.avail_in = span.packed_size;
            in.next_out = static_cast<Bytef*>(block);
            in.avail_out = static_cast<uInt>(d.big_size);
            ok = inflate(&in, Z_FINISH) == Z_STREAM_END && in.total_out == d.big_size;
            inflateEnd(&in);
        }
        if (!ok)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(block);
        LocalFree(block);
    }
    CloseHandle(h);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.big_size));
}
BENCHMARK(BM_ReadFromArchive_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where an archive read's time goes: the raw inflate of the same entry (deflated as paktool
// stores it) from memory into a fresh block, with no file, lookup or buffer in between.
void BM_InflateBigEntry(benchmark::State& state)
{
    const BenchData& d = data();
    const std::string plain = sample_bytes(d.big_size, 1);
    std::string packed(compressBound(static_cast<uLong>(plain.size())) + 64, '\0');
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = static_cast<uInt>(packed.size());
    deflate(&zs, Z_FINISH);
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    for (auto _ : state) {
        void* block = LocalAlloc(LMEM_FIXED, d.big_size + 4);
        z_stream in{};
        inflateInit2(&in, -15);
        in.next_in = reinterpret_cast<Bytef*>(packed.data());
        in.avail_in = static_cast<uInt>(packed.size());
        in.next_out = static_cast<Bytef*>(block);
        in.avail_out = static_cast<uInt>(d.big_size);
        if (!block || inflate(&in, Z_FINISH) != Z_STREAM_END || in.total_out != d.big_size)
            state.SkipWithError("inflate failed");
        inflateEnd(&in);
        benchmark::DoNotOptimize(block);
        LocalFree(block);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(d.big_size));
    state.counters["packed_bytes"] = static_cast<double>(packed.size());
}
BENCHMARK(BM_InflateBigEntry)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
