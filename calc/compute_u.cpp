#include "calc/compute_u.h"

namespace calc {

double Z;
double Q;

double ComputeU(double, double) { return 0; }  // placeholder

}  // namespace calc
