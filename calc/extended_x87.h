#pragma once
// The extended type on the x87: long double in the run's floating-point
// environment, where the unmasked exceptions are the faults. The operators
// are the language's own (each one x87 instruction); the rest are the helpers
// of calc/x87.h and calc/trigonometry.h.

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
