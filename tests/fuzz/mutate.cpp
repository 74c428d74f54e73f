#include "tests/fuzz/mutate.h"

#include <algorithm>
#include <cstring>

namespace fuzz {

namespace {

uint64_t splitmix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// Inputs stay below this size so one mutation cannot make the run crawl.
constexpr size_t kMaxInput = 1u << 20;

constexpr uint32_t kInteresting32[] = {0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFu, 0x10000u, 0x100u, 0xFFu, 0x7Fu, 0x80u};
constexpr uint16_t kInteresting16[] = {0, 1, 0xFFFF, 0x7FFF, 0x8000, 0xFF, 0x100};
constexpr uint8_t kInteresting8[] = {0, 1, 0xFF, 0x7F, 0x80, 0x20, 0x2F};

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void mutate_once(std::vector<uint8_t>& in, const std::vector<uint8_t>& other, Rng& rng)
{
    const size_t n = in.size();
    switch (rng.below(12)) {
    case 0: // bit flips
        if (n)
            for (uint64_t k = 1 + rng.below(4); k > 0; --k)
                in[rng.below(n)] ^= uint8_t(1u << rng.below(8));
        break;
    case 1: // a byte set to a boundary value
        if (n)
            in[rng.below(n)] = kInteresting8[rng.below(std::size(kInteresting8))];
        break;
    case 2: // a 32-bit field (aligned more often than not) set to a boundary value
        if (n >= 4) {
            size_t at = rng.below(n - 3);
            if (rng.below(4))
                at &= ~size_t(3);
            uint32_t v = kInteresting32[rng.below(std::size(kInteresting32))];
            if (rng.below(3) == 0)
                v = uint32_t(n + rng.below(3)) - 1; // the size of the input, or one off it
            put32(in, at, v);
        }
        break;
    case 3: // a 16-bit field set to a boundary value
        if (n >= 2) {
            const size_t at = rng.below(n - 1);
            const uint16_t v = kInteresting16[rng.below(std::size(kInteresting16))];
            std::memcpy(in.data() + at, &v, 2);
        }
        break;
    case 4: // a 32-bit field takes the value of the next field, or that plus or minus one
        if (n >= 8) {
            const size_t at = rng.below(n - 7) & ~size_t(3);
            put32(in, at, get32(in, at + 4) + uint32_t(rng.below(3)) - 1u);
        }
        break;
    case 5: // truncation
        if (n)
            in.resize(rng.below(n));
        break;
    case 6: { // extension with zeros or random bytes
        const size_t extra = 1 + rng.below(64);
        const bool zeros = rng.below(2) == 0;
        for (size_t i = 0; i < extra && in.size() < kMaxInput; ++i)
            in.push_back(zeros ? 0 : uint8_t(rng.next()));
        break;
    }
    case 7: // a block duplicated in place
        if (n) {
            const size_t at = rng.below(n);
            const size_t len = std::min<size_t>(1 + rng.below(64), n - at);
            if (n + len <= kMaxInput) {
                std::vector<uint8_t> block(in.begin() + long(at), in.begin() + long(at + len));
                in.insert(in.begin() + long(at), block.begin(), block.end());
            }
        }
        break;
    case 8: // a block deleted
        if (n) {
            const size_t at = rng.below(n);
            const size_t len = std::min<size_t>(1 + rng.below(64), n - at);
            in.erase(in.begin() + long(at), in.begin() + long(at + len));
        }
        break;
    case 9: // a block copied over another place of the same input
        if (n >= 2) {
            const size_t from = rng.below(n), to = rng.below(n);
            const size_t len = std::min<size_t>({1 + rng.below(32), n - from, n - to});
            std::memmove(in.data() + to, in.data() + from, len);
        }
        break;
    case 10: // splice: a prefix of this input and a suffix of the other seed
        if (!other.empty()) {
            const size_t keep = rng.below(n + 1);
            const size_t from = rng.below(other.size());
            in.resize(keep);
            const size_t len = std::min(other.size() - from, kMaxInput - keep);
            in.insert(in.end(), other.begin() + long(from), other.begin() + long(from + len));
        }
        break;
    default: // random bytes over a short run
        if (n) {
            const size_t at = rng.below(n);
            const size_t len = std::min<size_t>(1 + rng.below(8), n - at);
            for (size_t i = 0; i < len; ++i)
                in[at + i] = uint8_t(rng.next());
        }
        break;
    }
}

} // namespace

Rng::Rng(uint64_t seed)
{
    for (uint64_t& s : s_)
        s = splitmix(seed);
}

uint64_t Rng::next()
{
    const uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

uint64_t Rng::below(uint64_t bound) { return bound ? next() % bound : 0; }

void mutate(std::vector<uint8_t>& input, const std::vector<uint8_t>& other, Rng& rng)
{
    for (uint64_t k = 1 + rng.below(4); k > 0; --k)
        mutate_once(input, other, rng);
}

} // namespace fuzz
