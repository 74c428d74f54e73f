// What the information page's files share privately.
#pragma once

namespace information_page_local {

// The WebView2 loader beside the program loads and reports an installed runtime (or a test
// stands in for the loader).
bool webview2_runtime_available();

} // namespace information_page_local
