#pragma once
// The x87 layer's sine and cosine (calc/extended_x87.h): of any extended
// argument, to within two units in the last place of the 64-bit significand
// relative to the true value.
//
// The x87's own fsin and fcos reduce a large argument with a 66-bit pi, so
// next to a multiple of pi/2 and for large arguments they lose most of their
// digits, and from 2^63 on they leave the argument unchanged. Here every finite
// argument beyond pi/4 is reduced first (calc/argument_reduction.h) to
// v = k pi/2 + r with |r| <= pi/4, where the instruction is accurate; k picks
// sine or cosine and the sign.
//
// No finite argument raises a floating-point exception on the way; an
// infinite one reaches the instruction as it is and is an invalid operation
// there, a NaN passes through it.

#include "calc/x87.h"

namespace calc {

// sin(v) and cos(v), v in radians, from one reduction of v.
x87::SineCosine SineAndCosine(long double v);

}  // namespace calc
