// A child window that hosts one ActiveX control in place: the window class that dialog templates
// name for embedded controls, whose window text is the control's class id ("{8856F961-...}" for
// the WebBrowser control) or program id. The host is a small OLE container of its own (client
// site, in-place site, in-place frame and document host handler); it creates the control when
// the window is created, keeps it sized to the window and closes it when the window goes.
//
// Hand-made because the game is built without ATL. Main thread only; COM must be initialised.
#pragma once

#include <windows.h>
#include <unknwn.h>

// The host window class; dialog templates use it as the control's class.
inline constexpr wchar_t kActiveXHostClass[] = L"AtlAxWin140";

// Registers the host class for the whole process (once); false when that fails.
bool RegisterActiveXHostClass();
// The registered message "WM_ATLGETCONTROL": its answer is the control's IUnknown with a
// reference the asker releases, or 0 when the host holds no control.
UINT ActiveXGetControlMessage();
// The hosted control's IUnknown with a reference, or null.
IUnknown* GetActiveXControl(HWND host);
// How creating the control went (S_OK when it is in place).
HRESULT GetActiveXHostResult(HWND host);
// The host's own site object (its IUnknown, with a reference), for callers that talk to it
// the way the control does.
IUnknown* GetActiveXHostSite(HWND host);
