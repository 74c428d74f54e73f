// Dialog 236: the information page in a WebView2 controller, and the program-wide WebView2
// environment the start-up dialog asks for.
#include "app/online/information_page_hosts.h"

#include "app/dialog_utils.h"
#include "app/online/com_object_local.h"
#include "app/online/information_page.h"
#include "app/online/information_page_local.h"
#include "app/online/webview2_api.h"
#include "app/shell_globals.h"
#include "app/shell_text.h"
#include "foundation/files/folders.h"
#include "foundation/log/debug_log.h"
#include "foundation/platform/dpi.h"

#include <objbase.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <regex>
#include <set>
#include <string>
#include <unordered_map>

namespace {

// ---- The loader ----

CreateWebView2EnvironmentFn g_test_loader = nullptr;

// Returns the folder without its trailing slash, so "C:\App\tool.exe" gives "C:\App".
// GetModuleFileNameW returns the buffer size when it had to cut the path, so a count of MAX_PATH
// is refused like a failure and the result is empty.
std::wstring program_folder()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring folder(path, n);
    const std::size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
}

// The loader ships next to the program; it is never looked for on the search path. It stays
// loaded for the rest of the run once found.
HMODULE loader_module()
{
    // The static runs the lambda once, even with several threads calling. A failed load is
    // remembered as well: the null stays for the rest of the run and no later call tries again.
    static HMODULE module = [] {
        const std::wstring folder = program_folder();
        if (folder.empty())
            return HMODULE(nullptr);
        const std::wstring path = folder + L"\\WebView2Loader.dll";
        // With a full path, this flag makes Windows look for the library's own dependencies in the
        // library's folder first, not in the program's.
        return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }();
    return module;
}

// A test loader wins and keeps the real library from being loaded at all. Null means the library
// or its export is absent, which RequestWebView2Environment reports as ERROR_MOD_NOT_FOUND.
CreateWebView2EnvironmentFn loader_entry()
{
    if (g_test_loader)
        return g_test_loader;
    HMODULE module = loader_module();
    if (!module)
        return nullptr;
    return reinterpret_cast<CreateWebView2EnvironmentFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
}

// ---- Small COM helpers ----

template <class T>
void release(T*& p)
{
    // The pointer is cleared after the release, so callers may pass one that is already null or
    // release the same variable twice.
    if (p) {
        p->Release();
        p = nullptr;
    }
}

// Takes ownership of a string that a COM getter allocated: it is copied, then freed here, and the
// caller must not touch it again. Null gives an empty string.
std::wstring take_co_text(LPWSTR text)
{
    std::wstring out = text ? text : L"";
    if (text)
        CoTaskMemFree(text);
    return out;
}

// One handler object for a callback interface: QueryInterface answers IUnknown and the
// interface's own id; Invoke calls a plain function and never lets an exception out.
template <class Interface, const IID* Iid, class A, class B, HRESULT (*Fn)(A, B)>
class Handler final : public ComObject<Interface> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        return this->answer(iid == IID_IUnknown || iid == *Iid ? static_cast<Interface*>(this) : nullptr, out);
    }
    STDMETHODIMP Invoke(A a, B b) override
    {
        try {
            return Fn(a, b);
        } catch (const std::exception& e) {
            debug_printf("WebView2: exception %s", e.what());
        } catch (...) {
            debug_printf("WebView2: exception");
        }
        // Reached just after one of the catch blocks; the caller gets a failure code because a C++
        // exception must not cross a COM call.
        return E_UNEXPECTED;
    }
};

// ---- The environment record ----

struct EnvironmentRecord {
    // Guards the three fields below; hold it for each read or write of them.
    std::mutex lock;
    // RequestWebView2Environment moves 0 to 1, the completion handler or settle_failure moves on
    // to 2, and ReleaseWebView2Environment goes back to 0. State 2 covers failure too: then the
    // environment is null.
    int state = 0;                  // 0 none, 1 being created, 2 settled
    HWND target = nullptr;          // the dialog waiting while the state is 1
    // Owned reference. Users get one of their own through AcquireWebView2Environment.
    ICoreWebView2Environment* environment = nullptr;
};
EnvironmentRecord g_environment;

// Settles a failed creation unless an answer is already in; true when this call settled it.
bool settle_failure()
{
    // Needed when the create call itself returns an error. False means that the completion handler
    // has already settled the record, so the caller must not post a second message to the dialog.
    std::lock_guard<std::mutex> guard(g_environment.lock);
    if (g_environment.state == 2)
        return false;
    release(g_environment.environment);
    g_environment.state = 2;
    g_environment.target = nullptr;
    return true;
}

using EnvironmentHandler = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                   &kIidEnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*,
                                   &OnWebViewEnvironmentCreated>;

// ---- The page ----

HRESULT OnWebViewControllerCreated(HRESULT result, ICoreWebView2Controller* controller);
HRESULT OnWebViewAcceleratorKey(ICoreWebView2Controller* sender, ICoreWebView2AcceleratorKeyPressedEventArgs* args);
HRESULT OnWebViewNewWindow(ICoreWebView2* sender, ICoreWebView2NewWindowRequestedEventArgs* args);
HRESULT OnWebViewNavigationStarting(ICoreWebView2* sender, ICoreWebView2NavigationStartingEventArgs* args);
HRESULT OnWebViewNavigationCompleted(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args);

using ControllerHandler = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                  &kIidControllerCompletedHandler, HRESULT, ICoreWebView2Controller*,
                                  &OnWebViewControllerCreated>;
using AcceleratorHandler = Handler<ICoreWebView2AcceleratorKeyPressedEventHandler, &kIidAcceleratorKeyPressedHandler,
                                   ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs*,
                                   &OnWebViewAcceleratorKey>;
using NewWindowHandler = Handler<ICoreWebView2NewWindowRequestedEventHandler, &kIidNewWindowRequestedHandler,
                                 ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*, &OnWebViewNewWindow>;
using StartingHandler = Handler<ICoreWebView2NavigationStartingEventHandler, &kIidNavigationStartingHandler,
                                ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*,
                                &OnWebViewNavigationStarting>;
using CompletedHandler = Handler<ICoreWebView2NavigationCompletedEventHandler, &kIidNavigationCompletedHandler,
                                 ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*,
                                 &OnWebViewNavigationCompleted>;

// The flag, not the token's value, tells whether there is something to remove later.
struct Registration {
    EventRegistrationToken token{};
    bool registered = false;
};

// The view's event registrations and the navigations under way.
class WebView2PageHost {
public:
    // Takes its own references, so the destructor can still remove the handlers whatever becomes
    // of the caller's pointers. Either pointer may be null: the view is null when get_CoreWebView2
    // failed, and then just the controller's event is registered.
    WebView2PageHost(ICoreWebView2Controller* controller, ICoreWebView2* view) : controller_(controller), view_(view)
    {
        // Gives the table at least eight buckets, so the first eight navigations fit without a
        // rehash.
        started.max_load_factor(1.0f);
        started.rehash(8);
        if (controller_)
            controller_->AddRef();
        if (view_)
            view_->AddRef();
        if (controller_)
            register_handler<AcceleratorHandler>(accelerator_, [&](auto* h, auto* t) {
                return controller_->add_AcceleratorKeyPressed(h, t);
            });
        if (view_) {
            register_handler<NewWindowHandler>(new_window_,
                                               [&](auto* h, auto* t) { return view_->add_NewWindowRequested(h, t); });
            register_handler<StartingHandler>(starting_,
                                              [&](auto* h, auto* t) { return view_->add_NavigationStarting(h, t); });
            register_handler<CompletedHandler>(completed_,
                                               [&](auto* h, auto* t) { return view_->add_NavigationCompleted(h, t); });
        }
    }
    ~WebView2PageHost()
    {
        // A flag is set only after a successful call on the matching object, so a set flag also
        // proves the pointer is not null. The tokens must be removed before the references are
        // released below.
        if (completed_.registered)
            view_->remove_NavigationCompleted(completed_.token);
        if (starting_.registered)
            view_->remove_NavigationStarting(starting_.token);
        if (new_window_.registered)
            view_->remove_NewWindowRequested(new_window_.token);
        if (accelerator_.registered)
            controller_->remove_AcceleratorKeyPressed(accelerator_.token);
        release(view_);
        release(controller_);
    }
    // A copy would remove the same tokens and release the same references a second time.
    WebView2PageHost(const WebView2PageHost&) = delete;
    WebView2PageHost& operator=(const WebView2PageHost&) = delete;

    // Address by navigation id, entered when a navigation starts and taken out when it completes.
    // It is there so that a failure can be logged with its address.
    std::unordered_map<std::uint64_t, std::wstring> started;
    // Navigations this page cancelled: their completion is not an error of the page.
    std::set<std::uint64_t> cancelled;

private:
    template <class H, class Add>
    void register_handler(Registration& registration, Add add)
    {
        // The event source takes its own reference when the add call succeeds, so the Release
        // below gives up just the creating one. If the add call failed, that Release destroys the
        // handler.
        auto* handler = new (std::nothrow) H();
        if (!handler)
            return;
        registration.registered = SUCCEEDED(add(handler, &registration.token));
        handler->Release();
    }

    ICoreWebView2Controller* controller_ = nullptr;
    ICoreWebView2* view_ = nullptr;
    Registration accelerator_;
    Registration new_window_;
    Registration starting_;
    Registration completed_;
};

// State of the one page that can be open. A non-null window means the page is alive; the three
// interface pointers are owned references.
struct WebView2Page {
    HWND window = nullptr;
    ICoreWebView2Environment* environment = nullptr;
    ICoreWebView2Controller* controller = nullptr;
    ICoreWebView2* view = nullptr;
    std::unique_ptr<WebView2PageHost> host;
    DialogFontRecord font;
};
WebView2Page g_page;

void run_script(ICoreWebView2* view, const wchar_t* script)
{
    // The null handler means that nobody waits for the script's result.
    if (view)
        view->ExecuteScript(script, nullptr);
}

// Second half of init_page, called when the controller is ready. It replaces any earlier
// controller, fits the new one to the window, sets up the view, registers the events and then
// loads the page.
HRESULT OnWebViewControllerCreated(HRESULT result, ICoreWebView2Controller* controller)
{
    if (FAILED(result) || !controller)
        return result;
    HWND parent = nullptr;
    // The page may have gone while the controller was being made.
    if (!g_page.window || FAILED(controller->get_ParentWindow(&parent)) || parent != g_page.window) {
        // An unwanted controller must be closed, or its browser view would live on in the window
        // it was made for. Nothing in g_page has changed by this point.
        controller->Close();
        return result;
    }
    // The order matters: the host removes its handlers while view and controller are still there,
    // and the old controller is closed before its last reference goes.
    g_page.host.reset();
    release(g_page.view);
    if (g_page.controller)
        g_page.controller->Close();
    release(g_page.controller);
    // The argument is only borrowed for the length of the callback, so keeping it takes a
    // reference.
    controller->AddRef();
    g_page.controller = controller;
    FitWebView2Page();
    // Returns an owned reference, which close_page releases. On failure the view stays null, which
    // the steps below check for.
    controller->get_CoreWebView2(&g_page.view);
    const std::wstring url = GetInformationPageUrl(true);
    if (g_page.view) {
        ICoreWebView2Settings* settings = nullptr;
        if (SUCCEEDED(g_page.view->get_Settings(&settings)) && settings) {
            settings->put_IsScriptEnabled(TRUE);
            settings->put_AreDefaultScriptDialogsEnabled(TRUE);
            settings->put_IsWebMessageEnabled(TRUE);
            settings->Release();
        }
    }
    // The handlers must be in place before Navigate, so that the first navigation also passes
    // through OnWebViewNavigationStarting and is entered in the started table.
    g_page.host = std::make_unique<WebView2PageHost>(g_page.controller, g_page.view);
    if (g_page.view)
        g_page.view->Navigate(url.c_str());
    return result;
}

// While the browser has the focus, key presses go to it and not to the dialog, so Escape has to be
// caught here. Other keys are left to WebView2.
HRESULT OnWebViewAcceleratorKey(ICoreWebView2Controller* sender, ICoreWebView2AcceleratorKeyPressedEventArgs* args)
{
    UINT key = 0;
    if (!sender || !args || FAILED(args->get_VirtualKey(&key)) || key != VK_ESCAPE)
        return S_OK;
    HWND parent = nullptr;
    // The message is posted, not sent: closing the dialog destroys this controller, which must not
    // happen inside its own callback. GA_ROOT climbs from the page to the top-level window that
    // holds it.
    if (SUCCEEDED(sender->get_ParentWindow(&parent)) && parent)
        PostMessageW(GetAncestor(parent, GA_ROOT), WM_CLOSE, 0, 0);
    args->put_Handled(TRUE);
    return S_OK;
}

HRESULT OnWebViewNewWindow(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args)
{
    LPWSTR text = nullptr;
    if (!args || FAILED(args->get_Uri(&text)))
        return S_OK;
    const std::wstring uri = take_co_text(text);
    static const std::wregex web(L"^https?:.*$", std::regex_constants::ECMAScript);
    if (std::regex_match(uri, web) && OpenInDefaultBrowser(g_page.window, uri))
        args->put_Handled(TRUE);
    return S_OK;
}

// Decides about each navigation before it loads. Whatever is not classified as stay is cancelled
// here: it is either handed to the default browser or just logged.
HRESULT OnWebViewNavigationStarting(ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args)
{
    LPWSTR text = nullptr;
    UINT64 id = 0;
    if (!args || FAILED(args->get_Uri(&text)))
        return S_OK;
    const std::wstring uri = take_co_text(text);
    args->get_NavigationId(&id);
    // The page stays on its own site; other web addresses open in the default browser.
    const InformationLink link = ClassifyInformationLink(uri);
    if (link != InformationLink::stay) {
        if (link == InformationLink::default_browser)
            OpenInDefaultBrowser(g_page.window, uri);
        else
            debug_wprintf(L"Information page: navigation refused: %ls", uri.c_str());
        args->put_Cancel(TRUE);
        // WebView2 also reports the completion of a cancelled navigation. The id kept here lets
        // OnWebViewNavigationCompleted recognise it.
        if (g_page.host)
            g_page.host->cancelled.insert(id);
        return S_OK;
    }
    // A redirect raises this event again under the same id, so the assignment replaces the address
    // with the latest one.
    if (g_page.host)
        g_page.host->started[id] = uri;
    return S_OK;
}

HRESULT OnWebViewNavigationCompleted(ICoreWebView2* sender, ICoreWebView2NavigationCompletedEventArgs* args)
{
    if (!args)
        return S_OK;
    UINT64 id = 0;
    args->get_NavigationId(&id);
    std::wstring uri;
    if (g_page.host) {
        // erase returns 1 for an id this page cancelled. The document on display was not replaced,
        // so its background is left alone and nothing is logged.
        if (g_page.host->cancelled.erase(id))
            return S_OK;
        auto found = g_page.host->started.find(id);
        if (found != g_page.host->started.end()) {
            // The entry is taken out whether the navigation succeeded or not, which keeps the
            // table down to the navigations under way.
            uri = std::move(found->second);
            g_page.host->started.erase(found);
        }
    }
    BOOL success = FALSE;
    const HRESULT hr = args->get_IsSuccess(&success);
    // Both the call and the reported result must be good. A failed get_IsSuccess is treated as a
    // failed navigation, and its code is logged below.
    if (SUCCEEDED(hr) && success) {
        run_script(sender, L"document.body.style.backgroundColor = 'black';");
        return S_OK;
    }
    if (DebugLogEnabled)
        debug_printf("[Infomation Navigate error]");
    run_script(sender, L"document.body.style.backgroundColor = 'white';");
    if (DebugLogEnabled) {
        if (!uri.empty())
            debug_wprintf(L"URL   : %ls", uri.c_str());
        if (FAILED(hr))
            debug_printf("Code  : 0x%08x", static_cast<unsigned>(hr));
        int status = 0;
        if (SUCCEEDED(args->get_WebErrorStatus(&status)))
            debug_wprintf(L"Status: %ls", WebErrorStatusText(status).c_str());
        debug_output_w(nullptr, true);
    }
    return S_OK;
}

// Undoes init_page and OnWebViewControllerCreated, in the same order as a controller's
// replacement. Clearing the window makes a controller that arrives later fail the parent check, so
// it is closed at once. Each step accepts a page that never got its controller.
void close_page()
{
    g_page.host.reset();
    release(g_page.view);
    if (g_page.controller)
        g_page.controller->Close();
    release(g_page.controller);
    release(g_page.environment);
    ReleaseDialogFont(g_page.font);
    g_page.window = nullptr;
}

void init_page(HWND page, const WebView2PageParam* param)
{
    shell::localize_dialog(page, "145");
    SetDefaultDialogFont(g_page.font, page);
    PreparePageWindow(page);
    // Must be set before the controller is requested, because the completion handler compares the
    // controller's parent with it.
    g_page.window = page;
    release(g_page.environment);
    // The page takes its own reference, so it does not depend on how long the caller or the
    // program-wide record keeps the environment.
    if (param && param->environment) {
        param->environment->AddRef();
        g_page.environment = param->environment;
    }
    // Without an environment the dialog still opens, but with no browser in it.
    if (!g_page.environment)
        return;
    auto* handler = new (std::nothrow) ControllerHandler();
    if (!handler)
        return;
    const HRESULT hr = g_page.environment->CreateCoreWebView2Controller(page, handler);
    handler->Release();
    if (FAILED(hr))
        debug_printf("WebView2: the page's controller could not be created (0x%08x).", static_cast<unsigned>(hr));
}

} // namespace

namespace information_page_local {

// The loader library can be there without a runtime, so its presence is not enough: the loader is
// asked for the version of the installed runtime. A missing export, a failure, or a null or empty
// version counts as not available.
bool webview2_runtime_available()
{
    if (g_test_loader)
        return true;
    HMODULE module = loader_module();
    if (!module)
        return false;
    using VersionFn = HRESULT(STDAPICALLTYPE*)(const wchar_t*, wchar_t**);
    auto version = reinterpret_cast<VersionFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
    wchar_t* text = nullptr;
    const bool available = version && SUCCEEDED(version(nullptr, &text)) && text && *text;
    if (text)
        CoTaskMemFree(text);
    return available;
}

} // namespace information_page_local

// Null brings back the real library. While a test function is set, webview2_runtime_available also
// answers true without asking anything.
void SetWebView2LoaderForTesting(CreateWebView2EnvironmentFn create) { g_test_loader = create; }

// A success is recorded in any state, while a failure settles only a record not yet settled, so a
// late failure cannot throw away a working environment. With two creations under way, the first
// answer finds state 1 and posts; the second finds state 2 and posts nothing.
HRESULT OnWebViewEnvironmentCreated(HRESULT result, ICoreWebView2Environment* environment)
{
    int old_state = 0;
    HWND waiting = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_environment.lock);
        old_state = g_environment.state;
        waiting = g_environment.target;
        if (SUCCEEDED(result) && environment) {
            release(g_environment.environment);
            environment->AddRef();
            g_environment.environment = environment;
            g_environment.state = 2;
            g_environment.target = nullptr;
        } else if (g_environment.state != 2) {
            release(g_environment.environment);
            g_environment.state = 2;
            g_environment.target = nullptr;
        }
    }
    // Posted after the lock is released, using the copies taken under it.
    if (old_state == 1 && waiting)
        PostMessageW(waiting, kMsgWebView2Settled, 0, 0);
    return result;
}

// The dialog hears of the outcome through kMsgWebView2Settled, for failure as for success, and
// then asks AcquireWebView2Environment. If the record is already settled, the message is posted at
// once. A call made while the state is 1 puts its dialog in place of the one waiting.
void RequestWebView2Environment(HWND startup_dialog)
{
    {
        std::lock_guard<std::mutex> guard(g_environment.lock);
        if (g_environment.state == 2) {
            PostMessageW(startup_dialog, kMsgWebView2Settled, 0, 0);
            return;
        }
        if (g_environment.state != 1) {
            release(g_environment.environment);
            g_environment.state = 1;
        }
        g_environment.target = startup_dialog;
    }
    static const std::wstring user_data = GetCommonFolder();
    // The error if no loader is found. Once there is one, the error becomes E_OUTOFMEMORY, and
    // then the result of the create call if a handler could be made.
    HRESULT hr = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    if (CreateWebView2EnvironmentFn create = loader_entry()) {
        auto* handler = new (std::nothrow) EnvironmentHandler();
        hr = E_OUTOFMEMORY;
        if (handler) {
            // A null folder leaves the choice of the user data folder to WebView2.
            hr = create(nullptr, user_data.empty() ? nullptr : user_data.c_str(), nullptr, handler);
            handler->Release();
        }
    }
    if (FAILED(hr)) {
        debug_wprintf(L"WebView2: Error(0x%08x)", static_cast<unsigned>(hr));
        if (settle_failure())
            PostMessageW(startup_dialog, kMsgWebView2Settled, 0, 0);
    }
}

// Back to state 0, so the next request starts a new creation. Pages that hold their own reference
// keep a valid environment.
void ReleaseWebView2Environment()
{
    std::lock_guard<std::mutex> guard(g_environment.lock);
    release(g_environment.environment);
    g_environment.state = 0;
    g_environment.target = nullptr;
}

// State 2 says only that the attempt is over; whether it worked shows in
// AcquireWebView2Environment.
int WebView2EnvironmentState()
{
    std::lock_guard<std::mutex> guard(g_environment.lock);
    return g_environment.state;
}

// The caller owns the reference and must release it. Null means not settled yet or failed. The
// reference is added under the lock, so a release on another thread cannot come in between.
ICoreWebView2Environment* AcquireWebView2Environment()
{
    std::lock_guard<std::mutex> guard(g_environment.lock);
    if (g_environment.state != 2 || !g_environment.environment)
        return nullptr;
    g_environment.environment->AddRef();
    return g_environment.environment;
}

// Finds the zoom at which the whole background fits the client area. A client of 1200 by 900
// pixels at scale 1.5 is 800 by 600 units; for a background of 800 by 500 the ratios are 1.0 and
// 1.2, and the smaller one, 1.0, is returned.
double WebView2ZoomFor(const RECT& client, float scale_x, float scale_y, const InformationBackgroundSize* size)
{
    if (!size)
        return 1.0;
    double zoom = 0;
    bool defined = false;
    // An axis with a zero scale or size is left out, which avoids the division by zero. If both
    // drop out, the result is 1.0.
    if (scale_x != 0 && size->width != 0) {
        zoom = (client.right - client.left) / double(scale_x) / size->width;
        defined = true;
    }
    if (scale_y != 0 && size->height != 0) {
        const double y = (client.bottom - client.top) / double(scale_y) / size->height;
        zoom = defined ? std::min(zoom, y) : y;
        defined = true;
    }
    return defined ? zoom : 1.0;
}

// Needs only the controller, so it can run before the view is known. It must run again whenever
// the window's size or its scale changes, as both go into the zoom.
HRESULT FitWebView2Page()
{
    if (!g_page.controller)
        return E_POINTER;
    HWND parent = nullptr;
    HRESULT hr = g_page.controller->get_ParentWindow(&parent);
    if (FAILED(hr))
        return hr;
    double zoom = 1.0;
    RECT client{};
    if (GetClientRect(parent, &client)) {
        g_page.controller->put_Bounds(client);
        const dpi_scale_t scale = GetWindowDpiScale(parent);
        zoom = WebView2ZoomFor(client, scale.x, scale.y, GetInformationBackgroundSize());
    }
    return g_page.controller->put_ZoomFactor(zoom);
}

// The status is the index into the table, so the order of the rows matters: 7 gives "Timeout.". A
// value outside the table keeps its number, so 25 gives "Unknown. (25)".
std::wstring WebErrorStatusText(int status)
{
    static const wchar_t* const kTexts[] = {
        L"Unknown.",
        L"Certificate common name is incorrect.",
        L"Certificate expired.",
        L"Client certificate contains errors.",
        L"Certificate revoked.",
        L"Certificate is invalid.",
        L"Server unreachable.",
        L"Timeout.",
        L"Error http invalid server response.",
        L"Connection aborted.",
        L"Connection reset.",
        L"Disconnected.",
        L"Cannot connect.",
        L"Host name not resolved.",
        L"Operation canceled.",
        L"Redirect failed.",
        L"Unexpected error.",
        L"Valid authentication credentials required.",
        L"Valid proxy authentication required.",
    };
    // Ties the number of rows to the bound in the test below; change both together when adding a
    // row.
    static_assert(sizeof kTexts / sizeof kTexts[0] == 19);
    if (status >= 0 && status < 19)
        return kTexts[status];
    return L"Unknown. (" + std::to_wstring(status) + L")";
}

INT_PTR CALLBACK WebView2PageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    // An exception must not pass through the system code that calls a dialog procedure, so it is
    // logged and the message counts as not handled.
    try {
        switch (message) {
        case WM_INITDIALOG:
            init_page(page, reinterpret_cast<const WebView2PageParam*>(lparam));
            return TRUE;
        case WM_SIZE:
            // Sizes can arrive before the controller does; OnWebViewControllerCreated then does
            // the first fit itself.
            if (g_page.controller && page == g_page.window)
                FitWebView2Page();
            return FALSE;
        case shell::kMsgPageDpi:
            ApplyDialogFontToChildren(g_page.font, wparam, true, lparam != 0);
            if (g_page.controller)
                FitWebView2Page();
            return TRUE;
        case WM_DESTROY:
            // Only the window recorded in g_page may tear the page down.
            if (page == g_page.window)
                close_page();
            return FALSE;
        default:
            return FALSE;
        }
    } catch (const std::exception& e) {
        debug_printf("WebView2 page: exception %s", e.what());
    } catch (...) {
        debug_printf("WebView2 page: exception");
    }
    return FALSE;
}
