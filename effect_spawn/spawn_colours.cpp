// Variant and element colour tables.
#include "effect_spawn/spawn_colours.h"

namespace effect_spawn {

namespace {

using ColourSet = std::uint32_t[7][4];

// Rows 1..6 by element, row 0 the default.
constexpr ColourSet kSetA = {{0x8C6464C8u, 0xC86464C8u, 0xB43232C8u, 0xC86464C8u},
                             {0xB4C83232u, 0xFFC83232u, 0xA0C85032u, 0xF0C83232u},
                             {0xB43232C8u, 0xFF3232C8u, 0xA06464C8u, 0xF03232C8u},
                             {0x7864F064u, 0xC864F064u, 0x8C32C832u, 0xF064F064u},
                             {0x64969632u, 0xC8969632u, 0x8CC86432u, 0xF0969632u},
                             {0xA0643296u, 0xF0643296u, 0x8CC86496u, 0xF0643296u},
                             {0x6EC86432u, 0xDCC86432u, 0x8C502814u, 0xF0502814u}};
// Rows 1 to 6 differ from set A in the top byte alone, for example 0xDCC85032 against 0xA0C85032
// in row 1. The default row differs in its colours as well.
constexpr ColourSet kSetB = {{0x8CC86432u, 0xC8C86432u, 0xDCC85032u, 0xF0C85032u},
                             {0xB4C83232u, 0xFFC83232u, 0xDCC85032u, 0xF0C83232u},
                             {0xB43232C8u, 0xFF3232C8u, 0xC86464C8u, 0xF03232C8u},
                             {0x7864F064u, 0xC864F064u, 0xC832C832u, 0xF064F064u},
                             {0x64969632u, 0xC8969632u, 0xC8C86432u, 0xF0969632u},
                             {0xA0643296u, 0xDC643296u, 0xDCC86496u, 0xF0643296u},
                             {0x6EC86432u, 0xDCC86432u, 0x8C502814u, 0xF0502814u}};
// Set B with a lower top byte in the second column; row 6 also has a higher one in the third, and
// the default row takes another second colour.
constexpr ColourSet kSetC = {{0x8CC86432u, 0x506464C8u, 0xDCC85032u, 0xF0C85032u},
                             {0xB4C83232u, 0x78C83232u, 0xDCC85032u, 0xF0C83232u},
                             {0xB43232C8u, 0x783232C8u, 0xC86464C8u, 0xF03232C8u},
                             {0x7864F064u, 0x5A64F064u, 0xC832C832u, 0xF064F064u},
                             {0x64969632u, 0x5A969632u, 0xC8C86432u, 0xF0969632u},
                             {0xA0643296u, 0x6E643296u, 0xDCC86496u, 0xF0643296u},
                             {0x6EC86432u, 0x64C86432u, 0xDC502814u, 0xF0502814u}};
// pick indexes rows 0 to 6, so a change to the row count must go together with its range test.
static_assert(sizeof kSetA / sizeof kSetA[0] == 7 && sizeof kSetB / sizeof kSetB[0] == 7 &&
              sizeof kSetC / sizeof kSetC[0] == 7);

void pick(const ColourSet& set, int element, std::uint32_t* c1, std::uint32_t* c2, std::uint32_t* c3,
          std::uint32_t* c4)
{
    // Element 6 takes the last row, while 0, 7 and -1 all fall back to row 0, so the index cannot
    // leave the set.
    const std::uint32_t* row = set[element >= 1 && element <= 6 ? element : 0];
    std::uint32_t* out[4] = {c1, c2, c3, c4};
    // A caller that needs fewer than four colours passes null for the others, and those are
    // skipped.
    for (int i = 0; i < 4; ++i)
        if (out[i])
            *out[i] = row[i];
}

} // namespace

std::uint32_t VariantColor(std::int32_t variant, std::uint32_t recipeColour)
{
    static constexpr std::uint32_t kVariants[] = {0x64C85050u, 0x646464C8u, 0x64C86432u,
                                                  0x64969632u, 0x5064FA14u, 0x78643296u};
    // Keeps the table in step with the range test below, which lets through 1 to 6.
    static_assert(sizeof kVariants / sizeof kVariants[0] == 6);
    // Variants count from 1 and the array from 0: variant 3 reads kVariants[2], 0x64C86432, while
    // 0 or 7 returns recipeColour unchanged.
    return variant >= 1 && variant <= 6 ? kVariants[variant - 1] : recipeColour;
}

void GetElementColorsA(int element, std::uint32_t* c1, std::uint32_t* c2, std::uint32_t* c3, std::uint32_t* c4)
{
    pick(kSetA, element, c1, c2, c3, c4);
}

void GetElementColorsB(int element, std::uint32_t* c1, std::uint32_t* c2, std::uint32_t* c3, std::uint32_t* c4)
{
    pick(kSetB, element, c1, c2, c3, c4);
}

void GetElementColorsC(int element, std::uint32_t* c1, std::uint32_t* c2, std::uint32_t* c3, std::uint32_t* c4)
{
    pick(kSetC, element, c1, c2, c3, c4);
}

} // namespace effect_spawn
