// Encoded data files: loading, decoding and the fixed error wordings.
#include "foundation/tlib/tdlDeserialize.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/files/file_load.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"

// Turns a named data file into a value tree and gives failures their fixed wording.
// load_encoded_file resolves the path and reads the block, then hands it to decode_encoded_image,
// which takes ownership before it checks or decodes anything. The resulting tree points into that
// block, so both travel together in one result. The error helpers build the text that is thrown
// and the line that is logged.
void file_image_deleter::operator()(void* image) const noexcept
{
    if (image) LocalFree(image);
}

loaded_value_t decode_encoded_image(const encoded_load_request_t& request, void* image, uint32_t size)
{
    loaded_value_t loaded;
    loaded.image.reset(image);
    loaded.image_size = image ? size : 0;
    if (!image || size == 0) {
        // A block of size zero is freed here, so an optional file without content looks the same
        // as a missing one.
        loaded.image.reset();
        loaded.image_size = 0;
        if (request.required) throw make_formatted_exception(L"can't load. %s", request.name ? request.name : L"");
        return loaded;
    }
    const auto* first = static_cast<const uint8_t*>(image);
    const uint8_t* cursor = first;
    loaded.value = decode_value(cursor, first + size, request.lowercase_keys);
    // Without the required flag, undecodable content comes back as an empty value with the image
    // still held.
    if (request.required && loaded.value.is_empty())
        throw make_formatted_exception(L"can't deserialize. %s", request.name ? request.name : L"");
    return loaded;
}

loaded_value_t load_encoded_file(const encoded_load_request_t& request)
{
    // Read folder 4 is the data-table folder: "data\<name>.dat", language variant picked.
    uint32_t size = 0;
    const wchar_t* path = CreateFileName(ReadFolderTable, kReadData, request.name ? request.name : L"");
    // A null or empty path leaves the image null and so takes the missing-file branch.
    void* image = (path && *path) ? load_localized_file(path, &size) : nullptr;
    return decode_encoded_image(request, image, size);
}

// Nested calls put the outer index in front: index 3 around "7:bad" gives "3:7:bad". Text beyond
// 4095 characters is cut.
void rethrow_with_index(uint32_t index, const std::exception& caught)
{
    char text[4096];
    std::snprintf(text, sizeof text, "%u:%s", index, caught.what());
    throw std::runtime_error(text);
}

void log_deserialize_error(const wchar_t* name, const std::exception& caught)
{
    const char* what = caught.what();
    auto& log = tovel::LOG::get_logstream();
    log << L"tlib\\tdlDeserialize" << L'(' << 88 << L"): error: " << L"deserialize. "
        << narrow_to_wstring(what, what ? static_cast<int>(std::strlen(what)) : 0) << L" \"" << (name ? name : L"") << L'"' << L"\r\n"
        << std::flush;
}

void log_deserialize_error(const encoded_load_request_t& request, const std::exception& caught)
{
    log_deserialize_error(request.name, caught);
}

std::runtime_error make_formatted_exception(const wchar_t* format, ...)
{
    std::wstring text;
    va_list args;
    va_start(args, format);
    va_list measure;
    // Formatting consumes an argument list, so measuring works on a copy.
    va_copy(measure, args);
    const int needed = format ? _vscwprintf(format, measure) : -1;
    va_end(measure);
    if (needed > 0) {
        // The extra element holds the terminator: "can't load. %s" with "items" needs 17
        // characters, gets 18 and is trimmed back to 17.
        text.resize(static_cast<size_t>(needed) + 1);
        const int written = _vsnwprintf(text.data(), text.size(), format, args);
        text.resize(written > 0 ? static_cast<size_t>(written) : 0);
    }
    va_end(args);
    return std::runtime_error(wide_to_narrow_string(text.data(), static_cast<int>(text.size())));
}
