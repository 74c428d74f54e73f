// What a command remembers of its making for testers' logs: the maker's name and its arguments,
// printed the logs' way, while the command itself still acts with every value it was given (a
// value moved into the command is read for the log first).
#include "actor_test_support.h"

#include <cmath>
#include <optional>

#include "battle_view/actor/actor_info.h"
#include "battle_view/actor/command_args.h"
#include "battle/floor/grid_types.h"
#include "battle_view/hud/view_services.h"
#include "battle_view/hud/waits.h"

using namespace actor_test;

namespace {

// A null pointer and a node that is not a command both fail the cast and give "not a command", so
// a wrong node shows up as a readable mismatch in the comparison instead of a crash.
std::string args_of(const node_ptr& node)
{
    auto* command = dynamic_cast<command_t*>(node.get());
    return command ? command->args : "not a command";
}

} // namespace

TEST(CommandArgs, ValuesPrintTheLogsWay)
{
    // Arguments are written only while a trace is set, and arg_list writes them as it is called.
    // The trace therefore has to be on before the table below is built; an empty function is
    // enough.
    view_services().trace = [](const std::string&) {};
    const std::vector<std::int32_t> cells{3, -4};
    // Only point gets the initialiser; none stays an empty optional.
    const std::optional<std::pair<float, float>> none, point = std::make_pair(1.5f, -2.0f);
    auto held = std::make_shared<int>(1);
    // The only strong pointer is a temporary that dies with this statement, so gone has already
    // expired when it is printed.
    std::weak_ptr<int> gone = std::make_shared<int>(2);
    // The second string of each case names the arguments, parted by spaces and matched in order:
    // "a b c" with -7, 0xFFFFFFFF and true gives a=-7 b=4294967295 c=1.
    struct case_t {
        command_args_t got;
        const char* expected;
    } cases[] = {
        {arg_list("none", ""), " none"},
        {arg_list("whole", "a b c", std::int32_t(-7), std::uint32_t(0xFFFFFFFFu), true), " whole a=-7 b=4294967295 c=1"},
        {arg_list("times", "t nan", 0.25, std::nanf("")), " times t=0.250000 nan=nan"},
        {arg_list("unit", "unit", unit_arg(0x20000001)), " unit unit=0x20000001"},
        {arg_list("texts", "a b", std::string("say \"hi\""), make_shared_wstring(L"caf\u00e9")),
         " texts a=\"say ?hi?\" b=\"caf?\""},
        {arg_list("list", "cells", cells), " list cells=[3 -4]"},
        {arg_list("maybe", "none point", none, point), " maybe none=none point=(1.500000,-2.000000)"},
        {arg_list("auras", "auras", std::vector<aura_entry_t>{{3, 1.5f, 0.5f}, {4, 0.0f, 1.0f}}),
         " auras auras=[(3,1.500000,0.500000) (4,0.000000,1.000000)]"},
        {arg_list("owners", "held watched gone", held, std::weak_ptr<int>(held), gone),
         " owners held=held watched=live gone=gone"},
        // A text literal prints as its text, not as a true flag; a null text as an empty one.
        {arg_list("literal", "a b", "sc112", static_cast<const char*>(nullptr)), " literal a=\"sc112\" b=\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got.text, c.expected);
    reset_view_services();
}

TEST(CommandArgs, NothingIsWrittenWhileNoTraceIsOn)
{
    reset_view_services();
    EXPECT_EQ(arg_list("whole", "a b", std::int32_t(-7), 0.25).text, "");
    view_services().trace = [](const std::string&) {};
    EXPECT_EQ(arg_list("whole", "a b", std::int32_t(-7), 0.25).text, " whole a=-7 b=0.250000");
    reset_view_services();
}

TEST_F(ActorTest, CommandsNameTheirMakerAndStillActWithEveryValue)
{
    std::vector<std::string> lines;
    // The trace holds a reference to a local vector, so the services must be reset before this
    // test returns.
    view_services().trace = [&lines](const std::string& line) { lines.push_back(line); };
    std::vector<std::pair<std::int32_t, std::int32_t>> marked;
    view_services().mark_radar_cell = [&marked](std::int32_t x, std::int32_t y) { marked.emplace_back(x, y); };
    auto kept = std::make_shared<int>(3);
    std::weak_ptr<int> watched = kept;

    auto se = run(view_->play_se(L"sc112", 1.0f));
    auto log = run(facade_->log(24, make_shared_wstring(L"Ruu earns 2 points.")));
    // One full row plus two: the cell's remainder by the width is 2 and its quotient is 1, which
    // is the pair (2, 1) the radar must be given below.
    const auto cell = std::int32_t(tovel::stratum::floor_grid_width) + 2;
    auto radar = run(view_->touch_radar({cell}));
    // The pointer is moved, so from here the node alone keeps the object alive. The log must still
    // say "held", which it could not if the argument were read after the move.
    auto keep = view_->callback(std::shared_ptr<void>(std::move(kept)));
    auto watch = view_->wait_watch(std::weak_ptr<void>(watched));
    EXPECT_EQ(args_of(se), " play_se name=\"sc112\" volume=1.000000");
    EXPECT_EQ(args_of(log), " log serial=24 text=\"Ruu earns 2 points.\"");
    EXPECT_EQ(args_of(radar), " touch_radar cells=[" + std::to_string(cell) + "]");
    EXPECT_EQ(args_of(keep), " keep held=held");
    EXPECT_EQ(args_of(watch), " wait_watch watched=live");
    EXPECT_EQ(args_of(make_move_to_cell_command(view_.get(), 10, 4, 5)), " move_to_cell x=4 y=5");
    step();
    // Reading the arguments adds no line of its own; the trace has just the lines of the two
    // commands that were run and report there.
    EXPECT_EQ(lines, (std::vector<std::string>{"se sc112", "log 24 \"Ruu earns 2 points.\""}));
    EXPECT_EQ(marked, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));
    EXPECT_FALSE(watched.expired()) << "the keeper holds its object until it runs";
    // The local keep still holds the node afterwards, so the object is let go by running the node,
    // not by destroying it.
    run(keep);
    step();
    EXPECT_TRUE(watched.expired());
    reset_view_services();
}
