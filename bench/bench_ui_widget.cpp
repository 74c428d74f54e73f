// An eight-digit image text laid out (moved each frame) and drawn through the node widgets,
// against a bare loop that issues the same eight glyph quads with the same texture directly, in
// the same run on the same device. Needs a display; without a device the benchmarks skip.
#include <benchmark/benchmark.h>

#include <windows.h>
#include <d3d9.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "data/file_loading.h"
#include "engine/graphic/device_link.h"
#include "engine/graphic/shared_values.h"
#include "graphics/d3d_app.h"
#include "graphics/texture.h"
#include "ui/legacy/menu_resources.h"
#include "ui/widget/image_text.h"

namespace {

using namespace tovel::widget;

// Bench opens the device and makes all that the widget looks up: one white digit strip, served
// through the resource hook, and two small table files in a temporary folder that it names as the
// data folder. Both benchmarks share it, and skip with its reason when it failed. One moves,
// prepares and draws the image text through the widget; the other works out the same boxes by
// hand. The geometry is therefore written twice, in the image records and in the baseline, and has
// to change in both.
constexpr UINT kWidth = 1280, kHeight = 720;
constexpr float kGlyph = 16.0f;
ui::texture_ref g_digits;

// Ignores the name it is given: every picture asked for is the one digit strip, which must be in
// g_digits before the hook is used.
ui::texture_ref digits_picture(const wchar_t*) { return g_digits; }

// Appends n bytes exactly as they lie in memory, so the structs' layout and the machine's byte
// order become the file's.
void put(std::vector<unsigned char>& b, const void* p, size_t n)
{
    const auto* c = static_cast<const unsigned char*>(p);
    b.insert(b.end(), c, c + n);
}

// An FLD1 file of count records.
void write_table(const std::filesystem::path& file, const std::vector<unsigned char>& records, uint32_t size, int32_t count)
{
    std::vector<unsigned char> b{'F', 'L', 'D', '1'};
    // The total counts the 16-byte header: ten image records of 64 bytes give 656, two code
    // records of 124 give 264. `size` is passed in by hand and has to equal the sizeof of the
    // record that was put.
    const uint32_t total = uint32_t(16 + records.size());
    put(b, &total, 4);
    put(b, &size, 4);
    put(b, &count, 4);
    b.insert(b.end(), records.begin(), records.end());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before anything reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

struct Bench {
    bool ok = false;
    std::string why;
    std::shared_ptr<image_text_t> text;

    Bench()
    {
        why = bench::open_device(L"marovel_widget_bench", kWidth, kHeight, true);
        if (!why.empty()) return;
        tovel::graphic::set_current_device(D3D_GetDevice());
        D3DTexture* t = nullptr;
        // Room for eleven cells of 16 pixels; the ten digits take the first 160.
        if (FAILED(D3D_CreateTexture(176, 16, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t))) { why = "no texture"; return; }
        t->ColorFill(nullptr, 0xFFFFFFFF);
        g_digits = ui::adopt_texture(t);
        ui::set_resource_hooks({digits_picture, nullptr, nullptr});

        // Digits 0-9 of font 1, pictures 100 + d, advance 16.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() / L"marovel_widget_bench";
        std::filesystem::create_directories(folder);
        std::vector<unsigned char> images, codes;
        for (int d = 0; d < 10; ++d) {
            imageinf_t r{};
            r.id = 100 + d;
            // Lifts the glyph by its own height: text at y 100 has its top at 84, the value the
            // baseline writes out.
            r.anchor_y = -kGlyph;
            // Digit 3 lies from 48 to 64 in the strip.
            r.left = float(d) * kGlyph;
            r.right = r.left + kGlyph;
            r.bottom = kGlyph;
            std::strcpy(r.file, "digits");
            put(images, &r, sizeof r);
        }
        // A record holds six entries, so ten digits need two: 0 to 5, then 6 to 9 with two places
        // left over.
        for (int first : {0, 6}) {
            charcodeinf_t r{};
            r.font_id = 1;
            for (int i = 0; i < 6; ++i) {
                glyph_entry_t g{first + i, 100 + first + i, 0.0f, kGlyph, kGlyph};
                kerning_entry_t empty{-1, 0, 0, 0.0f, {}};
                // The left-over places, 10 and 11, get an entry with code -1. Either kind of entry
                // is copied in as raw bytes, since a place can hold a glyph or a kerning entry.
                if (first + i < 10)
                    std::memcpy(r.entries[i], &g, sizeof g);
                else
                    std::memcpy(r.entries[i], &empty, sizeof empty);
            }
            put(codes, &r, sizeof r);
        }
        write_table(folder / L"btImage.dat", images, 64, 10);
        write_table(folder / L"btChCode.dat", codes, 124, 2);
        // Comes after both tables are on disk and before the text that uses font 1 is made.
        tovel::data::set_data_folder(folder.wstring());
        text = std::make_shared<image_text_t>(1, vector2_t{100, 100}, 1.0, 1.0f);
        text->set_number(12345678).set_round(true);
        ok = true;
    }
};

Bench& bench()
{
    static Bench b;
    return b;
}

void begin(IDirect3DDevice9Ex* d)
{
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d->BeginScene();
}

void finish(IDirect3DDevice9Ex* d)
{
    d->EndScene();
    d->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
}

void BM_ImageText8Digits(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) { state.SkipWithError(("widget benchmark skipped: " + b.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    tovel::draw::context_t context;
    // An identity base, so that the position set below is already in screen pixels.
    context.base = tovel::graphic::identity_matrix();
    int n = 0;
    auto frame = [&] {
        begin(d);
        // A new position each frame: the glyph boxes are laid out again.
        b.text->set_position(vector2_t{100.0f + float(n++ & 7), 100.0f});
        b.text->prepare(context);
        b.text->draw(context);
        finish(d);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_ImageText8Digits)->Unit(benchmark::kMicrosecond);

// The same eight quads, computed and issued directly with the same texture.
void BM_ImageText8Digits_Baseline(benchmark::State& state)
{
    Bench& b = bench();
    if (!b.ok) { state.SkipWithError(("widget benchmark skipped: " + b.why).c_str()); return; }
    IDirect3DDevice9Ex* d = D3D_GetDevice();
    struct vertex_t {
        float x, y, z, rhw;
        DWORD colour;
        float u, v;
    };
    // Divides by the texture's own size, which is what texture coordinates are relative to, even
    // if it is larger than the 176x16 asked for.
    const float tw = float(g_digits->tex_width), th = float(g_digits->tex_height);
    // The digits of 12345678, the number the widget shows.
    const int digits[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    int n = 0;
    auto frame = [&] {
        begin(d);
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        d->SetTexture(0, g_digits->texture.get());
        // The same eight-step movement as the widget's.
        float x = 100.0f + float(n++ & 7);
        for (int digit : digits) {
            // Direct3D 9 puts pixel centres on whole coordinates, so the half pixel taken off
            // lines texels up with pixels: the first glyph at x 100 runs from 99.5 to 115.5.
            const float l = x - 0.5f, t = 84.0f - 0.5f, r = l + kGlyph, bt = t + kGlyph;
            const float u0 = float(digit) * kGlyph / tw, u1 = (float(digit) + 1) * kGlyph / tw, v1 = kGlyph / th;
            const vertex_t q[4] = {{l, t, 0, 1, 0xFFFFFFFF, u0, 0},
                                   {r, t, 0, 1, 0xFFFFFFFF, u1, 0},
                                   {r, bt, 0, 1, 0xFFFFFFFF, u1, v1},
                                   {l, bt, 0, 1, 0xFFFFFFFF, u0, v1}};
            d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(vertex_t));
            x += kGlyph;
        }
        d->SetTexture(0, nullptr);
        finish(d);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_ImageText8Digits_Baseline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
