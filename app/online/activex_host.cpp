// The ActiveX host window and its OLE container.
#include "app/online/activex_host.h"

#include "app/online/com_object_local.h"
#include "foundation/log/debug_log.h"

#include <mshtmhst.h>
#include <ole2.h>

#include <new>

namespace {

// One site a host window: everything the control asks of its container. The window holds the
// first reference; the control holds its own while it is attached.
class HostSite final : public ComObject<IOleClientSite, IOleInPlaceSite, IOleInPlaceFrame, IDocHostUIHandler> {
public:
    explicit HostSite(HWND window) : window_(window) {}

    // Creates the control named by text and activates it in place.
    HRESULT create(const wchar_t* text)
    {
        // A leading brace selects parsing as a class id; any other text, null included, is looked
        // up as a program id.
        CLSID clsid{};
        HRESULT hr = text && *text == L'{' ? CLSIDFromString(const_cast<LPOLESTR>(text), &clsid)
                                           : CLSIDFromProgID(text ? text : L"", &clsid);
        if (FAILED(hr))
            return hr;
        // The class context admits in-process servers and handlers only, so the control runs
        // inside this process. The reference stored in object_ is the one close() gives back.
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IOleObject,
                              reinterpret_cast<void**>(&object_));
        if (FAILED(hr))
            return hr;
        // The WebBrowser control wants its site before anything else.
        hr = object_->SetClientSite(static_cast<IOleClientSite*>(this));
        if (FAILED(hr))
            return hr;
        // InitNew puts a control that has no saved state into its initial state. A control without
        // IPersistStreamInit goes straight on to activation, and the result of InitNew does not
        // stop creation.
        IPersistStreamInit* persist = nullptr;
        if (SUCCEEDED(object_->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
            persist->InitNew();
            persist->Release();
        }
        // DoVerb calls back into this site before it returns: the control asks for the window and
        // its context and reports OnInPlaceActivate, where in_place_ is obtained. The rectangle is
        // in client coordinates of the host window.
        RECT rect{};
        GetClientRect(window_, &rect);
        return object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0, window_,
                               &rect);
    }

    // Deactivates and lets go of the control.
    void close()
    {
        // InPlaceDeactivate normally calls back into OnInPlaceDeactivate, which releases and
        // clears in_place_. The second test therefore prevents a double release, and still lets go
        // of the pointer when the control made no such call. object_ keeps the control alive
        // meanwhile.
        if (in_place_) {
            in_place_->InPlaceDeactivate();
            if (in_place_) {
                in_place_->Release();
                in_place_ = nullptr;
            }
        }
        // Control and site hold references to each other. Taking the site away makes the control
        // drop its reference, without which the site's count would not reach zero. Clearing
        // object_ lets close() run twice, as it does when creation fails and the window is
        // destroyed later.
        if (object_) {
            object_->Close(OLECLOSE_NOSAVE);
            object_->SetClientSite(nullptr);
            object_->Release();
            object_ = nullptr;
        }
    }

    // The window is going: the site answers no more questions about it.
    void detach() { window_ = nullptr; }

    void resize()
    {
        // WM_SIZE can arrive before activation or after a failed creation, and then there is
        // nothing to place.
        if (!in_place_ || !window_)
            return;
        RECT rect{};
        GetClientRect(window_, &rect);
        in_place_->SetObjectRects(&rect, &rect);
    }

    // The caller owns the added reference and must release it. Null means creation failed early or
    // close() has run.
    IUnknown* control() const
    {
        if (!object_)
            return nullptr;
        object_->AddRef();
        return object_;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        // Each interface base has its own vtable, so the pointer must be cast to the exact base
        // before it becomes a void pointer. IUnknown is answered through IOleClientSite each time,
        // because COM compares objects by that pointer.
        void* p = nullptr;
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            p = static_cast<IOleClientSite*>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
            p = static_cast<IOleInPlaceSite*>(this);
        else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
            p = static_cast<IOleInPlaceFrame*>(this);
        else if (iid == IID_IDocHostUIHandler)
            p = static_cast<IDocHostUIHandler*>(this);
        return answer(p, out);
    }

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker)
            *moniker = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetContainer(IOleContainer** container) override
    {
        if (container)
            *container = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (both the in-place site and the frame answer with the host window)
    STDMETHODIMP GetWindow(HWND* window) override
    {
        // After detach() the window is null, so a control that still holds the site gets E_FAIL
        // instead of a dead handle.
        if (!window)
            return E_POINTER;
        *window = window_;
        return window_ ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return window_ ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override
    {
        // The control is already activating here, so its in-place interface can be asked for. The
        // test on in_place_ keeps a repeated notification from overwriting, and so leaking, the
        // first reference.
        if (!in_place_ && object_)
            object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&in_place_));
        return S_OK;
    }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override
    {
        if (!frame || !document || !position || !clip || !info)
            return E_POINTER;
        *frame = static_cast<IOleInPlaceFrame*>(this);
        // The frame pointer goes out with a reference the control releases. The null document that
        // follows tells the control that the frame window is the document window too.
        AddRef();
        *document = nullptr;
        // Position and clip are both the full client area, so the control fills the host from the
        // start.
        GetClientRect(window_, position);
        *clip = *position;
        info->fMDIApp = FALSE;
        info->hwndFrame = window_;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override
    {
        // Runs both when the control deactivates by itself and from inside close(); clearing the
        // pointer is what close() checks for afterwards.
        if (in_place_) {
            in_place_->Release();
            in_place_ = nullptr;
        }
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return S_OK; }
    STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
    // The control proposes a rectangle and gets it unchanged; the next WM_SIZE sets the full
    // client area again.
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override
    {
        if (in_place_ && rect)
            in_place_->SetObjectRects(rect, rect);
        return S_OK;
    }

    // IOleInPlaceUIWindow; ResizeBorder also serves IDocHostUIHandler (same signature)
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    // The host has no room for toolbars around the control, so requests for border space are
    // refused.
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }

    // IOleInPlaceFrame; EnableModeless also serves IDocHostUIHandler
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

    // IDocHostUIHandler: the page sits flat in the dialog and follows the system's theme and DPI;
    // everything else is the browser's default.
    STDMETHODIMP ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_FALSE; }
    STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override
    {
        // The caller states the size of its structure; a smaller one is rejected before the fields
        // are written.
        if (!info || info->cbSize < sizeof(DOCHOSTUIINFO))
            return E_INVALIDARG;
        info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_THEME | DOCHOSTUIFLAG_DPI_AWARE;
        info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
        info->pchHostCss = nullptr;
        info->pchHostNS = nullptr;
        return S_OK;
    }
    STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                        IOleInPlaceUIWindow*) override
    {
        // S_FALSE says that the host put up no interface of its own, so the browser shows its own.
        return S_FALSE;
    }
    STDMETHODIMP HideUI() override { return S_OK; }
    STDMETHODIMP UpdateUI() override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
    STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override
    {
        if (key)
            *key = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override
    {
        if (target)
            *target = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetExternal(IDispatch** external) override
    {
        if (external)
            *external = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override
    {
        // S_FALSE together with a null text leaves the URL as it was.
        if (out)
            *out = nullptr;
        return S_FALSE;
    }
    STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** out) override
    {
        if (out)
            *out = nullptr;
        return S_FALSE;
    }

    // Stays E_PENDING until create() returns, then holds its outcome for GetActiveXHostResult and
    // the background erasing.
    HRESULT result = E_PENDING;

private:
    HWND window_ = nullptr;
    IOleObject* object_ = nullptr;
    // Set between OnInPlaceActivate and OnInPlaceDeactivate; null means the control is not active
    // in place.
    IOleInPlaceObject* in_place_ = nullptr;
};

// The pointer sits in the window's extra bytes, which Windows zeroes. It is null before WM_CREATE
// and again from the start of WM_DESTROY, so callers must test it.
HostSite* site_of(HWND window)
{
    return reinterpret_cast<HostSite*>(GetWindowLongPtrW(window, 0));
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // A C++ exception must not travel through the system code that called the window procedure, so
    // it ends here.
    try {
        switch (message) {
        case WM_CREATE: {
            auto* site = new (std::nothrow) HostSite(window);
            if (!site)
                return -1;
            // Stored before create(), because activation can send messages to this window that
            // need to find the site.
            SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(site));
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
            // The text of a dialog control may be a resource ordinal rather than a text.
            const wchar_t* text = create->lpszName && !IS_INTRESOURCE(create->lpszName) ? create->lpszName : L"";
            site->result = site->create(text);
            if (FAILED(site->result)) {
                debug_wprintf(L"ActiveX host: the control \"%ls\" could not be created (0x%08lx).", text,
                              static_cast<unsigned long>(site->result));
                site->close();
            }
            // A failed control does not fail the window: the dialog still opens with an empty
            // host, and the reason stays in site->result.
            return 0;
        }
        case WM_SIZE:
            if (HostSite* site = site_of(window))
                site->resize();
            return 0;
        case WM_ERASEBKGND:
            // The control paints the whole window; an empty host stays the dialog's colour.
            if (HostSite* site = site_of(window); site && SUCCEEDED(site->result))
                return 1;
            break;
        case WM_DESTROY:
            if (HostSite* site = site_of(window)) {
                // The slot is emptied first, so messages arriving while the control closes find no
                // site. Release comes last and gives up the window's own reference; the site lives
                // on if the control still holds one.
                SetWindowLongPtrW(window, 0, 0);
                site->close();
                site->detach();
                site->Release();
            }
            return 0;
        default:
            // The number is only known at run time, so it cannot be a case label. Zero means that
            // registration failed, and would otherwise match WM_NULL.
            if (message == ActiveXGetControlMessage() && message != 0) {
                HostSite* site = site_of(window);
                return reinterpret_cast<LRESULT>(site ? site->control() : nullptr);
            }
            break;
        }
    } catch (...) {
        debug_wprintf(L"ActiveX host: exception in message 0x%04x.", message);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

UINT ActiveXGetControlMessage()
{
    static const UINT message = RegisterWindowMessageW(L"WM_ATLGETCONTROL");
    return message;
}

bool RegisterActiveXHostClass()
{
    // The lambda runs once and its result is kept, so a failure is not tried again.
    static const bool registered = [] {
        WNDCLASSEXW wc{sizeof wc};
        // Global: dialogs made from another module's templates (tests load the program's
        // resources as data) find the class too.
        wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
        wc.lpfnWndProc = HostWindowProc;
        // Room for the site pointer that site_of reads at offset 0.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kActiveXHostClass;
        if (RegisterClassExW(&wc))
            return true;
        // A class of that name which is already registered counts as success.
        return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

IUnknown* GetActiveXControl(HWND host)
{
    // Without a registered message the call would send WM_NULL, so it stops here. The reference in
    // the answer passes to the caller.
    if (!host || !ActiveXGetControlMessage())
        return nullptr;
    return reinterpret_cast<IUnknown*>(SendMessageW(host, ActiveXGetControlMessage(), 0, 0));
}

namespace {

// The site of a window of the host class only.
HostSite* host_site(HWND host)
{
    // The extra bytes hold a site pointer only in windows of this class, so the class name is
    // checked before they are read.
    wchar_t name[32]{};
    if (!host || !GetClassNameW(host, name, 32) || lstrcmpW(name, kActiveXHostClass) != 0)
        return nullptr;
    return site_of(host);
}

} // namespace

HRESULT GetActiveXHostResult(HWND host)
{
    HostSite* site = host_site(host);
    return site ? site->result : E_INVALIDARG;
}

IUnknown* GetActiveXHostSite(HWND host)
{
    HostSite* site = host_site(host);
    if (!site)
        return nullptr;
    IUnknown* unknown = nullptr;
    // QueryInterface adds the reference that the caller releases.
    site->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown));
    return unknown;
}
