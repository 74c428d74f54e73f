// Building a puppet's face object from its definition's face table and the body's model: the face
// material is found by name in the model's mesh containers, the face pictures are loaded from the
// model's folder, and the texture swap writes into that material. Used by the actor code when it
// builds an actor with a face model.
#pragma once

#include <memory>

#include "puppet/puppet.h"

class CModel;

namespace tovel::puppet {

// The face object, or null when the model has no material of the face table's name (then the
// puppet has no face). folder is the model file's folder; fallbacks may be null.
std::unique_ptr<face_t> make_face(const wstring_t& folder, const faces_t* faces, CModel* model,
                                  const std::shared_ptr<const face_t::fallback_table_t>& fallbacks);

} // namespace tovel::puppet
