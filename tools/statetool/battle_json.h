// The running battle a save carries (the chunk's "battle" member) as statetool JSON: the
// snapshot's members by key (in key order), arrays and nested objects as JSON, integers as
// numbers, binaries as {"bytes": N, "hex": "..."}.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace statetool {

// Null JSON when the bytes do not decode to an object.
nlohmann::ordered_json battle_json(const std::vector<uint8_t>& snapshot);

} // namespace statetool
