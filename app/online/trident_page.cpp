// Dialog 145: the information page in the Internet Explorer WebBrowser control, with the event
// sink that fits the zoom, colours loaded online pages and hands links to the default browser.
#include "app/online/information_page_hosts.h"

#include "app/dialog_utils.h"
#include "app/online/activex_host.h"
#include "app/online/com_object_local.h"
#include "app/online/information_page.h"
#include "app/online/shell_utils.h"
#include "app/shell_globals.h"
#include "app/shell_text.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/callback_timer.h"
#include "foundation/settings/registry_settings.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <ocidl.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>

namespace {

// Used in both directions: ExecWB with an output VARIANT reads the current percentage, and with an
// input VARIANT sets it. 100 means unscaled.
constexpr OLECMDID kOpticalZoom = static_cast<OLECMDID>(63);

// A setting that cannot be read counts as no permission.
bool network_allowed()
{
    std::uint32_t connect = 0;
    return RegReadDword(L"main", L"ConnectNetwork", &connect) && connect != 0;
}

// A VARIANT argument, followed through VT_BYREF | VT_VARIANT.
const VARIANT* deref(const VARIANT& v)
{
    // A null reference in the chain ends the loop with a null result, which the callers check for.
    const VARIANT* p = &v;
    while (p && V_VT(p) == (VT_BYREF | VT_VARIANT))
        p = V_VARIANTREF(p);
    return p;
}

// The pointer is borrowed from the event's argument, so it must not be freed or kept after the
// event. It can be null even for a string argument, because a null BSTR is a valid empty string.
const wchar_t* string_argument(const VARIANT& v)
{
    const VARIANT* p = deref(v);
    if (!p)
        return nullptr;
    if (V_VT(p) == VT_BSTR)
        return V_BSTR(p);
    if (V_VT(p) == (VT_BYREF | VT_BSTR) && V_BSTRREF(p))
        return *V_BSTRREF(p);
    return nullptr;
}

// False means that no number was found. A null VT_I4 reference also sets *out to 0, while other
// types leave it untouched.
bool long_argument(const VARIANT& v, long* out)
{
    const VARIANT* p = deref(v);
    if (!p)
        return false;
    switch (V_VT(p)) {
    case VT_I4: *out = V_I4(p); return true;
    case VT_INT: *out = V_INT(p); return true;
    case VT_BYREF | VT_I4: *out = V_I4REF(p) ? *V_I4REF(p) : 0; return V_I4REF(p) != nullptr;
    default: return false;
    }
}

// Returns the address of the browser's own flag, so writing VARIANT_TRUE through it cancels the
// pending action. Any other argument type gives null.
VARIANT_BOOL* cancel_argument(const VARIANT& v)
{
    return V_VT(&v) == (VT_BYREF | VT_BOOL) ? V_BOOLREF(&v) : nullptr;
}

// Events enter through Invoke and are sorted by on_event. Work that needs a settled page waits in
// two timers, one for the zoom and one for the background colour, whose ticks poll busy(). The
// object is reference counted, and after a successful connect it also holds a reference to the
// browser, which disconnect gives back.
class CWebEventForTrident final : public ComObject<IDispatch> {
public:
    explicit CWebEventForTrident(HWND dialog) : dialog_(dialog) {}

    // Connects the sink to the browser's events; the browser is kept only when that works.
    HRESULT connect(IWebBrowser2* browser)
    {
        // browser_ is set only as the last step, after Advise has succeeded. A non-null browser_
        // therefore means that cookie_ names a live connection, and disconnect relies on that. The
        // container and the connection point are needed only during the call and are released
        // straight after use.
        IConnectionPointContainer* container = nullptr;
        HRESULT hr = browser->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        if (FAILED(hr))
            return hr;
        IConnectionPoint* point = nullptr;
        hr = container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
        container->Release();
        if (FAILED(hr))
            return hr;
        hr = point->Advise(static_cast<IDispatch*>(this), &cookie_);
        point->Release();
        if (FAILED(hr))
            return hr;
        // The sink needs its own reference because init_page releases its one once navigation has
        // started.
        browser->AddRef();
        browser_ = browser;
        return S_OK;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        return answer(iid == IID_IUnknown || iid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr, out);
    }

    // IDispatch
    // The sink has no type information and no names: only the browser calls it, by DISPID. The
    // out parameters are still filled so that a caller never reads garbage.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override
    {
        if (count)
            *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT names, LCID, DISPID* ids) override
    {
        for (UINT i = 0; ids && i < names; ++i)
            ids[i] = DISPID_UNKNOWN;
        return S_OK;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override
    {
        // A C++ exception must not cross the COM boundary into the browser, so it is logged at
        // most and the event still reports success.
        try {
            on_event(id, flags, params);
        } catch (const std::exception& e) {
            if (DebugLogEnabled)
                debug_printf("exception %s", e.what());
        } catch (...) {
            if (DebugLogEnabled)
                debug_printf("exception");
        }
        return S_OK;
    }

    // Repeated requests share one pending timer. The timer holds a bare pointer to this object and
    // no reference, which is why the destructor has to stop it.
    void start_zoom_timer()
    {
        if (zoom_timer_ == 0)
            zoom_timer_ = StartCallbackTimer(&CWebEventForTrident::zoom_tick, reinterpret_cast<std::uintptr_t>(this));
    }

    // Multiplies the page's base zoom by a factor for the space available. The base is read from
    // the control once after each reset and then kept; reading it on every call would take the
    // previous fitted zoom as the new base and compound the scaling.
    void apply_zoom()
    {
        if (!browser_)
            return;
        // NaN marks an unknown base. A reading of 125 becomes 1.25, and if the query or the
        // conversion fails the base stays 1.0.
        if (std::isnan(base_zoom_)) {
            base_zoom_ = 1.0f;
            VARIANT current;
            VariantInit(&current);
            if (SUCCEEDED(browser_->ExecWB(kOpticalZoom, OLECMDEXECOPT_DODEFAULT, nullptr, &current))) {
                VARIANT number;
                VariantInit(&number);
                // The type is checked first because VariantChangeType would also convert strings
                // and booleans to a number.
                if (is_numeric(V_VT(&current)) && SUCCEEDED(VariantChangeType(&number, &current, 0, VT_R8)))
                    base_zoom_ = float(V_R8(&number) / 100.0);
            }
            VariantClear(&current);
        }
        RECT client{};
        HWND control = GetDlgItem(dialog_, kInformationBrowserControl);
        // Without a control or its rectangle, InformationZoomPercent gets null and falls back to
        // the DPI scale.
        const bool measured = control && GetClientRect(control, &client);
        VARIANT in;
        VariantInit(&in);
        V_VT(&in) = VT_I4;
        V_I4(&in) = InformationZoomPercent(base_zoom_, measured ? &client : nullptr, GetInformationBackgroundSize(),
                                           GetTopLevelDpiScale(dialog_));
        browser_->ExecWB(kOpticalZoom, OLECMDEXECOPT_DODEFAULT, &in, nullptr);
    }

    float base_zoom() const { return base_zoom_; }
    IWebBrowser2* browser() const { return browser_; }

private:
    // The last reference is gone: both timers stop and the browser's events are let go.
    ~CWebEventForTrident() override
    {
        // The ticks use this object through a raw pointer, so both timers must be stopped before
        // it goes away.
        stop_timer(finish_timer_);
        stop_timer(zoom_timer_);
        disconnect();
    }

    static bool is_numeric(VARTYPE type)
    {
        switch (type) {
        case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8:
        case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_DECIMAL: case VT_CY:
            return true;
        default:
            return false;
        }
    }

    // Zeroing the id matters as much as stopping: the code that starts a timer does so only when
    // the id is 0.
    static void stop_timer(callback_timer_id& id)
    {
        if (id) {
            StopCallbackTimer(id);
            id = 0;
        }
    }

    // Mirrors connect: the connection point is looked up again and given the cookie from Advise.
    // The browser reference is dropped even if that lookup fails, and clearing browser_ turns a
    // second call into a no-op.
    void disconnect()
    {
        if (!browser_)
            return;
        IConnectionPointContainer* container = nullptr;
        if (SUCCEEDED(browser_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
            IConnectionPoint* point = nullptr;
            if (SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point))) {
                point->Unadvise(cookie_);
                point->Release();
            }
            container->Release();
        }
        browser_->Release();
        browser_ = nullptr;
    }

    // A failed get_Busy counts as not busy, so a timer does not go on waiting for a browser that
    // cannot answer.
    bool busy() const
    {
        VARIANT_BOOL value = VARIANT_FALSE;
        return browser_ && SUCCEEDED(browser_->get_Busy(&value)) && value != VARIANT_FALSE;
    }

    // While the browser is busy the early return leaves the timer set, so a later tick tries
    // again. Otherwise the zoom is tried once and the timer stops, even after an exception, which
    // must not escape into the timer's caller.
    static void zoom_tick(callback_timer_id, std::uintptr_t context)
    {
        auto* self = reinterpret_cast<CWebEventForTrident*>(context);
        try {
            if (self->busy())
                return;
            ApplyInformationZoom(self);
        } catch (...) {
        }
        stop_timer(self->zoom_timer_);
    }

    // Follows the pattern of zoom_tick, but for the background colour: the page's body may not
    // exist until loading is over.
    static void finish_tick(callback_timer_id, std::uintptr_t context)
    {
        auto* self = reinterpret_cast<CWebEventForTrident*>(context);
        try {
            if (self->busy())
                return;
            self->colour_page_black();
        } catch (...) {
        }
        stop_timer(self->finish_timer_);
    }

    // Walks from the document to its body and that body's style. A page that lacks one of these,
    // such as a document that is not HTML, is left unchanged. Each interface is released as soon
    // as the next step no longer needs it.
    void colour_page_black()
    {
        if (!browser_)
            return;
        IDispatch* document_dispatch = nullptr;
        if (FAILED(browser_->get_Document(&document_dispatch)) || !document_dispatch)
            return;
        IHTMLDocument2* document = nullptr;
        HRESULT hr = document_dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document));
        document_dispatch->Release();
        if (FAILED(hr) || !document)
            return;
        IHTMLElement* body = nullptr;
        if (SUCCEEDED(document->get_body(&body)) && body) {
            IHTMLStyle* style = nullptr;
            if (SUCCEEDED(body->get_style(&style)) && style) {
                VARIANT colour;
                VariantInit(&colour);
                // The colour goes in as a number, where 0 is black. A VT_UI4 owns no memory, so no
                // VariantClear is needed.
                V_VT(&colour) = VT_UI4;
                V_UI4(&colour) = 0;
                style->put_backgroundColor(colour);
                style->Release();
            }
            body->Release();
        }
        document->Release();
    }

    // Whether an event's pDisp argument is the page's own browser (not a frame inside it).
    bool is_top_level(const VARIANT& v) const
    {
        // A sink that was never connected has nothing to compare with and treats each source as
        // the page itself.
        if (!browser_)
            return true;
        const VARIANT* p = deref(v);
        IDispatch* source = p && V_VT(p) == VT_DISPATCH ? V_DISPATCH(p) : nullptr;
        if (!source)
            return false;
        // COM guarantees a stable pointer only for IUnknown. Two other interface pointers may
        // differ although they belong to the same object, so both sides are asked for IUnknown
        // before comparing.
        IUnknown* a = nullptr;
        IUnknown* b = nullptr;
        source->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
        browser_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
        const bool same = a && a == b;
        if (a)
            a->Release();
        if (b)
            b->Release();
        return same;
    }

    void on_event(DISPID id, WORD flags, DISPPARAMS* params)
    {
        // Null params count as zero arguments, so the count checks below fail before arg() is
        // used. With seven arguments, arg(0) reads rgvarg[6] and arg(6) reads rgvarg[0]; arg()
        // itself checks no range, so each use needs a count test first.
        const UINT count = params ? params->cArgs : 0;
        // Arguments arrive last first.
        auto arg = [&](UINT index_from_first) -> const VARIANT& { return params->rgvarg[count - 1 - index_from_first]; };
        switch (id) {
        case DISPID_BEFORENAVIGATE:
        case DISPID_BEFORENAVIGATE2:
            // Arguments 0, 1 and 6 of BeforeNavigate2 are the source, the URL and the cancel flag.
            // When the navigation is stopped the current page stays, so its zoom must not be
            // reset.
            if (id == DISPID_BEFORENAVIGATE2 && count >= 7 && keep_off_other_sites(arg(0), arg(1), arg(6)))
                return;
            // Returns the control to 100 percent and forgets the base, so that the next apply_zoom
            // reads a fresh one instead of the old page's fitted value. If the reset fails, the
            // old base remains in use.
            if (browser_) {
                VARIANT in;
                VariantInit(&in);
                V_VT(&in) = VT_INT;
                V_INT(&in) = 100;
                if (SUCCEEDED(browser_->ExecWB(kOpticalZoom, OLECMDEXECOPT_DODEFAULT, &in, nullptr)))
                    base_zoom_ = std::numeric_limits<float>::quiet_NaN();
            }
            break;
        case DISPID_NAVIGATECOMPLETE:
        case DISPID_NAVIGATECOMPLETE2:
            // The zoom is applied at once, while the colour waits for finish_tick. The test for 0
            // keeps several completions, for example from frames, from starting more than one
            // timer.
            ApplyInformationZoom(this);
            if (browser_ && network_allowed() && finish_timer_ == 0)
                finish_timer_ = StartCallbackTimer(&CWebEventForTrident::finish_tick,
                                                   reinterpret_cast<std::uintptr_t>(this));
            break;
        case DISPID_NAVIGATEERROR:
            // After an error the base is fixed at 1.0 rather than read from the control. The rest
            // of this case only logs.
            base_zoom_ = 1.0f;
            ApplyInformationZoom(this);
            if (DebugLogEnabled) {
                debug_printf("[Infomation Navigate error]");
                long status = 0;
                // NavigateError passes the source, URL, frame and status code in that order, so
                // the status is argument 3 and needs at least four arguments.
                if (count >= 4 && long_argument(arg(3), &status))
                    debug_printf("Status code: %ld", status);
                if (count >= 2)
                    if (const wchar_t* url = string_argument(arg(1)))
                        debug_wprintf(L"URL        : %ls", url);
                debug_output_w(nullptr, true);
            }
            break;
        case DISPID_NEWWINDOW3:
            if ((flags & DISPATCH_METHOD) && count >= 4) {
                // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl): the URL comes first
                // in the array and Cancel fourth.
                const wchar_t* url = V_VT(&params->rgvarg[0]) == VT_BSTR ? V_BSTR(&params->rgvarg[0]) : nullptr;
                VARIANT_BOOL* cancel = cancel_argument(params->rgvarg[3]);
                // The new window is cancelled only once the default browser has taken the address;
                // otherwise the event goes on with its flag unchanged.
                if (url && cancel && (wcsncmp(url, L"http:", 5) == 0 || wcsncmp(url, L"https:", 6) == 0) &&
                    OpenInDefaultBrowser(dialog_, url))
                    *cancel = VARIANT_TRUE;
            }
            break;
        default:
            break;
        }
    }

    // The page stays on its own site: a top-level navigation elsewhere is cancelled, and an http
    // or https address goes to the default browser instead. True when the navigation was stopped.
    bool keep_off_other_sites(const VARIANT& source, const VARIANT& url_argument, const VARIANT& cancel_variant)
    {
        VARIANT_BOOL* cancel = cancel_argument(cancel_variant);
        const wchar_t* url = string_argument(url_argument);
        // Navigations in frames inside the page are let through here; only the page's own browser
        // is held to its site.
        if (!cancel || !url || !is_top_level(source))
            return false;
        // Both cases that leave the switch go on to cancel, whether or not the default browser
        // could be opened.
        switch (ClassifyInformationLink(url)) {
        case InformationLink::stay:
            return false;
        case InformationLink::default_browser:
            OpenInDefaultBrowser(dialog_, url);
            break;
        case InformationLink::refuse:
            debug_wprintf(L"Information page: navigation refused: %ls", url);
            break;
        }
        *cancel = VARIANT_TRUE;
        return true;
    }

    DWORD cookie_ = 0;
    // NaN until apply_zoom first reads the control, and again after each reset before a
    // navigation.
    float base_zoom_ = std::numeric_limits<float>::quiet_NaN();
    callback_timer_id finish_timer_ = 0;
    callback_timer_id zoom_timer_ = 0;
    HWND dialog_ = nullptr;
    IWebBrowser2* browser_ = nullptr;
};

// State of the one information page, shared by init_page and InformationPageProc.
struct TridentPage {
    CWebEventForTrident* sink = nullptr;
    DialogFontRecord font;
};
TridentPage g_page;

// Clearing the pointer allows repeated calls: init_page calls this before making a new sink, and
// WM_DESTROY calls it again.
void release_sink()
{
    if (g_page.sink) {
        g_page.sink->Release();
        g_page.sink = nullptr;
    }
}

void fill_page_with_control(HWND page)
{
    // A client rectangle starts at 0,0, so right and bottom serve directly as width and height.
    RECT r{};
    GetClientRect(page, &r);
    if (HWND control = GetDlgItem(page, kInformationBrowserControl))
        SetWindowPos(control, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void init_page(HWND page)
{
    shell::localize_dialog(page, "145");
    SetDefaultDialogFont(g_page.font, page);
    PreparePageWindow(page);
    fill_page_with_control(page);
    release_sink();

    HWND host = GetDlgItem(page, kInformationBrowserControl);
    IUnknown* control = GetActiveXControl(host);
    IWebBrowser2* browser = nullptr;
    // The reference from GetActiveXControl is needed only for the query; after that the browser
    // pointer keeps the object alive.
    if (control) {
        control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
        control->Release();
    }
    if (!browser) {
        debug_wprintf(L"Information page: the Internet Explorer control is not available (0x%08lx); the page "
                      L"stays empty.",
                      static_cast<unsigned long>(host ? GetActiveXHostResult(host) : E_HANDLE));
        return;
    }
    // The sink is connected before Navigate2 so that it also receives the events of the first
    // navigation.
    auto* sink = new (std::nothrow) CWebEventForTrident(page);
    if (sink) {
        const HRESULT hr = sink->connect(browser);
        if (FAILED(hr))
            debug_wprintf(L"Information page: the browser's events are not available (0x%08lx).",
                          static_cast<unsigned long>(hr));
        // The sink is kept even if connecting failed. Its browser_ is then null, so zoom requests
        // return at once and the page still loads, only without event handling.
        g_page.sink = sink;
    }
    const std::wstring url = GetInformationPageUrl(false);
    VARIANT address;
    VariantInit(&address);
    V_VT(&address) = VT_BSTR;
    V_BSTR(&address) = SysAllocStringLen(url.data(), UINT(url.size()));
    VARIANT empty;
    VariantInit(&empty);
    // SysAllocStringLen returns null when memory runs out, and navigation is then skipped. The
    // VARIANT owns the string, so VariantClear frees it after the call. The VT_EMPTY arguments
    // stand for the optional flags, frame, post data and headers.
    if (V_BSTR(&address)) {
        const HRESULT hr = browser->Navigate2(&address, &empty, &empty, &empty, &empty);
        if (FAILED(hr))
            debug_wprintf(L"Information page: navigation failed (0x%08lx).", static_cast<unsigned long>(hr));
    }
    VariantClear(&address);
    browser->Release();
}

} // namespace

LONG InformationZoomPercent(float base_zoom, const RECT* client, const InformationBackgroundSize* size,
                            float dpi_scale)
{
    double zoom = 0;
    // A zero width or height takes the DPI branch, which avoids a division by zero.
    if (size && size->width && size->height && client) {
        zoom = base_zoom * std::min(double(client->bottom - client->top) / size->height,
                                    double(client->right - client->left) / size->width) * 100.0;
    } else {
        zoom = dpi_scale * base_zoom * 100.0;
    }
    // Rounding down keeps the fitted page from growing past the client area: 66.7 becomes 66.
    return static_cast<LONG>(std::floor(zoom));
}

// The new sink is not connected, so applying a zoom to it does nothing until connect succeeds. The
// result is null when memory runs out.
IDispatch* CreateTridentEventSink(HWND page)
{
    return new (std::nothrow) CWebEventForTrident(page);
}

void ApplyInformationZoom(IDispatch* sink)
{
    // The cast is unchecked: a non-null sink must be a CWebEventForTrident, such as one from
    // CreateTridentEventSink.
    if (sink)
        static_cast<CWebEventForTrident*>(sink)->apply_zoom();
}

INT_PTR CALLBACK InformationPageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Exceptions must not unwind into the Windows code that calls this procedure, so they end here
    // as a log line and a FALSE result.
    try {
        switch (message) {
        case WM_INITDIALOG:
            init_page(page);
            return TRUE;
        case WM_SIZE:
            fill_page_with_control(page);
            return FALSE;
        case shell::kMsgPageDpi:
            ApplyDialogFontToChildren(g_page.font, wparam, true, lparam != 0);
            // The zoom is left to the timer, which waits until the browser is idle, instead of
            // being changed in the middle of a load.
            if (g_page.sink)
                g_page.sink->start_zoom_timer();
            return TRUE;
        case WM_DESTROY:
            release_sink();
            ReleaseDialogFont(g_page.font);
            return FALSE;
        default:
            return FALSE;
        }
    } catch (const std::exception& e) {
        debug_printf("Information page: exception %s", e.what());
    } catch (...) {
        debug_printf("Information page: exception");
    }
    return FALSE;
}
