// Fixture of the debug console tests: a running battle with a floor, a console whose view side
// records every sound and view command as a line of text, the console key held, and the typed
// characters and input tables put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/system/console.h"
#include "battle/system/console_view.h"
#include "battle/system/running_battle.h"
#include "input_audio/input/device_tables.h"
#include "input_audio/input/input_state.h"
#include "input_audio/input/key_config.h"
#include "tests/battle/effect_test_support.h"

namespace console_test {

// Every call as "name a b ...", in call order; the sounds apart.
class recording_view_t : public tovel::battle::console_view_t {
public:
    // Makes its own copy of the name. Sounds and commands go to separate lists, so a test can't
    // tell whether a sound came before or after a command.
    void play_sound(const wchar_t* name) override { sounds.push_back(std::wstring(name)); }
    void run_orders(const tovel::battle::act::order_list_t& orders) override
    {
        // Only the size of the list is kept, not the orders in it; an empty list still leaves
        // "run_orders 0".
        record("run_orders " + std::to_string(orders.size()));
    }
    void set_footer_number(int32_t serial, double hp, double max_hp, bool low) override
    {
        record("footer " + std::to_string(serial) + " " + number(hp) + "/" + number(max_hp) + (low ? " low" : ""));
    }
    void update_dp_drawer(double hp, double max_hp) override { record("pc_hp " + number(hp) + "/" + number(max_hp)); }
    void show_party_mp(int32_t mp, int32_t max_mp) override
    {
        record("mp " + std::to_string(mp) + "/" + std::to_string(max_mp));
    }
    void show_party_dp(int32_t dp) override { record("dp " + std::to_string(dp)); }
    void refresh_subject(int32_t serial, int32_t tp, int32_t max_tp, bool flag) override
    {
        // The serial is left out, so the line doesn't tell which unit was refreshed; 3 of 10 with
        // the flag set gives "tp 3/10 1".
        record("tp " + std::to_string(tp) + "/" + std::to_string(max_tp) + (flag ? " 1" : " 0"));
    }
    void show_player_level(int32_t level) override { record("pc_level " + std::to_string(level)); }
    void update_pc_drawer(int32_t serial, double hp, double max_hp) override
    {
        record("panel " + std::to_string(serial) + " " + number(hp) + "/" + number(max_hp));
    }
    void toggle_pc_state(int32_t serial, int32_t level) override
    {
        record("valet_level " + std::to_string(serial) + " " + std::to_string(level));
    }
    void show_valet_level(int32_t valet_id, int32_t level) override
    {
        record("valet_state " + std::to_string(valet_id) + " " + std::to_string(level));
    }
    void show_valet_hp(int32_t valet_id, double hp, double max_hp) override
    {
        record("valet_hp " + std::to_string(valet_id) + " " + number(hp) + "/" + number(max_hp));
    }
    void set_radar_switches(uint32_t word) override { record("radar_switches " + std::to_string(word)); }
    void update_radar(bool revealed) override { record(std::string("update_radar ") + (revealed ? "1" : "0")); }
    void refresh_markers(bool revealed) override { record(std::string("markers ") + (revealed ? "1" : "0")); }
    // Writes into the caller's stream and adds nothing to commands.
    void write_battle_log(std::wostream& out) override { out << L"1: a log line\r\n"; }

    static std::string number(double v)
    {
        char text[64];
        // "%g" drops trailing zeros and keeps six significant digits: 50.0 becomes "50" and 12.5
        // stays "12.5", but 1234567 becomes "1.23457e+06", so expected lines must be written that
        // way.
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    void record(std::string line) { commands.push_back(std::move(line)); }

    std::vector<std::wstring> sounds;
    std::vector<std::string> commands;
};

class ConsoleTest : public effect_test::BattleEffectTest {
protected:
    void SetUp() override
    {
        BattleEffectTest::SetUp();
        ::input::ResetInputState();
        // Typed characters are global to the process; what an earlier test left would otherwise be
        // read as this test's typing.
        tovel::data::typed_characters().clear();
    }
    void TearDown() override
    {
        // The console was made from *battle_, so it must go before the base tear-down ends that
        // battle.
        console.reset();
        ::input::ResetInputState();
        tovel::data::typed_characters().clear();
        BattleEffectTest::TearDown();
    }
    // Starts the battle on a small open floor and makes its console.
    void start()
    {
        // Must come first: lay_floor() writes through battle_, which is null until the battle
        // begins.
        begin();
        lay_floor({"#######", "#.....#", "#.....#", "#.....#", "#######"});
        // Shared with the console, so a test can read the records while the console still writes
        // to them.
        view = std::make_shared<recording_view_t>();
        tovel::battle::console_hooks_t hooks;
        // The hooks read the fixture's fields when called, so a test can change command_phase
        // between frames.
        hooks.command_phase = [this] { return command_phase; };
        hooks.remove_self = [this] { ++removed; };
        // The return type has to be spelled out; a deduced one would be a plain int32_t, a copy,
        // and writes through the hook would not reach save_flag.
        hooks.save_flag = [this]() -> int32_t& { return save_flag; };
        console = std::make_unique<tovel::battle::battle_console_t>(*battle_, view, hooks);
    }
    // start() doesn't press the key, so a test that needs it held calls this itself. The key then
    // stays as set from frame to frame.
    void hold_console_key(bool down) { ::input::GetInputState().keys[0x5D] = down ? 0x80 : 0; }
    void type(const std::string& text)
    {
        for (const char c : text)
            tovel::data::record_typed_character(c);
    }
    // One frame of the console with input available; the state as the console left it.
    bool frame(bool* claimed = nullptr)
    {
        // A new state for each frame, so input claimed in one frame doesn't look claimed in the
        // next. The console claims it by setting input_enabled to 0, which is reported apart from
        // run()'s own result.
        tovel::inputter::state_t state;
        state.input_enabled = 1;
        const bool result = console->run(state);
        if (claimed)
            *claimed = state.input_enabled == 0;
        return result;
    }

    std::shared_ptr<recording_view_t> view;
    std::unique_ptr<tovel::battle::battle_console_t> console;
    bool command_phase = true;
    // A count rather than a flag, so that a second removal shows up.
    int removed = 0;
    int32_t save_flag = 1;
};

} // namespace console_test
