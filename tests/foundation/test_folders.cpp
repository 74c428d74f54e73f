/*
 * Checks how folder ids and names become paths, and how those paths are matched to files on disk.
 * CreateFileName builds a path from a folder table and may leave a marker in it;
 * ResolveLocalizedName later replaces the marker with the best existing language or adult folder,
 * or drops it. The remaining tests cover probing, searching for variants, splitting at the program
 * folder, file URLs and narrow names. Results depend on the files written so far in a test, so the
 * order of the write calls matters.
 */
#include "foundation/files/file_load.h"
#include "tests/foundation/files_fixture.h"

#include <shlobj.h>
#include <cwctype>

namespace {

using files_test::FileLayerTest;

class FolderNames : public FileLayerTest {
protected:
    void SetUp() override { use_folder(L"folders"); }

    // Returns a copy, because p may own the text and ends with this function. A null text becomes
    // "<null>", since a wstring cannot be built from a null pointer.
    std::wstring resolved(const wchar_t* path, bool* found = nullptr)
    {
        LocalizedPath p = ResolveLocalizedName(path, found);
        return p.text ? p.text : L"<null>";
    }
};

TEST_F(FolderNames, DataPathCarriesTheMarkerUntilResolved)
{
    // The extension is added when the name has none: btRange becomes btRange.dat, while a.bin
    // below keeps its own.
    std::wstring path = CreateFileName(ReadFolderTable, kReadData, L"btRange");
    EXPECT_EQ(path, root_ + L"@LOCALIZAE_POINT@|\\data\\btRange.dat");
    // Starts true to prove that the resolver stores false. With no file on disk it still returns
    // the plain path, without the marker.
    bool found = true;
    EXPECT_EQ(resolved(path.c_str(), &found), root_ + L"data\\btRange.dat");
    EXPECT_FALSE(found);
    EXPECT_EQ(std::wstring(CreateFileName(ReadFolderTable, kReadData, L"a.bin")),
              root_ + L"@LOCALIZAE_POINT@|\\data\\a.bin");
    // The number is padded to two digits, so 7 gives bgm07a.wav.
    EXPECT_EQ(std::wstring(CreateFileName(ReadFolderTable, kReadMusic, 7)), root_ + L"music\\bgm07a.wav");
    EXPECT_EQ(std::wstring(CreateFileName(ReadFolderTable, kReadMapWayMesh, L"m1")), root_ + L"mesh\\map\\m1way.x");
    // Here the marker comes after doc\, so variants lie inside that folder instead of beside it.
    EXPECT_EQ(std::wstring(CreateFileName(ReadFolderTable, kReadDoc, L"index.html")),
              root_ + L"doc\\@LOCALIZAE_POINT@|\\index.html");
}

TEST_F(FolderNames, IdsWithoutLanguageVariantsCarryNoMarker)
{
    // This list and the one below cover ids 0 to 27 once each; a change to an id's marker moves it
    // from one list to the other.
    for (int id : {0, 1, 2, 8, 9, 12, 13, 21, 22, 23, 26, 27}) {
        SCOPED_TRACE(id);
        // Id 1 takes a number where the others take a name, and the argument has to fit the id's
        // format.
        std::wstring path = id == 1 ? CreateFileName(ReadFolderTable, id, 1) : CreateFileName(ReadFolderTable, id, L"x");
        EXPECT_EQ(path.find(kLocalizePoint), std::wstring::npos);
        EXPECT_EQ(path.compare(0, root_.size(), root_), 0);
    }
    for (int id : {3, 4, 5, 6, 7, 10, 11, 14, 15, 16, 17, 18, 19, 20, 24, 25}) {
        SCOPED_TRACE(id);
        EXPECT_NE(std::wstring(CreateFileName(ReadFolderTable, id, L"x")).find(kLocalizePoint), std::wstring::npos);
    }
}

TEST_F(FolderNames, MissingFileTriesTheSuccessor)
{
    // The .ogg name is tried first. With neither file on disk the .wav name comes back, so a
    // caller gets a usable path for its error message.
    EXPECT_EQ(std::wstring(CreateFileName(ReadFolderTable, kReadSound, L"hit")), root_ + L"sound\\hit.wav");
    write(L"sound\\hit.wav", "RIFF");
    EXPECT_EQ(std::wstring(CreateFileName(ReadFolderTable, kReadSound, L"hit")), root_ + L"sound\\hit.wav");
    // Both files exist from here on, and .ogg wins.
    write(L"sound\\hit.ogg", "OggS");
    EXPECT_EQ(std::wstring(CreateFileName(ReadFolderTable, kReadSound, L"hit")), root_ + L"sound\\hit.ogg");
    // Pictures: ".png" first, ".jpg" otherwise, also when the picture is a language variant.
    write(L"lang_en-US\\bmp\\title.jpg", "jpeg");
    std::wstring picture = CreateFileName(ReadFolderTable, kReadBitmap, L"title");
    EXPECT_EQ(resolved(picture.c_str()), root_ + L"lang_en-US\\bmp\\title.jpg");
}

TEST_F(FolderNames, BufferFormsReportTheirFailures)
{
    wchar_t buffer[600];
    EXPECT_EQ(CreateFileName(nullptr, 10, ReadFolderTable, kReadData, L"a"), E_INVALIDARG);
    EXPECT_EQ(CreateFileName(buffer, 0, ReadFolderTable, kReadData, L"a"), static_cast<HRESULT>(0x8007007A));
    // Starts non-empty so that the check below proves the failing call cleared the buffer.
    buffer[0] = L'x';
    // Drops earlier lines, so the check that an unknown id logs nothing sees this call alone.
    log_.clear();
    EXPECT_EQ(CreateFileName(buffer, 600, ReadFolderTable, 99, L"a"), static_cast<HRESULT>(0x8007054F));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(log_lines().empty());
    EXPECT_STREQ(CreateFileName(ReadFolderTable, 99, L"a"), L"");
    // Room for the root and a few more characters, but not for the marker and name. The buffer is
    // emptied instead of holding a cut path that might name another file, and this failure is
    // logged.
    EXPECT_EQ(CreateFileName(buffer, root_.size() + 5, ReadFolderTable, kReadData, L"a"),
              static_cast<HRESULT>(0x8007007A));
    EXPECT_EQ(buffer[0], 0);
    EXPECT_TRUE(logged(L"error: CreateFileName: 8007007a "));
    ASSERT_EQ(CreateFileName(buffer, 600, ReadFolderTable, kReadScript, L"trial"), S_OK);
    EXPECT_EQ(std::wstring(buffer), root_ + L"@LOCALIZAE_POINT@|\\script\\trial.lua");
}

TEST_F(FolderNames, WriteFoldersLiveUnderTheUsersDocuments)
{
    // Asks the shell for the folder, so the expected paths follow the account that runs the tests.
    wchar_t documents[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents), S_OK);
    const std::wstring docs = documents;
    // This id goes straight below the documents folder, while kWriteSave goes below the subfolder
    // that use_folder registered. Numbers are padded to three digits: 3 gives save003.dat and 12
    // gives save012.dat.
    EXPECT_EQ(std::wstring(CreateWriteFileName(WriteFolderTable, kWriteSaveDocuments, 3)), docs + L"\\save\\save003.dat");
    EXPECT_EQ(std::wstring(CreateWriteFileName(WriteFolderTable, kWriteSave, 12)),
              docs + L"\\QuillaneWorks\\marovel_4_trial\\save\\save012.dat");
    EXPECT_EQ(std::wstring(CreateWriteFileName(WriteFolderTable, kWriteUser, L"marovel_4.log")),
              docs + L"\\QuillaneWorks\\marovel_4_trial\\marovel_4.log");
    // This id takes two names, a folder and a file, and adds .tmp.
    std::wstring temp = CreateWriteFileName(WriteFolderTable, kWriteTemporary, L"dir", L"name");
    EXPECT_EQ(temp, GetWriteBaseFolder(2) + L"dir\\name.tmp");
    std::wstring common = GetCommonFolder();
    EXPECT_NE(common.find(L"\\QuillaneWorks\\Common"), std::wstring::npos);
    EXPECT_TRUE(GetFileAttributesW(common.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FolderNames, CandidateOrderForTheCurrentLanguage)
{
    // Each row adds a better variant; the resolver must pick the newest row's file.
    struct Step {
        const wchar_t* file;
        const wchar_t* language;
    };
    // Lowest rank first. An adult variant without a language beats a language variant that is not
    // adult. Earlier files stay on disk, so each round also proves that the new file outranks
    // them.
    const Step en_steps[] = {
        {L"data\\a.dat", L"lang_en-US"},
        {L"lang_en-US\\data\\a.dat", L"lang_en-US"},
        {L"ADULT\\data\\a.dat", L"lang_en-US"},
        {L"lang_en-US\\ADULT\\data\\a.dat", L"lang_en-US"},
    };
    const std::wstring path = root_ + L"@LOCALIZAE_POINT@|\\data\\a.dat";
    for (const Step& s : en_steps) {
        write(s.file, "x");
        bool found = false;
        EXPECT_EQ(resolved(path.c_str(), &found), root_ + s.file);
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(std::wstring(GetLanguageAdultFolder()), L"lang_en-US\\ADULT");
    // English is itself the fallback, so under English there is no further folder to try.
    EXPECT_EQ(GetFallbackLanguageFolder(), nullptr);
    EXPECT_EQ(GetFallbackAdultFolder(), nullptr);
}

TEST_F(FolderNames, OtherLanguagesFallBackToEnglish)
{
    // The writes below go from the lowest rank to the highest. Best first, the order is: ja adult,
    // plain adult, en adult, ja, plain, en.
    set_language(L"lang_ja-JP");
    const std::wstring path = root_ + L"@LOCALIZAE_POINT@|\\data\\b.dat";
    write(L"lang_en-US\\data\\b.dat", "en");
    EXPECT_EQ(resolved(path.c_str()), root_ + L"lang_en-US\\data\\b.dat");
    // The plain file beats the English variant, which serves only when neither a Japanese nor a
    // plain file exists.
    write(L"data\\b.dat", "plain");
    EXPECT_EQ(resolved(path.c_str()), root_ + L"data\\b.dat");
    write(L"lang_ja-JP\\data\\b.dat", "ja");
    EXPECT_EQ(resolved(path.c_str()), root_ + L"lang_ja-JP\\data\\b.dat");
    // Any adult variant outranks the ordinary ones, so even the English fallback beats the
    // Japanese file here.
    write(L"lang_en-US\\ADULT\\data\\b.dat", "en adult");
    EXPECT_EQ(resolved(path.c_str()), root_ + L"lang_en-US\\ADULT\\data\\b.dat");
    write(L"ADULT\\data\\b.dat", "adult");
    EXPECT_EQ(resolved(path.c_str()), root_ + L"ADULT\\data\\b.dat");
    write(L"lang_ja-JP\\ADULT\\data\\b.dat", "ja adult");
    EXPECT_EQ(resolved(path.c_str()), root_ + L"lang_ja-JP\\ADULT\\data\\b.dat");
    EXPECT_STREQ(GetFallbackLanguageFolder(), L"lang_en-US");
    EXPECT_STREQ(GetFallbackAdultFolder(), L"lang_en-US\\ADULT");
}

TEST_F(FolderNames, PathsWithoutMarkerAreLeftAlone)
{
    std::unique_ptr<wchar_t[]> owned(new wchar_t[8]{L'p', L'l', L'a', L'i', L'n', 0});
    // Taken before the move, which leaves owned empty. The same address must come back as text and
    // storage, showing that ownership passed through without a copy.
    const wchar_t* text = owned.get();
    LocalizedPath p = ResolveLocalizedName(nullptr, nullptr, std::move(owned));
    EXPECT_EQ(p.text, text);
    EXPECT_EQ(p.storage.get(), text);
    // With neither a path nor storage the text is null, so callers have to check it.
    EXPECT_EQ(ResolveLocalizedName(nullptr, nullptr).text, nullptr);
}

TEST_F(FolderNames, ProbeTellsLooseFilesFromMissingOnes)
{
    write(L"data\\loose.dat", "12345");
    file_info info;
    // A relative path is looked up below the program folder, and info.name receives the full path.
    EXPECT_EQ(ProbeFile(L"data\\loose.dat", &info), 1);
    EXPECT_EQ(info.name, root_ + L"data\\loose.dat");
    EXPECT_EQ(info.size, 5u);
    EXPECT_EQ(ProbeFile((root_ + L"data\\loose.dat").c_str(), nullptr), 1);
    EXPECT_EQ(ProbeFile(L"data\\missing.dat", nullptr), 0);
    // The folder exists on disk, but a directory does not count as a file.
    EXPECT_EQ(ProbeFile(L"data", nullptr), 0);
    // Takes the path with its marker and resolves it itself.
    EXPECT_TRUE(FileExistsResolved((root_ + L"@LOCALIZAE_POINT@|\\data\\loose.dat").c_str()));
    EXPECT_FALSE(FileExistsResolved((root_ + L"@LOCALIZAE_POINT@|\\data\\none.dat").c_str()));
}

TEST_F(FolderNames, FindLocalizedDataFileSearchesTheVariants)
{
    wchar_t buffer[1024];
    EXPECT_EQ(FindLocalizedDataFile(nullptr, 10, L"x"), E_INVALIDARG);
    EXPECT_EQ(FindLocalizedDataFile(buffer, 10, nullptr), E_INVALIDARG);
    EXPECT_EQ(FindLocalizedDataFile(buffer, 0, L"x"), static_cast<HRESULT>(0x8007007A));
    // S_FALSE means no variant was found; the buffer still receives the full plain path. Code that
    // tests with SUCCEEDED would treat this as a hit.
    EXPECT_EQ(FindLocalizedDataFile(buffer, 1024, L"script\\none.lua"), S_FALSE);
    EXPECT_EQ(std::wstring(buffer), root_ + L"script\\none.lua");

    // The language folder may sit beside the file or at the top of the program folder. Once both
    // exist, the top one wins.
    write(L"script\\lang_en-US\\s.lua", "inner");
    ASSERT_EQ(FindLocalizedDataFile(buffer, 1024, L"script\\s.lua"), S_OK);
    // A found path starts with the root in lower-key form, unlike the S_FALSE case above, which
    // keeps the root as given.
    EXPECT_EQ(std::wstring(buffer), files_local::lower_key(root_.c_str(), root_.size()) + L"script\\lang_en-US\\s.lua");
    write(L"lang_en-US\\script\\s.lua", "outer");
    ASSERT_EQ(FindLocalizedDataFile(buffer, 1024, L"script\\s.lua"), S_OK);
    EXPECT_EQ(std::wstring(buffer), files_local::lower_key(root_.c_str(), root_.size()) + L"lang_en-US\\script\\s.lua");
    // A path that already names a language folder is not searched again.
    EXPECT_EQ(FindLocalizedDataFile(buffer, 1024, L"lang_en-US\\script\\t.lua"), S_FALSE);
    // A path outside the program folder is handed back unchanged.
    EXPECT_EQ(FindLocalizedDataFile(buffer, 1024, L"C:\\elsewhere\\s.lua"), S_FALSE);
    EXPECT_EQ(std::wstring(buffer), L"C:\\elsewhere\\s.lua");
    EXPECT_EQ(FindLocalizedDataFile(buffer, 5, L"script\\s.lua"), static_cast<HRESULT>(0x8007007A));
}

TEST_F(FolderNames, APathSplitsAtTheProgramFolder)
{
    EXPECT_EQ(SplitProgramRelativePath(nullptr).status, E_INVALIDARG);
    // A relative path is taken below the program folder.
    ProgramRelativePath inside = SplitProgramRelativePath(L"data\\a.dat");
    EXPECT_EQ(inside.status, S_OK);
    EXPECT_EQ(inside.full, root_ + L"data\\a.dat");
    ASSERT_NE(inside.relative, nullptr);
    EXPECT_STREQ(inside.relative, L"data\\a.dat");
    // A full path below the program folder, in any letter case, gives its part below it.
    std::wstring shouted = root_;
    for (wchar_t& c : shouted) c = static_cast<wchar_t>(towupper(c));
    // The folder is compared without regard to case, but the part below it keeps the caller's
    // spelling, here "Script".
    ProgramRelativePath full = SplitProgramRelativePath((shouted + L"Script\\s.lua").c_str());
    EXPECT_EQ(full.status, S_OK);
    ASSERT_NE(full.relative, nullptr);
    EXPECT_STREQ(full.relative, L"Script\\s.lua");
    // A full path elsewhere has no part below the folder.
    ProgramRelativePath elsewhere = SplitProgramRelativePath(L"C:\\elsewhere\\s.lua");
    // S_FALSE passes SUCCEEDED, so relative has to be checked for null before use.
    EXPECT_EQ(elsewhere.status, S_FALSE);
    EXPECT_EQ(elsewhere.relative, nullptr);
    EXPECT_EQ(elsewhere.full, L"C:\\elsewhere\\s.lua");
}

TEST_F(FolderNames, FileUrls)
{
    wchar_t buffer[256];
    EXPECT_EQ(MakeFileUrl(buffer, 256, L"C:\\Games\\doc\\index.html", -1, false), 31u);
    EXPECT_STREQ(buffer, L"file:///C:/Games/doc/index.html");
    // With true, special characters are escaped. An unescaped # would start a fragment and cut the
    // file name off.
    EXPECT_GT(MakeFileUrl(buffer, 256, L"C:\\My Games\\a#b.html", -1, true), 0u);
    EXPECT_STREQ(buffer, L"file:///C:/My%20Games/a%23b.html");
    EXPECT_EQ(MakeFileUrl(buffer, 8, L"C:\\", -1, false), 0u);
    EXPECT_EQ(MakeFileUrl(buffer, 12, L"C:\\long\\path", -1, false), 0u);
}

TEST_F(FolderNames, NarrowNames)
{
    EXPECT_EQ(std::wstring(create_file_name_narrow(kReadSprite, "cursor")),
              root_ + L"@LOCALIZAE_POINT@|\\sprite\\cursor.spr");
    wchar_t buffer[514];
    EXPECT_EQ(MultiByteToWideBuf(CP_UTF8, buffer, nullptr), 0);
    // The count leaves out the terminator, though the buffer is terminated.
    EXPECT_EQ(MultiByteToWideBuf(CP_UTF8, buffer, "abc"), 3);
    EXPECT_STREQ(buffer, L"abc");
}

} // namespace
