// The status viewer: the player's level, HP and four stats with what the player wears, at the
// right of the menus. While a status record handed out by `show_record` (or made by
// `status_preview` or `entry_view`) lives, the newest such record is shown instead: the totals
// with an entry equipped (or taken off) and each stat's difference, coloured by its sign.
// Records carry a serial that grows with every record made. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "camp_io/io.h"
#include "camp/viewers/base_viewer.h"

namespace tovel::camp {

class status_viewer_t : public base_viewer_t {
public:
    struct record_t {
        unit_status_t status;
        std::int32_t serial = 0;
        std::int32_t mode = 0;
        data::item_t entry;
    };

    explicit status_viewer_t(system_t& system);

    // Shows the record while the returned holder (the record itself) lives.
    std::shared_ptr<record_t> show_record(std::shared_ptr<record_t> record);
    // An entry previewed for the unit: mode 1 worn (equip preview), 2 taken off (unequip
    // preview), 3 as it stands.
    std::shared_ptr<record_t> entry_view(const data::item_t& entry, std::int32_t mode, std::int32_t unit_id);

    std::vector<viewer_line_t> lines() const override;
    std::wstring name() const override { return L"status"; }
    // The newest live record, or null.
    std::shared_ptr<record_t> current() const;

    static std::int32_t next_serial();

private:
    mutable std::vector<std::weak_ptr<record_t>> records_;
};

std::shared_ptr<status_viewer_t> make_status_viewer_for(system_t& system);

// Shows the player's status with the entry in the camp's status viewer: flag set previews the
// entry worn, clear taken off (the entry must then be the bag's own entry); the difference (its
// sign) picks the colour of the change. Empty without a status viewer or an io.
std::shared_ptr<void> status_preview(system_t& system, const data::item_t* entry, bool flag, std::int32_t difference);

// The status composer: the lines a status record shows (preset: 0 totals only, 1 totals with
// differences, 2 with the worn equipment too).
std::vector<viewer_line_t> compose_status(const unit_status_t& status, std::int32_t preset);

} // namespace tovel::camp
