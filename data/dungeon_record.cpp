// The dungeon run record: defaults from the run seed, the saved form, the post-load stir and the
// appraisal memory of item kinds.
#include "data/dungeon_record.h"

#include <climits>
#include <cmath>

#include "data/game_state.h"
#include "data/numeric.h"
#include "data/values.h"
#include "foundation/platform/clock.h"

namespace tovel::data {

namespace {

using array_t = packed_value_t::array_t;

// Null until dungeon_record() is first called or a record is installed.
std::unique_ptr<dungeon_record_t> g_record;
// Replaces the platform clock when set; an empty function falls back to it.
std::function<double()> g_clock;

// The smallest signed size class that holds a value given as uint32 (stored as its int32 bits).
void pack_signed_bits(encoder_t& w, uint32_t value) { pack_int(w, int32_t(value)); }

// Reads the saved elements in order; a missing element ends the reading.
class reader_t {
public:
    // Holds a reference to the array, which must outlive the reader.
    explicit reader_t(const array_t& a) : a_(a) {}
    bool more() const { return i_ < a_.size(); }
    // Elements have no names, so position alone identifies a field. Every call takes one place,
    // and at the end it returns null without moving.
    const packed_value_t* next() { return i_ < a_.size() ? &a_[i_++] : nullptr; }
    // An integer (or a decimal text) field; anything else leaves the field as it was.
    template <typename T>
    bool number(T& field)
    {
        const packed_value_t* e = next();
        if (!e)
            return false;
        if (e->is_scalar()) {
            if constexpr (std::is_same_v<T, uint32_t>) {
                value_result_t<uint32_t> r = encoded_value_to_uint(e->element(), e->buffer_end(), e->pool().get());
                if (r.ok)
                    field = r.value;
            } else {
                value_result_t<int32_t> r = encoded_value_to_int(e->element(), e->buffer_end(), e->pool().get());
                if (r.ok)
                    field = r.value;
            }
        }
        // True means the element existed, not that it was readable. An unreadable one still uses
        // up its place, which keeps the later fields aligned.
        return true;
    }
    bool boolean(bool& field)
    {
        const packed_value_t* e = next();
        if (!e)
            return false;
        field = value_to_bool(*e, field);
        return true;
    }

private:
    const array_t& a_;
    size_t i_ = 0;
};

} // namespace

// Appraisal memory.

void kind_states_codec::decode(kind_states_t& value, const packed_value_t& root)
{
    const array_t* a = root.array();
    if (!a)
        return;
    // The array is flat: id, value, id, value. A last id without a value is ignored.
    for (size_t i = 0; i + 1 < a->size(); i += 2) {
        int32_t id = value_to_int((*a)[i], 0);
        if (id == 0)
            continue;
        const packed_value_t& v = (*a)[i + 1];
        uint8_t type = v.is_scalar() && v.element() < v.buffer_end() ? (*v.element() & 0x0F) : 0;
        // These two element types are told by the low four bits of the first byte and stand for
        // forced entries: type 3 gives state 2, type 2 gives state 1.
        if (type == 2 || type == 3) {
            value[id] = kind_state_t{uint8_t(type == 3 ? 2 : 1), 1};
            continue;
        }
        value_result_t<int32_t> r = read_optional_int(v);
        if (!r.ok)
            continue;
        // The sign carries the forced mark and the magnitude the state: -2 is state 2 forced, 1 is
        // state 1 not forced.
        int32_t s = r.value < 0 ? -r.value : r.value;
        value[id] = kind_state_t{uint8_t(s), uint8_t(r.value < 0 ? 1 : 0)};
    }
}

// Writes the flat pairs that decode reads, with the sign as the forced mark. The element types 2
// and 3 accepted by decode are not produced here.
std::vector<uint8_t> kind_states_codec::encode(const kind_states_t& value)
{
    value_writer_t w;
    for (const auto& [id, s] : value) {
        pack_int(w.root(), id);
        pack_int(w.root(), s.forced ? -int32_t(s.state) : int32_t(s.state));
    }
    return w.finish();
}

// The record.

std::array<uint32_t, 4> dungeon_seed()
{
    return {uint32_t(signed_value_at(dungeon_seed_0)), uint32_t(signed_value_at(dungeon_seed_0 + 1)),
            uint32_t(signed_value_at(dungeon_seed_0 + 2)), uint32_t(signed_value_at(dungeon_seed_0 + 3))};
}

dungeon_run_t make_default_dungeon_record(const std::array<uint32_t, 4>& seed)
{
    dungeon_run_t r;
    // The generator works on a copy of the seed. Streams are filled in index order, so inserting
    // one in the middle would shift the starting words of all that follow.
    uint32_t state[4] = {seed[0], seed[1], seed[2], seed[3]};
    for (uint32_t& s : r.streams)
        s = next_seed_word(state);
    r.kind_states.reset();
    return r;
}

void reset_dungeon_record(dungeon_run_t& value) { value = make_default_dungeon_record(dungeon_seed()); }

// Reads fields in exactly the order encode_dungeon_record writes them; the two must change
// together. Apart from the appraisal memory, which is reset first, fields that are absent or
// unreadable keep what v already held, so the caller supplies the defaults. A root that is not an
// array returns before the streams are stirred.
void decode_dungeon_record(dungeon_run_t& v, const packed_value_t& root)
{
    v.kind_states.reset();
    const array_t* a = root.array();
    if (!a)
        return;
    reader_t r(*a);
    auto& s = v.streams;
    // The lambda lets a short save stop at any field while control still reaches the stirring
    // below.
    [&] {
        if (!r.number(v.lead_word))
            return;
        const packed_value_t* blob = r.next();
        if (!blob)
            return;
        byte_range_t bytes = value_to_binary(*blob);
        // Without binary data the appraisal memory stays in its reset state.
        if (bytes.first)
            v.kind_states.set_blob(bytes.first, bytes.end);
        // Saved order is not index order: stream 2 follows 5 here, and stream 13 comes only after
        // 19. Sorting these lists would exchange streams of existing saves.
        for (int i : {0, 1, 3, 4, 5, 2, 6, 7, 8, 9, 10, 11})
            if (!r.number(s[size_t(i)]))
                return;
        if (!r.boolean(v.switch_a))
            return;
        for (int i : {12, 14, 15, 16})
            if (!r.number(s[size_t(i)]))
                return;
        if (!r.number(v.count_a) || !r.number(v.count_b) || !r.number(v.count_c) || !r.number(v.count_d) ||
            !r.number(s[17]) || !r.number(s[18]) || !r.number(v.position[0]) || !r.number(v.position[1]) ||
            !r.number(s[19]) || !r.number(s[13]))
            return;
        const packed_value_t* pairs = r.next();
        if (!pairs)
            return;
        // An empty map is saved as null, which is not an array and leaves pair_map as it was.
        if (const array_t* triples = pairs->array()) {
            for (const packed_value_t& t : *triples) {
                const array_t* e = t.array();
                if (!e || e->empty())
                    continue;
                int32_t key = value_to_int((*e)[0], 0);
                // A repeated key updates the same pair, and a triple cut short keeps the pair's
                // present values for the parts it lacks.
                choice_pair_t& p = v.pair_map.try_emplace(key).first->second;
                if (e->size() > 1)
                    p.first = value_to_uint((*e)[1], p.first);
                if (e->size() > 2)
                    p.second = value_to_int((*e)[2], p.second);
            }
            // Key 0 also results from an unreadable key, so it is dropped once all triples are in.
            v.pair_map.erase(0);
        }
        // The second read skips the place that encode fills with null.
        if (!r.number(s[20]) || !r.next())
            return;
        if (!r.number(s[21]) || !r.number(s[22]) || !r.number(s[23]) || !r.number(v.count_e) ||
            !r.boolean(v.repos_mark) || !r.number(s[24]) || !r.number(v.count_f) || !r.number(v.summon_count) ||
            !r.boolean(v.summon_mark) || !r.number(v.music_no) || !r.number(s[25]))
            return;
        const packed_value_t* extra = r.next();
        if (!extra)
            return;
        if (const array_t* e = extra->array()) {
            // A short block is completed from the defaults and elements past the eighth are
            // ignored. A null instead of an array clears the block.
            std::array<int32_t, 8> block = extra_block_defaults;
            for (size_t i = 0; i < 8 && i < e->size(); ++i)
                block[i] = value_to_int((*e)[i], block[i]);
            v.extra_block = block;
        } else {
            v.extra_block.reset();
        }
        // The marker only takes up a place; its value is not compared.
        if (!r.next()) // the marker
            return;
        if (!r.number(s[26]) || !r.number(s[27]))
            return;
        const packed_value_t* real = r.next();
        if (!real)
            return;
        v.real_value = unpack_as_double(*real, v.real_value);
        if (!r.number(v.satiety_bonus) || !r.number(v.floor_flags) || !r.number(s[28]))
            return;
        // The last field, so whether it was present no longer matters.
        r.number(v.tail_count);
    }();
    // Stir two streams by the clock, so that two loads of one save draw differently.
    double now = dungeon_clock() * 10.0;
    // The clock counts in tenths of a second. Converting a non-finite or too large double to an
    // integer is undefined, so such a time counts as 0 and stirs nothing. At 12.34 seconds t is
    // 123, which advances stream 3 by 123 % 7 = 4 steps and stream 4 by 123 % 13 = 6.
    int64_t t = std::isfinite(now) && std::fabs(now) < 9.0e18 ? int64_t(now) : 0;
    if (t < 0)
        t = -t;
    for (int64_t k = t % 7; k > 0; --k)
        run_stream_next(s[3]);
    for (int64_t k = t % 13; k > 0; --k)
        run_stream_next(s[4]);
}

// Writes one flat array without names, so a new field belongs at the end, where decode of an older
// save simply runs out of elements. The parameter is not const because fetching the nested blob
// may update it.
std::vector<uint8_t> encode_dungeon_record(dungeon_run_t& v)
{
    value_writer_t w;
    encoder_t& o = w.root();
    const auto& s = v.streams;
    pack_uint(o, v.lead_word);
    const std::vector<uint8_t>& blob = v.kind_states.blob();
    encoder_put_binary(o, blob.data(), blob.data() + blob.size());
    for (int i : {0, 1, 3, 4, 5, 2, 6, 7, 8, 9, 10, 11})
        pack_uint(o, s[size_t(i)]);
    pack_put_bool(o, v.switch_a);
    for (int i : {12, 14, 15, 16})
        pack_uint(o, s[size_t(i)]);
    pack_int(o, v.count_a);
    pack_uint(o, v.count_b);
    pack_int(o, v.count_c);
    pack_uint(o, v.count_d);
    pack_uint(o, s[17]);
    pack_uint(o, s[18]);
    pack_int(o, v.position[0]);
    pack_int(o, v.position[1]);
    pack_uint(o, s[19]);
    pack_uint(o, s[13]);
    if (v.pair_map.empty()) {
        pack_put_null(o);
    } else {
        encoder_t a = pack_begin_array(o);
        for (const auto& [key, p] : v.pair_map) {
            encoder_t t = pack_begin_array(a);
            pack_int(t, key);
            // Stored as the same 32 bits read as signed: 3000000000 is written as -1294967296.
            pack_signed_bits(t, p.first);
            pack_int(t, p.second);
            pack_end_array(t);
        }
        pack_end_array(a);
    }
    pack_uint(o, s[20]);
    // Keeps an unused place so that the following fields stay at their positions.
    pack_put_null(o);
    pack_uint(o, s[21]);
    pack_uint(o, s[22]);
    pack_uint(o, s[23]);
    pack_int(o, v.count_e);
    pack_put_bool(o, v.repos_mark);
    pack_uint(o, s[24]);
    pack_int(o, v.count_f);
    pack_int(o, v.summon_count);
    pack_put_bool(o, v.summon_mark);
    pack_int(o, v.music_no);
    pack_uint(o, s[25]);
    if (v.extra_block) {
        encoder_t a = pack_begin_array(o);
        for (int32_t x : *v.extra_block)
            pack_int(a, x);
        pack_end_array(a);
    } else {
        // Null records that there is no block, which decode tells apart from a block of defaults.
        pack_put_null(o);
    }
    pack_uint(o, 0xBEEFBEEFu);
    pack_uint(o, s[26]);
    pack_uint(o, s[27]);
    pack_double(o, v.real_value);
    pack_int(o, v.satiety_bonus);
    pack_uint(o, v.floor_flags);
    pack_uint(o, s[28]);
    pack_int(o, v.tail_count);
    return w.finish();
}

std::vector<uint8_t> dungeon_record_codec::encode(const dungeon_run_t& value)
{
    // Encoding brings the nested part's blob up to date, which changes no saved value.
    return encode_dungeon_record(const_cast<dungeon_run_t&>(value));
}

// Creates and resets the record on first use, so callers get a usable reference. Installing
// another record destroys this one and leaves earlier references dangling.
dungeon_record_t& dungeon_record()
{
    if (!g_record) {
        g_record = std::make_unique<dungeon_record_t>();
        g_record->reset();
    }
    return *g_record;
}

// For callers that must not create a record merely by asking; may return null.
dungeon_record_t* dungeon_record_if_exists() { return g_record.get(); }

// Passing null drops the record, and the next dungeon_record() starts a fresh one.
void install_dungeon_record(std::unique_ptr<dungeon_record_t> record) { g_record = std::move(record); }

void set_dungeon_clock(std::function<double()> clock) { g_clock = std::move(clock); }

double dungeon_clock() { return g_clock ? g_clock() : GetClockSeconds(); }

// Streams.

uint32_t run_stream_next(uint32_t& state)
{
    // A xorshift step over the full 32-bit state, of which the upper 31 bits are returned. State 1
    // becomes 270369 and yields 135184. State 0 would stay 0 for good.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state >> 1;
}

double run_stream_canonical(uint32_t& state)
{
    // Two draws form one 62-bit number, the second giving the high half, scaled by 2^62 into [0,
    // 1). They are separate statements because their order decides the result.
    double a = run_stream_next(state);
    double b = run_stream_next(state);
    double r = (a + b * 2147483648.0) / 4611686018427387904.0;
    // A double has 53 bits of precision, so the largest numbers round up to 1.0; they are pulled
    // back just below it.
    return r < 1.0 ? r : std::nextafter(1.0, 0.0);
}

bool roll_chance(uint32_t& stream, double probability)
{
    // Certain outcomes draw nothing, so the stream advances only for probabilities strictly
    // between 0 and 1. Changing that would alter every later roll of a run.
    if (probability >= 1.0)
        return true;
    // Written as a negation so that NaN also counts as no chance.
    if (!(probability > 0.0))
        return false;
    return probability > run_stream_canonical(stream);
}

bool roll_chance_of(uint32_t (&streams)[2], double probability, bool use_second)
{
    return roll_chance(streams[use_second ? 1 : 0], probability);
}

// Item kinds.

kind_state_t dungeon_kind_state(int32_t item_id)
{
    if (item_id == 0)
        return {};
    // Looks up without inserting: an unknown item gives the default state and leaves the saved
    // data unchanged.
    const kind_states_t& map = dungeon_record().ensure_decoded().kind_states.get();
    auto it = map.find(item_id);
    return it != map.end() ? it->second : kind_state_t{};
}

// Not a pure query: a successful call marks the item as state 2 and forced, so the first call for
// an item returns true and later ones false until the states are reset. Item 0 is refused and
// leaves no entry.
bool dungeon_kind_allows(int32_t item_id)
{
    if (item_id == 0)
        return false;
    dungeon_record_t& record = dungeon_record();
    kind_states_part_t& states = record.ensure_decoded().kind_states;
    auto it = states.get().find(item_id);
    if (it != states.get().end() && it->second.state == 2 && it->second.forced)
        return false;
    // The change lives in the nested part; the record's own blob must follow it.
    states.edit()[item_id] = kind_state_t{2, 1};
    record.touch();
    return true;
}

void reset_dungeon_kind_states()
{
    dungeon_record_t& record = dungeon_record();
    record.ensure_decoded().kind_states.edit().clear();
    // Needed because the clearing happens in the nested part, and the outer record would otherwise
    // keep its old blob.
    record.touch();
}

} // namespace tovel::data
