// Fixture helpers of the game data tests: files in a scratch folder, FLD images and the lines
// the data code writes to the debug log.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/log/debug_log.h"
#include "tests/support/test_paths.h"

namespace data_test {

using bytes_t = std::vector<uint8_t>;

inline void put_u32(bytes_t& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

template <typename T>
void put_record(bytes_t& b, const T& record)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
    b.insert(b.end(), p, p + sizeof(T));
}

// An FLD0 image: magic, size field (the real size unless given), records.
inline bytes_t fld0(const bytes_t& records, int64_t size_field = -1)
{
    bytes_t b{'F', 'L', 'D', '0'};
    put_u32(b, uint32_t(size_field >= 0 ? size_field : 8 + records.size()));
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

// An FLD1 image: magic, size field, record size and count fields, records.
inline bytes_t fld1(const bytes_t& records, uint32_t record_size, int32_t count)
{
    bytes_t b{'F', 'L', 'D', '1'};
    put_u32(b, uint32_t(16 + records.size()));
    put_u32(b, record_size);
    put_u32(b, uint32_t(count));
    b.insert(b.end(), records.begin(), records.end());
    return b;
}

inline void write_file(const std::wstring& path, const bytes_t& bytes)
{
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Sends the debug log to a scratch file for the life of the object.
class log_capture {
public:
    explicit log_capture(const std::wstring& folder) : path_(folder + L"\\capture.log")
    {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(path_), ec);
        ResetDebugLog(path_.c_str());
    }
    ~log_capture() { ResetDebugLog(); }
    log_capture(const log_capture&) = delete;
    log_capture& operator=(const log_capture&) = delete;

    // Everything logged so far, without the byte-order mark.
    std::wstring text() const
    {
        std::ifstream in(std::filesystem::path(path_), std::ios::binary);
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::wstring w;
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            w += wchar_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8));
        if (!w.empty() && w[0] == 0xFEFF)
            w.erase(0, 1);
        return w;
    }

private:
    std::wstring path_;
};

} // namespace data_test
