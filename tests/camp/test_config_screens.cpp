// The battle options menu over a live camp: a setting changed elsewhere redraws its rows while it
// is open, and the key configuration opens the keyboard's list directly without a pad.
#include <memory>

#include "camp/core/battle_options.h"
#include "camp/core/camp_io.h"
#include "camp/menus/config_menu.h"
#include "camp/menus/key_config_menus.h"
#include "camp_test_support.h"
#include "input_audio/input/key_config.h"

using namespace camp_test;
using tovel::camp::battle_option;

namespace {

class ConfigScreens : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_config"; }
    void SetUp() override
    {
        CampTest::SetUp();
        tovel::camp::set_battle_option_store({[this](battle_option o) { return values[int(o)]; },
                                              [this](battle_option o, std::int32_t v) { values[int(o)] = v; }});
        ASSERT_EQ(tovel::camp::start_camp(make_io(), std::make_shared<test_facility_t>(true, true, false)), 1);
        system = tovel::camp::current_system();
        first = tovel::camp::focused_menu();
        ASSERT_TRUE(first);
    }
    void TearDown() override
    {
        first.reset();
        system.reset();
        tovel::camp::set_battle_option_store({});
        tovel::camp::set_pad_found(false);
        CampTest::TearDown();
    }
    virtual std::shared_ptr<tovel::camp::camp_io_t> make_io() { return std::make_shared<tovel::camp::camp_io_t>(); }
    std::int32_t values[4] = {0, 1, 1, 2};
    std::shared_ptr<tovel::camp::system_t> system;
    std::shared_ptr<tovel::camp::menu_node_t> first;
};

TEST_F(ConfigScreens, ASettingChangedElsewhereRedrawsTheOpenOptions)
{
    auto options = tovel::camp::make_any_config_menu(*system, first.get());
    ASSERT_TRUE(options);
    ASSERT_GE(options->rows.size(), 2u);
    EXPECT_NE(options->rows[1].label.find(L"`{20}"), std::wstring::npos);
    EXPECT_EQ(options->layout.visible_rows, 9);
    // The window command turns "BtlTextVisible" off without the menu.
    values[int(battle_option::text_visible)] = 0;
    tovel::camp::notify_settings_changed();
    EXPECT_EQ(options->rows[1].label.find(L"`{20}"), std::wstring::npos);
    // Once the menu is gone, its callback is too.
    std::weak_ptr<tovel::camp::any_config_menu_t> weak = options;
    tovel::camp::remove_node(*options);
    options.reset();
    EXPECT_TRUE(weak.expired());
    values[int(battle_option::text_visible)] = 1;
    tovel::camp::notify_settings_changed();
}

TEST_F(ConfigScreens, KeyConfigurationOpensTheDeviceChoiceOnlyWithAPad)
{
    tovel::data::KEYCFG::reset_instance();
    struct pad_case_t {
        bool pad;
        const wchar_t* caption;
    };
    for (const pad_case_t c : {pad_case_t{false, L"keyboard keys"}, pad_case_t{true, L"key devices"}}) {
        tovel::camp::set_pad_found(c.pad);
        auto made = tovel::camp::make_key_config_for(*system, first.get());
        ASSERT_TRUE(made);
        EXPECT_EQ(made->caption(), c.caption);
        tovel::camp::remove_node(*made);
    }
}

// The camp's interface as a battle answers it.
class battle_io_t : public tovel::camp::camp_io_t {
public:
    bool is_battle() const override { return true; }
};

class ConfigOverABattle : public ConfigScreens {
protected:
    std::shared_ptr<tovel::camp::camp_io_t> make_io() override { return std::make_shared<battle_io_t>(); }
};

TEST_F(ConfigOverABattle, OptionsShowEightRowsWithTheCloseButtonForBack)
{
    auto options = tovel::camp::make_any_config_menu(*system, first.get());
    ASSERT_TRUE(options);
    EXPECT_EQ(options->layout.visible_rows, 8);
    // Three toggles, the header, the four organise modes; back is the close button.
    std::vector<std::int32_t> keys;
    for (const auto& row : options->rows)
        keys.push_back(row.value.kind() == any::KIND_INT ? std::int32_t(row.value.as_int()) : 0);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{70, 71, 72, 0, -1, -2, -3, -4, 43}));
    EXPECT_EQ(options->rows.back().value_text, L"[image]");
    EXPECT_EQ(options->rows[3].colour, 0xFF8CFF8Cu);
    // The sort mode 2 row is the one marked on.
    EXPECT_NE(options->rows[6].label.find(L"`{00}{20}"), std::wstring::npos);
}

} // namespace
