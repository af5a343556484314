#pragma once
// The MPFR layer's fast logarithm, exponential, sine and cosine
// (calc/mpfr_series.cpp): each rounds its function of v to 64 bits into the
// result and sets the ternary value as MPFR's own function would, or declines
// (false) and leaves the operation to MPFR's own. MPFR's functions compute
// ln 2 or pi at their first call, which costs more than the rest of a run;
// these work from written-out constants (calc/constants.h), in 128-bit fixed
// point, and keep a result only where every value inside its proven error
// bound rounds the same way. Both ways give the same bits.
//
// They run inside one of the layer's operations (calc/extended_mpfr.cpp), in
// the x87's exponent range; v is a 64-bit number.

#include <mpfr.h>

namespace calc::mpfr_series {

// RN64(RN64(ln 2) * log2 v), for a positive v.
bool FastLogarithm(mpfr_ptr result, mpfr_srcptr v, int& ternary);

// RN64(e^x), for |x| < 2^13.
bool FastExponential(mpfr_ptr result, mpfr_srcptr x, int& ternary);

// RN64(sin v) and RN64(cos v), for any finite v.
bool FastSineAndCosine(mpfr_ptr sine, mpfr_ptr cosine, mpfr_srcptr v, int& sine_ternary,
                       int& cosine_ternary);

}  // namespace calc::mpfr_series
