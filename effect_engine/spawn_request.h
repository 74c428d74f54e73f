// The request every effect by id is built from, and the small direction helpers the recipes and
// the builders that take a whole request share.
//
// The caller owns the request; the spawner and the builders only read it. Game thread only.
#pragma once

#include <cstdint>

struct EffectSpawnRequest {
    std::int32_t id = 0;
    // The starting elapsed time handed to the classes that take one; negative delays them.
    double start_time = 0.0;
    float position[3] = {0, 0, 0};
    // Where a travelling or pointing effect goes; (0, 0, 0) when the caller gives none.
    float target[3] = {0, 0, 0};
    // The first float is the yaw in radians; a few ids read all three as a vector.
    float rotation[3] = {0, 0, 0};
    float scale = 1.0f;
    std::uint32_t reserved1 = 0, reserved2 = 0;
    // A colour choice 1..6 where a recipe reads it.
    std::int32_t variant = 0;
    // Meanings depend on the id: durations, offsets, sizes, angles in degrees, element indices,
    // heights, the numbers of the pop-ups (whole numbers held as floats) and flags (non-zero).
    float param1 = 0.0f;
    float param2 = 0.0f;
    std::uint32_t reserved3 = 0;
};

// (cos a cos b, sin a, cos a sin b): the unit vector of azimuth b and elevation a.
float* DirectionFromAngles(float out[3], float azimuth, float elevation);
// The axis (a x b, not normalised) and angle that turn the unit vector a onto b; parallel vectors
// turn about an axis at right angles to a, by 0 (pi when they point apart).
void AxisAngleBetween(float axis[3], float* angle, const float a[3], const float b[3]);
