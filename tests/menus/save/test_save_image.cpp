// The save image's file form: round trips byte for byte, the header's field rules, the read-only
// version 5, and every kind of damage refused with its reason.
#include "menus/save/save_image.h"

#include "foundation/files/zf.h"
#include "script/script_engine.h"
#include "tests/menus/save/save_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using save_test::SaveFolder;

// Writes v in little-endian order, lowest byte first. The four bytes from at must already exist,
// since the vector is not grown.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The reading counterpart of put32, with the same byte order and the same need for four bytes from
// at.
uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class SaveImageFile : public SaveFolder {
protected:
    // An image as a save point builds it, with two variables.
    SaveImage built(const wchar_t* caption = L"Crossroads", const char* label = "crossroads")
    {
        Script::Vars()["Alpha"] = 7;
        // Fills all eight bytes with different values, so a cut to 32 bits or a swapped order
        // would show in the round trip.
        Script::Vars()["Beta"] = 0x0102030405060708ull;
        EXPECT_EQ(SaveGame(caption, label, false, false, 0), 0);
        // Returned by value, so the caller keeps this state even when a later save rebuilds image
        // 0.
        return GetSaveImage(0);
    }
};

TEST_F(SaveImageFile, AnImageRoundTripsByteForByteThroughAFile)
{
    SaveImage image = built();
    // Five little-endian words: 1, 3, 1, 9 and 1. The first is the version of the block, which
    // DamagedImagesAreNotSaves raises to 2 to have it refused.
    image.replay = {1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0};
    const std::vector<uint8_t> bytes = EncodeSaveImage(image);
    EXPECT_EQ(get32(bytes, 0), bytes.size()) << "the size field holds the whole image";
    EXPECT_EQ(get32(bytes, 4), 6u);
    EXPECT_EQ(get32(bytes, 8), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 16)), "marovel_4");
    // The label field runs from 240 up to 272, where the length of the data block stands. The data
    // itself therefore starts at 276, with the tag of its first chunk.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 240)), "crossroads");
    EXPECT_EQ(std::string(bytes.begin() + 276, bytes.begin() + 280), "SCR ");

    const std::wstring path = folder_ + L"round.dat";
    ASSERT_TRUE(WriteSaveImage(path.c_str(), image, true));
    SaveImage loaded;
    std::string reason;
    ASSERT_TRUE(ReadSaveFile(path.c_str(), 0, loaded, &reason)) << reason;
    EXPECT_EQ(SaveHeaderCaption(loaded.header), L"Crossroads");
    EXPECT_EQ(SaveHeaderLabel(loaded.header), "crossroads");
    EXPECT_EQ(loaded.data, image.data);
    EXPECT_EQ(loaded.replay, image.replay);
    // Asserted before the comparison so that a wrong count is reported on its own.
    ASSERT_EQ(loaded.directory.size(), 2u);
    EXPECT_EQ(loaded.directory, image.directory);
    // Loaded and saved again: the same bytes.
    const std::vector<uint8_t> again = EncodeSaveImage(loaded);
    // Compared with the bytes encoded before the file was written, so neither the file form nor
    // the decoding may lose or reorder anything.
    EXPECT_EQ(again, bytes);
    const std::wstring second = folder_ + L"again.dat";
    ASSERT_TRUE(WriteSaveImage(second.c_str(), loaded, true));
    EXPECT_EQ(save_test::read_bytes(second), save_test::read_bytes(path));
}

TEST_F(SaveImageFile, AnUnchangedGameSavesTheSameBytes)
{
    const std::vector<uint8_t> first = EncodeSaveImage(built());
    // The whole save is repeated with the same variables. The file clock moves on whenever it is
    // read, so a stamp taken from it inside the image would make the two differ.
    const std::vector<uint8_t> second = EncodeSaveImage(built());
    EXPECT_EQ(first, second);
}

TEST_F(SaveImageFile, CaptionAndLabelRules)
{
    // The returned copy is not needed; the call is there to leave an image captioned "First" for
    // the next saves to build on.
    built(L"First");
    // "*" and an empty caption keep the caption of the previous image.
    EXPECT_EQ(SaveGame(L"*resume", nullptr, false, false, 0), 0);
    EXPECT_EQ(SaveHeaderCaption(GetSaveImage(0).header), L"First");
    EXPECT_EQ(SaveGame(L"", nullptr, false, false, 0), 0);
    EXPECT_EQ(SaveHeaderCaption(GetSaveImage(0).header), L"First");
    // A long caption keeps 63 characters.
    const std::wstring longer(80, L'x');
    SaveGame(longer.c_str(), nullptr, false, false, 0);
    EXPECT_EQ(SaveHeaderCaption(GetSaveImage(0).header), longer.substr(0, 63));
    // A label of 31 bytes fits; one of 32 is stored empty rather than cut.
    const std::string fits(31, 'l'), too_long(32, 'l');
    // The field has 32 bytes including the terminator, so 31 is the longest label that fits.
    SaveGame(L"c", fits.c_str(), false, false, 0);
    EXPECT_EQ(SaveHeaderLabel(GetSaveImage(0).header), fits);
    SaveGame(L"c", too_long.c_str(), false, false, 0);
    EXPECT_EQ(SaveHeaderLabel(GetSaveImage(0).header), "");
}

TEST_F(SaveImageFile, ABattleSnapshotKeepsTheVariablesAndRenewsTheGameData)
{
    // A copy and not a reference, because the next save replaces the image in place.
    SaveImage before = built();
    // The live variable now differs from the saved one, so the snapshot passes only if it keeps
    // the saved variables instead of collecting them again.
    Script::Vars()["Alpha"] = 99;
    EXPECT_EQ(SaveGame(nullptr, nullptr, false, true, 0), 0);
    const SaveImage& after = GetSaveImage(0);
    EXPECT_EQ(SaveHeaderCaption(after.header), L"Crossroads");
    ASSERT_EQ(after.directory.size(), 2u);
    EXPECT_EQ(after.directory[0], before.directory[0]);
    // The variables come first in the data, and the second member of the first directory entry is
    // taken as their length. Only this stretch is compared, since the game data after it may
    // change.
    EXPECT_TRUE(std::equal(before.data.begin(), before.data.begin() + before.directory[0].second, after.data.begin()))
        << "the variables of the save point stay";
}

TEST_F(SaveImageFile, AVersionFiveImageIsConvertedWithItsUtf8Caption)
{
    // A version 5 header is 208 bytes long. Its caption at 80 takes 64 bytes of UTF-8, which puts
    // the script at 144 and the label at 176, 64 bytes before the label's place at 240 in version
    // 6.
    std::vector<uint8_t> v5(208, 0);
    put32(v5, 4, 5);
    put32(v5, 8, 0xFFFFFFFF);
    put32(v5, 12, 0x01020003);
    memcpy(v5.data() + 16, "marovel_4", 9);
    const char caption[] = "Caf\xC3\xA9";
    // The terminator is left out of the copy, as the buffer is already filled with zeros. The two
    // bytes C3 A9 are one character in UTF-8, so the caption must decode to four characters.
    memcpy(v5.data() + 80, caption, sizeof caption - 1);
    memcpy(v5.data() + 144, "trial", 5);
    memcpy(v5.data() + 176, "top", 3);
    SaveImage image = built();
    const std::vector<uint8_t> chunk(image.data.begin(), image.data.end());
    std::vector<uint8_t> tail(4);
    // The data block is preceded by its length, as in version 6.
    put32(tail, 0, uint32_t(chunk.size()));
    v5.insert(v5.end(), tail.begin(), tail.end());
    v5.insert(v5.end(), chunk.begin(), chunk.end());
    // Four zero bytes form the length of an empty replay block.
    v5.insert(v5.end(), 4, 0);
    // Written last because the size covers the whole image: 208 for the header, 4 for the length,
    // the chunk, and 4 for the replay length.
    put32(v5, 0, uint32_t(v5.size()));
    SaveImage loaded;
    std::string reason;
    ASSERT_TRUE(DecodeSaveImage(v5.data(), v5.size(), 0, loaded, &reason)) << reason;
    // The decoded header carries the current version and not the 5 that was read, so an image
    // saved again goes out in the current form.
    EXPECT_EQ(loaded.header.version, 6u);
    EXPECT_EQ(loaded.header.program_version, 0x01020003u);
    EXPECT_EQ(SaveHeaderCaption(loaded.header), L"Caf\u00e9");
    EXPECT_EQ(SaveHeaderScript(loaded.header), "trial");
    EXPECT_EQ(SaveHeaderLabel(loaded.header), "top");
    EXPECT_EQ(loaded.data, chunk) << "the data begins at 208";
    // These are the neighbours of the accepted range of 5 to 6. The header reader has to refuse
    // them too, and does so by returning null.
    for (uint32_t version : {4u, 7u}) {
        put32(v5, 4, version);
        EXPECT_FALSE(DecodeSaveImage(v5.data(), v5.size(), 0, loaded, &reason)) << version;
        EXPECT_EQ(ReadSaveHeader(nullptr, v5.data(), v5.size(), 0), nullptr);
    }
}

TEST_F(SaveImageFile, DamagedImagesAreNotSaves)
{
    const std::vector<uint8_t> good = EncodeSaveImage(built());
    const size_t data_at = 276;
    const uint32_t chunk = get32(good, data_at + 8);
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&, uint32_t chunk);
    };
    // The offsets used here: 272 holds the data length, 276 the chunk's tag, 280 its version and
    // 284 its size, which includes these 12 bytes. The replay length follows the data, at 276 plus
    // the data length. A chunk size of 14 thus leaves two bytes of the name "Alpha", and 12 + 6 +
    // 3 = 21 leaves its full name and three bytes of the value.
    const Case cases[] = {
        {"data block past the end", [](std::vector<uint8_t>& b, uint32_t) { put32(b, 272, 0x7FFFFFFF); }},
        {"replay block past the end",
         [](std::vector<uint8_t>& b, uint32_t) { put32(b, 276 + get32(b, 272), 0x10000); }},
        {"chunk under 12 bytes", [](std::vector<uint8_t>& b, uint32_t) { put32(b, 276 + 8, 8); }},
        {"chunk past its block", [](std::vector<uint8_t>& b, uint32_t) { put32(b, 276 + 8, get32(b, 272) + 1); }},
        {"chunk version above 1", [](std::vector<uint8_t>& b, uint32_t) { put32(b, 276 + 4, 2); }},
        {"name unterminated",
         [](std::vector<uint8_t>& b, uint32_t c) {
             // The chunk ends inside the first name.
             put32(b, 276 + 8, 14);
         }},
        {"name without its value",
         [](std::vector<uint8_t>& b, uint32_t c) {
             // The chunk ends three bytes into the first value ("Alpha\0" then 8 bytes).
             put32(b, 276 + 8, 12 + 6 + 3);
         }},
        {"size field not the image's", [](std::vector<uint8_t>& b, uint32_t) { put32(b, 0, get32(b, 0) + 1); }},
        {"truncated header", [](std::vector<uint8_t>& b, uint32_t) { b.resize(100); }},
    };
    for (const Case& c : cases) {
        // Starts from the intact image each time, so that one kind of damage is tested at a time.
        std::vector<uint8_t> bad = good;
        c.damage(bad, chunk);
        SaveImage out;
        std::string reason;
        EXPECT_FALSE(DecodeSaveImage(bad.data(), bad.size(), 0, out, &reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        // A refusal has to leave the output empty as well as give a reason.
        EXPECT_TRUE(out.data.empty()) << c.name;
    }
    // A replay block of a later version.
    SaveImage later = built();
    later.replay = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> bytes = EncodeSaveImage(later);
    SaveImage out;
    // The reason is optional, so this refusal also has to work with a null pointer for it.
    EXPECT_FALSE(DecodeSaveImage(bytes.data(), bytes.size(), 0, out, nullptr));
    (void)data_at;
}

TEST_F(SaveImageFile, APackedSizeAbove64MiBIsRefusedBeforeUnpacking)
{
    const std::vector<uint8_t> image = EncodeSaveImage(built());
    uint32_t total = 0;
    // The packed block is released with LocalFree, so it is copied into a vector first and total
    // gives the length to copy.
    void* block = ByteToZip(-1, image.data(), uint32_t(image.size()), &total);
    ASSERT_NE(block, nullptr);
    std::vector<uint8_t> file(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + total);
    LocalFree(block);
    SaveImage out;
    std::string reason;
    // The intact file has to be accepted first; the refusal below then comes from the one field
    // that is changed.
    ASSERT_TRUE(DecodeSaveFile(file.data(), file.size(), 0, out, &reason)) << reason;
    // Offset 4 holds the unpacked size that the file claims. One above the limit is enough, and
    // the exact reason shows that this claim was checked and not some later unpacking error.
    put32(file, 4, kSaveImageMaxSize + 1);
    EXPECT_FALSE(DecodeSaveFile(file.data(), file.size(), 0, out, &reason));
    EXPECT_EQ(reason, "unpacked image too large");
    EXPECT_FALSE(DecodeSaveFile(file.data(), 11, 0, out, &reason));
}

TEST_F(SaveImageFile, TenThousandMutatedFilesAreRefusedOrReadNeverHalfFilled)
{
    SaveImage image = built();
    image.replay = {1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> plain = EncodeSaveImage(image);
    uint32_t total = 0;
    void* block = ByteToZip(-1, plain.data(), uint32_t(plain.size()), &total);
    ASSERT_NE(block, nullptr);
    const std::vector<uint8_t> packed(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + total);
    LocalFree(block);
    // The fixed seed repeats the same sequence of damage on every run of a build, so the index
    // printed with a failure leads back to its case.
    uint32_t seed = 12345;
    // Advances the seed by one linear congruential step, wrapping at 32 bits, and returns the new
    // value.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int accepted = 0;
    for (int i = 0; i < 10000; ++i) {
        // Half the cases damage the unpacked image (the structure), half the packed file.
        const bool unpacked = i % 2 == 0;
        std::vector<uint8_t> bytes = unpacked ? plain : packed;
        switch (next() % 4) {
        case 0: bytes[next() % bytes.size()] ^= uint8_t(1u << (next() % 8)); break;
        // The remainder is below the current size, so at least one byte is lost, and an empty
        // input can occur too.
        case 1: bytes.resize(next() % bytes.size()); break;
        case 2: {
            // Picks a whole word on a four-byte boundary. With 10 bytes, 10 / 4 gives 2 words, so
            // the offset is 0 or 4 and put32 stays inside the buffer.
            const size_t at = (next() % (bytes.size() / 4)) * 4;
            // Besides the extremes of signed and unsigned numbers, 12 is the size of a chunk
            // header and 272 the offset of the data length, values a bounds check may confuse with
            // real ones.
            const uint32_t values[] = {0, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 12, 272};
            put32(bytes, at, values[next() % 6]);
            break;
        }
        default: bytes.insert(bytes.begin() + std::ptrdiff_t(next() % bytes.size()), uint8_t(next())); break;
        }
        SaveImage out;
        std::string reason;
        const bool ok = unpacked ? DecodeSaveImage(bytes.data(), bytes.size(), 0, out, &reason)
                                 : DecodeSaveFile(bytes.data(), bytes.size(), 0, out, &reason);
        if (ok) {
            ++accepted;
            SaveImage again;
            // The comparison is between two encodings and not with the damaged bytes: whatever was
            // accepted has to encode to a form that decodes and encodes again unchanged.
            const std::vector<uint8_t> encoded = EncodeSaveImage(out);
            ASSERT_TRUE(DecodeSaveImage(encoded.data(), encoded.size(), 0, again, &reason)) << i << " " << reason;
            ASSERT_EQ(EncodeSaveImage(again), encoded) << i;
        } else {
            ASSERT_FALSE(reason.empty()) << i;
            // A refused input must leave no part behind, neither data nor replay nor an image that
            // counts as built.
            ASSERT_TRUE(out.data.empty() && out.replay.empty() && !out.built()) << i;
        }
    }
    // Makes sure that the branch for accepted input was reached at least once; a decoder that
    // refused everything would otherwise pass.
    EXPECT_GT(accepted, 0);
}

} // namespace
