// The two browser hosts of the information page and what the start-up dialog needs from them:
// dialog 145 with the Internet Explorer WebBrowser control and its event sink, dialog 236 with a
// WebView2 controller, and the program-wide WebView2 environment the start-up dialog asks for
// before it builds its tabs. Main thread only, except the environment record, which has a lock.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "app/online/information_page.h"
#include "locale/resource_ids.h"

// Dialog templates and the one control of dialog 145 (an ActiveX host of the WebBrowser control).
inline constexpr int kInformationPageTemplate = IDD_INFORMATION_PAGE;
inline constexpr int kWebView2PageTemplate = IDD_WEBVIEW2_PAGE;
inline constexpr int kInformationBrowserControl = IDC_INFORMATION_BROWSER;
// Posted to the start-up dialog once the environment question is settled.
inline constexpr UINT kMsgWebView2Settled = WM_USER + 27;

// Dialog 145. Navigation events fit the page's zoom, colour online pages black once loaded and
// send links that open new windows to the user's default browser.
INT_PTR CALLBACK InformationPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// A fresh event sink of dialog 145 (reference count 1, no browser yet); its Invoke is what the
// browser calls for DWebBrowserEvents2.
IDispatch* CreateTridentEventSink(HWND page);
// Fits the browser's zoom to the control: by the background image when its size is known, else
// by the DPI scale of the top-level window.
void ApplyInformationZoom(IDispatch* sink);
// The zoom percent that rule gives for the browser's own zoom, the control's client area (null
// when unknown), the background size (null when unknown) and the DPI scale.
LONG InformationZoomPercent(float base_zoom, const RECT* client, const InformationBackgroundSize* size,
                            float dpi_scale);

// Dialog 236. The initial parameter is a WebView2PageParam.
struct ICoreWebView2Environment;
struct WebView2PageParam {
    int flag = 0;
    ICoreWebView2Environment* environment = nullptr;
};
INT_PTR CALLBACK WebView2PageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Sizes the current WebView2 page's controller to its window and zooms it to the background.
HRESULT FitWebView2Page();
// The zoom factor that fits the background image (size, or null when unknown) into a client
// area at a DPI scale; 1.0 when nothing is known.
double WebView2ZoomFor(const RECT& client, float scale_x, float scale_y, const InformationBackgroundSize* size);
// The text of a web error status, "Unknown. (n)" style for values outside the table.
std::wstring WebErrorStatusText(int status);

// The WebView2 environment. The start-up dialog asks for it (its window is told with
// kMsgWebView2Settled when the answer is in) and lets go of it when it closes.
void RequestWebView2Environment(HWND startup_dialog);
void ReleaseWebView2Environment();
// 0 none, 1 being created, 2 settled.
int WebView2EnvironmentState();
// The environment with a reference for the caller, or null while none is ready.
ICoreWebView2Environment* AcquireWebView2Environment();
// The completion handler of the environment's creation.
HRESULT OnWebViewEnvironmentCreated(HRESULT result, ICoreWebView2Environment* environment);
