// What a decision's action carries besides what its rules hang on it: sub-orders of every family,
// as the scenario lists them, so that the presenting and the drawn runs place each at its moment.
//   "suborders": [{"do": "log", "point": N, "text": "..."}      a log line at timing point 0..8
//                 {"do": "sound", "name": "se001", "at_reaction": true}
//                 {"do": "shake", "amplitude": A, "duration": D}
//                 {"do": "face", "unit": "label", "face": N}
//                 {"do": "radar", "cells": [N, ...]}              cells touched on the radar
//                 {"do": "detect", "state": N}
//                 {"do": "hp", "unit": "label", "hp": H, "max": M}
//                 {"do": "mp", "unit": "label", "mp": N, "max": M}
//                 {"do": "dp", "dp": N}
//                 {"do": "alert" | "anacoustic" | "loss", "on": true}
//                 {"do": "dark", "level": L}]
// A bad value throws scenario_error naming its place.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/act/order.h"
#include "tools/battlesim/decision_support.h"

namespace battlesim {

// Appends the decision body's "suborders" (if any) to the first action of the list; a body with
// "suborders" whose decision made no action is a bad scenario.
void attach_suborders(const nlohmann::json& body, const std::string& where,
                      const std::map<std::string, unit_ptr>& units, tovel::battle::act::order_list_t& orders);

} // namespace battlesim
