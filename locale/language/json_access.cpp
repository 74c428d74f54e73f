/*
 * Reads typed values out of JSON without throwing on a missing key or a wrong type, and converts
 * UTF-8 text to wide or narrow strings. The member readers go through json_member and then check
 * the type, answering nullopt or the caller's fallback. Integer readers share json_number_to_int,
 * which also accepts fractions, and cut its result to 32 bits. json_assign_string is the
 * exception: it expects a string and lets the library throw otherwise.
 */
#include "locale/language/json_access.h"

#include <windows.h>

#include <cmath>
#include <cstring>

#include "foundation/transcode/trans_code.h"
#include "foundation/transcode/work_buffer.h"
#include "foundation/transcode/writer.h"

// The pointer refers into value itself, so it is good just as long as that document and member
// exist. A value that is not an object is treated like a missing key.
const json* json_member(const json& value, const char* key)
{
    if (!key || !value.is_object())
        return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

const json& json_member_or_null(const json& value, const char* key)
{
    // Static so that the returned reference outlives the call.
    static const json null_value;
    const json* member = json_member(value, key);
    return member ? *member : null_value;
}

const json& json_member_or_empty(const json& value, const char* key)
{
    static const json empty_value = json::object();
    const json* member = json_member(value, key);
    return member ? *member : empty_value;
}

std::optional<bool> json_member_bool(const json& value, const char* key)
{
    const json* member = json_member(value, key);
    if (!member || !member->is_boolean())
        return std::nullopt;
    return member->get<bool>();
}

std::optional<std::int64_t> json_number_to_int(const json& value)
{
    // Must come before the integer test, because the library's is_number_integer is also true for
    // unsigned numbers. The mask clears the top bit, so the result is not negative.
    if (value.is_number_unsigned())
        return std::int64_t(value.get<std::uint64_t>() & 0x7FFFFFFFFFFFFFFFull);
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        double d = std::trunc(value.get<double>());
        // The negated form also rejects NaN, whose comparisons are false. The limit lies just
        // under 2^63, about 9.223e18, so the cast below cannot overflow.
        if (!(d >= -9.2e18 && d <= 9.2e18))
            return std::nullopt;
        return std::int64_t(d);
    }
    return std::nullopt;
}

std::optional<std::int32_t> json_member_int(const json& value, const char* key)
{
    const json* member = json_member(value, key);
    if (!member)
        return std::nullopt;
    std::optional<std::int64_t> n = json_number_to_int(*member);
    if (!n)
        return std::nullopt;
    // Keeps the low 32 bits instead of rejecting large numbers: 4294967295 becomes -1, so values
    // written as unsigned masks keep their bits.
    return std::int32_t(std::uint32_t(std::uint64_t(*n)));
}

std::optional<float> json_member_float(const json& value, const char* key)
{
    const json* member = json_member(value, key);
    if (!member)
        return std::nullopt;
    // Each number type is read as stored; going through json_number_to_int would lose the fraction
    // of a value such as 9.5.
    if (member->is_number_unsigned())
        return float(double(member->get<std::uint64_t>()));
    if (member->is_number_integer())
        return float(double(member->get<std::int64_t>()));
    if (member->is_number_float())
        return float(member->get<double>());
    return std::nullopt;
}

std::uint32_t json_member_uint_or(const json& value, const char* key, std::uint32_t fallback)
{
    const json* member = json_member(value, key);
    if (!member)
        return fallback;
    std::optional<std::int64_t> n = json_number_to_int(*member);
    return n ? std::uint32_t(std::uint64_t(*n)) : fallback;
}

float json_member_float_or(const json& value, const char* key, float fallback)
{
    return json_member_float(value, key).value_or(fallback);
}

std::int32_t json_member_int_or(const json& value, const char* key, std::int32_t fallback)
{
    return json_member_int(value, key).value_or(fallback);
}

std::optional<std::wstring> json_member_wstring(const json& value, const char* key)
{
    const json* member = json_member(value, key);
    if (!member || !member->is_string())
        return std::nullopt;
    return Utf8ToWideString(member->get_ref<const std::string&>());
}

// Converts from UTF-8 to the code page of the calling thread. An empty string is a valid result,
// distinct from nullopt, which stands for a value that is not a string or an exception during the
// conversion.
std::optional<std::string> json_to_narrow_string(const json& value)
{
    if (!value.is_string())
        return std::nullopt;
    try {
        const std::string& text = value.get_ref<const std::string&>();
        std::string out;
        if (text.empty())
            return out;
        TRANS_CODE::StringWriter<char> writer(out);
        TRANS_CODE::RecodeText source{CP_THREAD_ACP, CP_UTF8, text.c_str(), int(text.size()), 0};
        TRANS_CODE::WriteRecoded(source, writer);
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> json_member_string(const json& value, const char* key)
{
    const json* member = json_member(value, key);
    if (!member)
        return std::nullopt;
    return json_to_narrow_string(*member);
}

void json_assign_string(std::string& target, const json& value)
{
    target = value.get<std::string>();
}

// A lone number is read as a list of one. Elements that are not numbers, nested arrays included,
// are dropped, so positions in the result can differ from those in the JSON: [1, "x", 3] gives 1
// and 3.
std::vector<std::int32_t> json_array_to_ints(const json& value)
{
    std::vector<std::int32_t> ints;
    auto add = [&](const json& element) {
        if (std::optional<std::int64_t> n = json_number_to_int(element))
            ints.push_back(std::int32_t(std::uint32_t(std::uint64_t(*n))));
    };
    if (value.is_array()) {
        for (const json& element : value)
            add(element);
    } else {
        add(value);
    }
    return ints;
}

std::wstring Utf8ToWideString(const std::string& text)
{
    std::wstring out;
    if (text.empty())
        return out;
    TRANS_CODE::StringWriter<wchar_t> writer(out);
    TRANS_CODE::Utf8Text source{reinterpret_cast<const char8_t*>(text.data()), int(text.size()), 0};
    TRANS_CODE::WriteUtf8(source, writer, true);
    return out;
}

// Null or empty text succeeds with an empty out; a negative length means null-terminated text.
long Utf8ToWideChecked(const char* text, int length, std::wstring& out)
{
    out.clear();
    if (!text)
        return S_OK;
    if (length < 0)
        length = int(std::strlen(text));
    if (length == 0)
        return S_OK;
    TRANS_CODE::StringWriter<wchar_t> writer(out);
    TRANS_CODE::MultiByteText source{CP_UTF8, text, length, 0};
    TRANS_CODE::Result result = TRANS_CODE::WriteMultiByte(source, writer, true);
    if (result.hr < 0) {
        // Partial output is discarded, so a failed call leaves out empty.
        out.clear();
        return result.hr;
    }
    return S_OK;
}

const wchar_t* Utf8ToWideTemp(const char* text)
{
    static const wchar_t empty[1] = {0};
    if (!text)
        text = "";
    size_t length = std::strlen(text);
    // Keeps the request below 2^31: at the limit, 4 * length + 10 is 0x7FFFFFCA.
    if (length > 0x1FFFFFF0u)
        return empty;
    WorkBuffer<wchar_t> buffer = GetWorkBufferW(4 * length + 10);
    // UTF-8 yields at most one UTF-16 unit per byte, so length + 1 holds the text and its
    // terminator.
    if (!buffer.data || buffer.capacity < length + 1)
        return empty;
    TRANS_CODE::Utf8Text source{reinterpret_cast<const char8_t*>(text), int(length), 0};
    TRANS_CODE::Result result = TRANS_CODE::Utf8ToWide(source, buffer.data, int(buffer.capacity));
    if (result.hr < 0)
        return empty;
    // The conversion reports a length, and the terminator is written here. The returned pointer
    // lies in the work buffer, so the caller does not free it.
    buffer.data[result.length] = 0;
    return buffer.data;
}
