// Two small advancer nodes the actor code uses to keep objects alive for a while: `unsell_t`
// holds its references for a time, `watcher_1_t` while a watched object lives. Each is owned by a
// core's self-removing container and listed weakly in its advancer container; it releases what it
// holds and leaves its owner when done. Neither counts while time does not advance.
#pragma once

#include <memory>
#include <vector>

#include "engine/node/nodes.h"

namespace tovel::general {

namespace detail {
class base_holder_t : public advancer::node_t, public suicider::node_t {};
class holder_t : public base_holder_t {
public:
    std::vector<std::shared_ptr<void>> held;

protected:
    void finish();
};
} // namespace detail

class unsell_t : public detail::holder_t {
public:
    explicit unsell_t(double seconds) : remaining(seconds) {}
    bool advance(advancer::state_t& record) override;
    double remaining;
};

class watcher_1_t : public detail::holder_t {
public:
    explicit watcher_1_t(std::weak_ptr<void> watched_) : watched(std::move(watched_)) {}
    bool advance(advancer::state_t& record) override;
    std::weak_ptr<void> watched;
};

} // namespace tovel::general
