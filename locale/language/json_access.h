// Typed readers of language-document members, and the UTF-8 conversions that the language data
// readers share. A document is a JSON value decoded from CBOR; every accessor first requires the
// value to be an object that holds the member and otherwise gives its "missing" answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

const json* json_member(const json& value, const char* key);
// A missing member reads as a shared null (or empty object) value.
const json& json_member_or_null(const json& value, const char* key);
const json& json_member_or_empty(const json& value, const char* key);
// Only a boolean is a boolean: the number 1 is not.
std::optional<bool> json_member_bool(const json& value, const char* key);
// Integers, and floating values truncated toward zero.
std::optional<std::int32_t> json_member_int(const json& value, const char* key);
std::optional<float> json_member_float(const json& value, const char* key);
std::uint32_t json_member_uint_or(const json& value, const char* key, std::uint32_t fallback);
float json_member_float_or(const json& value, const char* key, float fallback);
std::int32_t json_member_int_or(const json& value, const char* key, std::int32_t fallback);
std::optional<std::wstring> json_member_wstring(const json& value, const char* key);
// In the thread code page.
std::optional<std::string> json_member_string(const json& value, const char* key);
std::optional<std::string> json_to_narrow_string(const json& value);
void json_assign_string(std::string& target, const json& value);

// The number of a JSON number of any kind; floating values truncated toward zero. None for
// anything else, and for floating values outside the 32-bit range.
std::optional<std::int64_t> json_number_to_int(const json& value);
// A list of numbers (other elements skipped); a single number is a one-element list.
std::vector<std::int32_t> json_array_to_ints(const json& value);

// UTF-8 to wide through the string writer; a failed conversion keeps what was converted.
std::wstring Utf8ToWideString(const std::string& text);
// UTF-8 to wide with code page 65001; length -1 reads up to the terminator, a null text is empty.
// A failed conversion returns its negative HRESULT and an empty text.
long Utf8ToWideChecked(const char* text, int length, std::wstring& out);
inline long Utf8ToWideChecked(const std::string& text, std::wstring& out)
{
    return Utf8ToWideChecked(text.c_str(), int(text.size()), out);
}
// UTF-8 to wide in a work buffer (valid as long as work buffers are); a null text, or a failed
// conversion, gives a static empty text.
const wchar_t* Utf8ToWideTemp(const char* text);
