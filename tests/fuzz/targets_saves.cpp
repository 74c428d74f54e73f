// Decoders of the save files: the unpacked save image (header, "SCR " chunk, game data, replay
// block) and the packed slot file.
#include <windows.h>

#include <cstring>

#include "foundation/files/zf.h"
#include "menus/save/save_image.h"
#include "tests/fuzz/fuzz.h"

namespace fuzz {

namespace {

// An accepted image encodes again into one that decodes to the same image.
int64_t decode_save_image(const uint8_t* data, size_t size)
{
    SaveImage image;
    std::string reason;
    if (!DecodeSaveImage(data, size, 0, image, &reason)) {
        if (!image.data.empty() || !image.replay.empty() || image.built())
            fuzz_fail("a refused image left something filled");
        return -1;
    }
    const Bytes again = EncodeSaveImage(image);
    SaveImage second;
    if (!DecodeSaveImage(again.data(), again.size(), 0, second, &reason))
        fuzz_fail("a re-encoded image was refused: " + reason);
    if (EncodeSaveImage(second) != again)
        fuzz_fail("a re-encoded image decodes to another image");
    return int64_t(image.directory.size() * 4 + (image.replay.empty() ? 0 : 1) + (image.header.version == 6 ? 2 : 0));
}

int64_t decode_save_file(const uint8_t* data, size_t size)
{
    SaveImage image;
    std::string reason;
    if (!DecodeSaveFile(data, size, 0, image, &reason))
        return -1;
    return int64_t(image.directory.size());
}

// A small image: header, a chunk of two variables and a few game-data bytes, a replay block.
Bytes seed_image(uint32_t version)
{
    SaveImage image;
    image.header.marker = kSaveMarker;
    std::memcpy(image.header.product, "marovel_4", 9);
    std::memcpy(image.header.label, "top", 3);
    image.header.caption[0] = L'A';
    const uint8_t chunk[] = {'S', 'C', 'R', ' ', 1, 0, 0, 0, 33, 0, 0, 0, 'A', 0, 7, 0, 0, 0, 0, 0, 0, 0,
                             'B', 'c', 0, 1, 2, 3, 4, 5, 6, 7, 8};
    static_assert(sizeof chunk == 33);
    image.data.assign(chunk, chunk + sizeof chunk);
    image.data.insert(image.data.end(), {0x08, 0x10, 0x01, 0x02});
    image.replay = {1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    Bytes bytes = EncodeSaveImage(image);
    if (version == 5) {
        Bytes v5(bytes.begin(), bytes.begin() + 80);
        v5[4] = 5;
        v5.insert(v5.end(), 64, 0);
        v5[80] = 'A';
        v5.insert(v5.end(), bytes.begin() + 208, bytes.end());
        const uint32_t total = uint32_t(v5.size());
        std::memcpy(v5.data(), &total, 4);
        return v5;
    }
    return bytes;
}

std::vector<Bytes> seeds_save_image(const SeedPlaces&) { return {seed_image(6), seed_image(5)}; }

std::vector<Bytes> seeds_save_file(const SeedPlaces&)
{
    std::vector<Bytes> out;
    for (const Bytes& plain : {seed_image(6), seed_image(5)}) {
        uint32_t size = 0;
        if (void* block = ByteToZip(-1, plain.data(), uint32_t(plain.size()), &size)) {
            out.emplace_back(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
            LocalFree(block);
        }
    }
    return out;
}

const Registrar save_image{{"save_image", decode_save_image, seeds_save_image, nullptr}};
const Registrar save_file{{"save_file", decode_save_file, seeds_save_file, nullptr}};

} // namespace

} // namespace fuzz
