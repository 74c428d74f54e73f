// Reading "btPuppet": the root object maps a one-character body kind to an object of puppet
// entries; an entry maps settings (".a", ".f", ".l", ".r", ".s") and motion names to values.
// Everything is walked in file order, because repeated entries merge key by key. A bad element
// takes its default or is skipped; it never stops the reading of its neighbours.
#include <cmath>
#include <cstdlib>
#include <string>

#include "foundation/strings/string_cast.h"
#include "puppet/definition.h"
#include "puppet/ordered_value.h"

namespace tovel::puppet {

namespace {

using detail::ordered_value_t;
using detail::read_bool;
using detail::read_double;
using detail::read_float;
using detail::read_int;
using detail::read_text;
using detail::read_text_only;
using detail::read_uint;

constexpr std::uint32_t no_index = 0xFFFFFFFF;

wstring_t to_wide(const u8string_t& text) { return string_cast_t<wchar_t, char8_t>::cast(text); }

// Characters of a UTF-8 text (continuation bytes not counted).
int character_count(const u8string_t& text)
{
    // A continuation byte has 10 as its top bits. The two bytes C3 A9 therefore count as one
    // character, since A9 & C0 is 80.
    int n = 0;
    for (int i = 0; i < text.length(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

// The element at index i, or null past the end.
const ordered_value_t* at(const ordered_value_t& array, std::size_t i)
{
    return i < array.elements.size() ? &array.elements[i] : nullptr;
}

// A missing element (null) and one that read cannot convert both give the fallback, so callers can
// pass the result of at() unchecked.
template <class T, class F>
T read_or(const ordered_value_t* v, T fallback, F read)
{
    if (!v)
        return fallback;
    auto r = read(*v);
    return r ? static_cast<T>(*r) : fallback;
}

// ".a": per accessory slot, the index of its body part; trailing empty slots are dropped.
void read_accessories(puppet_def_t& def, const ordered_value_t& value)
{
    auto list = std::make_unique<std::vector<std::uint32_t>>();
    if (value.is_array()) {
        for (const auto& e : value.elements) {
            const auto v = read_int(e);
            // An unreadable element still takes its slot, so the slots after it keep their
            // numbers. [3, -1, 5, -1] ends as {3, no_index, 5}: -1 casts to no_index, and only the
            // trailing one is dropped.
            list->push_back(v ? static_cast<std::uint32_t>(*v) : no_index);
        }
        while (!list->empty() && list->back() == no_index)
            list->pop_back();
    } else if (value.is_scalar()) {
        const auto v = read_uint(value);
        if (v && *v != no_index)
            list->push_back(*v);
    }
    // A repeated ".a" replaces the earlier list, and one without a usable index removes it. Null
    // thus stands for no accessory slots, and a stored list is never empty.
    if (list->empty())
        def.accessory_locaters.reset();
    else
        def.accessory_locaters = std::move(list);
}

// Names are added to those already there, so a second ".l" continues the numbering that locater
// indices refer to. A single value counts as a list of one.
void read_names(puppet_def_t& def, const ordered_value_t& value)
{
    auto add = [&](const ordered_value_t& e) {
        if (auto t = read_text(e))
            def.locater_names.push_back(std::move(*t));
    };
    if (value.is_array()) {
        for (const auto& e : value.elements)
            add(e);
    } else {
        add(value);
    }
}

// As with the names, a repeated ".s" adds to the list, and a value outside an array is taken as
// its only element.
void read_shadow_parts(puppet_def_t& def, const ordered_value_t& value)
{
    auto add = [&](const ordered_value_t& e) {
        if (auto v = read_int(e))
            def.shadow_locaters.push_back(*v);
    };
    if (value.is_array()) {
        for (const auto& e : value.elements)
            add(e);
    } else {
        add(value);
    }
}

// ".r" [end_a, end_b, texture, mode, width].
void read_locus_default(puppet_def_t& def, const ordered_value_t& value)
{
    if (!value.is_array()) {
        def.locus_default.reset();
        return;
    }
    std::vector<std::uint32_t> ends;
    for (std::size_t i = 0; i < 2 && i < value.elements.size(); ++i) {
        const auto v = read_int(value.elements[i]);
        ends.push_back(v ? static_cast<std::uint32_t>(*v) : no_index);
    }
    // Only trailing gaps are dropped. [4, -1] shrinks to one end and clears the default, while
    // [-1, 4] keeps both, so end_a can be no_index but end_b cannot.
    while (!ends.empty() && ends.back() == no_index)
        ends.pop_back();
    if (ends.size() < 2) {
        def.locus_default.reset();
        return;
    }
    // An existing record is reused: a later ".r" with just the two ends keeps the earlier texture,
    // mode and width. With a third element all three are rewritten, and those missing fall back to
    // an empty name, 0 and 1.0.
    if (!def.locus_default)
        def.locus_default = std::make_unique<locus_default_t>();
    locus_default_t& d = *def.locus_default;
    d.end_a = ends[0];
    d.end_b = ends[1];
    if (value.elements.size() > 2) {
        const auto texture = read_text_only(value.elements[2]);
        d.texture = texture ? to_wide(*texture) : wstring_t();
        d.mode = read_or(at(value, 3), std::int32_t(0), read_int);
        d.width = read_or(at(value, 4), 1.0f, read_float);
    }
}

// The value must have at least two elements, textures and then frame groups; read_faces checks
// this before the call. A face without a frame is returned as null, even if it has textures.
std::unique_ptr<face_def_t> read_face(const ordered_value_t& value)
{
    auto face = std::make_unique<face_def_t>();
    const ordered_value_t& textures = value.elements[0];
    auto add_texture = [&](const ordered_value_t& e) {
        if (auto t = read_text(e))
            face->textures.push_back(to_wide(*t));
    };
    if (textures.is_array()) {
        for (const auto& e : textures.elements)
            add_texture(e);
    } else {
        add_texture(textures);
    }
    const ordered_value_t& groups = value.elements[1];
    if (groups.is_array()) {
        for (const auto& g : groups.elements) {
            if (!g.is_array() || g.elements.size() < 2)
                continue;
            const double seconds = read_or(at(g, 0), 0.0, read_double);
            // Written as a negation so that NaN is rejected along with zero and negative times.
            if (!(seconds > 0.0))
                continue;
            // One group gives several frames of equal duration: [0.25, 0, 1] adds {0.25, 0} and
            // {0.25, 1}. An unreadable index becomes -1 but keeps its time in the sequence.
            for (std::size_t i = 1; i < g.elements.size(); ++i)
                face->frames.push_back({seconds, read_or(at(g, i), std::int32_t(-1), read_int)});
        }
    }
    if (face->frames.empty())
        return nullptr;
    return face;
}

// ".f" [material name, face 0, face 1, ...].
void read_faces(puppet_def_t& def, const ordered_value_t& value)
{
    // A value of the wrong shape leaves earlier faces in place; a usable one replaces them as a
    // whole at the end.
    if (!value.is_array() || value.elements.empty())
        return;
    auto faces = std::make_unique<faces_t>();
    if (auto t = read_text(value.elements[0]))
        faces->text = std::move(*t);
    for (std::size_t i = 1; i < value.elements.size(); ++i) {
        const ordered_value_t& e = value.elements[i];
        face_entry_t entry;
        if (e.is_array() && e.elements.size() >= 2) {
            entry.face = read_face(e);
        } else if (e.is_scalar() && !e.is_null()) {
            if (auto t = read_text(e)) {
                entry.is_text = true;
                entry.text = to_wide(*t);
            }
        }
        // An entry is added even when nothing could be read from the element, because the position
        // is the face id: element i becomes face i - 1.
        faces->entries.push_back(std::move(entry));
    }
    def.faces = std::move(faces);
}

// "A": the parts of a motion; null when none could be read.
std::shared_ptr<part_list_t> read_parts(const ordered_value_t& value)
{
    if (!value.is_array())
        return nullptr;
    auto parts = std::make_shared<part_list_t>();
    for (const auto& e : value.elements) {
        if (!e.is_array() || e.elements.empty())
            continue;
        const auto flags = read_uint(e.elements[0]);
        if (!flags)
            continue;
        anime_part_t part;
        // The top bit is cleared because PART_END marks the end of a prepared timeline and must
        // not come from the file: 0x80000009 is read as 9.
        part.flags = *flags & 0x7FFFFFFFu;
        // The values after the flags are packed: a value is present only if its bit is set, so
        // next moves on only for set bits. Flags 9 are PART_SECONDS and PART_MOTION, so [9, 0.5,
        // "walk"] gives 0.5 seconds and the motion WALK.
        std::size_t next = 1;
        auto take = [&]() { return at(e, next++); };
        if (part.flags & PART_SECONDS)
            part.set_seconds(read_or(take(), 0.0, read_double));
        // The count must be stored after the duration: set_repeat keeps the high half of the slot,
        // but set_seconds overwrites all of it.
        if (part.flags & PART_REPEAT)
            part.set_repeat(read_or(take(), std::uint32_t(0), read_uint));
        // The file order is not the bit order: the blend time (0x10) stands before the start
        // offset (0x4). Swapping these two steps would exchange the values of a part that has
        // both.
        if (part.flags & PART_BLEND)
            part.extra_b = read_or(take(), std::numeric_limits<double>::quiet_NaN(), read_double);
        if (part.flags & PART_START)
            part.extra_a = read_or(take(), 0.0, read_double);
        if (part.flags & PART_MOTION) {
            if (const ordered_value_t* m = take())
                if (auto t = read_text(*m))
                    part.motion = upper_ascii(*t);
        }
        parts->push_back(std::move(part));
    }
    // Null tells the caller to leave the motion alone, so an unusable list neither creates a
    // motion nor wipes parts read earlier.
    if (parts->empty())
        return nullptr;
    return parts;
}

// The event type: a number, or the number a text starts with; anything else is type 0.
std::uint32_t event_type(const ordered_value_t& v)
{
    if (v.is_text()) {
        const auto t = read_text_only(v);
        if (!t)
            return 0;
        const std::string s(reinterpret_cast<const char*>(t->c_str()), static_cast<std::size_t>(t->length()));
        // Text "7b" gives 7. Text without leading digits gives 0, which read_event takes as a
        // sound.
        return static_cast<std::uint32_t>(std::strtoul(s.c_str(), nullptr, 10));
    }
    return read_or(&v, std::uint32_t(0), read_uint);
}

// The settings are read by position from first on. take() moves on even when an element is missing
// or unreadable, so one bad value keeps its default without shifting the others.
std::shared_ptr<locus_param_t> read_locus_param(const ordered_value_t& e, std::size_t first)
{
    auto p = std::make_shared<locus_param_t>();
    std::size_t next = first;
    auto take = [&]() { return at(e, next++); };
    p->life = read_or(take(), p->life, read_double);
    // The colour is read as a signed number and cast back, so -1 in the file means 0xFFFFFFFF.
    p->colour = static_cast<std::uint32_t>(read_or(take(), static_cast<std::int32_t>(p->colour), read_int));
    p->alpha = read_or(take(), p->alpha, read_float);
    p->fade_easing = read_or(take(), p->fade_easing, read_uint);
    p->fade_time = read_or(take(), p->fade_time, read_double);
    p->scale_easing = read_or(take(), p->scale_easing, read_uint);
    p->scale_time = read_or(take(), p->scale_time, read_double);
    p->end_scale = read_or(take(), p->end_scale, read_float);
    p->sample_rate = read_or(take(), p->sample_rate, read_uint);
    if (const ordered_value_t* t = take())
        if (auto text = read_text_only(*t))
            p->texture = to_wide(*text);
    if (const ordered_value_t* m = take())
        if (auto mode = read_int(*m))
            p->mode = *mode & 3;
    if (const ordered_value_t* w = take())
        if (auto width = read_float(*w))
            p->width = *width;
    // Rounds to the nearest byte: alpha 0.5 gives 127.5, plus 0.5 is 128, or 0x80 in the top byte
    // of the colour.
    double a = std::floor(static_cast<double>(p->alpha) * 255.0 + 0.5);
    // The negated test also turns NaN into 0; casting NaN to an integer below would be undefined.
    if (!(a > 0.0))
        a = 0.0;
    if (a > 255.0)
        a = 255.0;
    p->colour = (p->colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a) << 24);
    // Keeps the rate at 1 or more and within the range of a signed 32-bit integer.
    if (p->sample_rate == 0 || p->sample_rate > 0x7FFFFFFFu)
        p->sample_rate = 1;
    return p;
}

// Elements 0 and 1 are the type and the time, which read_events has already taken, so the
// arguments start at 2. A type without a case, such as 3, returns null and the event is dropped.
std::unique_ptr<event_t> read_event(const ordered_value_t& e, std::uint32_t type)
{
    auto f = [&](std::size_t i, float fallback) { return read_or(at(e, i), fallback, read_float); };
    switch (type) {
    case 0: {
        auto ev = std::make_unique<sound_t>();
        if (const ordered_value_t* n = at(e, 2))
            if (auto text = read_text_only(*n))
                ev->name = to_wide(*text);
        ev->volume = f(3, 1.0f);
        return ev;
    }
    case 1: {
        auto ev = std::make_unique<callback_t>();
        ev->id = read_or(at(e, 2), std::uint32_t(0), read_uint);
        ev->value = read_or(at(e, 3), 0.0, read_double);
        return ev;
    }
    case 2: {
        auto ev = std::make_unique<smoke_t>();
        ev->locater = read_or(at(e, 2), no_index, read_uint);
        ev->size = f(3, 0.0f);
        ev->variant = read_or(at(e, 4), false, read_bool);
        return ev;
    }
    case 4: {
        auto ev = std::make_unique<show_accessory_t>();
        ev->accessory = read_or(at(e, 2), no_index, read_uint);
        // Position, rotation and scale take three elements each: 3 to 5, 6 to 8 and 9 to 11. A
        // missing scale is 1, so a short event shows the accessory at its normal size.
        for (int i = 0; i < 3; ++i) {
            ev->position[i] = f(3 + i, 0.0f);
            ev->rotation[i] = f(6 + i, 0.0f);
            ev->scale[i] = f(9 + i, 1.0f);
        }
        return ev;
    }
    case 5: {
        auto ev = std::make_unique<hide_accessory_t>();
        ev->accessory = read_or(at(e, 2), no_index, read_uint);
        return ev;
    }
    case 6: {
        auto ev = std::make_unique<anime_accessory_t>();
        ev->accessory = read_or(at(e, 2), no_index, read_uint);
        if (const ordered_value_t* a = at(e, 3))
            if (auto text = read_text_only(*a))
                ev->animation = std::move(*text);
        if (const ordered_value_t* n = at(e, 4))
            if (auto text = read_text_only(*n))
                ev->next_animation = std::move(*text);
        return ev;
    }
    case 7: {
        auto ev = std::make_unique<begin_locus_t>();
        ev->locus = read_or(at(e, 2), no_index, read_uint);
        // Element 2 is the locus slot, so the trail settings start at 3.
        ev->param = read_locus_param(e, 3);
        return ev;
    }
    default:
        return nullptr;
    }
}

// "E": the events of a motion by time; empty when none could be read.
event_map_t read_events(const ordered_value_t& value)
{
    event_map_t events;
    if (!value.is_array())
        return events;
    for (const auto& e : value.elements) {
        if (!e.is_array() || e.elements.size() < 2)
            continue;
        const std::uint32_t type = event_type(e.elements[0]);
        const auto time = read_double(e.elements[1]);
        // NaN compares false with everything, so as a key it would break the ordering that the
        // multimap relies on.
        if (!time || std::isnan(*time))
            continue;
        if (auto ev = read_event(e, type))
            events.emplace(*time, std::move(ev)); // equal times keep file order
    }
    return events;
}

// Collects the values of one motion into its definition. The motion record is created only when a
// value is about to be stored, so an entry with nothing usable leaves no empty motion behind.
class entry_reader_t {
public:
    entry_reader_t(puppet_def_t& def, const u8string_t& name) : def_(def), name_(upper_ascii(name)) {}

    anime_inf_t& motion()
    {
        anime_ptr& m = def_.motions[name_];
        if (!m)
            m = std::make_shared<anime_inf_t>();
        return *m;
    }
    // Looks up without creating, so that adjust() after an empty motion object adds no record.
    anime_inf_t* existing() const
    {
        auto it = def_.motions.find(name_);
        return it == def_.motions.end() ? nullptr : it->second.get();
    }

    void parts(const ordered_value_t& value)
    {
        if (auto parts = read_parts(value)) {
            anime_inf_t& m = motion();
            // Timing is null once the motion has been prepared; its parts are then left as they
            // are.
            if (m.timing)
                m.timing->parts = std::move(parts);
        }
    }

    void key(char which, const ordered_value_t& value)
    {
        switch (which) {
        case 'A':
            parts(value);
            return;
        case 'E': {
            event_map_t events = read_events(value);
            // A non-empty list replaces the earlier events as a whole; an empty or unreadable one
            // leaves them in place.
            if (!events.empty())
                motion().events = std::move(events);
            return;
        }
        default:
            break;
        }
        // The timing keys take numbers only; anything else leaves the motion alone.
        if (!value.is_number())
            return;
        const auto number = read_double(value);
        // The pull is stored outside the timing record, so it is handled before the check for a
        // prepared motion and can still be set on one.
        if (which == 'P') {
            motion().pull = read_or(&value, std::numeric_limits<float>::quiet_NaN(), read_float);
            return;
        }
        anime_inf_t& m = motion();
        if (!m.timing)
            return;
        const double v = number.value_or(0.0);
        switch (which) {
        case 'L': m.timing->l_time = v; break;
        // hd_given records that a hit time came from the file, which the value alone cannot show,
        // since h_time starts at a plain 0.
        case 'H': m.timing->h_time = v; m.timing->hd_given = true; break;
        case 'D': m.timing->d_time = v; m.timing->hd_given = true; break;
        default: break;
        }
    }

    // After a motion object: a positive lead time delays the hit times; a negative one counts
    // as its size.
    void adjust()
    {
        // This must run after all keys of the object, because L may come after H or D. With L 0.2
        // and H 0.5 the hit time becomes 0.7, and a D that was not given stays NaN. With L -0.2
        // the lead becomes 0.2 and the hit times do not move.
        anime_inf_t* m = existing();
        if (!m || !m->timing)
            return;
        anime_timing_t& t = *m->timing;
        if (t.l_time > 0.0) {
            t.h_time += t.l_time;
            t.d_time += t.l_time;
        } else if (t.l_time < 0.0) {
            t.l_time = -t.l_time;
        }
    }

private:
    puppet_def_t& def_;
    u8string_t name_;
};

void read_motion(puppet_def_t& def, const u8string_t& name, const ordered_value_t& value)
{
    entry_reader_t reader(def, name);
    // A motion given without an object is just its parts list, so there is no timing to adjust.
    if (!value.is_object()) {
        reader.parts(value);
        return;
    }
    for (const auto& [key, v] : value.members) {
        // Characters are counted, not bytes, so the first may be outside ASCII. The last byte then
        // selects the setting; the last byte of a multi-byte character matches none of the
        // letters.
        if (character_count(key) != 2)
            continue;
        // The first character is not examined.
        const char which = static_cast<char>(key[key.length() - 1]);
        reader.key(which, v);
    }
    reader.adjust();
}

void read_entry(shared_t& table, char kind, bool lower_m, bool lower_s, const wstring_t& name,
                const ordered_value_t& entry)
{
    for (const auto& [key, value] : entry.members) {
        // Looked up inside the loop, so an entry without members creates no definition.
        puppet_def_t& def = definition_for(table, kind, name);
        // A two-byte key starting with a dot is a setting and never a motion; an unknown one is
        // skipped.
        if (key.length() == 2 && key[0] == '.') {
            switch (static_cast<char>(key[1])) {
            case 'a': read_accessories(def, value); break;
            case 'f': read_faces(def, value); break;
            case 'l': read_names(def, value); break;
            case 'r': read_locus_default(def, value); break;
            case 's': read_shadow_parts(def, value); break;
            default: break;
            }
            continue;
        }
        // Only motion keys set the flags, so settings alone do not change them. If a puppet is
        // listed under both 'm' and 'M', the motion read last decides.
        def.model_flag = lower_m ? 1 : 0;
        def.sprite_flag = lower_s ? 1 : 0;
        read_motion(def, key, value);
    }
}

} // namespace

void read_puppet_definitions(shared_t& table, const std::uint8_t* data, std::size_t size)
{
    const detail::ordered_document_t doc = detail::decode_ordered(data, size);
    if (!doc.root.is_object())
        return;
    for (const auto& [kind_key, entries] : doc.root.members) {
        // Kinds are single-byte keys, since the table is indexed by one char.
        if (kind_key.length() != 1 || !entries.is_object())
            continue;
        // Lower-case 'm' and 's' share the map of their upper-case kind, so entries of the same
        // name merge there. The flags carry the difference on to read_entry.
        char kind = static_cast<char>(kind_key[0]);
        const bool lower_m = kind == 'm';
        const bool lower_s = kind == 's';
        if (lower_m)
            kind = 'M';
        if (lower_s)
            kind = 'S';
        for (const auto& [name, entry] : entries.members) {
            if (!entry.is_object())
                continue;
            // Names are folded here so that exact lookups by upper-case name find them; two
            // spellings that differ only in the case of a-z merge into one definition.
            read_entry(table, kind, lower_m, lower_s, upper_ascii(to_wide(name)), entry);
        }
    }
}

} // namespace tovel::puppet
