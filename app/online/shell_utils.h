// Small shell helpers that dialogs and the window procedure share: the DPI scale of a dialog's
// top-level window, and (from the language layer, which the script dialogs use as well) wide text
// to the thread code page and loading a data text file in its current-language variant.
#pragma once

#include <windows.h>

#include "locale/language/text_files.h"

// The horizontal DPI scale of the first window above (or at) window that is not a child.
float GetTopLevelDpiScale(HWND window);
