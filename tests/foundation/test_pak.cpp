/*
 * Builds small archives in memory, writes them to a test folder, mounts them and reads entries
 * back. An archive is a 40-byte pair of headers, a deflated directory in which a folder is
 * followed by its children, and the deflated contents. Mounting merges the entries into one shared
 * table, where language folder, adult folder and time help decide which of several entries with
 * the same path is found. That table lasts from one mount to the next, so tests that need a fresh
 * start within their run call ResetArchiveTable. Other tests damage archives on purpose and expect
 * a clean failure, and the last ones cover the writer and wildcards.
 */
#include "foundation/files/file_load.h"
#include "foundation/files/pak_format.h"
#include "tests/foundation/files_fixture.h"

#include <zlib.h>

#include <cstring>

namespace {

using files_test::FileLayerTest;

// One record of a hand-made archive directory, in depth-first order.
struct Item {
    std::string name;
    std::string contents; // files
    // Direct children only; the items that follow in the list are taken as those children, each
    // with its own subtree.
    uint32_t children = 0; // folders
    bool folder = false;
    uint64_t time = 1000;
};

Item file(const std::string& name, const std::string& contents, uint64_t time = 1000)
{
    return {name, contents, 0, false, time};
}
Item folder(const std::string& name, uint32_t children)
{
    return {name, "", children, true, 0};
}

std::string deflate_raw(const std::string& in)
{
    z_stream zs{};
    // Negative window bits make a raw deflate stream, without zlib's header and checksum.
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the whole result, so the single deflate call with Z_FINISH can
    // complete.
    std::string out(deflateBound(&zs, static_cast<uLong>(in.size())) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// The bytes of an archive holding the items; top is the number of top-level items.
std::string make_archive(const std::vector<Item>& items, uint32_t top)
{
    std::vector<uint8_t> directory;
    std::string data;
    for (const Item& item : items) {
        pak::Entry e;
        e.name = item.name;
        e.last_write_time = item.time;
        if (item.folder) {
            e.attributes = pak::kFolderAttribute;
            // For a folder the size field holds the number of children instead of a byte count.
            e.size = item.children;
        } else {
            std::string packed = deflate_raw(item.contents);
            // Offsets count from the start of the data block, not of the file, so they do not
            // depend on how far the directory shrinks when compressed.
            e.data_offset = data.size();
            e.size = item.contents.size();
            e.packed_size = static_cast<uint32_t>(packed.size());
            data += packed;
        }
        pak::put_entry(directory, e);
    }
    std::string compressed = deflate_raw(std::string(directory.begin(), directory.end()));
    uint8_t heads[40];
    // The main header takes bytes 0 to 15 and the directory header bytes 16 to 39. The damage
    // tests below patch fields at fixed offsets in these 40 bytes, so a change of layout has to be
    // carried over there.
    pak::put_header(heads, pak::Header());
    pak::DirectoryHeader d;
    d.top_count = top;
    d.inflated_size = static_cast<uint32_t>(directory.size());
    d.compressed_size = static_cast<uint32_t>(compressed.size());
    pak::put_directory_header(heads + 16, d);
    return std::string(reinterpret_cast<char*>(heads), 40) + compressed + data;
}

class PakArchive : public FileLayerTest {
protected:
    void SetUp() override { use_folder(L"pak"); }

    std::wstring archive(const std::wstring& name, const std::vector<Item>& items, uint32_t top)
    {
        return write(name, make_archive(items, top));
    }

    // The contents of a path as the game reads it, or "<none>".
    std::string load(const std::wstring& relative)
    {
        uint32_t size = 0;
        void* block = LoadFileToMemory((root_ + relative).c_str(), &size, 0);
        if (!block)
            return "<none>";
        std::string text(static_cast<const char*>(block), size);
        LocalFree(block);
        return text;
    }
};

TEST_F(PakArchive, LanguageFolderPicksTheVariant)
{
    const std::vector<Item> items = {
        folder("lang_ja-JP", 1), folder("data", 1), file("a.dat", "japanese"),
        folder("data", 1), file("a.dat", "plain"),
    };
    struct Case {
        const wchar_t* language;
        const char* expected;
    };
    const Case cases[] = {{L"lang_ja-JP", "japanese"}, {L"lang_en-US", "plain"}, {L"lang_fr-FR", "plain"}};
    std::wstring path = archive(L"a.pak", items, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected);
        set_language(c.language);
        // The same archive is mounted again after each change of language, without clearing the
        // table, so the new choice has to replace the earlier one. English and French both get the
        // plain file, because the archive's one language folder is Japanese.
        ASSERT_TRUE(MountArchive(path.c_str(), nullptr));
        EXPECT_EQ(load(L"data\\a.dat"), c.expected);
    }
}

TEST_F(PakArchive, FallbackLanguageAndAdultRanks)
{
    // Three archives give the same path and stay mounted together. With Japanese as the language,
    // the English folder serves as a fallback, the ADULT folder outranks it, and the Japanese
    // adult folder outranks both. The three entries all carry the time 1000, so their age does not
    // decide. "ADULT" and "adult" are treated alike.
    set_language(L"lang_ja-JP");
    std::wstring english = archive(L"en.pak", {folder("lang_en-US", 1), folder("data", 1), file("a.dat", "english")}, 1);
    ASSERT_TRUE(MountArchive(english.c_str(), nullptr));
    EXPECT_EQ(load(L"data\\a.dat"), "english");

    std::wstring adult = archive(L"adult.pak", {folder("ADULT", 1), folder("data", 1), file("a.dat", "adult")}, 1);
    ASSERT_TRUE(MountArchive(adult.c_str(), nullptr));
    EXPECT_EQ(load(L"data\\a.dat"), "adult");

    // The current language's own ADULT folder beats everything.
    std::wstring best = archive(L"best.pak", {folder("lang_ja-JP", 1), folder("adult", 1), folder("data", 1),
                                              file("a.dat", "japanese adult")}, 1);
    ASSERT_TRUE(MountArchive(best.c_str(), nullptr));
    EXPECT_EQ(load(L"data\\a.dat"), "japanese adult");
}

TEST_F(PakArchive, SamePathInTwoArchivesNewerWins)
{
    std::wstring older = archive(L"older.pak", {folder("data", 1), file("a.dat", "older", 100)}, 1);
    std::wstring newer = archive(L"newer.pak", {folder("data", 1), file("a.dat", "newer", 200)}, 1);
    // Both mount orders are tried, so the result has to come from the times 100 and 200 and not
    // from which archive came last.
    for (bool newer_first : {false, true}) {
        ResetArchiveTable();
        ASSERT_TRUE(MountArchive((newer_first ? newer : older).c_str(), nullptr));
        ASSERT_TRUE(MountArchive((newer_first ? older : newer).c_str(), nullptr));
        EXPECT_EQ(load(L"data\\a.dat"), "newer");
    }
}

TEST_F(PakArchive, FileFolderClashKeepsTheFolder)
{
    std::wstring files = archive(L"1.pak", {folder("data", 1), file("x", "a file")}, 1);
    std::wstring folders = archive(L"2.pak", {folder("data", 1), folder("x", 1), file("inner.dat", "inner")}, 1);
    ASSERT_TRUE(MountArchive(files.c_str(), nullptr));
    ASSERT_TRUE(MountArchive(folders.c_str(), nullptr));
    // "data\x" is a file in one archive and a folder in the other. The folder is kept in either
    // order; the message differs with the order and names the archive mounted second.
    EXPECT_TRUE(logged(L"Error: You are attempting to overwrite a file in the directory. \"" + folders + L"\""));
    EXPECT_EQ(load(L"data\\x\\inner.dat"), "inner");
    EXPECT_EQ(load(L"data\\x"), "<none>");

    ResetArchiveTable();
    ASSERT_TRUE(MountArchive(folders.c_str(), nullptr));
    ASSERT_TRUE(MountArchive(files.c_str(), nullptr));
    EXPECT_TRUE(logged(L"Error: You are attempting to overwrite the directory with a file. \"" + files + L"\""));
    EXPECT_EQ(load(L"data\\x\\inner.dat"), "inner");
}

TEST_F(PakArchive, LookupsByProgramFolderAndWildcard)
{
    std::wstring path = archive(L"a.pak", {folder("Data", 2), file("xyz.dat", "xyz"), file("other.txt", "o")}, 1);
    ASSERT_TRUE(MountArchive(path.c_str(), nullptr));
    // The lookup uses an absolute path in capitals, while the archive stores "Data" and "xyz.dat".
    // It must match regardless of case, and the finder must report the name as the archive spells
    // it.
    std::wstring upper = root_;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(towupper(c));
    ArchiveFinder finder;
    EXPECT_TRUE(ArchiveFind(finder, (upper + L"DATA\\XYZ.DAT").c_str()));
    EXPECT_EQ(finder.info.name, L"xyz.dat");
    EXPECT_EQ(finder.info.size, 3u);
    EXPECT_TRUE(ArchiveFind(finder, L"data\\x*.dat"));
    EXPECT_EQ(finder.info.name, L"xyz.dat");
    EXPECT_FALSE(ArchiveFind(finder, L"data\\missing.dat"));
    // 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(GetArchiveLastError(), 2u);
    // A folder is in the table but does not count as a found file.
    EXPECT_FALSE(ArchiveFind(finder, L"data"));
    EXPECT_EQ(ProbeFile(L"data\\other.txt", nullptr), -1);
    // The "." step in the path must drop out before the lookup, so this gives the same answer as
    // the line above.
    EXPECT_EQ(ProbeFile(L"data\\.\\other.txt", nullptr), -1);
}

TEST_F(PakArchive, Utf8NamesAreFoundByTheirWideText)
{
    // The name's bytes E6 97 A5 and E6 9C AC are UTF-8 for U+65E5 and U+672C, the two characters
    // in the path below. Letter case differs in both the folder and the extension.
    std::wstring path = archive(L"a.pak", {folder("text", 1), file("\xE6\x97\xA5\xE6\x9C\xAC.TXT", "nihon")}, 1);
    ASSERT_TRUE(MountArchive(path.c_str(), nullptr));
    EXPECT_EQ(load(L"Text\\\x65E5\x672C.txt"), "nihon");
}

TEST_F(PakArchive, PartialAndSizeOnlyReads)
{
    std::string contents(100, 'q');
    std::wstring path = archive(L"a.pak", {file("hundred.bin", contents)}, 1);
    ASSERT_TRUE(MountArchive(path.c_str(), nullptr));
    uint32_t size = 0;
    // Without a buffer the call just reports the full size of the entry.
    EXPECT_TRUE(ReadArchiveFile(L"hundred.bin", nullptr, 0, &size));
    EXPECT_EQ(size, 100u);
    void* block = LoadFileToMemory((root_ + L"hundred.bin").c_str(), &size, 10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 10u);
    // With a limit of 10 bytes the reported size is 10 as well, and the block has to hold at least
    // four zero bytes after the contents, so the text is terminated.
    EXPECT_EQ(std::memcmp(static_cast<char*>(block) + 10, "\0\0\0\0", 4), 0);
    LocalFree(block);
}

TEST_F(PakArchive, NotAnArchiveFailsWithBadFormatAndSetsItsEvent)
{
    write(L"fake.pak", "PAQ\0 this is not an archive");
    write(L"tiny.pak", "PA");
    for (const wchar_t* name : {L"fake.pak", L"tiny.pak"}) {
        // A manual-reset event that starts unsignalled. It must be set even though the mount
        // fails, or whoever waits for this archive would wait forever.
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        EXPECT_FALSE(MountArchive((root_ + name).c_str(), event));
        // 11 is ERROR_BAD_FORMAT, for files that are not archives at all; a damaged archive gives
        // ERROR_INVALID_DATA, as the next test checks.
        EXPECT_EQ(GetArchiveLastError(), 11u);
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        CloseHandle(event);
    }
}

TEST_F(PakArchive, DamagedArchivesAreRejectedWhole)
{
    const std::string good = make_archive({folder("data", 2), file("a.dat", "alpha"), file("b.dat", "beta")}, 1);
    // Overwrites a 32-bit field, low byte first. In the cases below, offset 4 tells where the
    // directory header lies, 24 is the top-level count, 28 the inflated size and 32 the compressed
    // size of the directory.
    auto patch32 = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    // The two low bytes are enough, since this directory of three entries is far smaller than 64
    // KB.
    const uint32_t inflated = static_cast<uint8_t>(good[28]) | (static_cast<uint8_t>(good[29]) << 8);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Cutting at 50 leaves the 40 header bytes and 10 bytes of directory. The sizes are wrong by
    // just 10 in either direction, so a rough plausibility check would not catch them. In the last
    // case the folder claims 50 children but one entry follows.
    const Case cases[] = {
        {"cut inside the directory", good.substr(0, 50)},
        {"cut inside the data", good.substr(0, good.size() - 3)},
        {"top count beyond the directory", patch32(good, 24, 1000000)},
        {"inflated size too large", patch32(good, 28, inflated + 10)},
        {"inflated size too small", patch32(good, 28, inflated - 10)},
        {"compressed size beyond the file", patch32(good, 32, 0x7FFFFFFF)},
        {"directory header outside the file", patch32(good, 4, 0xFFF0)},
        {"garbage directory", good.substr(0, 40) + std::string(good.size() - 40, '\xFF')},
        {"child count beyond the directory", make_archive({folder("data", 50), file("a.dat", "alpha")}, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the message checked below cannot come from an earlier one.
        log_.clear();
        std::wstring path = write(L"damaged.pak", c.bytes);
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        EXPECT_FALSE(MountArchive(path.c_str(), event));
        EXPECT_EQ(GetArchiveLastError(), static_cast<uint32_t>(ERROR_INVALID_DATA));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        CloseHandle(event);
        EXPECT_TRUE(logged(L"Error: Damaged archive (")) << c.name;
        // Rejection covers the whole archive: even when an entry itself is intact, none of it may
        // reach the table.
        EXPECT_EQ(load(L"data\\a.dat"), "<none>");
    }
}

TEST_F(PakArchive, EveryDamagedByteIsSurvived)
{
    // Whatever single byte is damaged, mounting and reading either work or fail cleanly.
    const std::string good = make_archive({folder("data", 1), file("a.dat", std::string(300, 'a')),
                                           folder("lang_en-US", 1), file("b.dat", "beta")}, 2);
    std::wstring intact = write(L"intact.pak", good);
    // The undamaged archive must work first, or the failures in the loop would prove nothing.
    ASSERT_TRUE(MountArchive(intact.c_str(), nullptr));
    ASSERT_EQ(load(L"b.dat"), "beta");
    int accepted = 0;
    for (size_t at = 0; at < good.size(); ++at) {
        std::string bytes = good;
        // XOR with a value other than zero changes the byte whatever it was.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        ResetArchiveTable(); // mounted archives stay open for reading only
        std::wstring path = write(L"flipped.pak", bytes);
        if (MountArchive(path.c_str(), nullptr)) {
            ++accepted;
            std::string a = load(L"data\\a.dat");
            // Damaged data may fail to load or give wrong bytes, but must not give more than the
            // 300 the entry held.
            EXPECT_TRUE(a == "<none>" || a.size() <= 300) << at;
            load(L"b.dat");
        }
    }
    // Damage to names, times and reserved fields leaves an archive that still mounts.
    EXPECT_GT(accepted, 0);
}

TEST_F(PakArchive, DamagedEntryDataFailsTheRead)
{
    std::string bytes = make_archive({file("a.dat", std::string(5000, 'a'))}, 1);
    // Overwrite the entry's compressed data (the tail of the file) with garbage.
    for (size_t i = bytes.size() - 8; i < bytes.size(); ++i)
        bytes[i] = '\xFF';
    std::wstring path = write(L"a.pak", bytes);
    // The directory is untouched, so mounting succeeds and the damage shows when the entry is
    // read.
    ASSERT_TRUE(MountArchive(path.c_str(), nullptr));
    EXPECT_EQ(load(L"a.dat"), "<none>");
}

TEST_F(PakArchive, MountArchivesWalksThePatternWithOneEventEach)
{
    archive(L"one.pak", {file("one.txt", "1")}, 1);
    archive(L"two.pak", {file("two.txt", "2")}, 1);
    ASSERT_TRUE(MountArchives(CreateFileName(ReadFolderTable, kReadRaw, L"*.pak")));
    std::vector<HANDLE> events = GetArchiveEvents();
    ASSERT_EQ(events.size(), 2u);
    // Both events are waited for, up to ten seconds, before the test asks for any contents.
    EXPECT_EQ(WaitForMultipleObjects(2, events.data(), TRUE, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(AreArchivesIndexed());
    EXPECT_EQ(load(L"one.txt"), "1");
    EXPECT_EQ(load(L"two.txt"), "2");
}

TEST_F(PakArchive, WriterOutputRoundTrips)
{
    write(L"tree\\data\\a.dat", "alpha");
    write(L"tree\\lang_ja-JP\\data\\a.dat", "japanese");
    write(L"tree\\empty.bin", "");
    std::wstring error;
    ASSERT_TRUE(pak::write_archive(root_ + L"tree", root_ + L"out.pak", &error)) << std::string(error.begin(), error.end());
    set_language(L"lang_ja-JP");
    ASSERT_TRUE(MountArchive((root_ + L"out.pak").c_str(), nullptr));
    // Loose files win over archived ones, so read only what the tree does not hold at its root.
    EXPECT_EQ(load(L"data\\a.dat"), "japanese");
    EXPECT_EQ(load(L"empty.bin"), "");
}

TEST(Wildcard, Matches)
{
    // "*.*" accepts a name with nothing after the dot, and "*" accepts an empty text, but "?"
    // needs exactly one character, so "x?z" rejects "xz".
    EXPECT_TRUE(MatchWildcard(L"*.*", L"readme."));
    EXPECT_TRUE(MatchWildcard(L"x?z.DAT", L"xyz.dat"));
    EXPECT_TRUE(MatchWildcard(L"*", L""));
    EXPECT_FALSE(MatchWildcard(L"x?z", L"xz"));
    // The second "*" has to take "YbZ" with the b inside it. In the next line the text goes on
    // after its last b, so "a*b" fails: a pattern must cover the whole text.
    EXPECT_TRUE(MatchWildcard(L"a*b*c", L"aXbYbZc"));
    EXPECT_FALSE(MatchWildcard(L"a*b", L"aXbY"));
}

} // namespace
