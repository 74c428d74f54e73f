// The one small HTTP client of the shell, over WinINet: GETs of a URL, POSTs of a form
// (URL-encoded, or multipart with files), and reading the answer. Every request is synchronous on
// the calling thread; a client belongs to the thread that made it. Nothing is logged here:
// callers report failures.
//
// A plain client sends no user-agent and uses the system's proxy settings:
//   http_client client;
//   if (client.open_url(url) && client.read(buffer, 4096, &count, false)) ...
//   client.close();
//
// A client made for one of the game's own servers (the update server, the information server)
// talks to that server only: https (plain http only to the loopback host of a test, reached
// directly), the server's own scheme, host and port for every address, no redirects, no cookies,
// 10-second timeouts, and only answers with status 200 count:
//   http_client session(server_url);
//   if (session.get(url) && session.read_all(answer, 4096)) ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using internet_handle_t = void*;

struct http_form_field {
    const char* name;
    const char* value;
};

// Data in memory, or (size 0) a narrow path of a file to send.
struct http_form_file {
    const char* name;
    const void* data;
    std::uint32_t size;
};

struct http_form {
    std::vector<http_form_field> fields;
    std::vector<http_form_file> files;
};

class http_client {
public:
    http_client();
    explicit http_client(const std::wstring& server_url);
    ~http_client();
    http_client(const http_client&) = delete;
    http_client& operator=(const http_client&) = delete;

    void close();
    bool connect(const char* host, std::uint16_t port, const char* user, const char* password);
    bool open_url(const char* url);
    bool crack_url(const char* url);
    bool open_post_request(const char* object_name);
    // The response body of the current request. Without a buffer: whether data is available.
    // single: one read; otherwise polls until ten reads in a row deliver nothing.
    bool read(void* buffer, std::uint32_t capacity, std::uint32_t* count, bool single);
    bool http_send_request(const char* url, const http_form& form);

    bool online() const { return root_ != nullptr; }

    // Requests of a client made for a server. GET; true on an answer with status 200.
    bool get(const std::wstring& url);
    bool content_length(std::uint64_t& length);
    // Reads the whole answer; more than capacity - 1 bytes is a failure.
    bool read_all(std::string& out, std::size_t capacity);
    // The current request, for reading a long answer in pieces.
    internet_handle_t request() const { return request_; }
    void close_request();

private:
    bool allowed(const std::wstring& url) const;
    bool allowed(const char* url) const;
    bool status_ok();

    std::wstring server_url_;  // empty: a plain client
    internet_handle_t root_ = nullptr;
    internet_handle_t connection_ = nullptr;
    internet_handle_t request_ = nullptr;
    int scheme_number_ = 0;
    std::uint16_t port_ = 0;
    char scheme_[32] = {};
    char host_[256] = {};
    char user_[128] = {};
    char password_[128] = {};
    char path_[2048] = {};
    char extra_[1024] = {};
};

// A file part of a multipart form: its field name, the file name it is sent under, its bytes.
struct multipart_file {
    std::string name;
    std::string file_name;
    const void* data;
    std::size_t size;
};
// The multipart/form-data body: every file part first, then the text fields, then the closing
// boundary. Quotes and line breaks are left out of the names, so no name can end its header.
std::string multipart_body(const std::string& boundary, const std::vector<multipart_file>& files,
                           const std::vector<http_form_field>& fields);

// URL encoding in the ANSI code page: reserved characters, blanks, controls and bytes from 0x80 as
// "%XX", double-byte characters as two of them.
std::string url_encode(std::string_view text);
// Into out (at most max bytes with the terminator, when max is not 0); returns out.
char* url_encode(const char* text, char* out, std::size_t max);
// Base64 with "\r\n" after every 76 characters; with escape, '+' and '/' as "%2b" and "%2f".
std::string base64_encode(const void* data, std::size_t length, bool escape);
// out must hold the whole encoding; returns out.
char* base64_encode(const void* data, std::size_t length, char* out, bool escape);
