// Deviltry skill sets: the skills of "btDeviltry" that apply at a level, in display order, with
// the highest skill cost among them and a map from skill cost to cost slope. Sets are immutable
// once built and point into the loaded deviltry table: rebuild them after the table is reset.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "data/level.h"

namespace tovel::data {

struct deviltry_skills_t {
    std::vector<skill_list_element_t> skills; // main skills by file order, then the extra skills
    int32_t max_cost = 0;                     // highest cost among the main skills
    std::map<int32_t, float> cost_slopes;
};

using deviltry_holder = std::unique_ptr<deviltry_skills_t>;

std::unique_ptr<deviltry_skills_t> build_deviltry_skills(int32_t level);
// Stores the new set and destroys the previous one; a null set empties the holder.
void replace_deviltry_skills(deviltry_holder& holder, std::unique_ptr<deviltry_skills_t> set);
// Orders elements by the file position of their skill's record (no record sorts last).
bool skill_order_less(const skill_list_element_t& a, const skill_list_element_t& b);

} // namespace tovel::data
