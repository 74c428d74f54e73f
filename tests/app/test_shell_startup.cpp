// The modal-dialog notice the engine's cores watch.
#include "app/dialog_utils.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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
