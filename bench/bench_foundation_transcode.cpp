// Text conversion throughput: UTF-8 to UTF-16 through MLANG and through the Windows functions,
// the most used string cast (data text to display text), and handing out work buffers in the
// steady state of the message loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "foundation/strings/string_cast.h"
#include "foundation/transcode/trans_code.h"
#include "foundation/transcode/work_buffer.h"

namespace {

std::string sample_utf8(size_t bytes)
{
    // Mixed ASCII and Japanese, like the game's message texts.
    const std::string piece = "Hello, \xe4\xb8\x96\xe7\x95\x8c! ";
    std::string text;
    while (text.size() < bytes) text += piece;
    return text;
}

void Utf8ToWide(benchmark::State& state, bool mlang)
{
    TRANS_CODE::SetMLangDisabledForTesting(!mlang);
    std::string text = sample_utf8(size_t(state.range(0)));
    std::vector<wchar_t> out(text.size() + 1);
    for (auto _ : state) {
        TRANS_CODE::Result r = TRANS_CODE::Utf8ToWide(
            {reinterpret_cast<const char8_t*>(text.data()), int(text.size()), 0}, out.data(),
            int(out.size()));
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    TRANS_CODE::SetMLangDisabledForTesting(false);
}
BENCHMARK_CAPTURE(Utf8ToWide, mlang, true)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(Utf8ToWide, windows, false)->Arg(64)->Arg(4096);

void CastDataTextToDisplayText(benchmark::State& state)
{
    std::string text = sample_utf8(size_t(state.range(0)));
    tovel::basic_string_t<char8_t> source(text.c_str(), int(text.size()));
    for (auto _ : state) {
        auto wide = tovel::string_cast_t<wchar_t, char8_t>::cast(source);
        benchmark::DoNotOptimize(wide.block());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(CastDataTextToDisplayText)->Arg(64)->Arg(4096);

void WorkBuffersPerStep(benchmark::State& state)
{
    ResetWorkBufferPool();
    const int perStep = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < perStep; ++i) benchmark::DoNotOptimize(GetWorkBufferW(size_t(40 + i * 8)));
        RefreshWorkStringBuffer();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * perStep);
    ResetWorkBufferPool();
}
BENCHMARK(WorkBuffersPerStep)->Arg(16)->Arg(256);

} // namespace

BENCHMARK_MAIN();
