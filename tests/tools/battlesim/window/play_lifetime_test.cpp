// battlesim's drawn run on its own window and device: what the run leaves behind once the device
// is gone. The probe keeps the generated floor after the run; the floor must not keep the radar
// pictures it drew on the closed device, or the next probe (or the program's end) lets them go a
// second time after the device's release has freed them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "battle/floor/floor.h"
#include "battle/logic/rules_state.h"
#include "battle/system/running_battle.h"
#include "data/file_loading.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_paths.h"
#include "tools/battlesim/play.h"
#include "tools/battlesim/probe.h"
#include "tools/battlesim/scenario.h"

namespace {

std::string read_text(const std::wstring& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(BattlesimPlay, TheKeptFloorHoldsNoPictureOfTheClosedDevice)
{
    const std::wstring data = marovel::test::build_path(L"demo/data");
    tovel::data::set_data_folder(data);
    tovel::battle::install_battle_data_hooks();
    const std::string text = read_text(marovel::test::source_path(L"tests/battle/play/play_radar.json"));
    ASSERT_FALSE(text.empty());
    const battlesim::scenario_t scenario = battlesim::read_scenario(text);

    battlesim::play_options_t options;
    options.out_folder = marovel::test::scratch_folder(L"battlesim_play_lifetime");
    options.frames[12] = {};
    std::ostringstream log;
    const std::string broken = battlesim::play(scenario, text, data, options, log);
    if (broken == "no device")
        GTEST_SKIP() << "no Direct3D device";
    EXPECT_EQ(broken, "") << log.str();

    // The run built its radar (the scenario shows it), and the device it lived on is gone.
    tovel::stratum::implement_t* floor = battlesim::probed_floor();
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->map().radar_texture, nullptr);
    EXPECT_EQ(floor->map().open_texture, nullptr);

    // The next probe replaces the kept floor: nothing it held is let go a second time.
    {
        marovel::test::LogCapture capture(L"battlesim_play_lifetime_log");
        std::ostringstream again;
        battlesim::probe(scenario, again);
        const std::wstring written = capture.text();
        EXPECT_EQ(written.find(L"was let go after it was freed"), std::wstring::npos)
            << std::string(written.begin(), written.end());
    }
    tovel::battle::end_battle();
    tovel::battle::logic::reset_rules_state();
}

} // namespace
