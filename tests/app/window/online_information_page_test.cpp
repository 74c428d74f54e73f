// The information page's browser hosts under Wine: without WebView2 the page is the Internet
// Explorer page with its ActiveX host; the host's container answers the control's questions;
// the event sink hands web links to the default browser; and the WebView2 page, driven by a
// stand-in runtime, registers its events, navigates, fits, colours and cleans up.
#include "app/online/activex_host.h"
#include "app/online/info_server.h"
#include "app/online/information_page.h"
#include "app/online/information_page_hosts.h"
#include "app/online/webview2_api.h"
#include "app/shell_globals.h"
#include "locale/resource_ids.h"

#include "foundation/files/folders.h"
#include "foundation/settings/registry_settings.h"
#include "tests/support/test_paths.h"
#include "tests/support/message_pump.h"

#include <windows.h>
#include <commctrl.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An ActiveX host window takes the control it should create from its window text, so this class id
// of the WebBrowser control is passed as a window title, not to a COM call.
constexpr wchar_t kWebBrowserClsid[] = L"{8856F961-340A-11D0-A96B-00C04FD705A2}";

// Targets the shell was asked to open, in call order. It lives at file level because the hook is a
// plain function with no context argument; SetUp clears it, and the table tests clear it again for
// each case.
std::vector<std::wstring> g_opened;
// What record_open answers. False plays a shell that refuses the link, which lets a test tell "was
// asked to open" from "did open".
bool g_open_answer = true;

// Takes the place of the shell's open call, so no real browser starts during a test. A null target
// is stored as an empty string and so still counts as a call.
bool record_open(HWND, const wchar_t* target, int)
{
    g_opened.push_back(target ? target : L"");
    return g_open_answer;
}

using marovel::test::pump_pending;
using marovel::test::pump_until;

// The buffer starts zeroed, so a window whose class can't be read gives an empty string, which
// then fails the comparison.
std::wstring class_of(HWND window)
{
    wchar_t name[64]{};
    GetClassNameW(window, name, 64);
    return name;
}

// A top-level window with a tab control, standing in for the start-up dialog.
class InformationPageWindow : public testing::Test {
protected:
    // An ASSERT that fails here skips the test body, but GoogleTest still runs TearDown. The
    // window handles therefore start null, and TearDown checks owner_ before destroying it.
    void SetUp() override
    {
        // OleInitialize returns S_FALSE when the thread is already initialised. That counts as
        // success too and needs its own OleUninitialize, hence SUCCEEDED instead of a comparison
        // with S_OK.
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        RegisterDataFolders(L"QuillaneWorks\\marovel_4_trial");
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES};
        InitCommonControlsEx(&controls);
        resources_ = marovel::test::program_resources();
        ASSERT_NE(resources_, nullptr) << "the game program was not built";
        // #32770 is the system's dialog class, so the page gets the kind of owner it has in the
        // program without a dialog template or a modal loop.
        owner_ = CreateWindowExW(0, L"#32770", L"Start-up", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 760, 560, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
        // For a child window the menu argument carries the control id, hence the cast of IDC_TABS.
        tabs_ = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE, 10, 10, 738, 460, owner_,
                                reinterpret_cast<HMENU>(IDC_TABS), nullptr, nullptr);
        ASSERT_NE(tabs_, nullptr);
        g_opened.clear();
        g_open_answer = true;
        shell::set_shell_open(record_open);
        RegWriteDword(L"main", L"ConnectNetwork", 0);
        // The environment and its settled state outlive a single test, so both are reset here.
        // Otherwise an answer left by an earlier test would decide which host the next page gets.
        ReleaseWebView2Environment();
        SetWebView2LoaderForTesting(nullptr);
    }
    // The order matters: the window goes first, taking the tabs and a page still open with it
    // while OLE and the environment exist. The hooks are put back after that, and OleUninitialize
    // comes last to balance SetUp.
    void TearDown() override
    {
        if (owner_)
            DestroyWindow(owner_);
        // Messages posted during the destruction are handled here, while the recording shell hook
        // is still in place.
        pump_pending();
        ReleaseWebView2Environment();
        SetWebView2LoaderForTesting(nullptr);
        shell::set_shell_open(nullptr);
        SetInfoServerBaseUrlForTesting(nullptr);
        RegDeleteSetting(L"main", L"ConnectNetwork");
        OleUninitialize();
    }

    HMODULE resources_ = nullptr;
    // Destroying this window also destroys tabs_, its child, so tabs_ needs no clean-up of its
    // own.
    HWND owner_ = nullptr;
    HWND tabs_ = nullptr;
};

// No loader is set here, so the request has nothing to wait for. The test follows that answer
// through to the page, which must then carry the ActiveX host as a child control.
TEST_F(InformationPageWindow, WithoutWebView2ThePageIsTheInternetExplorerHost)
{
    EXPECT_EQ(ChooseInformationHost(), InformationHost::internet_explorer);
    RequestWebView2Environment(owner_);
    pump_pending();
    // State 2 means that the question is settled, not that it succeeded: the tests with a working
    // and with a failing loader expect the same 2. Whether there is an environment shows in the
    // acquire call.
    EXPECT_EQ(WebView2EnvironmentState(), 2) << "a missing loader settles the question at once";
    EXPECT_EQ(AcquireWebView2Environment(), nullptr);

    HWND page = CreateInformationPage(resources_, tabs_);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetParent(page), owner_) << "the page moves from the tab control to the dialog";
    HWND host = GetDlgItem(page, kInformationBrowserControl);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(class_of(host), kActiveXHostClass);
    // Client rectangles start at 0,0, so comparing right and bottom compares the whole size.
    RECT page_rect{}, host_rect{};
    GetClientRect(page, &page_rect);
    GetClientRect(host, &host_rect);
    EXPECT_EQ(host_rect.right, page_rect.right) << "the browser fills the page";
    EXPECT_EQ(host_rect.bottom, page_rect.bottom);
    pump_pending();
    // The page is destroyed, not the host: as a child window the host goes with it, and its
    // control has to shut down on that path.
    EXPECT_TRUE(DestroyWindow(page));
    pump_pending();
    EXPECT_TRUE(g_opened.empty());
}

// The DPI message comes first and the resize second, so the final size must come from the resize
// and not from a rectangle kept from the DPI change.
TEST_F(InformationPageWindow, DpiChangeAndResizeKeepThePageWhole)
{
    HWND page = CreateInformationPage(resources_, tabs_);
    ASSERT_NE(page, nullptr);
    // 144 in both words is 150 % of the standard 96 dpi, packed as horizontal and vertical values
    // in the way WM_DPICHANGED does it.
    SendMessageW(page, shell::kMsgPageDpi, MAKEWPARAM(144, 144), 1);
    SetWindowPos(page, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    RECT host_rect{};
    // The host is looked up anew on each pass and may get its size from a message handled later,
    // so the test pumps until it fits. The checks below repeat the condition to report the size
    // really seen.
    pump_until([&] {
        GetClientRect(GetDlgItem(page, kInformationBrowserControl), &host_rect);
        return host_rect.right == 300 && host_rect.bottom == 200;
    });
    EXPECT_EQ(host_rect.right, 300);
    EXPECT_EQ(host_rect.bottom, 200);
    EXPECT_TRUE(DestroyWindow(page));
    pump_pending();
}

// A control that can't be created must not make the window creation fail. The error is kept with
// the host and read through GetActiveXHostResult, so a caller has to ask for it after
// CreateWindowExW.
TEST_F(InformationPageWindow, HostOfAnUnknownControlStaysEmpty)
{
    ASSERT_TRUE(RegisterActiveXHostClass());
    // Four ways to fail: a well-formed class id that is not registered, an unknown program name,
    // no text, and a class id without its closing brace.
    for (const wchar_t* text : {L"{00000000-1111-2222-3333-444444444444}", L"No.Such.Control", L"", L"{broken"}) {
        HWND host = CreateWindowExW(0, kActiveXHostClass, text, WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, owner_,
                                    nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr) << "the window exists even without its control";
        EXPECT_TRUE(FAILED(GetActiveXHostResult(host))) << text;
        EXPECT_EQ(GetActiveXControl(host), nullptr) << text;
        EXPECT_TRUE(DestroyWindow(host));
    }
    // The accessors must recognise a window of another class and answer with an error or null
    // instead of treating its data as a host's.
    EXPECT_EQ(GetActiveXHostResult(owner_), E_INVALIDARG) << "not a host window";
    EXPECT_EQ(GetActiveXHostSite(owner_), nullptr);
}

// The class id is deliberately one that creates no control: the site exists without it, so these
// answers don't depend on what the system has installed.
TEST_F(InformationPageWindow, HostSiteAnswersTheContainerInterfaces)
{
    ASSERT_TRUE(RegisterActiveXHostClass());
    HWND host = CreateWindowExW(0, kActiveXHostClass, L"{00000000-1111-2222-3333-444444444444}",
                                WS_CHILD | WS_VISIBLE, 0, 0, 120, 80, owner_, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    // The reference returned here belongs to the test. It keeps the site alive after its window is
    // destroyed and is given back in the last line.
    IUnknown* site = GetActiveXHostSite(host);
    ASSERT_NE(site, nullptr);

    const IID* answered[] = {&IID_IUnknown, &IID_IOleClientSite, &IID_IOleWindow, &IID_IOleInPlaceSite,
                             &IID_IOleInPlaceUIWindow, &IID_IOleInPlaceFrame, &IID_IDocHostUIHandler};
    for (const IID* iid : answered) {
        IUnknown* p = nullptr;
        ASSERT_EQ(site->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
        // COM's identity rule: asking for IUnknown through whichever interface must give the same
        // pointer, even where the object inherits several interfaces with different addresses.
        IUnknown* identity = nullptr;
        ASSERT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity, site) << "one object behind every interface";
        // Both successful queries added a reference. Giving them back here is what lets the final
        // Release reach exactly zero.
        identity->Release();
        p->Release();
    }
    for (const IID* iid : {&IID_IDispatch, &IID_IOleObject, &IID_IWebBrowser2}) {
        // Starts as a non-null dummy, so the null check below proves that a refused query clears
        // the caller's pointer and doesn't just leave it alone.
        void* p = reinterpret_cast<void*>(1);
        EXPECT_EQ(site->QueryInterface(*iid, &p), E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_EQ(site->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    IOleInPlaceSite* in_place = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&in_place)), S_OK);
    IOleInPlaceFrame* frame = nullptr;
    // Another dummy start value: the site has to write null itself, which in OLE says that there
    // is no document window apart from the frame.
    IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{sizeof info};
    ASSERT_EQ(in_place->GetWindowContext(&frame, &document, &position, &clip, &info), S_OK);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(document, nullptr);
    // The host was created 120 x 80 without a border, so its client area, the room offered to the
    // control, has the same size.
    EXPECT_EQ(position.right, 120);
    EXPECT_EQ(position.bottom, 80);
    EXPECT_EQ(clip.right, 120);
    HWND frame_window = nullptr;
    EXPECT_EQ(frame->GetWindow(&frame_window), S_OK);
    frame->Release();
    in_place->Release();

    IDocHostUIHandler* ui = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&ui)), S_OK);
    DOCHOSTUIINFO host_info{sizeof host_info};
    ASSERT_EQ(ui->GetHostInfo(&host_info), S_OK);
    EXPECT_TRUE(host_info.dwFlags & DOCHOSTUIFLAG_NO3DBORDER);
    // S_FALSE tells the browser that the host showed no menu, so it shows its own; S_OK would
    // suppress it.
    EXPECT_EQ(ui->ShowContextMenu(0, nullptr, nullptr, nullptr), S_FALSE) << "the browser's own menu";
    ui->Release();

    EXPECT_TRUE(DestroyWindow(host));
    // The window let go of the site; the caller's reference still works and is the last.
    IOleWindow* window = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
    // A dummy handle again, though here the result code decides: with its window gone the site
    // must report E_FAIL and not hand out a stale handle.
    HWND seen = reinterpret_cast<HWND>(1);
    EXPECT_EQ(window->GetWindow(&seen), E_FAIL);
    window->Release();
    // Zero proves two things at once: the window dropped its own reference when it was destroyed,
    // and none of the queries above left one behind.
    EXPECT_EQ(site->Release(), 0u);
}

// The one test with a real control. Where the system lacks it the test is skipped, but even then a
// failed result must go together with a null control.
TEST_F(InformationPageWindow, WebBrowserControlIsHostedWhenTheSystemHasIt)
{
    ASSERT_TRUE(RegisterActiveXHostClass());
    HWND host = CreateWindowExW(0, kActiveXHostClass, kWebBrowserClsid, WS_CHILD | WS_VISIBLE, 0, 0, 200, 150,
                                owner_, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    if (FAILED(GetActiveXHostResult(host))) {
        EXPECT_EQ(GetActiveXControl(host), nullptr);
        // GTEST_SKIP returns from the test body, so the window has to be destroyed before it.
        DestroyWindow(host);
        GTEST_SKIP() << "this system has no WebBrowser control";
    }
    // The accessor hands out a counted reference, released below before the window goes, so that
    // the test doesn't keep the control alive past its host.
    IUnknown* control = GetActiveXControl(host);
    ASSERT_NE(control, nullptr);
    IWebBrowser2* browser = nullptr;
    EXPECT_EQ(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)), S_OK);
    if (browser)
        browser->Release();
    control->Release();
    // Resizes the host while a control is active in it. No size is checked; the step is there to
    // run that path and the destruction that follows.
    SetWindowPos(host, nullptr, 0, 0, 300, 220, SWP_NOMOVE | SWP_NOZORDER);
    pump_pending();
    EXPECT_TRUE(DestroyWindow(host));
    pump_pending();
}

// Invokes the sink the way the browser does: arguments last first.
HRESULT invoke(IDispatch* sink, DISPID id, std::vector<VARIANT> first_to_last, WORD flags = DISPATCH_METHOD)
{
    // DISPPARAMS holds its arguments last first, while the tests write them in documented order.
    // For NewWindow3's five arguments the URL ends up at index 0, Cancel at index 3 and ppDisp at
    // index 4.
    std::vector<VARIANT> reversed(first_to_last.rbegin(), first_to_last.rend());
    // The variants are plain copies and nothing is cleared afterwards: strings and referenced
    // variables stay with the caller and must outlive the call.
    DISPPARAMS params{reversed.data(), nullptr, UINT(reversed.size()), 0};
    return sink->Invoke(id, IID_NULL, 0, flags, &params, nullptr, nullptr, nullptr);
}

// Borrows the string: the variant must not be cleared, because the caller frees the BSTR itself.
VARIANT bstr(BSTR text)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = text;
    return v;
}

// Points at the caller's variable, which is how an event hands back its Cancel answer: the sink
// writes through the pointer and the test reads the variable afterwards.
VARIANT bool_ref(VARIANT_BOOL* value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_BOOL;
    V_BOOLREF(&v) = value;
    return v;
}

// BeforeNavigate2 passes its URL as a reference to another variant, so the sink has to follow two
// steps to reach the string. The inner variant must live until the call returns.
VARIANT variant_ref(VARIANT* value)
{
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&v) = value;
    return v;
}

// Stands in for arguments whose value doesn't matter to the case at hand, so that the others keep
// their positions.
VARIANT empty()
{
    VARIANT v;
    VariantInit(&v);
    return v;
}

TEST_F(InformationPageWindow, NewWindowsWithWebAddressesOpenInTheDefaultBrowser)
{
    IDispatch* sink = CreateTridentEventSink(owner_);
    ASSERT_NE(sink, nullptr);
    IUnknown* p = nullptr;
    EXPECT_EQ(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&p)), S_OK);
    p->Release();
    EXPECT_EQ(sink->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&p)), E_NOINTERFACE);
    // 7, and below 1 and 42, are start values that the right answers differ from, so each check
    // shows that the sink really wrote its output.
    UINT type_count = 7;
    EXPECT_EQ(sink->GetTypeInfoCount(&type_count), S_OK);
    EXPECT_EQ(type_count, 0u);
    ITypeInfo* type_info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(sink->GetTypeInfo(0, 0, &type_info), S_OK);
    EXPECT_EQ(type_info, nullptr);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Navigate")};
    DISPID ids[1] = {42};
    EXPECT_EQ(sink->GetIDsOfNames(IID_NULL, names, 1, 0, ids), S_OK);
    // No name is resolved; the sink works by event number alone, which is how the browser raises
    // its events.
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);

    // opened says that the shell was asked, cancelled that the browser's own new window was
    // stopped. They differ in the refused row: the shell is asked but says no, so Cancel stays
    // false and the browser may still open its window.
    struct Case {
        const wchar_t* url;
        bool shell_accepts;
        bool opened;
        bool cancelled;
    };
    const Case cases[] = {
        {L"https://example.org/news", true, true, true},
        {L"http://example.org/", true, true, true},
        {L"https://example.org/refused", false, true, false},
        {L"mailto:support@example.org", true, false, false},
        {L"HTTPS://example.org/", true, false, false},
        {L"javascript:alert(1)", true, false, false},
    };
    for (const Case& c : cases) {
        g_opened.clear();
        g_open_answer = c.shell_accepts;
        VARIANT_BOOL cancel = VARIANT_FALSE;
        BSTR url = SysAllocString(c.url);
        BSTR context = SysAllocString(L"https://info.example/");
        VARIANT flags = empty();
        V_VT(&flags) = VT_I4;
        // NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl)
        EXPECT_EQ(invoke(sink, DISPID_NEWWINDOW3, {empty(), bool_ref(&cancel), flags, bstr(context), bstr(url)}), S_OK);
        EXPECT_EQ(!g_opened.empty(), c.opened) << c.url;
        if (c.opened) {
            // A fatal check, since the next line reads the first entry.
            ASSERT_EQ(g_opened.size(), 1u);
            EXPECT_EQ(g_opened[0], c.url);
        }
        EXPECT_EQ(cancel != VARIANT_FALSE, c.cancelled) << c.url;
        SysFreeString(url);
        SysFreeString(context);
    }
    // Not a method call, too few or no arguments: nothing happens and nothing breaks.
    VARIANT_BOOL cancel = VARIANT_FALSE;
    BSTR url = SysAllocString(L"https://example.org/");
    g_opened.clear();
    // The arguments are complete here but the call is a property read, so the flags alone must
    // make the sink ignore it.
    EXPECT_EQ(invoke(sink, DISPID_NEWWINDOW3, {empty(), bool_ref(&cancel), empty(), empty(), bstr(url)},
                     DISPATCH_PROPERTYGET), S_OK);
    // With three arguments the URL still sits at index 0, but index 3, where Cancel belongs, lies
    // past the end. The sink must check the count before it reads.
    EXPECT_EQ(invoke(sink, DISPID_NEWWINDOW3, {bool_ref(&cancel), empty(), bstr(url)}), S_OK);
    // A null argument block must be accepted too, for an event the sink handles and, in the next
    // line, for one it doesn't know.
    EXPECT_EQ(sink->Invoke(DISPID_NEWWINDOW3, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(sink->Invoke(12345, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_TRUE(g_opened.empty());
    EXPECT_EQ(cancel, VARIANT_FALSE);
    SysFreeString(url);
    // A navigation error without a browser only logs.
    EXPECT_EQ(invoke(sink, DISPID_NAVIGATEERROR, {empty(), empty(), empty(), empty(), bool_ref(&cancel)}), S_OK);
    // The reference from creation is the last one, so zero shows that none of the calls above kept
    // another.
    EXPECT_EQ(sink->Release(), 0u);
}

// Runs the sink's rule for page navigations: stay on the information server's host, hand other web
// addresses to the default browser, and cancel what is neither.
TEST_F(InformationPageWindow, TopLevelNavigationStaysOnTheInformationSite)
{
    // The rule takes its host from this address. TearDown puts the normal one back.
    SetInfoServerBaseUrlForTesting("https://info.example.jp/game/");
    IDispatch* sink = CreateTridentEventSink(owner_);
    ASSERT_NE(sink, nullptr);
    struct Case {
        const wchar_t* url;
        bool cancelled;
        bool opened;
    };
    const Case cases[] = {
        {L"https://info.example.jp/game/?product=marovel_4", false, false},
        {L"http://INFO.example.jp/other", false, false},
        {L"https://elsewhere.example.com/", true, true},
        {L"https://info.example.jp@elsewhere.example.com/", true, true},
        {L"ftp://info.example.jp/file", true, false},
        {L"about:blank", false, false},
    };
    for (const Case& c : cases) {
        g_opened.clear();
        VARIANT_BOOL cancel = VARIANT_FALSE;
        BSTR text = SysAllocString(c.url);
        // Needs a variable of its own, because the argument list below holds just a pointer to it.
        VARIANT url = bstr(text);
        // BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
        EXPECT_EQ(invoke(sink, DISPID_BEFORENAVIGATE2,
                         {empty(), variant_ref(&url), empty(), empty(), empty(), empty(), bool_ref(&cancel)}),
                  S_OK);
        EXPECT_EQ(cancel != VARIANT_FALSE, c.cancelled) << c.url;
        EXPECT_EQ(!g_opened.empty(), c.opened) << c.url;
        SysFreeString(text);
    }
    sink->Release();
}

// ---- A stand-in WebView2 runtime ----

#define STUB(name, ...) \
    HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

// One log for the view and the controller together, so a test can check the order of calls across
// both objects by comparing a single list.
std::vector<std::string> g_calls;

// Counts references but never deletes: the fakes live on a test's stack or inside one another, and
// tests read the count afterwards. It starts at 1 for the owner, so a final 1 means that everybody
// else has let go.
template <class I>
class Fake : public I {
public:
    // Knows IUnknown alone, so code that asks a fake for a further interface gets E_NOINTERFACE
    // and has to manage without it.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    ULONG references = 1;
};

// The three switches start off, so finding them on later proves that the page set each one itself.
class FakeSettings : public Fake<ICoreWebView2Settings> {
public:
    STUB(get_IsScriptEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL v) override { script = v; return S_OK; }
    STUB(get_IsWebMessageEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override { messages = v; return S_OK; }
    STUB(get_AreDefaultScriptDialogsEnabled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL v) override { dialogs = v; return S_OK; }
    BOOL script = FALSE, messages = FALSE, dialogs = FALSE;
};

// Acts out the calls the page is expected to make and answers E_NOTIMPL to the others. Its
// handlers are kept so that a test can raise the events by calling them directly.
class FakeView : public Fake<ICoreWebView2> {
public:
    HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** s) override
    {
        // The caller receives a counted reference and must release it; the clean-up test checks
        // this by expecting the settings' count to be back at 1.
        settings.AddRef();
        *s = &settings;
        return S_OK;
    }
    STUB(get_Source, LPWSTR*)
    HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override
    {
        // Copied, since the caller's string need only last for the call.
        navigated = uri;
        g_calls.push_back("Navigate");
        return S_OK;
    }
    STUB(NavigateToString, LPCWSTR)
    HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                     EventRegistrationToken* t) override
    {
        return add(starting, h, t, "add_NavigationStarting");
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken t) override
    {
        return remove(starting, t, "remove_NavigationStarting");
    }
    STUB(add_ContentLoading, IUnknown*, EventRegistrationToken*)
    STUB(remove_ContentLoading, EventRegistrationToken)
    STUB(add_SourceChanged, IUnknown*, EventRegistrationToken*)
    STUB(remove_SourceChanged, EventRegistrationToken)
    STUB(add_HistoryChanged, IUnknown*, EventRegistrationToken*)
    STUB(remove_HistoryChanged, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                      EventRegistrationToken* t) override
    {
        return add(completed, h, t, "add_NavigationCompleted");
    }
    HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken t) override
    {
        return remove(completed, t, "remove_NavigationCompleted");
    }
    STUB(add_FrameNavigationStarting, IUnknown*, EventRegistrationToken*)
    STUB(remove_FrameNavigationStarting, EventRegistrationToken)
    STUB(add_FrameNavigationCompleted, IUnknown*, EventRegistrationToken*)
    STUB(remove_FrameNavigationCompleted, EventRegistrationToken)
    STUB(add_ScriptDialogOpening, IUnknown*, EventRegistrationToken*)
    STUB(remove_ScriptDialogOpening, EventRegistrationToken)
    STUB(add_PermissionRequested, IUnknown*, EventRegistrationToken*)
    STUB(remove_PermissionRequested, EventRegistrationToken)
    STUB(add_ProcessFailed, IUnknown*, EventRegistrationToken*)
    STUB(remove_ProcessFailed, EventRegistrationToken)
    STUB(AddScriptToExecuteOnDocumentCreated, LPCWSTR, IUnknown*)
    STUB(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
    HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script, IUnknown*) override
    {
        scripts.push_back(script);
        return S_OK;
    }
    STUB(CapturePreview, int, IStream*, IUnknown*)
    STUB(Reload)
    STUB(PostWebMessageAsJson, LPCWSTR)
    STUB(PostWebMessageAsString, LPCWSTR)
    STUB(add_WebMessageReceived, IUnknown*, EventRegistrationToken*)
    STUB(remove_WebMessageReceived, EventRegistrationToken)
    STUB(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR, IUnknown*)
    STUB(get_BrowserProcessId, UINT32*)
    STUB(get_CanGoBack, BOOL*)
    STUB(get_CanGoForward, BOOL*)
    STUB(GoBack)
    STUB(GoForward)
    STUB(GetDevToolsProtocolEventReceiver, LPCWSTR, IUnknown**)
    STUB(Stop)
    HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                     EventRegistrationToken* t) override
    {
        return add(new_window, h, t, "add_NewWindowRequested");
    }
    HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken t) override
    {
        return remove(new_window, t, "remove_NewWindowRequested");
    }

    // Holds a reference to the handler until it is removed, as a real event source does, so a page
    // that forgets to unregister would keep its handler alive. Tokens count up from 1 across the
    // view's events.
    template <class H>
    HRESULT add(H*& slot, H* h, EventRegistrationToken* t, const char* name)
    {
        g_calls.push_back(name);
        h->AddRef();
        slot = h;
        t->value = ++next_token;
        return S_OK;
    }
    // The token is not looked at: there is one slot per event, and the logged name tells which was
    // removed. Removing from an empty slot is logged too and otherwise does nothing.
    template <class H>
    HRESULT remove(H*& slot, EventRegistrationToken, const char* name)
    {
        g_calls.push_back(name);
        if (slot)
            slot->Release();
        slot = nullptr;
        return S_OK;
    }

    FakeSettings settings;
    std::wstring navigated;
    std::vector<std::wstring> scripts;
    ICoreWebView2NavigationStartingEventHandler* starting = nullptr;
    ICoreWebView2NavigationCompletedEventHandler* completed = nullptr;
    ICoreWebView2NewWindowRequestedEventHandler* new_window = nullptr;
    std::int64_t next_token = 0;
};

// Contains its view, so both live equally long, but their reference counts are separate and the
// tests check each of them.
class FakeController : public Fake<ICoreWebView2Controller> {
public:
    STUB(get_IsVisible, BOOL*)
    STUB(put_IsVisible, BOOL)
    STUB(get_Bounds, RECT*)
    HRESULT STDMETHODCALLTYPE put_Bounds(RECT r) override { bounds = r; return S_OK; }
    STUB(get_ZoomFactor, double*)
    HRESULT STDMETHODCALLTYPE put_ZoomFactor(double z) override { zoom = z; return S_OK; }
    STUB(add_ZoomFactorChanged, IUnknown*, EventRegistrationToken*)
    STUB(remove_ZoomFactorChanged, EventRegistrationToken)
    STUB(SetBoundsAndZoomFactor, RECT, double)
    STUB(MoveFocus, int)
    STUB(add_MoveFocusRequested, IUnknown*, EventRegistrationToken*)
    STUB(remove_MoveFocusRequested, EventRegistrationToken)
    STUB(add_GotFocus, IUnknown*, EventRegistrationToken*)
    STUB(remove_GotFocus, EventRegistrationToken)
    STUB(add_LostFocus, IUnknown*, EventRegistrationToken*)
    STUB(remove_LostFocus, EventRegistrationToken)
    HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler* h,
                                                        EventRegistrationToken* t) override
    {
        g_calls.push_back("add_AcceleratorKeyPressed");
        h->AddRef();
        accelerator = h;
        t->value = 100;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override
    {
        g_calls.push_back("remove_AcceleratorKeyPressed");
        if (accelerator)
            accelerator->Release();
        accelerator = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* p) override
    {
        *p = parent;
        return S_OK;
    }
    STUB(put_ParentWindow, HWND)
    STUB(NotifyParentWindowPositionChanged)
    HRESULT STDMETHODCALLTYPE Close() override
    {
        // Logged as well as flagged: the log shows that closing comes after the handlers are
        // removed, the flag is enough where order doesn't matter.
        g_calls.push_back("Close");
        closed = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** v) override
    {
        view.AddRef();
        *v = &view;
        return S_OK;
    }

    FakeView view;
    HWND parent = nullptr;
    RECT bounds{};
    // Starts at 0, so the 1.0 expected later must have been set by the page.
    double zoom = 0;
    bool closed = false;
    ICoreWebView2AcceleratorKeyPressedEventHandler* accelerator = nullptr;
};

// Splits creating a controller into request and answer. The request just stores the handler; the
// test delivers the controller with answer() when it likes, even after the page is gone.
class FakeEnvironment : public Fake<ICoreWebView2Environment> {
public:
    HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override
    {
        controller.parent = parent;
        // The runtime answers later, on the same thread.
        handler->AddRef();
        pending = handler;
        return S_OK;
    }
    // Delivers once: the handler is released and forgotten, so a second call does nothing. The
    // controller is lent for the duration of Invoke, and a handler that wants to keep it must add
    // its own reference.
    void answer()
    {
        if (pending) {
            pending->Invoke(S_OK, &controller);
            pending->Release();
            pending = nullptr;
        }
    }
    FakeController controller;
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* pending = nullptr;
};

// Reached through a global because the loader is a plain function. It points at an object on the
// test's stack, so a test releases the environment and clears this pointer before it ends.
FakeEnvironment* g_environment = nullptr;
HRESULT g_loader_result = S_OK;

// Answers before it returns, so the state is already settled when the request comes back. On
// failure the handler is not called at all, and the requester must act on the returned result
// instead.
HRESULT STDAPICALLTYPE fake_loader(const wchar_t*, const wchar_t*, IUnknown*,
                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
{
    if (FAILED(g_loader_result))
        return g_loader_result;
    return handler->Invoke(S_OK, g_environment);
}

class FakeKeyArgs : public Fake<ICoreWebView2AcceleratorKeyPressedEventArgs> {
public:
    explicit FakeKeyArgs(UINT key) : key_(key) {}
    STUB(get_KeyEventKind, int*)
    HRESULT STDMETHODCALLTYPE get_VirtualKey(UINT* k) override { *k = key_; return S_OK; }
    STUB(get_KeyEventLParam, INT*)
    STUB(get_PhysicalKeyStatus, void*)
    STUB(get_Handled, BOOL*)
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL h) override { handled = h; return S_OK; }
    BOOL handled = FALSE;

private:
    UINT key_;
};

// Lends out the address of a new-window request and records whether the page took it over. The
// text is not copied here, so it must outlive the object.
class FakeNewWindowArgs : public Fake<ICoreWebView2NewWindowRequestedEventArgs> {
public:
    explicit FakeNewWindowArgs(const wchar_t* uri) : uri_(uri) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override
    {
        const std::size_t bytes = (wcslen(uri_) + 1) * sizeof(wchar_t);
        *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        memcpy(*out, uri_, bytes);
        return S_OK;
    }
    STUB(put_NewWindow, ICoreWebView2*)
    STUB(get_NewWindow, ICoreWebView2**)
    HRESULT STDMETHODCALLTYPE put_Handled(BOOL h) override { handled = h; return S_OK; }
    STUB(get_Handled, BOOL*)
    BOOL handled = FALSE;

private:
    const wchar_t* uri_;
};

// The id ties a navigation's start to its completion; the page needs it to recognise the end of a
// navigation that it cancelled.
class FakeStartingArgs : public Fake<ICoreWebView2NavigationStartingEventArgs> {
public:
    FakeStartingArgs(const wchar_t* uri, UINT64 id) : uri_(uri), id_(id) {}
    HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override
    {
        const std::size_t bytes = (wcslen(uri_) + 1) * sizeof(wchar_t);
        *out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        memcpy(*out, uri_, bytes);
        return S_OK;
    }
    STUB(get_IsUserInitiated, BOOL*)
    STUB(get_IsRedirected, BOOL*)
    STUB(get_RequestHeaders, IUnknown**)
    STUB(get_Cancel, BOOL*)
    HRESULT STDMETHODCALLTYPE put_Cancel(BOOL c) override { cancel = c; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override { *id = id_; return S_OK; }
    BOOL cancel = FALSE;

private:
    const wchar_t* uri_;
    UINT64 id_;
};

class FakeCompletedArgs : public Fake<ICoreWebView2NavigationCompletedEventArgs> {
public:
    FakeCompletedArgs(BOOL success, UINT64 id) : success_(success), id_(id) {}
    HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* s) override { *s = success_; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_WebErrorStatus(int* s) override { *s = 6; return S_OK; }
    HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64* id) override { *id = id_; return S_OK; }

private:
    BOOL success_;
    UINT64 id_;
};

// Walks one page through its whole life: environment, controller, start-up calls, events,
// clean-up. The later steps depend on the earlier ones, above all on answer(), which fills in the
// handlers that the test then calls.
TEST_F(InformationPageWindow, WebView2PageDrivesItsControllerAndCleansUp)
{
    FakeEnvironment environment;
    g_environment = &environment;
    g_loader_result = S_OK;
    g_calls.clear();
    SetWebView2LoaderForTesting(fake_loader);
    EXPECT_EQ(ChooseInformationHost(), InformationHost::webview2);

    RequestWebView2Environment(owner_);
    EXPECT_EQ(WebView2EnvironmentState(), 2);
    MSG msg;
    // The message is already in the queue since the loader answered at once, so a single look
    // without waiting is enough. It is taken out and not dispatched.
    EXPECT_TRUE(PeekMessageW(&msg, owner_, kMsgWebView2Settled, kMsgWebView2Settled, PM_REMOVE))
        << "the waiting dialog is told";

    HWND page = CreateInformationPage(resources_, tabs_);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetDlgItem(page, kInformationBrowserControl), nullptr) << "the WebView2 page has no controls";
    EXPECT_EQ(environment.controller.parent, page);
    // Up to here the page has merely asked for its controller; the settings, handlers and first
    // navigation follow from this call.
    environment.answer();

    FakeController& controller = environment.controller;
    FakeView& view = controller.view;
    // The handlers must be in place before Navigate, or the first navigation could start without
    // the page seeing it.
    const std::vector<std::string> registered = {"add_AcceleratorKeyPressed", "add_NewWindowRequested",
                                                 "add_NavigationStarting", "add_NavigationCompleted", "Navigate"};
    EXPECT_EQ(g_calls, registered);
    EXPECT_EQ(view.navigated, GetInformationPageUrl(true));
    EXPECT_NE(view.navigated, L"");
    EXPECT_TRUE(view.settings.script && view.settings.messages && view.settings.dialogs);
    RECT client{};
    GetClientRect(page, &client);
    EXPECT_EQ(controller.bounds.right, client.right) << "the controller fills the page";
    EXPECT_EQ(controller.bounds.bottom, client.bottom);
    EXPECT_EQ(controller.zoom, 1.0) << "no background image: no zoom";

    // Web addresses asked for in new windows go to the default browser; others stay with WebView2.
    FakeNewWindowArgs web(L"https://example.org/a");
    // Handled tells WebView2 to open no window of its own. For the mail address below it stays
    // false, so WebView2 goes on as usual.
    view.new_window->Invoke(&view, &web);
    EXPECT_TRUE(web.handled);
    FakeNewWindowArgs mail(L"mailto:someone@example.org");
    view.new_window->Invoke(&view, &mail);
    EXPECT_FALSE(mail.handled);
    EXPECT_EQ(g_opened, std::vector<std::wstring>{L"https://example.org/a"});

    // The own page loads and turns black; an error page turns white; a navigation away from the
    // site is cancelled without colouring anything.
    FakeStartingArgs own(view.navigated.c_str(), 7);
    view.starting->Invoke(&view, &own);
    EXPECT_FALSE(own.cancel);
    FakeCompletedArgs done(TRUE, 7);
    view.completed->Invoke(&view, &done);
    FakeCompletedArgs failed(FALSE, 8);
    view.completed->Invoke(&view, &failed);
    FakeStartingArgs away(L"ftp://example.org/", 9);
    view.starting->Invoke(&view, &away);
    EXPECT_TRUE(away.cancel);
    FakeCompletedArgs away_done(FALSE, 9);
    // A cancelled navigation still completes, as a failure. The page must know id 9 as the one it
    // stopped: the failed id 8 turned the page white, but this one must add no third script.
    view.completed->Invoke(&view, &away_done);
    const std::vector<std::wstring> scripts = {L"document.body.style.backgroundColor = 'black';",
                                               L"document.body.style.backgroundColor = 'white';"};
    EXPECT_EQ(view.scripts, scripts);

    // Escape closes the start-up dialog.
    FakeKeyArgs other(VK_RETURN);
    // The counter-example: a key other than Escape must be left to the web page.
    controller.accelerator->Invoke(&controller, &other);
    EXPECT_FALSE(other.handled);
    FakeKeyArgs escape(VK_ESCAPE);
    controller.accelerator->Invoke(&controller, &escape);
    EXPECT_TRUE(escape.handled);
    // The close request is posted to the dialog, not to the page. Taking it from the queue
    // undelivered keeps the window open for the rest of the test.
    EXPECT_TRUE(PeekMessageW(&msg, owner_, WM_CLOSE, WM_CLOSE, PM_REMOVE));

    SendMessageW(page, shell::kMsgPageDpi, MAKEWPARAM(144, 144), 1);
    // Drops the start-up calls, so the list compared below holds the clean-up alone.
    g_calls.clear();
    EXPECT_TRUE(DestroyWindow(page));
    // The exact reverse of the registration order, with Close last: the handlers have to be
    // removed while the controller is still open.
    const std::vector<std::string> removed = {"remove_NavigationCompleted", "remove_NavigationStarting",
                                              "remove_NewWindowRequested", "remove_AcceleratorKeyPressed", "Close"};
    EXPECT_EQ(g_calls, removed);
    EXPECT_TRUE(controller.closed);
    EXPECT_EQ(controller.references, 1u) << "the page let go of the controller";
    EXPECT_EQ(view.references, 1u);
    EXPECT_EQ(view.settings.references, 1u);
    // Must come before the test ends, because the environment is a local variable and the released
    // reference points into this stack frame.
    ReleaseWebView2Environment();
    EXPECT_EQ(environment.references, 1u) << "the environment is released with the start-up dialog";
    EXPECT_EQ(WebView2EnvironmentState(), 0);
    g_environment = nullptr;
}

// The page is destroyed between request and answer. The handler outlives it, held by the
// environment's reference, and must notice that there is no page left to fill.
TEST_F(InformationPageWindow, ControllerArrivingAfterThePageClosedIsClosed)
{
    FakeEnvironment environment;
    g_environment = &environment;
    SetWebView2LoaderForTesting(fake_loader);
    RequestWebView2Environment(owner_);
    HWND page = CreateInformationPage(resources_, tabs_);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(DestroyWindow(page));
    g_calls.clear();
    environment.answer();
    // Nobody else could close this controller any more, so the late handler must do it and keep no
    // reference. It must not navigate either, as the empty address below shows.
    EXPECT_TRUE(environment.controller.closed);
    EXPECT_EQ(environment.controller.references, 1u);
    EXPECT_EQ(environment.controller.view.navigated, L"");
    ReleaseWebView2Environment();
    g_environment = nullptr;
}

// Here a loader exists but fails, unlike the first test, which has none. The outcome must match:
// settled without an environment, the dialog told, and a page with the Internet Explorer host.
TEST_F(InformationPageWindow, FailedEnvironmentFallsBackToInternetExplorer)
{
    g_loader_result = E_FAIL;
    SetWebView2LoaderForTesting(fake_loader);
    RequestWebView2Environment(owner_);
    EXPECT_EQ(WebView2EnvironmentState(), 2);
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, owner_, kMsgWebView2Settled, kMsgWebView2Settled, PM_REMOVE));
    // The second look finds the queue empty, so the dialog can't react twice to the same answer.
    EXPECT_FALSE(PeekMessageW(&msg, owner_, kMsgWebView2Settled, kMsgWebView2Settled, PM_REMOVE)) << "told once";
    HWND page = CreateInformationPage(resources_, tabs_);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(GetDlgItem(page, kInformationBrowserControl), nullptr);
    EXPECT_TRUE(DestroyWindow(page));
    // Put back by hand, because neither SetUp nor TearDown resets the loader's result.
    g_loader_result = S_OK;
}

} // namespace
