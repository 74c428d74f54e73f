// savetool thumb: thumbnails as the save menus read them.
//
//   savetool thumb make IN.png SLOT CAPTION OUT.bmp [--mosaic] [--palette]
//       decodes any picture WIC reads, writes it as a 24-bit BMP (8-bit with --palette: the
//       picture's own colours, or 3-3-2 bits when it has more than 256) with the slot's record and caption put in; --mosaic
//       sets the record's mosaic mark
//   savetool thumb print IN.bmp [SLOT]
//       the record as JSON (slot, caption, mosaic, size, bits); a file the game would not show
//       prints "refused: <file>: <reason>" and exits 1. Without SLOT every slot is tried.
#include "tools/savetool/savetool.h"

#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"

#include <windows.h>
#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

// Owns one COM reference and releases it on scope exit, so an exception from check leaks nothing.
// put() hands out the raw slot without releasing what it holds, so use it only on an empty
// pointer.
template <class T>
struct com_t {
    T* p = nullptr;
    ~com_t()
    {
        if (p)
            p->Release();
    }
    T** put() { return &p; }
    T* operator->() const { return p; }
};

// Turns a failed HRESULT into an exception naming the step and its code; success codes other than
// S_OK pass. The text buffer is fixed, so a long step name would be cut short rather than
// overflow.
void check(HRESULT hr, const char* what)
{
    if (FAILED(hr)) {
        char text[96];
        std::snprintf(text, sizeof text, "%s failed (0x%08lX)", what, static_cast<unsigned long>(hr));
        throw std::runtime_error(text);
    }
}

using savetool::put16;
using savetool::put32;

// A bottom-up BMP of the picture: 24-bit, or 8-bit with its palette.
std::vector<uint8_t> picture_to_bmp(const std::wstring& path, bool palette)
{
    com_t<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.put())),
          "the imaging component");
    com_t<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                             decoder.put()),
          "decoding the picture");
    com_t<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, frame.put()), "the picture's first frame");
    UINT width = 0, height = 0;
    check(frame->GetSize(&width, &height), "the picture's size");
    // This cap also keeps the size arithmetic below within 32 bits: 4096 x 4096 pixels at 3 bytes
    // each is 50,331,648 bytes.
    if (width == 0 || height == 0 || width > 4096 || height > 4096)
        throw std::runtime_error("the picture must be 1 to 4096 pixels a side");
    com_t<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(converter.put()), "a converter");
    check(converter->Initialize(frame.p, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                WICBitmapPaletteTypeCustom),
          "the 24-bit conversion");
    // BMP rows are padded to a multiple of 4 bytes. A width of 5 needs 15 bytes, rounded up to 16;
    // with one byte per pixel it is rounded from 5 to 8.
    const UINT bgr_stride = (width * 3 + 3) & ~3u;
    std::vector<uint8_t> bgr(size_t(bgr_stride) * height);
    check(converter->CopyPixels(nullptr, bgr_stride, UINT(bgr.size()), bgr.data()), "reading the pixels");
    const UINT bits = palette ? 8 : 24;
    const UINT stride = palette ? (width + 3) & ~3u : bgr_stride;
    std::vector<uint8_t> rows;
    std::vector<uint32_t> table;
    if (!palette) {
        rows = std::move(bgr);
    } else {
        // The picture's own colours when there are at most 256, else 3 bits of red and green and
        // 2 of blue.
        std::map<uint32_t, uint8_t> index;
        // Counting stops at the 257th distinct colour, which is enough to know the exact palette
        // will not do. The stored zeros are placeholders until the numbering below.
        for (UINT y = 0; y < height && index.size() <= 256; ++y)
            for (UINT x = 0; x < width && index.size() <= 256; ++x) {
                const uint8_t* p = bgr.data() + size_t(y) * bgr_stride + size_t(x) * 3;
                index.emplace(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0], 0);
            }
        const bool exact = index.size() <= 256;
        if (exact) {
            // The map iterates in ascending colour order, so the palette comes out sorted and the
            // same picture gives the same table. The index is taken before the push, so it runs
            // from 0 to 255 at most.
            for (auto& [colour, i] : index) {
                i = uint8_t(table.size());
                table.push_back(colour);
            }
        } else {
            // Spreads each bit group over 0 to 255. Entry 0x4A has red 2, green 2 and blue 2,
            // giving 72, 72 and 170. The bit layout must match the index computed for each pixel
            // below.
            for (uint32_t c = 0; c < 256; ++c)
                table.push_back(((c >> 5) * 255 / 7) << 16 | (((c >> 2) & 7) * 255 / 7) << 8 | ((c & 3) * 255 / 3));
        }
        rows.assign(size_t(stride) * height, 0);
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x) {
                const uint8_t* p = bgr.data() + size_t(y) * bgr_stride + size_t(x) * 3;
                const uint32_t colour = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                // In the exact case the scan above reached every pixel, so the lookup finds an
                // existing entry and does not add one.
                rows[size_t(y) * stride + x] =
                    exact ? index[colour] : uint8_t((p[2] >> 5) << 5 | (p[1] >> 5) << 2 | (p[0] >> 6));
            }
    }
    const UINT colour_count = UINT(table.size());
    const uint32_t palette_bytes = palette ? 4 * colour_count : 0;
    // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry: 16 colours give 54 + 64 = 118.
    const uint32_t offset = 14 + 40 + palette_bytes;
    // The buffer starts zeroed, so header fields not written below stay 0, among them the
    // compression field, where 0 means uncompressed.
    std::vector<uint8_t> bmp(offset + rows.size());
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp, 2, uint32_t(bmp.size()));
    put32(bmp, 10, offset);
    put32(bmp, 14, 40);
    put32(bmp, 18, width);
    // A positive height declares the rows bottom-up, which the flipped copy at the end relies on.
    put32(bmp, 22, height);
    put16(bmp, 26, 1);
    put16(bmp, 28, bits);
    put32(bmp, 34, uint32_t(rows.size()));
    put32(bmp, 46, palette ? colour_count : 0);
    // Little-endian storage of 0x00RRGGBB yields the blue, green, red, zero order of a BMP
    // palette: 0x112233 becomes 33 22 11 00.
    for (UINT i = 0; i < colour_count; ++i)
        put32(bmp, 54 + 4 * i, table[i]);
    for (UINT y = 0; y < height; ++y)
        std::memcpy(bmp.data() + offset + size_t(height - 1 - y) * stride, rows.data() + size_t(y) * stride, stride);
    return bmp;
}

// The slot is checked before the picture is opened, so a bad number costs no decoding. The output
// is written only after the whole BMP has been built in memory.
int thumb_make(const std::wstring& in, const std::wstring& slot_text, const std::wstring& caption,
               const std::wstring& out, bool mosaic, bool palette)
{
    const int slot = std::stoi(slot_text);
    if (slot < 0 || slot >= kSaveSlotCount)
        throw std::runtime_error("the slot must be 0 to 110");
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<uint8_t> bmp;
    // picture_to_bmp has released its interfaces by the time it returns or throws, so COM is
    // closed after them on both paths. Only a successful CoInitializeEx may be balanced with
    // CoUninitialize.
    try {
        bmp = picture_to_bmp(in, palette);
    } catch (...) {
        if (SUCCEEDED(com))
            CoUninitialize();
        throw;
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    if (!WriteThumbnailFile(out, slot, caption, bmp.data(), bmp.size(), mosaic))
        throw std::runtime_error("cannot write " + std::filesystem::path(out).string());
    return 0;
}

// Little-endian read that yields 0 when the four bytes do not all lie inside the buffer, so a
// short BMP prints zeros.
uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}

int thumb_print(const std::wstring& in, int only_slot)
{
    std::ifstream file(std::filesystem::path(in), std::ios::binary);
    const std::string name = std::filesystem::path(in).string();
    if (!file) {
        std::printf("refused: %s: cannot be read\n", name.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    // A negative only_slot walks the slots from 0 up; otherwise the range holds that single slot.
    // The first slot whose parse succeeds is printed and ends the search.
    for (int slot = only_slot < 0 ? 0 : only_slot; slot < (only_slot < 0 ? kSaveSlotCount : only_slot + 1); ++slot) {
        ThumbnailContents contents;
        if (!ParseThumbnailFile(bytes, slot, 0, contents))
            continue;
        const std::vector<uint8_t>& bmp = contents.bmp;
        nlohmann::ordered_json j;
        j["slot"] = slot;
        j["caption"] = savetool::narrow(contents.caption);
        j["mosaic"] = contents.mosaic;
        j["width"] = int32_t(get32(bmp, 18));
        // Read as signed, so a BMP stored top-down shows its negative height.
        j["height"] = int32_t(get32(bmp, 22));
        j["bits"] = bmp.size() >= 30 ? int(bmp[28] | bmp[29] << 8) : 0;
        j["bmp_bytes"] = bmp.size();
        std::printf("%s\n", j.dump(1).c_str());
        return 0;
    }
    std::printf("refused: %s: not a thumbnail of %s\n", name.c_str(),
                only_slot < 0 ? "any slot" : ("slot " + std::to_string(only_slot)).c_str());
    return 1;
}

} // namespace

// argv[2] picks the command and its operands start at argv[3]. For make, two options at most fit
// the argument limit, and an unknown one returns -1 before any file is touched. A slot with no
// leading number makes std::stoi throw, which is left to the caller.
int savetool::thumb(int argc, wchar_t** argv)
{
    const std::wstring what = argc > 2 ? argv[2] : L"";
    if (what == L"make" && argc >= 7 && argc <= 9) {
        bool mosaic = false, palette = false;
        for (int i = 7; i < argc; ++i) {
            const std::wstring option = argv[i];
            if (option == L"--mosaic")
                mosaic = true;
            else if (option == L"--palette")
                palette = true;
            else
                return -1;
        }
        return thumb_make(argv[3], argv[4], argv[5], argv[6], mosaic, palette);
    }
    if (what == L"print" && (argc == 4 || argc == 5))
        return thumb_print(argv[3], argc == 5 ? std::stoi(argv[4]) : -1);
    return -1;
}
