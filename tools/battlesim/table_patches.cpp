/*
 * Writes a scenario's battle texts, then its byte patches, into the loaded tables. Each patch is
 * resolved to the raw bytes of one record, and each of its values is checked for place and range
 * just before it is written. Patches run in list order, so a later one wins where two touch the
 * same bytes. A throw stops the run where it is: what was written before it stays written.
 */
#include "tools/battlesim/table_patches.h"

#include <cstring>
#include <string>

#include "data/btText.h"
#include "data/info_records.h"

namespace battlesim {

namespace {

// A borrowed view into a table's own storage, so a write through it changes the table itself. Null
// bytes mean that no record was found.
struct record_bytes_t {
    uint8_t* bytes = nullptr;
    size_t size = 0;
};

// The writable bytes of the record of id in a table sorted by id; null when it has none.
template <typename Table>
record_bytes_t record_of(Table& table, int32_t id)
{
    const auto* found = table.find(id);
    if (!found)
        return {};
    // The lookup gives a const pointer, so its index in the table is applied to the writable start
    // to reach the same record.
    auto* first = table.mutable_begin();
    return {reinterpret_cast<uint8_t*>(first + (found - table.begin())), sizeof(*found)};
}

record_bytes_t find_record(const std::string& table, int32_t id, const std::string& where)
{
    namespace t = tovel::tables;
    if (table == "btUnit")
        return record_of(t::btUnit, id);
    if (table == "btFloorMarovel")
        return record_of(t::btFloorMarovel, id);
    if (table == "btDifficulty")
        return record_of(t::btDifficulty, id);
    if (table == "btPassive")
        return record_of(t::btPassive, id);
    if (table == "btSkill")
        return record_of(t::btSkill, id);
    if (table == "btMaster")
        return record_of(t::btMaster, id);
    // The drop tables share one type, so a list of names and pointers serves them all.
    const std::pair<const char*, t::drop_table_t*> drops[] = {
        {"btDropped", &t::btDropped},
        {"btDroppednormal", &t::btDroppednormal},
        {"btDroppedeasy", &t::btDroppedeasy},
        {"btDroppedhard", &t::btDroppedhard},
        {"btDroppedveryeasy", &t::btDroppedveryeasy},
        {"btDroppednightmare", &t::btDroppednightmare},
    };
    for (const auto& [name, drop] : drops)
        if (table == name)
            return record_of(*drop, id);
    throw scenario_error(where + ".table: no patches for " + table);
}

size_t width_of(const std::string& type)
{
    // Any type not named here counts as 4 bytes, which covers i32, u32 and f32.
    return type == "i8" || type == "u8" ? 1 : type == "i16" || type == "u16" ? 2 : 4;
}

bool fits(const scenario_patch_t::value_t& v)
{
    const int64_t n = v.integer;
    if (v.type == "i8")
        return n >= INT8_MIN && n <= INT8_MAX;
    if (v.type == "u8")
        return n >= 0 && n <= UINT8_MAX;
    if (v.type == "i16")
        return n >= INT16_MIN && n <= INT16_MAX;
    if (v.type == "u16")
        return n >= 0 && n <= UINT16_MAX;
    if (v.type == "i32")
        return n >= INT32_MIN && n <= INT32_MAX;
    if (v.type == "u32")
        return n >= 0 && n <= int64_t(UINT32_MAX);
    // An f32 ends here: its value is in v.real, so the integer has no range to keep.
    return true;
}

} // namespace

void apply_table_patches(const scenario_t& s)
{
    for (const scenario_t::text_t& t : s.texts)
        tovel::data::put_battle_text(t.group, t.id, make_shared_u8string(t.text.c_str()));
    for (size_t i = 0; i < s.patches.size(); ++i) {
        const scenario_patch_t& p = s.patches[i];
        const std::string where = "patches[" + std::to_string(i) + "]";
        const record_bytes_t record = find_record(p.table, p.id, where);
        if (!record.bytes)
            throw scenario_error(where + ".id: " + p.table + " has no record " + std::to_string(p.id));
        for (const scenario_patch_t::value_t& v : p.values) {
            const std::string w = where + ".at." + std::to_string(v.offset);
            const size_t width = width_of(v.type);
            // The first 4 bytes hold the id. In a 12-byte record an i16 at offset 10 passes, since
            // 10 + 2 = 12, and one at offset 11 is refused.
            if (v.offset < 4 || v.offset + width > record.size)
                throw scenario_error(w + ": outside the record or inside its id");
            if (!fits(v))
                throw scenario_error(w + ": the value does not fit " + v.type);
            uint8_t* at = record.bytes + v.offset;
            if (v.type == "f32") {
                const float f = float(v.real);
                std::memcpy(at, &f, 4);
            } else {
                // Little-endian, as the tables are stored.
                const uint64_t u = uint64_t(v.integer);
                // The cast to unsigned keeps the two's complement bits, so an i16 of -2 is written
                // as FE FF.
                for (size_t b = 0; b < width; ++b)
                    at[b] = uint8_t(u >> (8 * b));
            }
        }
    }
}

} // namespace battlesim
