// The game's HTTP requests to its own servers over WinINet: only https (or http to the loopback
// host of a test), only to the host of the server the session was made for, no redirects, no
// cookies, bounded answers.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <string>

namespace online_local {

class HttpSession {
public:
    explicit HttpSession(const std::wstring& server_url);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    bool ok() const { return root_ != nullptr; }
    // GET; true on an answer with status 200.
    bool open(const std::wstring& url);
    // POST of a body with the extra headers given ("Content-Type: ...\r\n").
    bool post(const std::wstring& url, const std::wstring& headers, const std::string& body);
    bool content_length(std::uint64_t& length);
    // Reads the whole answer; more than capacity - 1 bytes is a failure.
    bool read_all(std::string& out, std::size_t capacity);
    HINTERNET request() const { return request_; }
    void close_request();

private:
    bool check_status();

    std::wstring server_url_;
    HINTERNET root_ = nullptr;
    HINTERNET connection_ = nullptr;
    HINTERNET request_ = nullptr;
};

} // namespace online_local
