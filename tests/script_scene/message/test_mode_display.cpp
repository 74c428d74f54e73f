// The enter cursor's mode animation follows the reading modes: a begin animation of the mode that
// starts, then its loop; a switch from one fast mode to the other plays the new one's begin; both
// off play the shown mode's end, then "STANDARD".
#include "script_scene/message/reading_modes.h"

#include "foundation/files/files_local.h"
#include "foundation/files/folders.h"
#include "graphics/sprite/sprite.h"
#include "graphics/sprite/sprite_writer.h"
#include "script/script_flags.h"
#include "script_scene/scene_host/scene_host.h"
#include "script_scene/system_flags.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Gives the enter cursor a small sprite file of its own, built in a scratch folder, so the tests
// depend on animation names and not on real art.
class ModeDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetScriptFlags();
        scene_host::reset();
        const std::wstring root = marovel::test::scratch_folder(L"mode_display");
        CreateDirectoryW((root + L"\\sprite").c_str(), nullptr);
        SpriteSource s;
        s.signature = "SPX4";
        // The standing animations get one script and the begin and end animations another, which
        // runs out so that the following animation can take over.
        for (const char* name : {"STANDARD", "AUTO", "SKIP"})
            s.animations.push_back({name, "p1"});
        for (const char* name : {"AUTO_BEGIN", "AUTO_END", "SKIP_BEGIN", "SKIP_END"})
            s.animations.push_back({name, "s20 p1-2"});
        const std::vector<uint8_t> bytes = BuildSpriteFile(s);
        FILE* file = _wfopen((root + L"\\sprite\\entercursor.spr").c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        // The program folder has to point at the scratch folder before the cursor is created, or
        // its sprite would be looked for elsewhere.
        files_local::set_program_folder_override(root + L"\\");
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        ResetReadingModes();
        ASSERT_EQ(CreateEnterCursor(), 1);
        // The shown() helper uses the sprite without a null test, so setup stops here when there
        // is none.
        ASSERT_NE(GetEnterCursorSprite(), nullptr) << "the enter cursor's sprite file was not read";
    }
    void TearDown() override
    {
        DestroyEnterCursor();
        files_local::set_program_folder_override(L"");
        ResetScriptFlags();
        scene_host::reset();
    }
    static std::string shown() { return GetEnterCursorSprite()->animation; }
};

} // namespace

TEST_F(ModeDisplay, TheCursorPlaysTheBeginAndEndOfEachMode)
{
    EXPECT_EQ(shown(), "STANDARD");
    struct step_t {
        const char* name;
        int automatic, skipping;
        const char* at_once;
        const char* after;
    };
    // The steps run on one cursor, each starting from the animation the last one left, so their
    // order matters. In the third, the cursor stands in "SKIP" and the flags change to automatic:
    // it goes straight to "AUTO_BEGIN" without playing "SKIP_END".
    const step_t steps[] = {
        {"skipping starts", 0, 1, "SKIP_BEGIN", "SKIP"},
        {"skipping goes on", 0, 1, "SKIP", "SKIP"},
        {"from skip to automatic", 1, 0, "AUTO_BEGIN", "AUTO"},
        {"both off", 0, 0, "AUTO_END", "STANDARD"},
        {"still off", 0, 0, "STANDARD", "STANDARD"},
        {"automatic starts", 1, 0, "AUTO_BEGIN", "AUTO"},
        {"from automatic to skip", 0, 1, "SKIP_BEGIN", "SKIP"},
        {"both off after skipping", 0, 0, "SKIP_END", "STANDARD"},
    };
    for (const step_t& s : steps) {
        SCOPED_TRACE(s.name);
        // Written straight to the flags, so the toggles' own rules do not interfere.
        SystemFlag(kMsgAutoMode) = s.automatic;
        SystemFlag(kMsgSkipFlag) = s.skipping;
        UpdateModeDisplay();
        EXPECT_EQ(shown(), s.at_once);
        // Half a second is enough for a begin or end animation to finish and hand over to the
        // next.
        GetEnterCursorSprite()->Advance(0.5);
        EXPECT_EQ(shown(), s.after);
    }
}
