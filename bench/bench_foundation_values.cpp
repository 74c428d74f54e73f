// The compact value encoding: encode and decode throughput of a table of records like the game's
// data files and saves, with and without the string pool, and the cost of reading fields back.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "foundation/tlib/value_encoder.h"
#include "foundation/tlib/value_reader.h"
#include "foundation/tlib/value_text.h"

namespace {

// Both the number of records encoded and the factor for the items-processed counts, so items per
// second stay right when it changes.
constexpr int kRecords = 2000;

// [{id, name, kind, x, z, hp, rate, flags: [..], blob}, ...]
std::vector<uint8_t> encode_records(bool with_pool)
{
    static const char* const kinds[] = {"enemy", "valet", "trap", "item"};
    encoder_t root = encoder_create_array(with_pool);
    // Only the first eight bytes are listed; the language zero-fills the other sixteen.
    const uint8_t blob[24] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int i = 0; i < kRecords; ++i) {
        encoder_t rec = pack_begin_object(root);
        encoder_put_key(rec, "id");
        // The ids are all distinct, from 0x21000000 to 0x210007CF.
        pack_uint(rec, 0x21000000u + static_cast<uint32_t>(i));
        encoder_put_key(rec, "name");
        // Names repeat every 300 records, so records 0 and 300 are both unit_0; the repeats give
        // the string pool something to share.
        const std::string name = "unit_" + std::to_string(i % 300);
        encoder_put_string(rec, name.c_str(), static_cast<int>(name.size()));
        encoder_put_key(rec, "kind");
        encoder_put_string(rec, kinds[i % 4], -1);
        encoder_put_key(rec, "x");
        // Runs from -32 to 31, so both signs are encoded.
        pack_int(rec, i % 64 - 32);
        encoder_put_key(rec, "z");
        pack_int(rec, i * 37 % 4000);
        encoder_put_key(rec, "hp");
        pack_int(rec, 100000 + i);
        encoder_put_key(rec, "rate");
        // Multiples of a quarter from 0 to 1.5, which a float holds exactly.
        pack_float(rec, 0.25f * static_cast<float>(i % 7));
        encoder_put_key(rec, "flags");
        encoder_t flags = pack_begin_array(rec);
        // The four lowest bits of i, lowest first: record 5 gives true, false, true, false.
        for (int f = 0; f < 4; ++f) pack_put_bool(flags, ((i >> f) & 1) != 0);
        pack_end_array(flags);
        encoder_put_key(rec, "blob");
        encoder_put_binary(rec, blob, blob + sizeof blob);
    }
    return encoder_finish(root);
}

void BM_ValueEncode(benchmark::State& state)
{
    const bool with_pool = state.range(0) != 0;
    size_t bytes = 0;
    for (auto _ : state) {
        // The timed work includes building the name strings and freeing the finished vector at the
        // end of each pass.
        std::vector<uint8_t> out = encode_records(with_pool);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
    state.counters["encoded_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ValueEncode)->ArgName("pool")->Arg(0)->Arg(1);

void BM_ValueDecode(benchmark::State& state)
{
    // Encoded before the loop, so only decoding is timed.
    const std::vector<uint8_t> bytes = encode_records(state.range(0) != 0);
    const bool lowercase = state.range(1) != 0;
    for (auto _ : state) {
        // Set anew for each pass so that every decode starts at the first byte.
        const uint8_t* cursor = bytes.data();
        // The decoded value lives for one pass, so its destruction is timed too.
        packed_value_t v = decode_value(cursor, bytes.data() + bytes.size(), lowercase);
        benchmark::DoNotOptimize(v.array());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
}
BENCHMARK(BM_ValueDecode)->ArgNames({"pool", "lower"})->Args({0, 0})->Args({1, 0})->Args({1, 1});

// Decoded once; every field of every record looked up and converted.
void BM_ValueReadFields(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = encode_records(true);
    const uint8_t* cursor = bytes.data();
    const packed_value_t tree = decode_value(cursor, bytes.data() + bytes.size(), false);
    for (auto _ : state) {
        int64_t sum = 0;
        // The array and the lookups are dereferenced unchecked: this relies on encode_records
        // writing an array whose records hold these keys, so rename a key in both places.
        for (const packed_value_t& rec : *tree.array()) {
            sum += packed_value_to_int64(*rec.find("id"));
            sum += packed_value_to_int64(*rec.find("x"));
            sum += packed_value_to_int64(*rec.find("hp"));
            // The cast drops the fraction: rates below 1 add 0, and 1.0, 1.25 and 1.5 add 1.
            sum += static_cast<int64_t>(packed_value_to_double(*rec.find("rate")));
            sum += packed_value_to_string(*rec.find("name")).value.length();
        }
        benchmark::DoNotOptimize(sum);
    }
    // Five is the number of lookups per record above, making 10,000 items a pass; keep the two in
    // step.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords * 5);
}
BENCHMARK(BM_ValueReadFields);

void BM_ValuePrint(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = encode_records(true);
    const uint8_t* cursor = bytes.data();
    const packed_value_t tree = decode_value(cursor, bytes.data() + bytes.size(), false);
    for (auto _ : state) {
        // A new stream for each pass keeps the text from piling up across iterations.
        std::wostringstream out;
        packed_value_to_text(tree, out);
        // str() copies the whole text, and that copy is part of the measured time.
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRecords);
}
BENCHMARK(BM_ValuePrint);

} // namespace
BENCHMARK_MAIN();
