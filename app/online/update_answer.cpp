// Parsing of the update server's answer and the download address rules.
#include "app/online/update_answer.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>

namespace {

struct KeyName {
    int key;
    const char* name;
};
// The keys also index the six-element array in ParseUpdateAnswer, so their values must lie between
// 0 and 5. The assertion below checks only the number of entries.
constexpr KeyName kKeys[] = {{kUpdateName, "name"}, {kUpdateMajor, "major"}, {kUpdateMinor, "minor"},
                             {kUpdateRevision, "revision"}, {kUpdateFile, "file"}, {kUpdateExec, "exec"}};
static_assert(sizeof kKeys / sizeof kKeys[0] == 6);

// Only the line is lowered, so key must already be in lower case. The cast to unsigned char keeps
// bytes above 127 valid for tolower.
bool starts_with_nocase(const std::string& line, const char* key, std::size_t n)
{
    if (line.size() < n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != key[i])
            return false;
    return true;
}

// Text without a leading number gives 0, and larger values keep their low 16 bits: "65537" becomes
// 1.
std::uint16_t to_u16(const std::string& s)
{
    return static_cast<std::uint16_t>(std::strtoul(s.c_str(), nullptr, 10));
}

std::wstring lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

} // namespace

// Reads a status token, then key=value lines in any order. From "101\nname=App\nmajor=1\nmajor=2"
// come the name "App" and major 2, because a later line overwrites the numeric value in current.
// Unknown lines are skipped.
UpdateAnswer ParseUpdateAnswer(const std::string& text)
{
    UpdateAnswer answer;
    std::size_t start = text.find_first_not_of(" \r\n");
    if (start == std::string::npos)
        return answer;
    std::size_t end = text.find_first_of(" \r\n", start);
    const std::string status = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    char* stop = nullptr;
    long code = std::strtol(status.c_str(), &stop, 10);
    // The whole token has to be the number, so "101x" does not count as an available update.
    answer.available = stop && *stop == 0 && !status.empty() && code == 101;
    if (!answer.available || end == std::string::npos)
        return answer;
    std::string current[6];
    std::size_t pos = end;
    // The first pass reads the rest of the status line. It is empty or starts with a separator, so
    // it matches no key.
    while (pos < text.size()) {
        std::size_t next = text.find('\n', pos);
        std::string line = text.substr(pos, next == std::string::npos ? std::string::npos : next - pos);
        pos = next == std::string::npos ? text.size() : next + 1;
        for (const KeyName& k : kKeys) {
            const std::size_t n = std::char_traits<char>::length(k.name);
            // The '=' must follow the key directly, so "names=x" is not taken for "name".
            if (starts_with_nocase(line, k.name, n) && line.size() > n && line[n] == '=') {
                std::string value = line.substr(n + 1);
                answer.entries.emplace(k.key, value);
                current[k.key] = value;
                break;
            }
        }
    }
    auto first = [&](int key) {
        auto it = answer.entries.find(key);
        return it == answer.entries.end() ? std::string() : it->second;
    };
    answer.name = first(kUpdateName);
    answer.exec = first(kUpdateExec);
    answer.major = to_u16(current[kUpdateMajor]);
    answer.minor = to_u16(current[kUpdateMinor]);
    answer.revision = to_u16(current[kUpdateRevision]);
    return answer;
}

wchar_t UpdateRevisionLetter(std::uint16_t revision)
{
    // Revision 1 becomes 'a', 2 becomes 'b' and 26 becomes 'z', since 0x60 is the code just before
    // 'a'.
    return revision == 0 ? L' ' : static_cast<wchar_t>(0x60 + revision);
}

// The scheme "HTTPS", the authority "Host:8443" and the rest "/a?b" give https, host, 8443 and
// "/a?b". When the result is false, out may be partly filled and must not be used.
bool SplitUrl(const std::wstring& url, UrlParts& out)
{
    const std::size_t colon = url.find(L"://");
    if (colon == std::wstring::npos)
        return false;
    out.scheme = lower(url.substr(0, colon));
    if (out.scheme != L"https" && out.scheme != L"http")
        return false;
    const std::size_t host_start = colon + 3;
    std::size_t host_end = url.find_first_of(L"/?#", host_start);
    if (host_end == std::wstring::npos)
        host_end = url.size();
    std::wstring authority = url.substr(host_start, host_end - host_start);
    if (authority.empty() || authority.find(L'@') != std::wstring::npos)
        return false;  // no credentials in addresses
    out.port = out.scheme == L"https" ? 443 : 80;
    const std::size_t port_colon = authority.rfind(L':');
    if (port_colon != std::wstring::npos) {
        const std::wstring port = authority.substr(port_colon + 1);
        // At most five digits always fit an int, so std::stoi below cannot throw.
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), iswdigit))
            return false;
        out.port = std::stoi(port);
        authority.resize(port_colon);
    }
    if (authority.empty())
        return false;
    out.host = lower(authority);
    out.path = url.substr(host_end);
    return true;
}

// Compares the parsed parts, so letter case in scheme and host is ignored and an omitted https
// port equals an explicit 443. The path is not compared. Even with a match, plain http passes only
// for 127.0.0.1.
bool IsAllowedUpdateUrl(const std::wstring& server_url, const std::wstring& url)
{
    UrlParts server, target;
    if (!SplitUrl(server_url, server) || !SplitUrl(url, target))
        return false;
    if (target.scheme != server.scheme || target.host != server.host || target.port != server.port)
        return false;
    return target.scheme == L"https" || target.host == L"127.0.0.1";
}

std::wstring UrlFileName(const std::wstring& url)
{
    std::wstring path = url;
    // The query goes first, because a slash inside it would otherwise be taken for the last one of
    // the path: "/files/setup.exe?from=a/b" gives "setup.exe".
    const std::size_t cut = path.find_first_of(L"?#");
    if (cut != std::wstring::npos)
        path.resize(cut);
    const std::size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // An empty result means that the address has no usable file name. Dot names would refer to a
    // folder, and the listed characters, apart from '%', are not allowed in Windows file names.
    if (name.empty() || name == L"." || name == L".." || name.size() > 200 ||
        name.find_first_of(L":*?\"<>|%") != std::wstring::npos)
        return std::wstring();
    return name;
}

// 512 of 2048 bytes gives 250. An unknown total of 0 gives 0 instead of a division by zero, and a
// count beyond the total stays at 1000.
int UpdateProgressPermille(std::uint64_t done, std::uint64_t total)
{
    if (total == 0)
        return 0;
    return static_cast<int>(std::min<std::uint64_t>(done * 1000 / total, 1000));
}
