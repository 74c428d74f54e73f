// Weighted id lists: the candidates of the drop tables, the deliverables of btParam and the
// weighted choices of the tuning table. total is the sum of the weights of the entries.
#pragma once

#include <cstdint>
#include <vector>

namespace tovel::data {

struct weighted_id_t {
    double weight;
    int32_t id;
};

struct weighted_id_list_t {
    std::vector<weighted_id_t> entries;
    double total = 0.0;

    void add(double weight, int32_t id)
    {
        entries.push_back({weight, id});
        total += weight;
    }
};

} // namespace tovel::data
