// The update check against a server on 127.0.0.1: the answer is parsed, the files are
// downloaded into the cache folder, and an updater without the maker's signature is refused.
#include "app/dialogs/settings_dialog.h"
#include "app/online/update_check.h"

#include "foundation/settings/registry_settings.h"
#include "tests/app/loopback_server.h"
#include "tests/support/test_paths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs the update check over HTTP against a loopback server, with message boxes replaced by a
// handler that records each text and answers at once. The fixture points the check's URL, cache
// folder and handler at itself before a test and resets them afterwards. A test sets the server's
// answer, runs the check, then looks at the cached files, the recorded messages and the requests
// received. The signature test works on local files alone.
std::string read_file(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies each wide character into one char, which is right only for ASCII text such as the
// loopback URLs passed here.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

class UpdateCheck : public testing::Test {
protected:
    void SetUp() override
    {
        HMODULE resources = marovel::test::program_resources();
        ASSERT_NE(resources, nullptr);
        SetDialogResourceModule(resources);
        ASSERT_NE(server_.port(), 0);
        cache_ = marovel::test::scratch_folder(L"online_update_cache");
        SetUpdateServerUrl(server_.url(L"/update/"));
        SetUpdateCacheFolder(cache_);
        // A question gets Yes and a plain notice OK, so the check runs on without a real box
        // waiting for a click.
        SetUpdateMessageHandler([this](HWND, const wchar_t* text, const wchar_t*, UINT style) {
            messages_.push_back(text);
            return (style & MB_YESNO) ? IDYES : IDOK;
        });
        RegDeleteSetting(L"main", L"ConnectNetwork");
        server_.set_answer("/files/data.bin", std::string(5000, 'd'));
        server_.set_answer("/files/setup.exe", "MZ this updater carries no signature");
    }
    void TearDown() override
    {
        SetUpdateServerUrl(L"");
        SetUpdateCacheFolder(L"");
        // The handler captured this, so it must be gone before the fixture is destroyed.
        SetUpdateMessageHandler(nullptr);
        RegDeleteSetting(L"main", L"ConnectNetwork");
    }
    std::string answer_with_files(const std::string& host)
    {
        return "101\nname=Marovel Update\nmajor=1\nminor=2\nrevision=2\nfile=" + host +
               "/files/data.bin\nfile=" + host + "/files/setup.exe\nexec=" + host + "/files/setup.exe\n";
    }

    marovel::test::LoopbackServer server_;
    std::wstring cache_;
    std::vector<std::wstring> messages_;
};

TEST_F(UpdateCheck, DownloadsTheFilesAndRefusesAnUnsignedUpdater)
{
    server_.set_answer("/update/", answer_with_files(narrow(server_.url(L""))));
    EXPECT_TRUE(QueryUpdate());
    EXPECT_EQ(CheckForUpdate(nullptr), 0);
    EXPECT_EQ(read_file(cache_ + L"\\data.bin"), std::string(5000, 'd'));
    EXPECT_EQ(read_file(cache_ + L"\\setup.exe"), "MZ this updater carries no signature");
    ASSERT_EQ(messages_.size(), 2u);
    // major=1, minor=2 and revision=2 show as 1.02b: the minor number padded to two digits, the
    // revision as a letter.
    EXPECT_NE(messages_[0].find(L"Marovel Update ver.1.02b"), std::wstring::npos) << messages_[0];
    EXPECT_NE(messages_[1].find(L"not signed"), std::wstring::npos) << messages_[1];
    const auto requests = server_.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].path.find("product=marovel_4&type=trial"), std::string::npos);
}

TEST_F(UpdateCheck, NoUpdateAsksNothing)
{
    // 1010 begins with 101 but must not pass for it, and an empty answer counts as no update.
    for (const char* status : {"100\n", "102\nname=x\n", "", "1010\n"}) {
        server_.set_answer("/update/", status);
        EXPECT_FALSE(QueryUpdate()) << status;
        EXPECT_EQ(CheckForUpdate(nullptr), 0);
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(UpdateCheck, FilesOnAnotherHostAreNotDownloaded)
{
    // Same port, and localhost normally leads to this same server, so a download that was wrongly
    // let through would show up in its request list.
    const std::string other = "http://localhost:" + std::to_string(server_.port());
    server_.set_answer("/update/", answer_with_files(other));
    EXPECT_EQ(CheckForUpdate(nullptr), 0);
    EXPECT_EQ(GetFileAttributesW((cache_ + L"\\data.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    for (const auto& request : server_.requests())
        EXPECT_EQ(request.path.find("/files/"), std::string::npos) << request.path;
}

TEST_F(UpdateCheck, NothingReachesTheServerWithoutConnectNetwork)
{
    // A full update is on offer, so the silence below comes from the setting alone.
    server_.set_answer("/update/", answer_with_files(narrow(server_.url(L""))));
    ASSERT_TRUE(RegWriteDword(L"main", L"ConnectNetwork", 0));
    EXPECT_FALSE(QueryUpdate());
    EXPECT_EQ(CheckForUpdate(nullptr), 0);
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(UpdateCheck, AnUnsignedFileFailsTheSignatureCheck)
{
    const std::wstring path = cache_ + L"\\plain.exe";
    // The temporary stream closes the file at the end of this statement, before the check opens
    // it.
    std::ofstream(std::filesystem::path(path), std::ios::binary) << "MZ";
    EXPECT_FALSE(VerifyUpdaterSignature(path, L"QuillaneWorks"));
    EXPECT_FALSE(VerifyUpdaterSignature(cache_ + L"\\missing.exe", L"QuillaneWorks"));
}

} // namespace
