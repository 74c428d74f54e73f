// Forward declarations of the puppet types that other subsystems' headers hold by reference.
#pragma once

namespace tovel::puppet {
class puppet_t;
struct passive_t;
} // namespace tovel::puppet
