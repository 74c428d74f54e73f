// What the savetool's commands share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "menus/save/save_image.h"
#include "script/script_engine.h"

namespace savetool {

// Little-endian values written over bytes already there.
inline void put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}
inline void put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// UTF-16 to UTF-8.
std::string narrow(const std::wstring& text);
// "savetool thumb ...": the exit code, or -1 when the arguments are not a thumb command.
int thumb(int argc, wchar_t** argv);
// "savetool fixtures DIR": the exit code.
int fixtures(const std::wstring& folder);
// A save image of a new game's data with these header fields and variables (no game data yet).
SaveImage new_image(const std::wstring& caption, const std::string& script, const std::string& label,
                    uint32_t program_version, const Script::VarMap& vars);

} // namespace savetool
