// The "btMotion" data file: a document whose root object maps action ids to objects that map
// unit kind ids to record arrays. A record array holds an optional leading number (the record's
// options), the puppet motion's name, then part arrays, group markers and the header element.
#include "battle/act/motion_table.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/motion_parts.h"
#include "data/file_loading.h"
#include "foundation/log/debug_log.h"
#include "foundation/tlib/value_format.h"
#include "foundation/tlib/value_text.h"

namespace tovel::battle::act {

namespace {

// The low four bits of an element's first byte hold its type. The pointer is compared with the
// buffer end before it is read; a container or an element past the end gives encoded_none, which
// matches neither the number types nor encoded_null.
uint8_t element_type(const packed_value_t& v)
{
    return v.is_scalar() && v.element() < v.buffer_end() ? uint8_t(*v.element() & 0x0F) : uint8_t(encoded_none);
}

// Looks at the stored type only, so a text made of digits is not a number here and read_record
// keeps it as the name.
bool is_number(const packed_value_t& v)
{
    const uint8_t t = element_type(v);
    return t == encoded_int || t == encoded_uint || t == encoded_float;
}

// A container gives a default result without calling the converter. The parameter readers check ok
// and fall back to their own default.
value_result_t<int32_t> to_int(const packed_value_t& v)
{
    if (!v.is_scalar())
        return {};
    return encoded_value_to_int(v.element(), v.buffer_end(), v.pool().get());
}

value_result_t<double> to_double(const packed_value_t& v)
{
    if (!v.is_scalar())
        return {};
    return encoded_value_to_double(v.element(), v.buffer_end(), v.pool().get());
}

// Takes the low 16 bits of each character and writes one to three bytes: 0xE9 becomes C3 A9.
std::u8string wide_to_utf8(const std::wstring& w)
{
    std::u8string out;
    for (const wchar_t c : w) {
        const uint32_t u = uint32_t(c) & 0xFFFF;
        if (u < 0x80) {
            out.push_back(char8_t(u));
        } else if (u < 0x800) {
            out.push_back(char8_t(0xC0 | (u >> 6)));
            out.push_back(char8_t(0x80 | (u & 0x3F)));
        } else {
            // From 0x800 up the bits split 4, 6 and 6: 0x3042 becomes E3 81 82.
            out.push_back(char8_t(0xE0 | (u >> 12)));
            out.push_back(char8_t(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char8_t(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// Any element as text: a scalar through the element's text, a container through its print.
tovel::shared_u8string element_text(const packed_value_t& v)
{
    if (v.is_scalar())
        return encoded_value_to_string(v.element(), v.buffer_end(), v.pool().get()).text;
    std::wostringstream out;
    packed_value_to_text(v, out);
    const std::u8string text = wide_to_utf8(out.str());
    return make_shared_u8string(reinterpret_cast<const char*>(text.c_str()), int(text.size()));
}

// A member key's leading decimal number; false (logged) when it does not fit 32 bits.
bool key_number(const value_key_t& key, int32_t& out)
{
    // A null key is read as an empty text, since std::string must not be built from a null
    // pointer. A key that starts with no digits gives 0, and "12x" gives 12.
    const std::string text(key.c_str() ? key.c_str() : "");
    // strtoll sets errno on overflow but never clears it, so a stale ERANGE would reject a good
    // key.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    // ERANGE catches numbers too long for long long; the two comparisons catch those that fit
    // there but not in 32 bits, such as 3000000000.
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX) {
        debug_printf("btMotion: key %s is out of range; skipped\n", text.c_str());
        return false;
    }
    out = int32_t(n);
    return true;
}

// The members of an object in ascending key order (the decoded object keeps no order of its own).
std::vector<std::pair<value_key_t, const packed_value_t*>> sorted_members(const packed_value_t::object_t& object)
{
    // The pairs point at the values inside `object`, so it must outlive the list and stay
    // unchanged while the list is in use.
    std::vector<std::pair<value_key_t, const packed_value_t*>> members;
    for (const auto& [key, value] : object)
        members.emplace_back(key, &value);
    // Keys compare as text, so "10" comes before "9". The order matters when two keys give the
    // same number: "05" is read before "5", and both fill the same record.
    std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return std::string(a.first.c_str() ? a.first.c_str() : "") < std::string(b.first.c_str() ? b.first.c_str() : "");
    });
    return members;
}

// Files one part under the lists its flags name. The list bits also stay in the part's conditions,
// where some choose actors: 0x00410001 is kind 1, goes to parts_multi by bit 16, and its bits 16
// and 22 choose the first and second target classes.
void add_part(motion_t& record, uint32_t flags, int32_t group, double time, const packed_value_t::array_t& array)
{
    const int32_t kind = int32_t(flags & 0xFF);
    // Element 0 is the flags word, so the parameters start at 1. The array must not be empty;
    // read_record skips empty ones before calling.
    parameter_range range{array.data() + 1, array.data() + array.size(), flags & condition_bits};
    std::vector<part_map*> maps;
    if (flags & list_multi)
        maps.push_back(&record.parts_multi);
    if (flags & list_listed)
        maps.push_back(&record.parts_listed);
    if (flags & list_unlisted)
        maps.push_back(&record.parts_unlisted);
    // The moved and unmoved bits count only when no multi, listed or unlisted bit is set, and
    // moved wins over unmoved. A part with none of the five bits goes to parts_always.
    if (maps.empty()) {
        if (flags & list_moved)
            maps.push_back(&record.parts_moved);
        else if (flags & list_unmoved)
            maps.push_back(&record.parts_unmoved);
        else
            maps.push_back(&record.parts_always);
    }
    // make_part takes the range by value, so each list gets its own part object, read from the
    // first parameter again.
    for (part_map* map : maps)
        make_part(*map, kind, group, range, record, time);
}

// Walks the array once, left to right. Group and time are running state: a marker sets them for
// the parts and the header that follow, until the next marker, so the order of elements carries
// meaning.
void read_record(motion_t& record, const packed_value_t::array_t& array)
{
    size_t i = 0;
    if (i < array.size() && is_number(array[i])) {
        record.options = to_int(array[i]).value;
        ++i;
    }
    // The name is taken by position: whatever stands here, unless null, becomes the name. A null
    // is not stepped over here; the loop below passes it by because it is not an array.
    if (i < array.size() && element_type(array[i]) != encoded_null) {
        record.name = element_text(array[i]);
        ++i;
    }
    // Parts before the first marker go to group 0x100 at time 0.
    int32_t group = 0x100;
    double time = 0.0;
    for (; i < array.size(); ++i) {
        const packed_value_t::array_t* element = array[i].array();
        if (!element || element->empty())
            continue;
        const uint32_t flags = uint32_t(to_int((*element)[0]).value);
        // Any group bit makes the element a marker, whatever its low byte says. Two bits may be
        // set together: 0x600 at time 0.5 lies halfway between t0 and t1, so with t0 = 1.0 and t1
        // = 2.0 it means 1.5.
        if (flags & group_bits) {
            group = int32_t(flags & group_bits);
            const auto t = element->size() > 1 ? to_double((*element)[1]) : value_result_t<double>{};
            // A marker with a missing or unreadable time resets the time to 0 and does not keep
            // the previous one.
            time = t.ok ? t.value : 0.0;
        } else if ((flags & 0xFF) == 0x80) {
            // The header element takes its group and time from the marker in force, not from its
            // own array. A second header replaces the first.
            record.header_group = group;
            record.header_time = time;
            record.header_flags = flags & condition_bits;
        } else {
            add_part(record, flags, group, time, *element);
        }
    }
}

// A null slot means no load has been tried; an empty table means one was tried and gave no
// records. load_bt_motion and motion_table_loaded rely on the difference.
std::unique_ptr<motion_table_t>& table_slot()
{
    static std::unique_ptr<motion_table_t> table;
    return table;
}

// Sets the conditions for every kind in one place, including kinds without parameters. The pointer
// is to a non-const part so that the reader can fill it before it is stored as const.
template <class P> std::shared_ptr<P> made(const parameter_range& range)
{
    auto part = std::make_shared<P>();
    part->conditions = range.conditions;
    return part;
}

// Each part kind reads its own parameters, each with its default when the list ends early.
std::shared_ptr<part_t> read_step(parameter_range& r)
{
    // Each read takes one element, so the order of these lines is the file's layout and must not
    // change; the same holds for the readers below.
    auto p = made<step_t>(r);
    p->distance = r.read_float(0.0f);
    // NAN marks a parameter that was not given, which keeps it apart from a stored 0. Test it with
    // std::isnan, as NAN compares equal to nothing.
    p->distance2 = r.read_float(NAN);
    p->time_a = r.read_double(0.1);
    p->time_b = r.read_double(NAN);
    p->end_offset = r.read_double(0.25);
    p->end_anchor = r.read_int(1);
    p->spread = r.read_float(0.45f);
    return p;
}

std::shared_ptr<part_t> read_damage(parameter_range& r)
{
    auto p = made<damage_t>(r);
    // The default 3 sets bits 0 and 1: damage motions and turning.
    p->reactions = r.read_int(3);
    p->motion_offset = r.read_int(0);
    return p;
}

std::shared_ptr<part_t> read_se(parameter_range& r)
{
    auto p = made<se_t>(r);
    p->sound = r.read_text();
    p->volume = r.read_float(1.0f);
    p->heavy_check = r.read_bool(false);
    return p;
}

std::shared_ptr<part_t> read_hitmark(parameter_range& r)
{
    auto p = made<hitmark_t>(r);
    p->singly_id = r.read_int(0);
    return p;
}

std::shared_ptr<part_t> read_effect(parameter_range& r)
{
    auto p = made<effect_t>(r);
    p->effect_id = r.read_int(0);
    p->shape = r.read_int(0x220000f1);
    // This value decides needs_prepare, so an effect that leaves it out makes its record need the
    // prepare pass.
    p->sets_timing = r.read_bool(true);
    return p;
}

std::shared_ptr<part_t> read_shake(parameter_range& r)
{
    auto p = made<shake_t>(r);
    p->amount = r.read_float(0.5f);
    p->time = r.read_double(0.5);
    return p;
}

std::shared_ptr<part_t> read_warp(parameter_range& r)
{
    auto p = made<warp_t>(r);
    p->mode = r.read_int(0);
    return p;
}

std::shared_ptr<part_t> read_user_move(parameter_range& r)
{
    auto p = made<user_move_t>(r);
    p->end_anchor = r.read_int(1);
    p->end_offset = r.read_double(0.0);
    p->lean = r.read_float(0.0f);
    p->flag = r.read_bool(false);
    return p;
}

std::shared_ptr<part_t> read_voice(parameter_range& r)
{
    auto p = made<voice_t>(r);
    p->voice = r.read_int(0);
    p->speaker = r.read_int(0);
    return p;
}

std::shared_ptr<part_t> read_blow(parameter_range& r)
{
    // bump and settle are not read from the file and keep the defaults of blow_t.
    auto p = made<blow_t>(r);
    p->time_per_cell = r.read_double_from_float(0.0f);
    p->keep_facing = r.read_bool(false);
    p->cube_root = r.read_bool(false);
    return p;
}

std::shared_ptr<part_t> read_singly(parameter_range& r)
{
    auto p = made<singly_t>(r);
    p->singly_id = r.read_int(0);
    return p;
}

std::shared_ptr<part_t> read_alpha(parameter_range& r)
{
    auto p = made<alpha_t>(r);
    p->level = r.read_double_from_float(0.0f);
    p->duration = r.read_double_from_float(0.0f);
    p->fade_in = r.read_double_from_float(0.0f);
    p->fade_out = r.read_double_from_float(0.0f);
    return p;
}

std::shared_ptr<part_t> read_recipro(parameter_range& r)
{
    auto p = made<recipro_t>(r);
    p->mode = r.read_int(0);
    p->time1 = r.read_double(0.0);
    p->time2 = r.read_double(0.0);
    p->time3 = r.read_double(0.0);
    p->offset_x = r.read_float(0.0f);
    p->offset_y = r.read_float(0.0f);
    return p;
}

std::shared_ptr<part_t> read_scale(parameter_range& r)
{
    auto p = made<scale_t>(r);
    p->scale = r.read_float(0.0f);
    p->duration = r.read_double_from_float(0.0f);
    p->ramp_in = r.read_double_from_float(0.0f);
    p->ramp_out = r.read_double_from_float(0.0f);
    return p;
}

std::shared_ptr<part_t> read_resume_music(parameter_range& r)
{
    auto p = made<resume_music_t>(r);
    p->music_mode = r.read_int(0);
    return p;
}

std::shared_ptr<part_t> read_dark(parameter_range& r)
{
    auto p = made<dark_t>(r);
    p->level = r.read_double_from_float(0.5f);
    p->time = r.read_double_from_float(0.0f);
    return p;
}

std::shared_ptr<part_t> read_passive_anime(parameter_range& r)
{
    auto p = made<passive_anime_t>(r);
    p->state = r.read_int(0);
    p->time = r.read_double(0.0);
    return p;
}

std::shared_ptr<part_t> read_pause_bogey(parameter_range& r)
{
    auto p = made<pause_bogey_t>(r);
    // The default is tiny but above zero, so a missing time still compares greater than 0.
    p->time = r.read_double(2.2250738585072014e-308);
    return p;
}

std::shared_ptr<part_t> read_rise(parameter_range& r)
{
    auto p = made<rise_t>(r);
    p->time = r.read_double(1.0);
    return p;
}

std::shared_ptr<part_t> read_fall(parameter_range& r)
{
    auto p = made<fall_t>(r);
    p->sink_time = r.read_double(1.0);
    p->pause = r.read_double(0.0);
    p->back_time = r.read_double(0.5);
    p->back_value = r.read_float(1.0f);
    return p;
}

std::shared_ptr<part_t> read_toss(parameter_range& r)
{
    auto p = made<toss_t>(r);
    p->arc1 = r.read_float(1.0f);
    p->arc2 = r.read_double(1.0);
    p->arc3 = r.read_double(1.0);
    p->arc4 = r.read_float(0.0f);
    p->arc5 = r.read_float(0.0f);
    return p;
}

// The part of each kind, reading its parameters in order; none for an unknown kind.
std::shared_ptr<part_t> build_part(int32_t kind, parameter_range& r)
{
    // The numbers have gaps; a kind not listed gives null, and make_part then stores nothing.
    switch (kind) {
    case 1: return read_step(r);
    case 2: return read_damage(r);
    case 3: return read_se(r);
    case 4: return read_hitmark(r);
    case 5: return read_effect(r);
    case 9: return read_shake(r);
    case 12: return read_warp(r);
    case 14: return read_user_move(r);
    case 15: return read_voice(r);
    case 16: return read_blow(r);
    case 17: return read_singly(r);
    case 18: return read_alpha(r);
    case 19: return made<valets_flash_t>(r);
    case 20: return read_recipro(r);
    case 21: return read_scale(r);
    case 22: return made<end_regard_t>(r);
    case 23: return read_resume_music(r);
    case 24: return read_dark(r);
    case 25: return made<support_t>(r);
    case 26: return read_passive_anime(r);
    case 27: return read_pause_bogey(r);
    case 28: return read_rise(r);
    case 29: return read_fall(r);
    case 30: return read_toss(r);
    case 31: return made<preload_t>(r);
    default: return nullptr;
    }
}

} // namespace

// The cursor moves on even when the element does not convert, so later parameters keep their
// places: with a container first and 7 second, the first read gives the default and the next gives
// 7.
int32_t parameter_range::read_int(int32_t def)
{
    if (next == end)
        return def;
    const auto r = to_int(*next++);
    return r.ok ? r.value : def;
}

float parameter_range::read_float(float def)
{
    if (next == end)
        return def;
    const packed_value_t& v = *next++;
    if (!v.is_scalar())
        return def;
    const auto r = encoded_value_to_float(v.element(), v.buffer_end(), v.pool().get());
    return r.ok ? r.value : def;
}

double parameter_range::read_double(double def)
{
    if (next == end)
        return def;
    const auto r = to_double(*next++);
    return r.ok ? r.value : def;
}

bool parameter_range::read_bool(bool def)
{
    if (next == end)
        return def;
    const packed_value_t& v = *next++;
    if (!v.is_scalar())
        return def;
    const auto r = encoded_value_to_bool(v.element(), v.buffer_end(), v.pool().get());
    return r.ok ? r.value : def;
}

// A missing text or a container gives a default-constructed string; there is no default to pass
// in.
tovel::shared_u8string parameter_range::read_text()
{
    if (next == end)
        return {};
    const packed_value_t& v = *next++;
    if (!v.is_scalar())
        return {};
    return encoded_value_to_string(v.element(), v.buffer_end(), v.pool().get()).text;
}

// Reads at float precision and then widens, so a stored 0.1 becomes about 0.100000001490116, not
// the double 0.1.
double parameter_range::read_double_from_float(float def)
{
    return double(read_float(def));
}

bool make_part(part_map& target, int32_t kind, int32_t group, parameter_range parameters, motion_t& record_flags,
               double time)
{
    // The part is built before `target` is touched, so an unknown kind leaves no empty group or
    // time entry behind.
    std::shared_ptr<part_t> part = build_part(kind, parameters);
    if (!part)
        return false;
    // Asked after the parameters are read, because an effect's answer depends on them, and before
    // the move below empties `part`. The record's flags are only raised here, so one such part is
    // enough to set them.
    if (part->needs_prepare())
        record_flags.has_prepare = true;
    if (part->is_damage())
        record_flags.has_damage = true;
    if (part->is_valets_flash())
        record_flags.has_valets_flash = true;
    // Times are exact double keys: parts share a slot only when their times are equal, and then
    // keep the order in which they were added.
    target[group][time].push_back(std::move(part));
    return true;
}

motion_table_t build_motion_table(const packed_value_t& root)
{
    motion_table_t table;
    const packed_value_t::object_t* actions = root.object();
    if (!actions)
        return table;
    for (const auto& [action_key, action_value] : sorted_members(*actions)) {
        const packed_value_t::object_t* kinds = action_value->object();
        int32_t action_id = 0;
        // A bad entry is skipped alone, and the rest of the table is still built.
        if (!kinds || !key_number(action_key, action_id))
            continue;
        for (const auto& [kind_key, kind_value] : sorted_members(*kinds)) {
            const packed_value_t::array_t* array = kind_value->array();
            int32_t kind_id = 0;
            // The record is created only after these checks. An empty array therefore leaves no
            // entry, and a lookup of that kind can fall back to the action's generic record.
            if (!array || array->empty() || !key_number(kind_key, kind_id))
                continue;
            read_record(table[motion_key(action_id, kind_id)], *array);
        }
    }
    return table;
}

motion_table_t& load_bt_motion()
{
    auto& slot = table_slot();
    if (slot)
        return *slot;
    // The slot is filled before the file is read, so a failed load leaves an empty table and is
    // not tried again until reset_motion_table.
    slot = std::make_unique<motion_table_t>();
    size_t size = 0;
    void* block = data::load_localized_file(data::data_table_path(L"btMotion").c_str(), size);
    if (!block) {
        debug_printf("btMotion: the file could not be read; no motion records\n");
        return *slot;
    }
    // Frees the block on each way out below, exceptions included. `root` is declared later and so
    // is destroyed first, while the buffer it was decoded from still exists.
    struct release_t {
        void* block;
        ~release_t() { data::free_loaded_file(block); }
    } release{block};
    const uint8_t* cursor = static_cast<const uint8_t*>(block);
    const packed_value_t root = decode_value(cursor, cursor + size, false);
    if (!root.is_object()) {
        debug_printf("btMotion: the root is not an object; no motion records\n");
        return *slot;
    }
    *slot = build_motion_table(root);
    return *slot;
}

// References returned by load_bt_motion, and pointers to records in the table, dangle after this
// call, so nothing may hold them across a reset.
void reset_motion_table()
{
    table_slot().reset();
}

bool motion_table_loaded() { return table_slot() != nullptr; }

} // namespace tovel::battle::act
