// The question before a change of a companion (valet) and the report after it. `ask_and_commit`
// asks a question naming the valet; on yes it takes a snapshot of the valet, runs the change and
// shows the change report with the caller's change display (the valet description and the youkon
// panel). `show_valet_change_report` compares the snapshot with the valet as it is now and, when
// anything improved (youkon, level, the id-map value, newly mastered ranges), shows one notice
// listing it; the caller's display handles stay alive until that notice closes. Nothing improved:
// no notice, the handles go and the close callback runs at once. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camp/core/shared_ops.h"

namespace tovel::camp {

struct valet_change_t {
    std::int32_t valet = 0;
    valet_info_t before;
    std::vector<std::shared_ptr<void>> handles;
};

// The reason codes (battle text table 0 keys) and the detail lines of a change; both empty when
// nothing improved.
struct valet_change_text_t {
    std::vector<std::int32_t> reasons;
    std::vector<std::wstring> details;
};
valet_change_text_t compare_valet(std::int32_t valet, const valet_info_t& before, const valet_info_t& after);
// The notice text: one line a reason (naming the valet), an empty line between reasons and
// details, then the details; every line ends with a line break.
std::wstring valet_change_notice(std::int32_t valet, const valet_change_text_t& change);

// `offset` is the notice's horizontal shift in units of half the logical screen width.
void show_valet_change_report(valet_change_t input, std::shared_ptr<void>& out, system_t& core,
                              std::function<void()> on_close, float offset);

// Asks battle text `text_id` (a format with the valet's name); "se001". On yes: snapshot, action,
// the report with the valet description (style 2) and the valet's youkon panel; with close_after
// the menu closes at once, else the report's close re-activates it. On no the menu is laid out
// again (close_after clear). False when no question could open.
bool ask_and_commit(menu_node_t& menu, std::int32_t valet_id, std::int32_t text_id, std::function<void()> action,
                    bool close_after);

} // namespace tovel::camp
