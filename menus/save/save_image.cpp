// The file form of a save image: header, data block, replay block, packed into a "ZF" block.
#include "menus/save/save_image.h"

#include "foundation/files/file_load.h"
#include "foundation/files/safe_save.h"
#include "foundation/files/zf.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/program_facts.h"

#include <windows.h>

#include <cstring>

namespace {

SaveImage g_images[2];
SaveReplayHooks g_hooks;

// Built byte by byte, so the position needs no alignment; the hex bytes 17 00 00 00 read as 23.
uint32_t read_le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void put_bytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// A field filled to its last character has no terminator; the bound N stops the read at the
// field's end.
template <size_t N>
std::string bounded(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// Copies a narrow field of a version-5 header, always leaving a terminator.
template <size_t N>
void copy_field(char (&to)[N], const uint8_t* from, size_t from_size)
{
    // At most N - 1 characters are taken, even when the source field is as wide as the target, so
    // the terminator always has room: 64 filled bytes give 63 characters.
    const size_t n = strnlen(reinterpret_cast<const char*>(from), from_size < N - 1 ? from_size : N - 1);
    memcpy(to, from, n);
    to[n] = 0;
}

// The "SCR " chunk at the start of a data block: its size, or 0 with the reason when damaged.
uint32_t check_script_chunk(const std::vector<uint8_t>& data, std::string* reason)
{
    auto fail = [&](const char* why) {
        if (reason)
            *reason = why;
        return 0u;
    };
    if (data.size() < 12)
        return fail("script chunk shorter than its head");
    if (memcmp(data.data(), "SCR ", 4) != 0)
        return fail("no script chunk");
    if (read_le32(data.data() + 4) > 1)
        return fail("script chunk version above 1");
    // The size counts the 12-byte head, so a valid chunk never returns 0 and 0 can mean failure. A
    // single variable named "ab" takes 3 bytes of name and 8 of value, which makes 23.
    const uint32_t size = read_le32(data.data() + 8);
    if (size < 12 || size > data.size())
        return fail("script chunk past its block");
    // Names are a few letters each: a plain walk costs less than a search call per name.
    const uint8_t* const chunk_end = data.data() + size;
    for (const uint8_t* at = data.data() + 12; at < chunk_end;) {
        while (at < chunk_end && *at)
            ++at;
        if (at == chunk_end)
            return fail("script variable name unterminated");
        ++at;
        // The remaining length is tested before the step, so the walk never passes chunk_end.
        if (size_t(chunk_end - at) < 8)
            return fail("script variable without its value");
        at += 8;
    }
    return size;
}

bool refuse(std::string* reason, const char* why)
{
    if (reason && why)
        *reason = why;
    return false;
}

} // namespace

std::string SaveHeaderScript(const SaveHeader& header) { return bounded(header.script); }
std::string SaveHeaderLabel(const SaveHeader& header) { return bounded(header.label); }
std::wstring SaveHeaderCaption(const SaveHeader& header) { return std::wstring(header.caption, wcsnlen(header.caption, 64)); }

// Kind 1 has its own image and any other value shares the first, so no kind indexes past the
// array.
SaveImage& GetSaveImage(int kind) { return g_images[kind == 1 ? 1 : 0]; }

void InstallSaveReplayHooks(const SaveReplayHooks& hooks) { g_hooks = hooks; }
const SaveReplayHooks& GetSaveReplayHooks() { return g_hooks; }

// The installed replay hooks stay.
void ResetSaveImages()
{
    for (SaveImage& image : g_images)
        image = SaveImage();
}

uint32_t PackedProgramVersion()
{
    const VS_FIXEDFILEINFO* info = GetFileVersionFixedInfo();
    if (!info)
        return 0;
    const uint32_t a = HIWORD(info->dwProductVersionMS), b = LOWORD(info->dwProductVersionMS);
    const uint32_t c = HIWORD(info->dwProductVersionLS);
    return (a & 0xFF) << 24 | (b & 0xFF) << 16 | (c & 0xFFFF);
}

// The field order and widths must match what ReadSaveHeader takes for version 6: product at 16,
// caption at 80, script at 208, label at 240. The version written is kSaveVersion whatever the
// header holds.
std::vector<uint8_t> EncodeSaveImage(const SaveImage& image)
{
    std::vector<uint8_t> out;
    out.reserve(2048 + image.data.size() + image.replay.size());
    const SaveHeader& h = image.header;
    put_le32(out, h.size);
    put_le32(out, kSaveVersion);
    put_le32(out, h.marker);
    put_le32(out, h.program_version);
    put_bytes(out, h.product, sizeof h.product);
    for (wchar_t c : h.caption) {
        out.push_back(uint8_t(c & 0xFF));
        out.push_back(uint8_t((c >> 8) & 0xFF));
    }
    put_bytes(out, h.script, sizeof h.script);
    put_bytes(out, h.label, sizeof h.label);
    put_le32(out, uint32_t(image.data.size()));
    put_bytes(out, image.data.data(), image.data.size());
    put_le32(out, uint32_t(image.replay.size()));
    put_bytes(out, image.replay.data(), image.replay.size());
    // The size field comes first but is known only now, so the header's old value is overwritten
    // in place. Ten bytes of data and no replay add 4 + 10 + 4 = 18 bytes to the header.
    const uint32_t total = uint32_t(out.size());
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = uint8_t(total >> (8 * i));
    return out;
}

bool WriteSaveImage(const wchar_t* path, const SaveImage& image, bool flush)
{
    if (!path || !*path)
        return false;
    const std::vector<uint8_t> bytes = EncodeSaveImage(image);
    return SaveZippedFile(path, bytes.data(), uint32_t(bytes.size()), flush);
}

// Fills the header and returns the position just after it, where the data block's length starts,
// or null for a short image or a version other than 5 and 6. out may be null and is left alone on
// failure.
const uint8_t* ReadSaveHeader(SaveHeader* out, const uint8_t* image, size_t size, unsigned code_page)
{
    if (!image || size < 8)
        return nullptr;
    const uint32_t version = read_le32(image + 4);
    SaveHeader h;
    if (version == 6) {
        if (size < kSaveHeaderSize)
            return nullptr;
        h.size = read_le32(image);
        h.version = 6;
        h.marker = read_le32(image + 8);
        h.program_version = read_le32(image + 12);
        memcpy(h.product, image + 16, 64);
        for (int i = 0; i < 64; ++i)
            h.caption[i] = wchar_t(image[80 + 2 * i] | image[81 + 2 * i] << 8);
        memcpy(h.script, image + 208, 32);
        memcpy(h.label, image + 240, 32);
        // Fields read as they are still end inside themselves.
        h.product[63] = 0;
        h.caption[63] = 0;
        h.script[31] = 0;
        h.label[31] = 0;
    } else if (version == 5) {
        if (size < kSaveHeaderV5Size)
            return nullptr;
        h.size = read_le32(image);
        // A version-5 header is turned into the version-6 form, so callers handle one layout. Its
        // caption is 64 narrow bytes instead of 128, which puts script at 144 and label at 176.
        h.version = 6;
        h.marker = read_le32(image + 8);
        h.program_version = read_le32(image + 12);
        copy_field(h.product, image + 16, 64);
        copy_field(h.script, image + 144, 32);
        copy_field(h.label, image + 176, 32);
        const char* caption = reinterpret_cast<const char*>(image + 80);
        const int length = int(strnlen(caption, 64));
        // Room for 63 characters leaves the last for the terminator. A conversion that fails
        // returns 0, which leaves the caption empty.
        const int n = length ? MultiByteToWideChar(code_page ? code_page : CP_UTF8, 0, caption, length, h.caption, 63)
                             : 0;
        h.caption[n > 0 && n < 64 ? n : 0] = 0;
    } else {
        return nullptr;
    }
    if (out)
        *out = h;
    return image + (version == 6 ? kSaveHeaderSize : kSaveHeaderV5Size);
}

// Works on a local image and moves it to out only when every check has passed, so a failure leaves
// out empty.
bool DecodeSaveImage(const uint8_t* bytes, size_t size, unsigned code_page, SaveImage& out, std::string* reason)
{
    auto fail = [&](const char* why) { return refuse(reason, why); };
    out = SaveImage();
    if (size > kSaveImageMaxSize)
        return fail("unpacked image too large");
    SaveImage image;
    const uint8_t* body = ReadSaveHeader(&image.header, bytes, size, code_page);
    if (!body)
        return fail("not a save header");
    if (image.header.size != size)
        return fail("size field is not the image's");
    const uint8_t* end = bytes + size;
    // Each block is a u32 length and its bytes, wholly inside the image.
    for (std::vector<uint8_t>* block : {&image.data, &image.replay}) {
        if (end - body < 4)
            return fail("block length past the end");
        const uint32_t length = read_le32(body);
        body += 4;
        // Comparing with the bytes left, not adding the length to the pointer, keeps a huge length
        // from overflowing: with 20 bytes left, 21 is refused.
        if (length > size_t(end - body))
            return fail("block past the end");
        block->assign(body, body + length);
        body += length;
    }
    if (!image.data.empty()) {
        std::string why;
        const uint32_t chunk = check_script_chunk(image.data, &why);
        if (!chunk)
            return fail(why.c_str());
        // The directory holds offset and size pairs: the script chunk, then the rest. A 23-byte
        // chunk in 100 bytes of data gives (0, 23) and (23, 77).
        image.directory.emplace_back(0u, chunk);
        image.directory.emplace_back(chunk, uint32_t(image.data.size()) - chunk);
    }
    if (image.replay.size() >= 4 && read_le32(image.replay.data()) > 1)
        return fail("replay version above 1");
    out = std::move(image);
    return true;
}

bool DecodeSaveFile(const uint8_t* bytes, size_t size, unsigned code_page, SaveImage& out, std::string* reason)
{
    out = SaveImage();
    if (!bytes || size < kZfHeaderSize)
        return refuse(reason, "file shorter than its packing head");
    // The unpacked size stated in the packing head is tested before any unpacking is done.
    if (read_le32(bytes + 4) > kSaveImageMaxSize)
        return refuse(reason, "unpacked image too large");
    uint32_t unpacked_size = 0;
    void* unpacked = ZipToByte(bytes, size, &unpacked_size);
    if (!unpacked)
        return refuse(reason, "damaged packing");
    const bool ok = DecodeSaveImage(static_cast<const uint8_t*>(unpacked), unpacked_size, code_page, out, reason);
    // The decoded image holds its own copies of the blocks, so the buffer can be released on
    // success and failure alike.
    LocalFree(unpacked);
    return ok;
}

bool ReadSaveFile(const wchar_t* path, unsigned code_page, SaveImage& out, std::string* reason)
{
    out = SaveImage();
    // A missing file gets its own reason, apart from one that exists but can't be loaded.
    if (!path || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES)
        return refuse(reason, "no file");
    uint32_t size = 0;
    void* bytes = LoadFileToMemory(path, &size, 0);
    if (!bytes)
        return refuse(reason, "unreadable");
    const bool ok = DecodeSaveFile(static_cast<const uint8_t*>(bytes), size, code_page, out, reason);
    LocalFree(bytes);
    return ok;
}
