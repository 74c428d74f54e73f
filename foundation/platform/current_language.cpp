#include "foundation/platform/current_language.h"

#include <atomic>

namespace {

std::shared_ptr<const CurrentLanguage>& slot()
{
    static std::shared_ptr<const CurrentLanguage> language = std::make_shared<const CurrentLanguage>();
    return language;
}

} // namespace

std::shared_ptr<const CurrentLanguage> current_language()
{
    return std::atomic_load(&slot());
}

void set_current_language(const CurrentLanguage& language)
{
    std::atomic_store(&slot(), std::make_shared<const CurrentLanguage>(language));
}

void reset_current_language()
{
    set_current_language(CurrentLanguage{});
}
