// fldtool: the data build's writer and checker of FLD tables.
//
//   fldtool build IN.json OUT.dat   writes the table described by IN.json
//   fldtool check IN.dat TYPE       loads IN.dat as a table of TYPE with the game's loader and
//                                   prints the loader's log lines and the record count
//
// IN.json: {"type": "btUnit", "header": "FLD1" | "FLD0" | "none", "records": [{...}, ...]}.
// A record names its fields (see record_fields.cpp); unnamed bytes are 0. "at" sets bytes by
// offset: {"32": ["i32", "0x24000003"], "52": ["f32", 0.5]}. Text fields take JSON
// texts and must leave room for their terminator. Integers may be
// given as numbers or as texts in C notation ("0x21000020"); a value outside its field's range is
// an error, so a typo cannot turn into a different id.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/log/debug_log.h"
#include "tools/fldtool/record_fields.h"

namespace {

using fldtool::field_kind;
using fldtool::field_t;
using fldtool::record_type_t;

// Lossy: anything outside ASCII becomes '?'. It serves messages, log lines and the TYPE argument;
// files are opened by their wide paths instead.
std::string narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w)
        s += c < 0x80 ? char(c) : '?';
    return s;
}

// Gives one numeric form for JSON numbers, booleans (1 or 0) and integer texts, which the store
// functions then check against the target field. The integer kinds have at most 32 bits, so a
// value that fits its field is held exactly.
long double number_of(const nlohmann::json& v, const std::string& where)
{
    if (v.is_number())
        return v.get<long double>();
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        size_t used = 0;
        long long n = 0;
        try {
            // Base 0 lets the prefix choose the notation: "0x21000020" is 553648160, "010" is
            // octal 8 and "10" is ten.
            n = std::stoll(s, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        // The whole text must be consumed, so "12abc" fails with used = 2 of 5. An empty text
        // needs its own test, because used and the size are then both 0.
        if (used != s.size() || s.empty())
            throw std::runtime_error(where + ": \"" + s + "\" is not an integer");
        return (long double)n;
    }
    throw std::runtime_error(where + ": a number is expected");
}

// Copies the bytes in the machine's order, little-endian on Windows. memcpy is used because record
// fields may sit at offsets that are not aligned for T. The caller must have made sure that the
// value fits.
template <typename T>
void store(uint8_t* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

template <typename T>
void store_integer(uint8_t* at, long double v, const std::string& where)
{
    // Unsigned fields also take negative values of their signed twin (flags written as -1).
    using S = std::make_signed_t<T>;
    // For an unsigned T the low limit comes from the signed twin, so a uint8_t field takes -128 to
    // 255 while an int8_t field takes -128 to 127.
    long double lo = std::is_signed_v<T> ? (long double)std::numeric_limits<T>::min()
                                         : (long double)std::numeric_limits<S>::min();
    long double hi = (long double)std::numeric_limits<T>::max();
    // The floor comparison refuses fractions such as 1.5 instead of cutting them off.
    if (v != std::floor(v) || v < lo || v > hi)
        throw std::runtime_error(where + ": value out of range of its field");
    // Negative values pass through a signed integer first, because converting a negative floating
    // value straight to an unsigned type is undefined. In this way -1 in a uint8_t field becomes
    // 0xFF.
    store<T>(at, v < 0 ? T((long long)v) : T((unsigned long long)v));
}

// A text field: UTF-8 in the JSON, UTF-16 in the record, terminated inside its room.
void store_text(uint8_t* at, size_t room, const nlohmann::json& v, const std::string& where)
{
    if (!v.is_string())
        throw std::runtime_error(where + ": a text is expected");
    const std::string utf8 = v.get<std::string>();
    std::wstring text;
    // An empty text skips the conversion, since MultiByteToWideChar returns 0 for a zero length
    // and that would look like invalid UTF-8.
    if (!utf8.empty()) {
        int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
        if (n <= 0)
            throw std::runtime_error(where + ": the text is not UTF-8");
        text.resize(size_t(n));
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), n);
    }
    // Room is counted in UTF-16 units with the terminator included: a field of 12 takes 11 units,
    // and a character outside the basic plane uses two of them.
    if (text.size() + 1 > room)
        throw std::runtime_error(where + ": the text is longer than " + std::to_string(room - 1) + " characters");
    // No terminator is written; it is the zero that build_record put there when it cleared the
    // record.
    for (size_t i = 0; i < text.size(); ++i)
        store<uint16_t>(at + 2 * i, uint16_t(text[i]));
}

// A narrow text field: ASCII in the JSON and the record, terminated inside its room.
void store_narrow_text(uint8_t* at, size_t room, const nlohmann::json& v, const std::string& where)
{
    if (!v.is_string())
        throw std::runtime_error(where + ": a text is expected");
    const std::string text = v.get<std::string>();
    // With ASCII alone, bytes and characters are the same count, so the length test below holds
    // for both.
    for (unsigned char c : text)
        if (c >= 0x80)
            throw std::runtime_error(where + ": the text is not ASCII");
    if (text.size() + 1 > room)
        throw std::runtime_error(where + ": the text is longer than " + std::to_string(room - 1) + " characters");
    // As in store_text, the terminator is a byte that build_record cleared.
    std::memcpy(at, text.data(), text.size());
}

// Writes one element, at a place whose room the caller has already checked. Array fields call it
// once per element, and store_at uses it for values placed by offset.
void store_value(uint8_t* at, field_kind kind, const nlohmann::json& v, const std::string& where)
{
    // Float fields take "nan" for a value that is not set.
    if ((kind == field_kind::f32 || kind == field_kind::f64) && v.is_string() && v.get<std::string>() == "nan") {
        if (kind == field_kind::f32)
            store<float>(at, std::numeric_limits<float>::quiet_NaN());
        else
            store<double>(at, std::numeric_limits<double>::quiet_NaN());
        return;
    }
    // Has to follow the "nan" case, which number_of would refuse. Texts are read as integers here,
    // so a float field takes the number 0.5 but not the text "0.5".
    long double n = number_of(v, where);
    switch (kind) {
    case field_kind::i8: store_integer<int8_t>(at, n, where); break;
    case field_kind::u8: store_integer<uint8_t>(at, n, where); break;
    case field_kind::i16: store_integer<int16_t>(at, n, where); break;
    case field_kind::u16: store_integer<uint16_t>(at, n, where); break;
    case field_kind::i32: store_integer<int32_t>(at, n, where); break;
    case field_kind::u32: store_integer<uint32_t>(at, n, where); break;
    case field_kind::f32:
        // Checked before the conversion, so that a value such as 1e39 is reported instead of
        // reaching a float that cannot hold it.
        if (std::isfinite((double)n) && std::fabs((double)n) > std::numeric_limits<float>::max())
            throw std::runtime_error(where + ": value out of range of a float");
        store<float>(at, float(n));
        break;
    case field_kind::f64: store<double>(at, double(n)); break;
    case field_kind::wtext: // texts go through store_text
    case field_kind::text: break;
    }
}

// Values by byte offset, for records whose fields the game reads by position:
// {"OFFSET": ["i8"|"u8"|"i16"|"u16"|"i32"|"u32"|"f32", value], ...}. Each must fit the record.
void store_at(std::vector<uint8_t>& bytes, const nlohmann::json& members, const std::string& where)
{
    if (!members.is_object())
        throw std::runtime_error(where + ": an object of offsets is expected");
    // The types allowed under "at". A kind missing from this list, such as f64 or a text, is
    // reported as an unknown type.
    static const std::pair<const char*, field_kind> kinds[] = {
        {"i8", field_kind::i8},   {"u8", field_kind::u8},   {"i16", field_kind::i16}, {"u16", field_kind::u16},
        {"i32", field_kind::i32}, {"u32", field_kind::u32}, {"f32", field_kind::f32},
    };
    for (auto it = members.begin(); it != members.end(); ++it) {
        const std::string fw = where + " " + it.key();
        size_t used = 0;
        unsigned long offset = 0;
        try {
            // Base 0 again, so the keys "32" and "0x20" name the same byte.
            offset = std::stoul(it.key(), &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        // A failed conversion leaves used at 0; a partly read key such as "32x" has used = 2 of 3.
        // Both are refused.
        if (used == 0 || used != it.key().size())
            throw std::runtime_error(fw + ": the key is not a byte offset");
        const nlohmann::json& v = it.value();
        if (!v.is_array() || v.size() != 2 || !v[0].is_string())
            throw std::runtime_error(fw + ": [type, value] is expected");
        // Points into the static list, so it stays valid after the search loop.
        const field_kind* kind = nullptr;
        for (const auto& [name, k] : kinds)
            if (v[0].get<std::string>() == name)
                kind = &k;
        if (!kind)
            throw std::runtime_error(fw + ": unknown type \"" + v[0].get<std::string>() + "\"");
        // The last byte counts as well: in a 136-byte record an i32 may start at 132 but not at
        // 133.
        if (offset + fldtool::field_width(*kind) > bytes.size())
            throw std::runtime_error(fw + ": the value does not fit the record");
        store_value(bytes.data() + offset, *kind, v[1], fw);
    }
}

// Turns one JSON object into exactly type.size bytes. The index goes into the messages alone, so
// that an error names the record and the field.
std::vector<uint8_t> build_record(const record_type_t& type, const nlohmann::json& rec, size_t index)
{
    const std::string where = std::string(type.name) + " record " + std::to_string(index);
    if (!rec.is_object())
        throw std::runtime_error(where + ": an object is expected");
    // The zero fill matters beyond unnamed fields: the text writers rely on it for their
    // terminators, and short arrays for their remaining elements.
    std::vector<uint8_t> bytes(type.size, 0);
    // The JSON library keeps object members sorted by key, so fields are applied in name order,
    // not in the order of the file. Where two fields share bytes, the later name wins; "at" takes
    // its place in the same order.
    for (auto it = rec.begin(); it != rec.end(); ++it) {
        if (it.key() == "at") {
            store_at(bytes, it.value(), where + " field at");
            continue;
        }
        const field_t* field = nullptr;
        for (const field_t& f : type.fields)
            if (f.name == it.key())
                field = &f;
        // A misspelt name stops the build here, where it would otherwise leave its bytes silently
        // at 0.
        if (!field)
            throw std::runtime_error(where + ": unknown field \"" + it.key() + "\"");
        const std::string fw = where + " field " + it.key();
        const size_t width = fldtool::field_width(field->kind);
        // The text kinds are handled before the count is looked at, because for them count is the
        // room in characters and not a number of values.
        if (field->kind == field_kind::wtext) {
            store_text(bytes.data() + field->offset, field->count, it.value(), fw);
        } else if (field->kind == field_kind::text) {
            store_narrow_text(bytes.data() + field->offset, field->count, it.value(), fw);
        } else if (field->count == 1) {
            store_value(bytes.data() + field->offset, field->kind, it.value(), fw);
        } else {
            // A shorter array is accepted and leaves the other elements 0. A field with a count
            // above 1 needs an array even when one value is given.
            if (!it.value().is_array() || it.value().size() > field->count)
                throw std::runtime_error(fw + ": an array of at most " + std::to_string(field->count) +
                                         " values is expected");
            for (size_t i = 0; i < it.value().size(); ++i)
                store_value(bytes.data() + field->offset + i * width, field->kind, it.value()[i], fw);
        }
    }
    return bytes;
}

void put_u32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Turns the JSON into a finished image in memory before the output is opened, so a bad record
// throws while the old table is still in place. wmain reports whatever is thrown.
int build(const std::wstring& in, const std::wstring& out)
{
    std::ifstream file{std::filesystem::path(in)};
    if (!file) {
        std::fprintf(stderr, "fldtool: cannot read %s\n", narrow(in).c_str());
        return 1;
    }
    nlohmann::json doc = nlohmann::json::parse(file);
    const std::string type_name = doc.at("type").get<std::string>();
    const record_type_t* type = fldtool::find_record_type(type_name);
    if (!type)
        throw std::runtime_error("unknown record type \"" + type_name + "\"");
    const std::string header = doc.value("header", std::string("FLD1"));
    const nlohmann::json& records = doc.at("records");
    if (!records.is_array())
        throw std::runtime_error("\"records\" must be an array");

    // The records come first because the headers hold sizes that depend on them.
    std::vector<uint8_t> body;
    for (size_t i = 0; i < records.size(); ++i) {
        std::vector<uint8_t> r = build_record(*type, records[i], i);
        body.insert(body.end(), r.begin(), r.end());
    }
    std::vector<uint8_t> image;
    // FLD1 is 16 bytes: tag, whole file size, record size and count. Three 32-byte records give
    // 112, 32 and 3. FLD0 is 8 bytes, tag and whole size, here 104. With "none" the file is the
    // records alone.
    if (header == "FLD1") {
        image = {'F', 'L', 'D', '1'};
        put_u32(image, uint32_t(16 + body.size()));
        put_u32(image, uint32_t(type->size));
        put_u32(image, uint32_t(records.size()));
    } else if (header == "FLD0") {
        image = {'F', 'L', 'D', '0'};
        put_u32(image, uint32_t(8 + body.size()));
    } else if (header != "none") {
        throw std::runtime_error("unknown header \"" + header + "\"");
    }
    image.insert(image.end(), body.begin(), body.end());

    // Written beside the target and moved into place, so a failed build leaves no half file.
    std::filesystem::path target(out), temp(out + L".tmp");
    {
        // The stream lives in its own block so that it is closed before the rename; Windows would
        // refuse to move a file that is still open here.
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        if (!o)
            throw std::runtime_error("cannot write " + narrow(out));
    }
    // Replaces an existing target.
    std::filesystem::rename(temp, target);
    std::printf("%s: %zu records of %s\n", narrow(out).c_str(), records.size(), type->name);
    return 0;
}

int check(const std::wstring& in, const std::string& type_name)
{
    const record_type_t* type = fldtool::find_record_type(type_name);
    if (!type) {
        std::fprintf(stderr, "fldtool: unknown record type \"%s\"\n", type_name.c_str());
        return 1;
    }
    std::filesystem::path path(in);
    // The process id keeps checks that run at the same time from sharing a log.
    std::filesystem::path log = std::filesystem::temp_directory_path() /
                                (L"fldtool_" + std::to_wstring(GetCurrentProcessId()) + L".log");
    std::error_code ec;
    // Clears a leftover of an earlier process with the same id. The error code form is used
    // because the file is normally absent.
    std::filesystem::remove(log, ec);
    // The log must be redirected before the loader runs and released before the file is read back
    // below.
    ResetDebugLog(log.wstring().c_str());
    // The path is split into folder and stem, and the extension is dropped: "D:\data\btUnit.dat"
    // becomes "D:\data" and "btUnit". The check functions that open the file themselves add ".dat"
    // again.
    size_t n = type->check(path.parent_path().wstring(), path.stem().wstring());
    ResetDebugLog();

    std::ifstream l(log, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(l)), std::istreambuf_iterator<char>());
    // Closed first, since Windows does not delete a file that this stream still holds open.
    l.close();
    std::filesystem::remove(log, ec);
    std::wstring text;
    // The log is read as UTF-16 with the low byte first, so 41 00 is 'A'. An odd last byte is
    // ignored. The byte order mark and carriage returns are dropped, as stdout in text mode adds
    // its own.
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        wchar_t c = wchar_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8));
        if (c != 0xFEFF && c != L'\r')
            text += c;
    }
    std::fputs(narrow(text).c_str(), stdout);
    std::printf("%s: %zu records\n", narrow(in).c_str(), n);
    // The result is 0 whatever the loader logged; refusals show in the printed lines and the
    // count, not in the exit code.
    return 0;
}

} // namespace

// Exceptions from parsing, record building and file handling end up here as one message and exit
// code 1. Code 2 is kept for a wrong command line.
int wmain(int argc, wchar_t** argv)
{
    try {
        if (argc == 4 && std::wstring(argv[1]) == L"build")
            return build(argv[2], argv[3]);
        if (argc == 4 && std::wstring(argv[1]) == L"check")
            return check(argv[2], narrow(argv[3]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fldtool: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: fldtool build IN.json OUT.dat | fldtool check IN.dat TYPE\n");
    return 2;
}
