/*
 * Loads the language document at the first request and hands out a pointer to its root object,
 * guarded by one mutex. The path is built from the program folder and the current language's
 * folder name, so lang_en-US gives lang_en-US.bin. A reset retires the document and makes the next
 * request load again.
 */
#include "locale/language/localization_document.h"

#include <memory>
#include <mutex>

#include "foundation/log/debug_log.h"
#include "locale/language/language_data.h"
#include "locale/language/localize_info.h"

namespace {

struct DocumentState {
    std::mutex mutex;
    bool loaded = false;
    std::unique_ptr<nlohmann::json> document;
    // Replaced documents stay alive: text tables may still point into them.
    std::vector<std::unique_ptr<nlohmann::json>> retired;
};

// Never deleted, so the document outlives the destructors of other static objects.
DocumentState& state()
{
    static DocumentState* s = new DocumentState;
    return *s;
}

std::unique_ptr<nlohmann::json> load()
{
    const INTERNATIONAL::LocalizeInfoEx& info = localize_info_instance();
    std::wstring path = LanguageProgramFolder();
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    path += info.folder + L".bin";
    DocumentResult result = LoadLanguageDocument(path.c_str());
    if (result.value) {
        if (result.value->is_object())
            return std::make_unique<nlohmann::json>(std::move(*result.value));
        log_wprintf(L"Error: %s.bin: Root was not a JSON object.", info.folder.c_str());
    } else if (!result.error.empty()) {
        log_wprintf(L"Error: %s.bin: %S", info.folder.c_str(), result.error.c_str());
    } else {
        log_wprintf(L"Error: %s.bin: Unknown error.", info.folder.c_str());
    }
    return nullptr;
}

} // namespace

const nlohmann::json* GetLocalizationDocument()
{
    DocumentState& s = state();
    // Held during the load, so other callers wait for the one result.
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.loaded) {
        s.document = load();
        // Set after a failed load too, so a bad document is not read and logged again on each
        // call.
        s.loaded = true;
    }
    return s.document.get();
}

void ResetLocalizationDocument()
{
    DocumentState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.document)
        s.retired.push_back(std::move(s.document));
    s.loaded = false;
}
