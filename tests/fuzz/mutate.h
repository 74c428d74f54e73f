// Structure-aware mutations of a decoder input: bit flips, truncation and extension, length and
// count fields set to boundary values or to their neighbours' values, duplicated and deleted
// blocks, and splices of two seeds. Deterministic for a given generator state.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

class Rng {
public:
    explicit Rng(uint64_t seed);
    uint64_t next();
    // 0 .. bound-1 (bound 0 gives 0).
    uint64_t below(uint64_t bound);

private:
    uint64_t s_[4];
};

// Applies one to four mutations to input; other is a second seed for splicing.
void mutate(std::vector<uint8_t>& input, const std::vector<uint8_t>& other, Rng& rng);

} // namespace fuzz
