// savetool fixtures DIR: a slot folder as a long-played game leaves it, for the save and load
// menus' tests, benchmarks and a modder's look at the cards: the hundred player slots filled,
// each with its thumbnail (some with the mosaic mark, one 4:3, one 8-bit), three autosaves and
// the interrupt save, and captions with ruby groups, bracket tags, line breaks and one too wide
// for its card. The files go through the game's own writers; the same folder is written the same
// way every time, apart from the dates the writers stamp.
#include "tools/savetool/savetool.h"

#include "menus/save/save_slots.h"
#include "menus/save/thumbnails.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/game_data_chunk.h"

namespace {

using savetool::put16;
using savetool::put32;

// A bottom-up BMP: bands whose colours follow the seed (24-bit), or a grey ramp with a
// 256-entry palette (8-bit).
std::vector<uint8_t> picture(int width, int height, int bits, int seed)
{
    const int stride = bits == 8 ? (width + 3) & ~3 : (width * 3 + 3) & ~3;
    const uint32_t palette_bytes = bits == 8 ? 1024 : 0;
    const uint32_t offset = 54 + palette_bytes;
    std::vector<uint8_t> bmp(offset + size_t(stride) * size_t(height), 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(bmp, 2, uint32_t(bmp.size()));
    put32(bmp, 10, offset);
    put32(bmp, 14, 40);
    put32(bmp, 18, uint32_t(width));
    put32(bmp, 22, uint32_t(height));
    put16(bmp, 26, 1);
    put16(bmp, 28, uint32_t(bits));
    put32(bmp, 34, uint32_t(stride * height));
    if (bits == 8) {
        put32(bmp, 46, 256);
        for (uint32_t i = 0; i < 256; ++i)
            put32(bmp, 54 + 4 * i, i << 16 | i << 8 | i);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bmp.data() + offset + size_t(y) * size_t(stride);
            if (bits == 8) {
                p[x] = uint8_t(x * 255 / (width - 1));
                continue;
            }
            const int band = (x * 4 / width + y * 3 / height + seed) % 6;
            p[3 * x + 0] = uint8_t(40 + 30 * band + (seed * 37) % 60);
            p[3 * x + 1] = uint8_t(60 + 25 * ((band + 2) % 6) + (seed * 17) % 50);
            p[3 * x + 2] = uint8_t(50 + 28 * ((band + 4) % 6) + (seed * 53) % 40);
        }
    return bmp;
}

const wchar_t* const kPlaces[] = {L"The crossroads", L"The ruins' gate", L"{Dusk/yuugure} on the hill",
                                  L"[b]The warden[/b] waits", L"Camp\r\nat night", L"The cave, first floor"};

std::wstring caption_of(int slot)
{
    if (slot == 1)
        return L"A caption far too wide for the space its card leaves it beside the picture, and wider still";
    return std::wstring(kPlaces[slot % 6]) + L" (" + std::to_wstring(slot + 1) + L")";
}

void write_slot(const std::filesystem::path& folder, int slot, const std::wstring& caption, int width, int height,
                int bits, bool mosaic)
{
    Script::VarMap vars;
    vars["MusicNo"] = uint64_t(1 + slot % 3);
    vars["Chapter"] = uint64_t(slot / 10);
    vars["Gold"] = uint64_t(100 * slot + 7);
    SaveImage image = savetool::new_image(caption, "trial", slot % 2 ? "crossroads" : "top", 0, vars);
    tovel::data::encode_game_data(image.data);
    wchar_t name[32];
    swprintf(name, 32, L"save%03d", slot + 1);
    const std::filesystem::path dat = folder / (std::wstring(name) + L".dat");
    if (!WriteSaveImage(dat.wstring().c_str(), image, false))
        throw std::runtime_error("cannot write " + dat.string());
    const std::vector<uint8_t> bmp = picture(width, height, bits, slot);
    const std::filesystem::path thumb = folder / (std::wstring(name) + L".bmp");
    if (!WriteThumbnailFile(thumb.wstring(), slot, caption, bmp.data(), bmp.size(), mosaic))
        throw std::runtime_error("cannot write " + thumb.string());
}

} // namespace

int savetool::fixtures(const std::wstring& folder_text)
{
    const std::filesystem::path folder(folder_text);
    std::filesystem::create_directories(folder);
    for (int slot = 0; slot < kNormalSlotCount; ++slot) {
        const bool four_by_three = slot == 5, eight_bit = slot == 6;
        write_slot(folder, slot, caption_of(slot), 320, four_by_three ? 240 : 180, eight_bit ? 8 : 24,
                   slot % 10 == 3);
    }
    for (int slot = kNormalSlotCount; slot < kNormalSlotCount + 3; ++slot)
        write_slot(folder, slot, L"Autosave: " + caption_of(slot), 320, 180, 24, false);
    write_slot(folder, kInterruptSlot, L"Suspended in [i]the ruins[/i]", 320, 180, 24, false);
    std::printf("%d slot files and their thumbnails in %s\n", kNormalSlotCount + 4, folder.string().c_str());
    return 0;
}
