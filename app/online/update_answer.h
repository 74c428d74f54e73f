// The update server's answer and the rules the download obeys: the status line, the key lines
// ("name", "major", "minor", "revision", "file", "exec"), which addresses may be downloaded and
// the progress of a download.
#pragma once

#include <cstdint>
#include <map>
#include <string>

enum UpdateKey : int { kUpdateName, kUpdateMajor, kUpdateMinor, kUpdateRevision, kUpdateFile, kUpdateExec };

struct UpdateAnswer {
    bool available = false;                  // status 101
    std::multimap<int, std::string> entries;  // key number to value, in arrival order
    std::string name, exec;                  // the first "name" and "exec"
    std::uint16_t major = 0, minor = 0, revision = 0;  // the last value of each key
};

UpdateAnswer ParseUpdateAnswer(const std::string& text);
// ' ' for revision 0, 'a' for 1, 'b' for 2, ...
wchar_t UpdateRevisionLetter(std::uint16_t revision);

// The parts of an http(s) address that the download checks.
struct UrlParts {
    std::wstring scheme, host, path;
    int port = 0;
};
bool SplitUrl(const std::wstring& url, UrlParts& out);
// A download address is accepted only on the update server's own host, port and scheme, and the
// scheme must be https unless the server is the loopback host of a test.
bool IsAllowedUpdateUrl(const std::wstring& server_url, const std::wstring& url);
// The last path segment of an address, without query; empty when it has none or it is unsafe
// as a file name.
std::wstring UrlFileName(const std::wstring& url);

// Download progress in tenths of a percent; a total of 0 shows 0.
int UpdateProgressPermille(std::uint64_t done, std::uint64_t total);
