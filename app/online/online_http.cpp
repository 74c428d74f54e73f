// Requests to the game's own servers.
#include "app/online/online_http_local.h"

#include "app/online/update_answer.h"

#include <algorithm>
#include <cstdlib>

namespace online_local {
namespace {
// In milliseconds, applied separately to connecting, sending and receiving, so a whole request can
// take longer than ten seconds.
constexpr DWORD kTimeout = 10000;
// Without automatic redirects a 3xx answer reaches check_status and fails there. Following it
// would lead to an address that IsAllowedUpdateUrl has not examined.
constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT |
                                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
} // namespace

HttpSession::HttpSession(const std::wstring& server_url) : server_url_(server_url)
{
    // The loopback server of a test is reached directly, never through a configured proxy.
    UrlParts parts;
    const bool loopback = SplitUrl(server_url, parts) && parts.host == L"127.0.0.1";
    root_ = InternetOpenW(L"marovel_4", loopback ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                          nullptr, 0);
    // Handles opened from the root take over its timeouts, so they are set once, before any
    // request. Without a root, open and post return false.
    if (root_) {
        DWORD timeout = kTimeout;
        InternetSetOptionW(root_, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionW(root_, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionW(root_, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
    }
}

HttpSession::~HttpSession()
{
    close_request();
    if (root_)
        InternetCloseHandle(root_);
}

// Closes the request before the connection it was made on. Clearing both handles makes a repeated
// call harmless.
void HttpSession::close_request()
{
    if (request_)
        InternetCloseHandle(request_);
    if (connection_)
        InternetCloseHandle(connection_);
    request_ = nullptr;
    connection_ = nullptr;
}

bool HttpSession::check_status()
{
    // With the number flag WinINet writes a DWORD instead of text. An unreadable status is treated
    // like a wrong one, and the request is closed so that nobody reads an error page as an answer.
    DWORD status = 0, size = sizeof status;
    if (!HttpQueryInfoW(request_, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
        status != 200) {
        close_request();
        return false;
    }
    return true;
}

bool HttpSession::open(const std::wstring& url)
{
    // Closed before the checks, so a refused address does not leave the previous answer readable.
    close_request();
    if (!root_ || !IsAllowedUpdateUrl(server_url_, url))
        return false;
    DWORD flags = kRequestFlags;
    if (url.compare(0, 8, L"https://") == 0)
        flags |= INTERNET_FLAG_SECURE;
    request_ = InternetOpenUrlW(root_, url.c_str(), nullptr, 0, flags, 0);
    return request_ && check_status();
}

bool HttpSession::post(const std::wstring& url, const std::wstring& headers, const std::string& body)
{
    close_request();
    UrlParts parts;
    if (!root_ || !IsAllowedUpdateUrl(server_url_, url) || !SplitUrl(url, parts))
        return false;
    connection_ = InternetConnectW(root_, parts.host.c_str(), static_cast<INTERNET_PORT>(parts.port), nullptr, nullptr,
                                   INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection_)
        return false;
    DWORD flags = kRequestFlags;
    if (parts.scheme == L"https")
        flags |= INTERNET_FLAG_SECURE;
    // A request line needs a path, so an address that ends after its host asks for "/".
    const std::wstring path = parts.path.empty() ? L"/" : parts.path;
    request_ = HttpOpenRequestW(connection_, L"POST", path.c_str(), nullptr, nullptr, nullptr, flags, 0);
    // Headers are counted in characters and the body in bytes; with its length given, the body may
    // contain zero bytes, as uploaded files do.
    if (!request_ || !HttpSendRequestW(request_, headers.c_str(), static_cast<DWORD>(headers.size()),
                                       const_cast<char*>(body.data()), static_cast<DWORD>(body.size()))) {
        close_request();
        return false;
    }
    return check_status();
}

bool HttpSession::content_length(std::uint64_t& length)
{
    char buffer[128] = {};
    // One byte is held back for the terminator, which is set from the returned length.
    DWORD size = sizeof buffer - 1;
    if (!request_ || !HttpQueryInfoA(request_, HTTP_QUERY_CONTENT_LENGTH, buffer, &size, nullptr))
        return false;
    buffer[std::min<DWORD>(size, sizeof buffer - 1)] = 0;
    char* end = nullptr;
    length = std::strtoull(buffer, &end, 10);
    // No digits parsed means no usable length, so "0" succeeds with zero while blank text fails.
    return end != buffer;
}

bool HttpSession::read_all(std::string& out, std::size_t capacity)
{
    out.clear();
    char buffer[1024];
    for (;;) {
        DWORD read = 0;
        if (!request_ || !InternetReadFile(request_, buffer, sizeof buffer, &read))
            return false;
        // A successful read of zero bytes marks the end of the answer.
        if (read == 0)
            return true;
        // Checked before appending: with a capacity of 4096, 4095 bytes pass and one more fails.
        // After a failure, out may hold the part read so far.
        if (out.size() + read > capacity - 1)
            return false;
        out.append(buffer, read);
    }
}

} // namespace online_local
