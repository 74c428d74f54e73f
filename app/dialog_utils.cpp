#include "app/dialog_utils.h"

#include "app/cursor.h"
#include "app/disguise.h"
#include "app/online/shell_utils.h"
#include "app/shell_globals.h"
#include "app/shell_state.h"
#include "app/shell_text.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/clock.h"
#include "foundation/platform/dpi.h"
#include "foundation/platform/error_text.h"
#include "foundation/platform/modules.h"
#include "graphics/d3d_app.h"
#include "foundation/transcode/work_buffer.h"

#include <commctrl.h>

#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct TooltipRecord {
    int enabled = 1;
    WNDPROC previous = nullptr;
    HWND tooltip = nullptr;
    std::wstring text;
};

void log_dialog_box(bool enable, const char* kind, HRESULT hr)
{
    debug_printf("EnableDialogBox(%s): %s: %s", enable ? "true" : "false", kind, GetHResultText(hr));
}

} // namespace

HRESULT EnableDialogBox(bool enable)
{
    auto& st = shell::state();
    if (enable) {
        if (++st.dialog_nesting != 1) {
            log_dialog_box(true, "warning", S_FALSE);
            return S_FALSE;
        }
        st.paused = 1;
    } else {
        if (--st.dialog_nesting != 0) {
            log_dialog_box(false, "warning", S_FALSE);
            return S_FALSE;
        }
        if (!IsDisguiseActive())
            st.paused = 0;
    }
    st.dialog_box_mode = enable ? 1 : 0;
    tovel::shell::notify_modal(enable);
    HRESULT hr = S_OK;
    if (IDirect3DDevice9Ex* device = D3D_GetDevice())
        hr = device->SetDialogBoxMode(enable);
    SetCursorType(4);
    UpdateCursor(0);
    if (FAILED(hr))
        log_dialog_box(enable, "error", hr);
    else if (hr == S_FALSE)
        log_dialog_box(enable, "warning", hr);
    return hr;
}

LRESULT CALLBACK TooltipSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* record = reinterpret_cast<TooltipRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!record)
        return DefWindowProcW(window, message, wparam, lparam);
    WNDPROC previous = record->previous;
    switch (message) {
    case WM_DESTROY:
        if (record->tooltip)
            DestroyWindow(record->tooltip);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete record;
        break;
    case WM_MOUSEMOVE:
        if (record->enabled && !(wparam & MK_LBUTTON)) {
            POINT p{};
            RECT r{};
            GetCursorPos(&p);
            GetWindowRect(window, &r);
            if (!PtInRect(&r, p)) {
                if (record->tooltip) {
                    DestroyWindow(record->tooltip);
                    record->tooltip = nullptr;
                }
                ReleaseCapture();
            } else if (GetCapture() != window && shell::settings().BalloonEnable) {
                if (record->tooltip)
                    DestroyWindow(record->tooltip);
                record->tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr,
                                                  WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON,
                                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window,
                                                  nullptr, GetModuleHandleW(nullptr), nullptr);
                if (record->tooltip) {
                    TOOLINFOW info{};
                    info.cbSize = TTTOOLINFOW_V2_SIZE;
                    info.uFlags = TTF_SUBCLASS;
                    info.hwnd = window;
                    GetClientRect(window, &info.rect);
                    info.lpszText = record->text.data();
                    SendMessageW(record->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
                    SendMessageW(record->tooltip, TTM_SETMAXTIPWIDTH, 0, 1280);
                    SendMessageW(record->tooltip, TTM_SETDELAYTIME, TTDT_INITIAL,
                                 LPARAM(shell::settings().BalloonTime & 0xFFFF));
                    SendMessageW(record->tooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 32767);
                }
                SetCapture(window);
            }
        }
        break;
    case WM_LBUTTONDOWN:
        if (record->enabled)
            ReleaseCapture();
        break;
    default:
        break;
    }
    return CallWindowProcW(previous, window, message, wparam, lparam);
}

void AttachTooltip(HWND control, const wchar_t* text)
{
    if (!control || !text)
        return;
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    if (!proc || proc == TooltipSubclassProc)
        return;
    auto* record = new TooltipRecord{1, proc, nullptr, text};
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TooltipSubclassProc));
}

void AttachTooltips(HWND dialog, const TooltipEntry* entries, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        AttachTooltip(GetDlgItem(dialog, entries[i].control), shell::text(entries[i].text));
}

HRESULT PreparePageWindow(HWND page)
{
    RECT r{};
    GetWindowRect(page, &r);
    HWND parent = GetParent(GetParent(page));
    SetParent(page, parent);
    POINT p{r.left, r.top};
    ScreenToClient(parent, &p);
    SetWindowPos(page, nullptr, p.x, p.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    using Fn = HRESULT(WINAPI*)(HWND, DWORD);
    static Fn fn = [] {
        HMODULE theme = LoadLibraryFromSystem(L"uxtheme.dll");
        return theme ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(theme, "EnableThemeDialogTexture")))
                     : nullptr;
    }();
    return fn ? fn(page, 6) : 0;
}

LRESULT FitComboDropWidth(HWND combo)
{
    LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (n <= 0)
        return n;
    LRESULT longest = 0;
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT len = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0);
        if (len != CB_ERR && len > longest)
            longest = len;
    }
    std::wstring buffer(size_t(longest) + 1, L'\0');
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    for (LRESULT i = 0; i < n; ++i) {
        if (SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) == CB_ERR)
            continue;
        LRESULT len = SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer.data()));
        SIZE size{};
        if (len > 0 && GetTextExtentPoint32W(dc, buffer.c_str(), int(len), &size))
            widest = std::max(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    LRESULT wanted = widest + GetSystemMetrics(SM_CYVSCROLL);
    LRESULT current = SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0);
    if (current < wanted)
        return SendMessageW(combo, CB_SETDROPPEDWIDTH, WPARAM(wanted), 0);
    return current;
}

void MoveDialogControl(HWND dialog, int id, int dy)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return;
    RECT r{};
    GetWindowRect(control, &r);
    POINT p{r.left, r.top};
    ScreenToClient(dialog, &p);
    SetWindowPos(control, nullptr, p.x, p.y + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

bool SyncSliderAndEdit(HWND dialog, int trackbar_id, int edit_id, std::int32_t* target, std::int32_t value,
                       std::int32_t maximum)
{
    std::int32_t v = value < 0 ? 0 : (value > maximum ? maximum : value);
    HWND trackbar = GetDlgItem(dialog, trackbar_id);
    if (!trackbar)
        return false;
    if (SendMessageW(trackbar, TBM_GETPOS, 0, 0) != v)
        SendMessageW(trackbar, TBM_SETPOS, TRUE, v);
    UINT shown = GetDlgItemInt(dialog, edit_id, nullptr, FALSE);
    if (!(v != 0 && UINT(v) == shown)) {
        if (!(v == 0 && shown == 0))
            SetDlgItemInt(dialog, edit_id, UINT(v), FALSE);
        HWND edit = GetDlgItem(dialog, edit_id);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        if (v != 0) {
            DWORD end = 0;
            SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
            SendMessageW(edit, EM_SETSEL, end, end);
        }
    }
    if (*target != v) {
        *target = v;
        return true;
    }
    return false;
}

namespace {

BOOL CALLBACK SetFontOnChild(HWND child, LPARAM data)
{
    auto* record = reinterpret_cast<const std::pair<HFONT, BOOL>*>(data);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(record->first), record->second);
    return TRUE;
}

void SendFontToWindowAndChildren(HWND window, HFONT font, BOOL redraw, bool children)
{
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    if (children) {
        std::pair<HFONT, BOOL> data{font, redraw};
        EnumChildWindows(window, SetFontOnChild, reinterpret_cast<LPARAM>(&data));
    }
}

} // namespace

bool CreateDialogGdiFont(DialogFontRecord& record, float dpi_scale)
{
    LOGFONTW lf = record.logfont;
    float scale = std::isnan(dpi_scale) ? 1.0f : dpi_scale;
    if (record.desc_scale > 0)
        scale *= record.desc_scale;
    if (scale != 1.0f)
        lf.lfHeight = LONG(lf.lfHeight * scale);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font)
        return false;
    if (record.font)
        DeleteObject(record.font);
    record.font = font;
    record.scale = scale;
    return true;
}

void ReleaseDialogFont(DialogFontRecord& record)
{
    if (record.window && IsWindow(record.window))
        SendFontToWindowAndChildren(record.window, nullptr, FALSE, record.children);
    if (record.font)
        DeleteObject(record.font);
    record = DialogFontRecord{};
}

void SetDialogFont(DialogFontRecord& record, HWND window, const LOGFONTW& logfont, float desc_scale, bool redraw,
                   bool children)
{
    ReleaseDialogFont(record);
    DialogFontRecord fresh;
    fresh.logfont = logfont;
    if (fresh.logfont.lfQuality == ANTIALIASED_QUALITY)
        fresh.logfont.lfQuality = CLEARTYPE_QUALITY;
    fresh.desc_scale = desc_scale;
    fresh.window = window;
    fresh.children = children;
    float dpi = window ? GetTopLevelDpiScale(window) : 1.0f;
    if (!CreateDialogGdiFont(fresh, dpi))
        return;
    record = fresh;
    SendFontToWindowAndChildren(window, record.font, redraw, children);
}

void SetDefaultDialogFont(DialogFontRecord& record, HWND window)
{
    LOGFONTW lf{};
    lf.lfHeight = PointsToLogicalHeight(9);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    wcscpy(lf.lfFaceName, L"Segoe UI");
    SetDialogFont(record, window, lf, 0, false, true);
}

bool ApplyDialogFontToChildren(DialogFontRecord& record, WPARAM dpi_word, bool redraw, bool force)
{
    if (!record.font)
        return false;
    float dpi = dpi_word >= 0x10000 ? float(HIWORD(dpi_word)) / 96.0f : GetTopLevelDpiScale(record.window);
    float wanted = dpi * (record.desc_scale > 0 ? record.desc_scale : 1.0f);
    HFONT current = reinterpret_cast<HFONT>(SendMessageW(record.window, WM_GETFONT, 0, 0));
    if (!force && wanted == record.scale && current == record.font)
        return false;
    if (!CreateDialogGdiFont(record, dpi))
        return false;
    SendFontToWindowAndChildren(record.window, record.font, redraw, record.children);
    return true;
}

bool FitCheckBoxToText(HWND control)
{
    HWND parent = GetParent(control);
    if (!parent)
        return false;
    RECT r{};
    if (!GetWindowRect(control, &r))
        return false;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    int length = GetWindowTextLengthW(control);
    std::wstring text(size_t(length) + 10, L'\0');
    int got = GetWindowTextW(control, text.data(), length + 10);
    HDC dc = GetDC(control);
    if (!dc)
        return false;
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    BOOL ok = GetTextExtentPoint32W(dc, text.c_str(), got, &size);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(control, dc);
    if (!ok)
        return false;
    int h = r.bottom - r.top;
    return SetWindowPos(control, nullptr, 0, 0, size.cx + h, h, SWP_NOZORDER | SWP_NOMOVE) != FALSE;
}

namespace {

std::mutex g_keep_alive_lock;
std::unordered_map<HWND, UINT_PTR> g_keep_alive;
double g_next_refresh = 0;
constexpr UINT_PTR kKeepAliveTimerId = 0x7A11;

void CALLBACK DialogKeepAliveTimerProc(HWND, UINT, UINT_PTR, DWORD)
{
    std::lock_guard<std::mutex> guard(g_keep_alive_lock);
    double now = GetClockSeconds();
    if (now > g_next_refresh) {
        g_next_refresh = now + 0.1;
        RefreshWorkStringBuffer();
    }
}

} // namespace

UINT_PTR RegisterDialogKeepAlive(HWND dialog)
{
    std::lock_guard<std::mutex> guard(g_keep_alive_lock);
    auto it = g_keep_alive.find(dialog);
    if (it != g_keep_alive.end())
        return it->second;
    UINT_PTR id = SetTimer(dialog, kKeepAliveTimerId, 100, DialogKeepAliveTimerProc);
    if (id)
        g_keep_alive[dialog] = id;
    return id;
}

void UnregisterDialogKeepAlive(HWND dialog)
{
    if (!dialog)
        return;
    std::lock_guard<std::mutex> guard(g_keep_alive_lock);
    auto it = g_keep_alive.find(dialog);
    if (it == g_keep_alive.end())
        return;
    KillTimer(dialog, it->second);
    g_keep_alive.erase(it);
    if (g_keep_alive.empty())
        RefreshWorkStringBuffer();
}

std::size_t DialogKeepAliveCount()
{
    std::lock_guard<std::mutex> guard(g_keep_alive_lock);
    return g_keep_alive.size();
}
