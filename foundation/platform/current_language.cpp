/*
 * Publishes one immutable CurrentLanguage through an atomically replaced shared_ptr, so a reader's
 * copy survives a later replacement. When the slot is empty, current_language runs the chooser,
 * which answers by filling the slot through set_current_language; the slot is therefore read a
 * second time before the shared English default is used.
 */
#include "foundation/platform/current_language.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "foundation/log/debug_log.h"

namespace {

std::shared_ptr<const CurrentLanguage>& slot()
{
    static std::shared_ptr<const CurrentLanguage> language;
    return language;
}

struct ChooserState {
    std::mutex mutex;
    LanguageChooser chooser = nullptr;
    bool tried = false;
};

ChooserState& chooser_state()
{
    static ChooserState state;
    return state;
}

// Runs the registered chooser once. A question asked while it runs (on this thread) answers the
// English defaults; a chooser that fails leaves English in place.
void choose_language_once()
{
    // Stops recursion even when the chooser itself clears tried by resetting or registering again.
    thread_local bool choosing = false;
    if (choosing)
        return;
    ChooserState& state = chooser_state();
    LanguageChooser chooser = nullptr;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Another thread that asks while the chooser is running returns here too, and gets English
        // until the slot is filled.
        if (state.tried || !state.chooser)
            return;
        state.tried = true;
        // Copied so that the chooser runs with the mutex released; it may then call functions here
        // that lock it.
        chooser = state.chooser;
    }
    choosing = true;
    try {
        chooser();
    } catch (const std::exception& error) {
        log_printf_utf8("The language could not be chosen (%s); the texts stay English.", error.what());
    } catch (...) {
        log_printf_utf8("The language could not be chosen; the texts stay English.");
    }
    choosing = false;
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
    std::atomic_store(&slot(), std::shared_ptr<const CurrentLanguage>());
    ChooserState& state = chooser_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.tried = false;
}

void set_language_chooser(LanguageChooser chooser)
{
    ChooserState& state = chooser_state();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.chooser = chooser;
    // A language already installed stays in use; the new chooser is asked only once the slot is
    // empty.
    state.tried = false;
}
