// The battle's own atan2, sin and cos. The C runtimes of the 32-bit and the 64-bit build round
// these differently in the last bits, and a direction or a position taken from them decides what
// a unit sees and where it stands; the rules therefore use these, which give the same bits on
// every build (plain double arithmetic, no table of the runtime, no x87 state).
//
// Accuracy: within a few units in the last place of a double for arguments up to 2^20 radians;
// NaN in gives NaN out, infinities follow the usual atan2 conventions. Pure functions.
#pragma once

namespace tovel::battle::logic {

double exact_atan2(double y, double x);
double exact_sin(double x);
double exact_cos(double x);

} // namespace tovel::battle::logic
