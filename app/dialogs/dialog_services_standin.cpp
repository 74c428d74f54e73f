// Stand-ins for the shell's dialog services until the shell and the language data provide them:
// dialogs keep their English template texts, tooltips are not attached and the dialog-box mode
// is not entered.
#include "app/dialogs/dialog_services_local.h"

namespace dialogs_local {

void localize_dialog(HWND, const char*) {}

const wchar_t* text(int, const wchar_t* english) { return english; }

void attach_tooltips(HWND, const TooltipEntry*, int) {}

void enable_dialog_box(bool) {}

} // namespace dialogs_local
