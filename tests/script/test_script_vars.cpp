// Engine start-up, the script variables and their "SCR " chunk.
#include "tests/support/program_folder.h"
#include "tests/script/script_test_support.h"

#include <cstring>

#include "data/formulas.h"
#include "data/script_hooks.h"
#include "foundation/files/folders.h"
#include "script/script_process.h"

using script_test::ScriptEngineTest;

namespace {

class ScriptEngine : public ScriptEngineTest {};

// Lets a chunk be written as character and number literals; a constant that does not fit into a
// byte is refused at compile time.
std::vector<uint8_t> chunk_of(std::initializer_list<uint8_t> bytes) { return std::vector<uint8_t>(bytes); }

} // namespace

TEST_F(ScriptEngine, StartUpRunsReloadEachTimeAndInitOncePerRun)
{
    // Bringing the engine up runs both start-up steps, reload before init.
    Engine();
    EXPECT_EQ(LogLines(), (std::vector<std::wstring>{L"reload", L"init"}));
    ClearLog();
    Script::Initialize(); // already up: nothing
    EXPECT_TRUE(log_.empty());

    // A restart runs reload again but not init, then enters trial at "restart", which leaves
    // exactly one frame.
    RestartScript();
    EXPECT_EQ(LogLines(), (std::vector<std::wstring>{L"reload", L"jump trial restart"}));
    EXPECT_EQ(GetScriptContext()->frames.size(), 1u);
}

TEST_F(ScriptEngine, MemoryVariablesAreDeclaredOnceInOrder)
{
    Engine();
    const std::vector<std::string> declared = {"SystemFlag", "CompleteFlag", "MazeClear", "MazeID"};
    EXPECT_EQ(Script::MemoryVarNames(), declared);
    // A name that is already declared is neither added again nor moved.
    AddMemoryVarName("MazeID");
    EXPECT_EQ(Script::MemoryVarNames(), declared);
    // Scripts add to the same list; the new name goes to the end, after the four declared at
    // start-up.
    ASSERT_TRUE(Run("_AddMemoryVerName('Chapter')"));
    EXPECT_EQ(Script::MemoryVarNames().back(), "Chapter");
    EXPECT_EQ(Script::MemoryVarNames().size(), 5u);
}

TEST_F(ScriptEngine, VariablesKeepEightBytesWithoutAType)
{
    Script::SetVar("Gold", -5);
    // high starts at 1 so that the 0 expected below can only come from the call.
    uint32_t low = 0, high = 1;
    Script::GetVarRaw("Gold", low, high);
    // -5 is stored as its 32-bit pattern and widened with zeros, not with its sign, so the upper
    // half stays 0.
    EXPECT_EQ(low, 0xFFFFFFFBu);
    EXPECT_EQ(high, 0u);
    const uint64_t bits = 0x00000000FFFFFFFBull;
    double expected;
    // memcpy reinterprets the eight bytes as a double without breaking the aliasing rules; a cast
    // would convert the number instead.
    std::memcpy(&expected, &bits, sizeof expected);
    EXPECT_EQ(Script::GetVarF("Gold"), expected); // a tiny denormal, not -5
    EXPECT_GT(Script::GetVarF("Gold"), 0.0);

    Script::SetVarF("Speed", 1.5);
    EXPECT_EQ(Script::GetVarF("Speed"), 1.5);
    // 1.5 has the bits 0x3FF8000000000000, so its low 32 bits are 0. A variable must be read with
    // the same type it was written with.
    EXPECT_EQ(Script::GetVar("Speed"), 0); // the low half of 1.5's bits

    EXPECT_EQ(Script::GetVar("Never"), 0);
    EXPECT_EQ(Script::GetVarF("Never"), 0.0);
    // Reading an unknown name gives zero and must not create an entry, which would otherwise end
    // up among the saved variables.
    EXPECT_EQ(Script::Vars().count("Never"), 0u);
}

TEST_F(ScriptEngine, ScriptsReadAndWriteVariablesThroughTheirFunctions)
{
    ASSERT_TRUE(Run("SetVar('Count', 41)\nSetVar('Count', GetVar('Count') + 1)\n"
                    "SetVarF('Ratio', 0.25)\nSetVar('Wrapped', 4294967297)\nSetVar('Cut', -2.7)"));
    EXPECT_EQ(Script::GetVar("Count"), 42);
    EXPECT_EQ(Script::GetVarF("Ratio"), 0.25);
    // 4294967297 is 2^32 + 1; only the low 32 bits are kept, which leaves 1.
    EXPECT_EQ(Script::GetVar("Wrapped"), 1);
    // The fraction is cut off toward zero: -2.7 becomes -2, where rounding down would give -3.
    EXPECT_EQ(Script::GetVar("Cut"), -2);
    ASSERT_TRUE(Run("assert(GetVarF('Ratio') == 0.25)\nassert(GetVar('Missing') == 0)"));
}

TEST_F(ScriptEngine, FinalizeEmptiesTheVariables)
{
    // The engine is up first, so that Finalize has a running state to close as well as variables
    // to drop.
    Engine();
    Script::SetVar("Kept", 1);
    Script::Finalize();
    EXPECT_FALSE(Script::IsInitialized());
    EXPECT_TRUE(Script::Vars().empty());
}

TEST_F(ScriptEngine, TheVariableChunkRoundTrips)
{
    // The names cover a space, bytes above 127 and the empty name; the values cover both halves of
    // the eight bytes.
    Script::VarMap map;
    map["A"] = 1;
    map["Longer name"] = 0x8877665544332211ull;
    map["\xE6\x97\xA5"] = 0xFFFFFFFFull;
    map[""] = 3;
    const std::vector<uint8_t> chunk = Script::BuildDataChunk(map);
    ASSERT_GE(chunk.size(), 12u);
    EXPECT_EQ(std::memcmp(chunk.data(), "SCR \x01\0\0\0", 8), 0);
    // Bytes 8 to 11 hold the total length, lowest byte first, with the 12-byte header counted in.
    EXPECT_EQ(chunk[8] | chunk[9] << 8 | chunk[10] << 16 | chunk[11] << 24, static_cast<int>(chunk.size()));

    Script::VarMap back;
    // A leftover entry shows that SetData replaces the content of the map and does not merge into
    // it.
    back["Stale"] = 9;
    ASSERT_TRUE(Script::SetData(back, chunk.data(), chunk.size()));
    EXPECT_EQ(back, map);

    // Bytes after the chunk's own length are not part of it.
    std::vector<uint8_t> padded = chunk;
    // The tail starts like one more entry, so a reader that went by the buffer size and not by the
    // stored length would run into it.
    padded.insert(padded.end(), {'X', 0, 1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(Script::SetData(back, padded.data(), padded.size()));
    EXPECT_EQ(back, map);
}

TEST_F(ScriptEngine, AnEmptyChunkEmptiesTheMap)
{
    Script::VarMap map{{"Old", 1}};
    // A header alone, with length 12 and no entries, is a valid chunk.
    const auto chunk = chunk_of({'S', 'C', 'R', ' ', 1, 0, 0, 0, 12, 0, 0, 0});
    EXPECT_TRUE(Script::SetData(map, chunk.data(), chunk.size()));
    EXPECT_TRUE(map.empty());
}

TEST_F(ScriptEngine, DamagedChunksAreRejectedWithinTheirBuffer)
{
    const std::vector<uint8_t> good = Script::BuildDataChunk({{"Name", 5}, {"Other", 6}});
    auto with_length = [&](uint32_t total) {
        std::vector<uint8_t> c = good;
        // Writes the length into the header lowest byte first: 11 becomes 0B 00 00 00.
        for (int i = 0; i < 4; ++i) c[8 + i] = static_cast<uint8_t>(total >> (8 * i));
        return c;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t size;
    };
    // The lengths sit at the edges: 11 is one less than the header, 14 leaves two bytes after it,
    // too few for a whole name, and 0xFFFFFFF0 lies so near 2^32 that adding to it in 32 bits
    // could wrap round.
    std::vector<Case> cases = {
        {"wrong tag", chunk_of({'S', 'C', 'X', ' ', 1, 0, 0, 0, 12, 0, 0, 0}), 12},
        {"shorter than its tag", chunk_of({'S', 'C'}), 2},
        {"shorter than its header", chunk_of({'S', 'C', 'R', ' ', 1, 0}), 6},
        {"length below the header", with_length(11), good.size()},
        {"length past the buffer", with_length(static_cast<uint32_t>(good.size()) + 1), good.size()},
        {"huge length", with_length(0xFFFFFFF0u), good.size()},
        {"value cut short", with_length(static_cast<uint32_t>(good.size()) - 1), good.size()},
        {"name without its end", with_length(14), good.size()},
        {"buffer smaller than the chunk", good, good.size() - 3},
    };
    for (const Case& c : cases) {
        // The map starts with an entry so that the check below shows a rejected chunk leaving it
        // empty, with neither old nor half-read variables.
        Script::VarMap map{{"Before", 1}};
        ClearLog();
        // The buffer is copied to exactly its size, so a read past it is seen by the checkers.
        std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.begin() + static_cast<long>(c.size));
        EXPECT_FALSE(Script::SetData(map, exact.data(), exact.size())) << c.what;
        EXPECT_TRUE(map.empty()) << c.what;
        EXPECT_TRUE(LogHas(L"error: Script::SetData: ")) << c.what;
    }
}

TEST_F(ScriptEngine, CallScriptPushesAFrameOrFailsForAMissingFile)
{
    // No Engine() call comes before this one: CallScript brings the engine up by itself.
    EXPECT_EQ(CallScript(ScriptPath(L"ending"), "fin"), 1);
    EXPECT_TRUE(Script::IsInitialized());
    EXPECT_EQ(GetScriptContext()->frames.size(), 1u);
    // A missing file gives 0 and leaves the frame pushed before it in place.
    EXPECT_EQ(CallScript(ScriptPath(L"absent"), "fin"), 0);
    EXPECT_EQ(GetScriptContext()->frames.size(), 1u);
}

TEST_F(ScriptEngine, TheRestartRequestAndTheCancelLabelComeFromScripts)
{
    Engine();
    EXPECT_TRUE(Run("_FromStartScript()"));
    EXPECT_TRUE(IsScriptRestartRequested());
    ClearLog();
    // The function takes no argument, so a surplus one is a script error that names its position
    // and type.
    EXPECT_FALSE(Run("_FromStartScript(1)"));
    EXPECT_TRUE(LogHas(L"error in function '_FromStartScript'.\n     argument #1 is 'number'; '[no object]' expected.\n"));

    ASSERT_EQ(CallScript(ScriptPath(L"ending"), "fin"), 1);
    // Calling _SetCancelLabel without an argument takes the label away again, and the getter then
    // answers nil.
    ASSERT_TRUE(Run("assert(_GetCancelLabel() == nil)\n_SetCancelLabel('skip')\n"
                    "assert(_GetCancelLabel() == 'skip')\nassert(_IsCancelInput() == false)\n"
                    "_SetCancelLabel()\nassert(_GetCancelLabel() == nil)"));
    ClearLog();
    EXPECT_FALSE(Run("_SetCancelLabel('a', 'b')"));
    EXPECT_TRUE(LogHas(L"error in function '_SetCancelLabel'."));
}

TEST_F(ScriptEngine, ScriptPathsComeFromTheScriptFolderWithNamesTakenLiterally)
{
    RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
    marovel::test::use_program_folder(L"");
    const std::wstring path = ScriptPath(L"odd%s%d");
    // Only the end of the path is compared, since the part before it depends on where the program
    // folder lies.
    const std::wstring tail = L"\\script\\odd%s%d.scb";
    // A path shorter than the tail would make the size difference below wrap round, so the test
    // stops here in that case.
    ASSERT_GE(path.size(), tail.size());
    EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << path;
}

TEST_F(ScriptEngine, TheGameDataHooksUseTheEngineStateWhileItIsOpen)
{
    Engine();
    EXPECT_EQ(tovel::data::script_state(), L());
    // After Finalize the hook must answer null, or the game data code would go on using a closed
    // Lua state.
    Script::Finalize();
    EXPECT_EQ(tovel::data::script_state(), nullptr);
}

TEST_F(ScriptEngine, DifficultyIsReadFromTheScenarioVariable)
{
    // The camp and the battles read "Difficulty" through the reader the engine installs.
    tovel::data::set_difficulty_reader(nullptr);
    // The reader was taken out just before, so the values below can only arrive through the one
    // that start-up installs.
    Engine();
    Script::SetVar("Difficulty", 2);
    EXPECT_EQ(tovel::data::difficulty_setting(), 2);
    Script::SetVar("Difficulty", 0);
    EXPECT_EQ(tovel::data::difficulty_setting(), 0);
    // The reader is held outside the fixture and would otherwise stay installed after this test.
    tovel::data::set_difficulty_reader(nullptr);
}
