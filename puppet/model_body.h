// Model bodies and what shares their loading: the model body of a puppet, locaters of model
// frames, the model loader the accessories use too, and the per-object alpha cells. Private to
// the puppet folder.
#pragma once

#include <cstdint>
#include <memory>

#include "puppet/holder.h"

class CModel;

namespace tovel::puppet {

// Loads a puppet model from the mesh folder (with its material text when there is one): the model
// with one count for the caller, its field flags 0 and 1 cleared; null when it cannot be loaded.
CModel* load_puppet_model(const wstring_t& name, bool second_mode, std::uint32_t load_flags);
// A locater of the named frame of the model, following it while `owner` lives; null when the model
// has no such frame.
std::unique_ptr<locater_t> make_frame_locater(std::weak_ptr<void> owner, CModel* model, const u8string_t& frame);
// The model body; turn doubles the turning rate.
std::unique_ptr<holder_t> make_model_body(const wstring_t& name, bool turn, std::int32_t load_mode,
                                          implement_t* puppet);
// One turning step of a model body: the turning angle approaches the facing by the shortest way,
// proportionally (rate per second), and snaps when less than 0.1 degree is left. NaN snaps at once.
void turn_towards(float& turn_angle, float facing, double step, float rate);
// Forgets the alpha cells (tests).
void reset_alpha_cells();

} // namespace tovel::puppet
