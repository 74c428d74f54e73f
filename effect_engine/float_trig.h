// The sine and cosine of a float as the effects use them: the double-precision sine (cosine) of
// the angle, rounded to float. Effects call them thousands of times a frame; the C runtime's
// double sine under mingw goes through the x87 unit's fsin, which costs about as much as the
// rest of a puff's set-up. These give the same floats: for angles of moderate size a polynomial
// in double precision, whose result is handed to the runtime whenever it lies so near a point
// halfway between two floats (or so near zero) that the two could round apart. No state; any
// thread.
#pragma once

float SinOfFloat(float angle);
float CosOfFloat(float angle);
