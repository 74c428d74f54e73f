// The standard CRC-32 (reflected polynomial 0xEDB88320) that the save headers carry.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint32_t Crc32(const void* data, std::size_t size);
// Over exactly the first 128 bytes of record; the bytes after them never matter.
std::uint32_t Crc32Of128Bytes(const void* record);
