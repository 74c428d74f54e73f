// The text of the puppet definitions as the game reads them: every entry (or one) with its
// settings and its motions prepared for playing (part starts, lengths, timing, events). Bodies
// are not loaded: parts that run a body motion count it as 0 seconds long.
#pragma once

#include <ostream>
#include <string>

#include "puppet/definition.h"

namespace puppettool {

// kind 0 prints every kind; an empty name every entry of the kind.
void dump_definitions(std::ostream& out, tovel::puppet::shared_t& table, char kind, const std::wstring& name);

} // namespace puppettool
