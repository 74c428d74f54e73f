// The battle text store: every name and message the battle and the camp show, filled from the
// seven text tables ("btText", "btTextCategorized", "btTextRace", "btTextItem", "btTextSkill",
// "btTextSource", "btTextSystem"). A text is addressed by a category (0 system texts, 1 names
// keyed by record id, 2 battle log messages, others for the screens) and a text id; an entry
// may carry a list of variants. The store loads on the first lookup under global_lock and is
// emptied by the reset of all game data; entry pointers must not be kept across that reset.
//
// Entries hold UTF-8 and convert to wide or narrow text on request, once each. Lookups take no
// lock: they run on the thread of the battle and camp logic.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/strings/shared_string.h"

namespace tovel::data {

class battle_text_entry_t {
public:
    battle_text_entry_t() = default;
    explicit battle_text_entry_t(tovel::shared_u8string text) : text_(std::move(text)) {}
    battle_text_entry_t(const battle_text_entry_t& other) : text_(other.text_) {}
    battle_text_entry_t& operator=(const battle_text_entry_t& other);

    const tovel::shared_u8string& text() const { return text_; }
    void assign(const tovel::shared_u8string& text);
    const tovel::shared_wstring& wide() const;
    const tovel::shared_string& narrow() const;

private:
    tovel::shared_u8string text_;
    mutable std::unique_ptr<tovel::shared_wstring> wide_;
    mutable std::unique_ptr<tovel::shared_string> narrow_;
};

// The main text of (category, id), or null.
const battle_text_entry_t* get_battle_text(uint32_t category, uint32_t id);
// Variant index of (category, id): 0 is the main text; null when there is no such variant.
const battle_text_entry_t* get_battle_text_variant(uint32_t category, uint32_t id, uint32_t index);
// The entry's text as wide or narrow text; null gives the empty text.
const tovel::shared_wstring& battle_text_wide(const battle_text_entry_t* entry);
const tovel::shared_string& battle_text_narrow(const battle_text_entry_t* entry);

void ensure_battle_texts_loaded();
// Sets the main text of (category, id) in the loaded store, over what the tables gave; the next
// reset forgets it. For tools whose case needs a text the data lacks.
void put_battle_text(uint32_t category, uint32_t id, const tovel::shared_u8string& text);
// Empties the store; the next lookup loads the tables again.
void reset_battle_texts();
// The id the battle system composes from a base and a variant (0 when either is 0).
uint32_t battle_text_id(uint32_t base, uint32_t variant);

} // namespace tovel::data
