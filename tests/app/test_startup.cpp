// What the program's own hook installation gives the log: its UTF-8 lines (the language
// documents' reports, the locale report of the start) convert as the game's other UTF-8 texts,
// and a line of bytes that are no UTF-8 is still written, never lost.
#include "app/startup.h"
#include "foundation/log/debug_log.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

TEST(StartupHooks, TheLogsUtf8LinesKeepTheirTextAndBadBytesStillMakeALine)
{
    InstallGameHooks();
    marovel::test::LogCapture log(L"startup_hooks");
    log_printf_utf8("Error: '%ls.bin': %s: caf\xC3\xA9", L"lang_fr-FR", "product");
    log_printf_utf8("Error: '%ls.bin': %s: k\xFF\xFE", L"lang_fr-FR", "dialog");
    log_printf_utf8("%s", "");
    const std::wstring text = log.text();
    EXPECT_NE(text.find(L"Error: 'lang_fr-FR.bin': product: caf\u00E9\r\n"), std::wstring::npos) << "converted";
    EXPECT_NE(text.find(L"Error: 'lang_fr-FR.bin': dialog: k"), std::wstring::npos) << "the damaged line is kept";
    EXPECT_NE(text.find(L"\r\n\r\n"), std::wstring::npos) << "an empty line stays an empty line";
    set_utf8_log_converter(nullptr);
}
