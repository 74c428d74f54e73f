/*
 * Decodes the range table into records of cell offsets and answers requests for them. Decoding
 * stores direct shapes first and then resolves references in passes, since a reference may name an
 * entry that comes later. A lookup picks a record by id and volume, lets the companion count and
 * boosts replace it, and hands it to the append and union functions. Those fill derived
 * directions, straight-line copies and unions inside the record on first use, so even reading
 * through a const record changes shared state. The loaded table sits in the rules' state and is
 * built once.
 */
#include "battle/logic/range_table.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

#include "battle/logic/rules_state.h"
#include "data/file_loading.h"
#include "data/info_records.h"
#include "data/report.h"
#include "data/values.h"
#include "foundation/tlib/tdlDeserialize.h"

namespace tovel::battle::logic {

using stratum::grid_point_t;

namespace {

constexpr const char* source = "battle\\btRange";

// line is a small number that tells the messages of this file apart. Going through unsigned char
// keeps bytes above 0x7F from turning into negative values when widened.
void report(int line, const std::string& text)
{
    std::wostream& s = data::begin_report(source, line);
    for (unsigned char c : text)
        s.put(wchar_t(c));
    data::end_report(s);
}

// Base-10 text to integer the way the keys are written: leading white space and a sign, digits
// up to the first other character, no digits give 0. Large values keep their low 32 bits.
uint32_t key_number(const char* text)
{
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    // The sum may wrap modulo 2^64 without harming the low 32 bits that are returned. "-1" becomes
    // 4294967295, and "12a" stops at the letter and gives 12.
    uint64_t n = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        n = n * 10 + uint64_t(*text - '0');
    return uint32_t(negative ? 0 - n : n);
}

// The members of an object in the order of their key texts, so that keys which name the same
// number meet in the same order on every run (the first one wins).
std::vector<std::pair<std::string, const packed_value_t*>> sorted_members(const packed_value_t& object)
{
    std::vector<std::pair<std::string, const packed_value_t*>> members;
    // object() is dereferenced unchecked, so callers must have tested is_object() first.
    for (const auto& [key, value] : *object.object())
        members.emplace_back(std::string(key.c_str(), size_t(key.length())), &value);
    std::sort(members.begin(), members.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return members;
}

offset_list_t read_cell_list(const packed_value_t& v)
{
    offset_list_t cells;
    const packed_value_t::array_t* a = v.array();
    if (!a)
        return cells;
    // Coordinates come in pairs; a last element without a partner is dropped, so [1, 2, 3] gives
    // only (1, 2).
    for (size_t i = 0; i + 1 < a->size(); i += 2)
        cells.push_back({data::value_to_int((*a)[i], INT_MIN), data::value_to_int((*a)[i + 1], INT_MIN)});
    return cells;
}

rangeinf_t read_direct(uint32_t id, uint32_t volume, const packed_value_t::array_t& a)
{
    rangeinf_t r;
    r.id = id;
    r.volume = volume;
    r.offsets = std::make_shared<rangeinf_t::offsets_t>();
    if (a.empty())
        return r;
    r.flags = data::value_to_uint(a[0], 0);
    // Two elements are the flags and one shape for every direction; three or more are the flags,
    // the up list and the up-right list, with further elements ignored.
    if (a.size() == 2) {
        r.offsets->lists[0] = read_cell_list(a[1]);
        r.offsets->lists[1] = r.offsets->lists[0];
    } else if (a.size() >= 3) {
        r.offsets->directions = std::make_unique<std::array<offset_list_t, 8>>();
        (*r.offsets->directions)[0] = read_cell_list(a[1]);
        (*r.offsets->directions)[1] = read_cell_list(a[2]);
    }
    // A lone flags element leaves both lists empty.
    return r;
}

// A reference waiting for its target. The target must exist at exactly this volume; unlike a
// lookup, resolving does not fall back to a smaller one.
struct pending_t {
    uint32_t target_id;
    uint32_t target_volume;
    uint32_t option;
};

bool on_straight_line(const grid_point_t& p)
{
    // (0, 5) and (3, -3) lie on a line through the origin, (2, 1) does not. The 64-bit widening
    // lets INT_MIN be negated.
    return p.x == 0 || p.y == 0 || std::llabs(int64_t(p.x)) == std::llabs(int64_t(p.y));
}

void keep_straight(offset_list_t& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const grid_point_t& p) { return !on_straight_line(p); }),
               list.end());
}

// The straight-line copy of a record's offsets, kept in the record (derived lists and caches live
// inside the shared offsets, so a const record still fills them).
rangeinf_t::offsets_t& restricted_offsets(const rangeinf_t& r)
{
    // The copy is deep, so filtering leaves the full lists as they were. Directions already
    // derived are filtered with the rest, and those still empty are derived later from the
    // filtered base lists.
    if (!r.restricted) {
        auto copy = std::make_shared<rangeinf_t::offsets_t>(*r.offsets);
        if (copy->directions)
            for (offset_list_t& list : *copy->directions)
                keep_straight(list);
        keep_straight(copy->lists[1]);
        if (copy->lists[1].empty())
            copy->lists[1].push_back(no_cell_offset);
        r.restricted = std::move(copy);
    }
    return *r.restricted;
}

// Direction d derived from its base list (direction 0 for even d, 1 for odd d).
void derive_direction(rangeinf_t::offsets_t& offsets, uint32_t flags, uint32_t volume, int d)
{
    // Expects direction lists to exist and d to be 2 to 7. An empty base leaves the direction
    // empty, and the next request simply comes here again.
    std::array<offset_list_t, 8>& dirs = *offsets.directions;
    const offset_list_t& base = dirs[d & 1];
    if (base.empty())
        return;
    const int64_t v1 = int64_t(volume) - 1;
    offset_list_t out;
    out.reserve(base.size());
    for (const grid_point_t& p : base) {
        int64_t x = p.x, y = p.y;
        // Mirroring happens inside the footprint, whose cells run from 0 to v1. With volume 2, (2,
        // -1) in direction 1 becomes (2, 2) in direction 3, (-1, 2) in direction 5 and (-1, -1) in
        // direction 7.
        if ((flags & range_mirror_diagonals) && (d & 1)) {
            if (d == 3 || d == 5)
                y = v1 - y;
            if (d == 7 || d == 5)
                x = v1 - x;
        } else {
            // d / 2 counts clockwise quarter turns with y downward: the up offset (0, -1) becomes
            // (1, 0), (0, 1) and (-1, 0) for directions 2, 4 and 6.
            switch (d / 2) {
            case 1: std::tie(x, y) = std::make_pair(-y, x); break;
            case 2: std::tie(x, y) = std::make_pair(-x, -y); break;
            case 3: std::tie(x, y) = std::make_pair(y, -x); break;
            default: break;
            }
            // A turn about the origin cell would move a larger shape off its footprint, so the
            // result is shifted back by v1. With volume 2, up's (0, -1) ends at (2, 0) for
            // direction 2, just right of the footprint, and at (1, 2) for direction 4, just below
            // it.
            if (volume > 1) {
                if (d / 2 == 1 || d / 2 == 2)
                    x += v1;
                if (d / 2 == 2 || d / 2 == 3)
                    y += v1;
            }
        }
        // Adding 0 only clamps: negating INT_MIN gives 2147483648, which no longer fits and is
        // stored as INT32_MAX.
        out.push_back({clamped_add(x, 0), clamped_add(y, 0)});
    }
    dirs[d] = std::move(out);
}

const rangeinf_t* lookup(const range_table_t& table, uint32_t id, int32_t volume)
{
    // The test must precede the cast, as a negative volume would turn into a huge unsigned one and
    // match the largest record.
    return volume < 1 ? nullptr : table.find_at_most(id, uint32_t(volume));
}

int32_t active_companions()
{
    const auto& provider = rules_state().active_companion_count;
    return provider ? provider() : 0;
}

// The companion record is chosen first, and its flags then decide whether boosts apply, but
// boosted ids are still counted from request.id. Both replacements call this function again with
// an empty boost map, so a boost is never applied twice.
const rangeinf_t* find_range(const range_table_t& table, const range_request_t& request, int32_t volume)
{
    const rangeinf_t* r = lookup(table, request.id, volume);
    if (!r)
        return nullptr;
    if (r->flags & range_by_companions) {
        // No companions count as 2. Request 100 then looks for id 101, and three companions look
        // for 102. With 1 the id would be the request's own and the call would repeat itself
        // without end, hence the n != 1 test.
        int32_t n = active_companions();
        if (n == 0)
            n = 2;
        int64_t id = int64_t(request.id) - 1 + n;
        // Only ids the table holds: no wrap past 0 or 2^32.
        if (n != 1 && id >= 0 && id <= int64_t(UINT32_MAX) && table.ids().count(uint32_t(id))) {
            range_request_t other;
            other.id = uint32_t(id);
            if (const rangeinf_t* replaced = find_range(table, other, volume))
                r = replaced;
        }
    }
    if ((r->flags & range_boostable) && !request.boosts.empty()) {
        double total = 0.0;
        for (const auto& [passive, count] : request.boosts)
            if (passive)
                total += double(passive->value) * count;
        // The fraction is dropped, so 2.7 reaches two ids further. Totals that are infinite or
        // beyond 32 bits are replaced before the cast, because converting such a double to an
        // integer is undefined; NaN fails the comparison and gives no boost.
        if (total >= 1.0) {
            uint64_t top = std::isfinite(total) && total < 4294967296.0 ? uint64_t(total) : UINT32_MAX;
            uint64_t last = std::min<uint64_t>(uint64_t(request.id) + top, UINT32_MAX);
            const auto& ids = table.ids();
            // Walks down from the highest id within the boost and stops at the requested one. With
            // ids 100, 101 and 105 and a boost of 3 on request 100, the walk starts at 101.
            // Visiting only ids the table holds keeps a huge boost cheap, and an id with no small
            // enough volume gives way to the next lower one.
            for (auto it = ids.upper_bound(uint32_t(last)); it != ids.begin();) {
                --it;
                if (it->first <= request.id)
                    break;
                range_request_t boosted;
                boosted.id = it->first;
                if (const rangeinf_t* found = find_range(table, boosted, volume))
                    return found;
            }
        }
    }
    return r;
}

} // namespace

int32_t clamped_add(int64_t a, int64_t b)
{
    int64_t s = a + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : int32_t(s);
}

void sort_unique_cells(offset_list_t& cells)
{
    // unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(cells.begin(), cells.end(), stratum::grid_point_less);
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// Written out because the unique_ptr member rules out a default copy. The direction lists are
// duplicated, so filtering or deriving in one copy does not touch the other.
rangeinf_t::offsets_t::offsets_t(const offsets_t& other) : lists{other.lists[0], other.lists[1]}
{
    if (other.directions)
        directions = std::make_unique<std::array<offset_list_t, 8>>(*other.directions);
}

const rangeinf_t* range_table_t::find(uint32_t id, uint32_t volume) const
{
    auto it = records_.find({volume, id});
    return it == records_.end() ? nullptr : &it->second;
}

rangeinf_t* range_table_t::find(uint32_t id, uint32_t volume)
{
    auto it = records_.find({volume, id});
    return it == records_.end() ? nullptr : &it->second;
}

const rangeinf_t* range_table_t::find_at_most(uint32_t id, uint32_t volume) const
{
    auto it = ids_.find(id);
    if (it == ids_.end())
        return nullptr;
    // upper_bound finds the first larger volume and the step back gives the wanted one: with
    // volumes 1 and 3 stored, asking for 2 gives 1. If the first stored volume is already larger,
    // nothing fits.
    auto v = it->second.upper_bound(volume);
    if (v == it->second.begin())
        return nullptr;
    --v;
    // A record of volume 0 can be stored, since a key without digits reads as 0, but it is not
    // returned here.
    return *v >= 1 ? find(id, *v) : nullptr;
}

void range_table_t::insert(rangeinf_t record)
{
    // The first record of a key stays. Both maps are filled together, as find_at_most picks a
    // volume from ids_ and expects its record in records_. The key is taken before the record is
    // moved away.
    key_t key{record.volume, record.id};
    if (records_.count(key))
        return;
    ids_[record.id].insert(record.volume);
    records_.emplace(key, std::move(record));
}

std::shared_ptr<rangeinf_t::offsets_t> copy_offsets_without_footprint(const rangeinf_t::offsets_t& offsets,
                                                                       uint32_t option, uint32_t volume)
{
    auto copy = std::make_shared<rangeinf_t::offsets_t>(offsets);
    if (!(option & 1))
        return copy;
    // Volume 0 is treated as 1, so the origin cell still goes. For volume 2 the cells (0, 0), (1,
    // 0), (0, 1) and (1, 1) are removed, while (-1, 0) stays.
    const int64_t v = volume < 1 ? 1 : volume;
    auto strip = [v](offset_list_t& list) {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [v](const grid_point_t& p) { return p.x >= 0 && p.x < v && p.y >= 0 && p.y < v; }),
                   list.end());
    };
    if (copy->directions)
        for (offset_list_t& list : *copy->directions)
            strip(list);
    strip(copy->lists[0]);
    strip(copy->lists[1]);
    return copy;
}

range_table_t decode_range_table(const uint8_t* bytes, size_t size)
{
    range_table_t table;
    const uint8_t* cursor = bytes;
    // Null bytes become an empty value and take the same reported path as a malformed top value.
    packed_value_t top = bytes ? decode_value(cursor, bytes + size, false) : packed_value_t();
    if (!top.is_object()) {
        report(1, "range table is not an object; no ranges.");
        return table;
    }
    std::map<range_table_t::key_t, pending_t> pending;
    for (const auto& [id_text, range] : sorted_members(top)) {
        if (!range->is_object()) {
            report(2, "range " + id_text + " is not an object; skipped.");
            continue;
        }
        const uint32_t id = key_number(id_text.c_str());
        for (const auto& [volume_text, def] : sorted_members(*range)) {
            const uint32_t volume = key_number(volume_text.c_str());
            if (const packed_value_t::array_t* a = def->array()) {
                table.insert(read_direct(id, volume, *a));
            } else if (def->is_object()) {
                pending_t p{uint32_t(data::read_int_value(def->find("id"), 0)),
                            uint32_t(data::read_int_value(def->find("volume"), 1)),
                            data::read_uint_value(def->find("option"), 0)};
                // emplace keeps the first reference of a key. Where a direct record has the same
                // key, it wins, because insert later ignores the resolved reference.
                pending.emplace(range_table_t::key_t{volume, id}, p);
            } else {
                report(3, "range " + id_text + " volume " + volume_text + " is neither a list nor a reference; skipped.");
            }
        }
    }

    // References resolve in passes until a pass resolves nothing; what is left has no target
    // (missing, or a cycle of references).
    std::map<std::tuple<uint32_t, uint32_t, uint8_t>, std::shared_ptr<rangeinf_t::offsets_t>> made;
    // A reference to another reference may need a further pass: if the first visited entry points
    // to the second, only the second resolves in pass one and the first follows in pass two. A
    // cycle makes no progress and ends the loop.
    for (bool progress = true; progress && !pending.empty();) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            const pending_t& p = it->second;
            const rangeinf_t* target = table.find(p.target_id, p.target_volume);
            if (!target) {
                ++it;
                continue;
            }
            rangeinf_t r;
            r.id = it->first.second;
            r.volume = it->first.first;
            // Bits 8 and up are inherited; of the low byte only the mirror bit survives, so target
            // flags 0x107 give 0x102.
            r.flags = (target->flags & 0xFFFFFF00u) | (target->flags & range_mirror_diagonals);
            if (p.option & 2)
                r.flags |= range_mirror_diagonals;
            if (p.option & 1) {
                // References that strip the same target with the same option share one copy, and
                // so share the directions derived in it later.
                auto& offsets = made[{p.target_id, p.target_volume, uint8_t(p.option)}];
                if (!offsets)
                    offsets = copy_offsets_without_footprint(*target->offsets, p.option, target->volume);
                r.offsets = offsets;
            } else {
                // Without stripping, the record shares the target's own offsets, caches included.
                r.offsets = target->offsets;
            }
            table.insert(std::move(r));
            it = pending.erase(it);
            progress = true;
        }
    }
    for (const auto& [key, p] : pending)
        report(4, "range " + std::to_string(key.second) + " volume " + std::to_string(key.first) +
                      " refers to a missing range " + std::to_string(p.target_id) + " volume " +
                      std::to_string(p.target_volume) + "; skipped.");
    return table;
}

range_table_t& load_range_table()
{
    std::unique_ptr<range_table_t>& table = rules_state().ranges;
    // A failed load also stores a table, an empty one, so the file is not read again on each
    // lookup.
    if (!table) {
        size_t size = 0;
        void* block = data::load_localized_file(data::data_table_path(L"btRange").c_str(), size);
        if (!block)
            report(5, "can't load btRange; no ranges.");
        table = std::make_unique<range_table_t>(decode_range_table(static_cast<const uint8_t*>(block), size));
        // Records hold their own copies of the numbers, so the block can go once decoding is done.
        data::free_loaded_file(block);
    }
    return *table;
}

const rangeinf_t* find_range_offsets(const range_request_t& request, int32_t volume)
{
    return find_range(load_range_table(), request, volume);
}

void append_range_offsets(const rangeinf_t* record, offset_list_t& out, int variant, int direction)
{
    if (!record || direction < 0 || direction > 8 || !record->offsets)
        return;
    const rangeinf_t& r = *record;
    // Only variant 1 builds and reads the restricted copy; any other variant reads the full
    // offsets.
    rangeinf_t::offsets_t& offsets = variant == 1 ? restricted_offsets(r) : *r.offsets;
    if (!offsets.directions) {
        const offset_list_t& list = offsets.lists[variant == 1 ? 1 : 0];
        out.insert(out.end(), list.begin(), list.end());
        return;
    }
    if (direction == 8)
        return;
    offset_list_t& list = (*offsets.directions)[direction];
    // Directions 0 and 1 come from the file and have nothing to be derived from. list refers to
    // the slot that derive_direction fills, so the insert below sees the new cells.
    if (list.empty() && direction > 1)
        derive_direction(offsets, r.flags, r.volume, direction);
    out.insert(out.end(), list.begin(), list.end());
}

offset_list_t& range_offsets_sorted(offset_list_t& out, const rangeinf_t* record, int variant, int direction)
{
    // Earlier contents of out are lost, unlike in append_range_offsets.
    out.clear();
    append_range_offsets(record, out, variant, direction);
    sort_unique_cells(out);
    return out;
}

offset_list_t& range_offsets_all_directions(offset_list_t& out, const rangeinf_t* record, int variant)
{
    out.clear();
    if (!record || !record->offsets)
        return out;
    // With direction lists this slot starts empty and receives the union once. A plain shape
    // already has its own cells here, so no union is built for it unless the list is empty.
    offset_list_t& cache = record->offsets->lists[variant == 1 ? 1 : 0];
    if (cache.empty()) {
        offset_list_t all;
        for (int d = 0; d < 8; ++d)
            append_range_offsets(record, all, variant, d);
        sort_unique_cells(all);
        // The sentinel marks a union that was built and came out empty; without it every call
        // would build it again. Below, a list holding just the sentinel returns as an empty
        // result.
        if (all.empty())
            all.push_back(no_cell_offset);
        cache = std::move(all);
    }
    if (cache.size() == 1 && cache[0] == no_cell_offset)
        return out;
    // The caller gets a copy and may change it freely. The sort is needed for plain shapes, whose
    // cells are still in file order.
    out = cache;
    sort_unique_cells(out);
    return out;
}

offset_list_t& range_cells_of_id(uint32_t id, offset_list_t& out, int variant, int direction)
{
    range_request_t request;
    request.id = id;
    return range_offsets_sorted(out, find_range_offsets(request, 1), variant, direction);
}

} // namespace tovel::battle::logic
