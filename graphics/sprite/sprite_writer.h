// Builds sprite animation files from plain descriptions: used by the sprite packing tool and by
// the tests that need files of every signature.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SpriteSourcePart {
    uint16_t texture = 0, frame = 0;
    int16_t x = 0, y = 0, width = 0, height = 0, offset_x = 0, offset_y = 0;
};

struct SpriteSourceTransform {
    uint16_t frame = 0, position = 0;
    float rotation[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
};

struct SpriteSource {
    std::string signature = "SPA2";  // one of the eight accepted, or any four bytes for tests
    std::vector<std::pair<std::string, int32_t>> textures;  // name, blend kind
    std::vector<std::vector<int32_t>> point_lists;          // version 3 writes the first two values
    std::vector<SpriteSourcePart> parts;
    std::vector<SpriteSourceTransform> transforms;          // version 5 only
    std::vector<std::pair<std::string, std::string>> animations;  // name, text
};

// The file image; versions below 5 lay the sections out one after another, version 5 through
// its section table. Texts follow the records.
std::vector<uint8_t> BuildSpriteFile(const SpriteSource& source);
