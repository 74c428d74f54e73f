#include "app/online/http_client.h"

#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "locale/language/language_data.h"

namespace {

constexpr DWORD kFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_CACHE_WRITE;
constexpr size_t kWorkText = 2084;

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
    for (const char* p = path; *p; p = CharNextA(p)) {
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    }
    return name;
}

bool is_reserved(unsigned char c)
{
    return std::strchr(";/?:@&=+,$#%<>\"", c) != nullptr && c != 0;
}

void append_hex(std::string& out, unsigned char c)
{
    char text[4];
    std::snprintf(text, sizeof text, "%%%02X", c);
    out += text;
}

struct LoadedFile {
    std::string head;
    std::vector<std::uint8_t> bytes;
    const void* data = nullptr;
    std::uint32_t size = 0;
};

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

http_client::http_client()
{
    if (InternetAttemptConnect(0) == ERROR_SUCCESS)
        root_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
}

http_client::~http_client()
{
    close();
}

void http_client::close()
{
    close_handle(request_);
    close_handle(connection_);
    close_handle(root_);
}

bool http_client::connect(const char* host, std::uint16_t port, const char* user, const char* password)
{
    if (!root_)
        return false;
    close_handle(request_);
    close_handle(connection_);
    connection_ = InternetConnectA(root_, host, port, user, password, INTERNET_SERVICE_HTTP, kFlags, 0);
    return connection_ != nullptr;
}

bool http_client::open_url(const char* url)
{
    if (!root_ || !url)
        return false;
    close_handle(request_);
    close_handle(connection_);
    request_ = InternetOpenUrlA(root_, url, nullptr, 0, kFlags, 0);
    return request_ != nullptr;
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
    request_ = HttpOpenRequestA(connection_, "POST", object_name, nullptr, nullptr, nullptr, kFlags, 0);
    return request_ != nullptr;
}

bool http_client::read(void* buffer, std::uint32_t capacity, std::uint32_t* count, bool single)
{
    if (!request_)
        return false;
    DWORD got = 0;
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
    lstrcpynA(work, url, int(sizeof work));
    std::string object_name;
    if (!connection_) {
        if (!crack_url(work) || !connect(host_, port_, user_, password_))
            return false;
        object_name = std::string(path_) + extra_;
    } else {
        object_name = work;
    }
    if (!open_post_request(object_name.c_str()))
        return false;
    const char* headers[] = {"Accept:*/*\r\n", "Accept-Language: ja-JP\r\n", "Connection: Keep-Alive\r\n",
                             "Cache-Control: no-cache\r\n"};
    for (const char* header : headers)
        HttpAddRequestHeadersA(request_, header, DWORD(-1), HTTP_ADDREQ_FLAG_REPLACE | HTTP_ADDREQ_FLAG_ADD);

    if (form.files.empty()) {
        std::string body;
        for (size_t i = 0; i < form.fields.size(); ++i) {
            if (body.size() + 1 >= kWorkText)
                return false;
            std::string pair = (i ? "&" : "") + url_encode(form.fields[i].name ? form.fields[i].name : "") + "=" +
                               url_encode(form.fields[i].value ? form.fields[i].value : "");
            if (body.size() + pair.size() + 1 > kWorkText)
                return false;
            body += pair;
        }
        return HttpSendRequestA(request_, "Content-Type: application/x-www-form-urlencoded\r\n", DWORD(-1),
                                body.empty() ? nullptr : body.data(), DWORD(body.size())) != FALSE;
    }

    char boundary[64];
    int third = std::rand() & 0x7FFF;
    int second = std::rand() & 0x7FFF;
    int first = std::rand() & 0x7FFF;
    std::snprintf(boundary, sizeof boundary, "---------------------------%04x%04x%04x", first, second, third);
    std::string content_type = std::string("Content-Type: multipart/form-data; boundary=") + boundary + "\r\n";
    HttpAddRequestHeadersA(request_, content_type.c_str(), DWORD(-1), HTTP_ADDREQ_FLAG_REPLACE | HTTP_ADDREQ_FLAG_ADD);

    // Every file is loaded before anything is sent, so a missing file sends nothing.
    std::vector<LoadedFile> files;
    std::uint64_t length = 0;
    for (const http_form_file& item : form.files) {
        LoadedFile file;
        std::string file_name;
        if (item.size == 0) {
            const char* path = static_cast<const char*>(item.data);
            if (!path)
                return false;
            int wide_length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
            if (wide_length <= 0)
                return false;
            std::wstring wide(size_t(wide_length), L'\0');
            MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), wide_length);
            ReadResult read = ReadWholeFile(wide.c_str());
            if (!read.bytes)
                return false;
            file.bytes = std::move(*read.bytes);
            file.data = file.bytes.data();
            file.size = std::uint32_t(file.bytes.size());
            file_name = base_name(path);
        } else {
            file.data = item.data;
            file.size = item.size;
            file_name = item.name ? item.name : "data";
        }
        file.head = std::string("--") + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                    (item.name ? item.name : "") + "\"; filename=\"" + file_name +
                    "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
        length += file.head.size() + file.size + 2;
        files.push_back(std::move(file));
    }
    std::string fields;
    for (const http_form_field& field : form.fields) {
        fields += std::string("--") + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                  (field.name ? field.name : "") + "\"\r\n\r\n" + (field.value ? field.value : "") + "\r\n";
    }
    std::string closing = std::string("--") + boundary + "--\r\n";
    length += fields.size() + closing.size();
    if (length > 0x7FFFFFFF)
        return false;
    char content_length[64];
    std::snprintf(content_length, sizeof content_length, "Content-Length: %d\r\n", int(length));
    HttpAddRequestHeadersA(request_, content_length, DWORD(-1), HTTP_ADDREQ_FLAG_REPLACE | HTTP_ADDREQ_FLAG_ADD);

    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof buffers;
    if (!HttpSendRequestExA(request_, &buffers, nullptr, 0, 0))
        return false;
    for (const LoadedFile& file : files) {
        if (!write_all(request_, file.head.data(), file.head.size()) || !write_all(request_, file.data, file.size) ||
            !write_all(request_, "\r\n", 2))
            return false;
    }
    if (!write_all(request_, fields.data(), fields.size()) || !write_all(request_, closing.data(), closing.size()))
        return false;
    return HttpEndRequestA(request_, nullptr, 0, 0) != FALSE;
}

std::string url_encode(std::string_view text)
{
    std::string in(text);
    std::string out;
    out.reserve(in.size() * 3 + 3);
    const char* p = in.c_str();
    const char* end = p + in.size();
    while (p < end && *p) {
        const char* next = CharNextA(p);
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

char* base64_encode(const void* data, std::size_t length, char* out, bool escape)
{
    std::string encoded = base64_encode(data, length, escape);
    if (out)
        std::memcpy(out, encoded.c_str(), encoded.size() + 1);
    return out;
}
