// "ZF" blocks: the compressed container of save images and other buffers. A block is a 12-byte
// header ("ZF", version 1, uncompressed size, compressed size) followed by one raw deflate
// stream, in one LocalAlloc'd allocation that the caller frees with LocalFree.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kZfHeaderSize = 12;

// Packs size bytes; *total_size receives the block's size (12 + compressed size). Null on
// failure (logged). level -1 is zlib's default.
void* ByteToZip(int level, const void* data, uint32_t size, uint32_t* total_size);

// Unpacks a block of available bytes into a LocalAlloc buffer of its uncompressed size; null when
// the block is damaged (bad magic or version, sizes beyond the bytes present, a stream that does
// not end). *size receives the bytes produced, 0 on failure.
void* ZipToByte(const void* block, size_t available, uint32_t* size);

// zlib's result code as text ("Ok", "Stream end", "Data error", ...).
const char* ZipResultName(int code);
