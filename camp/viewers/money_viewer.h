// The money viewer above the status viewer: the amount the facility deals in, in one of three
// currencies (0 money = persistent integer 3; 1 the currency item = the bag's entries of item
// 0x8000001; 2 the script variable "TMP_KOTODAMA"). A change of the stored amount is shown as a
// count from the old to the new amount over half a second; while a preview holder lives the
// viewer also shows that pending change. No amount is ever below 0.
//
// The camp shows the youkon pool (persistent integer 4) the same way, read only; the barn shows the
// money and the pool.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp/viewers/base_viewer.h"
#include "engine/node/nodes.h"

namespace tovel::camp {

class money_viewer_t : public base_viewer_t, public advancer::node_t {
public:
    money_viewer_t(system_t& system, std::int32_t mode);
    ~money_viewer_t() override;

    std::int32_t mode() const { return mode_; }
    // The stored amount in the viewer's currency.
    virtual std::int32_t amount() const = 0;
    // Stores an amount (below 0 stores 0) and shows it with the change animation.
    virtual void set_amount(std::int32_t value) = 0;
    // Shows the pending change while the holder lives.
    virtual std::shared_ptr<void> preview(std::int32_t delta);
    // Shows the stored amount (counting from what it showed).
    void refresh();

    bool advance(advancer::state_t& record) override;
    std::vector<viewer_line_t> lines() const override;
    std::wstring name() const override { return L"money"; }

    // What the count shows now.
    std::int32_t shown_amount() const;
    // The newest live preview's change (0 without one).
    std::int32_t pending() const;

    static constexpr double count_seconds = 0.5;

protected:
    virtual std::wstring label() const = 0;

    std::int32_t mode_;
    double from_ = 0.0;
    double to_ = 0.0;
    double elapsed_ = count_seconds;
    mutable std::vector<std::weak_ptr<std::int32_t>> previews_;
};

// Money, currency items or the script counter.
class dynamic_money_viewer_t : public money_viewer_t {
public:
    dynamic_money_viewer_t(system_t& system, std::int32_t mode);
    std::int32_t amount() const override;
    void set_amount(std::int32_t value) override;

protected:
    std::wstring label() const override;
};

// The youkon pool.
class youkon_pool_viewer_t : public money_viewer_t {
public:
    explicit youkon_pool_viewer_t(system_t& system);
    std::int32_t amount() const override;
    void set_amount(std::int32_t value) override;

protected:
    std::wstring label() const override;
};

// The barn's viewer: the money that its development costs (persistent integer 3, with the money
// previews and the change count) and, on a second line, the youkon pool with its own previews. It
// also keeps a race marked while a list of companions asks for it.
class dynamic_youkon_viewer_t : public money_viewer_t {
public:
    explicit dynamic_youkon_viewer_t(system_t& system);
    std::int32_t amount() const override;
    void set_amount(std::int32_t value) override;
    std::vector<viewer_line_t> lines() const override;
    // Shows the pool's pending gain (negative: a cost) while the holder lives.
    std::shared_ptr<void> pool_preview(std::int32_t gain);
    // Keeps the race marked while the holder lives.
    std::shared_ptr<void> mark_race(std::int32_t race);
    // The newest live marked race (0 without one).
    std::int32_t marked_race() const;

protected:
    std::wstring label() const override { return L"Money"; }

private:
    mutable std::vector<std::weak_ptr<std::int32_t>> races_;
    mutable std::vector<std::weak_ptr<std::int32_t>> pool_previews_;
};

// The count of currency items in the bag.
std::int32_t currency_item_count();

} // namespace tovel::camp
