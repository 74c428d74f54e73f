// The information page of the start-up dialog: its address (the maker's news online, the page
// installed with the game offline) and the choice of the browser that shows it: WebView2 when
// its runtime is present, else the Internet Explorer WebBrowser control.
#pragma once

#include <string>

// escape_local_path: the file address of the offline page gets the same escaping as the title.
std::wstring GetInformationPageUrl(bool escape_local_path);
// UTF-8 bytes of the text, every byte but letters, digits and ! % ' ( ) * - . / : _ ~ as %xx.
std::string EscapeInformationText(const std::wstring& text);

enum class InformationHost { webview2, internet_explorer };
// WebView2 only when its loader (shipped next to the program) loads and reports a runtime.
InformationHost ChooseInformationHost();
