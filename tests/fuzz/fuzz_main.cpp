// The fuzz driver: feeds every decoder mutated inputs in one process and reports a table.
//
//   fuzz_driver --root SRC --data DEMO --out DIR [--decoder NAME[,NAME...]] [--inputs N] [--seed S]
//               [--time-limit MS] [--replay-only] [--self-check KIND]
//
// First every kept regression input (SRC/tests/fuzz/regressions/<decoder>/) and every seed is
// replayed, then N mutated inputs follow. A crash (an access violation, or a trap of the
// undefined-behaviour checks the driver is built with) and an input that runs past the time limit
// stop the run after the input is written to DIR; an escaped exception or a broken property is
// written too and the run goes on. Exit 0 only when nothing failed.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/fuzz/fuzz.h"
#include "tests/fuzz/mutate.h"

namespace fuzz {

namespace {

struct Failure : std::exception {
    std::string reason;
    explicit Failure(std::string r) : reason(std::move(r)) {}
};

std::vector<Target>& table()
{
    static std::vector<Target> t;
    return t;
}

// What the crash handler and the watchdog need to know about the input being decoded.
struct Current {
    std::atomic<const Bytes*> input{nullptr};
    std::atomic<int64_t> started_ms{0};
    std::atomic<uint64_t> index{0};
    const char* decoder = "";
    std::string out;
};
Current g_current;

int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string fnv_name(const Bytes& b)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t c : b)
        h = (h ^ c) * 0x100000001B3ull;
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Writes the input with plain Win32 calls: it runs inside the crash handler too.
std::string keep_input(const char* kind, const Bytes& input)
{
    std::string folder = g_current.out + "/" + g_current.decoder;
    CreateDirectoryA(g_current.out.c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string path = folder + "/" + kind + "-" + fnv_name(input) + ".bin";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, input.data(), DWORD(input.size()), &written, nullptr);
        CloseHandle(file);
    }
    return path;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* info)
{
    const Bytes* input = g_current.input.load();
    const unsigned code = info && info->ExceptionRecord ? unsigned(info->ExceptionRecord->ExceptionCode) : 0u;
    if (input) {
        std::string path = keep_input("crash", *input);
        std::fprintf(stderr, "fuzz: %s crashed (exception 0x%08X) on input %llu; kept as %s\n", g_current.decoder,
                     code, static_cast<unsigned long long>(g_current.index.load()), path.c_str());
    } else {
        std::fprintf(stderr, "fuzz: crash (exception 0x%08X) outside a decoder\n", code);
    }
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 2);
    return EXCEPTION_EXECUTE_HANDLER;
}

// A failed container check of the standard library ends in abort(), which the C run-time turns
// into a signal and an exit of its own, past the crash handler: the input is kept here instead.
void on_abort(int)
{
    const Bytes* input = g_current.input.load();
    if (input) {
        std::string path = keep_input("abort", *input);
        std::fprintf(stderr, "fuzz: %s aborted on input %llu; kept as %s\n", g_current.decoder,
                     static_cast<unsigned long long>(g_current.index.load()), path.c_str());
    } else {
        std::fprintf(stderr, "fuzz: abort outside a decoder\n");
    }
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 2);
}

void watchdog(int64_t limit_ms, std::atomic<bool>* stop)
{
    while (!stop->load()) {
        Sleep(50);
        const Bytes* input = g_current.input.load();
        const int64_t started = g_current.started_ms.load();
        if (input && started && now_ms() - started > limit_ms) {
            std::string path = keep_input("hang", *input);
            std::fprintf(stderr, "fuzz: %s ran past %lld ms on input %llu; kept as %s\n", g_current.decoder,
                         static_cast<long long>(limit_ms), static_cast<unsigned long long>(g_current.index.load()),
                         path.c_str());
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

struct Stats {
    uint64_t inputs = 0, rejects = 0, accepts = 0, failures = 0;
    std::set<int64_t> outcomes;
    int64_t slowest_ms = 0;
};

// Decodes one input; failures are kept and counted.
void run_one(const Target& t, const Bytes& input, uint64_t index, Stats& stats)
{
    g_current.index = index;
    g_current.input = &input;
    g_current.started_ms = now_ms();
    const int64_t start = g_current.started_ms;
    try {
        const int64_t outcome = t.decode(input.data(), input.size());
        if (outcome < 0) {
            ++stats.rejects;
        } else {
            ++stats.accepts;
            if (stats.outcomes.size() < 100000)
                stats.outcomes.insert(outcome);
        }
    } catch (const Failure& f) {
        ++stats.failures;
        std::fprintf(stderr, "fuzz: %s: %s; kept as %s\n", t.name, f.reason.c_str(), keep_input("property", input).c_str());
    } catch (const std::exception& e) {
        ++stats.failures;
        std::fprintf(stderr, "fuzz: %s: exception \"%s\" escaped; kept as %s\n", t.name, e.what(),
                     keep_input("exception", input).c_str());
    } catch (...) {
        ++stats.failures;
        std::fprintf(stderr, "fuzz: %s: an exception escaped; kept as %s\n", t.name, keep_input("exception", input).c_str());
    }
    const int64_t took = now_ms() - start;
    g_current.started_ms = 0;
    g_current.input = nullptr;
    stats.slowest_ms = std::max(stats.slowest_ms, took);
    ++stats.inputs;
    if (t.reset)
        t.reset();
}

uint64_t name_hash(const char* name)
{
    uint64_t h = 1469598103934665603ull;
    for (; *name; ++name)
        h = (h ^ uint8_t(*name)) * 1099511628211ull;
    return h;
}

struct Options {
    std::string root, data, out = "fuzz-out", only, self_check;
    uint64_t inputs = 1000000, seed = 1;
    int64_t time_limit_ms = 5000;
    bool replay_only = false;
};

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--root") o.root = value();
        else if (a == "--data") o.data = value();
        else if (a == "--out") o.out = value();
        else if (a == "--decoder") o.only = value();
        else if (a == "--inputs") o.inputs = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--seed") o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--time-limit") o.time_limit_ms = std::strtoll(value().c_str(), nullptr, 10);
        else if (a == "--replay-only") o.replay_only = true;
        else if (a == "--self-check") o.self_check = value();
        else {
            std::fprintf(stderr, "fuzz: unknown argument %s\n", a.c_str());
            return false;
        }
    }
    if (o.root.empty()) {
        std::fprintf(stderr, "fuzz: --root is required\n");
        return false;
    }
    return true;
}

// Decoders that fail on purpose, one a way a real decoder can fail: --self-check KIND shows that
// the driver keeps the input for each of them (the run must end with the input written).
volatile int g_volatile = 0;

int64_t fail_by_trap(const uint8_t* data, size_t)
{
    int big = 0x7FFFFFFF - g_volatile;
    big += data[0]; // a signed overflow: the undefined-behaviour checks trap
    return big;
}

int64_t fail_by_container(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> v(data, data + size);
    return v[size + g_volatile]; // past the end: the container checks abort
}

int64_t fail_by_access(const uint8_t*, size_t)
{
    volatile int* nowhere = reinterpret_cast<volatile int*>(uintptr_t(g_volatile) + 16);
    return *nowhere;
}

int64_t fail_by_recursion(const uint8_t* data, size_t size)
{
    volatile uint8_t frame[512];
    frame[0] = uint8_t(size);
    if (size == SIZE_MAX - size_t(g_volatile))
        return 0;
    return fail_by_recursion(data, size + 1) + frame[g_volatile];
}

int64_t fail_by_time(const uint8_t*, size_t)
{
    for (;;)
        Sleep(g_volatile + 10);
}

int64_t fail_by_exception(const uint8_t*, size_t) { throw std::runtime_error("thrown on purpose"); }

std::vector<Bytes> no_seeds(const SeedPlaces&) { return {}; }

bool self_check_target(const std::string& kind, Target& t)
{
    static const struct {
        const char* kind;
        int64_t (*decode)(const uint8_t*, size_t);
    } kinds[] = {{"trap", fail_by_trap},           {"abort", fail_by_container}, {"crash", fail_by_access},
                 {"stack", fail_by_recursion},     {"hang", fail_by_time},       {"exception", fail_by_exception}};
    for (const auto& k : kinds)
        if (kind == k.kind) {
            t = Target{"self_check", k.decode, no_seeds, nullptr};
            return true;
        }
    return false;
}

} // namespace

const std::vector<Target>& targets() { return table(); }
void add_target(const Target& target) { table().push_back(target); }
void fuzz_fail(const std::string& reason) { throw Failure(reason); }

Bytes read_whole(const std::string& path)
{
    Bytes b;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            b.insert(b.end(), chunk, chunk + got);
        std::fclose(f);
    }
    return b;
}

std::vector<Bytes> read_matching(const std::string& folder, const std::string& pattern)
{
    std::vector<std::string> paths;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "/" + pattern).c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                paths.push_back(folder + "/" + found.cFileName);
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> out;
    for (const std::string& p : paths)
        out.push_back(read_whole(p));
    return out;
}

std::wstring scratch_file(const uint8_t* data, size_t size, const wchar_t* extension)
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + L"marovel_fuzz_" + std::to_wstring(GetCurrentProcessId()) + extension;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (size)
            WriteFile(file, data, DWORD(size), &written, nullptr);
        CloseHandle(file);
    }
    return path;
}

} // namespace fuzz

int main(int argc, char** argv)
{
    using namespace fuzz;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(on_crash);
    std::signal(SIGABRT, on_abort);
    // Room for the crash handler to write the input after a stack overflow.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    Options o;
    if (!parse(argc, argv, o))
        return 64;
    g_current.out = o.out;
    const SeedPlaces places{o.root, o.data};

    std::atomic<bool> stop{false};
    std::thread dog(watchdog, o.time_limit_ms, &stop);

    if (!o.self_check.empty()) {
        Target t;
        if (!self_check_target(o.self_check, t)) {
            std::fprintf(stderr, "fuzz: no self-check named %s (trap, abort, crash, stack, hang, exception)\n",
                         o.self_check.c_str());
            return 64;
        }
        g_current.decoder = t.name;
        Stats stats;
        run_one(t, Bytes{1, 2, 3}, 0, stats);
        stop = true;
        dog.join();
        return stats.failures ? 1 : 0;
    }

    std::printf("%-16s %10s %10s %10s %9s %9s %9s %9s\n", "decoder", "inputs", "rejects", "accepts", "outcomes",
                "slowest", "failures", "seconds");
    uint64_t total_failures = 0;
    bool matched = false;
    for (const Target& t : targets()) {
        if (!o.only.empty() && ("," + o.only + ",").find("," + std::string(t.name) + ",") == std::string::npos)
            continue;
        matched = true;
        g_current.decoder = t.name;
        Stats stats;
        const int64_t began = now_ms();
        if (t.reset)
            t.reset();
        std::vector<Bytes> seeds = t.seeds(places);
        const std::vector<Bytes> kept = read_matching(o.root + "/tests/fuzz/regressions/" + t.name, "*");
        uint64_t index = 0;
        for (const Bytes& b : kept)
            run_one(t, b, index++, stats);
        for (const Bytes& b : seeds)
            run_one(t, b, index++, stats);
        if (seeds.empty())
            seeds.push_back(Bytes{});
        if (!o.replay_only) {
            Rng rng(o.seed ^ name_hash(t.name));
            Bytes input;
            for (uint64_t i = 0; i < o.inputs; ++i) {
                input = seeds[rng.below(seeds.size())];
                mutate(input, seeds[rng.below(seeds.size())], rng);
                run_one(t, input, index++, stats);
                // Long passes say how far they are, for whoever watches the log.
                if ((i + 1) % 50000 == 0)
                    std::fprintf(stderr, "fuzz: %s: %llu inputs, %lld s\n", t.name,
                                 static_cast<unsigned long long>(i + 1),
                                 static_cast<long long>((now_ms() - began) / 1000));
            }
        }
        std::printf("%-16s %10llu %10llu %10llu %9zu %7lldms %9llu %9.1f\n", t.name,
                    static_cast<unsigned long long>(stats.inputs), static_cast<unsigned long long>(stats.rejects),
                    static_cast<unsigned long long>(stats.accepts), stats.outcomes.size(),
                    static_cast<long long>(stats.slowest_ms), static_cast<unsigned long long>(stats.failures),
                    double(now_ms() - began) / 1000.0);
        std::fflush(stdout);
        total_failures += stats.failures;
    }
    stop = true;
    dog.join();
    if (!matched) {
        std::fprintf(stderr, "fuzz: no decoder named %s\n", o.only.c_str());
        return 64;
    }
    return total_failures ? 1 : 0;
}
