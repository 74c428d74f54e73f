// Tokens: shared integers whose last owner's release ends every wait that watches them. All of
// the view's tokens come from this one maker, which counts the live ones (tests check that a
// presentation released everything it held).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovel::Interface {

std::shared_ptr<int> make_token();
// Tokens made by make_token and not yet released.
std::int64_t live_tokens();

// The view's program-wide list of the battle's step tokens: the player's step command hands the
// view a weak reference to the battle's token as it runs, and the battle lets the token go as its
// next command phase begins.
std::vector<std::weak_ptr<const void>>& token_list();
// Drops the expired entries at the back of the list, then appends the token.
void list_token(std::weak_ptr<const void> token);
// The entries of the list whose token still lives.
std::size_t live_listed_tokens();

} // namespace tovel::Interface
