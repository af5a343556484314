#include "report/format_real.h"

namespace report {

std::string FormatReal(double, int, int) { return {}; }  // placeholder

}  // namespace report
