#pragma once
// The program's one calculation, in 80-bit extended precision.

namespace calc {

// The branch value and its cube root, left by the last call of ComputeU.
extern double Z;
extern double Q;

// Stores Z, then Q, and returns Q where it is not below x + y in extended
// precision, and otherwise the sum rounded to binary64 (which is then the
// larger of Q and the binary64 sum).
// An argument outside the formula's domain ends the run with a run-time error.
double ComputeU(double x, double y);

}  // namespace calc
