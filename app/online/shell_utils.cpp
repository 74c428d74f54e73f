/*
 * Climbs from a window through its WS_CHILD parents and reads the horizontal DPI scale where the
 * climb stops.
 */
#include "app/online/shell_utils.h"

#include "foundation/platform/dpi.h"

float GetTopLevelDpiScale(HWND window)
{
    HWND current = window;
    while (current && (GetWindowLongW(current, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(current);
        if (!parent)
            break;
        current = parent;
    }
    return GetWindowDpiScale(current).x;
}
