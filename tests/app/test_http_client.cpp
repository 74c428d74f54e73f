#include "tests/app/loopback_server.h"

#include "app/online/http_client.h"
#include "app/online/info_server.h"
#include "foundation/settings/registry_settings.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <filesystem>

using marovel::test::LoopbackServer;

namespace {

std::string body_of(const std::string& request)
{
    size_t at = request.find("\r\n\r\n");
    return at == std::string::npos ? std::string() : request.substr(at + 4);
}

std::string fetch(http_client& client, const std::string& url)
{
    char buffer[4097];
    std::uint32_t count = 0;
    if (!client.open_url(url.c_str()) || !client.read(buffer, 4096, &count, false))
        return "<failed>";
    return std::string(buffer, count);
}

} // namespace

TEST(HttpClient, GetReadsTheWholeAnswer)
{
    LoopbackServer server(2, [](const std::string&) { return LoopbackServer::ok("hello"); });
    http_client client;
    ASSERT_TRUE(client.online());
    EXPECT_EQ(fetch(client, server.url("/page?x=1")), "hello");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw.rfind("GET /page?x=1 HTTP/1.1\r\n", 0), 0u) << requests[0].raw;
    EXPECT_EQ(requests[0].raw.find("User-Agent"), std::string::npos);
    EXPECT_EQ(fetch(client, server.url("/empty")), "hello");
    client.close();
    EXPECT_FALSE(client.open_url(server.url().c_str()));  // closed: no root handle
}

TEST(HttpClient, ServerThatClosesEarly)
{
    LoopbackServer server(1, [](const std::string&) { return std::string(); });
    http_client client;
    std::string answer = fetch(client, server.url("/gone"));
    EXPECT_TRUE(answer == "<failed>" || answer.empty()) << answer;
}

TEST(HttpClient, PostUrlEncoded)
{
    LoopbackServer server(2, [](const std::string&) { return LoopbackServer::ok("done"); });
    http_client client;
    http_form form;
    form.fields = {{"title", "a b&c"}, {"n", "1"}};
    ASSERT_TRUE(client.http_send_request(server.url("/post.php?q=2").c_str(), form));
    char buffer[64];
    std::uint32_t count = 0;
    ASSERT_TRUE(client.read(buffer, sizeof buffer, &count, false));
    EXPECT_EQ(std::string(buffer, count), "done");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].raw.rfind("POST /post.php?q=2 HTTP/1.1\r\n", 0), 0u) << requests[0].raw;
    EXPECT_NE(requests[0].raw.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_NE(requests[0].raw.find("Accept-Language: ja-JP"), std::string::npos);
    EXPECT_EQ(body_of(requests[0].raw), "title=a%20b%26c&n=1");
}

TEST(HttpClient, PostWithoutFieldsAndTooLongBodies)
{
    LoopbackServer server(1, [](const std::string&) { return LoopbackServer::ok("ok"); });
    {
        http_client client;
        EXPECT_TRUE(client.http_send_request(server.url("/empty").c_str(), http_form{}));
    }
    std::string big(2100, 'x');
    http_form form;
    form.fields = {{"big", big.c_str()}};
    http_client client;
    EXPECT_FALSE(client.http_send_request(server.url("/big").c_str(), form));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(body_of(requests[0].raw), "");
}

TEST(HttpClient, MultipartSendsFilesFirstUnderTheirBaseNames)
{
    std::wstring folder = marovel::test::scratch_folder(L"http_upload");
    {
        std::ofstream out(std::filesystem::path(folder + L"\\shot.bmp"), std::ios::binary);
        out << "BMDATA";
    }
    std::string path = std::filesystem::path(folder + L"\\shot.bmp").string();
    LoopbackServer server(1, [](const std::string&) { return LoopbackServer::ok("uploaded"); });
    const char memory[] = "MEM";
    http_form form;
    form.fields = {{"title", "My Shot"}};
    form.files = {{"image", path.c_str(), 0}, {"thumb", memory, 3}};
    http_client client;
    ASSERT_TRUE(client.http_send_request(server.url("/ss_upload.php").c_str(), form));
    char buffer[64];
    std::uint32_t count = 0;
    ASSERT_TRUE(client.read(buffer, sizeof buffer, &count, false));
    EXPECT_EQ(std::string(buffer, count), "uploaded");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0].raw;
    size_t at = request.find("boundary=");
    ASSERT_NE(at, std::string::npos);
    std::string boundary = request.substr(at + 9, 39);
    EXPECT_EQ(boundary.substr(0, 27), std::string(27, '-'));
    std::string body = body_of(request);
    std::string expected = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"image\"; filename=\"shot.bmp\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\nBMDATA\r\n"
                           "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"thumb\"; filename=\"thumb\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\nMEM\r\n"
                           "--" + boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nMy Shot\r\n"
                           "--" + boundary + "--\r\n";
    EXPECT_EQ(body, expected);
    EXPECT_EQ(request.find(path), std::string::npos);  // the local path stays home
}

TEST(HttpClient, MultipartWithAMissingFileSendsNothing)
{
    LoopbackServer server(1, [](const std::string&) { return LoopbackServer::ok("no"); });
    http_form form;
    form.files = {{"image", "Z:\\no\\such\\file.bmp", 0}};
    http_client client;
    EXPECT_FALSE(client.http_send_request(server.url("/ss_upload.php").c_str(), form));
    client.close();
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpEncoders, UrlAndBase64)
{
    EXPECT_EQ(url_encode("a b&c"), "a%20b%26c");
    EXPECT_EQ(url_encode("\xE9"), "%E9");
    EXPECT_EQ(url_encode("~-_.!"), "~-_.!");
    char out[8];
    EXPECT_STREQ(url_encode("a b c", out, 5), "a%20");
    EXPECT_EQ(base64_encode("abc", 3, false), "YWJj");
    EXPECT_EQ(base64_encode("a", 1, false), "YQ==");
    EXPECT_EQ(base64_encode("ab", 2, false), "YWI=");
    std::string input(57, 'x');
    std::string encoded = base64_encode(input.data(), input.size(), false);
    EXPECT_EQ(encoded.size(), 78u);
    EXPECT_EQ(encoded.substr(76), "\r\n");
    EXPECT_EQ(encoded.find('='), std::string::npos);
    const unsigned char plus_slash[] = {0xFB, 0xFF};
    EXPECT_EQ(base64_encode(plus_slash, 2, true), "%2b%2f8=");
    // Into the caller's buffer: the same text.
    char buffer[128];
    EXPECT_STREQ(base64_encode(input.data(), input.size(), buffer, false), encoded.c_str());
    EXPECT_STREQ(base64_encode(plus_slash, 2, buffer, true), "%2b%2f8=");
}

TEST(InfoServer, QueryAndRequestsThroughTheLoopbackServer)
{
    char query[512];
    EXPECT_STREQ(build_server_query(query), "product=marovel_4&type=trial&major=0&minor=0&revision=0&locale=en-US");
    std::uint32_t saved = 0;
    bool had = RegReadDword(L"main", L"ConnectNetwork", &saved);

    LoopbackServer server(2, [](const std::string& request) {
        return LoopbackServer::ok(request.find("POST") == 0 ? "stored" : std::string(4096, 'z'));
    });
    SetInfoServerBaseUrlForTesting(server.url("/").c_str());
    char response[kInfoResponseBytes];
    RegWriteDword(L"main", L"ConnectNetwork", 0);
    EXPECT_FALSE(request_info_server("news.php", nullptr, response));
    RegWriteDword(L"main", L"ConnectNetwork", 1);
    ASSERT_TRUE(request_info_server("news.php", "page=2", response));
    EXPECT_EQ(std::strlen(response), 4096u);
    http_form form;
    form.fields = {{"title", "t"}};
    char upload[kUploadResponseBytes];
    ASSERT_TRUE(upload_to_info_server(form, upload));
    EXPECT_STREQ(upload, "stored");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].raw.rfind("GET /marovel_4/news.php?product=marovel_4&type=trial&major=0&minor=0&revision=0"
                                "&locale=en-US&page=2 HTTP/1.1",
                                0),
              0u)
        << requests[0].raw;
    // The upload script sits beside the product's folder; the client resolves the "..".
    EXPECT_EQ(requests[1].raw.rfind("POST /ss_upload.php?product=marovel_4&", 0), 0u) << requests[1].raw;
    EXPECT_EQ(body_of(requests[1].raw), "title=t");

    SetInfoServerBaseUrlForTesting(nullptr);
    if (had)
        RegWriteDword(L"main", L"ConnectNetwork", saved);
    else
        RegDeleteSetting(L"main", L"ConnectNetwork");
}

TEST(HttpClient, AClientMadeForAServerTalksToThatServerOnly)
{
    LoopbackServer server(2, [](const std::string& request) {
        return request.rfind("GET /missing", 0) == 0 ? "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"
                                                     : LoopbackServer::ok("answer");
    });
    http_client session(server.url(L"/update/"));
    ASSERT_TRUE(session.online());
    std::string answer;
    ASSERT_TRUE(session.get(server.url(L"/update/?q=1")));
    ASSERT_TRUE(session.read_all(answer, 4096));
    EXPECT_EQ(answer, "answer");
    // Only status 200 counts.
    EXPECT_FALSE(session.get(server.url(L"/missing")));
    // Another host, port or scheme is refused before anything is sent.
    const std::wstring port = std::to_wstring(server.port());
    EXPECT_FALSE(session.get(L"http://localhost:" + port + L"/update/"));
    EXPECT_FALSE(session.get(L"http://127.0.0.1:1/update/"));
    EXPECT_FALSE(session.open_url("http://localhost:1/"));
    EXPECT_FALSE(session.connect("localhost", server.port(), nullptr, nullptr));
    ASSERT_EQ(server.requests().size(), 2u);
}

TEST(HttpClient, APlainClientHasNoServerRequests)
{
    http_client client;
    EXPECT_FALSE(client.get(L"http://127.0.0.1:1/"));
    std::string answer;
    EXPECT_FALSE(client.read_all(answer, 16));
}
