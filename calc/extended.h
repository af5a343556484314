#pragma once
// The extended-precision type the formula is written over: a 64-bit
// significand, the x87's exponent range with its subnormals, rounding to
// nearest with ties to even. One layer is built in, chosen by the build:
//   extended_x87.h   the x87's own arithmetic (x86-64, i386, Windows)
//   extended_mpfr.h  GNU MPFR at 64 bits where there is no x87
// Each layer gives, for an Extended value or two:
//   ToExtended(double)          exact
//   a - b, a * b, a + b, a / b  each rounded once
//   SquareRoot(v)               correctly rounded
//   SineAndCosine(v)            .sine and .cosine, v in radians
//   NaturalLogarithm(v), Exponential(v)
//   IsLess(a, b)                ordered: a NaN in either is a fault
//   StoreReal(real, v)          v rounded once to binary64
// An invalid operation (207), a division by zero (208) or an overflow (205)
// ends the run with its run-time error inside the operation that meets it;
// underflow and inexact results pass silently.

#ifdef CALC_EXTENDED_MPFR
#include "calc/extended_mpfr.h"
#else
#include "calc/extended_x87.h"
#endif
