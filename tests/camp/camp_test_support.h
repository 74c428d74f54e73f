// Fixture pieces of the camp tests: every global the camp reads back at its start (processes,
// cores, game data in a scratch folder, script variables, the camp's own globals), a menu node
// whose rows open further nodes, and a facility that opens one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camp/core/camp_sound.h"
#include "camp/core/facility.h"
#include "camp/core/node.h"
#include "camp/core/system.h"
#include "engine/process/mode_process.h"
#include "input_audio/input/input_state.h"
#include "script/script_engine.h"
#include "tests/data/game_state_support.h"
#include "tests/engine/engine_test_support.h"

namespace camp_test {

// A menu of numbered rows; deciding a row calls `on_decide` (default: answer its result code).
class test_menu_t : public tovel::camp::menu_node_t {
public:
    test_menu_t(const std::shared_ptr<tovel::camp::node_t>& self, tovel::camp::system_t& system,
                const std::vector<std::weak_ptr<tovel::camp::node_t>>& path, std::wstring name, bool command,
                std::vector<std::int32_t> row_results = {0, 1, 2})
        : menu_node_t(self, system, path), name(std::move(name)), command(command), results(std::move(row_results))
    {
        title = this->name;
        refresh();
    }
    void refresh() override
    {
        ++refreshes;
        build_menu([this](rows_t& rows, const tovel::camp::position_restorer_t::store_t&) {
            for (std::size_t i = 0; i < results.size(); ++i) {
                tovel::camp::menu_row_t row;
                row.label = name + L" row " + std::to_wstring(i);
                row.value_text = std::to_wstring(results[i]);
                row.value = any::CAny(std::int32_t(results[i]));
                rows.push_back(std::move(row));
            }
        });
    }
    void decide(const tovel::camp::menu_row_t&, const any::CAny& value, tovel::inputter::state_t& state, bool) override
    {
        if (on_decide) {
            on_decide(*this, value, state);
            return;
        }
        tovel::camp::handle_result(*this, value.as_int(), state);
    }
    bool is_command_menu() const override { return command; }
    std::wstring caption() const override { return name; }

    std::wstring name;
    bool command;
    std::vector<std::int32_t> results;
    int refreshes = 0;
    std::function<void(test_menu_t&, const any::CAny&, tovel::inputter::state_t&)> on_decide;
};

// Opens one test menu (or none) and writes "Result" = result_value when it goes.
class test_facility_t : public tovel::camp::facilitator_t {
public:
    test_facility_t(bool open, bool skip, bool step, std::int32_t result_value = 77)
        : open(open), result_value(result_value)
    {
        skip_script = skip ? 1 : 0;
        step_battle = step ? 1 : 0;
    }
    ~test_facility_t() override { Script::SetVar("Result", result_value); }
    void start(tovel::camp::system_t& system) override
    {
        if (open)
            first = tovel::camp::make_node<test_menu_t>(system, nullptr, L"first", true);
        else
            tovel::camp::play_camp_sound(L"se003");
    }
    bool open;
    std::int32_t result_value;
    std::weak_ptr<test_menu_t> first;
};

class CampTest : public data_test::GameStateTest {
protected:
    void SetUp() override
    {
        data_test::GameStateTest::SetUp();
        engine_test::reset_globals();
        Script::Vars().clear();
        tovel::camp::set_toolkit_menus(false);
        tovel::camp::set_camp_sound_observer([this](const wchar_t* name) { sounds.push_back(name); });
    }
    void TearDown() override
    {
        tovel::camp::release_camp();
        tovel::camp::reset_node_globals();
        tovel::camp::set_camp_sound_observer(nullptr);
        tovel::camp::set_toolkit_menus(true);
        Script::Vars().clear();
        engine_test::reset_globals();
        data_test::GameStateTest::TearDown();
    }
    std::wstring scratch_name() const override { return L"camp"; }

    CProcess* camp_body() { return tovel::process::immediate::camp_owner().body; }
    // One frame of the camp process: its step and its draw.
    void frame(double dt)
    {
        // The shell polls the devices once a frame; a core takes input only after a fresh poll.
        ++tovel::input::di_application().pollCount;
        if (CProcess* body = camp_body()) {
            body->Update(dt);
            if (CProcess* again = camp_body())
                again->Draw();
        }
    }

    std::vector<std::wstring> sounds;
};

} // namespace camp_test
