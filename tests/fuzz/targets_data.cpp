// Decoders of the game data: the compact value encoding, the game-data chunk of a save and the
// range table.
#include <vector>

#include "battle/logic/range_table.h"
#include "data/file_loading.h"
#include "data/game_data_chunk.h"
#include "foundation/tlib/value_reader.h"
#include "tests/fuzz/fuzz.h"

namespace fuzz {

namespace {

// Walks a decoded tree without recursion, converting every scalar; answers the element count.
int64_t walk(const packed_value_t& top)
{
    int64_t count = 0;
    // The stack holds pointers into the tree under top, so that tree must stay alive and unchanged
    // for the whole walk. Nesting depth costs heap here, not call stack.
    std::vector<const packed_value_t*> pending{&top};
    while (!pending.empty()) {
        const packed_value_t* v = pending.back();
        pending.pop_back();
        // Containers count as well as scalars, the top value included, while object keys do not:
        // an array of two integers gives 3.
        ++count;
        if (const auto* a = v->array()) {
            for (const packed_value_t& e : *a)
                pending.push_back(&e);
        } else if (const auto* o = v->object()) {
            for (const auto& [key, e] : *o)
                pending.push_back(&e);
        } else if (v->is_scalar()) {
            const value_pool_t* pool = v->pool().get();
            // The results are dropped. Each conversion is run whatever the scalar's own type is,
            // so mismatched pairs such as a string read as a double are exercised too.
            encoded_value_to_int(v->element(), v->buffer_end(), pool);
            encoded_value_to_uint(v->element(), v->buffer_end(), pool, true);
            encoded_value_to_int64(v->element(), v->buffer_end(), pool);
            encoded_value_to_double(v->element(), v->buffer_end(), pool);
            encoded_value_to_binary(v->element(), v->buffer_end());
        }
    }
    return count;
}

int64_t decode_value_bytes(const uint8_t* data, size_t size)
{
    const uint8_t* cursor = data;
    const uint8_t* end = data + size;
    // The parity of the size picks the last argument, so both settings get covered without
    // spending an input byte on it: 5 bytes pass true, 6 pass false.
    packed_value_t top = decode_value(cursor, end, (size & 1) != 0);
    if (cursor < data || cursor > end)
        fuzz_fail("the cursor left the buffer");
    if (top.is_empty())
        return -1;
    // Only the element counts of the tree and its copy are compared, not their values.
    packed_value_t copy = value_copy(top);
    const int64_t n = walk(top);
    if (walk(copy) != n)
        fuzz_fail("a copy of the tree has another shape");
    // Trees of 1000 elements or more all answer 1000.
    return std::min<int64_t>(n, 1000);
}

std::vector<Bytes> seeds_value(const SeedPlaces& places)
{
    std::vector<Bytes> out;
    for (const char* name : {"btRange.dat", "btVoice.dat"})
        for (Bytes& b : read_matching(places.data + "/data", name))
            out.push_back(std::move(b));
    for (Bytes& b : read_matching(places.root + "/tests/input_audio/data/keyconfig", "*.dat"))
        out.push_back(std::move(b));
    return out;
}

// The game-data chunk: a refused chunk changes nothing (the encoding before and after agree); an
// accepted one encodes again to a chunk that decodes and encodes to the same bytes.
int64_t decode_game_chunk(const uint8_t* data, size_t size)
{
    // The decoder writes into game data kept outside this function, so its state is compared
    // through its encoding, taken before the call.
    Bytes before;
    tovel::data::encode_game_data(before);
    if (!tovel::data::decode_game_data(data, size)) {
        Bytes after;
        tovel::data::encode_game_data(after);
        if (after != before)
            fuzz_fail("a refused chunk changed the game data");
        return -1;
    }
    // The first encoding is taken from the decoded state and is not compared with the input, which
    // may state the same data in another form. Only the second round has to match byte for byte.
    Bytes first;
    tovel::data::encode_game_data(first);
    if (!tovel::data::decode_game_data(first.data(), first.size()))
        fuzz_fail("the re-encoded chunk is refused");
    Bytes second;
    tovel::data::encode_game_data(second);
    if (second != first)
        fuzz_fail("the re-encoded chunk does not encode to the same bytes");
    // One step for each full 64 bytes: a 130-byte encoding answers 2.
    return int64_t(first.size() / 64);
}

std::vector<Bytes> seeds_game_chunk(const SeedPlaces& places)
{
    tovel::data::set_data_folder(std::wstring(places.data.begin(), places.data.end()) + L"\\data");
    tovel::data::reset_game_data();
    // The first seed is the encoding of freshly reset data, so there is a seed even when the
    // folder has no files.
    Bytes chunk;
    tovel::data::encode_game_data(chunk);
    std::vector<Bytes> out{chunk};
    for (Bytes& b : read_matching(places.root + "/tests/fuzz/seeds/game_data", "*"))
        out.push_back(std::move(b));
    return out;
}

// An accepted chunk stays loaded after decode_game_chunk returns; this puts the data back so that
// one input does not shape the next.
void reset_game_chunk() { tovel::data::reset_game_data(); }

// The range table skips bad entries; every record it keeps gives its offsets for both variants
// and every direction (derived lists included).
int64_t decode_range(const uint8_t* data, size_t size)
{
    using namespace tovel::battle::logic;
    range_table_t table = decode_range_table(data, size);
    if (table.empty())
        return -1;
    int64_t offsets = 0;
    for (const auto& [key, record] : table.records())
        for (int variant = 0; variant < 2; ++variant)
            for (int direction = 0; direction <= 8; ++direction) {
                // A fresh list for each of the 18 combinations of variant and direction, so its
                // size counts that call alone.
                offset_list_t out;
                range_offsets_sorted(out, &record, variant, direction);
                offsets += int64_t(out.size());
            }
    // Two numbers in one: the offsets are capped at 999 so they cannot spill into the id count.
    // With 3 ids and 1500 offsets the answer is 3999.
    return int64_t(table.ids().size()) * 1000 + std::min<int64_t>(offsets, 999);
}

std::vector<Bytes> seeds_range(const SeedPlaces& places) { return read_matching(places.data + "/data", "btRange.dat"); }

const Registrar value{{"value", decode_value_bytes, seeds_value, nullptr}};
const Registrar game_data{{"game_data", decode_game_chunk, seeds_game_chunk, reset_game_chunk}};
const Registrar range{{"btRange", decode_range, seeds_range, nullptr}};

} // namespace

} // namespace fuzz
