/*
 * Converts the archive's headers and directory records between structs and bytes field by field,
 * so struct padding and the machine's byte order do not matter, and inflates its deflate streams.
 * read_image comes first: it reads both headers, inflates the directory and walks it once with
 * DirectoryCursor, comparing file entries with the size of the file. inflate_entry builds on that
 * pass, since it takes data_start and an entry as given and does no range check of its own.
 * Progress is kept in the cursor, the CFILE position and the caller's chunk, so two reads must not
 * share a file or chunk at the same time.
 */
#include "foundation/files/pak_format.h"

#include "foundation/files/files_local.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace pak {
namespace {

// zlib accepts any 1.x version text; the game always announces this one.
constexpr const char* kZlibVersion = "1.2.11";

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p)
{
    // The casts keep the shifts unsigned; a plain p[3] promotes to int, and a byte of 0x80 or more
    // would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t u64(const uint8_t* p) { return u32(p) | (static_cast<uint64_t>(u32(p + 4)) << 32); }
void put16(uint8_t* p, uint16_t v) { p[0] = v & 0xFF; p[1] = v >> 8; }
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put64(uint8_t* p, uint64_t v)
{
    put32(p, static_cast<uint32_t>(v));
    put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// The 64-bit arguments keep the product from wrapping for any 32-bit compressed size. The extra 64
// bytes leave room for tiny streams: 10 compressed bytes may claim up to 10 * 1032 + 64 = 10384.
bool plausible_inflate(uint64_t inflated, uint64_t compressed)
{
    return inflated <= compressed * kMaxInflateRatio + 64;
}

// Inflates a whole raw deflate buffer; true only when the stream ends with exactly out_size bytes.
bool inflate_exact(const uint8_t* in, uint32_t in_size, uint8_t* out, uint32_t out_size)
{
    z_stream zs{};
    // Minus 15 selects raw deflate with a 32 KiB window. Such a stream has no zlib header or
    // checksum, so damage shows only through its structure and its length.
    if (inflateInit2_(&zs, -15, kZlibVersion, sizeof(zs)) != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = in_size;
    zs.next_out = out;
    zs.avail_out = out_size;
    // One call is enough because the whole input and output are in place. A stream holding more
    // than out_size bytes never reaches Z_STREAM_END, and one holding fewer fails the total_out
    // comparison.
    int r = inflate(&zs, Z_FINISH);
    bool ok = r == Z_STREAM_END && zs.total_out == out_size;
    inflateEnd(&zs);
    return ok;
}

} // namespace

void put_header(uint8_t* out, const Header& h)
{
    put32(out, h.magic);
    put16(out + 4, h.directory_position);
    put16(out + 6, h.reserved0);
    put16(out + 8, h.utf8_names);
    put16(out + 10, h.must_be_zero);
    put32(out + 12, h.reserved1);
}

Header get_header(const uint8_t* in)
{
    Header h;
    h.magic = u32(in);
    h.directory_position = u16(in + 4);
    h.reserved0 = u16(in + 6);
    h.utf8_names = u16(in + 8);
    h.must_be_zero = u16(in + 10);
    h.reserved1 = u32(in + 12);
    return h;
}

void put_directory_header(uint8_t* out, const DirectoryHeader& d)
{
    put32(out, d.directory_offset);
    put32(out + 4, d.reserved0);
    put32(out + 8, d.top_count);
    put32(out + 12, d.inflated_size);
    put32(out + 16, d.compressed_size);
    put32(out + 20, d.reserved1);
}

DirectoryHeader get_directory_header(const uint8_t* in)
{
    DirectoryHeader d;
    d.directory_offset = u32(in);
    d.reserved0 = u32(in + 4);
    d.top_count = u32(in + 8);
    d.inflated_size = u32(in + 12);
    d.compressed_size = u32(in + 16);
    d.reserved1 = u32(in + 20);
    return d;
}

void put_entry(std::vector<uint8_t>& out, const Entry& e)
{
    // The zero fill matters: no field covers bytes 28 to 43, and the time at 44 completes the
    // 52-byte record.
    uint8_t record[kEntrySize] = {};
    put64(record, e.data_offset);
    put64(record + 8, e.size);
    put32(record + 16, e.packed_size);
    put32(record + 20, e.reserved);
    put32(record + 24, e.attributes);
    put64(record + 44, e.last_write_time);
    out.insert(out.end(), record, record + kEntrySize);
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.push_back(0);
}

// Keeps a pointer to the data, not a copy, so the buffer must outlive the cursor and stay
// unchanged.
DirectoryCursor::DirectoryCursor(const uint8_t* data, size_t size, uint32_t top_count)
    : data_(data), size_(size)
{
    remaining_.push_back(top_count);
}

// remaining_ works as a stack with one count per open level. With two top entries, the first a
// folder of one child, it goes from [2] to [1,1] after the folder (depth 0), to [1,0] after the
// child (depth 1), and back to [1] before the last entry (depth 0).
bool DirectoryCursor::next(Entry& entry, size_t& depth)
{
    if (damaged_)
        return false;
    // A loop, because the last file of a nested folder can finish several levels at once.
    while (!remaining_.empty() && remaining_.back() == 0)
        remaining_.pop_back();
    if (remaining_.empty())
        return false;
    // position_ never passes size_, so the subtraction cannot wrap.
    if (size_ - position_ < kEntrySize) {
        damaged_ = true;
        return false;
    }
    const uint8_t* record = data_ + position_;
    const uint8_t* name = record + kEntrySize;
    // The search is limited to the bytes left, so a name without a terminator is caught instead of
    // being read past the end of the buffer.
    const void* end = memchr(name, 0, size_ - position_ - kEntrySize);
    if (!end) {
        damaged_ = true;
        return false;
    }
    entry.data_offset = u64(record);
    entry.size = u64(record + 8);
    entry.packed_size = u32(record + 16);
    entry.reserved = u32(record + 20);
    entry.attributes = u32(record + 24);
    entry.last_write_time = u64(record + 44);
    entry.name.assign(reinterpret_cast<const char*>(name), static_cast<const uint8_t*>(end) - name);
    position_ = static_cast<const uint8_t*>(end) - data_ + 1;
    depth = remaining_.size() - 1;
    // Counts this record off its parent's level. It must happen, like the depth above, before a
    // folder pushes its own level and becomes the back of the stack.
    --remaining_.back();
    if (entry.is_folder() && entry.child_count() > 0) {
        // Every child needs at least a record and a terminator, so a count beyond the bytes
        // left is damage found now rather than after a long walk.
        if (entry.child_count() > (size_ - position_) / (kEntrySize + 1) ||
            remaining_.size() >= kMaxDepth) {
            damaged_ = true;
            return false;
        }
        remaining_.push_back(entry.child_count());
    }
    return true;
}

// The checks run from the outside in, each one before its values are used for a seek or an
// allocation. On failure the image may be partly filled, so it is usable only when the result is
// 0.
uint32_t read_image(CFILE& file, Image& image, const char** what)
{
    static const char* unused;
    if (!what)
        what = &unused;
    *what = "";
    int64_t file_size = file.size();
    if (file_size < 0)
        return file.last_error() ? file.last_error() : GetLastError();
    image.file_size = static_cast<uint64_t>(file_size);
    if (image.file_size < kHeaderSize) {
        *what = "not an archive";
        return ERROR_BAD_FORMAT;
    }
    uint8_t raw[kDirectoryHeaderSize];
    if (!file.seek(0) || !file.read(raw, kHeaderSize))
        return file.last_error();
    image.header = get_header(raw);
    if (image.header.magic != kMagic || image.header.must_be_zero != 0) {
        *what = "not an archive";
        return ERROR_BAD_FORMAT;
    }
    uint64_t position = image.header.directory_position;
    // The sums here and below are 64-bit, so header values near the 32-bit limit cannot wrap round
    // and pass the check.
    if (position + kDirectoryHeaderSize > image.file_size) {
        *what = "directory header outside the file";
        return ERROR_INVALID_DATA;
    }
    if (!file.seek(position) || !file.read(raw, kDirectoryHeaderSize))
        return file.last_error();
    image.directory = get_directory_header(raw);
    image.code_page = image.header.utf8_names ? CP_UTF8 : CP_THREAD_ACP;
    const DirectoryHeader& d = image.directory;
    // The offset counts from the directory header, not from the file start: position 16 plus
    // offset 24 puts the directory at byte 40.
    uint64_t directory_start = position + d.directory_offset;
    if (directory_start + d.compressed_size > image.file_size) {
        *what = "directory outside the file";
        return ERROR_INVALID_DATA;
    }
    // Must precede the resize calls, otherwise a few damaged bytes could ask for an allocation of
    // almost 4 GiB.
    if (!plausible_inflate(d.inflated_size, d.compressed_size)) {
        *what = "directory size implausible";
        return ERROR_INVALID_DATA;
    }
    image.data_start = directory_start + d.compressed_size;
    std::vector<uint8_t> compressed;
    try {
        compressed.resize(d.compressed_size);
        image.entries.resize(d.inflated_size);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!file.seek(directory_start) || !file.read(compressed.data(), d.compressed_size))
        return file.last_error();
    if (!inflate_exact(compressed.data(), d.compressed_size, image.entries.data(), d.inflated_size)) {
        *what = "directory does not inflate to its stated size";
        return ERROR_INVALID_DATA;
    }
    // Check every record before anything is indexed.
    DirectoryCursor cursor(image.entries.data(), image.entries.size(), d.top_count);
    Entry entry;
    size_t depth;
    uint64_t data_size = image.file_size - image.data_start;
    while (cursor.next(entry, depth)) {
        // A folder's size field holds its child count, which the cursor has already checked.
        if (entry.is_folder())
            continue;
        // Compares by subtraction because data_offset is a full 64-bit value and adding to it
        // could wrap. With 1000 data bytes, an entry at 900 with packed size 200 is refused, as
        // 200 > 1000 - 900.
        if (entry.data_offset > data_size || entry.packed_size > data_size - entry.data_offset ||
            !plausible_inflate(entry.size, entry.packed_size)) {
            *what = "entry outside the file";
            return ERROR_INVALID_DATA;
        }
    }
    if (cursor.damaged()) {
        *what = "directory records damaged";
        return ERROR_INVALID_DATA;
    }
    return 0;
}

uint32_t inflate_entry(CFILE& file, uint64_t data_start, const Entry& entry, uint8_t* chunk,
                       size_t chunk_size, void* out, uint32_t count, uint32_t* produced)
{
    *produced = 0;
    if (!file.seek(data_start + entry.data_offset))
        return file.last_error();
    z_stream zs{};
    if (inflateInit2_(&zs, -15, kZlibVersion, sizeof(zs)) != Z_OK)
        return ERROR_NOT_ENOUGH_MEMORY;
    zs.next_out = static_cast<Bytef*>(out);
    zs.avail_out = count;
    uint32_t remaining = entry.packed_size;
    uint32_t error = 0;
    bool ended = false;
    // With a count of 0 the loop is skipped and the call succeeds with nothing produced. Failures
    // inside leave by break, not return, so that inflateEnd still runs.
    while (zs.total_out < count && !ended) {
        // Refills only once the chunk is used up, since next_in points into it. With a 65536-byte
        // chunk, 150000 packed bytes arrive as 65536, 65536 and 18928.
        if (zs.avail_in == 0) {
            if (remaining == 0)
                break;
            uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(remaining, chunk_size));
            if (!file.read(chunk, n)) {
                error = file.last_error();
                break;
            }
            remaining -= n;
            zs.next_in = chunk;
            zs.avail_in = n;
        }
        // Z_FINISH is given only once the last packed bytes are in the chunk; before that more
        // input is still to come.
        int r = inflate(&zs, remaining == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (r == Z_STREAM_END) {
            ended = true;
        } else if (r == Z_BUF_ERROR) {
            // No progress possible: the output is full (the loop ends) or the input is exhausted.
            if (zs.avail_out != 0 && zs.avail_in == 0 && remaining == 0)
                break;
        } else if (r != Z_OK) {
            error = ERROR_INVALID_DATA;
            break;
        }
    }
    *produced = static_cast<uint32_t>(zs.total_out);
    inflateEnd(&zs);
    // Catches streams that end early without a zlib error. *produced still tells how many bytes of
    // out were written.
    if (error == 0 && *produced < count)
        error = ERROR_INVALID_DATA;
    return error;
}

} // namespace pak
