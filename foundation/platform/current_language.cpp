#include "foundation/platform/current_language.h"

#include <atomic>

#include "locale/language/localize_info.h"

namespace {

std::shared_ptr<const CurrentLanguage>& slot()
{
    static std::shared_ptr<const CurrentLanguage> language;
    return language;
}

// The first question builds the language information from the language documents, which installs
// the chosen language here. A question asked while that build runs (on this thread) answers the
// English defaults.
void choose_language_once()
{
    thread_local bool building = false;
    if (building)
        return;
    building = true;
    try {
        localize_info_instance();
    } catch (...) {
    }
    building = false;
}

} // namespace

std::shared_ptr<const CurrentLanguage> current_language()
{
    std::shared_ptr<const CurrentLanguage> language = std::atomic_load(&slot());
    if (language)
        return language;
    choose_language_once();
    language = std::atomic_load(&slot());
    if (language)
        return language;
    static const std::shared_ptr<const CurrentLanguage> english = std::make_shared<const CurrentLanguage>();
    return english;
}

void set_current_language(const CurrentLanguage& language)
{
    std::atomic_store(&slot(), std::make_shared<const CurrentLanguage>(language));
}

void reset_current_language()
{
    set_current_language(CurrentLanguage{});
}
