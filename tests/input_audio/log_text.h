// The debug log of a test as plain text: the log is UTF-16LE with a byte-order mark, and the lines
// the input tests check are ASCII, so every second byte is the text.
#pragma once

#include <cstdio>
#include <string>

namespace marovel::test {

inline std::string ascii_log_text(const std::wstring& path)
{
    std::string text;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return text;
    unsigned char unit[2];
    bool first = true;
    while (std::fread(unit, 1, 2, f) == 2) {
        if (!first || unit[0] != 0xFF || unit[1] != 0xFE)
            text += char(unit[0]);
        first = false;
    }
    std::fclose(f);
    return text;
}

} // namespace marovel::test
