// The save slots' cost: a scan of 111 filled slots (read, unpack, check every file) against its
// baseline, reading the same files plainly into fresh blocks. The difference is the unpacking and
// the checks of header, blocks and variables (about 1.6x under Wine: the inflate of each file and
// the walk over every variable name).
//
// The load menu over 100 filled slots with thumbnails, on the demo data's own pictures: opening
// it (the slot table's first scan, the widgets, fonts and pictures, the ten thumbnails of the page
// shown) against reading the slot files, inflating each save as its check must, and reading those
// ten thumbnails plainly; and turning its ten numbered pages (each page's ten thumbnails) against
// reading the hundred thumbnails plainly. A session's first opening costs about 13x its baseline:
// the glyph pages of the six font sizes the menu makes are four fifths of it. The glyph objects
// used last stay made after the menu closes, and so do the thumbnails' textures while their files
// keep their size and time, so a later opening (the one measured here, after one opening outside
// the timing) reads no thumbnail and makes no glyph page: what is left is the slot scan (each of
// the 111 files opened once, inflated and checked: a quarter of the opening's instructions), the
// widgets with the window frames' six pictures (read again, a twentieth) and their first draw,
// 3.3x the baseline's instructions (tools/bench.sh --callgrind) when the baseline left out the
// layer's still. Both sides now stretch the back buffer into the half-size still the layer opens
// over (some 11.6 million instructions under Mesa's software rasterizer), the game into the render
// target the layer closed before left kept: 1.26x. While the benchmark ran without
// the demo data's pictures, each opening looked for the six in every language folder again,
// some 300 file system calls under Wine that the game on its data does not make. Turning the
// pages again shows kept textures too (2.0x to 2.7x, from 6.7x).
#include "bench/bench_device.h"
#include "foundation/files/folders.h"
#include "locale/language/localize_info.h"
#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"
#include "menus/system_menus.h"
#include "menus/toplevel/save_load_menu.h"
#include "menus/toplevel/toplevel.h"
#include "script/script_engine.h"
#include "script_scene/system_flags.h"
#include "ui/menu2/font_style.h"
#include "ui/menu2/widgets.h"

#include <benchmark/benchmark.h>

#include <windows.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// 111 slots filled once with an image of a few hundred variables, as a played game has.
bool fill_slots()
{
    static const bool filled = [] {
        RegisterDataFolders(L"marovel_4_bench\\saves");
        for (int i = 0; i < 300; ++i)
            Script::SetVar("Var" + std::to_string(i), i * 7);
        if (SaveGame(L"Benchmark", "top", false, false, 0) != 0)
            return false;
        for (int slot = 0; slot < kSaveSlotCount; ++slot)
            if (SaveGameData(kSaveIdBase + slot, true) != 0 && slot < kNormalSlotCount)
                return false;
        return true;
    }();
    return filled;
}

void BM_ScanSaveSlots(benchmark::State& state)
{
    if (!fill_slots()) {
        state.SkipWithError("the slots could not be written");
        return;
    }
    for (auto _ : state) {
        RescanSaveSlots(true);
        benchmark::DoNotOptimize(GetSaveSlotInfo(kSaveSlotCount - 1).valid);
    }
}
BENCHMARK(BM_ScanSaveSlots)->Unit(benchmark::kMillisecond);

void BM_ScanSaveSlots_Baseline(benchmark::State& state)
{
    if (!fill_slots()) {
        state.SkipWithError("the slots could not be written");
        return;
    }
    std::vector<std::wstring> paths;
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        paths.push_back(SaveSlotFilePath(slot, L".dat"));
    for (auto _ : state) {
        for (const std::wstring& path : paths) {
            HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                continue;
            LARGE_INTEGER size{};
            GetFileSizeEx(file, &size);
            std::vector<uint8_t> bytes(size_t(size.QuadPart));
            DWORD got = 0;
            ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
            CloseHandle(file);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
}
BENCHMARK(BM_ScanSaveSlots_Baseline)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> read_whole(const std::wstring& path)
{
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    bytes.resize(size_t(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty())
        ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
    CloseHandle(file);
    return bytes;
}

// A 320 x 180 24-bit picture whose colour follows the slot.
std::vector<uint8_t> thumbnail_bmp(int slot)
{
    const int width = 320, height = 180, row = width * 3;
    std::vector<uint8_t> b(size_t(54 + row * height), 0);
    auto put = [&b](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(v >> (8 * k));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(b.size()));
    put(10, 54);
    put(14, 40);
    put(18, uint32_t(width));
    put(22, uint32_t(height));
    b[26] = 1;
    b[28] = 24;
    for (size_t i = 54; i < b.size(); ++i)
        b[i] = uint8_t((i * 7 + size_t(slot) * 31) & 0xFF);
    return b;
}

// The device, the fonts of the demo's language, and 100 player slots with thumbnails; an empty
// text when ready.
std::string menu_ready()
{
    static const std::string ready = [] {
        // The menus' own pictures (the window frames) from the demo data, as the game finds them.
        files_local::set_program_folder_override(bench::demo_folder());
        LanguageSources sources;
        sources.program_folder = bench::demo_folder();
        ResetLocalizeInfo(&sources);
        std::string problem = bench::open_device(L"marovel_bench_save_menu", 1280, 720, true);
        if (!problem.empty())
            return problem;
        if (!fill_slots())
            return std::string("the slots could not be written");
        for (int slot = 0; slot < kNormalSlotCount; ++slot) {
            const std::vector<uint8_t> bmp = thumbnail_bmp(slot);
            if (!WriteThumbnailFile(SaveSlotFilePath(slot, L".bmp"), slot, L"Benchmark caption", bmp.data(),
                                    bmp.size(), false))
                return std::string("a thumbnail could not be written");
        }
        SystemFlag(kSaveEnable) = 1;
        SystemFlag(kLoadEnable) = 1;
        return std::string();
    }();
    return ready;
}

void BM_OpenLoadMenu(benchmark::State& state)
{
    if (const std::string problem = menu_ready(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    ResetSaveSlots();
    open_load_menu(true); // the session's first opening draws the glyph pages
    close_all_toplevel_menus();
    for (auto _ : state) {
        state.PauseTiming();
        ResetSaveSlots(); // the table is read again at every opening
        state.ResumeTiming();
        open_load_menu(true);
        state.PauseTiming();
        close_all_toplevel_menus();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLoadMenu)->Unit(benchmark::kMillisecond);

// A save file's packed image (a 12-byte head: magic, version, unpacked and packed sizes, then a raw
// deflate stream) inflated by zlib in one call into a fresh block, as a check of the save must.
bool inflate_save(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 12)
        return false;
    auto u32 = [&bytes](size_t at) {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    };
    const uint32_t unpacked = u32(4), packed = u32(8);
    if (packed > bytes.size() - 12)
        return false;
    void* block = LocalAlloc(LMEM_FIXED, unpacked ? unpacked : 1);
    z_stream zs{};
    bool ok = block && inflateInit2(&zs, -15) == Z_OK;
    if (ok) {
        zs.next_in = const_cast<Bytef*>(bytes.data() + 12);
        zs.avail_in = packed;
        zs.next_out = static_cast<Bytef*>(block);
        zs.avail_out = unpacked;
        ok = inflate(&zs, Z_FINISH) == Z_STREAM_END;
        inflateEnd(&zs);
    }
    benchmark::DoNotOptimize(block);
    if (block)
        LocalFree(block);
    return ok;
}

void BM_OpenLoadMenu_Baseline(benchmark::State& state)
{
    if (const std::string problem = menu_ready(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::vector<std::wstring> saves, pictures;
    for (int slot = 0; slot < kSaveSlotCount; ++slot)
        saves.push_back(SaveSlotFilePath(slot, L".dat"));
    for (int slot = 0; slot < 10; ++slot)
        pictures.push_back(SaveSlotFilePath(slot, L".bmp"));
    // The still of the scene the menu's layer opens over: the back buffer stretched once into a
    // render target of half its size, made before the timing as the game keeps its own between
    // openings.
    IDirect3DDevice9Ex* device = D3D_GetDevice();
    IDirect3DSurface9* back = nullptr;
    IDirect3DTexture9* still = nullptr;
    IDirect3DSurface9* target = nullptr;
    D3DSURFACE_DESC desc{};
    if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) || FAILED(back->GetDesc(&desc)) ||
        FAILED(device->CreateTexture(desc.Width / 2, desc.Height / 2, 1, D3DUSAGE_RENDERTARGET, desc.Format,
                                     D3DPOOL_DEFAULT, &still, nullptr)) ||
        FAILED(still->GetSurfaceLevel(0, &target))) {
        for (IUnknown* made : {static_cast<IUnknown*>(back), static_cast<IUnknown*>(still)})
            if (made)
                made->Release();
        state.SkipWithError("no render target for the still");
        return;
    }
    // The first stretch makes the driver's program for it, as the game's opening before the timing did.
    device->StretchRect(back, nullptr, target, nullptr, D3DTEXF_LINEAR);
    back->Release();
    for (auto _ : state) {
        for (const std::wstring& path : saves)
            benchmark::DoNotOptimize(inflate_save(read_whole(path)));
        for (const std::wstring& path : pictures)
            benchmark::DoNotOptimize(read_whole(path).data());
        if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
            device->StretchRect(back, nullptr, target, nullptr, D3DTEXF_LINEAR);
            back->Release();
        }
    }
    target->Release();
    still->Release();
}
BENCHMARK(BM_OpenLoadMenu_Baseline)->Unit(benchmark::kMillisecond);

void BM_TurnLoadMenuPages(benchmark::State& state)
{
    if (const std::string problem = menu_ready(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    open_load_menu(true);
    auto* menu = dynamic_cast<save_load_menu_t*>(toplevel_menus().front().get());
    for (auto _ : state) {
        state.PauseTiming();
        menu->show_page(10);
        menu->set_tool(kToolNone); // drops every page's grid and cards
        state.ResumeTiming();
        for (int page = 0; page < 10; ++page)
            menu->show_page(page);
    }
    close_all_toplevel_menus();
}
BENCHMARK(BM_TurnLoadMenuPages)->Unit(benchmark::kMillisecond);

void BM_TurnLoadMenuPages_Baseline(benchmark::State& state)
{
    if (const std::string problem = menu_ready(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::vector<std::wstring> paths;
    for (int slot = 0; slot < kNormalSlotCount; ++slot)
        paths.push_back(SaveSlotFilePath(slot, L".bmp"));
    for (auto _ : state)
        for (const std::wstring& path : paths)
            benchmark::DoNotOptimize(read_whole(path).data());
}
BENCHMARK(BM_TurnLoadMenuPages_Baseline)->Unit(benchmark::kMillisecond);

} // namespace

namespace {
// The same opening while every font the menu asks for is already made elsewhere (the glyph pages
// are shared by equal descriptions): what is left is the widgets, pictures, slots and thumbnails.
void BM_OpenLoadMenu_FontsMade(benchmark::State& state)
{
    if (const std::string problem = menu_ready(); !problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    std::vector<std::shared_ptr<menu2::font_style_t>> held;
    for (int height : {19, 15, 28, 23, 20, 25}) {
        menu2::shared_font_request_t request;
        request.height = height;
        request.role = 8;
        held.push_back(menu2::CreateSharedFont(request));
    }
    for (auto _ : state) {
        state.PauseTiming();
        ResetSaveSlots();
        state.ResumeTiming();
        open_load_menu(true);
        state.PauseTiming();
        close_all_toplevel_menus();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLoadMenu_FontsMade)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
