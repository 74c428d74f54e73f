/*
 * Builds addresses for the information server and carries out one GET or one form POST per call,
 * each through a client of its own. Both requests take the same path: the network setting is
 * checked, the base address, product folder and identifying query are joined, and the answer is
 * read into the caller's buffer and terminated. The base address is the state shared between
 * threads, so a mutex guards the test override.
 */
#include "app/online/info_server.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "foundation/platform/program_facts.h"
#include "foundation/platform/thread_slot.h"
#include "foundation/settings/registry_settings.h"
#include "locale/language/localize_info.h"

namespace {

// The maker's information server, over https: the requests' client reaches this server only.
constexpr const char* kBaseUrl = "https://info.quillaneworks.jp/game/";
constexpr const char* kProductCode = "marovel_4";
constexpr const char* kEditionType = "trial";
constexpr std::size_t kQueryBytes = 512;

std::mutex g_url_lock;
std::string g_test_url;

// A setting that cannot be read counts as off, so no request goes out without an explicit non-zero
// value.
bool network_allowed()
{
    std::uint32_t connect = 0;
    return RegReadDword(L"main", L"ConnectNetwork", &connect) && connect != 0;
}

std::string query_url(const char* path)
{
    std::string url = InfoServerBaseUrl();
    if (path) {
        url += kProductCode;
        url += "/";
        url += path;
    }
    // The path may bring a query of its own: "a.php" is continued with "?product=...",
    // "a.php?id=3" with "&product=...".
    url += url.find('?') == std::string::npos ? "?" : "&";
    char query[kQueryBytes];
    url += build_server_query(query);
    return url;
}

// A client for the information server alone: https (http only on a test's loopback host), no
// redirects, no cookies, short timeouts.
std::wstring server_address()
{
    const std::string base = InfoServerBaseUrl();
    return std::wstring(base.begin(), base.end());
}

bool read_answer(http_client& client, char* response, std::uint32_t capacity)
{
    std::uint32_t count = 0;
    if (!client.read(response, capacity, &count, false))
        return false;
    // Callers pass one byte less than their buffer holds, so a full read still leaves room: 4096
    // bytes in a 4097-byte buffer put the zero at index 4096.
    response[count] = 0;
    return true;
}

} // namespace

const char* InfoServerBaseUrl()
{
    std::lock_guard<std::mutex> guard(g_url_lock);
    if (!g_test_url.empty()) {
        // The returned pointer outlives the lock, so each thread gets its own copy; it stays valid
        // until that thread asks again.
        static thread_slot<std::string>* copies = new thread_slot<std::string>;  // used until the process ends
        std::string& copy = copies->get();
        copy = g_test_url;
        return copy.c_str();
    }
    return kBaseUrl;
}

void SetInfoServerBaseUrlForTesting(const char* url)
{
    std::lock_guard<std::mutex> guard(g_url_lock);
    g_test_url = url ? url : "";
}

const char* build_server_query(char* buffer)
{
    static char shared[kQueryBytes];
    // The shared buffer is overwritten by the next call without a buffer, so threads working in
    // parallel must pass their own.
    char* out = buffer ? buffer : shared;
    unsigned major = 0, minor = 0, revision = 0;
    if (const VS_FIXEDFILEINFO* fixed = GetFileVersionFixedInfo()) {
        major = HIWORD(fixed->dwProductVersionMS);
        minor = LOWORD(fixed->dwProductVersionMS);
        revision = HIWORD(fixed->dwProductVersionLS);
    }
    int n = std::snprintf(out, kQueryBytes, "product=%s&type=%s&major=%u&minor=%u&revision=%u", kProductCode,
                          kEditionType, major, minor, revision);
    const std::string& tag = localize_info_instance().tag;
    // The tag starts on the first call's terminator, and the size shrinks by n to keep both writes
    // within the same 512 bytes.
    if (n > 0 && !tag.empty())
        std::snprintf(out + n, kQueryBytes - size_t(n), "&locale=%s", tag.c_str());
    return out;
}

bool request_info_server(const char* path, const char* extra, char* response)
{
    if (!response || !network_allowed())
        return false;
    std::string url = query_url(path);
    if (extra && *extra) {
        url += "&";
        url += extra;
    }
    http_client client(server_address());
    bool ok = client.open_url(url.c_str()) && read_answer(client, response, kInfoResponseBytes - 1);
    client.close();
    return ok;
}

bool upload_to_info_server(const http_form& form, char* response)
{
    if (!response || !network_allowed())
        return false;
    // The script lies beside the product folder, not in it, hence the step up.
    std::string url = query_url("../ss_upload.php");
    http_client client(server_address());
    bool ok = client.http_send_request(url.c_str(), form) && read_answer(client, response, kUploadResponseBytes - 1);
    client.close();
    return ok;
}
