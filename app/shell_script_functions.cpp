/*
 * Adapts the shell's online, language and encoding services to the signatures the script bindings
 * expect. InstallShellScriptFunctions collects the adapters in one ShellScriptHandlers and hands
 * it over, after which script calls arrive here.
 */
#include "app/shell_script_functions.h"

#include "app/online/http_client.h"
#include "app/online/info_server.h"
#include "app/online/update_check.h"
#include "app/language_list_file.h"
#include "app/window_menu.h"
#include "locale/language/json_access.h"
#include "locale/language/product_texts.h"
#include "script/bind/binding_package.h"

namespace {

std::vector<std::pair<std::string, int>> website_list(int kind) { return WebsiteInfoForScripts(GetWebSiteList(), kind); }

std::string encode_url(std::string_view text) { return url_encode(text); }

std::string encode_base64(std::string_view bytes, bool escape)
{
    return base64_encode(bytes.data(), bytes.size(), escape);
}

bool request_game_server(const char* path, const char* extra, std::string& answer)
{
    std::string response(kInfoResponseBytes, '\0');
    if (!request_info_server(path, extra, response.data()))
        return false;
    // The response buffer has a fixed size and is filled with zeros; assigning from c_str() keeps
    // only the text before the first zero. After a failed request the answer is left untouched.
    answer.assign(response.c_str());
    return true;
}

bool language_missing(std::string_view folder)
{
    // The view need not end in a zero, so it is copied into a string before the conversion.
    const std::wstring name = Utf8ToWideString(std::string(folder));
    return LanguageListLacksCurrentLanguage(name.c_str());
}

} // namespace

void InstallShellScriptFunctions()
{
    ShellScriptHandlers handlers;
    handlers.website_list = website_list;
    handlers.url_encode = encode_url;
    handlers.base64_encode = encode_base64;
    handlers.request_game_server = request_game_server;
    handlers.update_available = QueryUpdate;
    handlers.language_missing = language_missing;
    SetShellScriptHandlers(handlers);
}
