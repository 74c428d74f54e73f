// The information page of the start-up dialog: its address (the maker's news online, the page
// installed with the game offline), the size of the page's background image by which both
// browser hosts fit the page to their window, the choice of the browser that shows it (WebView2
// when its runtime is present, else the Internet Explorer WebBrowser control) and the rule that
// keeps the embedded browser on the information page's own site.
//
// The page windows themselves (dialogs 145 and 236) are made by CreateInformationPage; their
// procedures live in trident_page.cpp and webview2_page.cpp. Main thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// escape_local_path: the file address of the offline page is escaped as well (the WebView2 host).
std::wstring GetInformationPageUrl(bool escape_local_path);
// UTF-8 bytes of the text, every byte but letters, digits and ! % ' ( ) * - . / : _ ~ as %xx.
std::string EscapeInformationText(const std::wstring& text);

// The size of doc\back.jpg (current language's variant first), measured once; null when the
// image is missing or unreadable.
struct InformationBackgroundSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
const InformationBackgroundSize* GetInformationBackgroundSize();
// Forgets the measured size (tests that change the doc folder).
void ResetInformationBackgroundSize();

enum class InformationHost { webview2, internet_explorer };
// WebView2 only when its loader (shipped next to the program) loads and reports a runtime.
InformationHost ChooseInformationHost();

// What the embedded browser does with a top-level navigation or a new window.
enum class InformationLink {
    stay,            // the information page's own site (or the browser's own error pages)
    default_browser, // another http or https address: the user's default browser shows it
    refuse,          // anything else
};
InformationLink ClassifyInformationLink(const std::wstring& url);
// Hands an http or https address to the user's default browser (through the shell's seam);
// true when the shell accepted it.
bool OpenInDefaultBrowser(HWND owner, const std::wstring& url);

// Creates the information page as a child of the start-up dialog's tab control: the WebView2
// page when the WebView2 environment is ready, otherwise the Internet Explorer page. Null when
// the page's dialog cannot be made.
HWND CreateInformationPage(HINSTANCE resources, HWND tabs);
