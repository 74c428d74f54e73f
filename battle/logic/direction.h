// Directions from angles and vectors, as the sight and facing rules take them: eight directions
// 0-7 clockwise from up (y grows downward), -1 for none. The angle stays in single precision and
// rounds half to even, and atan2 is the battle's own (trig.h), so a direction never differs
// between builds.
#pragma once

namespace tovel::battle::logic {

// x reduced into [0, p): NaN x or p, or an infinite p, give NaN; p <= 0 gives 0; an infinite x
// gives 0 (negative) or p (positive).
float fmod_positive(float x, float p);
// The direction of an angle in radians (0 = up, clockwise); -1 for NaN. The floor's grid, the
// cursor and every rule turn an angle into a direction here.
int angle_to_dir8(float angle);
// The angle of a vector as the directions count it: the battle's atan2(y, x) in single precision
// plus a quarter turn (0 = up, clockwise; y grows downward); NaN for the zero vector.
float vector_angle(float x, float y);
// The direction of a vector; the zero vector gives -1.
int dir8_from_vector(float x, float y);
int dir8_from_int_vector(int x, int y);

} // namespace tovel::battle::logic
