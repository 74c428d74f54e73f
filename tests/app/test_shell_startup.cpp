// Pieces of the start-up the game window test cannot look into: the message font choice, the
// version text and the modal-dialog notice the engine's cores watch.
#include "app/dialog_utils.h"
#include "app/info_dialogs.h"
#include "app/message_font.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "locale/fonts/font_desc.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MessageFont, FlagsAgainstTheLanguageDefault)
{
    D3DFontDesc language_default{};
    language_default.logfont.lfWeight = 400;
    LOGFONTW chosen{};
    struct Case { int weight; bool monostep; std::uint32_t default_flags; std::uint32_t expected; };
    const Case cases[] = {
        {700, false, 0, 2}, {700, true, 2, 2}, // another weight is always proportional
        {400, true, 2, 2},  {400, true, 0, 4}, // a monostep face follows the default or its pitch
        {400, false, 2, 0},                    // a face of the player's own
    };
    for (const auto& c : cases) {
        chosen.lfWeight = c.weight;
        language_default.flags = c.default_flags;
        EXPECT_EQ(MessageFontFlags(chosen, language_default, c.monostep), c.expected) << c.weight << c.monostep;
    }
}

TEST(MessageFont, ValueNameCarriesTheLanguageTag)
{
    std::wstring name = MessageFontValueName();
    EXPECT_EQ(name.rfind(L"MessageFont_", 0), 0u);
    EXPECT_GT(name.size(), 12u);
}

TEST(VersionDialog, TextNamesProductAndVersion)
{
    std::wstring text = ProductVersionText();
    EXPECT_NE(text.find(L" Ver."), std::wstring::npos);
}

std::vector<bool> g_notices;
void watch(bool entering, void*) { g_notices.push_back(entering); }

TEST(ModalNotice, DialogBoxModeTellsTheWatchers)
{
    shell::reset_state();
    tovel::shell::reset_shell_state();
    g_notices.clear();
    tovel::shell::register_modal_notice(watch, nullptr);
    EnableDialogBox(true);
    EnableDialogBox(true); // nested: no second notice
    EnableDialogBox(false);
    EnableDialogBox(false);
    tovel::shell::unregister_modal_notice(watch, nullptr);
    EnableDialogBox(true);
    EnableDialogBox(false);
    EXPECT_EQ(g_notices, (std::vector<bool>{true, false}));
    shell::reset_state();
}

} // namespace
