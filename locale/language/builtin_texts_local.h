// The compiled-in English text lists, one per numbered table.
#pragma once

#include "locale/language/localized_texts.h"

extern const BuiltinTextList BuiltinSystemTexts;
extern const BuiltinTextList BuiltinAppTexts;
extern const BuiltinTextList BuiltinSaveloadTexts;
extern const BuiltinTextList BuiltinPadDinputTexts;
extern const BuiltinTextList BuiltinPadXinputTexts;
