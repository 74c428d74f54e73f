// Services around the game's encoded data files: loading one from the data folder and decoding it
// into a value tree that owns the file image, and raising and reporting deserialisation errors in
// the fixed wordings the data code logs.
//
// Errors are std::runtime_error carrying one text in the thread code page. Loading runs on any
// thread; logging goes through the debug log stream and its lock.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>

#include "foundation/tlib/value_reader.h"

struct encoded_load_request_t {
    const wchar_t* name = nullptr; // file name without folder and extension
    bool lowercase_keys = false;
    bool required = false;
};

// Frees a file image with the allocator the file layer used for it.
struct file_image_deleter {
    void operator()(void* image) const noexcept;
};
using file_image_ptr = std::unique_ptr<void, file_image_deleter>;

// The decoded tree together with the file image its scalars point into. The tree dies first.
struct loaded_value_t {
    file_image_ptr image;
    uint32_t image_size = 0;
    packed_value_t value;
};

// Reads "data\<name>.dat" (read folder 4, loose or archived, language variant picked) and decodes it. A missing or empty file throws
// "can't load. <name>" when required, else gives an empty value without image; content without a
// top-level container throws "can't deserialize. <name>" when required.
loaded_value_t load_encoded_file(const encoded_load_request_t& request);
// The decoding half of load_encoded_file, for an image already in memory (a LocalAlloc'd block,
// which the result takes over; also on a throw the block is freed).
loaded_value_t decode_encoded_image(const encoded_load_request_t& request, void* image, uint32_t size);

// Throws a new error whose text is "<index>:<caught text>", naming the position of a bad record.
[[noreturn]] void rethrow_with_index(uint32_t index, const std::exception& caught);
// Logs "tlib\tdlDeserialize(88): error: deserialize. <text> "<name>"".
void log_deserialize_error(const encoded_load_request_t& request, const std::exception& caught);
void log_deserialize_error(const wchar_t* name, const std::exception& caught);
// Formats a wide printf text (Windows conventions: %s takes a wide text) into an error.
std::runtime_error make_formatted_exception(const wchar_t* format, ...);
