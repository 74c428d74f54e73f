// Marks for an instruction count of a benchmark's timed loop (tools/bench.sh --callgrind).
//
// Every benchmark program links this file, and the linker sends the benchmark library's loop
// entry and exit and its timing pauses through the functions below (--wrap). Under callgrind
// each timed loop starts from zeroed counts, its paused parts are left out, and its end writes
// the counts with the loop's iteration count in the dump's trigger text:
// "marovel-loop iterations=N". Outside valgrind each mark is a few rotations of a register that
// leave it as it was.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

namespace {

// Valgrind's client request: the rotations (by 128 bits in all) and the exchange of a register
// with itself are the sequence valgrind watches for; it then answers the request whose words
// RAX points to in RDX, and natively RDX keeps the default.
std::uint64_t client_request(std::uint64_t request, std::uint64_t argument)
{
    volatile std::uint64_t words[6] = {request, argument, 0, 0, 0, 0};
    std::uint64_t result = 0;
    __asm__ volatile("rolq $3,  %%rdi ; rolq $13, %%rdi\n\t"
                     "rolq $61, %%rdi ; rolq $51, %%rdi\n\t"
                     "xchgq %%rbx,%%rbx"
                     : "=d"(result)
                     : "a"(&words[0]), "0"(result)
                     : "cc", "memory");
    return result;
}

constexpr std::uint64_t kRunningOnValgrind = 0x1001;
constexpr std::uint64_t kCallgrindBase = std::uint64_t('C') << 24 | std::uint64_t('T') << 16;
constexpr std::uint64_t kZeroStats = kCallgrindBase + 1;
constexpr std::uint64_t kToggleCollect = kCallgrindBase + 2;
constexpr std::uint64_t kDumpStatsAt = kCallgrindBase + 3;

} // namespace

extern "C" {
void __real__ZN9benchmark5State16StartKeepRunningEv(benchmark::State* state);
void __real__ZN9benchmark5State17FinishKeepRunningEv(benchmark::State* state);
void __real__ZN9benchmark5State11PauseTimingEv(benchmark::State* state);
void __real__ZN9benchmark5State12ResumeTimingEv(benchmark::State* state);

void __wrap__ZN9benchmark5State16StartKeepRunningEv(benchmark::State* state)
{
    __real__ZN9benchmark5State16StartKeepRunningEv(state);
    client_request(kZeroStats, 0);
}

void __wrap__ZN9benchmark5State17FinishKeepRunningEv(benchmark::State* state)
{
    if (client_request(kRunningOnValgrind, 0) != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "marovel-loop iterations=%lld", static_cast<long long>(state->max_iterations));
        client_request(kDumpStatsAt, reinterpret_cast<std::uintptr_t>(text));
    }
    __real__ZN9benchmark5State17FinishKeepRunningEv(state);
}

void __wrap__ZN9benchmark5State11PauseTimingEv(benchmark::State* state)
{
    client_request(kToggleCollect, 0);
    __real__ZN9benchmark5State11PauseTimingEv(state);
}

void __wrap__ZN9benchmark5State12ResumeTimingEv(benchmark::State* state)
{
    __real__ZN9benchmark5State12ResumeTimingEv(state);
    client_request(kToggleCollect, 0);
}
}
