#pragma once
// The x87 layer of the extended type (calc/extended.h): long double in the
// run's floating-point environment, where the unmasked exceptions are the
// faults. The operators are the language's own, each one x87 instruction. The
// rest comes from the layer's two other pieces:
//   calc/x87.h           one helper per x87 instruction the formula needs, and
//                        the exponential built from them
//   calc/trigonometry.h  sine and cosine of any argument: the reduction
//                        both layers share (calc/argument_reduction.h)
//                        before the x87's fsincos

#include "calc/trigonometry.h"
#include "calc/x87.h"

namespace calc {

using Extended = long double;

inline Extended ToExtended(double v) { return v; }

using x87::Exponential;
using x87::IsLess;
using x87::NaturalLogarithm;
using x87::SineCosine;
using x87::SquareRoot;
using x87::StoreReal;

}  // namespace calc
