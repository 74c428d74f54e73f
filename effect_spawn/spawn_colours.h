// The colour tables the recipes pick from: the variant colours of a request's `variant`, and the
// three element colour sets of the element-coloured hits. Private to effect_spawn.
#pragma once

#include <cstdint>

namespace effect_spawn {

// Variant 1..6 to its colour; any other value keeps the recipe's own.
std::uint32_t VariantColor(std::int32_t variant, std::uint32_t recipeColour);

// The four colours of element index 1..6 in set A, B or C (any other index: the default row).
// Each out-pointer may be null.
void GetElementColorsA(int element, std::uint32_t* c1, std::uint32_t* c2, std::uint32_t* c3, std::uint32_t* c4);
void GetElementColorsB(int element, std::uint32_t* c1, std::uint32_t* c2, std::uint32_t* c3, std::uint32_t* c4);
void GetElementColorsC(int element, std::uint32_t* c1, std::uint32_t* c2, std::uint32_t* c3, std::uint32_t* c4);

} // namespace effect_spawn
