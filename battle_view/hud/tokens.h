// Tokens: shared integers whose last owner's release ends every wait that watches them. All of
// the view's tokens come from this one maker, which counts the live ones (tests check that a
// presentation released everything it held).
#pragma once

#include <cstdint>
#include <memory>

namespace tovel::Interface {

std::shared_ptr<int> make_token();
// Tokens made by make_token and not yet released.
std::int64_t live_tokens();

} // namespace tovel::Interface
