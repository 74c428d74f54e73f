// Decoders of the save files: the unpacked save image (header, "SCR " chunk, game data, replay
// block) and the packed slot file.
#include <windows.h>

#include <cstring>

#include "foundation/files/zf.h"
#include "menus/save/save_image.h"
#include "menus/save/thumbnails.h"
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

// The packed slot file: as the image, through the packing the game writes slots with.
int64_t decode_save_file(const uint8_t* data, size_t size)
{
    SaveImage image;
    std::string reason;
    if (!DecodeSaveFile(data, size, 0, image, &reason)) {
        if (!image.data.empty() || !image.replay.empty() || image.built())
            fuzz_fail("a refused slot file left something filled");
        return -1;
    }
    const Bytes plain = EncodeSaveImage(image);
    uint32_t packed_size = 0;
    void* packed = ByteToZip(-1, plain.data(), uint32_t(plain.size()), &packed_size);
    if (!packed)
        fuzz_fail("an accepted slot file's image does not pack");
    SaveImage second;
    const bool again = DecodeSaveFile(static_cast<const uint8_t*>(packed), packed_size, 0, second, &reason);
    LocalFree(packed);
    if (!again)
        fuzz_fail("a repacked slot file was refused: " + reason);
    if (EncodeSaveImage(second) != plain)
        fuzz_fail("a repacked slot file decodes to another image");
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

// Thumbnails: a refused file leaves nothing filled; an accepted one, built again for its slot,
// reads back the same picture, caption and mosaic mark.
int64_t decode_thumbnail(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> file(data, data + size);
    ThumbnailContents contents;
    if (!ParseThumbnailFile(file, 3, 0, contents)) {
        if (!contents.bmp.empty() || !contents.caption.empty() || contents.mosaic)
            fuzz_fail("a refused thumbnail left something filled");
        return -1;
    }
    const std::vector<uint8_t> again =
        BuildThumbnailFile(3, contents.caption, contents.bmp.data(), contents.bmp.size(), contents.mosaic);
    ThumbnailContents second;
    if (again.empty() || !ParseThumbnailFile(again, 3, 0, second))
        fuzz_fail("an accepted thumbnail built again is refused");
    if (second.bmp != contents.bmp || second.caption != contents.caption || second.mosaic != contents.mosaic)
        fuzz_fail("an accepted thumbnail built again reads back otherwise");
    return int64_t(contents.caption.size()) * 2 + (contents.mosaic ? 1 : 0);
}

// A small 24-bit picture as the save menu captures it, with captions plain and marked up.
std::vector<Bytes> seeds_thumbnail(const SeedPlaces&)
{
    const uint32_t width = 4, height = 3, row = 12, pixels = row * height;
    Bytes bmp(54 + pixels, 0);
    const uint32_t fields[][2] = {{2, 54 + pixels}, {10, 54}, {14, 40}, {18, width}, {22, height}, {34, pixels}};
    bmp[0] = 'B';
    bmp[1] = 'M';
    for (const auto& f : fields)
        std::memcpy(&bmp[f[0]], &f[1], 4);
    bmp[26] = 1;
    bmp[28] = 24;
    for (uint32_t i = 0; i < pixels; ++i)
        bmp[54 + i] = uint8_t(i * 37);
    std::vector<Bytes> out;
    for (const wchar_t* caption : {L"Ruins, floor 3", L"{\u65e5/\u306b}[b]Town\nsquare", L""})
        out.push_back(BuildThumbnailFile(3, caption, bmp.data(), bmp.size(), caption[0] == L'{'));
    return out;
}

const Registrar save_image{{"save_image", decode_save_image, seeds_save_image, nullptr}};
const Registrar save_file{{"save_file", decode_save_file, seeds_save_file, nullptr}};
const Registrar thumbnail{{"thumbnail", decode_thumbnail, seeds_thumbnail, nullptr}};

} // namespace

} // namespace fuzz
