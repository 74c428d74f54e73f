// Locaters: handles that follow one named part of a body (a model frame), used for accessories,
// locus trails, smoke and projectile starting points. A locater never keeps its body alive: once
// the body is gone it answers identity values (position 0, direction (0, 0, -1), scale 1, no
// rotation). The returned pointers stay valid until the next call of the same operation.
#pragma once

#include <memory>

#include "engine/node/draw_context.h"

namespace tovel::puppet {

class locater_t {
public:
    virtual ~locater_t() = default;
    // The part's world transformation; the shared identity once the body is gone.
    virtual const graphic::matrix_t* matrix() = 0;
    // (0, 0, 0) transformed by the matrix.
    virtual const float* position() = 0;
    // (0, 0, -1) transformed as a normal.
    virtual const float* direction() = 0;
    virtual const float* scale() = 0;
    // A quaternion x, y, z, w.
    virtual const float* rotation() = 0;
    virtual const float* translation() = 0;
    // All three parts at once; false (with the identity values) when the body is gone or the
    // matrix does not decompose.
    virtual bool decompose(float scale[3], float rotation[4], float translation[3]) = 0;
    virtual std::unique_ptr<locater_t> clone() const = 0;
};

} // namespace tovel::puppet
