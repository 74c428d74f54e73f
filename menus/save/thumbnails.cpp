// The thumbnail file: a BMP with the slot's record between its headers and its pixels.
#include "menus/save/thumbnails.h"
#include "menus/save/save_local.h"
#include "menus/save/save_slots.h"

#include "foundation/files/safe_save.h"
#include "foundation/platform/crc32.h"

#include <windows.h>

#include <cstring>

namespace {

// Builds, reads and re-tags the picture file of a slot: an ordinary BMP with a record of slot
// number, mosaic bit, caption and checksum inserted before its pixels. BuildThumbnailFile moves
// the BMP's pixel offset past the record, and ParseThumbnailFile checks the record, cuts it out
// and moves the offset back, so the BMP it returns is plain again. RetagThumbnail gives a copied
// file its new slot number, without which record_valid would refuse it there. Captions are stored
// as given and lose their markup on reading, in PlainCaption.
constexpr uint32_t kRecordVersion = 3;
constexpr size_t kBmpHeadersSize = 54;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// The end of a BMP's file header, info header and palette; 0 when it is no BMP or its info
// header is too short.
uint64_t headers_end(const uint8_t* bmp, size_t size)
{
    if (size <= kBmpHeadersSize || bmp[0] != 'B' || bmp[1] != 'M')
        return 0;
    const uint64_t info_size = le32(bmp + 14);
    const uint32_t bits = uint32_t(bmp[28]) | uint32_t(bmp[29]) << 8;
    // Up to 8 bits a full table of four-byte colours is counted: at 8 bits 4 << 8 = 1024, so the
    // headers of such a picture end at 14 + 40 + 1024 = 1078.
    const uint64_t palette = bits <= 8 ? 4ull << bits : 0;
    return info_size < 40 ? 0 : 14 + info_size + palette;
}

// Where the record sits: after the file header, the info header and the palette. 0 when the
// headers do not fit the file.
size_t record_offset(const std::vector<uint8_t>& file)
{
    // The sum is kept in 64 bits, so a huge info header size cannot wrap round and pass the check.
    const uint64_t at = headers_end(file.data(), file.size());
    if (!at || at + kThumbnailRecordSize > file.size())
        return 0;
    return size_t(at);
}

// The whole record must be inside the file, which record_offset makes sure of. The slot number has
// to match, so a picture file renamed to another slot is refused.
bool record_valid(const uint8_t* record, int slot, bool allow_v2)
{
    const uint32_t version = le32(record + 8);
    return memcmp(record, "QWSS", 4) == 0 && le32(record + 4) == kThumbnailRecordSize &&
           (version == kRecordVersion || (allow_v2 && version == 2)) && le32(record + 12) == uint32_t(slot) &&
           le32(record + 128) == Crc32Of128Bytes(record);
}

} // namespace

std::vector<uint8_t> BuildThumbnailFile(int slot, const std::wstring& caption, const uint8_t* bmp, size_t size,
                                        bool mosaic)
{
    if (!bmp)
        return {};
    // The record goes where readers look for it, right after the headers and the palette; a
    // picture whose pixels start before that end, or that has no pixels, is not one.
    const uint64_t at = headers_end(bmp, size);
    const uint32_t pixels = at ? le32(bmp + 10) : 0;
    if (!at || pixels < at || pixels >= size)
        return {};
    uint8_t record[kThumbnailRecordSize] = {};
    memcpy(record, "QWSS", 4);
    put32(record + 4, kThumbnailRecordSize);
    put32(record + 8, kRecordVersion);
    put32(record + 12, uint32_t(slot));
    put32(record + 16, mosaic ? 1 : 0);
    // 52 units fill bytes 20 to 123; bytes 124 to 127 stay zero, so the reader's loop meets an end
    // mark before the checksum.
    const size_t length = caption.size() < 52 ? caption.size() : 52;
    for (size_t i = 0; i < length; ++i) {
        record[20 + 2 * i] = uint8_t(caption[i] & 0xFF);
        record[21 + 2 * i] = uint8_t((caption[i] >> 8) & 0xFF);
    }
    put32(record + 128, Crc32Of128Bytes(record));
    std::vector<uint8_t> out(bmp, bmp + size_t(at));
    put32(out.data() + 10, pixels + kThumbnailRecordSize);
    out.insert(out.end(), record, record + kThumbnailRecordSize);
    out.insert(out.end(), bmp + size_t(at), bmp + size);
    return out;
}

bool WriteThumbnailFile(const std::wstring& path, int slot, const std::wstring& caption, const uint8_t* bmp,
                        size_t size, bool mosaic)
{
    if (path.empty())
        return false;
    const std::vector<uint8_t> file = BuildThumbnailFile(slot, caption, bmp, size, mosaic);
    save_local::ensure_save_folder(path);
    // Counted before the write and whatever its outcome, so a kept texture of this slot is not
    // handed out again.
    save_local::note_file_change();
    if (file.empty() || !SaveFileBuffer(path.c_str(), file.data(), uint32_t(file.size()), false)) {
        DeleteFileRetry(path);
        return false;
    }
    return true;
}

bool ParseThumbnailFile(const std::vector<uint8_t>& file, int slot, unsigned code_page, ThumbnailContents& out)
{
    out = ThumbnailContents();
    const size_t at = record_offset(file);
    // The pixels must start at or after the record's end, and some must follow: a picture
    // without pixels is no thumbnail (and could not be written again).
    if (!at || le32(file.data() + 10) < at + kThumbnailRecordSize || le32(file.data() + 10) >= file.size())
        return false;
    const uint8_t* record = file.data() + at;
    // Version 2 is accepted for reading, while RetagThumbnail takes version 3 only.
    if (!record_valid(record, slot, true))
        return false;
    std::wstring caption;
    if (le32(record + 8) == 2) {
        const char* text = reinterpret_cast<const char*>(record + 20);
        const int length = int(strnlen(text, 108));
        wchar_t wide[54] = {};
        // Version 2 holds the caption as bytes, at most 108, in the given code page (0: UTF-8).
        // The call returns 0 when the text needs more than 53 units, and the caption is then
        // empty.
        const int n = length ? MultiByteToWideChar(code_page ? code_page : CP_UTF8, 0, text, length, wide, 53) : 0;
        caption.assign(wide, n > 0 ? size_t(n) : 0);
    } else {
        for (size_t i = 0; i < 54; ++i) {
            const wchar_t c = wchar_t(record[20 + 2 * i] | record[21 + 2 * i] << 8);
            if (!c)
                break;
            caption.push_back(c);
        }
    }
    out.caption = PlainCaption(caption);
    out.mosaic = (le32(record + 16) & 1) != 0;
    out.bmp.assign(file.begin(), file.begin() + std::ptrdiff_t(at));
    out.bmp.insert(out.bmp.end(), file.begin() + std::ptrdiff_t(at + kThumbnailRecordSize), file.end());
    put32(out.bmp.data() + 10, le32(file.data() + 10) - kThumbnailRecordSize);
    return true;
}

int LoadThumbnailFile(int slot, unsigned code_page, ThumbnailContents& out)
{
    out = ThumbnailContents();
    const std::wstring path = SaveSlotFilePath(slot, L".bmp");
    std::vector<uint8_t> file;
    if (path.empty() || !save_local::read_file(path, file))
        return 1;
    return ParseThumbnailFile(file, slot, code_page, out) ? 0 : 1;
}

bool DeleteThumbnail(int slot) { return DeleteFileRetry(SaveSlotFilePath(slot, L".bmp")) == 0; }

bool RetagThumbnail(const std::wstring& path, int new_slot, int old_slot)
{
    if (path.empty())
        return false;
    std::vector<uint8_t> file;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    // False makes the copy or swap that called this roll back; a missing picture above does not,
    // as a slot may have none.
    if (!save_local::read_file(path, file) || file.size() <= kBmpHeadersSize)
        return false;
    const size_t at = record_offset(file);
    // A foreign, damaged or version 2 record costs only the picture: once the working file is
    // gone, CopyFileRetry deletes the target's picture and the copy still succeeds.
    if (!at || !record_valid(file.data() + at, old_slot, false)) {
        DeleteFileRetry(path);
        return true;
    }
    put32(file.data() + at + 12, uint32_t(new_slot));
    put32(file.data() + at + 128, Crc32Of128Bytes(file.data() + at));
    save_local::note_file_change();
    if (!SaveFileBuffer(path.c_str(), file.data(), uint32_t(file.size()), true))
        DeleteFileRetry(path);
    return true;
}

// Keeps the base of each closed group and drops the rest: "{AB/cd}E" gives "ABE", while "{AB}E",
// without a slash, gives "E".
std::wstring ResolveRubyText(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'{') {
            out.push_back(text[i]);
            continue;
        }
        const size_t close = text.find(L'}', i + 1);
        const size_t slash = text.find(L'/', i + 1);
        if (close == std::wstring::npos) {
            // An open group: with a '/' the text ends after its base, without one only '{' goes.
            if (slash != std::wstring::npos) {
                out.append(text, i + 1, slash - i - 1);
                return out;
            }
            continue;
        }
        // The slash search runs past the group's end, so one found behind it belongs to later text
        // and does not count.
        if (slash != std::wstring::npos && slash < close)
            out.append(text, i + 1, slash - i - 1);
        i = close;
    }
    return out;
}

// "[b]Hi[/b]" gives "Hi"; a bracket left open drops everything after it, so "Hi[b" gives "Hi" as
// well.
std::wstring StripBracketTags(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'[') {
            out.push_back(text[i]);
            continue;
        }
        const size_t close = text.find(L']', i + 1);
        if (close == std::wstring::npos)
            break;
        i = close;
    }
    return out;
}

std::wstring PlainCaption(const std::wstring& caption)
{
    // Bracket tags inside a group's base survive the first step and go in the second.
    std::wstring out = StripBracketTags(ResolveRubyText(caption));
    std::wstring plain;
    for (wchar_t c : out)
        if (c != L'\r' && c != L'\n')
            plain.push_back(c);
    return plain;
}
