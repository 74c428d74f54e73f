// The text X file of one mesh description of meshtool's JSON (see main.cpp for the format).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace meshtool {

// The whole file; std::runtime_error names what is wrong with the description.
std::string write_mesh(const nlohmann::json& spec);

} // namespace meshtool
