// The puppet definitions: what every displayed battle body can do, read once from the data file
// "btPuppet" (compact value encoding) into one shared table. A definition lists the puppet's
// motions (timed parts that start body animations, and timed events), the named body parts that
// carry its shadow, accessories and locus trails, the trail defaults and its faces.
//
// The table is shared: every live puppet holds it, and the cache keeps only a weak reference, so
// the file is read again only after the last puppet of the previous table is gone. After loading
// the table changes in three ways only: lookups add empty records, puppets fill the run-time
// motion caches, and the first play of a motion prepares it in place (puppet/motion.h).
//
// Names: puppet names are upper-case UTF-16, motion names upper-case UTF-8 (ASCII a-z only is
// upper-cased, whatever the locale), compared exactly. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/strings/shared_string.h"

namespace tovel::puppet {

using u8string_t = basic_string_t<char8_t>;
using wstring_t = basic_string_t<wchar_t>;

class puppet_t;
class event_host_t;

// Part flag bits.
enum : std::uint32_t {
    PART_SECONDS = 0x1,  // `seconds` is the part's duration
    PART_REPEAT = 0x2,   // `repeat` is how many times the body motion runs
    PART_START = 0x4,    // `extra_a` is the start offset within the body motion
    PART_MOTION = 0x8,   // `motion` names the body motion; without it the part stops the body
    PART_BLEND = 0x10,   // `extra_b` is the blend time
    PART_OTHER = 0x7FFF0000,
    PART_END = 0x80000000u, // the end marker of a prepared timeline; never read from the file
};

// One step of a motion.
struct anime_part_t {
    std::uint32_t flags = 0;
    // One 8-byte slot: a duration with PART_SECONDS, a count with PART_REPEAT (its low four bytes;
    // with both bits the count overwrites the low half of the duration, as in the file's reader).
    std::uint64_t slot = 0;
    double extra_a = 0.0;
    double extra_b = std::numeric_limits<double>::quiet_NaN();
    u8string_t motion;

    double seconds() const;
    void set_seconds(double value);
    std::uint32_t repeat() const { return static_cast<std::uint32_t>(slot); }
    void set_repeat(std::uint32_t value) { slot = (slot & 0xFFFFFFFF00000000ull) | value; }
};
using part_list_t = std::vector<anime_part_t>;

// The timing values of a motion as read; consumed when the motion is first prepared.
struct anime_timing_t {
    std::shared_ptr<part_list_t> parts; // null until a part was read
    double l_time = 0.0;
    double h_time = 0.0;
    double d_time = std::numeric_limits<double>::quiet_NaN();
    bool hd_given = false;
};

// The prepared timing that callers of play_motion read to synchronise with the motion.
struct played_timing_t {
    double l_time = 0.0;
    double h_time = 0.0;
    double d_time = 0.0;
    // The time of the end marker; +infinity for a motion that holds its last part.
    double length = 0.0;
    bool hd_given = false;
    // A follow-up motion with its face; kept for the data, playing does not use them.
    u8string_t follow_motion;
    std::int32_t follow_face = -1;
    bool follow_forced = false;
};

// Settings of one locus trail (the begin-locus event).
struct locus_param_t {
    double life = std::numeric_limits<double>::max();
    std::uint32_t colour = 0xFFFFFFFF; // ARGB; its alpha byte comes from `alpha`
    float alpha = 1.0f;
    std::uint32_t fade_easing = 20;
    double fade_time = 0.5;
    std::uint32_t scale_easing = 20;
    double scale_time = 0.5;
    float end_scale = 1.0f;
    std::uint32_t sample_rate = 60; // never 0
    wstring_t texture;
    std::optional<std::int32_t> mode; // 0..3
    std::optional<float> width;
};

// The timed events of a motion. An event belongs to its motion definition, is shared by every
// puppet that plays it, and never changes when it fires.
class event_t {
public:
    virtual ~event_t() = default;
    // owner is the puppet's handle (may be null); puppet is the body the motion plays on.
    virtual void fire(puppet_t* owner, event_host_t& puppet) const = 0;
};

class sound_t : public event_t {
public:
    void fire(puppet_t* owner, event_host_t& puppet) const override;
    wstring_t name;
    float volume = 1.0f;
};

class callback_t : public event_t {
public:
    void fire(puppet_t* owner, event_host_t& puppet) const override;
    std::uint32_t id = 0;
    double value = 0.0;
};

class smoke_t : public event_t {
public:
    void fire(puppet_t* owner, event_host_t& puppet) const override;
    std::uint32_t locater = 0xFFFFFFFF; // index into the definition's locater names
    float size = 0.0f;
    bool variant = false; // one puff instead of a burst
};

class sh_accessory_t : public event_t {
public:
    std::uint32_t accessory = 0xFFFFFFFF; // slot
};

class show_accessory_t : public sh_accessory_t {
public:
    void fire(puppet_t* owner, event_host_t& puppet) const override;
    float position[3] = {0, 0, 0};
    float rotation[3] = {0, 0, 0}; // yaw, pitch, roll
    float scale[3] = {1, 1, 1};
};

class hide_accessory_t : public sh_accessory_t {
public:
    void fire(puppet_t* owner, event_host_t& puppet) const override;
};

class anime_accessory_t : public event_t {
public:
    void fire(puppet_t* owner, event_host_t& puppet) const override;
    std::uint32_t accessory = 0xFFFFFFFF;
    u8string_t animation;
    u8string_t next_animation;
};

class begin_locus_t : public event_t {
public:
    void fire(puppet_t* owner, event_host_t& puppet) const override;
    std::uint32_t locus = 0xFFFFFFFF; // 0xFFFFFFFF: between body parts; else an accessory slot
    std::shared_ptr<const locus_param_t> param;
};

using event_map_t = std::multimap<double, std::unique_ptr<event_t>>;

// One motion.
struct anime_inf_t {
    std::unique_ptr<anime_timing_t> timing = std::make_unique<anime_timing_t>(); // null once prepared
    std::map<double, anime_part_t> part_timeline;
    event_map_t events;
    played_timing_t played_timing;
    float pull = std::numeric_limits<float>::quiet_NaN();
};
using anime_ptr = std::shared_ptr<anime_inf_t>;
using motion_map_t = std::unordered_map<u8string_t, anime_ptr, shared_string_hasher, shared_string_equal>;

struct locus_default_t {
    wstring_t texture;
    std::int32_t mode = 0;
    float width = 1.0f;
    std::uint32_t end_a = 0xFFFFFFFF;
    std::uint32_t end_b = 0xFFFFFFFF;
};

struct face_frame_t {
    double seconds = 0.0;
    std::int32_t index = -1; // into the face's textures
};
struct face_def_t {
    std::vector<wstring_t> textures;
    std::vector<face_frame_t> frames;
};
// One face: a picture name (is_text), a frame sequence, or nothing.
struct face_entry_t {
    bool is_text = false;
    wstring_t text;
    std::unique_ptr<face_def_t> face;
};
struct faces_t {
    std::vector<face_entry_t> entries; // entry i is face id i
    u8string_t text;                   // the face material's name
};

// The definition of one puppet.
struct puppet_def_t {
    motion_map_t motions;
    motion_map_t motion_cache_0; // generated one-part motions, not looping
    motion_map_t motion_cache_1; // generated one-part motions, looping
    std::int32_t sprite_flag = 0;
    std::int32_t model_flag = 0;
    std::vector<u8string_t> locater_names;
    std::vector<std::int32_t> shadow_locaters;
    std::unique_ptr<locus_default_t> locus_default;
    std::unique_ptr<std::vector<std::uint32_t>> accessory_locaters;
    std::unique_ptr<faces_t> faces;
};

using definition_map_t = std::unordered_map<wstring_t, puppet_def_t, shared_string_hasher, shared_string_equal>;

// The definition table: body kind ('M' model, 'S' sprite, 'E' effect, any other one-character
// key of the file) -> puppet name -> definition.
struct shared_t {
    std::map<char, definition_map_t> kinds;
};

// The table, loaded on first use and shared while any puppet holds it.
std::shared_ptr<shared_t> get_shared_definitions();
// Fills an empty table from "btPuppet"; a missing or unreadable file leaves it empty.
void parse_puppet_definitions(shared_t& table);
// Fills a table from an encoded buffer (the reading of parse_puppet_definitions).
void read_puppet_definitions(shared_t& table, const std::uint8_t* data, std::size_t size);
// The record of (kind, name), created empty when absent. The name must be upper case to find an
// entry of the file. The reference lives as long as the table.
puppet_def_t& definition_for(shared_t& table, char kind, const wstring_t& name);
// The record of (kind, name) or null; creates nothing.
puppet_def_t* find_definition(shared_t& table, char kind, const wstring_t& name);

// Upper-cases a-z only, whatever the locale.
u8string_t upper_ascii(const u8string_t& text);
wstring_t upper_ascii(const wstring_t& text);

// Forgets the cached table (tests); puppets holding it keep it.
void reset_definition_cache();
// Makes `table` the cached table while it lives (tests and tools that read their own file).
void prime_definition_cache(const std::shared_ptr<shared_t>& table);

} // namespace tovel::puppet
