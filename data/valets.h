// Valets: the companions the player recruits. Lookups, joining (with what an earlier valet of
// the same race left behind), activation, level and experience, the paid build-up, the party's
// condition value per valet, stats at a level, and youkon and youriki with their limits and
// costs. The stores are the parts of data/game_state.h; every writing operation marks its store
// stale. Missing valets are not errors: readers give 0, setters change nothing.
//
// Game thread only; callers that can meet a running battle hold global_lock.
#pragma once

#include <cstdint>
#include <vector>

#include "data/game_state.h"
#include "data/level.h"

namespace tovel::data {

// Lookups: read only, and for writing (marks the valet list stale).
const valet_record_t* get_valet(int32_t id);
valet_record_t* find_valet(int32_t id);
bool is_valet(int32_t id);
int32_t valet_level(int32_t id);
void set_valet_active(int32_t id, bool active);

struct valet_join_t {
    valet_record_t* record = nullptr;
    bool created = false;
};
valet_join_t add_valet(int32_t id, int32_t level);
// The same, and the capture attempts of the id are forgotten.
valet_join_t add_captured_valet(int32_t id, int32_t level);
level_change_t assign_valet_level(valet_record_t& record, const level_record_t& source);

// Level and experience.
int32_t valet_max_level();
level_change_t set_valet_level(valet_record_t& record, int32_t level, int32_t reset);
level_change_t add_valet_exp(valet_record_t& record, int32_t delta);
// Sets the experience (at least 0) and the level it gives, at most the companions' level cap.
level_change_t set_valet_exp(valet_record_t& record, int32_t exp);
void normalise_valet_exp(valet_record_t& record, int32_t reset);
int32_t valet_remaining_exp(int32_t id);
int32_t valet_best_exp(const valet_record_t& record);
void record_valet_best_exp(const valet_record_t& record);
void update_valet_best_level(int32_t id);
int32_t valet_level_from_exp(const valet_record_t& record);
int32_t valet_level_from_best_exp(int32_t id);

// Raises a valet to its best experience for a preview and puts it back on close (also when
// unwinding).
class valet_exp_guard {
public:
    valet_exp_guard(int32_t id, bool keep_best);
    ~valet_exp_guard();
    valet_exp_guard(const valet_exp_guard&) = delete;
    valet_exp_guard& operator=(const valet_exp_guard&) = delete;
    void close();

private:
    int32_t id_;
    int32_t saved_exp_;
    bool keep_best_;
    bool open_ = true;
};

// Build-up.
std::vector<int32_t> build_up_costs(int32_t from, int32_t to, bool limit_by_money);
std::vector<int32_t> valet_build_up_values(int32_t id, bool limit_by_money);
struct build_up_report_t : level_change_t {
    bool valid = false;
};
build_up_report_t build_up_valet(int32_t id, int32_t steps);

// The four stats of a unit record at a level (with its growth record, else its base block).
void stats_at_level(const info::unitinf_t& record, int32_t level, double (&out)[4]);
// At the valet's level, or the record's default level for a unit that is not a valet; out is
// not written without a unit record.
void valet_stats(int32_t id, double (&out)[4]);

// The party's condition value of a valet (0.0 for id 0; the largest finite double: unhurt).
double valet_condition(int32_t id);
bool set_valet_condition(int32_t id, double value);

// Youkon: the party's pool and each valet's four fields (1-3 share the valet's total).
int32_t youkon_limit();
int32_t set_youkon(int32_t value);
int32_t valet_youkon(int32_t id, int32_t field); // field 4: the total of 1-3; others outside 0-4: 0
const int32_t* valet_youkon_fields(int32_t id);
int32_t valet_youkon_limit(const valet_record_t& record, int32_t field);
int32_t valet_youkon_limit_by_id(int32_t id, int32_t field);
int32_t youkon_cost(const valet_record_t& record, int32_t field, int32_t target);
int32_t youkon_add_cost(int32_t id, int32_t field, int32_t delta);
// Sets one field within its limit; the change.
int32_t set_valet_youkon(int32_t id, int32_t field, int32_t value);

// Youriki and its ranks.
int32_t youriki_limit();
int32_t youriki_rank_skill(int32_t rank);
int32_t valet_youriki(int32_t id);
int32_t set_valet_youriki(int32_t id, int32_t current, int32_t value);
int32_t youriki_rank_limit(int32_t id);
int32_t valet_youriki_rank(int32_t id);
int32_t set_valet_youriki_rank(int32_t id, int32_t current, int32_t rank);
int32_t set_valet_youriki_rank_by_id(int32_t id, int32_t rank);
struct rank_check_t {
    int32_t state = 0; // 1 as asked, -1 clamped, 0 no change or not affordable
    int32_t cost = 0;
    int32_t requirement = 0;
    int32_t target = 0;
};
rank_check_t youriki_rank_check(int32_t id, int32_t current, int32_t wanted);
rank_check_t youriki_rank_check_to(int32_t id, int32_t wanted);
rank_check_t youriki_rank_check_by(int32_t id, int32_t steps);
struct rank_up_t {
    int32_t done = 0;
    bool ok = false;
};
rank_up_t rank_up_youriki(int32_t id, int32_t steps);
// A first-stat base value modified by the passives of the valet's level and youriki rank.
double valet_stats_with_rank(int32_t id, double base);

} // namespace tovel::data
