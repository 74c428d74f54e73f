// camptool's recording data interface of a battle (recording_io.h).
#include "tools/camptool/recording_io.h"

// Goes through 64 bits so IDs above 0x7FFFFFFF keep their bits: "0xFFFFFFFF" becomes -1. Anything
// that is neither number nor text gives 0.
std::int32_t camptool::number_of(const ordered_json& v)
{
    if (v.is_number())
        return std::int32_t(v.get<std::int64_t>());
    if (v.is_string())
        return std::int32_t(std::stoll(v.get<std::string>(), nullptr, 0));
    return 0;
}

std::string camptool::hex32(std::uint32_t v)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s(8, '0');
    // Fills from the last digit back, four bits a step, so short values keep their zeros: 0x1F
    // gives "0000001F".
    for (int i = 7; i >= 0; --i, v >>= 4)
        s[std::size_t(i)] = digits[v & 15];
    return s;
}

std::string camptool::recording_io_t::hex_id_of(std::int32_t id) { return "0x" + hex32(std::uint32_t(id)); }

std::string camptool::recording_io_t::hex_id(const tovel::data::item_t* entry)
{
    return "0x" + hex32(entry ? std::uint32_t(entry->id) : 0u);
}
