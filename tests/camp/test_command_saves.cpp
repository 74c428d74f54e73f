// The command menu's Save and Return to title while a battle runs: the title answer's yes writes
// the battle's suspend save to the interrupt slot before its notice, Save takes the battle's "*"
// snapshot; both resume at the label the battle kept when it was made, a battle whose saving is
// disabled takes neither, and both clear the battle-changed byte.
#include "battle/system/running_battle.h"
#include "battle/system/script_services.h"
#include "battle/system/system.h"
#include "camp/menus/command_menu.h"
#include "item_menu_support.h"
#include "menus/save/save_image.h"
#include "menus/system_menus.h"
#include "menus/save/save_slots.h"
#include "menus/toplevel/toplevel.h"
#include "script/script_frames.h"
#include "script_scene/system_flags.h"
#include "tests/menus/save/save_fixture.h"

using namespace camp_test;

namespace {

constexpr std::int32_t save_command = 41;
constexpr std::int32_t title_command = 42;

class CommandSaves : public ItemMenuTest, protected save_test::save_folder_t {
protected:
    std::wstring scratch_name() const override { return L"camp_command_saves"; }
    void SetUp() override
    {
        ItemMenuTest::SetUp();
        set_up(test_folder_name("camp_"));
        write_texts(L"btTextSystem", {{0, {{20, {"Suspended battle"}}, {33, {"Back to the title."}}}}});
        InstallBattleSaveHooks();
        tovel::camp::set_return_title_observer([this] { titles.push_back(suspend_written()); });
    }
    void TearDown() override
    {
        // The save menu that Save opened.
        ResetToplevelForTests();
        tovel::battle::end_battle();
        tovel::battle::battle_save_hooks() = {};
        tovel::battle::clear_battle_changed();
        SetSavedScriptLabel("");
        SetSystemFlag(kSaveEnable, 0);
        tovel::camp::set_return_title_observer(nullptr);
        tear_down();
        ItemMenuTest::TearDown();
    }
    // A battle made while the scenario's saved label is "ruins"; the label moves on afterwards.
    tovel::battle::system_t* start_battle(bool saving_disabled)
    {
        SetSavedScriptLabel("ruins");
        tovel::battle::system_t& battle = tovel::battle::begin_battle(false, false);
        SetSavedScriptLabel("later");
        // What the script binding "BTL_DisableSave" sets.
        battle.save_disabled = saving_disabled;
        return &battle;
    }
    // The camp over a command facility listing one command, its io answering as a battle or not.
    std::shared_ptr<tovel::camp::menu_node_t> command_menu(std::int32_t command, bool in_battle)
    {
        auto io = std::make_shared<recording_io_t>();
        io->battle = in_battle;
        return open(std::make_shared<list_facility_t>(std::vector<std::int32_t>{command}), io);
    }
    bool suspend_written() const
    {
        return save_test::exists(SaveSlotFilePath(kInterruptSlot, L".dat"));
    }
    // What the title's return saw: whether the suspend save was on disk by then.
    std::vector<bool> titles;
};

} // namespace

TEST_F(CommandSaves, TheTitleAnswerInABattleWritesTheSuspendSaveFirst)
{
    struct case_t {
        const char* name;
        bool battle;
        bool saving_disabled;
        bool yes;
        bool written;
    } cases[] = {
        {"yes during a battle", true, false, true, true},
        {"no during a battle", true, false, false, false},
        {"yes after BTL_DisableSave", true, true, true, false},
        {"yes without a battle", false, false, true, false},
    };
    for (const auto& c : cases) {
        clear_folder();
        ResetSaveSlots();
        ResetSaveImages();
        titles.clear();
        boxes.clear();
        SetSystemFlag(kSaveEnable, 1);
        if (c.battle) {
            ASSERT_TRUE(start_battle(c.saving_disabled)) << c.name;
        }
        tovel::battle::mark_battle_changed();
        answer_yes = c.yes;
        auto menu = command_menu(title_command, c.battle);
        ASSERT_TRUE(menu) << c.name;
        decide(row_of(*menu, title_command));
        EXPECT_EQ(suspend_written(), c.written) << c.name;
        EXPECT_EQ(titles, c.yes ? std::vector<bool>{c.written} : std::vector<bool>{})
            << c.name << ": the title follows the notice, after the save";
        EXPECT_EQ(tovel::battle::battle_changed(), !c.yes) << c.name;
        if (c.written) {
            RescanSaveSlots(true);
            const SaveSlotInfo& slot = GetSaveSlotInfo(kInterruptSlot);
            EXPECT_TRUE(slot.valid) << c.name;
            EXPECT_EQ(SaveHeaderLabel(slot.header), "ruins") << c.name << ": the label the battle kept";
            EXPECT_EQ(SaveHeaderCaption(slot.header), L"Suspended battle") << c.name;
        }
        tovel::camp::release_camp();
        tovel::battle::end_battle();
    }
}

TEST_F(CommandSaves, SaveInABattleTakesTheSnapshotAtTheKeptLabel)
{
    struct case_t {
        const char* name;
        bool battle;
        bool saving_disabled;
        bool saving_allowed;
        bool snapshot;
        const char* label;
    } cases[] = {
        {"a battle, saving allowed", true, false, true, true, "ruins"},
        {"a battle, saving not allowed: no caption, no label", true, false, false, true, ""},
        {"a battle after BTL_DisableSave", true, true, true, false, ""},
        {"no battle, saving allowed: no caption, no label", false, false, true, true, ""},
        {"no battle, saving not allowed", false, false, false, false, ""},
    };
    for (const auto& c : cases) {
        ResetSaveImages();
        SetSystemFlag(kSaveEnable, c.saving_allowed ? 1 : 0);
        if (c.battle) {
            ASSERT_TRUE(start_battle(c.saving_disabled)) << c.name;
        }
        tovel::battle::mark_battle_changed();
        auto menu = command_menu(save_command, c.battle);
        ASSERT_TRUE(menu) << c.name;
        decide(row_of(*menu, save_command));
        const SaveImage& image = GetSaveImage(0);
        EXPECT_EQ(!image.data.empty(), c.snapshot) << c.name;
        EXPECT_EQ(SaveHeaderLabel(image.header), c.label) << c.name;
        EXPECT_FALSE(tovel::battle::battle_changed()) << c.name;
        EXPECT_TRUE(is_save_load_menu_open()) << c.name << ": the save menu opens after the snapshot";
        ResetToplevelForTests();
        tovel::camp::release_camp();
        tovel::battle::end_battle();
    }
}
