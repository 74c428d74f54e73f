// The fixture of the barn's youkon tests: three companions' unit records (Gaul, Ruu and Kiki in
// table order), youkon limits and cost in btConfig (pool 999, a valet 50, 10 a point), notices
// that read "tID" and formats "tID %s", the barn opened over the camp's data interface, and the
// notices and build-up pillars seen.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/buildup_effect.h"
#include "camp/core/camp_io.h"
#include "camp/core/facility.h"
#include "camp/core/system.h"
#include "camp/menus/distribute.h"
#include "camp/menus/itemlike.h"
#include "camp/menus/notices.h"
#include "camp_test_support.h"
#include "data/game_state.h"
#include "data/info_records.h"
#include "data/valets.h"

namespace camp_test {

constexpr std::int32_t ruu = 0x10000001, kiki = 0x10000002, gaul = 0x10000003, stray = 0x10000009;

inline tovel::info::unitinf_t valet_unit(std::int32_t id)
{
    tovel::info::unitinf_t u{};
    u.id = id;
    u.kind = 1;
    u.size = 1;
    return u;
}

class YoukonTest : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_youkon"; }
    void SetUp() override
    {
        CampTest::SetUp();
        tovel::camp::set_sort_setting_reader([] { return 2; });
        // Table order: Gaul before Ruu before Kiki.
        write_table<tovel::info::unitinf_t>(L"btUnit", {valet_unit(ruu), valet_unit(kiki), valet_unit(gaul)});
        write_config({{189, 999}, {190, 50}, {191, 10}});
        // Notices read "tID"; formats "tID %s" (174: "t174 %d").
        std::map<int, std::vector<std::string>> texts;
        for (int id : {114, 158, 159, 160, 161, 162, 163})
            texts[id] = {"t" + std::to_string(id)};
        for (int id : {153, 154, 155, 156, 172, 173, 175, 176})
            texts[id] = {"t" + std::to_string(id) + " %s"};
        texts[174] = {"t174 %d"};
        write_texts(L"btTextSystem", {{0, texts}});
        tovel::camp::set_notice_observer([this](const tovel::camp::notice_t& box, std::int32_t& answer) {
            notices.push_back(box.text);
            offsets.push_back(box.offset);
            answer = box.kind == 0 ? 1 : (answer_yes ? 1 : 0);
            return true;
        });
        tovel::camp::set_pillar_observer([this](const float*, float size, std::uint32_t colour) {
            pillars.push_back(colour);
            pillar_size = size;
        });
    }
    void TearDown() override
    {
        tovel::camp::set_notice_observer(nullptr);
        tovel::camp::set_pillar_observer(nullptr);
        tovel::camp::set_sort_setting_reader(nullptr);
        CampTest::TearDown();
    }
    void add_valet(std::int32_t id, std::int32_t y1, std::int32_t y2, std::int32_t y3, std::uint8_t flag = 0)
    {
        tovel::data::valet_record_t r;
        r.id = id;
        r.level = 3;
        r.youkon[1] = y1;
        r.youkon[2] = y2;
        r.youkon[3] = y3;
        r.flag = flag;
        tovel::data::valets().edit()[id] = r;
    }
    void open_barn()
    {
        ASSERT_EQ(tovel::camp::start_camp(std::make_shared<tovel::camp::camp_io_t>(),
                                          std::make_shared<tovel::camp::barn_t>(nullptr)),
                  1);
        system = tovel::camp::current_system();
        command = tovel::camp::focused_menu();
        ASSERT_TRUE(command);
    }
    std::shared_ptr<tovel::camp::distribute_menu_t> distribute(std::int32_t valet)
    {
        EXPECT_TRUE(tovel::camp::open_distribution(*command, valet));
        return std::dynamic_pointer_cast<tovel::camp::distribute_menu_t>(tovel::camp::focused_menu());
    }
    // The barn over Kiki with nothing assigned and the pool at `pool`, and Kiki's distribute menu.
    std::shared_ptr<tovel::camp::distribute_menu_t> distribute_for_kiki(std::int32_t pool)
    {
        add_valet(kiki, 0, 0, 0);
        tovel::data::set_signed_value(tovel::data::youkon_pool, pool);
        open_barn();
        return command ? distribute(kiki) : nullptr;
    }
    void decide(tovel::camp::menu_node_t& menu, std::size_t row)
    {
        tovel::inputter::state_t state;
        state.accept_input = 1;
        menu.decide(menu.rows.at(row), menu.rows.at(row).value, state, false);
    }
    // One frame's drain of the menu's queued events.
    static void drain(tovel::camp::distribute_menu_t& menu)
    {
        tovel::inputter::state_t state;
        state.accept_input = 1;
        menu.input(state);
    }
    std::int32_t pool() { return tovel::data::signed_value_at(tovel::data::youkon_pool); }
    std::int32_t money() { return tovel::data::signed_value_at(tovel::data::money); }

    std::shared_ptr<tovel::camp::system_t> system;
    std::shared_ptr<tovel::camp::menu_node_t> command;
    std::vector<std::wstring> notices;
    std::vector<float> offsets;
    std::vector<std::uint32_t> pillars;
    float pillar_size = 0.0f;
    bool answer_yes = true;
};

} // namespace camp_test
