// The current language's main document ("lang_<tag>.bin" in the program folder): menus, dialogs,
// text tables, product texts and addresses. Loaded once, on first use, and kept for the run; a
// document that cannot be read is logged once and every localisation then does nothing.
#pragma once

#include <nlohmann/json.hpp>

// The root object, or null.
const nlohmann::json* GetLocalizationDocument();
// Forgets the loaded document so that the next call loads the current language's again. Tests
// only; no pointer handed out before may be used afterwards.
void ResetLocalizationDocument();
