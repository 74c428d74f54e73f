/*
 * Reads a table's file into one block, checks its header and hands back the part that holds the
 * records, and keeps the list of live table objects. A load runs from read_table_file to
 * check_header, and replace_buffer then makes the table the owner of the block. Unloading and
 * destruction free it through the same free_block. The first and last pointers point into that
 * block, so they are replaced or cleared together with it.
 */
#include "data/fld.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "data/file_loading.h"
#include "data/report.h"

static_assert(std::endian::native == std::endian::little, "FLD records are read in place");

namespace tovel {
namespace fld_detail {
namespace {

// Copying the bytes avoids an unaligned or aliased read; the value is right only on a
// little-endian machine, hence the assertion above.
uint32_t read_u32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void report(int check, bool warning, const wchar_t* name, const wchar_t* text)
{
    std::wostream& s = data::begin_report("tlib\\tdlFLD", check, warning);
    s << text << name;
    data::end_report(s);
}

} // namespace

void free_block(void* block)
{
    data::free_loaded_file(block);
}

records_t check_header(uint8_t* block, uint32_t length, const wchar_t* name, uint32_t record_size)
{
    assert(record_size > 0);
    records_t none;
    // Must come first: the size field ends at byte 8, and length - 8 would wrap for a shorter
    // file.
    if (length < 8) {
        report(129, false, name, L"unknown file format. ");
        return none;
    }
    uint32_t size_field = read_u32(block + 4);
    if (size_field != length) {
        std::wostream& s = data::begin_report("tlib\\tdlFLD", 134);
        s << L"file size." << L" read size:" << length << L" wrote size:" << size_field << L' ' << name;
        data::end_report(s);
        return none;
    }
    if (std::memcmp(block, "FLD0", 4) == 0)
        return {block + 8, int32_t((length - 8) / record_size)};
    if (std::memcmp(block, "FLD1", 4) != 0) {
        report(175, false, name, L"unknown file version. ");
        return none;
    }
    if (length < 16) {
        std::wostream& s = data::begin_report("tlib\\tdlFLD", 154);
        s << L"header size." << L" read size:" << length << L" header size:" << 16 << L' ' << name;
        data::end_report(s);
        return none;
    }
    records_t r{block + 16, int32_t((length - 16) / record_size)};
    uint32_t size_in_file = read_u32(block + 8);
    // A wrong record size is harmless when no record fits, so it is an error only with records
    // present. The count check below still runs and can log a second line.
    if (size_in_file != record_size && r.count != 0) {
        std::wostream& s = data::begin_report("tlib\\tdlFLD", 162);
        s << L"element size." << L" request size:" << record_size << L" recorded size:" << size_in_file << L' '
          << name;
        data::end_report(s);
        r.records = nullptr;
    }
    // The smaller count wins: 116 bytes with 20-byte records hold 5, so a recorded 3 gives 3 and a
    // recorded 9 stays at 5.
    int32_t count_in_file = int32_t(read_u32(block + 12));
    if (count_in_file != r.count) {
        std::wostream& s = data::begin_report("tlib\\tdlFLD", 167, true);
        s << L"element count." << L" read count:" << r.count << L" recorded count:" << count_in_file << L' '
          << name;
        data::end_report(s);
        // A negative recorded count leaves no records.
        r.count = std::clamp(count_in_file, 0, r.count);
    }
    return r;
}

void* read_table_file(const wchar_t* name, uint32_t& length)
{
    length = 0;
    std::wstring path = data::data_table_path(name);
    if (path.empty())
        return nullptr;
    size_t size = 0;
    void* block = data::load_localized_file(path.c_str(), size);
    // A file of 4 GiB or more cannot be a table; its size field could not match.
    if (block && size > 0xFFFFFFFFu) {
        data::free_loaded_file(block);
        return nullptr;
    }
    length = uint32_t(size);
    return block;
}

} // namespace fld_detail

fld_base_t::~fld_t()
{
    unregister_table(this);
    fld_detail::free_block(buffer);
}

void fld_base_t::unload()
{
    fld_detail::free_block(buffer);
    buffer = nullptr;
    first = last = nullptr;
}

// Takes ownership of the block and frees the old one first, so it must never be given the block
// the table already holds.
void fld_base_t::replace_buffer(void* block, uint8_t* first_record, uint8_t* last_record)
{
    fld_detail::free_block(buffer);
    buffer = block;
    first = first_record;
    last = last_record;
}

// A local static works in whatever order the source files' global tables are constructed.
fld_base_t*& fld_base_t::registry_head()
{
    static fld_base_t* head = nullptr;
    return head;
}

void fld_base_t::register_table(fld_base_t* table)
{
    // Appended at the end so the walk follows construction order.
    fld_base_t** link = &registry_head();
    while (*link)
        link = &(*link)->next_table;
    *link = table;
}

void fld_base_t::unregister_table(fld_base_t* table)
{
    // Walking the links rather than the tables lets the head be removed like any other entry.
    for (fld_base_t** link = &registry_head(); *link; link = &(*link)->next_table) {
        if (*link == table) {
            *link = table->next_table;
            return;
        }
    }
}

} // namespace tovel
