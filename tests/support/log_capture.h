// The debug log sent to a scratch file for the life of one capture, and the text written to it
// (the log file is UTF-16 little-endian, opened with its byte-order mark).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/log/debug_log.h"
#include "tests/support/test_paths.h"

namespace marovel::test {

class LogCapture {
public:
    explicit LogCapture(const std::wstring& folder) : path_(scratch_folder(folder) + L"\\log.txt")
    {
        ResetDebugLog(path_.c_str());
    }
    ~LogCapture() { ResetDebugLog(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::wstring text() const
    {
        std::ifstream in(std::filesystem::path(path_), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::wstring out(bytes.size() / 2, L'\0');
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = wchar_t(static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        return out;
    }
    bool contains(const std::wstring& part) const { return text().find(part) != std::wstring::npos; }
    // How many times the part stands in the log (a line logged once per cause counts 1).
    int count(const std::wstring& part) const
    {
        const std::wstring all = text();
        int n = 0;
        for (std::size_t at = all.find(part); at != std::wstring::npos; at = all.find(part, at + part.size()))
            ++n;
        return n;
    }

private:
    std::wstring path_;
};

} // namespace marovel::test
