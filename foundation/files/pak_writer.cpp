// Packing a folder tree into a ".pak" archive (the archive tool's side; the game only reads).
#include "foundation/files/pak_format.h"

#include "foundation/files/files_local.h"

#include <zlib.h>

#include <algorithm>

namespace pak {
namespace {

// Collects the archive in memory as two separate buffers, because the compressed directory
// precedes the data in the file and its size is known only after the whole tree has been walked.
// Offsets count from the data start, so they need no correction afterwards. A step that fails sets
// error and returns false, and the packer is then given up.
struct Packer {
    std::vector<uint8_t> directory;
    std::vector<uint8_t> data;
    std::wstring error;

    bool deflate_into_data(const std::vector<uint8_t>& bytes, uint32_t* packed)
    {
        z_stream zs{};
        if (deflateInit2_(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY, "1.2.11",
                          sizeof(zs)) != Z_OK) {
            error = L"deflate could not start";
            return false;
        }
        // With room for the worst case, a single Z_FINISH call can complete the stream, so
        // anything but Z_STREAM_END is a failure.
        uLong bound = deflateBound(&zs, static_cast<uLong>(bytes.size()));
        size_t start = data.size();
        data.resize(start + bound);
        zs.next_in = const_cast<Bytef*>(bytes.data());
        zs.avail_in = static_cast<uInt>(bytes.size());
        // Taken after the resize, which may move the buffer.
        zs.next_out = data.data() + start;
        zs.avail_out = static_cast<uInt>(bound);
        int r = deflate(&zs, Z_FINISH);
        uLong produced = zs.total_out;
        deflateEnd(&zs);
        if (r != Z_STREAM_END) {
            error = L"deflate failed";
            return false;
        }
        // Gives back the unused part of the bound, so the next stream starts right behind this
        // one.
        data.resize(start + produced);
        *packed = static_cast<uint32_t>(produced);
        return true;
    }

    bool read_whole(const std::wstring& path, std::vector<uint8_t>& bytes)
    {
        CFILE file;
        if (!file.open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL)) {
            error = L"cannot open \"" + path + L"\"";
            return false;
        }
        int64_t size = file.size();
        // The limit of 2147483647 bytes also keeps the size within the 32-bit count that read
        // takes.
        if (size < 0 || size > 0x7FFFFFFF) {
            error = L"cannot read \"" + path + L"\" (too large?)";
            return false;
        }
        bytes.resize(static_cast<size_t>(size));
        if (size > 0 && !file.read(bytes.data(), static_cast<uint32_t>(size))) {
            error = L"cannot read \"" + path + L"\"";
            return false;
        }
        return true;
    }

    // Appends the records of one folder's contents; *count receives how many there are.
    bool add_folder(const std::wstring& folder, uint32_t* count, size_t depth)
    {
        // The same limit as the reader's: contents at depth 255 fill the cursor's 256 levels, and
        // anything deeper would be refused on mounting.
        if (depth >= kMaxDepth) {
            error = L"folders nested too deeply below \"" + folder + L"\"";
            return false;
        }
        std::vector<WIN32_FIND_DATAW> found;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) {
            error = L"cannot list \"" + folder + L"\"";
            return false;
        }
        do {
            // These two entries would send the recursion back into this folder or its parent.
            if (wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0)
                found.push_back(fd);
        } while (FindNextFileW(h, &fd));
        // The listing is complete and its handle closed before recursing, so nested folders do not
        // pile up open search handles.
        FindClose(h);
        // A fixed order makes archives of the same tree identical.
        std::sort(found.begin(), found.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
            return _wcsicmp(a.cFileName, b.cFileName) < 0;
        });
        *count = static_cast<uint32_t>(found.size());
        for (const WIN32_FIND_DATAW& f : found) {
            Entry e;
            if (!files_local::from_wide(CP_UTF8, f.cFileName, -1, e.name)) {
                error = L"name cannot be stored: " + std::wstring(f.cFileName);
                return false;
            }
            e.last_write_time = (static_cast<uint64_t>(f.ftLastWriteTime.dwHighDateTime) << 32) |
                                f.ftLastWriteTime.dwLowDateTime;
            std::wstring path = folder + L"\\" + f.cFileName;
            if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                e.attributes = kFolderAttribute;
                // Kept as an index rather than a pointer, because adding the children can
                // reallocate the directory.
                size_t at = directory.size();
                // Written before the recursion, since the reader expects a folder's record ahead
                // of its children. Its size is still 0 at this point and is filled in below, at
                // byte 8 of the record; the upper four bytes stay 0.
                put_entry(directory, e);
                uint32_t children = 0;
                if (!add_folder(path, &children, depth + 1))
                    return false;
                // The child count goes into the record written before the children.
                for (int i = 0; i < 4; ++i)
                    directory[at + 8 + i] = static_cast<uint8_t>(children >> (8 * i));
            } else {
                std::vector<uint8_t> bytes;
                if (!read_whole(path, bytes))
                    return false;
                e.attributes = FILE_ATTRIBUTE_ARCHIVE;
                // Must be read before deflate_into_data appends. If the first file packs to 300
                // bytes, the second gets offset 300.
                e.data_offset = data.size();
                e.size = bytes.size();
                if (!deflate_into_data(bytes, &e.packed_size))
                    return false;
                // Comes after compression, because the record needs packed_size.
                put_entry(directory, e);
            }
        }
        return true;
    }
};

} // namespace

bool write_archive(const std::wstring& folder, const std::wstring& out_path, std::wstring* error)
{
    Packer packer;
    std::wstring root = folder;
    // add_folder appends its own backslash, so "C:\pack\" is cut to "C:\pack" first.
    while (!root.empty() && (root.back() == L'\\' || root.back() == L'/'))
        root.pop_back();
    DWORD attributes = GetFileAttributesW(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (error)
            *error = L"not a folder: \"" + folder + L"\"";
        return false;
    }
    DirectoryHeader d;
    // The root folder gets no record; its contents become the top level, and their number is
    // top_count.
    if (!packer.add_folder(root, &d.top_count, 0)) {
        if (error)
            *error = packer.error;
        return false;
    }
    // Sized for the worst case, so that one deflate call can take the whole directory.
    std::vector<uint8_t> compressed(compressBound(static_cast<uLong>(packer.directory.size())) + 64);
    z_stream zs{};
    deflateInit2_(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY, "1.2.11", sizeof(zs));
    zs.next_in = packer.directory.data();
    zs.avail_in = static_cast<uInt>(packer.directory.size());
    zs.next_out = compressed.data();
    zs.avail_out = static_cast<uInt>(compressed.size());
    int r = deflate(&zs, Z_FINISH);
    compressed.resize(zs.total_out);
    deflateEnd(&zs);
    if (r != Z_STREAM_END) {
        if (error)
            *error = L"directory could not be compressed";
        return false;
    }
    d.inflated_size = static_cast<uint32_t>(packer.directory.size());
    d.compressed_size = static_cast<uint32_t>(compressed.size());
    uint8_t heads[kHeaderSize + kDirectoryHeaderSize];
    // The defaults state what this writer produces: the directory header at byte 16 and UTF-8
    // names, matching the CP_UTF8 conversion in add_folder.
    put_header(heads, Header());
    put_directory_header(heads + kHeaderSize, d);

    CFILE out;
    // The order must match what read_image computes: 40 bytes of headers, the directory, then data
    // at 40 + compressed_size. Closing belongs to the chain, so a failed close counts as a failed
    // write.
    if (!out.open(out_path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL) ||
        !out.write(heads, sizeof(heads)) ||
        !out.write(compressed.data(), static_cast<uint32_t>(compressed.size())) ||
        (!packer.data.empty() &&
         !out.write(packer.data.data(), static_cast<uint32_t>(packer.data.size()))) ||
        !out.close()) {
        if (error)
            *error = L"cannot write \"" + out_path + L"\" (error " + std::to_wstring(out.last_error()) + L")";
        // The file was opened without sharing, so the handle has to go before the incomplete
        // archive can be deleted.
        out.close_no_flush();
        DeleteFileW(out_path.c_str());
        return false;
    }
    return true;
}

} // namespace pak
