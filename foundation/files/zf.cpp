/*
 * Turns a buffer into a headed raw deflate block and back, each in a single zlib call. ByteToZip
 * allocates for the worst case up front and fills in the compressed size once deflate has
 * finished; ZipToByte checks the header before it allocates and accepts only a stream that ends at
 * exactly the stated size. Both set the caller's size to 0 first and change it only on success.
 */
#include "foundation/files/zf.h"

#include "foundation/files/files_local.h"

#include <windows.h>
#include <zlib.h>

#include <cstring>

namespace {

// The underscored init functions compare the first character of this text and the size of z_stream
// with the library's own, and return Z_VERSION_ERROR on a mismatch.
constexpr const char* kZlibVersion = "1.2.11";
// Read as a little-endian number, the bytes 5A 46 ('Z', 'F') give 0x465A.
constexpr uint16_t kMagic = 0x465A; // "ZF"
constexpr uint16_t kVersion = 1;

// Each byte is widened before its shift, since p[3] << 24 on a plain int could run into the sign
// bit. Bytes 10 01 00 00 give 0x110, which is 272.
uint32_t u32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

std::wstring widen(const char* text)
{
    std::wstring wide;
    files_local::to_wide(CP_ACP, text, -1, wide);
    return wide;
}

void log_zip_error(const wchar_t* operation, int code)
{
    files_local::log_line(L"%ls:_CZip::flush: error. %ls(%d)", operation, widen(ZipResultName(code)).c_str(), code);
}

void log_damaged(const wchar_t* what)
{
    files_local::log_line(L"ZipToByte: damaged block. %ls", what);
}

} // namespace

const char* ZipResultName(int code)
{
    switch (code) {
    case Z_OK: return "Ok";
    case Z_STREAM_END: return "Stream end";
    case Z_NEED_DICT: return "Need dict";
    case Z_ERRNO: return "Errno";
    case Z_STREAM_ERROR: return "Stream error";
    case Z_DATA_ERROR: return "Data error";
    case Z_MEM_ERROR: return "Mem error";
    case Z_BUF_ERROR: return "Buf error";
    case Z_VERSION_ERROR: return "Version error";
    default: return code < 0 ? "Unknown error" : "Unknown ok";
    }
}

void* ByteToZip(int level, const void* data, uint32_t size, uint32_t* total_size)
{
    if (total_size)
        *total_size = 0;
    // For 1000 bytes this gives 1012 * 1.001 = 1013, and 1029 with the extra 16. The sum is kept
    // in 64 bits so that a size near 4 GB is refused below and does not wrap.
    double room = (static_cast<double>(size) + 12.0) * 1.001;
    // A few bytes more than the stated rule: deflate's stored blocks of tiny inputs need them.
    uint64_t capacity = static_cast<uint64_t>(room) + 16;
    if (capacity + kZfHeaderSize > 0xFFFFFFFFu) {
        files_local::log_line(L"ByteToZip:LocalAlloc: error. %lu", static_cast<unsigned long>(ERROR_NOT_ENOUGH_MEMORY));
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, static_cast<SIZE_T>(capacity + kZfHeaderSize)));
    if (!block) {
        files_local::log_line(L"ByteToZip:LocalAlloc: error. %lu", static_cast<unsigned long>(GetLastError()));
        return nullptr;
    }
    block[0] = 'Z';
    block[1] = 'F';
    block[2] = kVersion & 0xFF;
    block[3] = kVersion >> 8;
    put32(block + 4, size);
    // Zeroing selects zlib's default allocators and keeps total_out at 0 if the init fails, so the
    // common exit below works for that case too.
    z_stream zs{};
    // Negative window bits ask for a raw stream without zlib's header and checksum; ZipToByte must
    // pass the same -15.
    int r = deflateInit2_(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY, kZlibVersion, sizeof(zs));
    if (r == Z_OK) {
        zs.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        zs.avail_in = data ? size : 0;
        zs.next_out = block + kZfHeaderSize;
        zs.avail_out = static_cast<uInt>(capacity);
        r = deflate(&zs, Z_FINISH);
        // Running out of room leaves Z_OK without the stream's end: that is a failure too.
        if (r == Z_OK)
            r = Z_BUF_ERROR;
    }
    uint32_t produced = static_cast<uint32_t>(zs.total_out);
    deflateEnd(&zs);
    // Success is Z_STREAM_END, which is positive, so only negative codes are failures.
    if (r < 0) {
        LocalFree(block);
        log_zip_error(L"ByteToZip", r);
        return nullptr;
    }
    put32(block + 8, produced);
    if (total_size)
        *total_size = produced + kZfHeaderSize;
    return block;
}

void* ZipToByte(const void* block, size_t available, uint32_t* size)
{
    if (size)
        *size = 0;
    const auto* bytes = static_cast<const uint8_t*>(block);
    if (!bytes || available < kZfHeaderSize) {
        log_damaged(L"(too short)");
        return nullptr;
    }
    uint16_t magic = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    uint16_t version = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
    uint32_t uncompressed = u32(bytes + 4);
    uint32_t compressed = u32(bytes + 8);
    if (magic != kMagic || version != kVersion) {
        log_damaged(L"(magic or version)");
        return nullptr;
    }
    // The length check above keeps the subtraction from wrapping. Deflate expands at most about
    // 1032 to 1, so 10 compressed bytes may claim up to 10384; a larger claim is refused before
    // any memory is allocated. Bytes after the stated stream are allowed and are not read.
    if (compressed > available - kZfHeaderSize ||
        static_cast<uint64_t>(uncompressed) > static_cast<uint64_t>(compressed) * 1032 + 64) {
        log_damaged(L"(sizes)");
        return nullptr;
    }
    // An empty block still gets one byte, so a null result always means failure.
    auto* out = static_cast<uint8_t*>(LocalAlloc(LMEM_FIXED, uncompressed ? uncompressed : 1));
    if (!out) {
        files_local::log_line(L"ZipToByte:LocalAlloc: error. %lu", static_cast<unsigned long>(GetLastError()));
        return nullptr;
    }
    z_stream zs{};
    int r = inflateInit2_(&zs, -15, kZlibVersion, sizeof(zs));
    if (r == Z_OK) {
        zs.next_in = const_cast<Bytef*>(bytes + kZfHeaderSize);
        zs.avail_in = compressed;
        zs.next_out = out;
        zs.avail_out = uncompressed;
        r = inflate(&zs, Z_FINISH);
        // A stream that stops without its end (cut short, or longer than stated) is damage.
        if (r == Z_OK)
            r = Z_BUF_ERROR;
    }
    uint32_t produced = static_cast<uint32_t>(zs.total_out);
    inflateEnd(&zs);
    if (r < 0) {
        LocalFree(out);
        log_zip_error(L"ZipToByte", r);
        return nullptr;
    }
    // A stream that ends before the header's size leaves the rest of the buffer unwritten.
    if (produced != uncompressed) {
        LocalFree(out);
        log_damaged(L"(stream shorter than stated)");
        return nullptr;
    }
    if (size)
        *size = produced;
    return out;
}
