/*
 * Computes a CRC-32 one byte at a time from a table built at compile time.
 */
#include "foundation/platform/crc32.h"

#include <array>

namespace {

constexpr std::array<std::uint32_t, 256> make_table()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = make_table();
static_assert(kTable.size() == 256 && kTable[1] == 0x77073096u);

} // namespace

std::uint32_t Crc32(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t crc = 0xFFFFFFFFu;
    // The low byte of crc ^ data picks the entry that replaces eight single-bit steps.
    for (std::size_t i = 0; i < size; ++i) crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    // Empty input leaves the start value unchanged, so the result is 0.
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Crc32Of128Bytes(const void* record)
{
    return Crc32(record, 128);
}
