// A sprite made on the spot for the scene tests: a file with the named animations and no
// textures (nothing draws), loaded and advanced by its owner.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_writer.h"
#include "tests/support/test_paths.h"

inline ISprite* MakeTestSprite(const std::wstring& folder,
                               const std::vector<std::pair<std::string, std::string>>& animations)
{
    SpriteSource s;
    s.animations = animations;
    const std::vector<uint8_t> bytes = BuildSpriteFile(s);
    const std::wstring path = marovel::test::scratch_folder(folder) + L"\\sprite.spr";
    FILE* file = _wfopen(path.c_str(), L"wb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return nullptr;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    auto* sprite = new ISprite;
    EXPECT_EQ(sprite->LoadFile(path.c_str(), 1), 1);
    sprite->manual_update = 1;
    return sprite;
}
