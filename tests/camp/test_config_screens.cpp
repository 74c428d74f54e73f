// The battle options menu over a live camp: a setting changed elsewhere redraws its rows while it
// is open, and the key configuration opens the keyboard's list directly without a pad.
#include <memory>

#include "camp/core/battle_options.h"
#include "camp/core/camp_io.h"
#include "camp/menus/config_menu.h"
#include "camp/menus/key_config_menus.h"
#include "camp/menus/notices.h"
#include "camp_test_support.h"
#include "input_audio/input/input_state.h"
#include "input_audio/input/key_config.h"

using namespace camp_test;
using tovel::camp::battle_option;

namespace {

// Starts a camp for each test and serves the battle options from the array `values`, so a test can
// change a setting without going through any menu. `system` and `first` are what the tests hand to
// the menu factories: the running camp and the menu that had the focus when it started.
class ConfigScreens : public CampTest {
protected:
    std::wstring scratch_name() const override { return L"camp_config"; }
    void SetUp() override
    {
        CampTest::SetUp();
        // Both callbacks capture this fixture, so TearDown has to put an empty store in their
        // place before the fixture is destroyed.
        tovel::camp::set_battle_option_store({[this](battle_option o) { return values[int(o)]; },
                                              [this](battle_option o, std::int32_t v) { values[int(o)] = v; }});
        // The options store is already in place here, so whatever the starting camp reads of it
        // comes from `values`.
        ASSERT_EQ(tovel::camp::start_camp(make_io(), std::make_shared<test_facility_t>(true, true, false)), 1);
        system = tovel::camp::current_system();
        first = tovel::camp::focused_menu();
        ASSERT_TRUE(first);
    }
    void TearDown() override
    {
        // The fixture drops its own references first, so they no longer keep the menu or the
        // system alive when the base class tears down.
        first.reset();
        system.reset();
        tovel::camp::set_battle_option_store({});
        // The pad flag is set through a global function and one test turns it on; without this
        // line the value would carry over into the next test.
        tovel::camp::set_pad_found(false);
        CampTest::TearDown();
    }
    // SetUp calls this, so a derived fixture changes the camp's interface by overriding it alone.
    // The virtual call reaches the override because SetUp runs after construction has finished.
    virtual std::shared_ptr<tovel::camp::camp_io_t> make_io() { return std::make_shared<tovel::camp::camp_io_t>(); }
    // Indexed by the battle_option cast to int, so an option must convert to 0 to 3. The last
    // entry, 2, is the sort mode the battle test expects to find marked.
    std::int32_t values[4] = {0, 1, 1, 2};
    std::shared_ptr<tovel::camp::system_t> system;
    std::shared_ptr<tovel::camp::menu_node_t> first;
};

TEST_F(ConfigScreens, ASettingChangedElsewhereRedrawsTheOpenOptions)
{
    // The test owns a reference besides the one in the menu tree, so both have to go before the
    // menu can die.
    auto options = tovel::camp::make_any_config_menu(*system, first.get());
    ASSERT_TRUE(options);
    ASSERT_GE(options->rows.size(), 2u);
    // The `{20} code in the label is the visible sign of an option that is on; the same row is
    // looked at again after the change.
    EXPECT_NE(options->rows[1].label.find(L"`{20}"), std::wstring::npos);
    EXPECT_EQ(options->layout.visible_rows, 9);
    // The window command turns "BtlTextVisible" off without the menu.
    values[int(battle_option::text_visible)] = 0;
    // Writing to `values` tells nobody, so the open menu learns of the change through this call
    // and builds its label again from the store.
    tovel::camp::notify_settings_changed();
    EXPECT_EQ(options->rows[1].label.find(L"`{20}"), std::wstring::npos);
    // Once the menu is gone, its callback is too.
    std::weak_ptr<tovel::camp::any_config_menu_t> weak = options;
    // The order matters for the check below: the node leaves the tree, then the test's own
    // reference goes. If the settings callback still held the menu, the weak pointer would not
    // expire.
    tovel::camp::remove_node(*options);
    options.reset();
    EXPECT_TRUE(weak.expired());
    values[int(battle_option::text_visible)] = 1;
    // Notifies once more with the menu already destroyed. No expectation follows, because the
    // point is that the call returns without reaching the old menu.
    tovel::camp::notify_settings_changed();
}

// The same factory is asked twice, and the caption tells which menu it chose: the keyboard list
// without a pad, the device choice with one.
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
        // Taken out of the tree before the next round, so the second menu is not opened beside the
        // first one under the same parent.
        tovel::camp::remove_node(*made);
    }
}

// Runs one reception node per case, feeds it hand-made key states frame by frame, then checks the
// bindings, the saves, the notices and the sound. A bound key closes the node and saves once; a
// refused key shows one notice and leaves the node open.
TEST_F(ConfigScreens, TheReceptionNodeBindsWithinTheCommandsGroup)
{
    using tovel::data::KEYCFG;
    std::vector<std::wstring> notices;
    // Stands in for the notice box: it keeps the text and answers at once, so a refusal can be
    // counted without a player. It captures locals by reference and must be removed before the
    // test returns.
    tovel::camp::set_notice_observer([&](const tovel::camp::notice_t& box, std::int32_t& answer) {
        notices.push_back(box.text);
        answer = 1;
        return true;
    });
    int saves = 0;
    // The comma expression counts the save and then reports success.
    tovel::camp::set_key_config_saver([&](const KEYCFG&) { return ++saves, true; });
    // Reads the singleton at every call, so it gives the binding as it is after the case has run.
    auto key_of = [](std::int32_t command) { return KEYCFG::instance().find(command)->key; };
    struct case_t {
        const char* name;
        std::int32_t command, key;
        bool bound;
        // Key 0 means the command lost its binding. Binding 2 to Space (32) clears 3, which held
        // it, while 7 keeps it. Binding 4 to 'W' clears 3 even though 3 held another key. Right
        // Shift (161) is stored as 160, so 5, which had 160, is cleared.
        std::vector<std::pair<std::int32_t, std::uint8_t>> after; // command, key
    };
    // Defaults: 3 and 7 Space, 5 Shift (160), 6 Tab, 2 Enter.
    const case_t cases[] = {
        {"a free key", 2, 'A', true, {{2, 'A'}, {3, 32}}},
        {"taken from its group, kept by the other", 2, 32, true, {{2, 32}, {3, 0}, {7, 32}}},
        {"turning in place and walking never share", 4, 'W', true, {{4, 'W'}, {3, 0}}},
        {"a right Shift meets the left one", 1, 161, true, {{1, 160}, {5, 0}}},
        {"Space is refused for a shortcut", 100, 32, false, {{100, '1'}}},
        {"F1 is refused for every command", 2, 0x70, false, {{2, 13}}},
    };
    auto& d = tovel::input::di_application();
    for (const case_t& c : cases) {
        // Bindings live in a singleton, so each case starts again from the defaults; otherwise a
        // key taken in one case would still be missing in the next.
        KEYCFG::reset_instance();
        notices.clear();
        sounds.clear();
        saves = 0;
        auto node = tovel::camp::make_kc_reception_node(*system, first.get(), 1, c.command);
        ASSERT_TRUE(node) << c.name;
        std::weak_ptr<tovel::camp::kc_reception_node_t> weak = node;
        // From here on only the camp keeps the node alive, so the weak pointer expiring shows that
        // the node closed itself. Each later frame locks it again for the same reason.
        node.reset();
        // Space counts on release, every other key when it goes down.
        std::fill(std::begin(d.keys), std::end(d.keys), 0);
        std::fill(std::begin(d.prevKeys), std::end(d.prevKeys), 0);
        tovel::inputter::state_t state;
        state.accept_input = 1;
        // A first frame with nothing down: a Space still held from the opening choice is let go.
        if (auto live = weak.lock())
            live->input(state);
        // Down now and up in prevKeys, which makes it a new press.
        d.keys[c.key] = 0x80;
        if (auto live = weak.lock())
            live->input(state);
        if (c.key == 32) {
            // The second half for Space: down in the previous frame and up in this one. The press
            // frame before it does not decide the binding yet.
            d.prevKeys[c.key] = 0x80;
            d.keys[c.key] = 0;
            if (auto live = weak.lock())
                live->input(state);
        }
        d.keys[c.key] = d.prevKeys[c.key] = 0;
        EXPECT_EQ(weak.expired(), c.bound) << c.name << ": a bound key closes the node";
        EXPECT_EQ(saves, c.bound ? 1 : 0) << c.name;
        EXPECT_EQ(notices.size(), c.bound ? 0u : 1u) << c.name;
        EXPECT_EQ(sounds.empty() ? L"" : sounds.back(), c.bound ? L"se001" : L"se003") << c.name;
        for (const auto& [command, key] : c.after)
            EXPECT_EQ(key_of(command), key) << c.name << ": command " << command;
        // After a refusal the node is still open and would stay under `first` for the next case,
        // so the test removes it.
        if (auto live = weak.lock())
            tovel::camp::remove_node(*live);
    }
    // The bindings and both callbacks outlive the test, and the callbacks refer to `saves` and
    // `notices`, which end with this function.
    KEYCFG::reset_instance();
    tovel::camp::set_key_config_saver(nullptr);
    tovel::camp::set_notice_observer(nullptr);
}

// The camp's interface as a battle answers it.
class battle_io_t : public tovel::camp::camp_io_t {
public:
    // The one answer that differs from the plain interface, so the changes the test sees in the
    // menu follow from it.
    bool is_battle() const override { return true; }
};

class ConfigOverABattle : public ConfigScreens {
protected:
    std::shared_ptr<tovel::camp::camp_io_t> make_io() override { return std::make_shared<battle_io_t>(); }
};

// Over a battle the options show 8 rows instead of the 9 seen in the plain camp, and no back row
// is in the list; the close button carries that role.
TEST_F(ConfigOverABattle, OptionsShowEightRowsWithTheCloseButtonForBack)
{
    auto options = tovel::camp::make_any_config_menu(*system, first.get());
    ASSERT_TRUE(options);
    EXPECT_EQ(options->layout.visible_rows, 8);
    // Three toggles, the header, the four organise modes; back is the close button.
    std::vector<std::int32_t> keys;
    // A row whose value is no integer is noted as 0, which is how the header appears between the
    // toggles 70 to 72 and the modes -1 to -4.
    for (const auto& row : options->rows)
        keys.push_back(row.value.kind() == any::KIND_INT ? std::int32_t(row.value.as_int()) : 0);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{70, 71, 72, 0, -1, -2, -3, -4}));
    EXPECT_EQ(options->close_button, 43);
    EXPECT_EQ(options->rows[3].colour, 0xFF8CFF8Cu);
    // The sort mode 2 row is the one marked on.
    EXPECT_NE(options->rows[6].label.find(L"`{00}{20}"), std::wstring::npos);
}

} // namespace
