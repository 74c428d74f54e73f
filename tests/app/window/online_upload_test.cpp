// The screenshot upload dialog against a server on 127.0.0.1: the rules are fetched and shown,
// the upload is one multipart form and the server's answer is shown to the player.
#include "app/dialogs/settings_dialog.h"
#include "app/online/info_server.h"
#include "app/online/screenshot_upload.h"
#include "locale/resource_ids.h"

#include "foundation/settings/registry_settings.h"
#include "tests/app/loopback_server.h"
#include "tests/support/test_paths.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Drives the real upload dialog from a timer while the call that opened it is still running.
// upload() stores the wanted input in two globals, starts the timer and opens the dialog; the
// callback then fills the fields, presses the send button and closes what is left. Message boxes
// go to a handler that keeps them as Box records, so a test can compare them and the server's
// recorded requests once upload() returns.
struct Box {
    std::wstring text, caption;
};

// Globals because a TIMERPROC takes no user pointer; upload() sets both before it starts the
// timer.
std::wstring g_title;
bool g_spoiler = false;

void CALLBACK fill_and_upload(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = FindWindowW(L"#32770", L"Upload Screenshot");
    if (!dialog)
        return;  // not shown yet: the timer comes again
    // Stopped before the click: the send below may pump messages, and another tick would then fill
    // and send a second time.
    KillTimer(nullptr, id);
    SetDlgItemTextW(dialog, IDC_UPLOAD_TITLE, g_title.c_str());
    CheckDlgButton(dialog, IDC_UPLOAD_SPOILER, g_spoiler ? BST_CHECKED : BST_UNCHECKED);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_UPLOAD_SEND, BN_CLICKED), 0);
    // A dialog left open after the click would keep OpenScreenshotUploadDialog from returning, and
    // the test would hang.
    if (IsWindow(dialog))
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

class ScreenshotUpload : public testing::Test {
protected:
    void SetUp() override
    {
        HMODULE resources = marovel::test::program_resources();
        ASSERT_NE(resources, nullptr);
        SetDialogResourceModule(resources);
        ASSERT_NE(server_.port(), 0);
        SetInfoServerBaseUrlForTesting(server_.url("/game/").c_str());
        SetUploadMessageHandler([this](HWND, const wchar_t* text, const wchar_t* caption, UINT style) {
            boxes_.push_back({text, caption});
            return (style & MB_YESNO) ? IDYES : IDOK;
        });
        // Remembers whether the value existed as well as its number, so TearDown can put it back
        // or delete it again.
        had_network_ = RegReadDword(L"main", L"ConnectNetwork", &network_);
        RegWriteDword(L"main", L"ConnectNetwork", 1);
        shot_ = marovel::test::scratch_folder(L"online_upload") + L"\\shot.bmp";
        std::ofstream(std::filesystem::path(shot_), std::ios::binary) << "BM picture bytes";
        server_.set_answer("/game/ss_regulation.php", "*Be kind.");
        // The box shows what lies between the number and the line end, so the second line must not
        // appear.
        server_.set_answer("/game/ss_upload.php", "100 Thank you for posting\r\nmore");
    }
    void TearDown() override
    {
        SetInfoServerBaseUrlForTesting(nullptr);
        SetUploadMessageHandler(nullptr);
        if (had_network_)
            RegWriteDword(L"main", L"ConnectNetwork", network_);
        else
            RegDeleteSetting(L"main", L"ConnectNetwork");
    }
    void upload(const std::wstring& title, bool spoiler)
    {
        g_title = title;
        g_spoiler = spoiler;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, fill_and_upload);
        OpenScreenshotUploadDialog(nullptr, shot_);
        // When no dialog appeared the callback never stopped its timer; left running, it could act
        // on a later test's dialog.
        KillTimer(nullptr, timer);
    }

    marovel::test::LoopbackServer server_;
    std::wstring shot_;
    bool had_network_ = false;
    std::uint32_t network_ = 0;
    std::vector<Box> boxes_;
};

TEST_F(ScreenshotUpload, PostsTheMultipartForm)
{
    upload(L"My title", false);
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[1].method, "POST");
    // Both beside the product's folder, with the standard query of the information requests.
    char query[512];
    const std::string standard = std::string("?") + build_server_query(query);
    EXPECT_NE(standard.find("major="), std::string::npos);
    EXPECT_NE(standard.find("&locale="), std::string::npos);
    EXPECT_EQ(requests[0].path, "/game/ss_regulation.php" + standard);
    EXPECT_EQ(requests[1].path, "/game/ss_upload.php" + standard);
    EXPECT_NE(requests[1].headers.find("multipart/form-data; boundary="), std::string::npos);
    const std::string& body = requests[1].body;
    const auto file = body.find("name=\"ss\"; filename=\"shot.bmp\"");
    const auto comment = body.find("name=\"comment\"\r\n\r\nMy title\r\n");
    // 0 stands for the unticked spoiler box. The blank line ends the part's headers, so the match
    // covers the whole value.
    const auto secret = body.find("name=\"secret\"\r\n\r\n0\r\n");
    ASSERT_NE(file, std::string::npos);
    ASSERT_NE(comment, std::string::npos);
    ASSERT_NE(secret, std::string::npos);
    EXPECT_LT(file, comment);
    EXPECT_LT(comment, secret);
    EXPECT_NE(body.find("BM picture bytes"), std::string::npos);
    ASSERT_EQ(boxes_.size(), 2u);  // the confirmation, then the server's answer
    EXPECT_NE(boxes_[0].text.find(L"Contains Spoilers: No"), std::wstring::npos);
    EXPECT_EQ(boxes_[1].text, L"Thank you for posting");
    EXPECT_EQ(boxes_[1].caption, L"Information");
}

TEST_F(ScreenshotUpload, ServerAnswersAreShown)
{
    struct Case {
        const char* answer;
        const wchar_t* text;
        const wchar_t* caption;
    };
    // 200 gives its text under an Error caption, and an empty answer gives Error for both. A null
    // text leaves the wording open: it only has to be non-empty.
    const Case cases[] = {
        {"200 Too many posts\r\n", L"Too many posts", L"Error"},
        {"", L"Error", L"Error"},
        {"50 odd", nullptr, L"Error"},  // the connection failure notice
    };
    for (const Case& c : cases) {
        // The fixture lives through the whole loop, and index 1 is the server's answer only when
        // the list starts empty.
        boxes_.clear();
        server_.set_answer("/game/ss_upload.php", c.answer);
        upload(L"t", true);
        ASSERT_EQ(boxes_.size(), 2u) << c.answer;
        if (c.text)
            EXPECT_EQ(boxes_[1].text, c.text);
        else
            EXPECT_FALSE(boxes_[1].text.empty());
        EXPECT_EQ(boxes_[1].caption, c.caption);
    }
}

TEST_F(ScreenshotUpload, RulesWithoutAStarAreAnErrorAndNothingIsPosted)
{
    server_.set_answer("/game/ss_regulation.php", "Under maintenance");
    upload(L"t", false);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"Under maintenance");
    // Fetching the rules is itself a request, so the check is on the method: a POST would be the
    // upload.
    for (const auto& r : server_.requests())
        EXPECT_EQ(r.method, "GET");
}

} // namespace
