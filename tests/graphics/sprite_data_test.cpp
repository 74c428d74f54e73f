// The sprite-data cache: sharing by name, references, failed loads and animation names. Files
// here name no textures, so no device is needed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/files/folders.h"
#include "graphics/sprite/sprite_data.h"
#include "graphics/sprite/sprite_writer.h"
#include "tests/support/test_paths.h"

namespace {

// Writes small sprite files into scratch folders, loads them with SpriteData::AcquireFile and
// watches the cache shared by the process. Acquiring the same path again returns the same object
// with a higher refcount, and the last Release takes it out of the cache. The tests compare the
// cache count with its value beforehand, so entries left by others do not matter. Sound cues are
// loaded while the file is acquired, so the hooks must be set before that.
std::wstring write_file(const std::wstring& folder, const wchar_t* name, const std::vector<uint8_t>& bytes)
{
    const std::wstring path = folder + L"\\" + name;
    FILE* file = _wfopen(path.c_str(), L"wb");
    EXPECT_NE(file, nullptr);
    // EXPECT_NE records a failure but carries on, so the null check is still needed before
    // writing.
    if (file != nullptr) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    return path;
}

SpriteSource textureless()
{
    SpriteSource s;
    s.signature = "SPX4";
    // Two names differ only in case, to show which one a search finds, and the third text does not
    // compile because of its question mark.
    s.animations = {{"Walk", "p1-3"}, {"walk", "p9"}, {"bad", "p1 ?"}};
    return s;
}

} // namespace

TEST(SpriteData, SameFileIsSharedAndFreedWithItsLastReference)
{
    const std::wstring folder = marovel::test::scratch_folder(L"sprite_data_share");
    const std::wstring path = write_file(folder, L"a.spr", BuildSpriteFile(textureless()));
    const std::size_t before = SpriteDataCacheCount();
    SpriteData* first = SpriteData::AcquireFile(path.c_str(), 1);
    ASSERT_NE(first, nullptr);
    SpriteData* second = SpriteData::AcquireFile(path.c_str(), 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refcount, 2);
    EXPECT_EQ(SpriteDataCacheCount(), before + 1);
    EXPECT_TRUE(first->spx);
    // Case is ignored and the first match wins, so the answer is 0 although entry 1 is spelled in
    // lower case.
    EXPECT_EQ(first->FindAnimation("WALK", -1), 0);
    // A length of 4 compares only "walk"; -1 takes the whole name.
    EXPECT_EQ(first->FindAnimation("walkabout", 4), 0);
    EXPECT_EQ(first->FindAnimation("bad", -1), 2);
    EXPECT_EQ(first->FindAnimation("run", -1), -1);
    // An animation whose text fails to compile keeps its place and name but has no frames, so the
    // file still loads.
    EXPECT_EQ(first->animations[2].frame_count, 0u);
    first->Release();
    // The refcount fell from 2 to 1, so the entry must still be there.
    EXPECT_EQ(SpriteDataCacheCount(), before + 1);
    second->Release();
    EXPECT_EQ(SpriteDataCacheCount(), before);
}

TEST(SpriteData, BadOrMissingFileFailsAndLeavesNothingCached)
{
    const std::wstring folder = marovel::test::scratch_folder(L"sprite_data_bad");
    SpriteSource bad = textureless();
    bad.signature = "SPX2";
    const std::wstring path = write_file(folder, L"bad.spr", BuildSpriteFile(bad));
    std::vector<uint8_t> cut = BuildSpriteFile(textureless());
    // The file is now three bytes shorter than its own records call for.
    cut.resize(cut.size() - 3);
    const std::wstring cut_path = write_file(folder, L"cut.spr", cut);
    const std::size_t before = SpriteDataCacheCount();
    EXPECT_EQ(SpriteData::AcquireFile(path.c_str(), 1), nullptr);
    EXPECT_EQ(SpriteData::AcquireFile(cut_path.c_str(), 1), nullptr);
    EXPECT_EQ(SpriteData::AcquireFile((folder + L"\\none.spr").c_str(), 1), nullptr);
    EXPECT_EQ(SpriteDataCacheCount(), before);
}

TEST(SpriteData, SoundCuesLoadThroughTheHooksUpToSixtyFour)
{
    static int loads = 0;
    static int releases = 0;
    static unsigned flags_seen = 0;
    // Static initialisers run once per process, so the counters are reset by hand in case the test
    // is repeated.
    loads = releases = 0;
    flags_seen = 0;
    SpriteSoundHooks hooks;
    hooks.load = [](const wchar_t* p, unsigned flags) -> void* {
        flags_seen |= flags;
        if (std::wstring(p).find(L"missing") != std::wstring::npos)
            return nullptr;
        // Counting before the cast makes the first handle 1, since a null handle would mean a
        // failed load.
        return reinterpret_cast<void*>(static_cast<intptr_t>(++loads));
    };
    hooks.release = [](void*) { ++releases; };
    SetSpriteSoundHooks(&hooks);
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");

    SpriteSource s = textureless();
    // The text holds 72 cues that can load and one that cannot. The failed one uses no slot, and
    // once the table is full the load hook is not called again.
    std::string many = "p1 (step) (missing) (step)";
    for (int i = 0; i < 70; ++i)
        many += " (x)";
    s.animations = {{"a", many}};
    const std::wstring folder = marovel::test::scratch_folder(L"sprite_data_sound");
    const std::wstring path = write_file(folder, L"s.spr", BuildSpriteFile(s));
    SpriteData* data = SpriteData::AcquireFile(path.c_str(), 1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->sound_count, kSpriteMaxSounds);
    EXPECT_EQ(loads, kSpriteMaxSounds);
    EXPECT_EQ(flags_seen, 0x88u);
    data->Release();
    // Each loaded handle is given back when the last reference goes.
    EXPECT_EQ(releases, kSpriteMaxSounds);
    SetSpriteSoundHooks(nullptr);
}
