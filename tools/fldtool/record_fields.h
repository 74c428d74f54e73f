// Field layouts of the FLD record types that fldtool writes from JSON: each record type lists its
// named fields with their place, width and element count; bytes that no field names stay 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fldtool {

// wtext: a zero-terminated UTF-16 text in `count` characters (terminator included); text: the
// same in bytes, ASCII only.
enum class field_kind { i8, u8, i16, u16, i32, u32, f32, f64, wtext, text };

struct field_t {
    std::string name;
    size_t offset;
    field_kind kind;
    size_t count; // elements of an array field, 1 for a scalar; characters of a wtext
};

struct record_type_t {
    const char* name;   // the table's file name, such as "btUnit"
    size_t size;        // record size in bytes
    std::vector<field_t> fields;
    // Loads a file of this type with the game's table loader; the record count.
    size_t (*check)(const std::wstring& folder, const std::wstring& stem);
};

const std::vector<record_type_t>& record_types();
const record_type_t* find_record_type(const std::string& name);
size_t field_width(field_kind kind);

} // namespace fldtool
