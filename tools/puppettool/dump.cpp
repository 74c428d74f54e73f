/*
 * Turns puppet definitions into sorted, readable text on the stream it is given. dump_definitions
 * picks kinds and names from the table and hands each entry to print_entry, which prints the
 * stored settings first. It then builds a puppet without a body and asks it for the motions, so
 * part starts, lengths and hit times come from the game's own preparation and not from a second
 * calculation here. Parts and events go through print_part and print_event, which share the small
 * text helpers at the top.
 */
#include "dump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/strings/string_cast.h"
#include "puppet/puppet.h"

namespace puppettool {

namespace {

using namespace tovel::puppet;

// The length is passed along with the pointer, so a zero inside the text does not cut it short.
std::string utf8(const u8string_t& s) { return std::string(reinterpret_cast<const char*>(s.c_str()), size_t(s.length())); }
std::string utf8(const wstring_t& s) { return utf8(tovel::string_cast_t<char8_t, wchar_t>::cast(s)); }

// Tries 1 to 17 significant digits and returns the first text that strtod reads back as exactly v.
// So 0.1 prints as "0.1" and not as 0.10000000000000001.
std::string number(double v)
{
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    // A NaN never equals itself, so the read-back test below could not succeed for it; it gets a
    // fixed word here.
    if (std::isnan(v))
        return "nan";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    // The shortest form that reads back the same.
    for (int digits = 1; digits <= 17; ++digits) {
        char shorter[64];
        std::snprintf(shorter, sizeof shorter, "%.*g", digits, v);
        if (std::strtod(shorter, nullptr) == v)
            return shorter;
    }
    return buffer;
}

// A float field: the shortest text that reads back as the same float.
std::string number(float v)
{
    // Infinities and NaN go to the double overload, so both overloads print the same words for
    // them.
    if (!std::isfinite(v))
        return number(static_cast<double>(v));
    // Nine significant digits tell any two floats apart. The comparison is made as float: 0.1f
    // gives "0.1", where the double overload would give 0.10000000149011612.
    for (int digits = 1; digits <= 9; ++digits) {
        char shorter[64];
        std::snprintf(shorter, sizeof shorter, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(shorter, nullptr) == v)
            return shorter;
    }
    return number(static_cast<double>(v));
}

std::string hex(std::uint32_t v)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", v);
    return buffer;
}

// The event's dynamic type selects the wording. An event of none of the listed types still gets
// its line, with the time alone.
void print_event(std::ostream& out, double time, const event_t& e)
{
    out << "    event " << number(time) << ' ';
    if (auto* s = dynamic_cast<const sound_t*>(&e)) {
        out << "sound \"" << utf8(s->name) << "\" volume " << number(s->volume);
    } else if (auto* c = dynamic_cast<const callback_t*>(&e)) {
        out << "callback " << c->id << " value " << number(c->value);
    } else if (auto* m = dynamic_cast<const smoke_t*>(&e)) {
        out << "smoke part " << m->locater << " size " << number(m->size) << (m->variant ? " puff" : " burst");
    } else if (auto* sh = dynamic_cast<const show_accessory_t*>(&e)) {
        out << "show accessory " << sh->accessory << " at " << number(sh->position[0]) << ' ' << number(sh->position[1])
            << ' ' << number(sh->position[2]) << " turn " << number(sh->rotation[0]) << ' ' << number(sh->rotation[1])
            << ' ' << number(sh->rotation[2]) << " scale " << number(sh->scale[0]) << ' ' << number(sh->scale[1]) << ' '
            << number(sh->scale[2]);
    } else if (auto* h = dynamic_cast<const hide_accessory_t*>(&e)) {
        out << "hide accessory " << h->accessory;
    } else if (auto* a = dynamic_cast<const anime_accessory_t*>(&e)) {
        out << "animate accessory " << a->accessory << " \"" << utf8(a->animation) << "\" then \""
            << utf8(a->next_animation) << '"';
    } else if (auto* l = dynamic_cast<const begin_locus_t*>(&e)) {
        const locus_param_t& p = *l->param;
        // The value 0xFFFFFFFF means the trail hangs on the body; other values are accessory
        // slots.
        out << "locus " << (l->locus == 0xFFFFFFFF ? std::string("body") : "accessory " + std::to_string(l->locus))
            << " life " << number(p.life) << " colour " << hex(p.colour) << " fade " << p.fade_easing << '/'
            << number(p.fade_time) << " scale " << p.scale_easing << '/' << number(p.scale_time) << " to "
            << number(p.end_scale) << " rate " << p.sample_rate << " texture \"" << utf8(p.texture) << '"';
        // Mode and width are optional overrides. They are printed only when present, so an absent
        // value can be told from a zero.
        if (p.mode)
            out << " mode " << *p.mode;
        if (p.width)
            out << " width " << number(*p.width);
    }
    out << '\n';
}

// The flags decide which fields of a part count, so each optional field is read and printed only
// under its own flag.
void print_part(std::ostream& out, double start, const anime_part_t& p)
{
    out << "    part at " << number(start);
    // An end part shows nothing but its start, for example "part at 1.5 end"; its flags and other
    // fields are not printed.
    if (p.flags & PART_END) {
        out << " end\n";
        return;
    }
    out << " flags " << hex(p.flags);
    if (p.flags & PART_SECONDS)
        out << " seconds " << number(p.seconds());
    if (p.flags & PART_REPEAT)
        out << " repeat " << p.repeat();
    if (p.flags & PART_START)
        out << " from " << number(p.extra_a);
    if (p.flags & PART_BLEND)
        out << " blend " << number(p.extra_b);
    if (p.flags & PART_MOTION)
        out << " motion " << utf8(p.motion);
    else
        out << " stop";
    out << '\n';
}

void print_entry(std::ostream& out, char kind, const wstring_t& name, puppet_def_t& def)
{
    out << kind << ' ' << (name.empty() ? std::string("(default)") : utf8(name)) << " model_flag " << def.model_flag
        << " sprite_flag " << def.sprite_flag << '\n';
    if (!def.locater_names.empty()) {
        out << "  parts";
        for (std::size_t i = 0; i < def.locater_names.size(); ++i)
            out << ' ' << i << ':' << utf8(def.locater_names[i]);
        out << '\n';
    }
    if (!def.shadow_locaters.empty()) {
        out << "  shadow";
        for (auto i : def.shadow_locaters)
            out << ' ' << i;
        out << '\n';
    }
    // A missing list prints no line, while an empty one prints the bare word. An unused slot keeps
    // its place as "-", so the position in the line is the slot number: 3, 0xFFFFFFFF, 5 prints "3
    // - 5".
    if (def.accessory_locaters) {
        out << "  accessories";
        for (auto i : *def.accessory_locaters)
            out << ' ' << (i == 0xFFFFFFFF ? std::string("-") : std::to_string(i));
        out << '\n';
    }
    if (def.locus_default) {
        const locus_default_t& d = *def.locus_default;
        out << "  trail " << d.end_a << '-' << d.end_b << " texture \"" << utf8(d.texture) << "\" mode " << d.mode
            << " width " << number(d.width) << '\n';
    }
    if (def.faces) {
        out << "  faces on \"" << utf8(def.faces->text) << "\"\n";
        // Text wins over pictures when an entry is marked as text. An entry with neither prints
        // "none" and keeps its number, so the numbers after it do not shift.
        for (std::size_t i = 0; i < def.faces->entries.size(); ++i) {
            const face_entry_t& e = def.faces->entries[i];
            out << "    face " << i << ": ";
            if (e.is_text) {
                out << '"' << utf8(e.text) << "\"\n";
            } else if (e.face) {
                for (const auto& t : e.face->textures)
                    out << '"' << utf8(t) << "\" ";
                out << "frames";
                for (const auto& f : e.face->frames)
                    out << ' ' << number(f.seconds) << '@' << f.index;
                out << '\n';
            } else {
                out << "none\n";
            }
        }
    }
    // Prepare every motion as a puppet of this entry would (with no body loaded).
    puppet_t puppet(nullptr, kind, name, 1.0f, std::make_unique<empty_body_t>(), false, true);
    std::vector<u8string_t> names;
    for (const auto& [motion, inf] : def.motions)
        names.push_back(motion);
    // Sorting by UTF-8 bytes makes the order independent of how the container stores the motions,
    // which keeps two dumps comparable line by line.
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return utf8(a) < utf8(b); });
    for (const auto& motion : names) {
        // The lookup goes through the puppet and not through def.motions, because the timing and
        // the timeline printed below are read from the object it returns.
        anime_inf_t* m = puppet->find_anime(motion, false);
        const played_timing_t& t = m->played_timing;
        out << "  motion " << utf8(motion) << " length " << number(t.length) << " lead " << number(t.l_time) << " hit "
            << number(t.h_time) << " damage " << number(t.d_time) << (t.hd_given ? " given" : "") << " pull "
            << number(m->pull) << '\n';
        for (const auto& [start, part] : m->part_timeline)
            print_part(out, start, part);
        for (const auto& [time, e] : m->events)
            print_event(out, time, *e);
    }
}

} // namespace

void dump_definitions(std::ostream& out, shared_t& table, char kind, const std::wstring& name)
{
    // The keys are copied out first, so no iterator into the table is held while entries are
    // printed and puppets are built.
    std::vector<char> kinds;
    for (const auto& [k, entries] : table.kinds)
        kinds.push_back(k);
    for (char k : kinds) {
        if (kind != 0 && k != kind)
            continue;
        std::vector<wstring_t> names;
        for (const auto& [n, def] : table.kinds[k])
            names.push_back(n);
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return utf8(a) < utf8(b); });
        for (const auto& n : names) {
            // The comparison is exact, case included, so the caller must pass the name in the
            // table's own spelling. A name that matches nothing prints nothing and raises no
            // error.
            if (!name.empty() && std::wstring(n.c_str(), size_t(n.length())) != name)
                continue;
            // operator[] would insert a missing key, but both keys were just read from the table.
            print_entry(out, k, n, table.kinds[k][n]);
        }
    }
}

} // namespace puppettool
