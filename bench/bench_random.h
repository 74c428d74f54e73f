// The benchmarks' own random numbers, for the data they make up: the Mersenne twister's sequence
// (std::mt19937's numbers, the same from the same seed) through an engine type of their own.
// The benchmark runner shuffles its runs with a std::mt19937 of its library, built apart with its
// own settings; the linker keeps one copy of std::mt19937's code for the whole program, and with
// a copy compiled here beside it the runner's shuffle crashed before its first run. An engine of
// another type is code of its own, so the runner keeps its copy.
#pragma once

#include <random>

namespace bench {

using twister_t = std::mersenne_twister_engine<unsigned long, 32, 624, 397, 31, 0x9908b0dfUL, 11, 0xffffffffUL, 7,
                                               0x9d2c5680UL, 15, 0xefc60000UL, 18, 1812433253UL>;

} // namespace bench
