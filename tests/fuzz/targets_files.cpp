// Decoders of files and blocks: "ZF" compressed blocks, archives and FLD table headers.
#include <windows.h>

#include <cstring>

#include "data/fld.h"
#include "foundation/files/pak.h"
#include "foundation/files/pak_format.h"
#include "foundation/files/zf.h"
#include "tests/fuzz/fuzz.h"

namespace fuzz {

namespace {

// ZF: an accepted block unpacks to its stated size; packing that again and unpacking gives the
// same bytes.
int64_t decode_zf(const uint8_t* data, size_t size)
{
    uint32_t produced = 0;
    // The block returned belongs to the caller and is released with LocalFree, as is the one from
    // ByteToZip.
    void* out = ZipToByte(data, size, &produced);
    if (!out) {
        if (produced != 0)
            fuzz_fail("a refused block reported bytes");
        return -1;
    }
    // The stated size sits at byte 4 of the header. It is read only after acceptance, which relies
    // on an accepted block having at least 8 bytes; memcpy avoids an unaligned read.
    uint32_t stated = 0;
    std::memcpy(&stated, data + 4, 4);
    if (produced != stated)
        fuzz_fail("an accepted block unpacked to another size than its header states");
    // Copying into a vector lets the block be freed at once, before the later checks can fail.
    Bytes plain(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + produced);
    LocalFree(out);
    uint32_t packed_size = 0;
    void* packed = ByteToZip(-1, plain.data(), uint32_t(plain.size()), &packed_size);
    if (!packed)
        fuzz_fail("repacking an accepted block failed");
    uint32_t again_size = 0;
    void* again = ZipToByte(packed, packed_size, &again_size);
    LocalFree(packed);
    // The comparison is stored first so that the block can be freed before a failure is reported.
    // An empty result skips memcmp, since an empty vector may give a null pointer.
    const bool same =
        again && again_size == plain.size() && (plain.empty() || std::memcmp(again, plain.data(), plain.size()) == 0);
    if (again)
        LocalFree(again);
    if (!same)
        fuzz_fail("repacked block does not unpack to the same bytes");
    return int64_t(std::min<size_t>(plain.size(), 64));
}

std::vector<Bytes> seeds_zf(const SeedPlaces& places)
{
    std::vector<Bytes> out;
    std::vector<Bytes> plain = read_matching(places.data + "/data", "bt*.dat");
    // Two made-up inputs join the files: an empty one and a long run of a single byte, which is
    // highly repetitive.
    plain.push_back(Bytes{});
    plain.push_back(Bytes(5000, 'a'));
    for (const Bytes& p : plain) {
        uint32_t size = 0;
        if (void* block = ByteToZip(-1, p.data(), uint32_t(p.size()), &size)) {
            out.emplace_back(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
            LocalFree(block);
        }
        // At most eight seeds; the files come first and the made-up inputs fill whatever places
        // are left.
        if (out.size() >= 8)
            break;
    }
    return out;
}

// Archives: mounted from a scratch file, every entry found and read, then the table dropped.
int64_t decode_pak(const uint8_t* data, size_t size)
{
    const std::wstring path = scratch_file(data, size, L".pak");
    if (!MountArchive(path.c_str(), nullptr)) {
        // A damaged archive is refused whole: none of its entries may be found.
        ArchiveFinder finder;
        // Both the root and a folder are probed.
        if (ArchiveFind(finder, L"*") || ArchiveFind(finder, L"data\\*"))
            fuzz_fail("a refused archive left entries in the table");
        return -1;
    }
    int64_t files = 0;
    ArchiveFinder finder;
    for (const wchar_t* probe : {L"data\\*", L"*", L"lang\\*", L"bmp\\*", L"script\\*"}) {
        if (ArchiveFind(finder, probe)) {
            // This counts patterns that matched, not the entries behind them. With the four names
            // below, the answer ranges from 0 to 9.
            ++files;
            uint32_t stated = 0;
            ReadArchiveFile(probe, nullptr, 0, &stated);
        }
    }
    for (const wchar_t* name : {L"data\\btRange.dat", L"data\\btParam.dat", L"script\\_global.scb", L"bmp\\frame0.png"}) {
        uint32_t stated = 0;
        // A null buffer asks for the size alone. The size comes from the input, so anything above
        // 16 MiB is skipped before memory is allocated for it.
        if (ReadArchiveFile(name, nullptr, 0, &stated) && stated <= (16u << 20)) {
            // The spare byte gives an overlong read room to show itself: for a stated size of 10
            // the buffer holds 11, and a result of 11 fails the check. It also keeps the buffer
            // non-empty when the stated size is 0.
            Bytes buffer(stated + 1);
            uint32_t got = 0;
            if (ReadArchiveFile(name, buffer.data(), uint32_t(buffer.size()), &got) && got > stated)
                fuzz_fail("an archive read produced more than its stated size");
            ++files;
        }
    }
    return files;
}

// Archives packed by the game's own writer from a few small files of the demo data, in the
// folders the decoder probes: the shipped archive (megabytes) would make every input crawl.
std::vector<Bytes> seeds_pak(const SeedPlaces& places)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps runs working at the same time out of each other's folders.
    const std::wstring base = std::wstring(temp) + L"marovel_fuzz_pak_" + std::to_wstring(GetCurrentProcessId());
    const std::wstring data(places.data.begin(), places.data.end());
    struct Part {
        const wchar_t* folder;
        const wchar_t* file;
    };
    // Each inner list is one archive. An empty folder name means the top level, and file names may
    // hold wildcards.
    const std::vector<std::vector<Part>> trees = {
        {{L"data", L"btRange.dat"}},
        {{L"data", L"btRange.dat"}, {L"data", L"mainFrame.dat"}, {L"script", L"_global.scb"}, {L"bmp", L"frame0.png"}},
        {{L"", L"lang_ja-JP.bin"}, {L"data", L"btA*.dat"}, {L"data", L"btC*.dat"}},
    };
    std::vector<Bytes> out;
    int n = 0;
    for (const std::vector<Part>& tree : trees) {
        const std::wstring folder = base + L"_" + std::to_wstring(n++);
        std::vector<std::wstring> made;
        CreateDirectoryW(folder.c_str(), nullptr);
        for (const Part& part : tree) {
            const std::wstring to = *part.folder ? folder + L"\\" + part.folder : folder;
            // The result is ignored because the folder may already exist, as when two parts share
            // one or the part belongs to the top level.
            CreateDirectoryW(to.c_str(), nullptr);
            const std::wstring from = *part.folder ? data + L"\\" + part.folder : data;
            WIN32_FIND_DATAW found;
            HANDLE h = FindFirstFileW((from + L"\\" + part.file).c_str(), &found);
            if (h == INVALID_HANDLE_VALUE)
                continue;
            do {
                // Directories and files of 64 KiB or more are left out, which keeps the seeds
                // small even when a wildcard matches much.
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.nFileSizeLow < 64 * 1024 &&
                    CopyFileW((from + L"\\" + found.cFileName).c_str(), (to + L"\\" + found.cFileName).c_str(), FALSE))
                    made.push_back(to + L"\\" + found.cFileName);
            } while (FindNextFileW(h, &found));
            FindClose(h);
            if (to != folder)
                made.push_back(to);
        }
        // The archive lies beside the folder, not in it, so the writer does not meet its own
        // output while packing.
        const std::wstring archive = folder + L".pak";
        std::wstring error;
        if (pak::write_archive(folder, archive, &error)) {
            const std::string narrow(archive.begin(), archive.end());
            // The bytes are read into memory here because the file is deleted just below.
            out.push_back(read_whole(narrow));
        }
        DeleteFileW(archive.c_str());
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (!DeleteFileW(it->c_str()))
                RemoveDirectoryW(it->c_str());
        RemoveDirectoryW(folder.c_str());
    }
    return out;
}

// decode_pak returns with an accepted archive still mounted. Without this reset its entries could
// be found after a later refused archive and be reported as left over from that one.
void reset_pak() { ResetArchiveTable(); }

// FLD headers: checked on a copy with a few record sizes; the records part lies inside the file.
int64_t decode_fld(const uint8_t* data, size_t size)
{
    // check_header takes a 32-bit size, and the cast below would cut a larger one short.
    if (size > 0xFFFFFFFFu)
        return -1;
    int64_t signature = -1;
    for (uint32_t record_size : {4u, 16u, 64u, 124u}) {
        // Each record size gets a fresh copy, because check_header receives a writable pointer and
        // one round must not affect the next. The added byte is not counted in the size passed,
        // and it keeps the pointer valid for an empty input.
        Bytes copy(data, data + size);
        copy.push_back(0);
        tovel::fld_detail::records_t r =
            tovel::fld_detail::check_header(copy.data(), uint32_t(size), L"fuzz", record_size);
        if (!r.records)
            continue;
        // The negative count and the early pointer are ruled out first, since either would turn
        // into a huge unsigned number in the sum. The product is taken in 64 bits so it does not
        // wrap. For a 100-byte file with records from byte 20 and a record size of 16, 5 records
        // end at 100 and pass, while 6 end at 116 and fail.
        if (r.count < 0 || r.records < copy.data() ||
            uint64_t(r.records - copy.data()) + uint64_t(r.count) * record_size > size)
            fuzz_fail("accepted records lie outside the file (a negative count or past the end)");
        // The last accepted record size decides the answer; if none is accepted it stays -1.
        signature = r.count;
    }
    return signature;
}

std::vector<Bytes> seeds_fld(const SeedPlaces& places) { return read_matching(places.data + "/data", "*.dat"); }

const Registrar zf{{"zf", decode_zf, seeds_zf, nullptr}};
// Only this target has a reset function, as the other two free or drop what they make before
// returning.
const Registrar pak{{"pak", decode_pak, seeds_pak, reset_pak}};
const Registrar fld{{"fld", decode_fld, seeds_fld, nullptr}};

} // namespace

} // namespace fuzz
