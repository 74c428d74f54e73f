// The ".pak" archive format, shared by the game's archive mounting and by the archive tool.
//
// Layout (little-endian): a 16-byte header ("PAK\0", directory header position, name encoding),
// a 24-byte directory header (directory offset, top-level count, inflated and compressed directory
// sizes), the directory as one raw deflate stream, then the entries' data, each one raw deflate
// stream. The inflated directory is a depth-first list of 52-byte records, each followed by its
// zero-terminated name; a folder record is followed by its children.
//
// Everything read from an archive is checked against the bytes present: a damaged archive is
// refused as a whole, never half indexed.
#pragma once

#include "foundation/files/cfile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pak {

constexpr uint32_t kMagic = 0x004B4150; // "PAK\0"
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kDirectoryHeaderSize = 24;
constexpr uint32_t kEntrySize = 52;
constexpr uint32_t kFolderAttribute = 0x10;
// Raw deflate never expands data more than about 1032 to 1; sizes beyond that are damage.
constexpr uint64_t kMaxInflateRatio = 1032;
// Deeper folder nesting than this is treated as damage.
constexpr size_t kMaxDepth = 256;

struct Header {
    uint32_t magic = kMagic;
    uint16_t directory_position = kHeaderSize;
    uint16_t reserved0 = 0;
    uint16_t utf8_names = 1;
    uint16_t must_be_zero = 0;
    uint32_t reserved1 = 0;
};

struct DirectoryHeader {
    uint32_t directory_offset = kDirectoryHeaderSize;
    uint32_t reserved0 = 0;
    uint32_t top_count = 0;
    uint32_t inflated_size = 0;
    uint32_t compressed_size = 0;
    uint32_t reserved1 = 0;
};

// One directory record as stored.
struct Entry {
    uint64_t data_offset = 0;  // file: from the data start
    uint64_t size = 0;         // file: inflated size; folder: low 32 bits = child count
    uint32_t packed_size = 0;  // file: compressed size
    uint32_t reserved = 0;
    uint32_t attributes = 0;
    uint64_t last_write_time = 0; // FILETIME
    std::string name;             // raw bytes in the archive's name encoding

    bool is_folder() const { return (attributes & kFolderAttribute) != 0; }
    uint32_t child_count() const { return static_cast<uint32_t>(size); }
};

void put_header(uint8_t* out, const Header& h);
Header get_header(const uint8_t* in);
void put_directory_header(uint8_t* out, const DirectoryHeader& d);
DirectoryHeader get_directory_header(const uint8_t* in);
void put_entry(std::vector<uint8_t>& out, const Entry& e);

// Walks an inflated directory in depth-first order without trusting its counts or names.
class DirectoryCursor {
public:
    DirectoryCursor(const uint8_t* data, size_t size, uint32_t top_count);
    // The next record and its depth (0 = top level). False at the end or on damage.
    bool next(Entry& entry, size_t& depth);
    bool damaged() const { return damaged_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    std::vector<uint32_t> remaining_; // entries still to come at each open level
    bool damaged_ = false;
};

// The parts of an archive that mounting reads at once.
struct Image {
    Header header;
    DirectoryHeader directory;
    std::vector<uint8_t> entries; // the inflated directory
    uint64_t data_start = 0;
    uint64_t file_size = 0;
    uint32_t code_page = 0; // 65001 or CP_THREAD_ACP
};

// Reads and inflates the headers and directory of an open archive and checks every record
// against the file. Returns 0 or a Win32 error code (ERROR_BAD_FORMAT for a file that is not an
// archive, ERROR_INVALID_DATA for a damaged one); *what says which check failed.
uint32_t read_image(CFILE& file, Image& image, const char** what);

// Inflates up to count bytes of a file entry into out, reading through chunk (of chunk_size
// bytes). *produced receives the bytes written. Returns 0, the file's error, or
// ERROR_INVALID_DATA when the stream is damaged or ends before count bytes.
uint32_t inflate_entry(CFILE& file, uint64_t data_start, const Entry& entry, uint8_t* chunk,
                       size_t chunk_size, void* out, uint32_t count, uint32_t* produced);

// Packs a folder tree into an archive with UTF-8 names. Returns false with a message on failure.
bool write_archive(const std::wstring& folder, const std::wstring& out_path, std::wstring* error);

} // namespace pak
