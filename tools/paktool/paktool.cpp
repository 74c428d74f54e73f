// paktool: the archive tool of the game's data build and of modders.
//   paktool pack FOLDER OUT.pak       packs a folder tree (names stored as UTF-8)
//   paktool list IN.pak               prints every entry: path, size, compressed size
//   paktool extract IN.pak NAME OUT   writes one entry (its stored path, any letter case)
// Reading goes through the same directory checks and inflation the game uses when it mounts
// archives. Bad input gives a message on stderr and exit code 1; bad usage exit code 2.
#include "foundation/files/cfile.h"
#include "foundation/files/pak_format.h"
#include "foundation/files/safe_save.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Conversion takes two calls: the first, with no buffer, returns the length needed and the second
// fills a string of that size. The explicit byte count keeps a terminator out of the result. If
// the sizing call fails, n is 0 and the caller gets an empty string, not an error.
std::wstring to_wide(UINT code_page, const std::string& bytes)
{
    // MultiByteToWideChar rejects a length of 0 as an invalid parameter, so empty input is
    // answered here.
    if (bytes.empty())
        return std::wstring();
    int n = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0)
        MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return wide;
}

std::string to_utf8(const std::wstring& wide)
{
    if (wide.empty())
        return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Returns the exit code as well as printing, so that a command can end with "return fail(...)".
int fail(const std::wstring& message)
{
    std::fprintf(stderr, "paktool: %s\n", to_utf8(message).c_str());
    return 1;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: paktool pack FOLDER OUT.pak\n"
                 "       paktool list IN.pak\n"
                 "       paktool extract IN.pak NAME OUT\n");
    return 2;
}

// Code 13 with the detail "bad entry" gives "error 13 (bad entry)"; a null or empty detail gives
// just "error 13".
std::wstring error_text(uint32_t error, const char* what)
{
    std::wstring text = L"error " + std::to_wstring(error);
    if (what && *what)
        text += L" (" + to_wide(CP_UTF8, what) + L")";
    return text;
}

// On success the file stays open in the caller's object, because extract still reads the entry's
// data through it. On failure *error holds the complete message, so error must not be null.
bool open_archive(const std::wstring& path, CFILE& file, pak::Image& image, std::wstring* error)
{
    if (!file.open(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS)) {
        *error = L"cannot open \"" + path + L"\": " + error_text(file.last_error(), "");
        return false;
    }
    // Starts as an empty text so that error_text gets a valid pointer even if no detail is set.
    const char* what = "";
    uint32_t result = pak::read_image(file, image, &what);
    if (result == ERROR_BAD_FORMAT) {
        *error = L"\"" + path + L"\" is not a .pak archive";
        return false;
    }
    if (result != 0) {
        *error = L"\"" + path + L"\" is damaged: " + error_text(result, what);
        return false;
    }
    return true;
}

// Calls visit(path, entry) for every record, the path joined with backslashes.
template <class Visit>
void walk(const pak::Image& image, Visit visit)
{
    pak::DirectoryCursor cursor(image.entries.data(), image.entries.size(), image.directory.top_count);
    std::vector<std::wstring> parents;
    pak::Entry entry;
    size_t depth = 0;
    while (cursor.next(entry, depth)) {
        // The depth is the number of folders around the entry. Cutting the list to it drops the
        // folders that the cursor has left: after "a\b\c.txt" at depth 2, an entry at depth 1
        // keeps only "a". An empty folder pushed below is dropped the same way by the next entry.
        parents.resize(depth);
        std::wstring path;
        for (const std::wstring& p : parents)
            path += p + L"\\";
        std::wstring name = to_wide(image.code_page, entry.name);
        path += name;
        // A visitor that returns false ends the whole walk, not just the current folder.
        if (!visit(path, entry))
            return;
        if (entry.is_folder())
            parents.push_back(name);
    }
}

// Brings a typed name into the form walk builds, with backslashes and no leading separator:
// "/ui/a.png" becomes "ui\a.png". Without this the comparison in extract would miss it.
std::wstring normalise(std::wstring path)
{
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    while (!path.empty() && path.front() == L'\\')
        path.erase(0, 1);
    return path;
}

int pack(const std::wstring& folder, const std::wstring& out)
{
    std::wstring error;
    if (!pak::write_archive(folder, out, &error))
        return fail(error);
    // Read the result back as the game would, so a broken archive never leaves the tool.
    CFILE file;
    pak::Image image;
    if (!open_archive(out, file, image, &error))
        return fail(L"written archive does not read back: " + error);
    return 0;
}

int list(const std::wstring& in)
{
    CFILE file;
    pak::Image image;
    std::wstring error;
    if (!open_archive(in, file, image, &error))
        return fail(error);
    // A folder line ends in a backslash and has no size columns; a file line has three fields
    // separated by tabs.
    walk(image, [](const std::wstring& path, const pak::Entry& entry) {
        if (entry.is_folder())
            std::printf("%s\\\n", to_utf8(path).c_str());
        else
            std::printf("%s\t%llu\t%lu\n", to_utf8(path).c_str(), static_cast<unsigned long long>(entry.size),
                        static_cast<unsigned long>(entry.packed_size));
        return true;
    });
    return 0;
}

int extract(const std::wstring& in, const std::wstring& name, const std::wstring& out)
{
    CFILE file;
    pak::Image image;
    std::wstring error;
    if (!open_archive(in, file, image, &error))
        return fail(error);
    const std::wstring wanted = normalise(name);
    bool found = false;
    pak::Entry hit;
    walk(image, [&](const std::wstring& path, const pak::Entry& entry) {
        // Folders are passed over even if their path matches. Should several files differ only in
        // letter case, the first in directory order wins, as returning false stops the walk.
        if (!entry.is_folder() && _wcsicmp(path.c_str(), wanted.c_str()) == 0) {
            hit = entry;
            found = true;
            return false;
        }
        return true;
    });
    if (!found)
        return fail(L"no file \"" + name + L"\" in \"" + in + L"\"");
    // Must come before the casts below: a size of 0x100000005 would become 5 as a uint32_t.
    if (hit.size > 0x7FFFFFFF)
        return fail(L"entry too large to extract");
    std::vector<uint8_t> data(static_cast<size_t>(hit.size));
    std::vector<uint8_t> chunk(65536);
    uint32_t produced = 0;
    uint32_t result = pak::inflate_entry(file, image.data_start, hit, chunk.data(), chunk.size(), data.data(),
                                         static_cast<uint32_t>(data.size()), &produced);
    if (result != 0)
        return fail(L"\"" + name + L"\" is damaged: " + error_text(result, ""));
    // data() of an empty vector may be null, so a zero-length entry passes the address of an empty
    // literal with length 0.
    if (!SaveFileBuffer(out.c_str(), data.empty() ? static_cast<const void*>("") : data.data(), static_cast<uint32_t>(data.size()), true))
        return fail(L"cannot write \"" + out + L"\"");
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Without arguments argv[1] is null, and a wstring can't be built from that.
    if (argc < 2)
        return usage();
    const std::wstring command = argv[1];
    // argc counts the program name too, so two operands make 4. A known command with the wrong
    // number of operands falls through to the usage text and exit code 2.
    if (command == L"pack" && argc == 4)
        return pack(argv[2], argv[3]);
    if (command == L"list" && argc == 3)
        return list(argv[2]);
    if (command == L"extract" && argc == 5)
        return extract(argv[2], argv[3], argv[4]);
    return usage();
}
