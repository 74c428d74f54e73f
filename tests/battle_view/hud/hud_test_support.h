// Fixture of the HUD panel tests: the field actors' battle core and view, plus a btConfig written
// with only the entries a test gives, and the panels' read-backs.
#pragma once

#include <map>

#include "tests/battle_view/actor/actor_test_support.h"

#include "battle_view/hud/alerts.h"
#include "battle_view/hud/click_wait.h"
#include "battle_view/hud/hud.h"
#include "data/btConfig.h"
#include "tests/data/game_state_support.h"
#include "ui/widget/font_text.h"
#include "ui/widget/image_box.h"
#include "ui/widget/image_text.h"
#include "ui/widget/primitives.h"

namespace hud_test {

using namespace tovel::Interface;

class HudTest : public actor_test::ActorTest {
protected:
    void SetUp() override
    {
        ActorTest::SetUp();
        write_config({}, {});
        reset_party_gauge_maximum();
    }
    void TearDown() override
    {
        tovel::config::unload_config();
        reset_party_gauge_maximum();
        ActorTest::TearDown();
    }

    // A btConfig holding only the given entries.
    void write_config(const std::map<int, int32_t>& ints, const std::map<int, float>& floats)
    {
        data_test::write_file(folder_ + L"\\btConfig.dat", data_test::config_bytes(ints, floats));
        tovel::config::unload_config();
    }

    tovel::core::core_t* core() { return core_.get(); }
};

// The HUD fixture with the frame's presses and the HUD's sounds in the test's hands.
class PressTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        hud_sound_player() = [this](const wchar_t* name, std::vector<DSSound*>*) { played.push_back(name); };
        click_press_reader() = [this] { return presses; };
    }
    void TearDown() override
    {
        click_press_reader() = nullptr;
        hud_sound_player() = nullptr;
        HudTest::TearDown();
    }
    click_presses_t presses;
    std::vector<std::wstring> played;
};

// The number an image text shows; -1 when none is set.
inline std::int64_t number_of(const tovel::widget::image_text_t& t)
{
    const auto* n = t.number_value();
    return n && n->number != 0xFFFFFFFFu ? std::int64_t(n->number) : -1;
}

} // namespace hud_test
