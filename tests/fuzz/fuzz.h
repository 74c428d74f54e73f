// The fuzz driver's view of one decoder: a name, the decode entry around the game's real loader,
// the seeds it starts from and the reset of the globals the loader touches.
//
// decode() answers a signature of what the input decoded to: below 0 when the decoder refused it,
// otherwise a small number describing the accepted result (record count, size class ...), so the
// driver can count distinct outcomes. A broken property (a round trip that differs, a refused
// input that changed what it was asked to fill) is reported with fuzz_fail, which stops that
// input and keeps it as a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// Where seeds come from: the source tree (fixtures) and the demo data the tools made.
struct SeedPlaces {
    std::string root;  // source tree, forward slashes
    std::string data;  // the x86_64 build's demo folder
};

struct Target {
    const char* name;
    int64_t (*decode)(const uint8_t* data, size_t size);
    std::vector<Bytes> (*seeds)(const SeedPlaces& places);
    void (*reset)();  // may be null
};

// Every decoder the driver knows, in table order.
const std::vector<Target>& targets();
void add_target(const Target& target);

// Stops the current input as a failure with a reason (a property did not hold).
[[noreturn]] void fuzz_fail(const std::string& reason);

// Seed helpers: every file matching a pattern ("*" and "?" in the last component) below a folder,
// and one file.
std::vector<Bytes> read_matching(const std::string& folder, const std::string& pattern);
Bytes read_whole(const std::string& path);

// A scratch file that holds the input for decoders that only read files; the same path each time.
std::wstring scratch_file(const uint8_t* data, size_t size, const wchar_t* extension);

struct Registrar {
    explicit Registrar(const Target& target) { add_target(target); }
};

} // namespace fuzz
