// The save, load, restart and quit steps with the real save files: Quick Save overwrites the quick
// slot without a question or a notice, an occupied slot asks and a cancelled question changes
// nothing, loads ask and a refused slot shows its notice and changes nothing, restart and quit ask
// once and act only on Yes; texts used as formats are checked.
#include "menus/save/save_slots.h"
#include "menus/system_menus.h"
#include "menus/toplevel/save_steps.h"
#include "tests/menus/save/save_fixture.h"
#include "tests/menus/toplevel/toplevel_fixture.h"

#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using save_test::exists;
using save_test::read_bytes;
using toplevel_test::g_keys;
using toplevel_test::g_sounds;

// The fixture writes save files into a folder named after the running test and replaces the host's
// hooks and the script's voice table with recorders. SaveGame captures the script state and a
// title, and the slot steps then write that capture to a file, so a test changes Alpha or the
// title between the two to tell old data from new. Questions and notices are menus that `rows()`
// reads and `answer()` closes with a key. Results come back through callbacks, recorded voices and
// sounds, or messages posted to the window.
int g_restarts = 0;

class SaveSteps : public toplevel_test::ToplevelTest {
protected:
    void SetUp() override
    {
        ToplevelTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Each test gets its own folder, so files left by one test can't fill a slot another
        // expects to be empty. The name is widened character by character, which is enough for the
        // plain ASCII of test names.
        RegisterDataFolders((L"marovel_4_tests\\steps_" + std::wstring(info->name(), info->name() + strlen(info->name()))).c_str());
        folder_ = SaveFileNumberPath(1);
        // Cuts the file name off but keeps the trailing backslash, because `clear_folder()`
        // appends names and the `*` pattern directly.
        folder_.resize(folder_.rfind(L'\\') + 1);
        clear_folder();
        // CreateDirectoryW makes only the last folder of a path, so the base must exist before the
        // folder inside it.
        CreateDirectoryW(GetWriteBaseFolder(1).c_str(), nullptr);
        CreateDirectoryW(folder_.c_str(), nullptr);
        ResetSaveImages();
        ResetSaveSlots();
        // The first clock stands still, while the second returns a value one higher at each call,
        // so no two reads of it are equal.
        SetSaveClockForTests([] { return 1000.0; }, [] { return g_file_time++; });
        g_restarts = 0;
        // Starts from the host that the base fixture installed and replaces one hook, so the other
        // hooks stay as they were.
        toplevel_host_t host = toplevel_host();
        host.restart_script = [] { ++g_restarts; };
        InstallToplevelHost(host);
        // Every voice the steps ask for is written down; none plays.
        lua("heard = {} system_voice = setmetatable({}, { __index = function(t, name)"
            " return function() heard[#heard + 1] = name return false end end })");
        // Alpha is 1 in the state captured here. A slot written later holds that 1 even if the
        // test has changed the variable since, and a load brings it back.
        Script::SetVar("Alpha", 1);
        ASSERT_EQ(SaveGame(L"Chapter one", "here", false, false, 0), 0);
    }
    void TearDown() override
    {
        clear_folder();
        ResetSaveSlots();
        ResetSaveImages();
        SetWriteSubfolder(1, L"");
        ToplevelTest::TearDown();
    }
    // Deletes the files but keeps the folder itself. It returns quietly if the folder isn't there
    // yet, as on a first run.
    void clear_folder()
    {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder_ + L"*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                // DeleteFileW fails on a read-only file, so the attributes are reset first.
                SetFileAttributesW((folder_ + found.cFileName).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW((folder_ + found.cFileName).c_str());
            }
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    // Returns the voices asked for since the last call and empties the list, so a bare call also
    // serves to drop what came before. The loop stops at the first nil and pops each value, which
    // leaves the Lua stack as it was.
    std::vector<std::string> heard()
    {
        std::vector<std::string> out;
        lua_State* L = state();
        lua_getglobal(L, "heard");
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            out.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        lua("heard = {}");
        return out;
    }
    // Answers the front message box with a key (after a first frame that sees the key up).
    void answer(int vk)
    {
        step();
        tap(vk);
    }
    std::wstring slot_file(int slot) { return SaveSlotFilePath(slot, L".dat"); }

    // Static and not reset in SetUp, so it keeps rising from one test to the next.
    static inline std::uint64_t g_file_time = 130000000000000000ull;
    std::wstring folder_;
};

TEST_F(SaveSteps, QuickSaveOverwritesTheQuickSlotWithoutAQuestionOrANotice)
{
    // Slot commands are the base id plus the slot, so the base alone is slot 0. The result is
    // false although the save succeeds; the quick load below gets true where a question opens.
    EXPECT_FALSE(handle_slot_command(kSaveIdBase, -1, -1));
    EXPECT_TRUE(exists(slot_file(0)));
    EXPECT_EQ(ToplevelMenuCount(), 0) << "no question, no notice";
    EXPECT_EQ(heard(), (std::vector<std::string>{"pre_save_no_ask", "post_save"}));
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se001"})) << "post_save's fallback";
    Script::SetVar("Alpha", 2);
    // Captures a new state, so the second write must leave different bytes in the file.
    ASSERT_EQ(SaveGame(L"Chapter two", "there", false, false, 0), 0);
    const std::vector<std::uint8_t> before = read_bytes(slot_file(0));
    handle_slot_command(kSaveIdBase, -1, -1);
    EXPECT_NE(read_bytes(slot_file(0)), before) << "overwritten at once";
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(SaveSteps, AnOccupiedSlotAsksAndNoChangesNothing)
{
    ASSERT_EQ(SaveGameData(kSaveIdBase + 4, true), 0);
    const std::vector<std::uint8_t> before = read_bytes(slot_file(4));
    Script::SetVar("Alpha", 5);
    ASSERT_EQ(SaveGame(L"Later", "there", false, false, 0), 0);
    // Drops the voices and sounds of the preparation, so the checks below see only what
    // SaveAndNotify causes.
    heard();
    g_sounds.clear();
    std::vector<std::int32_t> results;
    SaveAndNotify(4, 0, 0, 0, 0, 0, [&](std::int32_t r) { results.push_back(r); });
    ASSERT_EQ(ToplevelMenuCount(), 1);
    const std::vector<std::wstring> question = rows();
    ASSERT_GE(question.size(), 4u);
    // The first row shows the title about to be saved, the third the one already in the file.
    // Slots count from 0 but are shown from 1 with three digits, so slot 4 reads 005.
    EXPECT_EQ(question[0], L"\"Later\"");
    EXPECT_EQ(question[2], L"005 \"Chapter one\"");
    EXPECT_EQ(heard(), (std::vector<std::string>{"pre_save"}));
    answer('N');
    // The callback gets -1 for a cancelled question and 0 for a finished save. The results pile up
    // over both halves of the test, hence {-1, 0} after Yes.
    EXPECT_EQ(results, (std::vector<std::int32_t>{-1}));
    EXPECT_EQ(read_bytes(slot_file(4)), before);
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se001", L"se002"})) << "one cancel sound (the box is silent)";
    EXPECT_EQ(ToplevelMenuCount(), 0);

    SaveAndNotify(4, 0, 0, 0, 0, 0, [&](std::int32_t r) { results.push_back(r); });
    answer('Y');
    EXPECT_EQ(results, (std::vector<std::int32_t>{-1, 0}));
    EXPECT_NE(read_bytes(slot_file(4)), before);
    ASSERT_EQ(ToplevelMenuCount(), 1) << "the done notice";
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Game data has been saved."}));
}

TEST_F(SaveSteps, AnEmptyOrAutoSlotSavesAtOnce)
{
    // Both slots are empty, as SetUp cleared the folder.
    for (int slot : {7, 103}) {
        heard();
        // 99 is no expected result, so the check fails if the callback doesn't run before
        // SaveAndNotify returns.
        std::int32_t result = 99;
        SaveAndNotify(slot, 0, 0, 0, -1, 0, [&](std::int32_t r) { result = r; });
        EXPECT_EQ(result, 0) << slot;
        EXPECT_EQ(heard(), (std::vector<std::string>{"pre_save_no_ask", "post_save"})) << slot;
        EXPECT_TRUE(exists(slot_file(slot))) << slot;
        EXPECT_EQ(ToplevelMenuCount(), 0) << slot;
    }
}

TEST_F(SaveSteps, QuickLoadAsksThenLoads)
{
    ASSERT_EQ(SaveGameData(kSaveIdBase, true), 0);
    // The file holds Alpha as 1 and the live value becomes 9, so the checks can tell whether the
    // load has happened.
    Script::SetVar("Alpha", 9);
    heard();
    EXPECT_TRUE(handle_slot_command(kLoadIdBase, 1, 0));
    ASSERT_EQ(ToplevelMenuCount(), 1);
    EXPECT_EQ(rows()[0], L"001 \"Chapter one\"");
    EXPECT_EQ(heard(), (std::vector<std::string>{"pre_load"}));
    EXPECT_EQ(Script::GetVar("Alpha"), 9) << "nothing changes before the answer";
    answer('Y');
    EXPECT_EQ(Script::GetVar("Alpha"), 1);
    EXPECT_EQ(ToplevelMenuCount(), 0) << "notify 0: no notice";
}

TEST_F(SaveSteps, ARefusedSlotShowsItsNoticeAndChangesNothing)
{
    ASSERT_TRUE(save_test::write_bytes(slot_file(2), {'Z', 'F', 1, 0, 9, 9, 9, 9}));
    Script::SetVar("Alpha", 9);
    const std::vector<std::uint8_t> before = read_bytes(slot_file(2));
    std::int32_t result = 99;
    // With -1 as the fourth argument no question comes first: the callback already has its result,
    // 1 for a failure, when the call returns. The 1 after it lets the notice appear.
    LoadAndNotify(2, 0, 0, -1, 1, 0, [&](std::int32_t r) { result = r; }, load_and_notify_t{});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Script::GetVar("Alpha"), 9);
    EXPECT_EQ(read_bytes(slot_file(2)), before);
    ASSERT_EQ(ToplevelMenuCount(), 1);
    EXPECT_EQ(rows(), (std::vector<std::wstring>{L"Failed to load game data."}));
    toplevel_menus().front()->grid()->FireSelect(true, nullptr, false);
    EXPECT_EQ(ToplevelMenuCount(), 0);
    EXPECT_FALSE(posted(WM_COMMAND)) << "play goes on: no return to the title";
}

TEST_F(SaveSteps, AutosaveAndInterruptSlotsAskUnlessNoAsk)
{
    // Setting no_ask silences the question for slot 104 but not for the quick slot 0. Slot 110
    // asks and 111 doesn't, although both leave no_ask at 0.
    struct case_t {
        int slot;
        std::uint8_t no_ask;
        bool asks;
    } cases[] = {{0, 1, true}, {104, 0, true}, {104, 1, false}, {110, 0, true}, {111, 0, false}};
    for (const case_t& c : cases) {
        LoadAndNotify(c.slot, 0, 0, 0, 0, 0, nullptr, load_and_notify_t{65001, c.no_ask});
        // A notice is also one open menu but has a single row, so the row count tells a question
        // from it. The menu count is tested first, so `rows()` isn't read when nothing is open.
        EXPECT_EQ(ToplevelMenuCount() == 1 && rows().size() > 2, c.asks) << c.slot;
        close_all_toplevel_menus();
    }
}

TEST_F(SaveSteps, AnUnknownSlotCommandIsRefused)
{
    g_sounds.clear();
    EXPECT_FALSE(handle_slot_command(40600, 0, 0));
    EXPECT_FALSE(handle_slot_command(40199, 0, 0));
    EXPECT_EQ(g_sounds, (std::vector<std::wstring>{L"se003", L"se003"}));
    EXPECT_EQ(ToplevelMenuCount(), 0);
}

TEST_F(SaveSteps, TheQuitQuestionOpensOnceAndOnlyYesLeaves)
{
    pre_quit();
    pre_quit();
    EXPECT_EQ(ToplevelMenuCount(), 1) << "asking while the question shows opens no second one";
    EXPECT_TRUE(is_end_messagebox_open());
    answer('N');
    EXPECT_EQ(ToplevelMenuCount(), 0);
    EXPECT_FALSE(posted(kToplevelLeaveMessage)) << "N keeps playing";
    // After No the question can be opened again, so the guard against a second one lasts only
    // while the first shows.
    pre_quit();
    answer('Y');
    EXPECT_TRUE(posted(kToplevelLeaveMessage));
    EXPECT_FALSE(posted(kToplevelWaitMessage)) << "no voice played: leave at once";
}

TEST_F(SaveSteps, AQuitVoiceMakesTheWindowWaitForIt)
{
    // Replaces the whole recording table. A true result means a voice is playing, where the
    // fixture's stub returns false and so lets the window leave without waiting.
    lua("system_voice = { post_quit = function() return true end }");
    toplevel_host_t host = toplevel_host();
    host.voice_time_left = [] { return 1.25; };
    host.windowed = [] { return false; };
    InstallToplevelHost(host);
    pre_quit();
    answer('Y');
    MSG wait{};
    ASSERT_TRUE(posted(kToplevelWaitMessage, &wait));
    // The time left is passed on times 1000: 1.25 becomes 1250.
    EXPECT_EQ(wait.wParam, 1250u);
    EXPECT_EQ(wait.lParam, 1);
    EXPECT_TRUE(posted(kToplevelLeaveMessage));
}

TEST_F(SaveSteps, ReturnToTitleRestartsOnYesAndMarksTheLayer)
{
    static int closed_flag = -1;
    // The initialiser of a static runs only once, so a repeated run needs this reset. As -1 is
    // neither flag value, the later checks also prove that the listener was called.
    closed_flag = -1;
    auto listener = [](bool opened, std::uint8_t flag, void*) {
        if (!opened)
            closed_flag = flag;
    };
    add_toplevel_listener(listener, nullptr);
    pre_restart();
    EXPECT_EQ(rows()[0], L"Are you sure you want to return to the title screen?");
    answer('N');
    EXPECT_EQ(g_restarts, 0);
    EXPECT_EQ(closed_flag, 0);
    pre_restart();
    answer('Y');
    EXPECT_EQ(g_restarts, 1);
    EXPECT_EQ(closed_flag, 1) << "the game state was replaced";
    EXPECT_EQ(ToplevelMenuCount(), 0);
    // The listener must go with the same function and pointer it was added with, or it would stay
    // registered for later tests.
    remove_toplevel_listener(listener, nullptr);
}

TEST(FormatChecked, ATextWithOtherConversionsFallsBackToTheEnglishText)
{
    // The string "sds" gives the conversions a format must have, in order: text, number, text. A
    // `%%` doesn't count, and flags and widths are allowed, so `%-5s|%3d|%s` pads to "Game |
    // 7|Slot". Any mismatch uses the English text.
    const format_arg_t args[] = {{L"Game", 0, true}, {L"", 7, false}, {L"Slot", 0, true}};
    const wchar_t* english = L"\"%s\" %03d \"%s\"";
    struct case_t {
        const wchar_t* format;
        std::wstring expected;
    } cases[] = {
        {L"[%s] %03d [%s] 100%%", L"[Game] 007 [Slot] 100%"},
        {L"%s %d", L"\"Game\" 007 \"Slot\""},           // too few
        {L"%s %d %s %s", L"\"Game\" 007 \"Slot\""},     // too many
        {L"%d %s %s", L"\"Game\" 007 \"Slot\""},        // wrong order
        {L"%s %n %s", L"\"Game\" 007 \"Slot\""},        // not allowed
        {L"%s %x %s", L"\"Game\" 007 \"Slot\""},
        {nullptr, L"\"Game\" 007 \"Slot\""},
        {L"%-5s|%3d|%s", L"Game |  7|Slot"},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(FormatChecked(c.format, english, "sds", args, 3), c.expected)
            << (c.format ? std::string(c.format, c.format + wcslen(c.format)) : "null");
    // Here the fallback has one conversion instead of three as well, so the result is empty and
    // not a partly filled text.
    EXPECT_EQ(FormatChecked(L"%s", L"%d", "sds", args, 3), L"") << "no usable text at all";
}

} // namespace
