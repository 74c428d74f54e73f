/*
 * Sends HTTP requests through WinINet from an object that owns a session, a connection and one
 * request at a time. A client made with a server URL checks addresses against it, follows no
 * redirects and accepts only status 200; one made without a URL skips these checks. get and
 * open_url leave an open request for read, read_all and content_length. http_send_request splits
 * the URL, connects, opens a POST and sends a form, url-encoded or, when files are attached, as
 * multipart. The free functions at the end build those bodies and need no client.
 */
#include "app/online/http_client.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/online/update_answer.h"
#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "locale/language/language_data.h"

#include <algorithm>

namespace {

constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_CACHE_WRITE;
// Requests to the game's own servers.
constexpr DWORD kServerFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT |
                               INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
// In milliseconds, so ten seconds each for connecting, sending and receiving.
constexpr DWORD kServerTimeout = 10000;
// Size of the URL copy and limit of a url-encoded body, terminator included: 2083 characters fit.
constexpr size_t kWorkText = 2084;

// Takes the handle by reference and clears it, so closing twice does nothing the second time.
void close_handle(internet_handle_t& handle)
{
    if (handle) {
        InternetCloseHandle(handle);
        handle = nullptr;
    }
}

// The name a file is sent under: its base name, never the local path (which may hold the user's
// name).
std::string base_name(const char* path)
{
    const char* name = path;
    // CharNextA steps over whole double-byte characters, so a trail byte equal to a backslash is
    // not taken for a separator. For "C:\a\b.txt" the name moves on past the colon and each
    // backslash and ends as "b.txt".
    for (const char* p = path; *p; p = CharNextA(p)) {
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    }
    return name;
}

bool is_reserved(unsigned char c)
{
    // strchr also finds the terminating zero of its list, so a zero byte has to be excluded by
    // hand.
    return std::strchr(";/?:@&=+,$#%<>\"", c) != nullptr && c != 0;
}

// Writes a percent sign and two upper-case digits, 0x2F becoming "%2F"; with the terminator that
// fills text exactly.
void append_hex(std::string& out, unsigned char c)
{
    char text[4];
    std::snprintf(text, sizeof text, "%%%02X", c);
    out += text;
}

// Drops quotes and line breaks, which would end the quoted name or begin a new header line in a
// multipart part. Null gives an empty text.
std::string header_safe(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '"' && *p != '\r' && *p != '\n')
            out += *p;
    return out;
}

// A narrow text of the ANSI code page as wide text; false when it cannot be converted.
bool ansi_to_wide(const char* text, std::wstring& out)
{
    // With length -1 the count includes the terminator: "ab" gives 3, and the last resize cuts the
    // text back to 2. Null or a failed conversion gives 0.
    int n = text ? MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0) : 0;
    if (n <= 0)
        return false;
    out.assign(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), n);
    out.resize(size_t(n - 1));
    return true;
}

// Sends at most 1 MiB per call and goes on after partial writes. A successful call that wrote
// nothing counts as a failure, since the loop would otherwise not end.
bool write_all(internet_handle_t request, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = DWORD(size > 0x100000 ? 0x100000 : size);
        DWORD written = 0;
        if (!InternetWriteFile(request, p, chunk, &written) || written == 0)
            return false;
        p += written;
        size -= written;
    }
    return true;
}

} // namespace

// Leaves server_url_ empty, which switches off the address and status checks. If no connection can
// be made root_ stays null, and the opening methods test for that.
http_client::http_client()
{
    if (InternetAttemptConnect(0) == ERROR_SUCCESS)
        root_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

http_client::http_client(const std::wstring& server_url) : server_url_(server_url)
{
    // The loopback server of a test is reached directly, never through a configured proxy.
    UrlParts parts;
    const bool loopback = SplitUrl(server_url, parts) && parts.host == L"127.0.0.1";
    root_ = InternetOpenW(L"marovel_4", loopback ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PRECONFIG, nullptr,
                          nullptr, 0);
    // Set on the session before anything is opened, because handles opened from it take over its
    // timeouts.
    if (root_) {
        DWORD timeout = kServerTimeout;
        InternetSetOptionW(root_, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionW(root_, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
        InternetSetOptionW(root_, INTERNET_OPTION_SEND_TIMEOUT, &timeout, sizeof timeout);
    }
}

http_client::~http_client()
{
    close();
}

// Handles are closed from the innermost outwards: request, connection, session. The client cannot
// open anything afterwards.
void http_client::close()
{
    close_request();
    close_handle(root_);
}

void http_client::close_request()
{
    close_handle(request_);
    close_handle(connection_);
}

bool http_client::allowed(const std::wstring& url) const
{
    return server_url_.empty() || IsAllowedUpdateUrl(server_url_, url);
}

// A URL that cannot be converted is refused, since it could not be compared with the server's.
bool http_client::allowed(const char* url) const
{
    if (server_url_.empty())
        return true;
    std::wstring wide;
    return ansi_to_wide(url, wide) && IsAllowedUpdateUrl(server_url_, wide);
}

// Any status but 200 fails, a redirect such as 302 included, because server requests do not follow
// them. The handles are closed on failure, so a later read cannot return the body of an error
// page.
bool http_client::status_ok()
{
    DWORD status = 0, size = sizeof status;
    if (!HttpQueryInfoW(request_, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
        status != 200) {
        close_request();
        return false;
    }
    return true;
}

// Works only for a client made with a server URL. The previous request is closed even when the new
// URL is then refused.
bool http_client::get(const std::wstring& url)
{
    close_request();
    if (!root_ || server_url_.empty() || !allowed(url))
        return false;
    DWORD flags = kServerFlags;
    if (url.compare(0, 8, L"https://") == 0)
        flags |= INTERNET_FLAG_SECURE;
    request_ = InternetOpenUrlW(root_, url.c_str(), nullptr, 0, flags, 0);
    return request_ && status_ok();
}

// The header is read as text and parsed into 64 bits, because WinINet's numeric query yields a
// 32-bit DWORD. A missing header or one without leading digits gives false.
bool http_client::content_length(std::uint64_t& length)
{
    char buffer[128] = {};
    DWORD size = sizeof buffer - 1;
    if (!request_ || !HttpQueryInfoA(request_, HTTP_QUERY_CONTENT_LENGTH, buffer, &size, nullptr))
        return false;
    buffer[std::min<DWORD>(size, sizeof buffer - 1)] = 0;
    char* end = nullptr;
    length = std::strtoull(buffer, &end, 10);
    return end != buffer;
}

// Accepts at most capacity - 1 bytes, leaving the caller room for a terminator: a capacity of 1025
// takes 1024 bytes and fails on the next. After a failure, out still holds what was read so far.
bool http_client::read_all(std::string& out, std::size_t capacity)
{
    out.clear();
    char buffer[1024];
    for (;;) {
        DWORD got = 0;
        if (!request_ || !InternetReadFile(request_, buffer, sizeof buffer, &got))
            return false;
        if (got == 0)
            return true;
        if (out.size() + got > capacity - 1)
            return false;
        out.append(buffer, got);
    }
}

bool http_client::connect(const char* host, std::uint16_t port, const char* user, const char* password)
{
    if (!root_ || !host)
        return false;
    // A client made for a server reaches no other host.
    if (!server_url_.empty()) {
        UrlParts server;
        // The host is widened byte by byte, which is enough for ASCII names, and compared without
        // regard to case; the port must match too.
        std::wstring wide_host;
        for (const char* p = host; *p; ++p)
            wide_host += wchar_t(static_cast<unsigned char>(*p));
        if (!SplitUrl(server_url_, server) || _wcsicmp(server.host.c_str(), wide_host.c_str()) != 0 ||
            server.port != port)
            return false;
    }
    close_handle(request_);
    close_handle(connection_);
    connection_ = InternetConnectA(root_, host, port, user, password, INTERNET_SERVICE_HTTP, kFlags, 0);
    return connection_ != nullptr;
}

bool http_client::open_url(const char* url)
{
    if (!root_ || !url || !allowed(url))
        return false;
    close_handle(request_);
    close_handle(connection_);
    // Without a server URL, success means only that the request was opened; its status is not
    // looked at.
    if (server_url_.empty()) {
        request_ = InternetOpenUrlA(root_, url, nullptr, 0, kFlags, 0);
        return request_ != nullptr;
    }
    const DWORD flags = kServerFlags | (std::strncmp(url, "https://", 8) == 0 ? INTERNET_FLAG_SECURE : 0);
    request_ = InternetOpenUrlA(root_, url, nullptr, 0, flags, 0);
    return request_ && status_ok();
}

bool http_client::crack_url(const char* url)
{
    if (!url)
        return false;
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszScheme = scheme_;
    parts.dwSchemeLength = sizeof scheme_;
    parts.lpszHostName = host_;
    parts.dwHostNameLength = sizeof host_;
    parts.lpszUserName = user_;
    parts.dwUserNameLength = sizeof user_;
    parts.lpszPassword = password_;
    parts.dwPasswordLength = sizeof password_;
    parts.lpszUrlPath = path_;
    parts.dwUrlPathLength = sizeof path_;
    parts.lpszExtraInfo = extra_;
    parts.dwExtraInfoLength = sizeof extra_;
    if (!InternetCrackUrlA(url, 0, 0, &parts))
        return false;
    scheme_number_ = parts.nScheme;
    port_ = parts.nPort;
    return true;
}

bool http_client::open_post_request(const char* object_name)
{
    if (!connection_)
        return false;
    close_handle(request_);
    // Needs an open connection. The scheme number left by crack_url decides whether the request is
    // encrypted.
    DWORD flags = server_url_.empty() ? kFlags : kServerFlags;
    if (scheme_number_ == INTERNET_SCHEME_HTTPS)
        flags |= INTERNET_FLAG_SECURE;
    request_ = HttpOpenRequestA(connection_, "POST", object_name, nullptr, nullptr, nullptr, flags, 0);
    return request_ != nullptr;
}

bool http_client::read(void* buffer, std::uint32_t capacity, std::uint32_t* count, bool single)
{
    if (!request_)
        return false;
    DWORD got = 0;
    // Without a buffer nothing is read; count receives the number of bytes that are ready.
    if (!buffer || capacity == 0) {
        BOOL ok = InternetQueryDataAvailable(request_, &got, 0, 0);
        if (count)
            *count = got;
        return ok != FALSE;
    }
    if (single) {
        BOOL ok = InternetReadFile(request_, buffer, capacity, &got);
        if (count)
            *count = got;
        return ok != FALSE;
    }
    // Collects data until ten rounds in a row count as idle. A round with data resets the counter
    // and then counts as the first, so nine empty reads of about 10 ms each end the loop; with no
    // data at all it takes ten. A full buffer ends the same way, because reads of zero bytes
    // return nothing.
    std::uint32_t total = 0;
    int idle = 0;
    char* bytes = static_cast<char*>(buffer);
    while (true) {
        DWORD n = 0;
        if (!InternetReadFile(request_, bytes + total, capacity - total, &n))
            return false;
        if (n > 0) {
            total += n;
            if (total > capacity)
                return false;
            idle = 0;
            Sleep(50);
        } else {
            Sleep(10);
        }
        if (++idle >= 10)
            break;
    }
    if (count)
        *count = total;
    return true;
}

bool http_client::http_send_request(const char* url, const http_form& form)
{
    if (!url)
        return false;
    char work[kWorkText];
    // Copies at most 2083 characters and always terminates the copy.
    lstrcpynA(work, url, int(sizeof work));
    std::string object_name;
    // Without a connection the text is a full URL, checked, split and connected to; with one it is
    // the object name itself. The connection stays open after a success, so a second call in a row
    // takes its text as an object name.
    if (!connection_) {
        if (!allowed(work) || !crack_url(work) || !connect(host_, port_, user_, password_))
            return false;
        object_name = std::string(path_) + extra_;
    } else {
        object_name = work;
    }
    if (!open_post_request(object_name.c_str()))
        return false;
    const char* headers[] = {"Accept:*/*\r\n", "Accept-Language: ja-JP\r\n", "Connection: Keep-Alive\r\n",
                             "Cache-Control: no-cache\r\n"};
    // The two flags together replace a header that is present and add one that is not.
    for (const char* header : headers)
        HttpAddRequestHeadersA(request_, header, DWORD(-1), HTTP_ADDREQ_FLAG_REPLACE | HTTP_ADDREQ_FLAG_ADD);

    if (form.files.empty()) {
        std::string body;
        for (size_t i = 0; i < form.fields.size(); ++i) {
            // Fields "a" = "1 2" and "b" = "x" become "a=1%202&b=x". A body that would pass 2083
            // characters fails before anything is sent.
            if (body.size() + 1 >= kWorkText)
                return false;
            std::string pair = (i ? "&" : "") + url_encode(form.fields[i].name ? form.fields[i].name : "") + "=" +
                               url_encode(form.fields[i].value ? form.fields[i].value : "");
            if (body.size() + pair.size() + 1 > kWorkText)
                return false;
            body += pair;
        }
        if (!HttpSendRequestA(request_, "Content-Type: application/x-www-form-urlencoded\r\n", DWORD(-1),
                              body.empty() ? nullptr : body.data(), DWORD(body.size())))
            return false;
        return server_url_.empty() || status_ok();
    }

    char boundary[64];
    // Each value is at most 7fff, so the boundary ends in exactly twelve hex digits. The first
    // number drawn is printed last.
    int third = std::rand() & 0x7FFF;
    int second = std::rand() & 0x7FFF;
    int first = std::rand() & 0x7FFF;
    std::snprintf(boundary, sizeof boundary, "---------------------------%04x%04x%04x", first, second, third);
    std::string content_type = std::string("Content-Type: multipart/form-data; boundary=") + boundary + "\r\n";
    HttpAddRequestHeadersA(request_, content_type.c_str(), DWORD(-1), HTTP_ADDREQ_FLAG_REPLACE | HTTP_ADDREQ_FLAG_ADD);

    // Every file is loaded before anything is sent, so a missing file sends nothing.
    std::vector<std::vector<std::uint8_t>> loaded;
    // loaded owns the bytes that the entries in files point to, so it must stay alive and
    // unchanged until multipart_body has copied them.
    loaded.reserve(form.files.size());
    std::vector<multipart_file> files;
    for (const http_form_file& item : form.files) {
        if (item.size == 0) {
            // A file by its narrow path, as the file layer finds it for the current language.
            const char* path = static_cast<const char*>(item.data);
            file_info info{};
            // The size is checked before loading, so a file above 2147483647 bytes is refused
            // without being read into memory.
            if (!path || !ProbeFileNarrow(path, &info) || ToFileInfoAnsi(info).size > 0x7FFFFFFF)
                return false;
            std::unique_ptr<wchar_t[]> wide = TransCode(path);
            if (!wide)
                return false;
            LocalizedPath resolved = ResolveLocalizedName(nullptr, nullptr, std::move(wide));
            std::uint32_t size = 0;
            void* block = resolved.text ? LoadFileToMemory(resolved.text, &size, 0) : nullptr;
            if (!block)
                return false;
            const std::uint8_t* bytes = static_cast<const std::uint8_t*>(block);
            // The bytes are copied, so the loaded block can be freed at once.
            loaded.emplace_back(bytes, bytes + size);
            LocalFree(block);
            files.push_back({item.name ? item.name : "", base_name(path), loaded.back().data(), loaded.back().size()});
        } else {
            // Memory data has no path, so the field name, or "data" without one, also serves as
            // its file name.
            files.push_back({item.name ? item.name : "", item.name ? item.name : "data", item.data, item.size});
        }
    }
    const std::string body = multipart_body(boundary, files, form.fields);
    // The length is printed as an int, so the complete body, part headers included, has to stay
    // within 2147483647 bytes.
    if (body.size() > 0x7FFFFFFF)
        return false;
    char content_length[64];
    std::snprintf(content_length, sizeof content_length, "Content-Length: %d\r\n", int(body.size()));
    HttpAddRequestHeadersA(request_, content_length, DWORD(-1), HTTP_ADDREQ_FLAG_REPLACE | HTTP_ADDREQ_FLAG_ADD);

    // The total size in this structure stays zero, so the server learns the length from the header
    // added above.
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    if (!HttpSendRequestExA(request_, &buffers, nullptr, 0, 0) || !write_all(request_, body.data(), body.size()))
        return false;
    // The request must be ended after the last write; only then can status_ok ask for the answer's
    // status.
    if (!HttpEndRequestA(request_, nullptr, 0, 0))
        return false;
    return server_url_.empty() || status_ok();
}

std::string multipart_body(const std::string& boundary, const std::vector<multipart_file>& files,
                           const std::vector<http_form_field>& fields)
{
    // Files come before fields, and each part opens with two dashes and the boundary. The closing
    // line has two more dashes at its end, which tells the receiver that no part follows.
    std::string body;
    for (const multipart_file& file : files) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + header_safe(file.name.c_str()) +
                "\"; filename=\"" + header_safe(file.file_name.c_str()) +
                "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        // Appended with an explicit size, so zero bytes inside a file are kept.
        body.append(static_cast<const char*>(file.data), file.size);
        body += "\r\n";
    }
    for (const http_form_field& field : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + header_safe(field.name) + "\"\r\n\r\n" +
                (field.value ? field.value : "") + "\r\n";
    body += "--" + boundary + "--\r\n";
    return body;
}

std::string url_encode(std::string_view text)
{
    // A string_view need not end in a zero, but CharNextA relies on one, hence the copy. Encoding
    // stops at the first zero byte inside the text.
    std::string in(text);
    std::string out;
    out.reserve(in.size() * 3 + 3);
    const char* p = in.c_str();
    const char* end = p + in.size();
    while (p < end && *p) {
        const char* next = CharNextA(p);
        // Both bytes of a double-byte character are escaped, even if the second is plain ASCII:
        // 0x83 0x5C in a Japanese code page becomes "%83%5C".
        if (next - p >= 2) {
            append_hex(out, std::uint8_t(p[0]));
            append_hex(out, std::uint8_t(p[1]));
        } else {
            unsigned char c = std::uint8_t(*p);
            if (is_reserved(c) || c <= 0x20 || c >= 0x80)
                append_hex(out, c);
            else
                out.push_back(char(c));
        }
        p = next > p ? next : p + 1;
    }
    return out;
}

char* url_encode(const char* text, char* out, std::size_t max)
{
    std::string encoded = url_encode(text ? std::string_view(text) : std::string_view());
    if (!out)
        return nullptr;
    // A max of 0 means no limit, and out must then hold the whole result. Otherwise at most max -
    // 1 characters and a terminator are written: "a b" encodes to "a%20b", which a max of 6 takes
    // whole and a max of 4 cuts to three characters.
    if (max == 0) {
        std::memcpy(out, encoded.c_str(), encoded.size() + 1);
    } else {
        size_t n = encoded.size() < max ? encoded.size() : max - 1;
        std::memcpy(out, encoded.data(), n);
        out[n] = 0;
    }
    return out;
}

std::string base64_encode(const void* data, std::size_t length, bool escape)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    std::string out;
    int line = 0;
    auto put = [&](char c) {
        if (escape && (c == '+' || c == '/'))
            out += c == '+' ? "%2b" : "%2f";
        else
            out.push_back(c);
        // A line break follows each 76 characters, that is 57 input bytes, even at the very end.
        // An escaped "%2b" counts as one character, so such lines come out longer.
        if (c != '=' && ++line == 76) {
            out += "\r\n";
            line = 0;
        }
    };
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        std::uint32_t v = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        put(alphabet[(v >> 18) & 63]);
        put(alphabet[(v >> 12) & 63]);
        put(alphabet[(v >> 6) & 63]);
        put(alphabet[v & 63]);
    }
    // One or two bytes left over are padded to a group of four: "M" gives "TQ==" and "Ma" gives
    // "TWE=", while a full "Man" gives "TWFu". The padding is not escaped.
    if (length - i == 1) {
        std::uint32_t v = std::uint32_t(bytes[i]) << 16;
        put(alphabet[(v >> 18) & 63]);
        put(alphabet[(v >> 12) & 63]);
        out += "==";
    } else if (length - i == 2) {
        std::uint32_t v = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8);
        put(alphabet[(v >> 18) & 63]);
        put(alphabet[(v >> 12) & 63]);
        put(alphabet[(v >> 6) & 63]);
        out += "=";
    }
    return out;
}

// No size is passed, so out must have room for the line breaks, any escapes and the terminator. A
// null out is returned as null.
char* base64_encode(const void* data, std::size_t length, char* out, bool escape)
{
    std::string encoded = base64_encode(data, length, escape);
    if (out)
        std::memcpy(out, encoded.c_str(), encoded.size() + 1);
    return out;
}
