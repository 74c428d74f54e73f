// The valet change report: the comparison of a companion before and after a change, its notice
// text, and the caller's display handles that live until the notice closes.
#include "camp/menus/valet_change.h"
#include "youkon_test_support.h"

using namespace camp_test;

namespace {
using ValetChange = YoukonTest;
} // namespace

// Compares pairs of snapshots without opening a menu. The reasons are text numbers and the details
// are finished lines, and both are checked in order.
TEST_F(ValetChange, ComparesBeforeAndAfter)
{
    // The three tracks sit at indices 1 to 3 of the array. Index 0 is left as it was constructed.
    auto info = [](std::int32_t level, std::int32_t map, std::int32_t y1, std::int32_t y2, std::int32_t y3) {
        tovel::camp::valet_info_t v;
        v.level = level;
        v.map_value = map;
        v.youkon[1] = y1;
        v.youkon[2] = y2;
        v.youkon[3] = y3;
        return v;
    };
    // Packs track and level into the id of an item text. For track 1 and level 12 the result is
    // 0x2C01010C.
    auto key = [](std::uint32_t track, std::uint32_t level) {
        return int(0x2C000000u | ((0x10000u | (track << 8) | level) & 0xFFFFFFu));
    };
    // The detail lines use the second string of an entry. The text at 21 lies just past the end of
    // the tested rise, and the entry for track 3 has a title alone.
    write_texts(L"btTextItem", {{1,
                                 {{key(1, 12), {"", "twelve"}},
                                  {key(1, 20), {"", "twenty"}},
                                  {key(1, 21), {"", "past"}},
                                  {key(2, 3), {"", "three"}},
                                  {key(3, 1), {"only a title"}}}}});
    struct case_t {
        const char* name;
        tovel::camp::valet_info_t before, after;
        std::vector<std::int32_t> reasons;
        std::vector<std::wstring> details;
    };
    // In the second case track 1 goes from 10 to 20 and passes 12 and 20 but not 21, track 2
    // passes 3 on its way to 5, and track 3 reaches 1 but has no second string, so it adds no
    // line. A sum that falls from 10 to 0 gives reason 156, while one that falls to 5 gives
    // nothing.
    const case_t cases[] = {
        {"several levels: one line with the last", info(3, 0, 0, 0, 0), info(6, 0, 0, 0, 0), {172}, {L"t174 6"}},
        {"thresholds in order, track by track", info(1, 0, 10, 0, 0), info(1, 0, 20, 5, 1), {155},
         {L"t175 twelve", L"t175 twenty", L"t175 three"}},
        {"all taken away", info(1, 0, 5, 5, 0), info(1, 0, 0, 0, 0), {156}, {}},
        {"a fall to a non-zero sum", info(1, 0, 5, 5, 0), info(1, 0, 5, 0, 0), {}, {}},
        {"the id map first", info(1, 1, 0, 0, 0), info(2, 2, 0, 0, 0), {173, 172}, {L"t174 2"}},
    };
    for (const auto& c : cases) {
        const auto change = tovel::camp::compare_valet(kiki, c.before, c.after);
        EXPECT_EQ(change.reasons, c.reasons) << c.name;
        EXPECT_EQ(change.details, c.details) << c.name;
    }
    // Only details: the text starts with them; reasons and details are parted by an empty line.
    tovel::camp::valet_change_text_t only_details{{}, {L"a", L"b"}};
    EXPECT_EQ(tovel::camp::valet_change_notice(kiki, only_details), L"a\nb\n");
    tovel::camp::valet_change_text_t both{{155}, {L"a"}};
    EXPECT_EQ(tovel::camp::valet_change_notice(kiki, both), L"t155 \n\na\n");
}

TEST_F(ValetChange, HandlesLiveUntilTheNoticeCloses)
{
    add_valet(kiki, 5, 0, 0);
    open_barn();
    // Notes the offset of every notice that is shown. The first half of the test expects none.
    tovel::camp::set_notice_observer([&](const tovel::camp::notice_t& box, std::int32_t&) {
        offsets.push_back(box.offset);
        return false;
    });
    // Nothing improved: the handles go and the callback runs at once.
    auto handle = std::make_shared<int>(1);
    std::weak_ptr<int> watch = handle;
    bool closed = false;
    // The snapshot is taken from the valet as it stands and nothing is changed before the report,
    // so the comparison finds no difference.
    tovel::camp::valet_change_t same{kiki, tovel::camp::get_valet_info(kiki), {handle}};
    // Leaves the report as the sole holder of the handle, so the weak pointer shows when it lets
    // go.
    handle.reset();
    std::shared_ptr<void> out;
    tovel::camp::show_valet_change_report(std::move(same), out, *system, [&] { closed = true; }, -0.075f);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(out);
    EXPECT_TRUE(offsets.empty()) << "no notice";

    // A rise: the notice is shifted by the caller's offset and holds the handles until it closes.
    tovel::camp::set_notice_observer([&](const tovel::camp::notice_t& box, std::int32_t& answer) {
        offsets.push_back(box.offset);
        answer = 1;
        return true;
    });
    handle = std::make_shared<int>(2);
    watch = handle;
    closed = false;
    // The snapshot has to be taken before the edit below, or the report would compare the new
    // state with itself.
    tovel::camp::valet_change_t before{kiki, tovel::camp::get_valet_info(kiki), {handle}};
    handle.reset();
    // Raises the first track from 0 to 10, which is enough for the report to show a notice.
    tovel::data::valets().edit()[kiki].youkon[1] = 10;
    tovel::camp::show_valet_change_report(std::move(before), out, *system, [&] { closed = true; }, -0.075f);
    EXPECT_EQ(offsets, std::vector<float>{-0.075f});
    EXPECT_TRUE(closed);
    // Gives up the caller's hold on the notice before checking that nothing else keeps the handle.
    out.reset();
    EXPECT_TRUE(watch.expired());
}
